// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/retail_order_tables.h"

#include "core/iso_time.h"
#include "services/database/database_rows.h"
#include "services/database/database_schema.h"
#include "services/database/database_worker.h"
#include "services/database/queued_rows.h"
#include "services/database/row_inserter.h"
#include "services/database/sql_transaction.h"
#include "services/database/sync_status.h"

#include <array>
#include <string_view>

namespace {

// The keys an item map of createOrder may carry.
constexpr std::array<std::string_view, 3> kItemKeys{"product_id", "quantity", "price"};

// The order_items row of one item map of createOrder.
Json itemRow(const Json &item, qint64 localId)
{
    // The loop below reads it.key(), which only an object's iterator has. Throwing here happens
    // inside the transaction of createOrder, so the order row already inserted is undone as well.
    if (!item.is_object()) {
        throw DatabaseError(QStringLiteral("an order item must be a JSON object, not %1")
                                .arg(QString::fromStdString(item.dump())));
    }
    Json row = Json::object();
    row["order_local_id"] = localId;
    // Each key starts as null, so the item {"product_id": 7, "quantity": 2} still gives a row with
    // a null price. All rows of an order thus carry the same four columns, which lets RowInserter
    // put them in shared multi-row INSERTs.
    for (const std::string_view key : kItemKeys) {
        row[std::string(key)] = nullptr;
    }
    for (auto it = item.begin(); it != item.end(); ++it) {
        // This also refuses order_local_id, so an item cannot overwrite the id set above and
        // attach itself to another order.
        if (std::find(kItemKeys.begin(), kItemKeys.end(), it.key()) == kItemKeys.end()) {
            throw DatabaseError(QStringLiteral("order item key %1 is not a column of order_items "
                                               "(product_id, quantity, price)")
                                    .arg(QString::fromStdString(it.key())));
        }
        row[it.key()] = it.value();
    }
    return row;
}

} // namespace

RetailOrderTables::RetailOrderTables(DatabaseWorker &worker)
    : m_worker(worker)
{
}

QCoro::Task<qint64> RetailOrderTables::createOrder(Json order, Rows items)
{
    // The key has to be in place before order is moved into the job, as the job inserts the row
    // exactly as captured.
    QueuedRows::giveIdempotencyKey(order);
    return m_worker.run<qint64>([order = std::move(order), items = std::move(items)](QSqlDatabase &db) {
        // An exception from any step below, such as a bad key in the third item, leaves the scope
        // without commit(), and the order goes together with its items.
        SqlTransaction transaction(db);
        const qint64 localId = RowInserter(db, DatabaseTables::Orders, RowInserter::Conflict::Fail).insert(order);
        // All rows are built and kept here before the first add(), because the inserter may hold
        // pointers to their text until it flushes. Passing the temporary from itemRow() straight
        // to add() would leave those pointers dangling.
        Rows itemRows;
        itemRows.reserve(items.size());
        for (const Json &item : items) {
            itemRows.push_back(itemRow(item, localId));
        }
        RowInserter itemInserter(db, DatabaseTables::OrderItems, RowInserter::Conflict::Fail);
        for (const Json &row : itemRows) {
            itemInserter.add(row);
        }
        // Needed before the commit: with 40 items, add() has sent the first 32 by itself and the
        // last 8 are still queued.
        itemInserter.flush();
        transaction.commit();
        return localId;
    });
}

QCoro::Task<Rows> RetailOrderTables::getPendingOrders()
{
    return m_worker.run<Rows>(
        [](QSqlDatabase &db) { return QueuedRows::pending(db, DatabaseTables::Orders, QStringLiteral("local_id")); });
}

QCoro::Task<Rows> RetailOrderTables::getOrderItems(qint64 localId)
{
    return m_worker.run<Rows>([localId](QSqlDatabase &db) {
        return DatabaseRows::select(db, QStringLiteral("SELECT * FROM order_items WHERE order_local_id = ?"), {localId});
    });
}

