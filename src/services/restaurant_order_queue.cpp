// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/restaurant_order_queue.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "models/keyed_order_changes.h"
#include "services/database/database_rows.h"
#include "services/database/database_schema.h"
#include "services/database/database_worker.h"
#include "services/database/queued_rows.h"
#include "services/database/row_inserter.h"
#include "services/database/sql_transaction.h"
#include "services/database_helper.h"

#include <algorithm>

namespace {

// Stores restaurant table orders in pending_restaurant_orders until they are delivered, refused or
// set aside. A save becomes a row through rowOf and enqueueRow, and rows become orders again
// through orderOf, so both sides must agree on each column. A refused row goes back to pending
// through retry, or ends as discarded through discard or addToNewBill. The SQL runs in jobs on the
// database worker, and code after a wait must allow for the queue having been destroyed. Sending
// is left to the engine registered with offerDelivery, which retry and addToNewBill wake once
// their write is done.
RestaurantOrderQueue *s_instance = nullptr;

// Holds what describes the save alone; callers add action, created_at and sync_status. The lines
// are stored twice: items_json is the body to send, while merge_json keeps the loaded and the
// wanted lines, from which orderOf can rebuild the save and unitsToAdd can work out the
// difference.
Json rowOf(const TableOrderSave &save)
{
    Json row = Json::object();
    row["table_id"] = save.tableId;
    row["items_json"] = JsonText::dump(TableOrderSaving::itemsOf(save)).toStdString();
    row["card_number"] = save.cardNumber ? Json(save.cardNumber->toStdString()) : Json(nullptr);
    row["idempotency_key"] = save.idempotencyKey.toStdString();
    row["table_version"] = save.version ? Json(save.version->toStdString()) : Json(nullptr);
    row["keyed"] = save.keyed ? 1 : 0;
    row["invoice_id"] = save.invoiceId ? Json(*save.invoiceId) : Json(nullptr);
    const Json merge = {{"loaded", WaiterCartItem::toCartLines(save.loaded)},
                        {"lines", WaiterCartItem::toCartLines(save.lines)}};
    row["merge_json"] = JsonText::dump(merge).toStdString();
    return row;
}

std::vector<QueuedTableOrder> ordersOf(const Rows &rows)
{
    std::vector<QueuedTableOrder> orders;
    orders.reserve(rows.size());
    std::transform(rows.begin(), rows.end(), std::back_inserter(orders), &RestaurantOrderQueue::orderOf);
    return orders;
}

// A refused row back in the queue as it is; a row no longer refused is left alone.
auto requeueJob(qint64 id)
{
    // The id is captured by value because the job outlives this call. The reason and bill_changed
    // are cleared together with the status, so a waiting row carries no trace of its refusal; its
    // key and lines stay untouched.
    return [id](QSqlDatabase &db) {
        DatabaseRows::update(db,
                             QStringLiteral("UPDATE pending_restaurant_orders SET sync_status = ?, refusal = NULL, bill_changed = 0 "
                                            "WHERE id = ? AND sync_status = ?"),
                             {SyncStatus::Pending, id, SyncStatus::Refused});
    };
}

// The other actions owe just a kitchen step. Their lines reached the server earlier, so counting
// them here would offer them to the bill a second time.
bool savesLines(const QString &action)
{
    return action == QLatin1String(PendingAction::Save) || action == QLatin1String(PendingAction::Kitchen);
}

// An empty QVariant binds as SQL NULL, and orderOf leaves the version unset for a value that is
// not a string.
QVariant textOrNull(const std::optional<QByteArray> &text)
{
    return text ? QVariant(QString::fromLatin1(*text)) : QVariant();
}

} // namespace

RestaurantOrderQueue::RestaurantOrderQueue(DatabaseHelper &database, QObject *parent)
    : QObject(parent)
    , m_database(database)
{
}

RestaurantOrderQueue &RestaurantOrderQueue::instance()
{
    // setInstance must have been given a queue before the first call; the assert checks this in
    // debug builds.
    Q_ASSERT(s_instance);
    return *s_instance;
}

