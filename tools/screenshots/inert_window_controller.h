// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/window_controller.h"

// The handle of a window that no main window drives (a window rendered on its own, for
// pictures): no call ever arrives and showing it is left to whoever owns the window.
class InertWindowController : public WindowController
{
public:
    explicit InertWindowController(QString windowId)
        : m_windowId(std::move(windowId))
    {
    }

    QString windowId() const override { return m_windowId; }
    void setMethodCallHandler(MethodCallHandler) override {}
    QCoro::Task<> show() override { co_return; }

private:
    QString m_windowId;
};
