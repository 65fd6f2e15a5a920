// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/display_launch_argument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class WindowRole { Main, Display };

struct DebugLogLine
{
    QString prefix;
    QString text;
};

// The lines one logging step writes; a failed write skips the rest of its step.
using DebugLogStep = QList<DebugLogLine>;

// What the main window is started with.
struct MainWindowStart
{
    bool fullScreen = false; // --fullscreen, the kiosk start
};

// The role decision and what the window of that role is started with, read from the start
// arguments, and the debug-log lines the reading produced (not yet written).
struct LaunchArguments
{
    WindowRole role = WindowRole::Main;
    // The display role's window id (the argument after "multi_window") and launch argument.
    QString displayWindowId;
    DisplayLaunchArgument display;
    MainWindowStart main;
    // The first argument of the main role that is none of its options; the program refuses to
    // start then, rather than start other than asked.
    std::optional<QString> unknownArgument;
    QList<DebugLogStep> debugLog;
};

// arguments: the start arguments after the program name, without those Qt took for itself.
// The display role needs "multi_window", a window id and a launch argument that is
// "customer_display" or a JSON object (Base64 or plain) whose "args" is "customer_display".
// Any other start is the main role's, whose one option is "--fullscreen".
LaunchArguments parseLaunchArguments(const QStringList &arguments);

// Appends the lines to the debug log file; write failures are ignored.
void appendToDebugLog(const QList<DebugLogStep> &steps);
