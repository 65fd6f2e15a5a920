// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/launch_arguments.h"

#include "core/debug_log.h"

namespace {

const QString kMultiWindow = QStringLiteral("multi_window");
const QString kFullScreen = QStringLiteral("--fullscreen");

LaunchArguments mainWindowArguments(const QStringList &arguments)
{
    LaunchArguments result;
    // Reading stops at the first argument that is not an option: "--fullscreen --a --b" gives
    // fullScreen true and unknownArgument "--a". Repeating the option changes nothing.
    for (const QString &argument : arguments) {
        if (argument != kFullScreen) {
            result.unknownArgument = argument;
            break;
        }
        result.main.fullScreen = true;
    }
    return result;
}

} // namespace

LaunchArguments parseLaunchArguments(const QStringList &arguments)
{
    // The empty check has to come first, since first() needs a list with an element.
    if (arguments.isEmpty() || arguments.first() != kMultiWindow) {
        return mainWindowArguments(arguments);
    }
    LaunchArguments result;
    result.displayWindowId = arguments.value(1);
    // All arguments from the third on are put back together with single spaces, so JSON that was
    // split at its spaces is read whole: the two arguments {"args": and "customer_display"} become
    // one text again.
    const QString launch = arguments.size() >= 3 ? arguments.mid(2).join(QLatin1Char(' ')) : QString();
    const DisplayLaunchReading reading = DisplayLaunchArgument::fromArgument(launch);

    result.debugLog.append({{QStringLiteral("ARGS: "), arguments.join(QLatin1Char('|'))},
                            {QStringLiteral("INITIAL_ARGUMENT: "), launch}});
    if (reading.base64Error) {
        result.debugLog.append({{QStringLiteral("B64_ERROR: "), *reading.base64Error}});
    }
    result.debugLog.append({{QStringLiteral("POST_B64_ARGUMENT: "), reading.text}});
    if (reading.jsonError) {
        result.debugLog.append({{QStringLiteral("JSON_ERROR: "), *reading.jsonError}});
    }

    // Without values the role stays Main and unknownArgument stays empty, so a "multi_window"
    // start that cannot be read opens the main window instead of being refused.
    if (reading.values) {
        result.role = WindowRole::Display;
        result.display = *reading.values;
    }
    return result;
}

void appendToDebugLog(const QList<DebugLogStep> &steps)
{
    for (const DebugLogStep &step : steps) {
        for (const DebugLogLine &line : step) {
            // The break leaves only the inner loop; the next step is still tried.
            if (!DebugLog::append(line.prefix, line.text)) {
                break;
            }
        }
    }
}
