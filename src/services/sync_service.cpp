#include "services/sync_service.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "platform/connectivity_monitor.h"
#include "services/api_service.h"
#include "services/catalogue_reader.h"
#include "services/database_helper.h"

#include <QPointer>


namespace {

std::optional<QString> optionalText(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    return QString::fromStdString(value.get<std::string>());
}

const Json &listOf(const Json &body, std::string_view key)
{
    const Json &list = jsonMember(body, key);
    if (!list.is_array()) {
        throw AppException(QStringLiteral("The server sent no list under \"%1\".").arg(QLatin1String(key)));
    }
    return list;
}

std::optional<double> decimalOf(const Json &value)
{
    if (value.is_string()) {
        return parseDecimal(std::string_view(value.get_ref<const std::string &>()));
    }
    return parseDecimal(JsonText::text(value));
}

Json tableRow(const Json &table)
{
    const Json &floorId = jsonMember(table, "floor_id");
    const Json &grandTotal = jsonMember(table, "grand_total");
    Json total = nullptr;
    if (!grandTotal.is_null()) {
        if (const auto parsed = decimalOf(grandTotal)) {
            total = *parsed;
        }
    }
    return {{"id", jsonMember(table, "id")},
            {"name", jsonMember(table, "name")},
            {"capacity", jsonMember(table, "capacity")},
            {"status", jsonMember(table, "status")},
            {"floor_id", floorId.is_null() ? Json(1) : floorId},
            {"card_number", jsonMember(table, "card_number")},
            {"card_uid", jsonMember(table, "card_uid")},
            {"grand_total", total}};
}

// The key a queued row was stored with; it names that one sale or order for ever.
QString idempotencyKeyOf(const Json &row)
{
    return QString::fromStdString(row.at("idempotency_key").get<std::string>());
}

Json checkoutBody(const Json &order, const Rows &lines)
{
    const Json &sendReceipt = jsonMember(order, "send_receipt");
    const Json &discountType = jsonMember(order, "discount_type");
    const Json &discountValue = jsonMember(order, "discount_value");
    Json items = Json::array();
    for (const Json &line : lines) {
        items.push_back({{"id", jsonMember(line, "product_id")}, {"quantity", jsonMember(line, "quantity")}});
    }
    return {{"phone", jsonMember(order, "customer_phone")},
            {"email", jsonMember(order, "email")},
            {"payment_method", jsonMember(order, "payment_method")},
            {"tender_amount", jsonMember(order, "tender_amount")},
            {"send_receipt", sendReceipt.is_number() && sendReceipt.get<double>() == 1.0},
            {"discount_type", discountType.is_null() ? Json("fixed") : discountType},
            {"discount_value", discountValue.is_null() ? Json(0) : discountValue},
            {"items", items}};
}

} // namespace

// Counts one step as running from its start to every way out of it. The service may be
// destroyed while a step waits (its owner went first): the step then touches nothing more.
class SyncService::RunningStep
{
public:
    explicit RunningStep(SyncService &sync)
        : m_sync(&sync)
    {
        ++sync.m_runningSteps;
    }
    ~RunningStep()
    {
        if (m_sync) {
            --m_sync->m_runningSteps;
        }
    }
    RunningStep(const RunningStep &) = delete;
    RunningStep &operator=(const RunningStep &) = delete;

    bool serviceGone() const { return !m_sync; }

private:
    QPointer<SyncService> m_sync;
};

