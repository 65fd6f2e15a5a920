// SPDX-License-Identifier: GPL-3.0-or-later
// The display process's start: its arguments (split at NUL bytes), parsed and logged, and the
// display window's state started with what they gave.
#include "app/launch_arguments.h"
#include "display_window.h"
#include "fuzz_target.h"

TALLYVANE_FUZZ_TARGET(launch_arguments)
{
    DisplayWindow::discardDebugLog();
    QStringList arguments;
    for (const QByteArray &argument : input.split('\0')) {
        arguments << QString::fromUtf8(argument);
    }
    const LaunchArguments launch = parseLaunchArguments(arguments);
    appendToDebugLog(launch.debugLog);
    if (launch.role == WindowRole::Display) {
        DisplayWindow::Controller controller;
        DisplayWindow::Placement placement;
        CustomerDisplayScreenState state(launch.display, controller, placement, DisplayWindow::noWait);
        state.start();
    }
}
