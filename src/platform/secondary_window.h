// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

// The main window's handle on a window of this program that runs in a process of its own
// (the customer display). Dropping the last handle closes that window for good.
class SecondaryWindow : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString windowId() const = 0;
    virtual bool isAlive() const = 0;

    // Each completes once the request is handed over; throws AppException when the window is gone.
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> hide() = 0;
    // A named call with one argument; the window never answers it.
    virtual QCoro::Task<> invokeMethod(QString name, Json argument) = 0;

Q_SIGNALS:
    // The window's process ended or its connection broke (for example it crashed).
    void closed();
};

// Starts secondary windows: the program's own executable with the arguments
// "multi_window", a new window identifier and the launch argument, hidden at first.
class SecondaryWindowHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Completes when the new window has connected back; throws AppException when it
    // could not be started or did not connect in time.
    virtual QCoro::Task<std::shared_ptr<SecondaryWindow>> createWindow(QString launchArgument) = 0;
};
