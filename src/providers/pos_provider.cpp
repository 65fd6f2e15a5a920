#include "providers/pos_provider.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "models/waiter_records.h"
#include "services/api_service.h"
#include "services/database_helper.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

PosProvider *s_instance = nullptr;

} // namespace

PosProvider::PosProvider(ApiService &api, DatabaseHelper &database, DisplayService &display,
                         ConnectivityMonitor &connectivity, std::chrono::milliseconds autoSyncInterval,
                         QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_database(database)
    , m_sync(api, database, connectivity)
    , m_loading(this)
    , m_catalogue(database, m_sync, m_loading, this)
    , m_cart(database, m_sync, display, this)
    , m_connectivitySync(connectivity, m_sync, autoSyncInterval, this)
    , m_shift(api, m_loading, this)
{
    connect(&m_loading, &LoadingFlag::changed, this, &PosProvider::loadingChanged);
    connect(&m_cart, &RetailCart::changed, this, &PosProvider::cartChanged);
    connect(&m_cart, &RetailCart::checkoutFailed, this, &PosProvider::checkoutFailed);
    connect(&m_connectivitySync, &ConnectivitySync::onlineChanged, this, &PosProvider::onlineChanged);
    connect(&m_connectivitySync, &ConnectivitySync::syncFinished, this, &PosProvider::syncFinished);
    connect(&m_shift, &ShiftState::changed, this, &PosProvider::shiftChanged);
    connect(&m_shift, &ShiftState::opened, this, &PosProvider::shiftOpened);
}

PosProvider *PosProvider::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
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
    if (index >= 0 && std::size_t(index) < products().size()) {
        addToCart(products()[std::size_t(index)]);
    }
}

QCoro::Task<bool> PosProvider::pushRestaurantOrdersFor(qint64 tableId)
{
    return m_sync.pushRestaurantOrdersFor(tableId);
}

void PosProvider::deliverRestaurantOrdersInBackground()
{
    m_sync.startRestaurantPush();
}

QCoro::Task<PosProvider::UndeliveredOrders> PosProvider::undeliveredRestaurantOrders()
{
    // Through a local: the provider may go while the reads wait, the database answers anyway.
    DatabaseHelper &database = m_database;
    UndeliveredOrders undelivered;
    auto readingWaiting = database.getPendingRestaurantOrders();
    undelivered.orders = co_await std::move(readingWaiting);
    auto readingRefused = database.getRefusedRestaurantOrders();
    const Rows refused = co_await std::move(readingRefused);
    undelivered.orders.insert(undelivered.orders.end(), refused.begin(), refused.end());
    auto readingProducts = database.getProducts();
    const Rows products = co_await std::move(readingProducts);
    for (const Json &product : products) {
        const Json &id = jsonMember(product, "id");
        if (id.is_number_integer()) {
            undelivered.productNames.insert(id.get<qint64>(), JsonText::text(jsonMember(product, "name")));
        }
    }
    co_return undelivered;
}

QCoro::Task<> PosProvider::retryRestaurantOrder(qint64 id)
{
    const QPointer<PosProvider> self(this);
    DatabaseHelper &database = m_database;
    ApiService &api = m_api;
    auto reading = database.getRefusedRestaurantOrders();
    const Rows refused = co_await std::move(reading);
    const auto row = std::find_if(refused.begin(), refused.end(),
                                  [id](const Json &each) { return each.at("id").get<qint64>() == id; });
    if (row == refused.end()) {
        co_return;
    }
    // A save replaces the table's unsent lines with those it carries: the old row would wipe
    // what was held on the table since. It goes again with the table's unsent lines of now.
    const qint64 tableId = row->at("table_id").get<qint64>();
    auto asking = api.getRestaurantTableDetails(tableId);
    const HttpReply reply = co_await std::move(asking);
    const Json &cart = jsonMember(jsonMember(reply.body, "data"), "cart");
    if (!reply.succeeded() || !cart.is_array()) {
        throw AppException(QStringLiteral("The table could not be read from the server."));
    }
    Json items = Json::array();
    for (const Json &line : cart) {
        const WaiterCartItem held = WaiterCartItem::fromJson(line);
        if (!held.sent) {
            items.push_back(held.toOrderLine());
        }
    }
    for (const Json &line : Json::parse(row->at("items_json").get<std::string>())) {
        items.push_back(line);
    }
    auto requeueing = database.requeueRefusedRestaurantOrder(id, JsonText::dump(items));
    co_await std::move(requeueing);
    if (self) {
        m_sync.startRestaurantPush();
    }
}

QCoro::Task<> PosProvider::discardRestaurantOrder(qint64 id, QString description)
{
    auto discarding = m_database.discardRefusedRestaurantOrder(id);
    co_await std::move(discarding);
    Diagnostics::print(QStringLiteral("Refused queued order %1 discarded by staff: %2").arg(id).arg(description));
}
