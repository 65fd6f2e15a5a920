// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "backoffice_process.h"
#include "signed_in_terminal.h"
#include "connection_limits.h"
#include "core/errors.h"
#include "fake_secure_store.h"
#include "json_compare.h"
#include "print_job_reader.h"
#include "services/api_service.h"
#include "waits.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

struct Answer
{
    int status = 0;
    Json body;
};

std::unique_ptr<Terminal> signIn(const BackofficeProcess &backoffice, const QString &login,
                                 std::optional<QString> password = std::nullopt)
{
    auto terminal = std::make_unique<Terminal>();
    terminal->api = std::make_unique<ApiService>(terminal->store,
                                                 ApiConfig{.builtInBaseUrl = backoffice.apiUrl() + "/"});
    TestAwait::result(terminal->api->waitInit());
    const HttpReply reply = TestAwait::result(terminal->api->login(login, std::move(password)));
    TestAwait::result(terminal->api->saveToken(QString::fromStdString(reply.body.at("token").get<std::string>())));
    return terminal;
}


quint16 portOf(const BackofficeProcess &backoffice)
{
    return quint16(QUrl(backoffice.serverUrl()).port());
}

// A connection that has sent the given bytes, once it is made (or has failed).
std::unique_ptr<QTcpSocket> openConnection(quint16 port, const QByteArray &sent = {})
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (socket->waitForConnected(TestWaits::BoundMs) && !sent.isEmpty()) {
        socket->write(sent);
        socket->waitForBytesWritten(TestWaits::BoundMs);
    }
    return socket;
}

bool closedByServer(QTcpSocket &socket)
{
    return QTest::qWaitFor(
        [&] {
            socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        TestWaits::BoundMs);
}

// The status of one request sent as raw bytes; 0 when no answer came.
int rawStatus(quint16 port, const QByteArray &request)
{
    const auto socket = openConnection(port, request);
    if (!QTest::qWaitFor([&] { return socket->canReadLine(); }, TestWaits::BoundMs)) {
        return 0;
    }
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.1 (\\d{3}) "));
    return statusLine.match(QString::fromLatin1(socket->readLine())).captured(1).toInt();
}

QByteArray rawPost(const QByteArray &path, const QByteArray &body, const QByteArray &headers)
{
    return "POST " + path + " HTTP/1.1\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Room for this test's own end of many connections, as far as the hard limit allows.
bool raiseOwnDescriptorLimit(rlim_t wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return false;
    }
    if (limit.rlim_cur >= wanted) {
        return true;
    }
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) {
        return false;
    }
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Stops a server, gives its database one more role and a member of staff in it, and starts it
// again with these arguments; false when any step fails.
bool addStaff(BackofficeProcess &backoffice, const QStringList &arguments, const QString &role,
              const QString &permissions, const QString &shiftPermissions, const QString &staffId)
{
    backoffice.kill();
    bool added = false;
    {
        QSqlDatabase books = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("staff"));
        books.setDatabaseName(QDir(backoffice.dataDirectory()).filePath(QStringLiteral("backoffice.db")));
        QSqlQuery query(books);
        added = books.open() && query.prepare(QStringLiteral("INSERT INTO roles VALUES(?, ?, ?)"));
        query.addBindValue(role);
        query.addBindValue(permissions);
        query.addBindValue(shiftPermissions);
        added = added && query.exec() &&
                query.prepare(QStringLiteral("INSERT INTO users(name, staff_id, role) VALUES('Added', ?, ?)"));
        query.addBindValue(staffId);
        query.addBindValue(role);
        added = added && query.exec();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("staff"));
    return added && backoffice.restart(arguments);
}

// A counter sale of units of one shelf product (RM 1.95 each), with tender enough.
QByteArray shelfSale(const std::string &method, int units = 1, const Json &discount = Json::object())
{
    Json sale = {{"payment_method", method}, {"tender_amount", 100000}, {"items", {{{"id", 62}, {"quantity", units}}}}};
    sale.update(discount);
    return QByteArray::fromStdString(sale.dump());
}

} // namespace

// The stand-in back office against clients that do not play fair, over HTTP against the built
// server.
class TestBackofficeHardening : public QObject
{
    Q_OBJECT

    BackofficeProcess m_backoffice;
    QNetworkAccessManager m_network;

