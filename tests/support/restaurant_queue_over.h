// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fake_secure_store.h"
#include "services/api_service.h"
#include "services/restaurant_order_queue.h"

// The restaurant queue over a database, with a server client that is never asked.
struct RestaurantQueueOver
{
    explicit RestaurantQueueOver(DatabaseHelper &db)
        : api(store, ApiConfig{.builtInBaseUrl = QStringLiteral("http://127.0.0.1:9/api/")})
        , queue(db, api)
    {
    }

    FakeSecureStore store;
    ApiService api;
    RestaurantOrderQueue queue;
};
