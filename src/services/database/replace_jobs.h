// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/row_batch.h"
#include "services/database/row_inserter.h"
#include "services/database/sql_transaction.h"

// Jobs for the worker: one row, or many rows in one transaction, replacing rows with the same key
// (or, for many, updating them).
namespace ReplaceJobs {

inline auto oneRow(const TableDef &table, Json row)
{
    return [&table, row = std::move(row)](QSqlDatabase &db) {
        RowInserter(db, table, RowInserter::Conflict::Replace).insert(row);
    };
}

// Conflict::Update keeps the columns a row lacks of the row it meets.
inline auto manyRows(const TableDef &table, Rows rows, RowInserter::Conflict conflict = RowInserter::Conflict::Replace)
{
    return [&table, conflict, batch = RowBatch(std::move(rows))](QSqlDatabase &db) {
        SqlTransaction transaction(db);
        RowInserter::insertAll(db, table, batch.rows(), conflict);
        transaction.commit();
    };
}

} // namespace ReplaceJobs
