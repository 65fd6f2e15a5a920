// SPDX-License-Identifier: GPL-3.0-or-later
// Pulls 100,000 products from a loopback server into a fresh database through the sync
// engine, then inserts the same rows with SQLite directly in one transaction, and prints
// both times, their ratio and the longest stall of the UI thread during the pull.
#include "core/iso_time.h"
#include "fake_connectivity_monitor.h"
#include "fake_secure_store.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/restaurant_order_queue.h"
#include "services/sync_service.h"
#include "test_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kProducts = 100000;

Json catalogue()
{
    Json products = Json::array();
    for (int i = 1; i <= kProducts; ++i) {
        products.push_back({{"id", i},
                            {"name", "Product " + std::to_string(i)},
                            {"sku", "SKU-" + std::to_string(i)},
                            {"price", std::to_string(i % 100) + ".50"},
                            {"image", nullptr},
                            {"product_category_id", i % 20}});
    }
    return {{"success", true}, {"data", products}};
}

// The longest time the UI thread went without running its event loop.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_ticker.setInterval(1);
        connect(&m_ticker, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_sinceTick.restart());
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceTick.start();
        m_ticker.start();
    }
    qint64 stop()
    {
        m_ticker.stop();
        return std::max(m_longest, m_sinceTick.elapsed());
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

qint64 directBulkInsertMs(const QString &directory)
{
    const QString connection = QStringLiteral("bench-direct");
    qint64 elapsed = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(directory + QStringLiteral("/direct.db"));
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        query.exec(QStringLiteral("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, sku TEXT, price REAL, "
                                  "image TEXT, category_id INTEGER, stock_level INTEGER, updated_at TEXT)"));
        const QString now = isoNow();
        QElapsedTimer timer;
        timer.start();
        db.transaction();
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO products (id, name, sku, price, image, category_id, "
                                     "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kProducts; ++i) {
            query.addBindValue(i);
            query.addBindValue(QStringLiteral("Product %1").arg(i));
            query.addBindValue(QStringLiteral("SKU-%1").arg(i));
            query.addBindValue(i % 100 + 0.5);
            query.addBindValue(QVariant());
            query.addBindValue(i % 20);
            query.addBindValue(now);
            if (!query.exec()) {
                std::fprintf(stderr, "direct insert failed: %s\n", qPrintable(query.lastError().text()));
                break;
            }
        }
        db.commit();
        elapsed = timer.elapsed();
    }
    QSqlDatabase::removeDatabase(connection);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir directory;

    // The server lives on its own thread so that serving 100,000 products does not count
    // as a stall of the client's UI thread.
    QThread serverThread;
    serverThread.start();
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    std::unique_ptr<TestHttpServer> server;
    // Encoded once, so the server's own work stays out of the measured time.
    const QByteArray reply = QByteArray::fromStdString(catalogue().dump());
    QMetaObject::invokeMethod(&serverContext, [&] {
        server = std::make_unique<TestHttpServer>();
        server->setHandler([reply](const RecordedRequest &request) {
            return request.path.endsWith(QLatin1String("/products")) ? ScriptedReply{.rawBody = reply}
                                                                      : ScriptedReply{.body = {{"success", true}, {"data", Json::array()}}};
        });
    }, Qt::BlockingQueuedConnection);

    FakeSecureStore store;
    ApiService api(store, ApiConfig{.builtInBaseUrl = server->url() + QStringLiteral("/api/")});
    DatabaseHelper database(directory.path());
    RestaurantOrderQueue restaurantQueue(database);
    FakeConnectivityMonitor connectivity({ConnectionKind::Ethernet});
    SyncService sync(api, database, restaurantQueue, connectivity);
    StallMeter stalls;

    qint64 syncMs = 0;
    qint64 longestStallMs = 0;
    bool synced = false;
    // The terminal's client is warm by the time it syncs (sign-in came first): one small
    // request and an opened database keep one-time start-up costs out of the figures.
    QTimer::singleShot(0, [&] {
        QCoro::connect(sync.syncCategories(), &app, [&](bool) {
            QElapsedTimer timer;
            timer.start();
            stalls.start();
            QCoro::connect(sync.syncProducts(), &app, [&, timer](bool ok) {
                syncMs = timer.elapsed();
                longestStallMs = stalls.stop();
                synced = ok;
                app.quit();
            });
        });
    });
    app.exec();

    QMetaObject::invokeMethod(&serverContext, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    if (!synced) {
        std::fprintf(stderr, "syncProducts failed\n");
        return 1;
    }
    // Background work of the pull (freeing the parsed catalogue) must not slow the baseline.
    QThreadPool::globalInstance()->waitForDone();
    const qint64 directMs = directBulkInsertMs(directory.path());
    std::printf("products:              %d\n", kProducts);
    std::printf("syncProducts:          %lld ms\n", static_cast<long long>(syncMs));
    std::printf("direct bulk insert:    %lld ms\n", static_cast<long long>(directMs));
    std::printf("ratio:                 %.2f\n", directMs > 0 ? double(syncMs) / double(directMs) : 0.0);
    std::printf("longest UI stall:      %lld ms\n", static_cast<long long>(longestStallMs));
    return 0;
}
