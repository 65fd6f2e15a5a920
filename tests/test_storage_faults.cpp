// SPDX-License-Identifier: GPL-3.0-or-later
// The till's own storage failing under it: a full disk, a read-only or missing data folder, a
// damaged database file. An order that cannot be kept is refused with a message saying it is
// not saved; a damaged file is kept aside and what it still holds is queued again.
#include "await_task.h"
#include "database_error_of.h"
#include "database_file.h"
#include "providers/storage_status.h"
#include "refused_writes.h"
#include "services/restaurant_order_queue.h"
#include "services/database/data_folder_check.h"
#include "services/database/database_error.h"
#include "services/database_helper.h"
#include "small_disk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(DatabaseError::Fault)

namespace {

Json pendingRow(int tableId)
{
    return Json{{"table_id", tableId},
                {"items_json", R"([{"product_id":3,"quantity":2,"price":4.5,"note":""}])"},
                {"card_number", nullptr},
                {"action", "save"},
                {"created_at", "2027-01-03T10:00:00.000"},
                {"sync_status", 0}};
}

Json orderRow()
{
    return Json{{"total", 9.0},           {"payment_method", "cash"}, {"tender_amount", 10.0},
                {"created_at", "2027-01-03T10:01:00.000"}, {"sync_status", 0}};
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString notSaved(DatabaseError::Fault fault)
{
    return DatabaseError(QString(), fault).orderNotSavedText();
}

} // namespace

class TestStorageFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What staff read for each fault: plain words and what to do; never "saved".
    void notSavedTextSaysWhatToDo_data()
    {
        QTest::addColumn<DatabaseError::Fault>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("disk full") << DatabaseError::Fault::DiskFull
                                   << "This order is not saved: the till's disk is full. Free space or call your installer.";
        QTest::newRow("read-only") << DatabaseError::Fault::ReadOnly
                                   << "This order is not saved: the till cannot write its data folder. Call your installer.";
        QTest::newRow("damaged") << DatabaseError::Fault::Damaged
                                 << "This order is not saved: the till's database is damaged. Restart the till to set "
                                    "it aside, or call your installer.";
    }
    void notSavedTextSaysWhatToDo()
    {
        QFETCH(DatabaseError::Fault, fault);
        QFETCH(QString, text);
        QCOMPARE(notSaved(fault), text);
    }

    // On any machine: a database that refuses writes as a read-only disk does. Nothing is
    // written, the error says why, and what was queued before still reads.
    void refusedWriteIsAReadOnlyFault()
    {
        QTemporaryDir folder;
        DatabaseHelper database(folder.path());
        RestaurantOrderQueue restaurant(database);
        TestAwait::result(restaurant.enqueueRow(pendingRow(4)));
        QVERIFY(refuseWrites(database));

        const std::optional<DatabaseError> error = errorOf(restaurant.enqueueRow(pendingRow(5)));

        QVERIFY(error);
        QCOMPARE(error->fault(), DatabaseError::Fault::ReadOnly);
        QCOMPARE(error->orderNotSavedText(), notSaved(DatabaseError::Fault::ReadOnly));
        QCOMPARE(TestAwait::result(restaurant.pendingRows()).size(), 1u);
    }

