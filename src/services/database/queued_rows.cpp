// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/queued_rows.h"
#include "services/database/sync_status.h"

#include "core/json.h"
#include "services/database/database_rows.h"
#include "services/database/sql_transaction.h"

#include <QUuid>

QString QueuedRows::newIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void QueuedRows::giveIdempotencyKey(Json &row)
{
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
        SqlTransaction transaction(db);
        for (const Json &row : unkeyed) {
            DatabaseRows::update(db, QStringLiteral("UPDATE %1 SET idempotency_key = ? WHERE %2 = ?").arg(name, idColumn),
                                 {newIdempotencyKey(), qlonglong(row.at(idColumn.toStdString()).get<qint64>())});
        }
        transaction.commit();
    }
    // In the order they were queued: replays of one table must not overtake each other.
    return DatabaseRows::select(db, QStringLiteral("SELECT * FROM %1 WHERE sync_status = ? ORDER BY %2").arg(name, idColumn),
                                {SyncStatus::Pending});
}
