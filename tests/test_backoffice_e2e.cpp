// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "backoffice_process.h"
#include "fake_connectivity_monitor.h"
#include "json_compare.h"
#include "platform/memory_secure_store.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/restaurant_order_queue.h"
#include "services/sync_service.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The terminal's own services against the real back office: the demo code is resolved, a
// cashier signs in, the pulls fill pos_offline.db, and the queues are delivered.
class TestBackofficeE2e : public QObject
{
    Q_OBJECT

    BackofficeProcess m_backoffice;
    // Declared before the database, so the directory outlives the file inside it.
    QTemporaryDir m_terminalData;
    MemorySecureStore m_store;
    // Reports a wired connection, so the sync service sees the terminal as online.
    FakeConnectivityMonitor m_connectivity{ConnectionKinds{ConnectionKind::Ethernet}};
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<DatabaseHelper> m_database;
    std::unique_ptr<RestaurantOrderQueue> m_restaurantQueue;
    std::unique_ptr<SyncService> m_sync;
    // Read once in initTestCase(). Expected names, prices and counts are taken from it, so most
    // checks follow the seed when it changes.
    Json m_seed;

    // Tests compare the size of this list before and after a delivery. at() throws when the key is
    // missing, so an unexpected reply cannot pass for an empty list.
    Json invoices()
    {
        const HttpReply reply = TestAwait::result(m_api->getInvoices(QString()));
        return reply.body.at("invoices");
    }

    Json tableDetails(qint64 tableId)
    {
        return TestAwait::result(m_api->getRestaurantTableDetails(tableId)).body.at("data");
    }

