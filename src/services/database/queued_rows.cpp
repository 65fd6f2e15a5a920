// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/queued_rows.h"
#include "services/database/sync_status.h"

#include "core/diagnostics.h"
#include "core/json.h"
#include "services/database/database_rows.h"
#include "services/database/sql_transaction.h"

#include <QUuid>

#include <map>

namespace {

// Per table, the rows delivered whose mark is still to be written, with their synced_at. One
// worker thread per connection, so this is the connection's own.
thread_local std::map<QString, std::map<qint64, QString>> t_owedMarks;

// Writes all the marks or none, since they share one transaction. That lets a caller keep the
// whole map as owed after a failure, without working out which rows were done.
void writeMarks(QSqlDatabase &db, const TableDef &table, const QString &idColumn, const std::map<qint64, QString> &marks)
{
    SqlTransaction transaction(db);
    for (const auto &[id, syncedAt] : marks) {
        // Without a time the synced_at column is left out of the statement altogether, because
        // pending_restaurant_orders has no such column.
        if (syncedAt.isEmpty()) {
            DatabaseRows::update(db, QStringLiteral("UPDATE %1 SET sync_status = ? WHERE %2 = ?").arg(table.qname(), idColumn),
                                 {SyncStatus::Delivered, id});
        } else {
            DatabaseRows::update(db,
                                 QStringLiteral("UPDATE %1 SET sync_status = ?, synced_at = ? WHERE %2 = ?")
                                     .arg(table.qname(), idColumn),
                                 {SyncStatus::Delivered, syncedAt, id});
        }
    }
    transaction.commit();
}

// These two faults can pass once there is room or the file is writable again, so the mark is worth
// keeping for later. Other faults are passed on to the caller.
bool diskRefuses(const DatabaseError &error)
{
    return error.fault() == DatabaseError::Fault::DiskFull || error.fault() == DatabaseError::Fault::ReadOnly;
}

// Writes the marks still owed for this table; kept when the disk still refuses them.
void writeOwedMarks(QSqlDatabase &db, const TableDef &table, const QString &idColumn)
{
    const auto owed = t_owedMarks.find(table.qname());
    if (owed == t_owedMarks.end()) {
        return;
    }
    try {
        writeMarks(db, table, idColumn, owed->second);
        // Forgotten only after the commit; if writeMarks throws, the entry stays for the next read
        // of the queue.
        t_owedMarks.erase(owed);
    } catch (const DatabaseError &error) {
        if (!diskRefuses(error)) {
            throw;
        }
    }
}

} // namespace

QString QueuedRows::newIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void QueuedRows::giveIdempotencyKey(Json &row)
{
    // Any string counts as a key and is kept, even an empty one. A value of another type is
    // replaced.
    if (row.is_object() && !jsonMember(row, "idempotency_key").is_string()) {
        row["idempotency_key"] = newIdempotencyKey().toStdString();
    }
}

Rows QueuedRows::pending(QSqlDatabase &db, const TableDef &table, const QString &idColumn)
{
    const QString name = table.qname();
    const Rows unkeyed =
        DatabaseRows::select(db, QStringLiteral("SELECT %1 FROM %2 WHERE sync_status = ? AND idempotency_key IS NULL")
                                     .arg(idColumn, name),
                             {SyncStatus::Pending});
    if (!unkeyed.empty()) {
        // All new keys are committed before a row is returned. If storing them fails, the
        // exception ends the call and nothing is handed out under a key that the file does not
        // hold.
        SqlTransaction transaction(db);
        for (const Json &row : unkeyed) {
            DatabaseRows::update(db, QStringLiteral("UPDATE %1 SET idempotency_key = ? WHERE %2 = ?").arg(name, idColumn),
                                 {newIdempotencyKey(), qlonglong(row.at(idColumn.toStdString()).get<qint64>())});
        }
        transaction.commit();
    }
    // Comes before the select, so that rows whose marks can now be written no longer count as
    // pending.
    writeOwedMarks(db, table, idColumn);
    // In the order they were queued: replays of one table must not overtake each other.
    Rows rows = DatabaseRows::select(db, QStringLiteral("SELECT * FROM %1 WHERE sync_status = ? ORDER BY %2").arg(name, idColumn),
                                     {SyncStatus::Pending});
    // Marks still owed mean that the file calls those rows pending although they were delivered.
    // With 7 owed and 6, 7 and 8 selected, only 6 and 8 are returned.
    if (const auto owed = t_owedMarks.find(name); owed != t_owedMarks.end()) {
        const std::string key = idColumn.toStdString();
        std::erase_if(rows, [&](const Json &row) { return owed->second.contains(row.at(key).get<qint64>()); });
    }
    return rows;
}

void QueuedRows::markDelivered(QSqlDatabase &db, const TableDef &table, const QString &idColumn,
                               const std::vector<qint64> &ids, const QString &syncedAt)
{
    std::map<qint64, QString> marks;
    for (const qint64 id : ids) {
        // An id given twice takes one entry, so it is written once.
        marks.emplace(id, syncedAt);
    }
    try {
        writeMarks(db, table, idColumn, marks);
    } catch (const DatabaseError &error) {
        if (!diskRefuses(error)) {
            throw;
        }
        // The failure is reported but not thrown, so to the caller the rows count as delivered.
        Diagnostics::print(QStringLiteral("Delivered, but not marked so on the disk (%1); marked when it has room")
                               .arg(error.message()));
        // Adds to the marks already owed for this table; an id that is owed already keeps its
        // earlier synced_at.
        t_owedMarks[table.qname()].merge(marks);
    }
}