// Takes no ownership, and the queue's destruction does not reset the pointer, so the caller must
// pass null or another queue before the old one goes.
void RestaurantOrderQueue::setInstance(RestaurantOrderQueue *queue)
{
    s_instance = queue;
}

// merge_json is none for a row queued before rows had it, or put back by Retry: its items go
// as they are.
QueuedTableOrder RestaurantOrderQueue::orderOf(const Json &row)
{
    QueuedTableOrder order;
    // Id and table_id are required: at() and get() throw when they are missing or of the wrong
    // type, which fails the whole list being read by ordersOf. The fields below fall back to a
    // default instead.
    order.id = row.at("id").get<qint64>();
    order.save.tableId = row.at("table_id").get<qint64>();
    const Json &card = jsonMember(row, "card_number");
    if (card.is_string()) {
        order.save.cardNumber = QString::fromStdString(card.get<std::string>());
    }
    order.save.idempotencyKey = JsonText::text(jsonMember(row, "idempotency_key"));
    const Json &version = jsonMember(row, "table_version");
    if (version.is_string()) {
        order.save.version = QByteArray::fromStdString(version.get<std::string>());
    }
    order.save.keyed = jsonMember(row, "keyed") == 1;
    const Json &invoice = jsonMember(row, "invoice_id");
    if (invoice.is_number_integer()) {
        order.save.invoiceId = invoice.get<qint64>();
    }
    const Json &mergeText = jsonMember(row, "merge_json");
    if (mergeText.is_string()) {
        // Parsing without exceptions turns broken text into a discarded value, which is not an
        // object. Such a row is still read, with mergeable left false.
        const Json merge = Json::parse(mergeText.get<std::string>(), nullptr, false);
        if (merge.is_object()) {
            order.mergeable = true;
            order.save.loaded = WaiterCartItem::fromCartLines(jsonMember(merge, "loaded"));
            order.save.lines = WaiterCartItem::fromCartLines(jsonMember(merge, "lines"));
        }
    }
    const Json &items = jsonMember(row, "items_json");
    // Missing or broken text gives a discarded value rather than an empty array, so an unreadable
    // body can be told from an order without lines.
    order.lines = items.is_string() ? Json::parse(items.get<std::string>(), nullptr, false) : Json(Json::value_t::discarded);
    order.action = JsonText::text(jsonMember(row, "action"));
    order.createdAt = JsonText::text(jsonMember(row, "created_at"));
    const Json &status = jsonMember(row, "sync_status");
    // A row without a whole-number status counts as waiting.
    order.syncStatus = status.is_number_integer() ? status.get<int>() : SyncStatus::Pending;
    order.refusal = JsonText::text(jsonMember(row, "refusal"));
    order.billChanged = jsonMember(row, "bill_changed") == 1;
    return order;
}

QCoro::Task<qint64> RestaurantOrderQueue::enqueue(const TableOrderSave &save, QString action)
{
    // Not a coroutine: the save is read in full before the task is returned, so the reference need
    // not outlive the call.
    Json row = rowOf(save);
    row["action"] = action.toStdString();
    row["created_at"] = isoNow().toStdString();
    row["sync_status"] = SyncStatus::Pending;
    return enqueueRow(std::move(row));
}

QCoro::Task<qint64> RestaurantOrderQueue::keepRefused(const TableOrderSave &save, QString action, QString reason)
{
    Json row = rowOf(save);
    row["action"] = action.toStdString();
    row["created_at"] = isoNow().toStdString();
    // The row starts out refused, so it shows up in refused() without ever having waited, and
    // bill_changed tells it from a plain refusal.
    row["sync_status"] = SyncStatus::Refused;
    row["refusal"] = reason.toStdString();
    row["bill_changed"] = 1;
    return enqueueRow(std::move(row));
}

QCoro::Task<qint64> RestaurantOrderQueue::enqueueRow(Json row)
{
    // Done before the row moves into the job, so the key is part of the very insert that creates
    // the row.
    QueuedRows::giveIdempotencyKey(row);
    return m_database.worker().run<qint64>([row = std::move(row)](QSqlDatabase &db) {
        return RowInserter(db, DatabaseTables::PendingRestaurantOrders, RowInserter::Conflict::Fail).insert(row);
    });
}

