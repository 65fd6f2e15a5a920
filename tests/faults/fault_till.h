// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fake_connectivity_monitor.h"
#include "fake_displays.h"
#include "fake_secondary_window.h"
#include "platform/memory_secure_store.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "services/restaurant_order_queue.h"

#include <chrono>

// The main window's single objects without its windows, against a back office at apiUrl
// (".../api"), with a request limit of its own so that lost replies cost little time.
struct FaultTill
{
    FaultTill(const QString &apiUrl, const QString &dataDirectory, std::chrono::milliseconds httpTimeout)
        : api(store, ApiConfig{.builtInBaseUrl = apiUrl + QStringLiteral("/"), .httpTimeout = httpTimeout})
        , database(dataDirectory)
        , restaurantQueue(database)
        , display(api, store, windowHost, displays)
        , auth(api, store)
        , pos(api, database, restaurantQueue, display, connectivity)
    {
    }

    MemorySecureStore store;
    ApiService api;
    DatabaseHelper database;
    RestaurantOrderQueue restaurantQueue;
    FakeConnectivityMonitor connectivity{ConnectionKinds{ConnectionKind::Ethernet}};
    FakeSecondaryWindowHost windowHost;
    FakeDisplays displays;
    DisplayService display;
    AuthProvider auth;
    PosProvider pos;
};
