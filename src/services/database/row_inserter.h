// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/rows.h"
#include "services/database/table_def.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <deque>
#include <vector>

// Inserts rows into one table through prepared statements built only from the table's own
// column names. A statement is prepared once per set of keys (and rows per statement) and
// reused. Batches go through add() and flush(): consecutive rows with the same keys are sent
// BatchRows at a time in one multi-row INSERT, which divides the per-statement cost of the
// database layer; the rows are still inserted in list order.
//
// Text for a TEXT column is bound as its UTF-8 bytes under CAST(? AS TEXT), which stores exactly
// what binding it as text would store (and NULL, numbers as TEXT affinity would) but saves two
// conversions per value. The bytes are not copied: a row must stay alive until it has been
// executed (insert() returns, or the next flush()).
class RowInserter
{
public:
    // Update: a row whose key (the table's first column) is taken sets only the columns it
    // carries and keeps the others.
    enum class Conflict { Fail, Replace, Update };
    static constexpr int BatchRows = 32;

    RowInserter(const QSqlDatabase &db, const TableDef &table, Conflict conflict);

    // Inserts one row now; returns its row id.
    qint64 insert(const Json &row);
    // Queues one row of a batch; the caller ends the batch with flush().
    void add(const Json &row);
    void flush();

    // Many rows into one table, meeting rows with the same key as conflict says; the caller
    // holds the transaction.
    static void insertAll(QSqlDatabase &db, const TableDef &table, const Rows &rows, Conflict conflict);

private:
    static void exec(QSqlQuery &query);
    // Checks the row's keys against the table's columns and converts its values into m_row
    // (indexed by column); returns the set of columns present as a bit mask.
    quint32 convert(const Json &row);
    QSqlQuery &statement(quint32 mask, int rows);
    // " ON CONFLICT(key) DO UPDATE SET ..." for the columns in mask.
    QString updateClause(quint32 mask) const;

    struct Statement
    {
        quint32 mask;
        int rows;
        QSqlQuery query;
    };

    QSqlDatabase m_db;
    const TableDef &m_table;
    Conflict m_conflict;
    quint32 m_textMask = 0;
    std::vector<QVariant> m_row;     // the values of the row being converted, by column
    std::vector<QVariant> m_pending; // the queued rows' values, in statement order
    quint32 m_pendingMask = 0;
    int m_pendingRows = 0;
    std::deque<Statement> m_statements; // deque: references stay valid as it grows
};