QCoro::Task<Rows> RestaurantOrderQueue::pendingRows()
{
    return m_database.worker().run<Rows>([](QSqlDatabase &db) {
        return QueuedRows::pending(db, DatabaseTables::PendingRestaurantOrders, QStringLiteral("id"));
    });
}

QCoro::Task<Rows> RestaurantOrderQueue::refusedRows()
{
    return m_database.worker().run<Rows>([](QSqlDatabase &db) {
        return DatabaseRows::select(db, QStringLiteral("SELECT * FROM pending_restaurant_orders WHERE sync_status = ? ORDER BY id"),
                                    {SyncStatus::Refused});
    });
}

QCoro::Task<std::vector<QueuedTableOrder>> RestaurantOrderQueue::pending()
{
    auto reading = pendingRows();
    co_return ordersOf(co_await std::move(reading));
}

QCoro::Task<std::vector<QueuedTableOrder>> RestaurantOrderQueue::refused()
{
    auto reading = refusedRows();
    co_return ordersOf(co_await std::move(reading));
}

QCoro::Task<> RestaurantOrderQueue::markDelivered(qint64 id)
{
    return m_database.worker().run<void>([id](QSqlDatabase &db) {
        QueuedRows::markDelivered(db, DatabaseTables::PendingRestaurantOrders, QStringLiteral("id"), {id});
    });
}

QCoro::Task<> RestaurantOrderQueue::markSaved(qint64 id, QByteArray version, std::optional<qint64> invoiceId)
{
    // Without an invoiceId the column is set to NULL, even when the row named a bill before.
    const QVariant invoice = invoiceId ? QVariant(*invoiceId) : QVariant();
    return m_database.worker().run<void>([id, version, invoice](QSqlDatabase &db) {
        // The status is not touched, so the row stays in the queue. Its action turns from
        // "kitchen" to "kitchen_only", for which savesLines is false, so a later refusal of the
        // kitchen step offers no lines to add.
        DatabaseRows::update(db,
                             QStringLiteral("UPDATE pending_restaurant_orders SET action = ?, table_version = ?, invoice_id = ? "
                                            "WHERE id = ?"),
                             {QString::fromLatin1(PendingAction::KitchenOnly), QString::fromLatin1(version), invoice, id});
    });
}

QCoro::Task<> RestaurantOrderQueue::rewriteSave(qint64 id, const TableOrderSave &save)
{
    const Json row = rowOf(save);
    // The values are bound by position and must follow the order of the placeholders below. Going
    // through rowOf keeps the encoding the same as on insert; card, bill, action and status stay
    // as stored.
    const QVariantList values{QString::fromStdString(row.at("items_json").get<std::string>()), save.idempotencyKey,
                              textOrNull(save.version), QString::fromStdString(row.at("merge_json").get<std::string>()),
                              save.keyed ? 1 : 0, id};
    return m_database.worker().run<void>([values](QSqlDatabase &db) {
        DatabaseRows::update(db,
                             QStringLiteral("UPDATE pending_restaurant_orders SET items_json = ?, idempotency_key = ?, "
                                            "table_version = ?, merge_json = ?, keyed = ? WHERE id = ?"),
                             values);
    });
}

QCoro::Task<> RestaurantOrderQueue::markRefused(qint64 id, QString reason, Refusal refusal)
{
    // Written for both kinds of refusal, so a mark from an earlier one does not outlast a plain
    // refusal.
    const int billChanged = refusal == Refusal::BillChanged ? 1 : 0;
    return m_database.worker().run<void>([id, reason, billChanged](QSqlDatabase &db) {
        DatabaseRows::update(db,
                             QStringLiteral("UPDATE pending_restaurant_orders SET sync_status = ?, refusal = ?, bill_changed = ? "
                                            "WHERE id = ?"),
                             {SyncStatus::Refused, reason, billChanged, id});
    });
}

