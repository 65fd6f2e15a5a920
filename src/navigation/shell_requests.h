// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlEngine>

// What the pieces of a screen ask of the window's shell: the dialogs that live over the window
// rather than in one screen, which the shell owns. The drawer emits a request (QML calls the
// signal), the shell opens the dialog.
class ShellRequests : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

Q_SIGNALS:
    // The trading day's close-day dialog.
    void closeShiftDialogRequested();
};
