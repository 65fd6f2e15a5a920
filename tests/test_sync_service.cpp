// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "database_file.h"
#include "fake_connectivity_monitor.h"
#include "fake_secure_store.h"
#include "kept_rows.h"
#include "services/api_service.h"
#include "services/catalogue_reader.h"
#include "services/database_helper.h"
#include "services/restaurant_order_queue.h"
#include "services/sync_service.h"
#include "test_http_server.h"
#include "waits.h"

#include <QDir>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {


// Builds a retail sale as createOrder takes it. The total is also the tender amount, so a test
// tells its sales apart by total alone, and the defaults mean no receipt and no discount. The
// optional arguments are Json rather than int or double so that null can be passed as well as a
// number.
Json order(double total, Json sendReceipt = 0, Json discountType = nullptr, Json discountValue = nullptr)
{
    return {{"total", total},           {"payment_method", "cash"},     {"tender_amount", total},
            {"customer_phone", nullptr}, {"email", "a@b.test"},          {"send_receipt", sendReceipt},
            {"discount_type", discountType}, {"discount_value", discountValue}, {"created_at", "2026-12-15T09:00:00.000"}};
}

// One sale line in the stored shape. Product id 9 here leaves in a checkout body as
// {"id":9,"quantity":2}: the key is renamed and the price of 3.5 is not sent, as checkoutBody
// shows.
Rows oneItem(int productId)
{
    return {Json{{"product_id", productId}, {"quantity", 2}, {"price", 3.5}}};
}

// A row as older builds kept it: the save's items alone.
Json legacyRow(qint64 tableId, const char *action, const char *itemsJson, Json card = nullptr)
{
    // The items text is stored as given, without being parsed, which lets a test queue text that
    // is not JSON at all or a list of bare numbers.
    return {{"table_id", tableId}, {"items_json", itemsJson}, {"card_number", card}, {"action", action},
            {"created_at", "2026-12-15T09:00:00.000"}, {"sync_status", 0}};
}

// The row most tests queue. It takes the older shape and passes it through keptRestaurantRow, so a
// save built this way goes straight out, while a row from an older build's file is first read
// against its table.
Json pendingRow(qint64 tableId, const char *action, const char *itemsJson, Json card = nullptr)
{
    return keptRestaurantRow(legacyRow(tableId, action, itemsJson, std::move(card)));
}

// The two line sets differ only in quantity, 1 against 3, so the quantity in a request body tells
// which of a table's rows was sent. The order of the keys matters too: restaurantReplayByAction
// compares the body built from kLines as text.
const char *kLines = R"([{"product_id":7,"quantity":1,"price":12.5,"note":""}])";
const char *kNewerLines = R"([{"product_id":7,"quantity":3,"price":12.5,"note":""}])";

} // namespace

// Runs the real sync engine, API client, order queue and database against a local HTTP server
// whose replies each test scripts; only the secure store and the connectivity monitor are fakes. A
// test queues rows, scripts replies, runs a step and then checks two things: the requests the
// server recorded and the rows left in the database. TestAwait::result runs a step to its end.
// Tests about overlapping work keep the task instead, hold a server reply, act while the step is
// waiting and then release it.
class TestSyncService : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The members are declared in the order in which they depend on each other, the engine last.
    // It is built from references to the client, the database, the queue and the monitor, so it
    // has to be destroyed before them; reverse destruction does that even if cleanup did not run.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeSecureStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<DatabaseHelper> m_database;
    std::unique_ptr<RestaurantOrderQueue> m_restaurantQueue;
    std::unique_ptr<FakeConnectivityMonitor> m_connectivity;
    std::unique_ptr<SyncService> m_sync;

    QStringList requestedPaths() const
    {
        // Requests are listed in order of arrival as "METHOD path", so comparing the whole list
        // checks order, number and absence of extra calls at once. The query is kept apart in
        // rawQuery and does not show up here.
        QStringList paths;
        for (const auto &request : m_server->requests()) {
            paths << QString::fromLatin1(request.method) + ' ' + request.path;
        }
        return paths;
    }

    // A restart of the program: the engine over the file opened again.
    void restart()
    {
        // The engine and the queue go first because both refer to the database object replaced
        // below. The server, the client and the monitor stay as they are, so requests from before
        // and after the restart stand in one list and their keys can be compared.
        m_sync.reset();
        m_restaurantQueue.reset();
        m_database = std::make_unique<DatabaseHelper>(m_dir->path());
        m_restaurantQueue = std::make_unique<RestaurantOrderQueue>(*m_database);
        m_sync = std::make_unique<SyncService>(*m_api, *m_database, *m_restaurantQueue, *m_connectivity);
    }

    QList<qint64> pendingRestaurantIds()
    {
        // Ids come in the order in which pendingRows gives them, and callers compare whole lists,
        // so a changed order fails a test just as a missing row does.
        QList<qint64> ids;
        for (const Json &row : TestAwait::result(m_restaurantQueue->pendingRows())) {
            ids << row["id"].get<qint64>();
        }
        return ids;
    }

    qint64 queueRestaurantOrder(qint64 tableId, const char *action, const char *itemsJson = kLines)
    {
        // Hands back the new row's id, which tests later look for among the pending or refused
        // rows.
        return TestAwait::result(m_restaurantQueue->enqueueRow(pendingRow(tableId, action, itemsJson)));
    }

    // A step of the engine started by its name, to run while the test holds its reply.
    QCoro::Task<> runStep(QString step)
    {
        // The name is taken by value, so the coroutine keeps its own copy while it is suspended. A
        // name that matches neither push, such as "pull", falls through to the category pull.
        if (step == QLatin1String("restaurant push")) {
            co_await m_sync->syncRestaurantOrders();
        } else if (step == QLatin1String("retail push")) {
            co_await m_sync->syncOrders();
        } else {
            co_await m_sync->syncCategories();
        }
    }

    QList<qint64> pendingOrderIds()
    {
        // Retail sales are identified by local_id. In a new database file the first sale gets 1,
        // so tests that create three sales can expect the literal ids 1, 2 and 3.
        QList<qint64> ids;
        for (const Json &row : TestAwait::result(m_database->getPendingOrders())) {
            ids << row["local_id"].get<qint64>();
        }
        return ids;
    }

