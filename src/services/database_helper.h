// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/database_error.h"
#include "services/database/rows.h"
#include "services/database/sync_status.h"
#include "services/database/database_schema.h"
#include "services/database/kitchen_ticket_tables.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CatalogueTables;
class DatabaseWorker;
class FloorTables;
class RetailOrderTables;


// The local SQLite database "pos_offline.db" (schema version 1). The connection lives on a
// worker thread of its own; every operation is queued there when it is called, runs one at a
// time in call order, and its task resumes the caller on the caller's thread. Failures are
// thrown as DatabaseError through co_await. Every statement binds its values; column names come
// only from each table's fixed column list, and a key that is not a column is an error.
//
// GCC 12 note for callers: build a Rows{...} or Json{{...}} initializer list in a variable before
// the co_await (as an argument inside the co_await expression it does not compile), and do not
// pass lambdas or aggregates by value to a coroutine inside a co_await expression (miscompiled).
class DatabaseHelper : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *FileName = "pos_offline.db";
    static constexpr int SchemaVersion = DatabaseSchema::Version;

    explicit DatabaseHelper(QString directory, QObject *parent = nullptr);
    // Finishes the queued work and closes the connection on the worker (blocks until then),
    // then hands the callers still waiting their answers; a call made from then on is refused.
    ~DatabaseHelper() override;

    static DatabaseHelper &instance();
    static void setInstance(DatabaseHelper *helper);

    QString filePath() const { return m_filePath; }

    // Opens the database on first use (creating the schema when the file is new). Every
    // operation does the same on the worker before its own statements, so calling this first
    // is never required; a failed open is tried again by the next operation.
    QCoro::Task<> database();

    QCoro::Task<Rows> getProducts();
    QCoro::Task<> insertProduct(Json row);   // replaces a row with the same id
    QCoro::Task<> insertProducts(Rows rows); // one transaction: all rows or none
    // One transaction: adds the rows, and sets the columns they carry in rows with the same id.
    QCoro::Task<> updateProducts(Rows rows);
    // The writes to products asked for so far. Statements run in the order asked, so a copy of
    // the products read while this count stays the same is still what the table holds.
    quint64 productWrites() const;
    QCoro::Task<Rows> getCategories();
    QCoro::Task<> insertCategory(Json row);   // replaces a row with the same id
    QCoro::Task<> insertCategories(Rows rows); // one transaction: all rows or none
    QCoro::Task<Rows> getTables();
    QCoro::Task<> insertTable(Json row); // replaces a row with the same id
    QCoro::Task<> clearTables();         // restaurant_tables, then floors
    // clearTables and the inserts in one transaction: on failure the old floor stays whole,
    // and no other operation ever sees an empty floor in between.
    QCoro::Task<> replaceTables(Rows rows);

    // Queued rows (orders, and the restaurant queue's) each carry an idempotency_key: a random
    // UUID given when the row is queued, stored with it, and sent with every replay of it.

    // One transaction: the order row (with a new idempotency_key) into orders, then per item
    // (keys product_id, quantity, price; any other key is rejected) one order_items row.
    // Returns the new local_id.
    QCoro::Task<qint64> createOrder(Json order, Rows items);
    // A pending row without a key (queued before rows carried one) gets one first, stored
    // before the row is returned.
    QCoro::Task<Rows> getPendingOrders();
    QCoro::Task<Rows> getOrderItems(qint64 localId);
    // The lines of every pending order, by order_local_id, in one read.
    QCoro::Task<std::map<qint64, Rows>> getPendingOrderItems();
    // sync_status 1, synced_at now, for all of them in one transaction (one commit to wait for).
    QCoro::Task<> markOrdersSynced(std::vector<qint64> localIds);
    // sync_status 2 with the server's reason: no longer sent, kept for staff.
    QCoro::Task<> markOrderRefused(qint64 localId, QString reason);
    // Refused sales, oldest first, each with its lines under "items".
    QCoro::Task<Rows> getRefusedOrders();
    // A refused sale pending again, or set aside for good (sync_status 3, kept as a record).
    QCoro::Task<> requeueRefusedOrder(qint64 localId);
    QCoro::Task<> discardRefusedOrder(qint64 localId);

    // A new random key, as queued rows get.
    static QString newIdempotencyKey();

    // The kitchen tickets a table was last sent (the payloads as the server laid them out),
    // kept for a reprint in place of those before, with the bill they were printed for.
    QCoro::Task<> keepKitchenTickets(qint64 tableId, Json payloads, std::optional<qint64> invoiceId);
    QCoro::Task<KitchenTicketTables::Kept> getKitchenTickets(qint64 tableId);
    QCoro::Task<> forgetKitchenTickets(qint64 tableId);

    // Test seam: queues job on the worker thread behind the operations already called
    // (for example one that holds the worker busy until the test releases it).
    void postToWorkerForTesting(std::function<void()> job);

    // The worker, for the owners of tables outside this facade (the restaurant order queue).
    DatabaseWorker &worker() { return *m_worker; }

private:
    QString m_filePath;
    std::unique_ptr<DatabaseWorker> m_worker;
    std::unique_ptr<CatalogueTables> m_catalogue;
    std::unique_ptr<FloorTables> m_floor;
    std::unique_ptr<RetailOrderTables> m_retailOrders;
    std::unique_ptr<KitchenTicketTables> m_kitchenTickets;
};
