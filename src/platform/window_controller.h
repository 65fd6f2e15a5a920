// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// Inside a secondary window's process: its own handle in the secondary-window facility.
class WindowController
{
public:
    // Receives the main window's named calls, one at a time, in the order they were sent.
    using MethodCallHandler = std::function<void(const QString &name, const Json &argument)>;

    virtual ~WindowController() = default;

    virtual QString windowId() const = 0;
    // Installs the handler of incoming calls; an empty handler removes it.
    virtual void setMethodCallHandler(MethodCallHandler handler) = 0;
    // Shows this window.
    virtual QCoro::Task<> show() = 0;
};