private Q_SLOTS:
    // Qt Test calls init before, and cleanup after, each test function and each of its data rows,
    // so no queue, reply script or request list carries over from one row to the next. The helpers
    // above are kept out of the slots section because Qt Test would run them as tests.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TestHttpServer>();
        m_store = std::make_unique<FakeSecureStore>();
        // The server has to exist first, since its address is part of the client's configuration.
        // The base ends in /api/, which is why recorded paths start with /api. The client's own
        // start-up is awaited next, so it is over before a test sends its first request.
        m_api = std::make_unique<ApiService>(*m_store, ApiConfig{.builtInBaseUrl = m_server->url() + "/api/"});
        TestAwait::result(m_api->waitInit());
        m_database = std::make_unique<DatabaseHelper>(m_dir->path());
        m_restaurantQueue = std::make_unique<RestaurantOrderQueue>(*m_database);
        // Ethernet counts as online, so a test starts connected unless it sets other kinds.
        m_connectivity = std::make_unique<FakeConnectivityMonitor>(ConnectionKinds{ConnectionKind::Ethernet});
        m_sync = std::make_unique<SyncService>(*m_api, *m_database, *m_restaurantQueue, *m_connectivity);
    }
    void cleanup()
    {
        // The engine goes first, as it refers to nearly everything else, and the folder goes last,
        // because the database file lies in it and has to be closed before the folder is removed.
        // A test may already have dropped one of these itself; resetting an empty pointer does
        // nothing.
        m_sync.reset();
        m_connectivity.reset();
        m_restaurantQueue.reset();
        m_database.reset();
        m_api.reset();
        m_store.reset();
        m_server.reset();
        m_dir.reset();
    }

    void onlineKinds_data()
    {
        // One kind that carries traffic is enough: Ethernet beside a VPN is online, while a VPN
        // alone is not, because it says nothing about a link underneath it.
        QTest::addColumn<ConnectionKinds>("kinds");
        QTest::addColumn<bool>("online");
        QTest::newRow("wifi") << ConnectionKinds{ConnectionKind::Wifi} << true;
        QTest::newRow("mobile") << ConnectionKinds{ConnectionKind::Mobile} << true;
        QTest::newRow("ethernet and vpn") << ConnectionKinds{ConnectionKind::Vpn, ConnectionKind::Ethernet} << true;
        QTest::newRow("vpn alone") << ConnectionKinds{ConnectionKind::Vpn} << false;
        QTest::newRow("bluetooth") << ConnectionKinds{ConnectionKind::Bluetooth} << false;
        QTest::newRow("other") << ConnectionKinds{ConnectionKind::Other} << false;
        QTest::newRow("none") << ConnectionKinds{ConnectionKind::None} << false;
    }
    void onlineKinds()
    {
        QFETCH(ConnectionKinds, kinds);
        QFETCH(bool, online);
        m_connectivity->setKinds(kinds);
        QCOMPARE(TestAwait::result(m_sync->isOnline()), online);
    }

    void refusedOrderStaysPendingOthersDelivered()
    {
        // Sales 1 to 3 meet success, refusal and success in that order. The refusal comes in the
        // body without an error status, and it leaves sale 2 pending rather than marking it
        // refused, so a later pass can send it again.
        for (int i = 1; i <= 3; ++i) {
            TestAwait::result(m_database->createOrder(order(10.0 * i), oneItem(i)));
        }
        m_server->enqueue({.body = {{"success", true}}});
        m_server->enqueue({.body = {{"success", false}, {"message", "Out of stock"}}});
        m_server->enqueue({.body = {{"success", true}}});
        TestAwait::result(m_sync->syncOrders());
        QCOMPARE(requestedPaths(), QStringList(3, "POST /api/pos/checkout"));
        QCOMPARE(pendingOrderIds(), QList<qint64>{2});
        QVERIFY(!m_sync->isSyncing());
    }

    // A crash re-sends at most the sale in flight: each booked sale is marked before the
    // next one's reply.
    void eachDeliveredSaleIsMarkedWhileTheNextIsOnItsWay()
    {
        for (int i = 1; i <= 3; ++i) {
            TestAwait::result(m_database->createOrder(order(10.0 * i), oneItem(i)));
        }
        // The first reply goes out at once; the second and third are held, which gives the test a
        // fixed moment at which to look at the database between two deliveries.
        m_server->enqueue({.body = {{"success", true}}});
        m_server->enqueue({.body = {{"success", true}}, .hold = true});
        m_server->enqueue({.body = {{"success", true}}, .hold = true});
        // A QCoro task starts running when it is called, so the push is already under way here.
        // The task is kept so that it can be awaited at the end.
        auto pushing = m_sync->syncOrders();
        QVERIFY(m_server->waitForRequests(2));
        // Polled rather than compared once, since the second request may reach the server a little
        // before the database shows sale 1 as delivered. The second reply is still held, so sale 1
        // cannot be waiting for it.
        QTRY_COMPARE(pendingOrderIds(), (QList<qint64>{2, 3}));
        m_server->releaseHeldReplies();
        QVERIFY(m_server->waitForRequests(3));
        QTRY_COMPARE(pendingOrderIds(), QList<qint64>{3});
        m_server->releaseHeldReplies();
        TestAwait::result(std::move(pushing));
        QVERIFY(pendingOrderIds().isEmpty());
    }

    // A sale the server would refuse again is kept refused with the server's words, not sent
    // for ever; one it may take later stays pending.
    void saleRefusalsByWhatTheyMean_data()
    {
        // The reason column matters only in the refused rows; the others leave it empty because no
        // sale is kept as refused there.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unprocessable") << 422 << true << "Product 8 does not exist.";
        QTest::newRow("bad request") << 400 << true << "Product 8 does not exist.";
        QTest::newRow("server error") << 500 << false << "";
        QTest::newRow("signed out") << 401 << false << "";
    }
    void saleRefusalsByWhatTheyMean()
    {
        QFETCH(int, status);
        QFETCH(bool, refused);
        QFETCH(QString, reason);
        // Sale 1 meets the status under test and sale 2 is accepted. Sale 2 has to be delivered in
        // each row, even after a 401: a sign-in failure does not end the retail pass, whereas it
        // does end the restaurant pass.
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        TestAwait::result(m_database->createOrder(order(2), oneItem(2)));
        m_server->enqueue({.status = status, .body = {{"success", false}, {"message", "Product 8 does not exist."}}});
        m_server->enqueue({.body = {{"success", true}}});
        // The spy has to be connected before the pass starts, as it records only signals emitted
        // after it is built.
        QSignalSpy marked(m_sync.get(), &SyncService::retailOrderRefused);

        TestAwait::result(m_sync->syncOrders());

        QCOMPARE(pendingOrderIds(), refused ? QList<qint64>{} : QList<qint64>{1});
        const Rows kept = TestAwait::result(m_database->getRefusedOrders());
        QCOMPARE(kept.size(), refused ? std::size_t(1) : std::size_t(0));
        QCOMPARE(marked.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(kept[0].at("local_id").get<qint64>(), qint64(1));
            QCOMPARE(QString::fromStdString(kept[0].at("refusal").get<std::string>()), reason);
            // A refused sale is read back together with its lines, so it can be shown whole and
            // not only as a reason.
            QCOMPARE(kept[0].at("items").size(), std::size_t(1));
            // Not sent again by the next pass.
            TestAwait::result(m_sync->syncOrders());
            QCOMPARE(requestedPaths().size(), 2);
        }
    }

    void failedDeliveryDoesNotStopThePass()
    {
        // The pass goes on past a server error: sale 1 meets the 500 and stays pending, while sale
        // 2 is sent in the same pass and leaves the queue.
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        TestAwait::result(m_database->createOrder(order(2), oneItem(2)));
        m_server->enqueue({.status = 500, .body = {{"message", "boom"}}});
        m_server->enqueue({.body = {{"success", true}}});
        TestAwait::result(m_sync->syncOrders());
        QCOMPARE(pendingOrderIds(), QList<qint64>{1});
    }

    void checkoutBody_data()
    {
        // Bodies are compared as text, so key order and number form count as well as values: 50.0
        // keeps its decimal, and the discount value used when there is none is a plain 0. In the
        // first row send_receipt 1 becomes true, customer_phone becomes phone, and the missing
        // discount becomes "fixed" with 0.
        QTest::addColumn<QString>("storedOrder");
        QTest::addColumn<QString>("expectedBody");
        QTest::newRow("receipt wanted, no discount")
            << R"({"payment_method":"cash","tender_amount":50.0,"customer_phone":"0123","email":null,"send_receipt":1})"
            << R"({"phone":"0123","email":null,"payment_method":"cash","tender_amount":50.0,"send_receipt":true,)"
               R"("discount_type":"fixed","discount_value":0,"items":[{"id":9,"quantity":2}]})";
        QTest::newRow("no receipt, percent discount")
            << R"({"payment_method":"tng","tender_amount":20.0,"send_receipt":0,"discount_type":"percent","discount_value":10.0})"
            << R"({"phone":null,"email":null,"payment_method":"tng","tender_amount":20.0,"send_receipt":false,)"
               R"("discount_type":"percent","discount_value":10.0,"items":[{"id":9,"quantity":2}]})";
        QTest::newRow("receipt null counts as no")
            << R"({"payment_method":"duitnow","tender_amount":7.0,"send_receipt":null})"
            << R"({"phone":null,"email":null,"payment_method":"duitnow","tender_amount":7.0,"send_receipt":false,)"
               R"("discount_type":"fixed","discount_value":0,"items":[{"id":9,"quantity":2}]})";
    }
    void checkoutBody()
    {
        QFETCH(QString, storedOrder);
        QFETCH(QString, expectedBody);
        // The stored order leaves out whatever its row does not name. In the third row neither
        // phone nor email is stored, and both still have to appear in the body as null.
        TestAwait::result(m_database->createOrder(Json::parse(storedOrder.toStdString()), oneItem(9)));
        TestAwait::result(m_sync->syncOrders());
        QCOMPARE(QString::fromUtf8(m_server->requests().at(0).body), expectedBody);
    }

    void checkoutKeyNamesOneSaleForEver()
    {
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        // A 503 keeps the sale pending, so the same sale goes out once before the restart and once
        // after it. An equal key in both requests shows that the key is kept in the file and not
        // made anew by each pass or each engine.
        m_server->setDefaultReply({.status = 503});
        TestAwait::result(m_sync->syncOrders());
        restart();
        TestAwait::result(m_sync->syncOrders());
        // The file recreated (restored, or the data folder moved): its first sale is another
        // sale under the same local id, on the same terminal.
        QTemporaryDir freshFolder;
        // These locals are declared in order of dependence, so they are destroyed engine first and
        // folder last. The API client is shared with the first engine, which makes both sales come
        // from one terminal. Both sales also have local id 1, so a key made from terminal and id
        // alone would be the same for two different sales, and the last check would fail.
        DatabaseHelper fresh(freshFolder.path());
        QCOMPARE(TestAwait::result(fresh.createOrder(order(2), oneItem(2))), qint64(1));
        RestaurantOrderQueue freshQueue(fresh);
        SyncService sameTerminal(*m_api, fresh, freshQueue, *m_connectivity);
        TestAwait::result(sameTerminal.syncOrders());

        const auto &requests = m_server->requests();
        QCOMPARE(requests.size(), 3);
        const QByteArray key = requests.at(0).header("Idempotency-Key");
        QVERIFY(!key.isEmpty());
        QCOMPARE(requests.at(1).header("Idempotency-Key"), key);
        QVERIFY(requests.at(2).header("Idempotency-Key") != key);
    }

    void restaurantReplayByAction_data()
    {
        // The action decides which requests a row becomes: "kitchen" is a save followed by a
        // kitchen call, the other known actions are one call each. A row counts as delivered only
        // if the status and the body's success both say so: 503 with success true and 200 with
        // success false each leave it pending.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status"); // of every reply
        QTest::addColumn<bool>("success"); // of every reply's body
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("keySuffixes"); // per request, after the row's key
        QTest::addColumn<bool>("delivered");
        QTest::newRow("kitchen") << "kitchen" << 200 << true
                                 << QStringList{"POST /api/restaurant/tables/4/save", "POST /api/restaurant/tables/4/kitchen"}
                                 << QStringList{":save", ":kitchen"} << true;
        QTest::newRow("save") << "save" << 200 << true << QStringList{"POST /api/restaurant/tables/4/save"}
                              << QStringList{":save"} << true;
        QTest::newRow("kitchen only") << "kitchen_only" << 200 << true << QStringList{"POST /api/restaurant/tables/4/kitchen"}
                                      << QStringList{":kitchen"} << true;
        QTest::newRow("confirm only") << "kitchen_confirm" << 200 << true
                                      << QStringList{"POST /api/restaurant/tables/4/kitchen/confirm"}
                                      << QStringList{":confirm"} << true;
        QTest::newRow("confirm refused") << "kitchen_confirm" << 503 << true
                                         << QStringList{"POST /api/restaurant/tables/4/kitchen/confirm"}
                                         << QStringList{":confirm"} << false;
        QTest::newRow("kitchen refused in the body") << "kitchen_only" << 200 << false
                                                     << QStringList{"POST /api/restaurant/tables/4/kitchen"}
                                                     << QStringList{":kitchen"} << false;
        QTest::newRow("confirm refused in the body") << "kitchen_confirm" << 200 << false
                                                     << QStringList{"POST /api/restaurant/tables/4/kitchen/confirm"}
                                                     << QStringList{":confirm"} << false;
        // A row whose action the engine does not know sends nothing and stays in the queue, rather
        // than being dropped as if it were delivered.
        QTest::newRow("unknown action skipped") << "print" << 200 << true << QStringList{} << QStringList{} << false;
    }
    void restaurantReplayByAction()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(bool, success);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, keySuffixes);
        QFETCH(bool, delivered);
        TestAwait::result(m_restaurantQueue->enqueueRow(pendingRow(4, action.toUtf8().constData(), kLines, "C-77")));
        // The key is read before the push, because a delivered row is no longer among the pending
        // ones afterwards.
        const QByteArray rowKey = QByteArray::fromStdString(
            TestAwait::result(m_restaurantQueue->pendingRows()).at(0).at("idempotency_key").get<std::string>());
        m_server->setDefaultReply({.status = status, .body = Json{{"success", success}}});
        TestAwait::result(m_sync->syncRestaurantOrders());
        QCOMPARE(requestedPaths(), paths);
        const auto &requests = m_server->requests();
        // The path comparison above has already fixed the number of requests, so the suffix at the
        // same index exists. For the unknown action both lists are empty and the loop does not
        // run.
        for (int i = 0; i < requests.size(); ++i) {
            QCOMPARE(requests.at(i).header("Idempotency-Key"), rowKey + keySuffixes.at(i).toUtf8());
        }
        // value(0) gives an empty string for an empty list, where at(0) would stop the program, so
        // the row without requests passes through here too. The stored items text is sent as a
        // real JSON list, and the row's card_number goes out as custom_card_number.
        if (paths.value(0).endsWith("/save")) {
            QCOMPARE(QString::fromUtf8(requests.at(0).body),
                     QStringLiteral(R"({"items":[{"product_id":7,"quantity":1,"price":12.5,"note":""}],"custom_card_number":"C-77"})"));
        }
        QCOMPARE(pendingRestaurantIds().isEmpty(), delivered);
    }

    // Table 1's first row meets the status; table 1's second row and table 2's row follow.
    void errorRepliesByWhatTheyMeanForTheRow_data()
    {
        // The statuses fall into groups by what waiting can change: a refused row would meet the
        // same answer again, a retried one may get through later, and the sign-in group concerns
        // the terminal and not the row.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome"); // "refused", "retried" or "waits for sign-in"
        for (int status : {400, 404, 410, 413, 422}) {
            QTest::addRow("%d", status) << status << "refused";
        }
        for (int status : {401, 403}) {
            QTest::addRow("%d", status) << status << "waits for sign-in";
        }
        for (int status : {408, 425, 429, 500, 502, 503}) {
            QTest::addRow("%d", status) << status << "retried";
        }
        // Another terminal prints the table's tickets: the save waits a moment and goes.
        QTest::addRow("409") << 409 << "waits for the kitchen";
        // Another terminal changed the table: read again, to merge onto (unreadable here).
        QTest::addRow("412") << 412 << "reads the table again";
    }
    void errorRepliesByWhatTheyMeanForTheRow()
    {
        QFETCH(int, status);
        QFETCH(QString, outcome);
        // The first row is a "kitchen" action, which needs two calls, so the request list also
        // shows whether the kitchen call was left out after a failed save.
        const qint64 first = queueRestaurantOrder(1, "kitchen");
        const qint64 second = queueRestaurantOrder(1, "save", kNewerLines);
        const qint64 otherTable = queueRestaurantOrder(2, "save");
        bool answered = false;
        // Only the first request for table 1 gets the status under test; later ones, and those for
        // table 2, get the default reply, which counts as success. A second save for table 1 in
        // the list therefore means that the engine itself chose to go on with that table.
        m_server->setHandler([&answered, status](const RecordedRequest &request) {
            if (!answered && request.path.startsWith("/api/restaurant/tables/1/")) {
                answered = true;
                return ScriptedReply{.status = status,
                                     .body = {{"success", false}, {"message", "Product 8 does not exist."}}};
            }
            return ScriptedReply{};
        });

        TestAwait::result(m_sync->syncRestaurantOrders());

        const Rows refused = TestAwait::result(m_restaurantQueue->refusedRows());
        // The refused row's kitchen call is not sent. The second save in the list is the table's
        // later row, which may go now because the refused row is out of the queue.
        if (outcome == QLatin1String("refused")) {
            // Marked with the server's reason; the table's later row and the other table go on.
            QCOMPARE(refused.size(), 1u);
            QCOMPARE(refused[0].at("id").get<qint64>(), first);
            QCOMPARE(refused[0].at("refusal").get<std::string>(), std::string("Product 8 does not exist."));
            QCOMPARE(requestedPaths(), (QStringList{"POST /api/restaurant/tables/1/save", "POST /api/restaurant/tables/1/save",
                                                    "POST /api/restaurant/tables/2/save"}));
            QVERIFY(pendingRestaurantIds().isEmpty());
        } else if (outcome == QLatin1String("retried")) {
            // The first row is still due, so the table's second row waits behind it, while table 2
            // is served in the same pass.
            QVERIFY(refused.empty());
            QCOMPARE(requestedPaths(), (QStringList{"POST /api/restaurant/tables/1/save", "POST /api/restaurant/tables/2/save"}));
            QCOMPARE(pendingRestaurantIds(), (QList<qint64>{first, second}));
        } else if (outcome == QLatin1String("waits for the kitchen")) {
            // The first row's save is sent twice, 409 and then accepted, followed by its kitchen
            // call. Only then does the table's second row go, so the wait does not change the
            // order within the table.
            QVERIFY(refused.empty());
            QCOMPARE(requestedPaths(), (QStringList{"POST /api/restaurant/tables/1/save", "POST /api/restaurant/tables/1/save",
                                                    "POST /api/restaurant/tables/1/kitchen", "POST /api/restaurant/tables/1/save",
                                                    "POST /api/restaurant/tables/2/save"}));
            QVERIFY(pendingRestaurantIds().isEmpty());
        } else if (outcome == QLatin1String("reads the table again")) {
            // The table is read after the 412, but the default reply holds no table to merge onto,
            // so both rows of table 1 stay pending and the save is not repeated blindly.
            QVERIFY(refused.empty());
            QCOMPARE(requestedPaths(), (QStringList{"POST /api/restaurant/tables/1/save", "GET /api/restaurant/tables/1",
                                                    "POST /api/restaurant/tables/2/save"}));
            QCOMPARE(pendingRestaurantIds(), (QList<qint64>{first, second}));
        } else {
            // The pass ends: every row would meet the same refusal until someone signs in.
            QVERIFY(refused.empty());
            QCOMPARE(requestedPaths(), QStringList{"POST /api/restaurant/tables/1/save"});
            QCOMPARE(pendingRestaurantIds(), (QList<qint64>{first, second, otherTable}));
        }
    }

    // An old order of a table replayed after a newer one would overwrite the newer lines.
    void tableRowsWaitBehindTheirFirstFailure()
    {
        // Table 2's row is queued between the two rows of table 1, so the pass has to step over
        // table 1's later row and still serve the other table.
        const qint64 older = queueRestaurantOrder(1, "save");
        queueRestaurantOrder(2, "kitchen_confirm");
        const qint64 newer = queueRestaurantOrder(1, "save", kNewerLines);
        m_server->setHandler([](const RecordedRequest &request) {
            return request.path.startsWith("/api/restaurant/tables/1/") ? ScriptedReply{.status = 503} : ScriptedReply{};
        });
        TestAwait::result(m_sync->syncRestaurantOrders());
        QCOMPARE(requestedPaths(), (QStringList{"POST /api/restaurant/tables/1/save",
                                                "POST /api/restaurant/tables/2/kitchen/confirm"}));
        QCOMPARE(pendingRestaurantIds(), (QList<qint64>{older, newer}));

        // An empty handler brings back the default replies, and clearing the list leaves only the
        // second pass in it.
        m_server->setHandler({});
        m_server->clearRequests();
        TestAwait::result(m_sync->syncRestaurantOrders());
        QCOMPARE(requestedPaths(), QStringList(2, "POST /api/restaurant/tables/1/save"));
        // Quantity 1 has to arrive before quantity 3: the rows go out in the order in which they
        // were queued, so the newer lines are the ones the server is left with.
        QCOMPARE(m_server->requests().at(0).json()["items"][0]["quantity"].get<int>(), 1);
        QCOMPARE(m_server->requests().at(1).json()["items"][0]["quantity"].get<int>(), 3);
        QVERIFY(pendingRestaurantIds().isEmpty());
    }

    void pushForOneTable_data()
    {
        // The answer says whether the table has nothing left to send, not whether the server was
        // reached: with nothing queued it is true even offline, and with a row queued it is true
        // only after delivery.
        QTest::addColumn<bool>("tableHasRows");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("answer");
        const QByteArray taken = R"({"success":true})";
        const QStringList save{"POST /api/restaurant/tables/4/save"};
        QTest::newRow("delivered") << true << true << 200 << taken << save << true;
        QTest::newRow("server error") << true << true << 503 << taken << save << false;
        QTest::newRow("refused in the body") << true << true << 200 << QByteArray(R"({"success":false})") << save << false;
        QTest::newRow("offline") << true << false << 200 << taken << QStringList{} << false;
        QTest::newRow("nothing queued for the table") << false << true << 200 << taken << QStringList{} << true;
        QTest::newRow("nothing queued, offline") << false << false << 200 << taken << QStringList{} << true;
    }
    void pushForOneTable()
    {
        QFETCH(bool, tableHasRows);
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, paths);
        QFETCH(bool, answer);
        // A row of another table is queued first in each case. It has to be pending afterwards
        // even when the push succeeds, since a push for table 4 may send table 4's rows alone.
        const qint64 otherTable = queueRestaurantOrder(5, "save");
        if (tableHasRows) {
            queueRestaurantOrder(4, "save");
        }
        m_connectivity->setKinds({online ? ConnectionKind::Wifi : ConnectionKind::None});
        m_server->setDefaultReply({.status = status, .rawBody = body});

        QCOMPARE(TestAwait::result(m_sync->pushRestaurantOrdersFor(4)), answer);
        QCOMPARE(requestedPaths(), paths);
        QVERIFY(pendingRestaurantIds().contains(otherTable));
        QVERIFY(!m_sync->isSyncing());
    }

    // Screens reach the sync engine through the queue: the first engine that offered itself
    // and is still alive delivers; with none, the table's orders stay queued and nothing is sent.
    void queueDeliversThroughTheEngineAlive()
    {
        queueRestaurantOrder(4, "save");
        m_server->setDefaultReply({.rawBody = R"({"success":true})"});
        // This engine is built while m_sync already holds the place, so its offer is not taken,
        // and it does not move up when m_sync goes: delivery for table 4 fails although this
        // engine is alive. An engine built after that finds the place free and delivers.
        auto later = std::make_unique<SyncService>(*m_api, *m_database, *m_restaurantQueue, *m_connectivity);
        m_sync.reset();
        QVERIFY(!TestAwait::result(m_restaurantQueue->deliverFor(4)));
        m_restaurantQueue->deliverInBackground();
        QVERIFY(m_server->requests().isEmpty());

        m_sync = std::make_unique<SyncService>(*m_api, *m_database, *m_restaurantQueue, *m_connectivity);
        QVERIFY(TestAwait::result(m_restaurantQueue->deliverFor(4)));
        QCOMPARE(requestedPaths(), QStringList{"POST /api/restaurant/tables/4/save"});
        QVERIFY(pendingRestaurantIds().isEmpty());
    }

    // The table's push never replays rows another restaurant push is sending; pulls and the
    // retail push touch other rows and may run beside it.
    void pushForOneTableBesideAnotherStep_data()
    {
        // The answer is false beside a restaurant push because the call returns without waiting
        // for the rows that push is sending. It does not mean that the order is lost: the test
        // expects one save and an empty queue in each case.
        QTest::addColumn<QString>("runningStep");
        QTest::addColumn<bool>("answer");
        QTest::newRow("restaurant push") << "restaurant push" << false;
        QTest::newRow("retail push") << "retail push" << true;
        QTest::newRow("pull") << "pull" << true;
    }
    void pushForOneTableBesideAnotherStep()
    {
        QFETCH(QString, runningStep);
        QFETCH(bool, answer);
        queueRestaurantOrder(4, "save");
        // Gives the retail push something to send; with no sale queued it would end without a
        // request, and nothing would be held.
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        m_server->enqueue({.hold = true}); // the running step's first reply, until released
        m_server->setDefaultReply({.body = {{"success", true}, {"data", Json::array()}}});
        auto running = runStep(runningStep);
        QVERIFY(m_server->waitForRequests(1));

        QCOMPARE(TestAwait::result(m_sync->pushRestaurantOrdersFor(4)), answer);
        m_server->releaseHeldReplies();
        // The event loop has to keep turning while the test waits, because the held step resumes
        // through it. The wait is bounded, so a step that never ends fails the test instead of
        // hanging it.
        QVERIFY(QTest::qWaitFor([&] { return running.isReady(); }, TestWaits::BoundMs));

        QCOMPARE(requestedPaths().count("POST /api/restaurant/tables/4/save"), 1);
        QVERIFY(pendingRestaurantIds().isEmpty());
        QVERIFY(!m_sync->isSyncing());
    }

    // A row queued behind a running push (the screen found the table busy) goes out after it,
    // not at the next full sync, and no second push runs beside the first.
    void startedPushFollowsTheRunningOne()
    {
        // Table 1's save is held, table 2's row is queued behind it, and then a push is asked for
        // while one is running. The request must be remembered and not dropped, or table 2's row
        // would stay in the queue with nobody to send it.
        queueRestaurantOrder(1, "save");
        m_server->enqueue({.hold = true});
        auto running = m_sync->syncRestaurantOrders();
        QVERIFY(m_server->waitForRequests(1));
        queueRestaurantOrder(2, "kitchen_confirm");
        m_sync->startRestaurantPush();
        m_server->releaseHeldReplies();

        QVERIFY(m_server->waitForRequests(2));
        // The first task being ready is not enough, since the push asked for meanwhile is not
        // awaited by the test; the engine has to be idle as well before the queue is checked.
        QVERIFY(QTest::qWaitFor([&] { return running.isReady() && !m_sync->isSyncing(); }, TestWaits::BoundMs));
        QCOMPARE(requestedPaths(), (QStringList{"POST /api/restaurant/tables/1/save",
                                                "POST /api/restaurant/tables/2/kitchen/confirm"}));
        QVERIFY(pendingRestaurantIds().isEmpty());
    }

    // A reply of any status is an answer; a request that gets none is not. The first answer
    // after a request that got none starts one push of each queue, and the answers after it
    // start no more. Both queues are refused (503) meanwhile, so any further pass would ask again.
    void serverAnsweringAgainPushesEachQueueOnce()
    {
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        queueRestaurantOrder(4, "save");
        // What the shift-status requests get, by phase (Qt itself may send one again after a
        // dropped connection).
        ScriptedReply shiftReply{.dropConnection = true};
        // The handler holds shiftReply by reference, so assigning to it below changes what the
        // next shift-status request gets without setting a new handler.
        m_server->setHandler([&shiftReply](const RecordedRequest &request) {
            return request.path.endsWith(QLatin1String("/shift-status")) ? shiftReply : ScriptedReply{.status = 503};
        });

        QVERIFY_THROWS_EXCEPTION(HttpError, TestAwait::result(m_api->getShiftStatus()));
        shiftReply = {.resetConnection = true};
        QVERIFY_THROWS_EXCEPTION(HttpError, TestAwait::result(m_api->getShiftStatus()));
        // The fake connectivity answers at once, so a push that started would be running now.
        QVERIFY(!m_sync->isSyncing());
        // Requests that ended without a reply may have been sent more than once, so they are
        // cleared here; the exact list at the end covers only the answered phase.
        m_server->clearRequests();

        // A 500 still throws for the caller, yet it proves that the server is there, so it is the
        // answer that starts the pushes. The success after it must start none.
        shiftReply = {.status = 500};
        QVERIFY_THROWS_EXCEPTION(HttpError, TestAwait::result(m_api->getShiftStatus()));
        QVERIFY(m_sync->isSyncing());
        shiftReply = {};
        TestAwait::result(m_api->getShiftStatus());
        QVERIFY(QTest::qWaitFor([&] { return !m_sync->isSyncing(); }, TestWaits::BoundMs));

        QStringList paths = requestedPaths();
        // The two pushes and the shift-status calls overlap, so their order of arrival is not
        // fixed. Sorting keeps the check on which requests came and how often.
        paths.sort();
        QCOMPARE(paths, (QStringList{"GET /api/pos/shift-status", "GET /api/pos/shift-status", "POST /api/pos/checkout",
                                     "POST /api/restaurant/tables/4/save"}));
        QCOMPARE(pendingOrderIds().size(), 1);
        QCOMPARE(pendingRestaurantIds().size(), 1);
    }

    void startedPushDeliversWithoutBeingAwaited()
    {
        queueRestaurantOrder(3, "kitchen_only");
        m_sync->startRestaurantPush();
        // The request is awaited before the idle check: an engine that has not started yet is idle
        // too, and the test could otherwise pass on to its checks too early.
        QVERIFY(m_server->waitForRequests(1));
        QVERIFY(QTest::qWaitFor([&] { return !m_sync->isSyncing(); }, TestWaits::BoundMs));
        QCOMPARE(requestedPaths(), QStringList{"POST /api/restaurant/tables/3/kitchen"});
        QVERIFY(pendingRestaurantIds().isEmpty());
    }

    void failedKitchenCallNeverSavesTwice()
    {
        TestAwait::result(m_restaurantQueue->enqueueRow(pendingRow(4, "kitchen", kLines)));
        // The save is accepted and the kitchen call fails, so the row is half done and stays
        // pending. The second pass has to send the kitchen call alone, as a second save could
        // write over what has happened at the table since.
        m_server->enqueue({.body = {{"success", true}}});
        m_server->enqueue({.status = 500});
        TestAwait::result(m_sync->syncRestaurantOrders());
        const Rows pending = TestAwait::result(m_restaurantQueue->pendingRows());
        QCOMPARE(pending.size(), std::size_t(1));

        m_server->clearRequests();
        TestAwait::result(m_sync->syncRestaurantOrders());
        QCOMPARE(requestedPaths(), QStringList{"POST /api/restaurant/tables/4/kitchen"});
        QVERIFY(TestAwait::result(m_restaurantQueue->pendingRows()).empty());
    }

    void restaurantStepsCarryStableKeysOfTheirOwn()
    {
        TestAwait::result(m_restaurantQueue->enqueueRow(pendingRow(4, "kitchen", kLines)));
        // The row gets its key when it is queued, before anything is sent.
        const Json rowKey = jsonMember(TestAwait::result(m_restaurantQueue->pendingRows()).at(0), "idempotency_key");
        QVERIFY(rowKey.is_string());
        // The save is accepted and each later request gets 502, so the kitchen call is tried once
        // before the restart and once after it. The save is not repeated although the engine and
        // the database object are new, so the finished step is recorded in the file and not only
        // in memory.
        m_server->enqueue({.body = {{"success", true}}});
        m_server->setDefaultReply({.status = 502});
        TestAwait::result(m_sync->syncRestaurantOrders()); // saved, kitchen refused
        restart();
        TestAwait::result(m_sync->syncRestaurantOrders()); // kitchen refused again

        QCOMPARE(requestedPaths(), (QStringList{"POST /api/restaurant/tables/4/save", "POST /api/restaurant/tables/4/kitchen",
                                                "POST /api/restaurant/tables/4/kitchen"}));
        const auto &requests = m_server->requests();
        const QByteArray saveKey = requests.at(0).header("Idempotency-Key");
        const QByteArray kitchenKey = requests.at(1).header("Idempotency-Key");
        // Both keys start with the row's key and differ in what follows. With one key for both, a
        // server that drops repeats could take the kitchen call for the save it has already done;
        // with a new key per try, it could not recognise the retry.
        QVERIFY(saveKey.startsWith(QByteArray::fromStdString(rowKey.get<std::string>())));
        QVERIFY(kitchenKey.startsWith(QByteArray::fromStdString(rowKey.get<std::string>())));
        QVERIFY(saveKey != kitchenKey);
        QCOMPARE(requests.at(2).header("Idempotency-Key"), kitchenKey);
    }

    void legacyRowsAreKeyedAndTheKeyStoredBeforeTheirFirstSend()
    {
        // init has already opened a database in this folder. It has to be closed, and its users
        // dropped before it, so that the older file can be written in its place; restart then
        // opens that file the way a new build would.
        m_sync.reset();
        m_restaurantQueue.reset();
        m_database.reset();
        writeLegacyDatabase(QDir(m_dir->path()).filePath(DatabaseHelper::FileName));
        restart();
        // The key the file holds for the row being sent, at the moment its request arrives.
        QStringList storedWhenSent;
        // Looking into the file from the handler proves the order of steps: the key must be stored
        // by the time the request arrives. If it were stored only afterwards, a crash in between
        // would lose it and the retry would carry another key.
        m_server->setHandler([&](const RecordedRequest &request) {
            const QString table = request.path.endsWith("/checkout") ? "orders" : "pending_restaurant_orders";
            storedWhenSent << inspectValue(m_database->filePath(), "SELECT idempotency_key FROM " + table).toString();
            return ScriptedReply{.status = 503};
        });
        TestAwait::result(m_sync->syncOrders());
        TestAwait::result(m_sync->syncRestaurantOrders());
        restart();
        TestAwait::result(m_sync->syncOrders());

        // A row of an older build's file is read against its table before its save.
        QCOMPARE(requestedPaths(), (QStringList{"POST /api/pos/checkout", "GET /api/restaurant/tables/4",
                                                "POST /api/pos/checkout"}));
        const auto &requests = m_server->requests();
        // The entries follow the requests: 0 is the first checkout, 1 the read of table 4, and 2
        // the checkout after the restart. The restaurant row thus has its key even before the
        // table is read for it.
        QVERIFY(!storedWhenSent.at(0).isEmpty());
        QVERIFY(!storedWhenSent.at(1).isEmpty());
        QCOMPARE(QString::fromUtf8(requests.at(0).header("Idempotency-Key")), storedWhenSent.at(0));
        // Given once: the retry after the restart finds and sends the same key.
        QCOMPARE(storedWhenSent.at(2), storedWhenSent.at(0));
        QCOMPARE(requests.at(2).header("Idempotency-Key"), requests.at(0).header("Idempotency-Key"));
    }

    void unreadableQueueRowStopsThePass()
    {
        // Text that cannot be parsed ends the whole pass: table 2's row, sound in itself, is not
        // sent either, and both rows are still there afterwards.
        TestAwait::result(m_restaurantQueue->enqueueRow(legacyRow(1, "save", "not json")));
        TestAwait::result(m_restaurantQueue->enqueueRow(pendingRow(2, "save", kLines)));
        TestAwait::result(m_sync->syncRestaurantOrders());
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(TestAwait::result(m_restaurantQueue->pendingRows()).size(), std::size_t(2));
        QVERIFY(!m_sync->isSyncing());
    }

    void lineThatIsNotAnObjectFailsOnlyItsRow()
    {
        // This text is valid JSON, but its lines are numbers and not objects. The fault is found
        // within the one row, so that row stays pending and table 2 is served, unlike with text
        // that cannot be parsed.
        TestAwait::result(m_restaurantQueue->enqueueRow(legacyRow(1, "save", "[1,2]")));
        TestAwait::result(m_restaurantQueue->enqueueRow(pendingRow(2, "save", kLines)));
        TestAwait::result(m_sync->syncRestaurantOrders());
        QCOMPARE(requestedPaths(), QStringList{"POST /api/restaurant/tables/2/save"});
        QCOMPARE(TestAwait::result(m_restaurantQueue->pendingRows()).size(), std::size_t(1));
    }

    void productsArePulled()
    {
        // Prices arrive in mixed forms: the text "12.50" is stored as 12.5, the number 4 as 4.0,
        // and "ask", which is no number, as 0.0, so that one odd price does not cost the whole
        // catalogue. product_category_id is stored as category_id.
        m_server->enqueue({.body = {{"success", true},
                                    {"data",
                                     {{{"id", 1}, {"name", "Latte"}, {"sku", "LAT"}, {"price", "12.50"}, {"image", nullptr}, {"product_category_id", 3}},
                                      {{"id", 2}, {"name", "Mystery"}, {"price", "ask"}},
                                      {{"id", 3}, {"name", "Tea"}, {"price", 4}}}}}});
        QVERIFY(TestAwait::result(m_sync->syncProducts()));
        QCOMPARE(m_server->requests().at(0).rawQuery, QStringLiteral("search"));
        const Rows rows = TestAwait::result(m_database->getProducts());
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[0]["price"].get<double>(), 12.5);
        QCOMPARE(rows[0]["category_id"].get<int>(), 3);
        QCOMPARE(rows[1]["price"].get<double>(), 0.0);
        QCOMPARE(rows[2]["price"].get<double>(), 4.0);
        // The reply has no such field, so the pull itself adds the time.
        QVERIFY(rows[0]["updated_at"].is_string());
        QVERIFY(!m_sync->isSyncing());
    }

    void productPullRefusals_data()
    {
        // Only status 200 with the boolean true and a list of objects is accepted. The text "true"
        // does not count, and in the last row the bad second entry makes the pull refuse the sound
        // first one with it.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("created is not ok") << 201 << R"({"success":true,"data":[{"id":1,"name":"New","price":1}]})";
        QTest::newRow("success not true") << 200 << R"({"success":"true","data":[{"id":1,"name":"New","price":1}]})";
        QTest::newRow("server error") << 500 << R"({"message":"down"})";
        QTest::newRow("data not a list") << 200 << R"({"success":true,"data":{"id":1}})";
        QTest::newRow("product not an object") << 200 << R"({"success":true,"data":[{"id":1,"name":"New"},5]})";
    }
    void productPullRefusals()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        // The stored product has the same id as the one in most of the replies, so a pull that
        // wrote anything before it had checked the whole reply would show up as a changed name or
        // a missing row.
        TestAwait::result(m_database->insertProduct({{"id", 1}, {"name", "Old"}, {"price", 2.0}}));
        m_server->enqueue({.status = status, .body = Json::parse(body.toStdString())});
        QVERIFY(!TestAwait::result(m_sync->syncProducts()));
        const Rows rows = TestAwait::result(m_database->getProducts());
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0]["name"].get<std::string>(), std::string("Old"));
        QVERIFY(!m_sync->isSyncing());
    }

    // Read into rows, the catalogue may be longer than an ordinary reply, but not without end.
    void catalogueLongerThanAnOrdinaryReplyIsPulled()
    {
        // The count is chosen so that the names alone exceed the ordinary limit whatever its
        // value: for a limit of 1,000,000 bytes it gives 1001 products, whose names make up
        // 1,001,000 bytes.
        const std::string name(1000, 'n');
        Json products = Json::array();
        // Each product is longer than its name: together they pass the ordinary bound.
        for (int id = 1; id <= int(DefaultReplyLimit / qsizetype(name.size())) + 1; ++id) {
            products.push_back({{"id", id}, {"name", name}, {"price", 1}});
        }
        m_server->enqueue({.body = {{"success", true}, {"data", products}}});
        QVERIFY(TestAwait::result(m_sync->syncProducts()));
        QCOMPARE(TestAwait::result(m_database->getProducts()).size(), products.size());
    }
    void endlessCatalogueFailsThePull()
    {
        TestAwait::result(m_database->insertProduct({{"id", 1}, {"name", "Old"}, {"price", 2.0}}));
        // The reply is sent in chunks, so no length is announced in advance and the reader can
        // notice the excess only by counting what it has received.
        m_server->enqueue({.floodBytes = 1024LL * 1024 * 1024, .chunked = true});
        QVERIFY(!TestAwait::result(m_sync->syncProducts()));
        // The server counts what it has written, which includes bytes still lying in socket
        // buffers that the reader has not taken. The allowance covers these; the bound still lies
        // far below the 1 GiB on offer, so reading to the end would fail the check.
        constexpr qint64 socketBuffers = 64 * 1024 * 1024;
        QVERIFY(m_server->floodedBytes() <= CatalogueReader::MaxReplyBytes + socketBuffers);
        const Rows rows = TestAwait::result(m_database->getProducts());
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0]["name"].get<std::string>(), std::string("Old"));
        QVERIFY(!m_sync->isSyncing());
    }

    void floorIsReplacedWhole()
    {
        // Table 99 is not in the reply and has to be gone afterwards: the pull replaces the floor
        // and does not merge into it.
        TestAwait::result(m_database->insertTable({{"id", 99}, {"name", "Gone"}}));
        m_server->enqueue({.body = {{"success", true},
                                    {"data",
                                     {{{"id", 1}, {"name", "T1"}, {"capacity", 4}, {"status", "available"}, {"grand_total", nullptr}},
                                      {{"id", 2}, {"name", "T2"}, {"capacity", 2}, {"status", "occupied"}, {"floor_id", 3},
                                       {"card_number", "C-1"}, {"card_uid", "U1"}, {"grand_total", "45.60"}},
                                      {{"id", 3}, {"name", "T3"}, {"grand_total", "n/a"}}}}}});
        QVERIFY(TestAwait::result(m_sync->syncTables()));
        const Rows rows = TestAwait::result(m_database->getTables());
        QCOMPARE(rows.size(), std::size_t(3));
        // A table without a floor is put on floor 1. The total "45.60" becomes 45.6, while "n/a"
        // becomes null and not 0.0 as a product's price would, so an unreadable total does not
        // look like a bill of nothing.
        QCOMPARE(rows[0]["floor_id"].get<int>(), 1);
        QVERIFY(rows[0]["grand_total"].is_null());
        QCOMPARE(rows[1]["floor_id"].get<int>(), 3);
        QCOMPARE(rows[1]["grand_total"].get<double>(), 45.6);
        QVERIFY(rows[2]["grand_total"].is_null());
    }

    void failedFloorPullKeepsTheOldFloor()
    {
        TestAwait::result(m_database->insertTable({{"id", 1}, {"name", "T1"}}));
        // The status and success are fine and only the data has the wrong shape, so the check on
        // the data has to come before the old floor is cleared.
        m_server->enqueue({.body = {{"success", true}, {"data", "not a list"}}});
        QVERIFY(!TestAwait::result(m_sync->syncTables()));
        QCOMPARE(TestAwait::result(m_database->getTables()).size(), std::size_t(1));
    }

    void categoriesArePulled()
    {
        // The reply holds the same id 9 under another name, so two rows with "Mains" second show
        // that the old entry was replaced and not kept beside the new one.
        TestAwait::result(m_database->insertCategory({{"id", 9}, {"name", "Old menu"}}));
        m_server->enqueue({.body = {{"success", true}, {"data", {{{"id", 1}, {"name", "Drinks"}}, {{"id", 9}, {"name", "Mains"}}}}}});
        QVERIFY(TestAwait::result(m_sync->syncCategories()));
        const Rows rows = TestAwait::result(m_database->getCategories());
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[1]["name"].get<std::string>(), std::string("Mains"));
    }

    void offlineSendsNothing()
    {
        // A VPN alone counts as offline although a connection is reported. Both queues hold a row,
        // so an empty request list means that the engine held back and not that it had nothing to
        // send.
        m_connectivity->setKinds({ConnectionKind::Vpn});
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        TestAwait::result(m_restaurantQueue->enqueueRow(pendingRow(4, "save", kLines)));
        TestAwait::result(m_sync->runAutoSync());
        TestAwait::result(m_sync->syncOrders());
        TestAwait::result(m_sync->syncRestaurantOrders());
        QVERIFY(!TestAwait::result(m_sync->syncCategories()));
        QVERIFY(!TestAwait::result(m_sync->syncProducts()));
        QVERIFY(!TestAwait::result(m_sync->syncTables()));
        QVERIFY(m_server->requests().isEmpty());
    }

    void busyEngineStartsNoSecondRun()
    {
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        m_server->enqueue({.hold = true});
        auto running = m_sync->syncOrders();
        QVERIFY(m_server->waitForRequests(1));
        QVERIFY(m_sync->isSyncing());
        // While the push runs, a full sync returns at once and sends nothing, not even its pulls.
        // A second push must stay out as well, because the held sale is still pending and would be
        // sent twice.
        TestAwait::result(m_sync->runAutoSync());
        TestAwait::result(m_sync->syncOrders()); // the held sale is still pending
        QCOMPARE(m_server->requests().size(), 1);
        // Let the held delivery end (its connection drops) before the engine goes away.
        m_server.reset();
        QVERIFY(QTest::qWaitFor([&] { return running.isReady(); }, TestWaits::BoundMs));
        QVERIFY(!m_sync->isSyncing());
    }

    void pullBesideAPushLeavesThePushRunning()
    {
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        m_server->enqueue({.hold = true}); // the checkout's reply, until released
        m_server->setDefaultReply({.body = {{"success", true}, {"data", Json::array()}}});
        auto firstPush = m_sync->syncOrders();
        QVERIFY(m_server->waitForRequests(1));
        // A pull that ends must not mark the engine as idle while a push is still running. If it
        // did, the second syncOrders below would find the sale pending and send it again, and the
        // request list would hold two checkouts.
        QVERIFY(TestAwait::result(m_sync->syncCategories())); // runs beside the push and ends first
        QVERIFY(m_sync->isSyncing());
        TestAwait::result(m_sync->syncOrders());
        m_server->releaseHeldReplies();
        QVERIFY(QTest::qWaitFor([&] { return firstPush.isReady(); }, TestWaits::BoundMs));

        QCOMPARE(requestedPaths(), (QStringList{"POST /api/pos/checkout", "GET /api/restaurant/categories"}));
        QVERIFY(pendingOrderIds().isEmpty());
        QVERIFY(!m_sync->isSyncing());
    }

    // Its owner may go first, while a pass waits on the server: the pass then ends without
    // touching the engine, the database or the server client again.
    void engineGoneMidPassTouchesNothing_data()
    {
        // What is queued decides where the pass is caught: with a sale the first request is the
        // checkout, and with both queues empty the pass goes straight on to the category pull.
        QTest::addColumn<bool>("queuedSale");
        QTest::addColumn<QString>("heldRequest");
        QTest::newRow("during a push") << true << "POST /api/pos/checkout";
        QTest::newRow("during a pull") << false << "GET /api/restaurant/categories";
    }
    void engineGoneMidPassTouchesNothing()
    {
        QFETCH(bool, queuedSale);
        QFETCH(QString, heldRequest);
        if (queuedSale) {
            TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        }
        m_server->enqueue({.hold = true});
        m_server->setDefaultReply({.body = {{"success", true}, {"data", Json::array()}}});
        auto pass = m_sync->runAutoSync();
        QVERIFY(m_server->waitForRequests(1));
        QCOMPARE(requestedPaths(), QStringList{heldRequest});

        // The engine is destroyed while its coroutine waits for the reply, so the coroutine
        // outlives the object it belongs to and, once resumed, has to find that out before it uses
        // any member.
        m_sync.reset();
        m_server->releaseHeldReplies();
        QVERIFY(QTest::qWaitFor([&] { return pass.isReady(); }, TestWaits::BoundMs));

        // No further step follows the held one, and the sale stays pending even though its reply
        // was a success: marking it would have meant using the engine after its end. The sale goes
        // out again with a later engine, under the key kept with it.
        QCOMPARE(requestedPaths(), QStringList{heldRequest});
        if (queuedSale) {
            QCOMPARE(pendingOrderIds(), QList<qint64>{1});
        }
    }

    // The owner goes with the database while a push reads the queue (a sign-out tears the
    // terminal's services down): the pass must not read the lines of what it found.
    void engineGoneWhileThePushReadsTheQueue()
    {
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        // The worker is held, so the pass is still waiting for the queue when its engine goes;
        // a free worker may answer before the pass waits at all, and the sale is sent.
        QSemaphore release;
        // The posted job blocks the database worker until the semaphore is released, so the read
        // of the queue, asked for after it, cannot be answered yet.
        m_database->postToWorkerForTesting([&release] { release.acquire(); });
        auto pass = m_sync->syncOrders();
        // The engine goes while the read is still waiting, then the worker is freed and the
        // database closed. Whatever the read brings, the pass has to end without sending the sale.
        m_sync.reset();
        release.release();
        m_database.reset();
        QVERIFY(QTest::qWaitFor([&] { return pass.isReady(); }, TestWaits::BoundMs));
        QVERIFY2(m_server->requests().isEmpty(), qPrintable(requestedPaths().join(QStringLiteral(", "))));
    }

    void fullSyncRunsEveryStepInOrder()
    {
        // One sale and one table order are queued so that both pushes show in the list. What was
        // recorded locally goes up before the categories, products and tables are pulled. The
        // empty data list in the default reply is a valid answer for each pull.
        TestAwait::result(m_database->createOrder(order(1), oneItem(1)));
        TestAwait::result(m_restaurantQueue->enqueueRow(pendingRow(4, "save", kLines)));
        m_server->setDefaultReply({.body = {{"success", true}, {"data", Json::array()}}});
        TestAwait::result(m_sync->runAutoSync());
        QCOMPARE(requestedPaths(), (QStringList{"POST /api/pos/checkout", "POST /api/restaurant/tables/4/save",
                                                "GET /api/restaurant/categories", "GET /api/products",
                                                "GET /api/restaurant/tables"}));
    }
};

// Supplies a main with an event loop but no GUI, which the network and coroutine code needs and
// which lets the tests run without a display. The moc file is included below because the class
// with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestSyncService)
#include "test_sync_service.moc"
