#pragma once

#include "screens/display/customer_display_screen_state.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class WindowRole { Main, Display };

struct DebugLogLine
{
    QString prefix;
    QString text;
};

// The lines one logging step writes; a failed write skips the rest of its step.
using DebugLogStep = QList<DebugLogLine>;

// The role decision and what the display window is started with, read from the start
// arguments, and the debug-log lines the reading produced (not yet written).
struct LaunchArguments
{
    WindowRole role = WindowRole::Main;
    CustomerDisplayStart display;
    QList<DebugLogStep> debugLog;
};

// arguments: the start arguments after the program name.
// The display role needs "multi_window", a window id and a launch argument that is
// "customer_display" or a JSON object (Base64 or plain) whose "args" is "customer_display".
LaunchArguments parseLaunchArguments(const QStringList &arguments);

// Appends the lines to the debug log file; write failures are ignored.
void appendToDebugLog(const QList<DebugLogStep> &steps);
