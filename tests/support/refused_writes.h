// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "await_task.h"
#include "services/database_helper.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>

// Makes the database's own connection refuse every write with SQLite's read-only error, as a
// file on a read-only disk does (or takes them again); on any machine, without mounting anything.
inline bool refuseWrites(DatabaseHelper &database, bool refuse = true)
{
    TestAwait::result(database.database());
    QSemaphore done;
    bool refused = false;
    database.postToWorkerForTesting([&] {
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (name.startsWith(QLatin1String("tallyvane_pos_offline_"))) {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                if (db.isOpen() && db.databaseName() == database.filePath()) {
                    refused = QSqlQuery(db).exec(refuse ? QStringLiteral("PRAGMA query_only = 1")
                                                        : QStringLiteral("PRAGMA query_only = 0"));
                }
            }
        }
        done.release();
    });
    return done.tryAcquire(1, TestWaits::BoundMs) && refused;
}
