// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "demo_back_office.h"
#include "navigation/navigator.h"
#include "navigation/terminal_home.h"
#include "platform/memory_secure_store.h"
#include "platform/pcsc_card_reader.h"
#include "platform/process_window_host.h"
#include "platform/screen_displays.h"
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

#include <QTemporaryDir>

// The main window's single objects, as main() makes them, over the demo back office, installed
// as the single instances for as long as they live.
struct DemoServices
{
    explicit DemoServices(bool shiftOpen);
    ~DemoServices();
    // A copy's destructor would clear the single instances while the original is still in use.
    DemoServices(const DemoServices &) = delete;
    DemoServices &operator=(const DemoServices &) = delete;

    // Declared first because api takes its address from here. The order of these members is the
    // order of construction, and destruction runs backwards, so the office outlives its clients.
    DemoBackOffice office;
    // Must precede database, businessSettings and storage, which take their paths from it. It is
    // destroyed after them and then removes the folder with its contents.
    QTemporaryDir dataDir;
    MemorySecureStore store;
    ApiService api;
    DatabaseHelper database;
    RestaurantOrderQueue restaurantQueue;
    ScreenDisplays displays;
    ProcessWindowHost windowHost;
    // Needs displays and windowHost, so both stand above it; pos below needs display and
    // connectivity in the same way.
    DisplayService display;
    AuthProvider auth;
    SystemConnectivityMonitor connectivity;
    PosProvider pos;
    Navigator navigator{nullptr};
    PcscCardReader cardReader;
    HardwareService hardware;
    TerminalHome home{TerminalHome::Kind::Restaurant, nullptr};
    BusinessSettingsStore businessSettings{dataDir.filePath(QStringLiteral("settings.ini")), store};
    StorageStatus storage{dataDir.path()};
};
