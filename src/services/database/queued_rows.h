// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/rows.h"
#include "services/database/table_def.h"

#include <QString>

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
    static Rows pending(QSqlDatabase &db, const TableDef &table, const QString &idColumn);
};
