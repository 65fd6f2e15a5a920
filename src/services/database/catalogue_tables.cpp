// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/catalogue_tables.h"

#include "services/database/database_rows.h"
#include "services/database/database_schema.h"
#include "services/database/database_worker.h"
#include "services/database/replace_jobs.h"

// Hands each read or write of the products and categories tables to the database worker as a job,
// and returns the worker's task for the caller to await. Rows are moved into the job, so it does
// not depend on the caller's copy. The product writes also raise a counter; category writes do
// not.
CatalogueTables::CatalogueTables(DatabaseWorker &worker)
    : m_worker(worker)
{
}

QCoro::Task<Rows> CatalogueTables::getProducts()
{
    return m_worker.run<Rows>(
        [](QSqlDatabase &db) { return DatabaseRows::select(db, QStringLiteral("SELECT * FROM products")); });
}

QCoro::Task<> CatalogueTables::insertProduct(Json row)
{
    // This is a plain function, not a coroutine, so the count rises at the call itself, before the
    // job has finished and even if it later fails.
    ++m_productWrites;
    return m_worker.run<void>(ReplaceJobs::oneRow(DatabaseTables::Products, std::move(row)));
}

QCoro::Task<> CatalogueTables::insertProducts(Rows rows)
{
    ++m_productWrites;
    return m_worker.run<void>(ReplaceJobs::manyRows(DatabaseTables::Products, std::move(rows)));
}

QCoro::Task<> CatalogueTables::updateProducts(Rows rows)
{
    ++m_productWrites;
    // With Conflict::Update, a row carrying just id and price leaves the stored name as it was.
    return m_worker.run<void>(
        ReplaceJobs::manyRows(DatabaseTables::Products, std::move(rows), RowInserter::Conflict::Update));
}

QCoro::Task<Rows> CatalogueTables::getCategories()
{
    return m_worker.run<Rows>(
        [](QSqlDatabase &db) { return DatabaseRows::select(db, QStringLiteral("SELECT * FROM categories")); });
}

QCoro::Task<> CatalogueTables::insertCategory(Json row)
{
    return m_worker.run<void>(ReplaceJobs::oneRow(DatabaseTables::Categories, std::move(row)));
}

QCoro::Task<> CatalogueTables::insertCategories(Rows rows)
{
    return m_worker.run<void>(ReplaceJobs::manyRows(DatabaseTables::Categories, std::move(rows)));
}
