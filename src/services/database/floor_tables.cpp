// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/floor_tables.h"

#include "services/database/database_rows.h"
#include "services/database/database_schema.h"
#include "services/database/database_worker.h"
#include "services/database/replace_jobs.h"

namespace {

// Stores and empties the local floor through jobs queued on the DatabaseWorker, each method
// returning the task that delivers the result. Clearing and replacing share this helper, which
// opens no transaction itself, so its callers must hold one for the two deletes to stand or fall
// together.
void clearFloor(QSqlDatabase &db)
{
    DatabaseRows::exec(db, QStringLiteral("DELETE FROM restaurant_tables"));
    DatabaseRows::exec(db, QStringLiteral("DELETE FROM floors"));
}

} // namespace

FloorTables::FloorTables(DatabaseWorker &worker)
    : m_worker(worker)
{
}

QCoro::Task<Rows> FloorTables::getTables()
{
    return m_worker.run<Rows>([](QSqlDatabase &db) {
        return DatabaseRows::select(db, QStringLiteral("SELECT * FROM restaurant_tables"));
    });
}

QCoro::Task<> FloorTables::insertTable(Json row)
{
    return m_worker.run<void>(ReplaceJobs::oneRow(DatabaseTables::RestaurantTables, std::move(row)));
}

QCoro::Task<> FloorTables::clearTables()
{
    return m_worker.run<void>([](QSqlDatabase &db) {
        SqlTransaction transaction(db);
        clearFloor(db);
        transaction.commit();
    });
}

QCoro::Task<> FloorTables::replaceTables(Rows rows)
{
    return m_worker.run<void>([batch = RowBatch(std::move(rows))](QSqlDatabase &db) {
        SqlTransaction transaction(db);
        clearFloor(db);
        // The floor was emptied first, so tables absent from the batch are gone afterwards, and an
        // empty batch leaves none. Only restaurant_tables is refilled; floors stays empty. Of two
        // rows with the same id, the later one wins.
        RowInserter::insertAll(db, DatabaseTables::RestaurantTables, batch.rows(), RowInserter::Conflict::Replace);
        transaction.commit();
    });
}