QCoro::Task<> RestaurantOrderQueue::discardRefused(qint64 id)
{
    return m_database.worker().run<void>([id](QSqlDatabase &db) {
        // The row is kept and just changes status. The check on the old status leaves alone a row
        // that was requeued in the meantime.
        DatabaseRows::update(db, QStringLiteral("UPDATE pending_restaurant_orders SET sync_status = ? WHERE id = ? AND sync_status = ?"),
                             {SyncStatus::Discarded, id, SyncStatus::Refused});
    });
}

QCoro::Task<RestaurantOrderQueue::Undelivered> RestaurantOrderQueue::undelivered()
{
    // Through locals: the queue may go while the reads wait, the database answers anyway.
    DatabaseHelper &database = m_database;
    // Both reads start before the first wait, while this object surely exists; afterwards only
    // locals are used.
    auto readingWaiting = pending();
    auto readingRefused = refused();
    Undelivered undelivered;
    undelivered.orders = co_await std::move(readingWaiting);
    const std::vector<QueuedTableOrder> refusedOrders = co_await std::move(readingRefused);
    // Two groups, not one sorted list: waiting orders 4 and 7 with refused order 2 come out as 4,
    // 7, 2.
    undelivered.orders.insert(undelivered.orders.end(), refusedOrders.begin(), refusedOrders.end());
    auto readingProducts = database.getProducts();
    const Rows products = co_await std::move(readingProducts);
    for (const Json &product : products) {
        const Json &id = jsonMember(product, "id");
        // A product without a whole-number id gets no entry, so a lookup in productNames can come
        // up empty.
        if (id.is_number_integer()) {
            undelivered.productNames.insert(id.get<qint64>(), JsonText::text(jsonMember(product, "name")));
        }
    }
    co_return undelivered;
}

QCoro::Task<std::optional<QueuedTableOrder>> RestaurantOrderQueue::refusedOrder(qint64 id)
{
    // Reads the whole refused list and picks from it, so an order that was requeued or discarded
    // since the caller saw it comes back as none.
    auto reading = refused();
    const std::vector<QueuedTableOrder> refusedOrders = co_await std::move(reading);
    const auto order = std::find_if(refusedOrders.begin(), refusedOrders.end(),
                                    [id](const QueuedTableOrder &each) { return each.id == id; });
    co_return order == refusedOrders.end() ? std::nullopt : std::optional<QueuedTableOrder>(*order);
}

QCoro::Task<> RestaurantOrderQueue::retry(qint64 id)
{
    const QPointer<RestaurantOrderQueue> self(this);
    // As it is: its replay reads the table and puts its lines on top of what the table holds
    // then, so it wipes nothing held there since.
    auto requeueing = m_database.worker().run<void>(requeueJob(id));
    co_await std::move(requeueing);
    // With the queue gone, the row is still pending in the database; only the start of a delivery
    // is skipped.
    if (self) {
        deliverInBackground();
    }
}

QCoro::Task<> RestaurantOrderQueue::discard(qint64 id, QString description)
{
    auto discarding = discardRefused(id);
    // A failed update throws here, before the log line. What follows uses the parameters alone, so
    // the queue may be gone by then.
    co_await std::move(discarding);
    Diagnostics::print(QStringLiteral("Refused queued order %1 discarded by staff: %2").arg(id).arg(description));
}

std::vector<WaiterCartItem> RestaurantOrderQueue::unitsToAdd(const QueuedTableOrder &order)
{
    // Must come before the mergeable check: a "kitchen_only" row can still hold its merge lines,
    // though they are already saved.
    if (!savesLines(order.action)) {
        return {};
    }
    if (order.mergeable) {
        return KeyedOrderChanges::additions(order.save.loaded, order.save.lines);
    }
    // A row kept before rows held their lines whole: its items, named by the product alone.
    return WaiterCartItem::fromOrderLines(order.lines);
}

std::vector<WaiterCartItem> RestaurantOrderQueue::unitsToTake(const QueuedTableOrder &order)
{
    // A row that is not mergeable has no loaded lines to compare with, so nothing can be said to
    // have been taken away.
    return savesLines(order.action) && order.mergeable ? KeyedOrderChanges::reductions(order.save.loaded, order.save.lines)
                                                        : std::vector<WaiterCartItem>{};
}

