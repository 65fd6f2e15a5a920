// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fake_card_reader.h"
#include "fake_connectivity_monitor.h"
#include "fake_displays.h"
#include "fake_secondary_window.h"
#include "fake_secure_store.h"
#include "navigation/navigator.h"
#include "navigation/session_navigation.h"
#include "navigation/terminal_home.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/storage_status.h"
#include "services/api_service.h"
#include "services/business_settings_store.h"
#include "services/database_helper.h"
#include "services/restaurant_order_queue.h"
#include "services/display_service.h"
#include "services/hardware_service.h"
#include "test_http_server.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>

// The main window's single objects over test parts: the server on loopback, a real database
// in a temporary folder, fake keyring, connectivity, windows, monitors and card reader.
// install() makes them the single instances that the views' default constructors take.
class AppServices
{
public:
    // The server client gives up after httpTimeout without an answer; the client-code
    // resolver is the same loopback server.
    explicit AppServices(TerminalHome::Kind homeKind = TerminalHome::Kind::Restaurant,
                         std::chrono::milliseconds httpTimeout = std::chrono::seconds(15));
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    void install();

    // Scripts the next shift-status reply and waits until the provider has applied it.
    void setShift(bool open, bool canSettle = true, bool canManageSession = true);

    QTemporaryDir dataDir;
    TestHttpServer server;
    FakeSecureStore store;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<DatabaseHelper> database;
    std::unique_ptr<RestaurantOrderQueue> restaurantQueue;
    FakeConnectivityMonitor connectivity;
    FakeSecondaryWindowHost windowHost;
    FakeDisplays displays;
    std::unique_ptr<DisplayService> display;
    std::unique_ptr<AuthProvider> auth;
    std::unique_ptr<PosProvider> pos;
    Navigator navigator{nullptr};
    std::unique_ptr<SessionNavigation> sessionNavigation;
    FakeCardReader cardReader;
    std::unique_ptr<HardwareService> hardware;
    TerminalHome home;
    // Over a settings file in dataDir and the fake keyring.
    BusinessSettingsStore businessSettings;
    // Over dataDir, not started: the app bar's storage warning stays empty unless a test sets one off.
    StorageStatus storage;

private:
    bool m_installed = false;
};