    Answer request(const QByteArray &method, const QString &path, const QByteArray &body, const QString &token,
                   const QList<std::pair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(QUrl(m_backoffice.apiUrl() + QLatin1Char('/') + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        }
        for (const auto &[name, value] : headers) {
            request.setRawHeader(name, value);
        }
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, TestWaits::BoundMs)) {
            return {};
        }
        const QByteArray bytes = reply->readAll();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QStringList arguments{QStringLiteral("--host-name"), QStringLiteral("Tills.Example")};
        QVERIFY(m_backoffice.start(arguments));
        // 4001: a shop-floor role that may settle and sees all of the counter, none of the restaurant.
        QVERIFY(addStaff(m_backoffice, arguments, QStringLiteral("counter"),
                         QStringLiteral(R"(["view_pos","view_products","view_daily_sales_reports","view_invoices"])"),
                         QStringLiteral(R"({"settle_restaurant_pos":true,"is_admin":true})"), QStringLiteral("4001")));
        QVERIFY(m_backoffice.openShift());
    }

    void deeplyNestedBodiesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        const QByteArray deep = nested(100000);
        QTest::newRow("sign-in, a hundred thousand levels")
            << "login" << QByteArray(R"({"login":)" + deep + R"(,"password":"x"})") << false << 400;
        QTest::newRow("sale, a hundred thousand levels")
            << "pos/checkout" << QByteArray(R"({"payment_method":"cash","items":)" + deep + "}") << true << 400;
        QTest::newRow("sale, one level past the bound")
            << "pos/checkout" << QByteArray(R"({"items":)" + nested(256) + "}") << true << 400;
        // Within the bound the body is read and its fields judged as usual.
        QTest::newRow("sale, within the bound")
            << "pos/checkout" << QByteArray(R"({"items":)" + nested(255) + "}") << true << 422;
    }
    void deeplyNestedBodiesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        const auto cashier = signIn(m_backoffice, QStringLiteral("1001"));
        const Answer answer = request("POST", path, body, signedIn ? cashier->token() : QString());
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.at("success"), Json(false));
        // And the server is still there for the next till.
        QCOMPARE(request("GET", QStringLiteral("restaurant/tables"), {}, cashier->token()).status, 200);
    }

    // Far more unfinished requests than the server has descriptors for, heads and bodies, from
    // the tills' own address: a till is still answered at once.
    void slowConnectionsDoNotLockTillsOut()
    {
        if (!raiseOwnDescriptorLimit(4096)) {
            QSKIP("This machine's hard limit of open files is too low for the test's own connections.");
        }
        BackofficeProcess backoffice;
        backoffice.setDescriptorLimit(1024);
        QVERIFY(backoffice.start());
        const quint16 port = portOf(backoffice);
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        for (int i = 0; i < 1100; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, port);
            const QByteArray head = "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
            socket->write(i % 2 ? head : head + "Content-Length: 1048576\r\n\r\n" + QByteArray(64 * 1024, ' '));
            slow.push_back(std::move(socket));
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(slow.begin(), slow.end(), [](const auto &socket) {
                    // Sent, or closed by the server to make room.
                    return socket->state() == QAbstractSocket::UnconnectedState ||
                           (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0);
                });
            },
            TestWaits::BoundMs));

        const auto cashier = signIn(backoffice, QStringLiteral("1001"));
        const HttpReply floor = TestAwait::result(cashier->api->getRestaurantTables());
        QCOMPARE(floor.body.at("success"), Json(true));
    }

    // A cap reached closes the connection that has waited longest, not the newest.
    void aFullAddressClosesItsLongestWaitingConnection()
    {
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start({QStringLiteral("--max-connections-per-address"), QStringLiteral("3")}));
        const quint16 port = portOf(backoffice);
        const QByteArray request = "GET /api/pos/resolve/DEMO HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // Connections that send nothing, so that only their order counts.
        const auto oldest = openConnection(port);
        const auto middle = openConnection(port);
        const auto newest = openConnection(port);
        QCOMPARE(rawStatus(port, request), 200);
        QVERIFY(closedByServer(*oldest));
        QCOMPARE(middle->state(), QAbstractSocket::ConnectedState);
        // One still open sends its request and is answered.
        newest->write(request);
        QVERIFY(QTest::qWaitFor([&] { return newest->canReadLine(); }, TestWaits::BoundMs));
        QCOMPARE(newest->readLine().trimmed(), QByteArray("HTTP/1.1 200 OK"));
    }

    // Each phase's limit runs from its start: a client that sends a byte now and then does not
    // renew it. The limits are short here; a complete request is still answered within them.
    void connectionsRunOutOfTime_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("dripped");
        QTest::addColumn<bool>("answered");
        QTest::newRow("unfinished head") << QByteArray("GET /api/pos/resolve/DEMO HTTP/1.1\r\n") << QByteArray("X")
                                         << false;
        QTest::newRow("unfinished body") << rawPost("/api/login", R"({"login":"1001"})", "Host: 127.0.0.1\r\n")
                                                .chopped(4)
                                         << QByteArray(" ") << false;
        QTest::newRow("idle after an answer")
            << QByteArray("GET /api/pos/resolve/DEMO HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << QByteArray() << true;
    }
    void connectionsRunOutOfTime()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, dripped);
        QFETCH(bool, answered);
        BackofficeProcess backoffice;
        const QString limit = QStringLiteral("300");
        QVERIFY(backoffice.start({QStringLiteral("--head-time-limit-ms"), limit, QStringLiteral("--body-time-limit-ms"),
                                  limit, QStringLiteral("--idle-time-limit-ms"), limit}));
        const auto socket = openConnection(portOf(backoffice), sent);
        QByteArray received;
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, socket.get(), [&] {
            if (!dripped.isEmpty() && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(dripped);
            }
        });
        drip.start(50);
        QVERIFY(QTest::qWaitFor(
            [&] {
                received += socket->readAll();
                return socket->state() == QAbstractSocket::UnconnectedState;
            },
            TestWaits::BoundMs));
        QCOMPARE(received.startsWith("HTTP/1.1 200 OK"), answered);
    }

    // Only what a till sends is taken: a host name the server serves, and a JSON body.
    void requestsFromOutsideTheTillsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("host"); // "<port>" stands for the server's port; empty: no Host
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("status");
        const QByteArray json = "application/json";
        QTest::newRow("loopback address") << QByteArray("127.0.0.1:<port>") << json << 200;
        QTest::newRow("loopback name, any case") << QByteArray("LocalHost:<port>") << json << 200;
        QTest::newRow("IPv6 loopback") << QByteArray("[::1]:<port>") << json << 200;
        QTest::newRow("this machine's name") << QHostInfo::localHostName().toLatin1() << json << 200;
        QTest::newRow("a name given at start") << QByteArray("tills.example.:<port>") << json << 200;
        QTest::newRow("JSON with its character set") << QByteArray("127.0.0.1:<port>")
                                                     << QByteArray("Application/JSON; charset=utf-8") << 200;
        QTest::newRow("a rebound name") << QByteArray("attacker.example:<port>") << json << 421;
        QTest::newRow("a served name inside another") << QByteArray("127.0.0.1.attacker.example") << json << 421;
        QTest::newRow("no host") << QByteArray() << json << 421;
        QTest::newRow("plain text, as a form sends") << QByteArray("127.0.0.1:<port>") << QByteArray("text/plain")
                                                     << 415;
        QTest::newRow("form encoded") << QByteArray("127.0.0.1:<port>")
                                      << QByteArray("application/x-www-form-urlencoded") << 415;
        QTest::newRow("no type") << QByteArray("127.0.0.1:<port>") << QByteArray() << 415;
    }
    void requestsFromOutsideTheTillsAreRefused()
    {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, contentType);
        QFETCH(int, status);
        const quint16 port = portOf(m_backoffice);
        host.replace("<port>", QByteArray::number(port));
        const QByteArray headers = (host.isEmpty() ? QByteArray() : "Host: " + host + "\r\n") +
                                   (contentType.isEmpty() ? QByteArray() : "Content-Type: " + contentType + "\r\n");
        QCOMPARE(rawStatus(port, rawPost("/api/login", R"({"login":"1001"})", headers)), status);
    }

    // Every restaurant route needs the restaurant's permission, whatever else the caller holds;
    // a waiter keeps what a waiter's till needs.
    void restaurantRoutesNeedTheRestaurantPermission_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        const QByteArray line = R"({"items":[{"product_id":1,"quantity":1,"price":14.9}]})";
        const QByteArray move = R"({"source_table_id":5,"target_table_id":6})";
        QTest::newRow("floor") << QByteArray("GET") << "restaurant/tables" << QByteArray();
        QTest::newRow("table and menu") << QByteArray("GET") << "restaurant/tables/5" << QByteArray();
        QTest::newRow("save") << QByteArray("POST") << "restaurant/tables/5/save" << line;
        QTest::newRow("kitchen") << QByteArray("POST") << "restaurant/tables/5/kitchen" << QByteArray();
        QTest::newRow("kitchen payloads") << QByteArray("GET") << "restaurant/tables/5/kitchen/payloads" << QByteArray();
        QTest::newRow("kitchen claim") << QByteArray("POST") << "restaurant/tables/5/kitchen/claim" << QByteArray();
        QTest::newRow("claim renewal") << QByteArray("POST") << "restaurant/tables/5/kitchen/claim/renew" << QByteArray();
        QTest::newRow("kitchen release") << QByteArray("POST") << "restaurant/tables/5/kitchen/release" << QByteArray();
        QTest::newRow("kitchen confirmation") << QByteArray("POST") << "restaurant/tables/5/kitchen/confirm"
                                              << QByteArray();
        QTest::newRow("receipt") << QByteArray("GET") << "restaurant/tables/5/receipt-payload" << QByteArray();
        QTest::newRow("checkout") << QByteArray("POST") << "restaurant/tables/5/checkout"
                                  << QByteArray(R"({"payment_method":"cash"})");
        QTest::newRow("checkout at its fallback") << QByteArray("POST") << "restaurant/table/5/checkout"
                                                  << QByteArray(R"({"payment_method":"cash"})");
        QTest::newRow("split") << QByteArray("POST") << "restaurant/tables/5/split"
                               << QByteArray(R"({"target_table_id":6,"items":[]})");
        QTest::newRow("merge") << QByteArray("POST") << "restaurant/tables/merge" << move;
        QTest::newRow("transfer") << QByteArray("POST") << "restaurant/tables/transfer" << move;
        QTest::newRow("card search") << QByteArray("GET") << "restaurant/proximity/search?query=VIP" << QByteArray();
    }
    void restaurantRoutesNeedTheRestaurantPermission()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const QByteArray version = "\"1\"";
        const auto counter = signIn(m_backoffice, QStringLiteral("4001"));
        const Answer refused = request(method, path, body, counter->token(), {{"If-Match", version}});
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.body.at("message"), Json("You do not have the permission view_restaurant_pos."));

        const auto waiter = signIn(m_backoffice, QStringLiteral("2001"));
        const Answer waiters = request(method, path, body, waiter->token(), {{"If-Match", version}});
        QVERIFY2(waiters.status != 0 &&
                     jsonMember(waiters.body, "message").dump().find("view_restaurant_pos") == std::string::npos,
                 waiters.body.dump().c_str());
    }

    // The day's sales and expected cash are report figures: a waiter's till learns whether a
    // shift is open and what it may do, not what the drawer holds.
    void shiftFiguresGoOnlyToStaffWhoSeeReports_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("figures");
        QTest::newRow("waiter") << "2001" << false;
        QTest::newRow("cashier") << "1001" << true;
        QTest::newRow("manager") << "manager@tallyvane.test" << true;
    }
    void shiftFiguresGoOnlyToStaffWhoSeeReports()
    {
        QFETCH(QString, login);
        QFETCH(bool, figures);
        const Json seed = BackofficeProcess::seed();
        const bool manager = login.contains(QLatin1Char('@'));
        const auto caller = signIn(m_backoffice, login,
                                   manager ? std::optional(QString::fromStdString(
                                                 seed.at("users").at(3).at("password").get<std::string>()))
                                           : std::nullopt);
        const Answer status = request("GET", QStringLiteral("pos/shift-status"), {}, caller->token());
        QCOMPARE(status.status, 200);
        QCOMPARE(status.body.at("is_open"), Json(true));
        QVERIFY(status.body.at("permissions").is_object());
        QCOMPARE(status.body.contains("summary"), figures);
        QCOMPARE(status.body.dump().find("expected_cash") != std::string::npos, figures);
    }

    // Only the methods the tills offer: a look-alike would be a line of its own on the Z,
    // outside the expected cash.
    void paymentMethodsAreThoseTheTillsOffer_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        for (const char *offered : {"cash", "card", "ewallet", "bank_transfer", "tng", "duitnow"}) {
            QTest::addRow("%s", offered) << QString::fromLatin1(offered) << 200;
        }
        QTest::newRow("another case") << "Cash" << 200;
        QTest::newRow("zero-width space") << QStringLiteral("cash\u200b") << 422;
        QTest::newRow("Cyrillic a") << QStringLiteral("c\u0430sh") << 422;
        QTest::newRow("Kelvin sign for k") << QStringLiteral("ban\u212a_transfer") << 422;
        QTest::newRow("tab inside") << "ca\tsh" << 422;
        // Whitespace around a method is trimmed like that of any text field: it books as cash.
        QTest::newRow("spaces around") << " cash\t" << 200;
        QTest::newRow("markup") << "<b>cash</b>" << 422;
        QTest::newRow("unknown") << "voucher" << 422;
    }
    void paymentMethodsAreThoseTheTillsOffer()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        const auto cashier = signIn(m_backoffice, QStringLiteral("1001"));
        const Answer sale = request("POST", QStringLiteral("pos/checkout"), shelfSale(method.toStdString()),
                                    cashier->token());
        QCOMPARE(sale.status, status);
        if (status == 200) {
            QCOMPARE(sale.body.at("data").at("payment_method"), Json(method.trimmed().toLower().toStdString()));
        }
    }

    // A manager's correction of a paid invoice is a reversing entry in the open shift, shown on
    // the Z with who, when and why; nothing booked before is changed.
    void correctionsOfPaidInvoicesAreReversingEntries()
    {
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        const Json seed = BackofficeProcess::seed();
        const auto boss = signIn(backoffice, QStringLiteral("manager@tallyvane.test"),
                                 QString::fromStdString(seed.at("users").at(3).at("password").get<std::string>()));
        const Json books = TestAwait::result(boss->api->getInvoices(QString())).body.at("invoices");
        const auto paidBy = [&](const char *method) {
            for (const Json &each : books) {
                if (each.at("status") == "Paid" && each.at("payment_method") == method) {
                    return each;
                }
            }
            return Json();
        };
        const Json earlier = paidBy("bank_transfer");
        QVERIFY(earlier.is_object());
        // With no shift open there is no Z to show the correction on.
        QCOMPARE(statusOf(boss->api->deleteInvoice(earlier.at("id"), QStringLiteral("Entered twice"))), 409);

        QVERIFY(backoffice.openShift(50.0));
        const auto cashier = signIn(backoffice, QStringLiteral("1001"));
        TestAwait::result(cashier->api->checkout(Json::parse(shelfSale("cash", 10).toStdString())));
        const Json sold = TestAwait::result(cashier->api->checkout(Json::parse(shelfSale("cash", 4).toStdString())))
                              .body.at("data");
        QCOMPARE(sold.at("grand_total").get<double>(), 7.8);
        const QList<qint64> line{sold.at("items").at(0).at("id").get<qint64>()};
        // Two of the four units taken back, then an older invoice found to be a duplicate.
        TestAwait::result(boss->api->updateInvoice(sold.at("id"), QString(), 3.9, QStringLiteral("Paid"),
                                                   QStringLiteral("Two bottles returned"), line));
        TestAwait::result(boss->api->deleteInvoice(earlier.at("id"), QStringLiteral("Entered twice")));

        const Json summary = TestAwait::result(cashier->api->getShiftStatus()).body.at("summary");
        const double lost = earlier.at("grand_total").get<double>();
        QCOMPARE(summary.at("cash_sales").get<double>(), 19.5 + 7.8 - 3.9);
        QCOMPARE(summary.at("expected_cash").get<double>(), 50.0 + 19.5 + 7.8 - 3.9);
        QCOMPARE(summary.at("payment_breakdown").at("bank_transfer").get<double>(), -lost);
        QCOMPARE(summary.at("total_sales").get<double>(), std::round((19.5 + 7.8 - 3.9 - lost) * 100) / 100);
        const Json &reversals = summary.at("reversals");
        QCOMPARE(reversals.size(), 2u);
        QCOMPARE(reversals.at(0).at("invoice_number"), sold.at("invoice_number"));
        QCOMPARE(reversals.at(0).at("amount").get<double>(), -3.9);
        QCOMPARE(reversals.at(0).at("payment_method"), Json("cash"));
        QCOMPARE(reversals.at(0).at("reason"), Json("Two bottles returned"));
        QCOMPARE(reversals.at(1).at("invoice_number"), earlier.at("invoice_number"));
        QCOMPARE(reversals.at(1).at("amount").get<double>(), -lost);
        QCOMPARE(reversals.at(1).at("reason"), Json("Entered twice"));
        for (const Json &reversal : reversals) {
            QCOMPARE(reversal.at("by"), seed.at("users").at(3).at("name"));
            QVERIFY(QDateTime::fromString(QString::fromStdString(reversal.at("at").get<std::string>()), Qt::ISODate)
                        .isValid());
        }
        // A correction that changes no money books nothing.
        TestAwait::result(boss->api->updateInvoice(sold.at("id"), QStringLiteral("Walk-in"), 3.9, QStringLiteral("Paid"),
                                                   QStringLiteral("Named the buyer"), line));
        QCOMPARE(TestAwait::result(cashier->api->getShiftStatus()).body.at("summary").at("reversals").size(), 2u);
    }

    // Above the business's limit (20 % in the demo) a discount is a manager's; above the bill it
    // is no one's.
    void discountsHaveALimit_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("grandTotal"); // of ten units, RM 19.50
        QTest::newRow("cashier, at the limit") << false << "percent" << 20.0 << 200 << 15.6;
        QTest::newRow("cashier, fixed at the limit") << false << "fixed" << 3.9 << 200 << 15.6;
        QTest::newRow("cashier, just above") << false << "percent" << 20.5 << 403 << 0.0;
        QTest::newRow("cashier, fixed just above") << false << "fixed" << 3.91 << 403 << 0.0;
        QTest::newRow("cashier, all of it") << false << "percent" << 100.0 << 403 << 0.0;
        QTest::newRow("cashier, more than all") << false << "percent" << 250.0 << 422 << 0.0;
        QTest::newRow("manager, above the limit") << true << "percentage" << 50.0 << 200 << 9.75;
        QTest::newRow("manager, all of it") << true << "fixed" << 19.5 << 200 << 0.0;
        QTest::newRow("manager, more than all") << true << "percent" << 250.0 << 422 << 0.0;
        QTest::newRow("manager, more than the bill") << true << "fixed" << 999999.0 << 422 << 0.0;
    }
    void discountsHaveALimit()
    {
        QFETCH(bool, manager);
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(int, status);
        QFETCH(double, grandTotal);
        const Json seed = BackofficeProcess::seed();
        const auto seller = manager ? signIn(m_backoffice, QStringLiteral("manager@tallyvane.test"),
                                             QString::fromStdString(seed.at("users").at(3).at("password").get<std::string>()))
                                    : signIn(m_backoffice, QStringLiteral("1001"));
        const Answer sale =
            request("POST", QStringLiteral("pos/checkout"),
                    shelfSale("cash", 10, {{"discount_type", type.toStdString()}, {"discount_value", value}}),
                    seller->token());
        QCOMPARE(sale.status, status);
        if (status == 200) {
            QCOMPARE(sale.body.at("data").at("grand_total").get<double>(), grandTotal);
        }
    }

    // A printer takes a job up to its cap, and refuses (closes on) one that goes past it,
    // keeping nothing of it.
    void printerJobsHaveACap_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("printed");
        QTest::newRow("at the cap") << PrintJobReader::MaxJobBytes << true;
        QTest::newRow("past the cap") << PrintJobReader::MaxJobBytes + 1 << false;
    }
    void printerJobsHaveACap()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, printed);
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        const auto socket = openConnection(backoffice.printerPort(QStringLiteral("Kitchen")));
        QVERIFY(socket->state() == QAbstractSocket::ConnectedState);
        socket->write(QByteArray("\x1b@") + QByteArray(size - 2, 'x'));
        const bool sent = QTest::qWaitFor(
            [&] { return socket->bytesToWrite() == 0 || socket->state() != QAbstractSocket::ConnectedState; },
            TestWaits::BoundMs);
        QVERIFY(sent);
        if (printed) {
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
            socket->disconnectFromHost();
            QTRY_COMPARE(backoffice.printedDirectory().entryList({QStringLiteral("kitchen-*.bin")}, QDir::Files).size(),
                         1);
            return;
        }
        QVERIFY(closedByServer(*socket));
        // Whatever it would have kept is kept by now: the next job, sent after it, prints.
        const auto next = openConnection(backoffice.printerPort(QStringLiteral("Kitchen")), "\x1b@next\n");
        next->disconnectFromHost();
        QTRY_COMPARE(backoffice.printedDirectory().entryList({QStringLiteral("kitchen-*.bin")}, QDir::Files).size(), 1);
        QFile kept(backoffice.printedDirectory().filePath(
            backoffice.printedDirectory().entryList({QStringLiteral("kitchen-*.bin")}, QDir::Files).at(0)));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("\x1b@next\n"));
    }

    // Started by hand in a folder anyone may read, or on books left readable, the server makes
    // the folder, its books and its printed jobs its user's alone.
    void dataIsTheServersUsersAlone_data()
    {
        QTest::addColumn<bool>("restarted"); // on books made readable while it was stopped
        QTest::newRow("a new folder") << false;
        QTest::newRow("readable books") << true;
    }
    void dataIsTheServersUsersAlone()
    {
        QFETCH(bool, restarted);
        BackofficeProcess backoffice;
        const QDir data(backoffice.dataDirectory());
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther;
        const auto openFolder = readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(data.path(), openFolder));
        QVERIFY(backoffice.start());
        if (restarted) {
            backoffice.kill();
            QVERIFY(QFile::setPermissions(data.filePath(QStringLiteral("backoffice.db")), readable));
            QVERIFY(QFile::setPermissions(data.path(), openFolder));
            QVERIFY(backoffice.restart());
        }
        const auto job = openConnection(backoffice.printerPort(QStringLiteral("Kitchen")), "\x1b@ticket\n");
        job->disconnectFromHost();
        QTRY_VERIFY(!backoffice.printedDirectory().entryList(QDir::Files).isEmpty());

        // The user's own bits are Qt's view of the same owner bits.
        const auto mode = [](const QString &path) {
            return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        const auto folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const auto file = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QCOMPARE(mode(data.path()), folder);
        QCOMPARE(mode(backoffice.printedDirectory().path()), folder);
        QVERIFY(data.exists(QStringLiteral("backoffice.db")));
        for (const QString &name : data.entryList(QDir::Files)) {
            QCOMPARE(mode(data.filePath(name)), file);
        }
        for (const QString &name : backoffice.printedDirectory().entryList(QDir::Files)) {
            QCOMPARE(mode(backoffice.printedDirectory().filePath(name)), file);
        }
    }

    // A limit that is not a whole number from 1 stops the start, naming its option.
    void limitOptionErrorsStopTheStart_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        QTest::newRow("no time for heads") << "--head-time-limit-ms" << "0";
        QTest::newRow("a word for bodies") << "--body-time-limit-ms" << "soon";
        QTest::newRow("negative idle time") << "--idle-time-limit-ms" << "-5";
        QTest::newRow("no connections") << "--max-connections" << "0";
        QTest::newRow("a fraction per address") << "--max-connections-per-address" << "1.5";
    }
    void limitOptionErrorsStopTheStart()
    {
        QFETCH(QString, option);
        QFETCH(QString, value);
        QTemporaryDir data;
        QProcess backoffice;
        backoffice.start(QStringLiteral(TALLYVANE_BACKOFFICE_EXECUTABLE),
                         {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path(), option,
                          value});
        QVERIFY(backoffice.waitForFinished(TestWaits::BoundMs));
        QCOMPARE(backoffice.exitStatus(), QProcess::NormalExit);
        QCOMPARE(backoffice.exitCode(), 2);
        const QString error = QString::fromUtf8(backoffice.readAllStandardError());
        QVERIFY2(error.startsWith(option) && error.contains(QStringLiteral("whole number")), qPrintable(error));
        QVERIFY(!backoffice.readAllStandardOutput().contains("Listening on"));
    }

    // The unit leaves the server the descriptors its connection cap counts on.
    void serviceUnitAllowsTheConnectionCap()
    {
        QFile unit(QStringLiteral(TALLYVANE_BACKOFFICE_SERVICE));
        QVERIFY(unit.open(QIODevice::ReadOnly));
        static const QRegularExpression limit(QStringLiteral("^LimitNOFILE=(\\d+)$"),
                                              QRegularExpression::MultilineOption);
        const auto match = limit.match(QString::fromUtf8(unit.readAll()));
        QVERIFY(match.hasMatch());
        QVERIFY(match.captured(1).toInt() >= ConnectionLimits::Settings{}.total + ConnectionLimits::ReservedDescriptors);
    }
};

QTEST_GUILESS_MAIN(TestBackofficeHardening)
#include "test_backoffice_hardening.moc"
