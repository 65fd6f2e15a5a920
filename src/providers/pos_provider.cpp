// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/pos_provider.h"

#include "services/customer_display_cart.h"
#include "services/database_helper.h"
#include "services/display_service.h"

#include <utility>

namespace {

// Joins the state objects of the selling screens behind one QObject, which passes most calls
// straight to them and repeats their signals as its own, so QML can bind to a single singleton.
// This pointer does not own the provider; setInstance has to supply it before create or instance
// is called.
PosProvider *s_instance = nullptr;

} // namespace

// Members are built in the order the header declares them: m_sync and m_loading must stay ahead of
// the members that receive references to them, and so also outlive them on destruction.
PosProvider::PosProvider(ApiService &api, DatabaseHelper &database, RestaurantOrderQueue &restaurantQueue, DisplayService &display,
                         ConnectivityMonitor &connectivity, std::chrono::milliseconds autoSyncInterval,
                         QObject *parent)
    : QObject(parent)
    , m_sync(api, database, restaurantQueue, connectivity)
    , m_loading(this)
    , m_catalogue(database, m_sync, m_loading, this)
    , m_cart(database, m_sync, display, this)
    , m_connectivitySync(connectivity, m_sync, autoSyncInterval, this)
    , m_shift(api, m_loading, this)
    , m_refusedSales(database, [this] { m_sync.syncOrders(); }, this)
{
    connect(&m_loading, &LoadingFlag::changed, this, &PosProvider::loadingChanged);
    connect(&m_cart, &RetailCart::changed, this, &PosProvider::cartChanged);
    connect(&m_cart, &RetailCart::checkoutFailed, this, &PosProvider::checkoutFailed);
    connect(&m_connectivitySync, &ConnectivitySync::onlineChanged, this, &PosProvider::onlineChanged);
    connect(&m_connectivitySync, &ConnectivitySync::syncFinished, this, &PosProvider::syncFinished);
    connect(&m_sync, &SyncService::restaurantOrdersReplayed, this, &PosProvider::restaurantOrdersReplayed);
    connect(&m_shift, &ShiftState::changed, this, &PosProvider::shiftChanged);
    connect(&m_shift, &ShiftState::opened, this, &PosProvider::shiftOpened);
    connect(&m_refusedSales, &RefusedSales::countChanged, this, &PosProvider::refusedSalesChanged);
    // With m_refusedSales as context the connection ends when that member is destroyed, which
    // happens before m_sync goes.
    connect(&m_sync, &SyncService::retailOrderRefused, &m_refusedSales, [this] { m_refusedSales.recount(); });
    // No order is served once the day is closed: the customer sees the welcome again.
    connect(&m_shift, &ShiftState::closed, this,
            [&display] { display.syncCartToDisplay(CustomerDisplayCart::idleMessage()); });
}

PosProvider *PosProvider::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
    // The engine would otherwise take ownership of the singleton and delete an object that belongs
    // to the C++ side.
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

PosProvider &PosProvider::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void PosProvider::setInstance(PosProvider *provider)
{
    s_instance = provider;
}

void PosProvider::addProductAt(int index)
{
    // An index outside the list, such as -1, or 3 with three products, adds nothing.
    if (index >= 0 && std::size_t(index) < products().size()) {
        addToCart(products()[std::size_t(index)]);
    }
}