QCoro::Task<std::map<qint64, Rows>> RetailOrderTables::getPendingOrderItems()
{
    return m_worker.run<std::map<qint64, Rows>>([](QSqlDatabase &db) {
        std::map<qint64, Rows> lines;
        // One query covers all pending orders. Sorting by id keeps the lines of each order in id
        // order as they are appended below; a pending order without lines gets no entry in the
        // map.
        const Rows rows =
            DatabaseRows::select(db, QStringLiteral("SELECT * FROM order_items WHERE order_local_id IN "
                                                    "(SELECT local_id FROM orders WHERE sync_status = ?) ORDER BY id"),
                                 {SyncStatus::Pending});
        for (const Json &row : rows) {
            // The first line of an order creates its list: order_local_id values 4, 4, 7 give two
            // rows under 4 and one under 7.
            lines[row.at("order_local_id").get<qint64>()].push_back(row);
        }
        return lines;
    });
}

QCoro::Task<> RetailOrderTables::markOrdersSynced(std::vector<qint64> localIds)
{
    // Taken when the method is called, not when the job gets its turn, and shared by all the ids.
    const QString now = isoNow();
    return m_worker.run<void>([localIds = std::move(localIds), now](QSqlDatabase &db) {
        QueuedRows::markDelivered(db, DatabaseTables::Orders, QStringLiteral("local_id"), localIds, now);
    });
}

QCoro::Task<> RetailOrderTables::markOrderRefused(qint64 localId, QString reason)
{
    return m_worker.run<void>([localId, reason = std::move(reason)](QSqlDatabase &db) {
        // Matches on local_id alone, whatever status the order has, and overwrites an earlier
        // reason.
        DatabaseRows::update(db, QStringLiteral("UPDATE orders SET sync_status = ?, refusal = ? WHERE local_id = ?"),
                             {SyncStatus::Refused, reason, localId});
    });
}

QCoro::Task<Rows> RetailOrderTables::getRefusedOrders()
{
    return m_worker.run<Rows>([](QSqlDatabase &db) {
        Rows orders = DatabaseRows::select(
            db, QStringLiteral("SELECT * FROM orders WHERE sync_status = ? ORDER BY local_id"), {SyncStatus::Refused});
        // The lines are read in the same job as the orders, so no other job on the worker can
        // change them in between. "items" exists only in the returned JSON and is not a column of
        // orders.
        for (Json &order : orders) {
            const Rows items = DatabaseRows::select(
                db, QStringLiteral("SELECT * FROM order_items WHERE order_local_id = ? ORDER BY id"),
                {order.at("local_id").get<qint64>()});
            order["items"] = Json(items);
        }
        return orders;
    });
}

QCoro::Task<> RetailOrderTables::requeueRefusedOrder(qint64 localId)
{
    return m_worker.run<void>([localId](QSqlDatabase &db) {
        // The status in the WHERE clause guards the change: an order that is pending, delivered or
        // discarded matches no row. The idempotency_key is not touched, so the next sending
        // carries the same key as the refused one.
        DatabaseRows::update(
            db, QStringLiteral("UPDATE orders SET sync_status = ?, refusal = NULL WHERE local_id = ? AND sync_status = ?"),
            {SyncStatus::Pending, localId, SyncStatus::Refused});
    });
}

QCoro::Task<> RetailOrderTables::discardRefusedOrder(qint64 localId)
{
    return m_worker.run<void>([localId](QSqlDatabase &db) {
        // The refusal text and the order_items rows stay. Once discarded, the order no longer
        // matches the guard in requeueRefusedOrder, so that method cannot bring it back.
        DatabaseRows::update(db, QStringLiteral("UPDATE orders SET sync_status = ? WHERE local_id = ? AND sync_status = ?"),
                             {SyncStatus::Discarded, localId, SyncStatus::Refused});
    });
}
