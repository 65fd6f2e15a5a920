// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/rows.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

class DatabaseWorker;

// A local database file SQLite cannot read, or whose pages fail its quick check. It is never
// deleted: it is renamed aside under a dated name, so a fresh one can be made in its place, and
// the queued orders that can still be read from it are handed over to be queued again.
class DamagedDatabase
{
public:
    struct SetAside
    {
        QString keptAs;  // the file's new path
        QString reason;  // what SQLite said
        int queued = 0;  // queued orders it held, as far as they could be counted
        // Pending rows still readable, with their keys, so that a replay is recognised.
        Rows restaurantRows;
        Rows orders;
        std::map<qint64, Rows> orderItems; // by the order's local_id in the damaged file
    };

    // Checks the file at path (nothing when it does not exist or is sound); when damaged, reads
    // what it can, then renames it (and its journal) to path.damaged-<now>. Throws when it
    // cannot be renamed.
    static std::optional<SetAside> setAsideIfDamaged(const QString &path, const QDateTime &now);

    // The rows read from a damaged file queued again in the fresh one, in one transaction;
    // returns how many orders that makes.
    static QCoro::Task<int> restore(DatabaseWorker &worker, SetAside setAside);
};