SyncService::SyncService(ApiService &api, DatabaseHelper &database, ConnectivityMonitor &connectivity,
                         QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_database(database)
    , m_connectivity(connectivity)
{
}

QCoro::Task<bool> SyncService::isOnline()
{
    const ConnectionKinds kinds = co_await m_connectivity.checkConnectivity();
    co_return kinds.contains(ConnectionKind::Mobile) || kinds.contains(ConnectionKind::Wifi)
        || kinds.contains(ConnectionKind::Ethernet);
}

QCoro::Task<> SyncService::runAutoSync()
{
    const QPointer<SyncService> self(this);
    if (isSyncing()) {
        co_return;
    }
    const bool online = co_await isOnline();
    if (!self || !online) {
        co_return;
    }
    co_await syncOrders();
    if (!self) {
        co_return;
    }
    co_await syncRestaurantOrders();
    if (!self) {
        co_return;
    }
    co_await syncCategories();
    if (!self) {
        co_return;
    }
    co_await syncProducts();
    if (!self) {
        co_return;
    }
    co_await syncTables();
}

QCoro::Task<> SyncService::syncOrders()
{
    const QPointer<SyncService> self(this);
    const bool online = co_await isOnline();
    if (!self || isSyncing() || !online) {
        co_return;
    }
    RunningStep step(*this);
    try {
        const Rows orders = co_await m_database.getPendingOrders();
        for (const Json &order : orders) {
            if (step.serviceGone()) {
                co_return;
            }
            co_await deliverOrder(order);
        }
    } catch (...) {
        // A database failure or a malformed row ends this pass; the rest waits for the next.
    }
}

QCoro::Task<> SyncService::deliverOrder(Json order)
{
    const QPointer<SyncService> self(this);
    const qint64 localId = order.at("local_id").get<qint64>();
    const QString key = idempotencyKeyOf(order);
    const Rows lines = co_await m_database.getOrderItems(localId);
    if (!self) {
        co_return;
    }
    const Json body = checkoutBody(order, lines);
    try {
        auto sending = m_api.checkout(body, key);
        const HttpReply reply = co_await std::move(sending);
        if (self && JsonText::isTrue(jsonMember(reply.body, "success"))) {
            co_await m_database.markOrderSynced(localId);
        }
    } catch (...) {
        // Not delivered: the order stays pending and the next one is tried.
    }
}

QCoro::Task<> SyncService::syncRestaurantOrders()
{
    const QPointer<SyncService> self(this);
    const bool online = co_await isOnline();
    if (!self || isSyncing() || !online) {
        co_return;
    }
    RunningStep step(*this);
    try {
        const Rows rows = co_await m_database.getPendingRestaurantOrders();
        for (const Json &row : rows) {
            if (step.serviceGone()) {
                co_return;
            }
            // A row that cannot be read ends the pass (the exception leaves the loop).
            const qint64 id = row.at("id").get<qint64>();
            const qint64 tableId = row.at("table_id").get<qint64>();
            const QString action = QString::fromStdString(row.at("action").get<std::string>());
            const std::string itemsText = row.at("items_json").get<std::string>();
            const std::optional<QString> cardNumber = optionalText(jsonMember(row, "card_number"));
            const QString key = idempotencyKeyOf(row);
            Json items = Json::parse(itemsText);
            if (!items.is_array()) {
                throw AppException(QStringLiteral("Queued order %1 holds no list of lines.").arg(id));
            }
            co_await replayRestaurantOrder(id, tableId, action, std::move(items), cardNumber, key);
        }
    } catch (...) {
    }
}

QCoro::Task<> SyncService::replayRestaurantOrder(qint64 id, qint64 tableId, QString action, Json items,
                                                 std::optional<QString> cardNumber, QString rowKey)
{
    const bool save = action == PendingAction::Save || action == PendingAction::Kitchen;
    const bool kitchen = action == PendingAction::Kitchen || action == PendingAction::KitchenOnly;
    if (!save && !kitchen) {
        co_return;
    }
    const QPointer<SyncService> self(this);
    try {
        if (save) {
            for (const Json &line : items) {
                if (!line.is_object()) {
                    co_return;
                }
            }
            // Each step has a key of its own, made from the row's.
            auto saving = m_api.saveRestaurantOrder(tableId, items, cardNumber, rowKey + QStringLiteral(":save"));
            const HttpReply reply = co_await std::move(saving);
            if (!self || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
                co_return;
            }
            if (kitchen) {
                // Saved: from now on only the kitchen call is owed, so the lines are never saved twice.
                co_await m_database.markPendingRestaurantOrderSaved(id);
                if (!self) {
                    co_return;
                }
            }
        }
        if (kitchen) {
            auto sending = m_api.sendRestaurantToKitchen(tableId, rowKey + QStringLiteral(":kitchen"));
            co_await std::move(sending);
            if (!self) {
                co_return;
            }
        }
        co_await m_database.markPendingRestaurantOrderSynced(id);
    } catch (...) {
        // Stays pending; the next row is tried.
    }
}

QCoro::Task<bool> SyncService::syncCategories()
{
    const QPointer<SyncService> self(this);
    const bool online = co_await isOnline();
    if (!self || !online) {
        co_return false;
    }
    RunningStep step(*this);
    try {
        const HttpReply reply = co_await m_api.getRestaurantCategories();
        if (step.serviceGone() || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
            co_return false;
        }
        Rows rows;
        for (const Json &category : listOf(reply.body, "data")) {
            rows.push_back({{"id", jsonMember(category, "id")}, {"name", jsonMember(category, "name")}});
        }
        co_await m_database.insertCategories(std::move(rows));
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> SyncService::syncProducts()
{
    const QPointer<SyncService> self(this);
    const bool online = co_await isOnline();
    if (!self || !online) {
        co_return false;
    }
    RunningStep step(*this);
    try {
        // The catalogue becomes rows while it is parsed (on a worker when it is large).
        BodyDecoder toRows = [updatedAt = isoNow()](const QByteArray &bytes) {
            return CatalogueReader::read(bytes, updatedAt);
        };
        auto fetching = m_api.getProducts(std::nullopt, std::move(toRows));
        HttpReply reply = co_await std::move(fetching);
        if (step.serviceGone() || reply.status != 200 || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
            co_return false;
        }
        Json &data = reply.body["data"];
        if (!data.is_array()) {
            co_return false;
        }
        Rows rows;
        rows.reserve(data.size());
        for (Json &row : data) {
            rows.push_back(std::move(row));
        }
        co_await m_database.insertProducts(std::move(rows));
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> SyncService::syncTables()
{
    const QPointer<SyncService> self(this);
    const bool online = co_await isOnline();
    if (!self || !online) {
        co_return false;
    }
    RunningStep step(*this);
    try {
        const HttpReply reply = co_await m_api.getRestaurantTables();
        if (step.serviceGone() || !JsonText::isTrue(jsonMember(reply.body, "success"))) {
            co_return false;
        }
        Rows rows;
        for (const Json &table : listOf(reply.body, "data")) {
            rows.push_back(tableRow(table));
        }
        // One transaction: readers never see an empty floor, a failed pull keeps the old one.
        co_await m_database.replaceTables(std::move(rows));
        co_return true;
    } catch (...) {
        co_return false;
    }
}