QCoro::Task<> RestaurantOrderQueue::addToNewBill(qint64 id)
{
    const QPointer<RestaurantOrderQueue> self(this);
    // Taken before the first wait, because the move below needs the database even if the queue has
    // been destroyed by then.
    DatabaseHelper &database = m_database;
    auto reading = refusedOrder(id);
    const std::optional<QueuedTableOrder> order = co_await std::move(reading);
    // Already requeued or set aside, for instance by a second press: there is nothing to move, and
    // this is no error.
    if (!order) {
        co_return;
    }
    // Only the additions go along; what the order took away belonged to the old bill and is
    // dropped.
    std::vector<WaiterCartItem> lines = unitsToAdd(*order);
    // Thrown before anything is written, so the order stays refused and can still be discarded.
    if (lines.empty()) {
        throw AppException(tr("Nothing of this order is left to add: its items are on the table's bill already."));
    }
    // These become new lines on another bill, so they must not keep the identity of the lines they
    // came from.
    for (WaiterCartItem &line : lines) {
        line.lineUuid = WaiterCartItem::newLineUuid();
    }
    // No bill named: it goes to whichever bill the table holds when it arrives.
    const TableOrderSave save{.tableId = order->save.tableId,
                              .loaded = {},
                              .lines = std::move(lines),
                              .cardNumber = order->save.cardNumber,
                              .idempotencyKey = QueuedRows::newIdempotencyKey(),
                              .version = std::nullopt,
                              .keyed = true,
                              .invoiceId = std::nullopt};
    Json row = rowOf(save);
    // Only "save" or "kitchen" can get here, since other actions gave no lines and threw above. An
    // order meant for the kitchen is therefore still sent there.
    row["action"] = order->action.toStdString();
    row["created_at"] = isoNow().toStdString();
    row["sync_status"] = SyncStatus::Pending;
    // Inserts directly instead of through enqueueRow, which would run as a job of its own. Both
    // writes must share one transaction: with the insert alone, the order could be added again
    // from its refused row, and with the discard alone it would be lost.
    auto moving = database.worker().run<void>([id, row = std::move(row)](QSqlDatabase &db) {
        SqlTransaction transaction(db);
        RowInserter(db, DatabaseTables::PendingRestaurantOrders, RowInserter::Conflict::Fail).insert(row);
        DatabaseRows::update(db, QStringLiteral("UPDATE pending_restaurant_orders SET sync_status = ? WHERE id = ? AND sync_status = ?"),
                             {SyncStatus::Discarded, id, SyncStatus::Refused});
        transaction.commit();
    });
    co_await std::move(moving);
    Diagnostics::print(QStringLiteral("Refused queued order %1 of table %2 added to the table's bill by staff as a new order")
                           .arg(id)
                           .arg(order->save.tableId));
    if (self) {
        deliverInBackground();
    }
}

QCoro::Task<bool> RestaurantOrderQueue::deliverFor(qint64 tableId)
{
    // The QPointer turns null when the engine is destroyed, so its callbacks are not called after
    // that.
    if (!m_deliveryEngine) {
        // A coroutine lambda called on the spot gives a finished task holding false. It captures
        // nothing, so it does not matter that the lambda itself is gone after this statement.
        return []() -> QCoro::Task<bool> { co_return false; }();
    }
    return m_delivery.forTable(tableId);
}

void RestaurantOrderQueue::deliverInBackground()
{
    // Without an engine nothing happens and the rows stay pending.
    if (m_deliveryEngine) {
        m_delivery.inBackground();
    }
}

void RestaurantOrderQueue::offerDelivery(QObject *engine, Delivery delivery)
{
    // An offer turned down here is not remembered: if engine A holds the place and B offers, B
    // must offer again once A is destroyed.
    if (m_deliveryEngine) {
        return;
    }
    m_deliveryEngine = engine;
    m_delivery = std::move(delivery);
}
