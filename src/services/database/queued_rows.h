// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/rows.h"
#include "services/database/table_def.h"

#include <QString>

#include <vector>

class QSqlDatabase;

// What the two queues (orders, pending_restaurant_orders) share: each row carries an
// idempotency_key, a random UUID given when the row is queued and sent with every replay of it.
class QueuedRows
{
public:
    // Names one queued row, and so one sale or order, for ever: the server recognises a replay by it.
    static QString newIdempotencyKey();

    // A row about to be queued gets a key of its own (one that is not an object is refused by
    // the insert), unless it brings one: the key its online attempt already sent, so that the
    // replay of a step the server did take is recognised as that step.
    static void giveIdempotencyKey(Json &row);

    // The pending rows of a queue in the order they were queued, each with its key. A row
    // queued before rows carried keys gets one here, stored before the row is handed out to be
    // sent, so every later replay sends the same key.
    // Rows whose delivery could not be marked (below) are left out until the mark is written.
    static Rows pending(QSqlDatabase &db, const TableDef &table, const QString &idColumn);

    // Marks rows delivered: sync_status 1, and synced_at when given. A mark the disk cannot take
    // (full, read-only) is kept on this worker's thread and written before the queue is next
    // read; until then those rows are not handed out again, so that a delivered row is not sent
    // again while the till runs. (After a restart its key has the server answer it as before.)
    // Other failures throw.
    static void markDelivered(QSqlDatabase &db, const TableDef &table, const QString &idColumn,
                              const std::vector<qint64> &ids, const QString &syncedAt = QString());
};
