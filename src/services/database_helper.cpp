// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database_helper.h"

#include "services/database/catalogue_tables.h"
#include "services/database/database_rows.h"
#include "services/database/database_worker.h"
#include "services/database/floor_tables.h"
#include "services/database/kitchen_ticket_tables.h"
#include "services/database/queued_rows.h"
#include "services/database/retail_order_tables.h"

#include <QDir>

namespace {
// Not owned. setInstance() only stores the pointer, so whoever created the helper still has to
// destroy it.
DatabaseHelper *s_instance = nullptr;
} // namespace

// Members are initialised in the order the class declares them, and that order matters twice. The
// file path is built from directory before directory is moved into the worker, and the worker
// exists before the table classes that are given a reference to it. Destruction runs the other way
// round, so the table classes go before the worker.
DatabaseHelper::DatabaseHelper(QString directory, QObject *parent)
    : QObject(parent)
    , m_filePath(QDir(directory).filePath(QString::fromLatin1(FileName)))
    , m_worker(std::make_unique<DatabaseWorker>(std::move(directory), m_filePath))
    , m_catalogue(std::make_unique<CatalogueTables>(*m_worker))
    , m_floor(std::make_unique<FloorTables>(*m_worker))
    , m_retailOrders(std::make_unique<RetailOrderTables>(*m_worker))
    , m_kitchenTickets(std::make_unique<KitchenTicketTables>(*m_worker))
{
}

DatabaseHelper::~DatabaseHelper()
{
    // Checked first so that destroying a helper that is not the registered one leaves the
    // registered one in place.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // While every part is still here: a caller resumed by the close may call again (and is refused).
    m_worker->close();
}

DatabaseHelper &DatabaseHelper::instance()
{
    // setInstance() must have been called with a helper that is still alive. Q_ASSERT checks for
    // null in debug builds only; in a release build a null pointer would be dereferenced.
    Q_ASSERT(s_instance);
    return *s_instance;
}

void DatabaseHelper::setInstance(DatabaseHelper *helper)
{
    s_instance = helper;
}

// Unlike the operations, the job gets no database connection, and there is no task to await: the
// caller learns of its end only through what the job itself does.
void DatabaseHelper::postToWorkerForTesting(std::function<void()> job)
{
    m_worker->post(std::move(job));
}

QCoro::Task<> DatabaseHelper::database()
{
    // The job is empty because opening the database is part of what the worker does before running
    // it; a failed open reaches the caller through the task.
    return m_worker->run<void>([](QSqlDatabase &) {});
}

QCoro::Task<Rows> DatabaseHelper::getProducts() { return m_catalogue->getProducts(); }
QCoro::Task<> DatabaseHelper::insertProduct(Json row) { return m_catalogue->insertProduct(std::move(row)); }
QCoro::Task<> DatabaseHelper::insertProducts(Rows rows) { return m_catalogue->insertProducts(std::move(rows)); }
QCoro::Task<> DatabaseHelper::updateProducts(Rows rows) { return m_catalogue->updateProducts(std::move(rows)); }
// A plain value rather than a task, so a caller can compare it with an earlier count without a
// co_await.
quint64 DatabaseHelper::productWrites() const { return m_catalogue->productWrites(); }
QCoro::Task<Rows> DatabaseHelper::getCategories() { return m_catalogue->getCategories(); }
QCoro::Task<> DatabaseHelper::insertCategory(Json row) { return m_catalogue->insertCategory(std::move(row)); }
QCoro::Task<> DatabaseHelper::insertCategories(Rows rows) { return m_catalogue->insertCategories(std::move(rows)); }

QCoro::Task<Rows> DatabaseHelper::getTables() { return m_floor->getTables(); }
QCoro::Task<> DatabaseHelper::insertTable(Json row) { return m_floor->insertTable(std::move(row)); }
QCoro::Task<> DatabaseHelper::clearTables() { return m_floor->clearTables(); }
QCoro::Task<> DatabaseHelper::replaceTables(Rows rows) { return m_floor->replaceTables(std::move(rows)); }

// Not a coroutine: the arguments are moved on and the task of the table class is returned as it
// is. The other forwarding methods here work the same way, so no extra coroutine frame lies
// between caller and worker.
QCoro::Task<qint64> DatabaseHelper::createOrder(Json order, Rows items)
{
    return m_retailOrders->createOrder(std::move(order), std::move(items));
}
QCoro::Task<Rows> DatabaseHelper::getPendingOrders() { return m_retailOrders->getPendingOrders(); }
QCoro::Task<Rows> DatabaseHelper::getOrderItems(qint64 localId) { return m_retailOrders->getOrderItems(localId); }
QCoro::Task<std::map<qint64, Rows>> DatabaseHelper::getPendingOrderItems() { return m_retailOrders->getPendingOrderItems(); }
QCoro::Task<> DatabaseHelper::markOrderRefused(qint64 localId, QString reason)
{
    return m_retailOrders->markOrderRefused(localId, std::move(reason));
}
QCoro::Task<Rows> DatabaseHelper::getRefusedOrders() { return m_retailOrders->getRefusedOrders(); }
// The task carries no value, so the caller cannot tell from it whether the order was still refused
// and has changed.
QCoro::Task<> DatabaseHelper::requeueRefusedOrder(qint64 localId) { return m_retailOrders->requeueRefusedOrder(localId); }
QCoro::Task<> DatabaseHelper::discardRefusedOrder(qint64 localId) { return m_retailOrders->discardRefusedOrder(localId); }

QCoro::Task<> DatabaseHelper::markOrdersSynced(std::vector<qint64> localIds)
{
    return m_retailOrders->markOrdersSynced(std::move(localIds));
}

QCoro::Task<> DatabaseHelper::keepKitchenTickets(qint64 tableId, Json payloads, std::optional<qint64> invoiceId)
{
    return m_kitchenTickets->keepKitchenTickets(tableId, std::move(payloads), invoiceId);
}
QCoro::Task<KitchenTicketTables::Kept> DatabaseHelper::getKitchenTickets(qint64 tableId)
{
    return m_kitchenTickets->getKitchenTickets(tableId);
}
QCoro::Task<> DatabaseHelper::forgetKitchenTickets(qint64 tableId)
{
    return m_kitchenTickets->forgetKitchenTickets(tableId);
}

// Static, so a key can be made without a helper, a worker or an open database.
QString DatabaseHelper::newIdempotencyKey()
{
    return QueuedRows::newIdempotencyKey();
}