    // What a terminal sees when the server recorded a sale but the reply never arrived.
    void markOrderPendingAgain(qint64 localId)
    {
        {
            // A separate connection name keeps the terminal's own connection from being replaced.
            // The inner block destroys the query and the handle before removeDatabase(), which
            // requires that neither is still in use.
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reply-lost"));
            file.setDatabaseName(m_database->filePath());
            QVERIFY(file.open());
            QSqlQuery query(file);
            // Only the delivery marks are reset; the rest of the row stays as it was, so the next
            // sync sends the same sale.
            QVERIFY(query.prepare(QStringLiteral("UPDATE orders SET sync_status = 0, synced_at = NULL WHERE local_id = ?")));
            query.addBindValue(localId);
            QVERIFY(query.exec());
            // Proves that the local id matched a row. A failed check returns from this helper
            // only, and the calling test carries on, already marked as failed.
            QCOMPARE(query.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reply-lost"));
    }

    // Two of the first seeded product, cash, 1.00 off; returns the new local id.
    qint64 queueCashSale(DatabaseHelper &database)
    {
        const Json &dish = m_seed.at("products").at(0);
        const double price = dish.at("price").get<double>();
        // At a price of 6.50 the total is 2 * 6.50 - 1.00 = 12.00. The creation time is fixed, so
        // two calls queue sales with identical content, which the recreated file test relies on.
        const Json order = {{"total", 2 * price - 1.0},           {"payment_method", "cash"}, {"tender_amount", 30.0},
                            {"customer_phone", nullptr}, {"email", nullptr},        {"send_receipt", 0},
                            {"discount_type", "fixed"}, {"discount_value", 1.0},   {"created_at", "2026-12-15T09:00:00.000"}};
        const Rows items = {Json{{"product_id", dish.at("id")}, {"quantity", 2}, {"price", price}}};
        return TestAwait::result(database.createOrder(order, items));
    }

private Q_SLOTS:
    // Runs once for the class, so the sign-in, the local database and the server's records carry
    // over between tests. Qt Test runs the slots in the order they are declared, and that order
    // matters: sign-in first, then the pulls, then the deliveries.
    void initTestCase()
    {
        // The back office has to be running before its address is handed to ApiConfig below.
        QVERIFY(m_backoffice.start());
        QVERIFY(m_backoffice.openShift());
        m_seed = BackofficeProcess::seed();
        QVERIFY(m_seed.is_object());
        // The built-in address is never used: the resolver hands out the server's own.
        m_api = std::make_unique<ApiService>(m_store, ApiConfig{.builtInBaseUrl = QStringLiteral("http://127.0.0.1:9/api/"),
                                                               .resolverBaseUrl = m_backoffice.serverUrl()});
        TestAwait::result(m_api->waitInit());
        m_auth = std::make_unique<AuthProvider>(*m_api, m_store);
        m_database = std::make_unique<DatabaseHelper>(m_terminalData.path());
        m_restaurantQueue = std::make_unique<RestaurantOrderQueue>(*m_database);
        m_sync = std::make_unique<SyncService>(*m_api, *m_database, *m_restaurantQueue, m_connectivity);
    }

    void cleanupTestCase()
    {
        // Users go before what they use: the sync service was built from the API, the database and
        // the queue, and the queue from the database.
        m_sync.reset();
        m_restaurantQueue.reset();
        m_database.reset();
        m_auth.reset();
        m_api.reset();
    }

    void demoCodeResolvesAndCashierSignsIn()
    {
        // The spaces around the code are deliberate: it must resolve in spite of them.
        const HttpReply resolved = TestAwait::result(m_api->resolveClientCode(QStringLiteral("  DEMO ")));
        QCOMPARE(resolved.body.at("success"), Json(true));
        QCOMPARE(resolved.body.at("url").get<std::string>(), m_backoffice.apiUrl().toStdString());
        QCOMPARE(resolved.body.at("client_name"), m_seed.at("business").at("name"));

        const QString serverUrl = QString::fromStdString(resolved.body.at("url").get<std::string>());
        QVERIFY(TestAwait::result(m_auth->login(serverUrl, QStringLiteral("1001"), std::nullopt)));
        // The resolved address has no trailing slash; after login the base address has one.
        QCOMPARE(m_api->baseUrl(), m_backoffice.apiUrl() + QLatin1Char('/'));
        QCOMPARE(m_auth->userName(), std::optional<QString>(QStringLiteral("Aisyah Rahman")));
        QVERIFY(m_auth->canView(QStringLiteral("pos")));
    }

    void pullsFillTheLocalDatabase()
    {
        QVERIFY(TestAwait::result(m_sync->syncCategories()));
        QVERIFY(TestAwait::result(m_sync->syncProducts()));
        QVERIFY(TestAwait::result(m_sync->syncTables()));

        // The menu's categories: the shop's shelves have no kitchen department.
        const auto onTheMenu = [](const Json &category) { return category.contains("department"); };
        const auto menuCategories = std::count_if(m_seed.at("categories").begin(), m_seed.at("categories").end(), onTheMenu);
        // The two counts have different integer types, and QCOMPARE wants both sides to be the
        // same, hence the casts.
        QCOMPARE(qsizetype(TestAwait::result(m_database->getCategories()).size()), qsizetype(menuCategories));
        const Rows products = TestAwait::result(m_database->getProducts());
        // Unlike the categories, the products are not filtered: the local count must equal the
        // whole seeded list.
        QCOMPARE(products.size(), m_seed.at("products").size());
        const Json &firstSeeded = m_seed.at("products").at(0);
        QCOMPARE(products.front().at("name"), firstSeeded.at("name"));
        QCOMPARE(products.front().at("price").get<double>(), firstSeeded.at("price").get<double>());
        QCOMPARE(products.front().at("category_id"), firstSeeded.at("category_id"));

        const Rows tables = TestAwait::result(m_database->getTables());
        // The seed nests tables under floors while the local database returns one flat list, so
        // the sizes are added up: floors of 4 and 6 tables would give 10.
        std::size_t seededTables = 0;
        for (const Json &floor : m_seed.at("floors")) {
            seededTables += floor.at("tables").size();
        }
        QCOMPARE(tables.size(), seededTables);
        // The last row must carry the id of its floor, which shows that the link survives the
        // flattening.
        QCOMPARE(tables.back().at("floor_id"), Json(2));
    }

    void retailOrderReplayedWithTheSameKeyIsRecordedOnce()
    {
        const Json &dish = m_seed.at("products").at(0);
        const double price = dish.at("price").get<double>();
        const qint64 localId = queueCashSale(*m_database);
        // Counted after queueing but before the first sync, so both deliveries fall between the
        // two counts.
        const std::size_t invoicesBefore = invoices().size();

        TestAwait::result(m_sync->syncOrders());
        QVERIFY(TestAwait::result(m_database->getPendingOrders()).empty());
        markOrderPendingAgain(localId);
        // Makes sure the second sync really has something to send; otherwise the invoice count
        // would hold without any replay.
        QCOMPARE(TestAwait::result(m_database->getPendingOrders()).size(), 1u);
        TestAwait::result(m_sync->syncOrders());
        // The server's answer to the repeated sale must also count as delivered, or the order
        // would stay in the queue.
        QVERIFY(TestAwait::result(m_database->getPendingOrders()).empty());

        const Json after = invoices();
        // Two deliveries, one new invoice: 5 invoices before must become 6, not 7.
        QCOMPARE(after.size(), invoicesBefore + 1);
        const Json &sale = after.at(0); // newest first
        QCOMPARE(sale.at("payment_method"), Json("cash"));
        QCOMPARE(sale.at("total_amount").get<double>(), 2 * price); // priced by the server
        QCOMPARE(sale.at("discount_value").get<double>(), 1.0);
        // The discount comes off the server's own total: at 6.50 each, 13.00 less 1.00 leaves
        // 12.00. QCOMPARE on doubles tolerates tiny rounding differences.
        QCOMPARE(sale.at("grand_total").get<double>(), 2 * price - 1.0);
        QCOMPARE(sale.at("items").size(), 1u);
        QCOMPARE(sale.at("items").at(0).at("product_name"), dish.at("name"));
        QCOMPARE(sale.at("items").at(0).at("quantity"), Json(2));
    }

    void sameSaleFromARecreatedFileIsRecordedAgain()
    {
        // pos_offline.db recreated on this terminal (or a terminal cloned from its image): its
        // first sale has local id 1 again, the same lines and the same payment, yet is a new sale.
        QTemporaryDir recreatedData;
        // The file, queue and sync service are new, but m_api is shared, so this sale goes out
        // under the same sign-in as the earlier one.
        DatabaseHelper recreated(recreatedData.path());
        RestaurantOrderQueue recreatedQueue(recreated);
        SyncService sync(*m_api, recreated, recreatedQueue, m_connectivity);
        // Confirms that the new file starts numbering from 1 again, which is the case under test.
        QCOMPARE(queueCashSale(recreated), qint64(1));
        const std::size_t invoicesBefore = invoices().size();

        TestAwait::result(sync.syncOrders());
        QVERIFY(TestAwait::result(recreated.getPendingOrders()).empty());
        // A key built only from the local id and the sale's content would make this look like a
        // replay, and the count would not rise.
        QCOMPARE(invoices().size(), invoicesBefore + 1);
    }

    void queuedKitchenOrderReachesTheTableAndItsPrinter()
    {
        const Json &card = m_seed.at("cards").at(1);
        // The seed needs at least 28 products, and this one must belong to the drinks printer,
        // because the ticket check below looks for drinks-*.txt.
        const Json &tea = m_seed.at("products").at(27);
        const Json line = {{"product_id", tea.at("id")}, {"quantity", 2}, {"price", tea.at("price")}, {"note", "less sugar"}};
        // The lines travel as JSON text inside the row, so the one-element array is dumped to a
        // string. Status 0 leaves the row pending for the sync.
        const Json row = {{"table_id", 3},
                          {"items_json", Json::array({line}).dump()},
                          {"card_number", card.at("custom_number")},
                          {"action", "kitchen"},
                          {"created_at", "2026-12-15T09:05:00.000"},
                          {"sync_status", 0}};
        TestAwait::result(m_restaurantQueue->enqueueRow(row));
        TestAwait::result(m_sync->syncRestaurantOrders());
        QVERIFY(TestAwait::result(m_restaurantQueue->pendingRows()).empty());

        const Json cart = tableDetails(3).at("cart");
        QCOMPARE(cart.size(), 1u);
        QCOMPARE(cart.at(0).at("id"), tea.at("id"));
        QCOMPARE(cart.at(0).at("quantity"), Json(2));
        // The kitchen action must leave the line marked as sent, not merely added to the cart.
        QCOMPARE(cart.at(0).at("sent"), Json(true));
        QCOMPARE(cart.at(0).at("note"), Json("less sugar"));

        // The local tables were pulled before this order existed, so a second pull is needed to
        // see the new status, card and total.
        QVERIFY(TestAwait::result(m_sync->syncTables()));
        // Stays null if no table has id 3, and at() on a null value throws, so a missing table
        // cannot pass unnoticed.
        Json table;
        for (const Json &each : TestAwait::result(m_database->getTables())) {
            if (each.at("id") == 3) {
                table = each;
            }
        }
        QCOMPARE(table.at("status"), Json("occupied"));
        QCOMPARE(table.at("card_number"), card.at("custom_number"));
        QCOMPARE(table.at("card_uid"), card.at("uid"));
        QCOMPARE(table.at("grand_total").get<double>(), 2 * tea.at("price").get<double>());

        // The terminal printed nothing, so the back office sent the ticket to the drinks printer.
        const QStringList tickets = m_backoffice.printedDirectory().entryList({QStringLiteral("drinks-*.txt")});
        // The directory is shared by the whole run, so exactly one ticket also means that the
        // earlier cash sales printed nothing on this printer.
        QCOMPARE(tickets.size(), 1);
        QFile ticket(m_backoffice.printedDirectory().filePath(tickets.first()));
        QVERIFY(ticket.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ticket.readAll());
        // Index 2 is the third table of the first floor; it has to be the table with id 3 used in
        // the order.
        const QString tableName = QString::fromStdString(m_seed.at("floors").at(0).at("tables").at(2).at("name").get<std::string>());
        // Passes the whole ticket text as the failure message, since the condition alone would not
        // show which part was missing.
        QVERIFY2(text.contains(QStringLiteral("Table ") + tableName)
                     && text.contains(QStringLiteral("2 x ") + QString::fromStdString(tea.at("name").get<std::string>()))
                     && text.contains(QStringLiteral("Note: less sugar")),
                 qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestBackofficeE2e)
#include "services/sync_service.h"
#include "test_backoffice_e2e.moc"
