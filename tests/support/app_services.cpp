// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"

#include "app/single_instances.h"

#include "await_task.h"

// Builds the application's services for a test around one local server and one data folder, each
// service taking references to those made before it. The API service finishes its start-up before
// the others are created. Tests can then publish the set through install() and script the shift
// state with setShift().
AppServices::AppServices(TerminalHome::Kind homeKind, std::chrono::milliseconds httpTimeout)
    : connectivity(ConnectionKinds{ConnectionKind::Ethernet})
    , home(homeKind, nullptr)
    , businessSettings(dataDir.filePath(QStringLiteral("settings.ini")), store)
    , storage(dataDir.path())
{
    // The display's debug file lands here, not in the user's data folder.
    qputenv("TALLYVANE_DATA_DIR", dataDir.path().toUtf8());
    api = std::make_unique<ApiService>(store, ApiConfig{.builtInBaseUrl = server.url() + "/api/",
                                                        .resolverBaseUrl = server.url(),
                                                        .httpTimeout = httpTimeout});
    TestAwait::result(api->waitInit());
    database = std::make_unique<DatabaseHelper>(dataDir.path());
    restaurantQueue = std::make_unique<RestaurantOrderQueue>(*database);
    display = std::make_unique<DisplayService>(*api, store, windowHost, displays);
    auth = std::make_unique<AuthProvider>(*api, store);
    pos = std::make_unique<PosProvider>(*api, *database, *restaurantQueue, *display, connectivity);
    hardware = std::make_unique<HardwareService>(cardReader);
    sessionNavigation = std::make_unique<SessionNavigation>(*auth, navigator);
}

AppServices::~AppServices()
{
    // Clears the shared instances only if this object installed them, and does so before the
    // members they point to are destroyed.
    if (m_installed) {
        SingleInstances::clear();
    }
}

void AppServices::install()
{
    SingleInstances{&store, api.get(), database.get(), display.get(), auth.get(),
                    pos.get(), &navigator, hardware.get(), &home, &businessSettings, restaurantQueue.get(),
                    &storage}
        .install();
    m_installed = true;
}

void AppServices::setShift(bool open, bool canSettle, bool canManageSession)
{
    Json permissions = Json::object();
    permissions["settle_restaurant_pos"] = canSettle;
    permissions["view_invoices"] = true;
    Json reply = Json::object();
    reply["success"] = true;
    reply["is_open"] = open;
    reply["can_manage_session"] = canManageSession;
    reply["permissions"] = permissions;
    // The reply has to be queued before the status check asks for it. For example, open true and
    // canSettle false gives an open shift in which settling restaurant bills is not permitted,
    // while viewing invoices always is.
    server.enqueue({.body = reply});
    TestAwait::result(pos->checkShiftStatus());
}