    // The server took a queued order, but the disk refuses the mark: the row is not handed out
    // to be sent again, and the mark is written once the disk takes writes again.
    void deliveredRowIsNotSentAgainWhenItsMarkCannotBeWritten_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::newRow("restaurant") << "pending_restaurant_orders";
        QTest::newRow("retail") << "orders";
    }
    void deliveredRowIsNotSentAgainWhenItsMarkCannotBeWritten()
    {
        QFETCH(QString, queue);
        QTemporaryDir folder;
        DatabaseHelper database(folder.path());
        RestaurantOrderQueue restaurant(database);
        const bool retail = queue == QLatin1String("orders");
        const auto pending = [&] {
            return retail ? TestAwait::result(database.getPendingOrders()) : TestAwait::result(restaurant.pendingRows());
        };
        const qint64 delivered = retail ? TestAwait::result(database.createOrder(orderRow(), Rows{}))
                                        : TestAwait::result(restaurant.enqueueRow(pendingRow(4)));
        const qint64 waiting = retail ? TestAwait::result(database.createOrder(orderRow(), Rows{}))
                                      : TestAwait::result(restaurant.enqueueRow(pendingRow(5)));
        const std::string idColumn = retail ? "local_id" : "id";
        QVERIFY(refuseWrites(database));

        if (retail) {
            TestAwait::result(database.markOrdersSynced({delivered}));
        } else {
            TestAwait::result(restaurant.markDelivered(delivered));
        }

        Rows rows = pending();
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows.front().at(idColumn).get<qint64>(), waiting);
        const QString status = QStringLiteral("SELECT sync_status FROM %1 WHERE %2 = %3")
                                   .arg(queue, QString::fromStdString(idColumn))
                                   .arg(delivered);
        QCOMPARE(inspectValue(database.filePath(), status).toInt(), 0);

        QVERIFY(refuseWrites(database, false));
        rows = pending();
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows.front().at(idColumn).get<qint64>(), waiting);
        QCOMPARE(inspectValue(database.filePath(), status).toInt(), 1);
    }

    // A real file system of its own, full, read-only, or without the folder: the start check
    // says so, an order is refused with the fault's words, and once there is room again both
    // the check and the queue are back to normal.
    void diskFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<DatabaseError::Fault>("expected");
        QTest::addColumn<QString>("warning");
        QTest::newRow("full") << "full" << DatabaseError::Fault::DiskFull << "The till's disk is full";
        QTest::newRow("read-only") << "read-only" << DatabaseError::Fault::ReadOnly << "cannot be written";
        QTest::newRow("missing") << "missing" << DatabaseError::Fault::ReadOnly << "cannot be created";
    }
    void diskFaults()
    {
        QFETCH(QString, fault);
        QFETCH(DatabaseError::Fault, expected);
        QFETCH(QString, warning);
        QTemporaryDir root;
        SmallDisk disk(root.filePath(QStringLiteral("disk")), 512);
        if (!disk.mounted()) {
            QSKIP(qPrintable(SmallDisk::whyNot()));
        }
        const QString folder = fault == QLatin1String("missing") ? root.filePath(QStringLiteral("disk/till"))
                                                                 : root.filePath(QStringLiteral("disk"));
        if (fault != QLatin1String("missing")) {
            DatabaseHelper before(folder);
            RestaurantOrderQueue restaurant(before);
            TestAwait::result(restaurant.enqueueRow(pendingRow(4)));
        }
        // Found so at a start: the file system remounts read-only only with no file open for writing.
        if (fault == QLatin1String("full")) {
            QVERIFY(disk.fill());
        } else {
            QVERIFY(disk.makeReadOnly());
        }
        DatabaseHelper database(folder);
        RestaurantOrderQueue restaurant(database);
        StorageStatus status(folder, StorageStatus::Limits{.lowSpaceBytes = 0});
        QSignalSpy changed(&status, &StorageStatus::warningChanged);

        status.checkAtStart(database.filePath());
        const std::optional<DatabaseError> error = errorOf(restaurant.enqueueRow(pendingRow(5)));

        QVERIFY2(status.warning().contains(warning), qPrintable(status.warning()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(error);
        QCOMPARE(error->fault(), expected);
        QCOMPARE(error->orderNotSavedText(), notSaved(expected));

        if (fault == QLatin1String("full")) {
            disk.makeRoom();
        } else {
            QVERIFY(disk.makeReadOnly(false));
        }
        status.recheck();
        QCOMPARE(status.warning(), QString());
        TestAwait::result(restaurant.enqueueRow(pendingRow(5)));
        QCOMPARE(TestAwait::result(restaurant.pendingRows()).size(), fault == QLatin1String("missing") ? 1u : 2u);
    }

    // Below the threshold of free space, the app bar warns before anything fails.
    void nearlyFullDiskWarns()
    {
        QTemporaryDir folder;
        const qint64 free = DataFolderCheck::bytesAvailable(folder.path());
        QVERIFY(free > 0);
        StorageStatus status(folder.path(), StorageStatus::Limits{.lowSpaceBytes = free + 1024LL * 1024 * 1024});

        status.checkAtStart(QDir(folder.path()).filePath(QString::fromLatin1(DatabaseHelper::FileName)));

        QVERIFY2(status.warning().startsWith(QStringLiteral("The till's disk is nearly full (")), qPrintable(status.warning()));
        QVERIFY(!QFile::exists(QDir(folder.path()).filePath(QStringLiteral(".write_check"))));
    }

    // A file SQLite cannot read, or whose pages fail its check, is kept under a dated name,
    // byte for byte; a fresh one takes orders; staff are told where the old one is and how many
    // queued orders it held, and the orders still readable are queued again with their keys.
    void damagedDatabaseIsSetAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("ordersReadable");
        QTest::newRow("truncated") << "truncated" << false;
        QTest::newRow("bad header") << "header" << false;
        QTest::newRow("random bytes") << "random" << false;
        QTest::newRow("two damaged pages in the middle") << "pages" << true;
    }
    void damagedDatabaseIsSetAside()
    {
        QFETCH(QString, damage);
        QFETCH(bool, ordersReadable);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(DatabaseHelper::FileName));
        QStringList keys;
        {
            DatabaseHelper database(folder.path());
            RestaurantOrderQueue restaurant(database);
            TestAwait::result(restaurant.enqueueRow(pendingRow(4)));
            TestAwait::result(restaurant.enqueueRow(pendingRow(6)));
            TestAwait::result(database.createOrder(orderRow(), Rows{Json{{"product_id", 3}, {"quantity", 2}, {"price", 4.5}}}));
            for (const Json &row : TestAwait::result(restaurant.pendingRows())) {
                keys << QString::fromStdString(row.at("idempotency_key").get<std::string>());
            }
            keys << QString::fromStdString(TestAwait::result(database.getPendingOrders()).front().at("idempotency_key").get<std::string>());
            // Enough of a catalogue that the file's middle is its pages, well after the queues'.
            Rows products;
            for (int id = 1; id <= 400; ++id) {
                products.push_back(Json{{"id", id}, {"name", std::string(200, char('a' + id % 26))}, {"price", 1.0}});
            }
            TestAwait::result(database.insertProducts(std::move(products)));
        }
        QByteArray bytes = contentsOf(path);
        const qsizetype page = 4096;
        QVERIFY(bytes.size() > 20 * page);
        if (damage == QLatin1String("truncated")) {
            bytes.truncate(bytes.size() / 3);
        } else if (damage == QLatin1String("header")) {
            bytes.replace(0, 16, QByteArray("not a database!!"));
        } else {
            const qsizetype from = damage == QLatin1String("random") ? 0 : (bytes.size() / page / 2) * page;
            const qsizetype length = damage == QLatin1String("random") ? bytes.size() : 2 * page;
            for (qsizetype i = from; i < from + length; ++i) {
                bytes[i] = char(QRandomGenerator::global()->bounded(256));
            }
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
        }

        StorageStatus status(folder.path());
        status.checkAtStart(path);
        DatabaseHelper fresh(folder.path());
        TestAwait::result(status.restoreSetAside(fresh));

        const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("pos_offline.db.damaged-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^pos_offline\\.db\\.damaged-\\d{8}-\\d{6}$")).match(kept.front()).hasMatch(),
                 qPrintable(kept.front()));
        QCOMPARE(contentsOf(QDir(folder.path()).filePath(kept.front())), bytes);
        const QString warning = status.warning();
        QVERIFY2(warning.startsWith(QStringLiteral("The till's database was damaged. It is kept as ")), qPrintable(warning));
        QVERIFY2(warning.contains(QDir::toNativeSeparators(QDir(folder.path()).filePath(kept.front()))), qPrintable(warning));

        RestaurantOrderQueue restaurant(fresh);
        const Rows restaurantRows = TestAwait::result(restaurant.pendingRows());
        const Rows orders = TestAwait::result(fresh.getPendingOrders());
        if (ordersReadable) {
            QVERIFY2(warning.contains(QStringLiteral("(queued orders in it: 3)")), qPrintable(warning));
            QVERIFY2(warning.endsWith(QStringLiteral("Orders read from it and queued again for delivery: 3.")),
                     qPrintable(warning));
            QStringList restored;
            for (const Json &row : restaurantRows) {
                restored << QString::fromStdString(row.at("idempotency_key").get<std::string>());
            }
            QCOMPARE(orders.size(), 1u);
            restored << QString::fromStdString(orders.front().at("idempotency_key").get<std::string>());
            QCOMPARE(restored, keys);
            const qint64 localId = orders.front().at("local_id").get<qint64>();
            QCOMPARE(TestAwait::result(fresh.getOrderItems(localId)).size(), 1u);
        } else {
            QVERIFY(restaurantRows.empty());
            QVERIFY(orders.empty());
        }
        // The fresh file is sound and takes new orders.
        TestAwait::result(restaurant.enqueueRow(pendingRow(8)));
        QCOMPARE(inspectValue(fresh.filePath(), QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    }

    // A till stopped in the middle of a write leaves a journal beside a sound file: it is rolled
    // back, never taken for damage.
    void journalOfAnInterruptedWriteIsNoDamage()
    {
        QTemporaryDir folder;
        QTemporaryDir stopped;
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(DatabaseHelper::FileName));
        const QString stoppedPath = QDir(stopped.path()).filePath(QString::fromLatin1(DatabaseHelper::FileName));
        {
            DatabaseHelper database(folder.path());
            RestaurantOrderQueue restaurant(database);
            TestAwait::result(restaurant.enqueueRow(pendingRow(4)));
            Rows products;
            for (int id = 1; id <= 400; ++id) {
                products.push_back(Json{{"id", id}, {"name", std::string(200, 'a')}, {"price", 1.0}});
            }
            TestAwait::result(database.insertProducts(std::move(products)));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("interrupted"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
            // A cache too small for the write: changed pages reach the file before the commit.
            QVERIFY(query.exec(QStringLiteral("PRAGMA cache_size=2")));
            QVERIFY(query.exec(QStringLiteral("BEGIN")));
            QVERIFY(query.exec(QStringLiteral("UPDATE pending_restaurant_orders SET action = 'changed'")));
            QVERIFY(query.exec(QStringLiteral("UPDATE products SET name = 'b'")));
            // Copied now, as a kill would leave them: the file and its hot journal.
            QVERIFY(QFile::exists(path + QStringLiteral("-journal")));
            QVERIFY(QFile::copy(path, stoppedPath));
            QVERIFY(QFile::copy(path + QStringLiteral("-journal"), stoppedPath + QStringLiteral("-journal")));
            QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("interrupted"));

        StorageStatus status(stopped.path(), StorageStatus::Limits{.lowSpaceBytes = 0});
        status.checkAtStart(stoppedPath);

        QCOMPARE(status.warning(), QString());
        QCOMPARE(QDir(stopped.path()).entryList({QStringLiteral("*damaged*")}, QDir::Files), QStringList());
        DatabaseHelper database(stopped.path());
        RestaurantOrderQueue restaurant(database);
        const Rows rows = TestAwait::result(restaurant.pendingRows());
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(QString::fromStdString(rows.front().at("action").get<std::string>()), QStringLiteral("save"));
    }

    // A sound file, new or old, is left as it is.
    void soundDatabaseIsLeftAlone()
    {
        QTemporaryDir folder;
        {
            DatabaseHelper database(folder.path());
            RestaurantOrderQueue restaurant(database);
            TestAwait::result(restaurant.enqueueRow(pendingRow(4)));
        }
        StorageStatus status(folder.path());
        status.checkAtStart(QDir(folder.path()).filePath(QString::fromLatin1(DatabaseHelper::FileName)));

        QCOMPARE(status.warning(), QString());
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*damaged*")}, QDir::Files), QStringList());
        DatabaseHelper database(folder.path());
        RestaurantOrderQueue restaurant(database);
        QCOMPARE(TestAwait::result(restaurant.pendingRows()).size(), 1u);
    }
};

QTEST_GUILESS_MAIN(TestStorageFaults)
#include "test_storage_faults.moc"
