// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_role.h"

#include "app/app_config.h"
#include "app/launch_arguments.h"
#include "app/qml_import_path.h"
#include "app/screenshot_seam.h"
#include "app/single_instances.h"
#include "core/data_directory.h"
#include "core/diagnostics.h"
#include "core/settings_file.h"
#include "navigation/navigator.h"
#include "navigation/session_navigation.h"
#include "navigation/terminal_home.h"
#include "platform/main_window_area.h"
#include "platform/pcsc_card_reader.h"
#include "platform/process_window_host.h"
#include "platform/screen_displays.h"
#include "platform/secure_store.h"
#include "platform/system_connectivity_monitor.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/storage_status.h"
#include "services/api_service.h"
#include "services/business_settings_store.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "services/hardware_service.h"
#include "services/restaurant_order_queue.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

namespace {

// The monitor the customer display goes to: none with one screen or none reported.
std::optional<QString> customerDisplayScreen(const Displays &displays)
{
    try {
        const std::optional<DisplayInfo> target = DisplayService::chooseTarget(displays.all(), displays.primary());
        return target ? std::optional<QString>(target->id) : std::nullopt;
    } catch (const std::exception &) {
        // A failed lookup counts as no customer display, so the main window can still be placed.
        return std::nullopt;
    }
}

QRectF areaOnScreen(const QScreen *screen, const Displays &displays)
{
    // A null screen is passed on as an empty name.
    return mainWindowArea(attachedScreens(), screen ? screen->name() : QString(), customerDisplayScreen(displays));
}

} // namespace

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
    const QString directory = dataDirectory();
    StorageStatus storage(directory);
    // Before anything opens the database: a damaged file is set aside for a fresh one.
    storage.checkAtStart(QDir(directory).filePath(QString::fromLatin1(DatabaseHelper::FileName)));
    DatabaseHelper database(directory);
    QCoro::Task<> restoring = storage.restoreSetAside(database);
    RestaurantOrderQueue restaurantQueue(database);
    SystemConnectivityMonitor connectivity;
    PosProvider pos(api, database, restaurantQueue, display, connectivity);
    Navigator navigator(nullptr);
    SessionNavigation sessionNavigation(auth, navigator);
    PcscCardReader cardReader;
    HardwareService hardware(cardReader);
    TerminalHome home(config.home(), nullptr);
    BusinessSettingsStore businessSettings(defaultSettingsFile(), *store);
    SingleInstances{store.get(), &api,       &database, &display,         &auth,
                    &pos,        &navigator, &hardware, &home, &businessSettings, &restaurantQueue, &storage}
        .install();

    // Made last so the views are gone before the objects they read.
    QQmlApplicationEngine engine;
    addAppQmlImportPath(engine);
    // Given before the window exists, so that a full-screen start never shows a smaller window first.
    // The window opens on the primary screen, filling it.
    engine.setInitialProperties({{QStringLiteral("fullScreen"), start.fullScreen},
                                 {QStringLiteral("area"), areaOnScreen(QGuiApplication::primaryScreen(), displays)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tallyvane/qml/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        return 1;
    }
    // Moved to another screen, it fills that one.
    QObject::connect(window, &QWindow::screenChanged, window, [window, &displays](QScreen *screen) {
        window->setProperty("area", areaOnScreen(screen, displays));
    });
    saveScreenshotAfterFirstFrameIfAsked(*window);
    return QGuiApplication::exec();
}
