// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/row_inserter.h"

#include "services/database/database_rows.h"

#include <QSqlError>

#include <utility>

// Turns JSON rows into prepared INSERT statements for one table. convert() places a row's values
// in m_row by column and returns a bit mask of the columns present, and statement() finds or
// prepares the SQL for that mask and row count. insert() runs a single row at once, while add()
// collects values in m_pending until flush() sends them as one statement. Rows still queued when
// the object is destroyed are not sent, so a batch has to end with flush(). The table is held by
// reference and must outlive the inserter.
RowInserter::RowInserter(const QSqlDatabase &db, const TableDef &table, Conflict conflict)
    : m_db(db)
    , m_table(table)
    , m_conflict(conflict)
    , m_row(table.columns.size())
{
    // Column sets are kept as 32-bit masks with one bit per column; a 33rd column would need a
    // shift that is undefined.
    Q_ASSERT(table.columns.size() <= 32);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.isText(i)) {
            m_textMask |= quint32(1) << i;
        }
    }
}

qint64 RowInserter::insert(const Json &row)
{
    const quint32 mask = convert(row);
    QSqlQuery &query = statement(mask, 1);
    int position = 0;
    // Values are bound in table column order, the order in which statement() writes the names.
    // With mask 0b101, column 0 goes to placeholder 0 and column 2 to placeholder 1. The exchange
    // leaves the slot empty for the next row.
    for (std::size_t i = 0; i < m_row.size(); ++i) {
        if (mask & (quint32(1) << i)) {
            query.bindValue(position++, std::exchange(m_row[i], QVariant()));
        }
    }
    exec(query);
    return query.lastInsertId().toLongLong();
}

void RowInserter::add(const Json &row)
{
    const quint32 mask = convert(row);
    // Rows of one statement share a column list, so a different mask ends the batch. Flushing
    // before the new row is queued keeps the list order.
    if (m_pendingRows > 0 && mask != m_pendingMask) {
        flush();
    }
    // The queue is empty here, since a queued batch has a nonzero mask and was flushed just above.
    if (mask == 0) {
        exec(statement(0, 1));
        return;
    }
    m_pendingMask = mask;
    for (std::size_t i = 0; i < m_row.size(); ++i) {
        if (mask & (quint32(1) << i)) {
            m_pending.push_back(std::exchange(m_row[i], QVariant()));
        }
    }
    if (++m_pendingRows == BatchRows) {
        flush();
    }
}

void RowInserter::flush()
{
    if (m_pendingRows == 0) {
        return;
    }
    // The row count is part of the statement: 70 rows with the same keys run as 32, 32 and 6,
    // using two prepared statements.
    QSqlQuery &query = statement(m_pendingMask, m_pendingRows);
    for (int i = 0; i < int(m_pending.size()); ++i) {
        query.bindValue(i, std::move(m_pending[std::size_t(i)]));
    }
    // Cleared before the statement runs, so a failure does not leave the same rows queued for a
    // later flush().
    m_pending.clear();
    m_pendingRows = 0;
    exec(query);
}

void RowInserter::insertAll(QSqlDatabase &db, const TableDef &table, const Rows &rows, Conflict conflict)
{
    RowInserter inserter(db, table, conflict);
    for (const Json &row : rows) {
        inserter.add(row);
    }
    inserter.flush();
}

void RowInserter::exec(QSqlQuery &query)
{
    if (!query.exec()) {
        DatabaseRows::fail(query.lastError());
    }
}

quint32 RowInserter::convert(const Json &row)
{
    if (!row.is_object()) {
        throw DatabaseError(QStringLiteral("a row of %1 must be a JSON object, not %2")
                                .arg(m_table.qname(), QString::fromStdString(row.dump())));
    }
    // Keys for columns 0 and 3 give 1 + 8 = 9, in whatever order the row lists them. An empty
    // object gives 0, which callers treat as a row of defaults.
    quint32 mask = 0;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const int index = m_table.columnIndex(it.key());
        if (index < 0) {
            throw DatabaseError(QStringLiteral("table %1 has no column named %2")
                                    .arg(m_table.qname(), QString::fromStdString(it.key())));
        }
        const quint32 bit = quint32(1) << index;
        mask |= bit;
        m_row[std::size_t(index)] = DatabaseRows::toVariant(it.value(), m_table, m_table.columns[std::size_t(index)],
                                                            (m_textMask & bit) != 0);
    }
    return mask;
}

QString RowInserter::updateClause(quint32 mask) const
{
    const auto name = [this](std::size_t i) {
        return QString::fromLatin1(m_table.columns[i].data(), qsizetype(m_table.columns[i].size()));
    };
    QString sets;
    // Starts at 1 because column 0 is the conflict key itself. In SQLite, "excluded" names the row
    // that could not be inserted.
    for (std::size_t i = 1; i < m_table.columns.size(); ++i) {
        if (mask & (quint32(1) << i)) {
            sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + name(i) + QStringLiteral(" = excluded.") + name(i);
        }
    }
    // A row carrying nothing but its key has no column to set, and an empty SET list would be a
    // syntax error, hence NOTHING.
    return QStringLiteral(" ON CONFLICT(") + name(0) + QStringLiteral(") DO ")
        + (sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets);
}

QSqlQuery &RowInserter::statement(quint32 mask, int rows)
{
    for (auto &cached : m_statements) {
        if (cached.mask == mask && cached.rows == rows) {
            return cached.query;
        }
    }
    QString sql = m_conflict == Conflict::Replace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                   : QStringLiteral("INSERT INTO ");
    sql += m_table.qname();
    if (mask == 0) {
        // A row without keys: every column takes its default. (Never batched together,
        // as DEFAULT VALUES has no multi-row form.)
        sql += QStringLiteral(" DEFAULT VALUES");
        // Keeps the cache entry in line with the SQL, which inserts one row.
        rows = 1;
    } else {
        QString names;
        QString marks;
        for (std::size_t i = 0; i < m_table.columns.size(); ++i) {
            if (mask & (quint32(1) << i)) {
                if (!names.isEmpty()) {
                    names += QStringLiteral(", ");
                    marks += QLatin1Char(',');
                }
                names += QString::fromLatin1(m_table.columns[i].data(), qsizetype(m_table.columns[i].size()));
                // Uses the same m_textMask as convert(), and the two must agree: bytes bound
                // without the CAST would be stored as a BLOB, even in a TEXT column.
                marks += (m_textMask & (quint32(1) << i)) ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
            }
        }
        sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES ");
        for (int row = 0; row < rows; ++row) {
            if (row > 0) {
                sql += QLatin1Char(',');
            }
            // Two columns and two rows give (?,?),(?,?), matching the row after row order of
            // m_pending.
            sql += QLatin1Char('(') + marks + QLatin1Char(')');
        }
        if (m_conflict == Conflict::Update) {
            sql += updateClause(mask);
        }
    }
    QSqlQuery query(m_db);
    if (!query.prepare(sql)) {
        DatabaseRows::fail(query.lastError());
    }
    m_statements.push_back(Statement{mask, rows, std::move(query)});
    return m_statements.back().query;
}
