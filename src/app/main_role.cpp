#include "app/main_role.h"

#include "app/app_config.h"
#include "app/launch_arguments.h"
#include "app/navigator.h"
#include "app/qml_import_path.h"
#include "app/screenshot_seam.h"
#include "app/session_navigation.h"
#include "app/single_instances.h"
#include "app/terminal_home.h"
#include "core/data_directory.h"
#include "core/diagnostics.h"
#include "platform/pcsc_card_reader.h"
#include "platform/process_window_host.h"
#include "platform/screen_displays.h"
#include "platform/secure_store.h"
#include "platform/system_connectivity_monitor.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "services/business_settings_store.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "services/hardware_service.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int runMainRole(const MainWindowStart &start)
{
    Diagnostics::print(QStringLiteral("App starting..."));

    const AppConfig config;
    const std::unique_ptr<SecureStore> store = config.createSecureStore();
    ApiService api(*store, config.apiConfig());
    ScreenDisplays displays;
    ProcessWindowHost windowHost(QGuiApplication::applicationFilePath());
    DisplayService display(api, *store, windowHost, displays);
    AuthProvider auth(api, *store);
    DatabaseHelper database(dataDirectory());
    SystemConnectivityMonitor connectivity;
    PosProvider pos(api, database, display, connectivity);
    Navigator navigator(nullptr);
    SessionNavigation sessionNavigation(auth, navigator);
    PcscCardReader cardReader;
    HardwareService hardware(cardReader);
    TerminalHome home(config.home(), nullptr);
    BusinessSettingsStore businessSettings(AppConfig::defaultSettingsFile(), *store);
    SingleInstances{store.get(), &api,       &database, &display,         &auth,
                    &pos,        &navigator, &hardware, &home, &businessSettings}
        .install();

    // Made last so the views are gone before the objects they read.
    QQmlApplicationEngine engine;
    addAppQmlImportPath(engine);
    // Given before the window exists, so that a full-screen start never shows a smaller window first.
    engine.setInitialProperties({{QStringLiteral("fullScreen"), start.fullScreen}});
    engine.load(QUrl(QStringLiteral("qrc:/Tallyvane/qml/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        return 1;
    }
    saveScreenshotAfterFirstFrameIfAsked(*window);
    return QGuiApplication::exec();
}
