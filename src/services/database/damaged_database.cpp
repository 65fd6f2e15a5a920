// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/database/damaged_database.h"

#include "core/private_files.h"
#include "services/database/database_rows.h"
#include "services/database/database_schema.h"
#include "services/database/database_worker.h"
#include "services/database/row_inserter.h"
#include "services/database/sql_transaction.h"
#include "services/database/sync_status.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <utility>

namespace {

// Each query on its own: one table's pages may be lost while another's still read.
Rows readable(const QSqlDatabase &db, const QString &sql)
{
    // An error part-way gives an empty list for this query, and the caller goes on to the next.
    try {
        return DatabaseRows::select(db, sql, {SyncStatus::Pending});
    } catch (const DatabaseError &) {
        return {};
    }
}

// Nothing means the table could not be counted, which is not the same as a count of 0.
std::optional<int> counted(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    // A placeholder can stand only for a value, so the table name goes into the text and the
    // status is bound.
    if (!query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE sync_status = ?").arg(table))) {
        return std::nullopt;
    }
    query.addBindValue(SyncStatus::Pending);
    if (!query.exec() || !query.next()) {
        return std::nullopt;
    }
    return query.value(0).toInt();
}

// The driver gives its code as text; when that is no number, the error does not count as damage.
bool damagedError(const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return numeric && DatabaseError::faultOfSqliteCode(code) == DatabaseError::Fault::Damaged;
}

// Empty when sound; else what SQLite says is wrong. Only damage counts: a file that is busy or
// cannot be written now is not damaged, and is left for the ordinary open to report.
QString damage(QSqlDatabase &db)
{
    if (!db.open()) {
        return damagedError(db.lastError()) ? db.lastError().text() : QString();
    }
    QSqlQuery query(db);
    // SQLite may open a file without reading its pages, so a file that is no database can show
    // itself only at this first query.
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        return damagedError(query.lastError()) ? query.lastError().text() : QString();
    }
    QStringList problems;
    while (query.next()) {
        const QString line = query.value(0).toString();
        // A sound file gives the single row "ok"; other rows each describe a problem.
        if (line != QLatin1String("ok")) {
            problems << line;
        }
    }
    // next() also returns false on an error, so a check that broke off on a damaged page is told
    // here from one that ran to its end.
    if (query.lastError().isValid() && damagedError(query.lastError())) {
        problems << query.lastError().text();
    }
    return problems.join(QLatin1String("; "));
}

} // namespace

std::optional<DamagedDatabase::SetAside> DamagedDatabase::setAsideIfDamaged(const QString &path, const QDateTime &now)
{
    // Opening a missing file would create an empty one, so this comes before the connection.
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    SetAside setAside;
    // A name of its own keeps this short-lived connection apart from the others in Qt's list.
    const QString name = QStringLiteral("damaged_check_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Not read only: a journal left by a till stopped mid-write is rolled back, as the
        // ordinary open does, instead of making a sound file look damaged.
        setAside.reason = damage(db);
        // A file that could not even be opened is still set aside, with no rows and a count of 0.
        if (!setAside.reason.isEmpty() && db.isOpen()) {
            setAside.restaurantRows = readable(db, QStringLiteral("SELECT * FROM pending_restaurant_orders WHERE "
                                                                  "sync_status = ? ORDER BY id"));
            setAside.orders = readable(db, QStringLiteral("SELECT * FROM orders WHERE sync_status = ? ORDER BY local_id"));
            for (const Json &item : readable(db, QStringLiteral("SELECT * FROM order_items WHERE order_local_id IN "
                                                                "(SELECT local_id FROM orders WHERE sync_status = ?)"))) {
                // Grouped by the order's old local_id, which restore() uses to find the lines
                // again.
                setAside.orderItems[item.at("order_local_id").get<qint64>()].push_back(item);
            }
            const std::optional<int> restaurant = counted(db, QStringLiteral("pending_restaurant_orders"));
            const std::optional<int> retail = counted(db, QStringLiteral("orders"));
            // The count and the rows can fail separately, so the larger is taken: 5 counted but
            // none readable gives 5, and 3 read without a count gives 3.
            setAside.queued = std::max(restaurant.value_or(0), int(setAside.restaurantRows.size()))
                + std::max(retail.value_or(0), int(setAside.orders.size()));
        }
        db.close();
    }
    // Qt wants no QSqlDatabase handle left when a connection is removed, hence the block above
    // that ends db first.
    QSqlDatabase::removeDatabase(name);
    if (setAside.reason.isEmpty()) {
        return std::nullopt;
    }
    // Renamed only now that the rows are in memory and the connection is closed.
    const std::optional<QString> keptAs = PrivateFiles::setAside(path, QStringLiteral("damaged"), now);
    if (!keptAs) {
        // Going on would leave the damaged file where the fresh one has to be made.
        throw DatabaseError(QStringLiteral("the damaged database %1 could not be set aside").arg(path),
                            DatabaseError::Fault::ReadOnly);
    }
    // A journal left beside it belongs to it, not to the fresh file.
    const QString journal = path + QStringLiteral("-journal");
    if (QFile::exists(journal)) {
        QFile::rename(journal, *keptAs + QStringLiteral("-journal"));
    }
    setAside.keptAs = *keptAs;
    return setAside;
}

// Runs as one job on the worker. The result counts orders, not their lines: 2 restaurant rows and
// 3 retail orders give 5.
QCoro::Task<int> DamagedDatabase::restore(DatabaseWorker &worker, SetAside setAside)
{
    return worker.run<int>([setAside = std::move(setAside)](QSqlDatabase &db) {
        SqlTransaction transaction(db);
        int restored = 0;
        RowInserter restaurant(db, DatabaseTables::PendingRestaurantOrders, RowInserter::Conflict::Fail);
        // Copied row by row, as the captured rows are const and the key has to be taken out.
        for (Json row : setAside.restaurantRows) {
            // The old id could clash with one already given in the fresh file.
            row.erase("id");
            restaurant.insert(row);
            ++restored;
        }
        RowInserter orders(db, DatabaseTables::Orders, RowInserter::Conflict::Fail);
        RowInserter items(db, DatabaseTables::OrderItems, RowInserter::Conflict::Fail);
        for (Json order : setAside.orders) {
            const qint64 oldId = order.at("local_id").get<qint64>();
            order.erase("local_id");
            // The insert gives the order's new local_id. If order 7 becomes 1 here, its lines,
            // found under 7, are written with order_local_id 1.
            const qint64 localId = orders.insert(order);
            if (const auto lines = setAside.orderItems.find(oldId); lines != setAside.orderItems.end()) {
                for (Json item : lines->second) {
                    item.erase("id");
                    item["order_local_id"] = localId;
                    items.insert(item);
                }
            }
            ++restored;
        }
        // Comes after the last insert, so that orders and their lines are stored together.
        transaction.commit();
        return restored;
    });
}
