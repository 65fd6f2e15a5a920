#include "app/display_role.h"
#include "app/launch_arguments.h"
#include "app/main_role.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/stat.h>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

int main(int argc, char *argv[])
{
    // Everything the till writes (its database and journals, settings, logs) is its owner's only.
    umask(S_IRWXG | S_IRWXO);
    // First, so platform services work before any window exists.
    QGuiApplication app(argc, argv);
    // Both roles share these: they place the settings and the debug log file.
    QGuiApplication::setOrganizationName(QStringLiteral("Tallyvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Tallyvane POS"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    const LaunchArguments launch = parseLaunchArguments(QGuiApplication::arguments().mid(1));
    appendToDebugLog(launch.debugLog);
    return launch.role == WindowRole::Display ? runDisplayRole(launch.display) : runMainRole();
}
