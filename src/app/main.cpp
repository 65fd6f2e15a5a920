// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_config.h"
#include "app/command_line_info.h"
#include "app/display_role.h"
#include "app/launch_arguments.h"
#include "app/main_role.h"
#include "app/touch_keyboard.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

QtMessageHandler s_previousHandler = nullptr;

// Qt ends the process with abort() when no display can be reached; the manual promises
// status 1 for a window that cannot be shown, and a kiosk's supervisor reads it.
void endOnFatal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "tallyvane-pos: the window cannot be shown: %s\n", message.toLocal8Bit().constData());
        std::_Exit(1);
    }
    s_previousHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    // Everything the till writes (its database and journals, settings, logs) is its owner's only.
    umask(S_IRWXG | S_IRWXO);

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (const std::optional<QString> info = commandLineInfo(arguments)) {
        std::fputs(info->toLocal8Bit().constData(), stdout);
        return 0;
    }

    // Both roles share these: they place the settings and the debug log file.
    QGuiApplication::setOrganizationName(QStringLiteral("Tallyvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Tallyvane POS"));
    // The application object loads the input method; the customer display types nothing.
    if (parseLaunchArguments(arguments).role == WindowRole::Main) {
        chooseInputMethod(AppConfig::touchKeyboard(), detectInputDevices());
    }

    // First, so platform services work before any window exists.
    s_previousHandler = qInstallMessageHandler(endOnFatal);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(s_previousHandler);
    // The installed desktop entry: the desktop shows its name and icon for the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tallyvane.pos"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    const LaunchArguments launch = parseLaunchArguments(QGuiApplication::arguments().mid(1));
    if (launch.unknownArgument) {
        std::fprintf(stderr, "tallyvane-pos: unknown argument \"%s\" (tallyvane-pos --help lists the options)\n",
                     launch.unknownArgument->toLocal8Bit().constData());
        return 2;
    }
    appendToDebugLog(launch.debugLog);
    return launch.role == WindowRole::Display ? runDisplayRole(launch.displayWindowId, launch.display) : runMainRole(launch.main);
}
