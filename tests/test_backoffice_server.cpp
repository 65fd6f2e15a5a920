// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "backoffice_process.h"
#include "version_read.h"
#include "signed_in_terminal.h"
#include "core/errors.h"
#include "core/money.h"
#include "fake_secure_store.h"
#include "json_compare.h"
#include "screens/table/settle_dialog_state.h"
#include "services/api_service.h"
#include "waits.h"

#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// What came back from one call. Status 0 stands for no HTTP answer, either because requestTo ran
// out of time or because the error carried no status, so a comparison with any real status fails.
struct Answer
{
    int status = 0;
    Json body;
    QByteArray retryAfter; // the Retry-After header, if any
};

// The status and body of a terminal's call, refused or not.
Answer answerOf(QCoro::Task<HttpReply> task)
{
    // Turns the client's exception back into a value, so that a test can compare refusals and
    // successes alike. A success is reported as 200, since the reply is returned without an error.
    // Both paths leave retryAfter empty; tests that need that header go through requestTo.
    try {
        return {200, TestAwait::result(std::move(task)).body};
    } catch (const HttpError &error) {
        return {error.status().value_or(0), error.body()};
    }
}

// Builds one entry of a table save from a seeded product. The price is the catalogue's own; a test
// that wants to send another price writes its entry by hand.
Json line(const Json &product, int quantity, const char *note = "")
{
    return {{"product_id", product.at("id")}, {"quantity", quantity}, {"price", product.at("price")}, {"note", note}};
}

// Each test works on tables of its own, so that the tests do not depend on their order.
enum Table : qint64 {
    // The values are the table ids the server knows, and some checks spell them out. This one has
    // to stay 2 as long as the kitchen test looks for "Table T2" on its ticket.
    KitchenTable = 2,
    // The settlement test expects "T4" as the table's name on the invoice, so the two change
    // together.
    SettledTable = 4,
    // The rows of refusedRequests write 9, 11 and 14 straight into their paths and bodies. They
    // match BusyTable, OtherBusyTable and EmptyTable, and a new number here means changing those
    // rows as well.
    BusyTable = 9,
    ShiftTable = 10,
    OtherBusyTable = 11,
    ReplayedTable = 12,
    FiguresTable = 13,
    EmptyTable = 14,
    PricedTable = 3,
    SettlerTable = 6,
    // Shared by two tests, the one on older versions and the one on kitchen steps. Each therefore
    // empties it before it ends.
    VersionedTable = 7,
    VersionedTargetTable = 8,
};

// The sale of one product at the counter, paid in cash with enough tendered.
QByteArray counterSale(qint64 productId, int quantity = 1)
{
    // No price is sent, as the server takes it from its catalogue. The tender of 1000 is far above
    // the products sold this way, so a refusal in a test has some other cause than too little
    // money.
    return QByteArray::fromStdString(
        Json{{"payment_method", "cash"}, {"tender_amount", 1000}, {"items", {{{"id", productId}, {"quantity", quantity}}}}}
            .dump());
}

// A table save of one line per entry: (product id, price sent).
QByteArray tableSave(int lines, qint64 productId, const char *price, const char *quantity = "1")
{
    // The JSON is put together as text so that price and quantity reach the server exactly as
    // written, even where no sensible client would send them. For example, tableSave(1, 14,
    // "1e308", "10") gives {"items":[{"product_id":14,"quantity":10,"price":1e308}]}.
    QByteArrayList items;
    for (int i = 0; i < lines; ++i) {
        items << QByteArray(R"({"product_id":)") + QByteArray::number(productId) + R"(,"quantity":)" + quantity +
                     R"(,"price":)" + price + "}";
    }
    return R"({"items":[)" + items.join(',') + "]}";
}

// Units ordered per dish name, from a table's cart or an invoice's items.
using Units = QMap<QString, qint64>;

// Adds up the quantities of lines with the same name, so a comparison does not depend on the order
// of the lines or on how the units are spread over them. Two lines of 1 and 2 of one dish compare
// equal to a single line of 3. Invoice items carry the name under "product_name", which is why the
// key can be given.
Units unitsByName(const Json &lines, const char *nameKey = "name")
{
    Units units;
    for (const Json &line : lines) {
        units[QString::fromStdString(line.at(nameKey).get<std::string>())] += line.at("quantity").get<qint64>();
    }
    return units;
}

QString nameOf(const Json &product)
{
    return QString::fromStdString(product.at("name").get<std::string>());
}

// The restaurant routes terminals also reach at a fallback address.
enum class TableRoute { Checkout, Split, Merge, Transfer };
// Where a call goes: a route's primary address, its fallback, or through the terminal's own
// client, which tries them in turn.
enum class Address { Primary, Fallback, TerminalChain };

// Has to equal a whole start-up line of the server, since the test looks it up in a list of lines
// and not within a text.
const QString FallbackPathsNote =
    QStringLiteral("Fallback paths only: checkout, split, merge and transfer answer 404 at their primary paths");

// Both addresses take the same body, so one test can send it to either and expect the same effect.
struct RouteCall
{
    QString primary;
    QString fallback;
    Json body;
};

// Each route from table 1 to table 2; a split moves 2 units of the line lineId.
RouteCall routeCall(TableRoute route, qint64 lineId)
{
    // Merge and transfer name both tables in the body. Checkout and split carry the source table
    // in the path instead, so their bodies hold at most the target.
    const Json move = {{"source_table_id", 1}, {"target_table_id", 2}};
    switch (route) {
    case TableRoute::Checkout:
        return {QStringLiteral("restaurant/tables/1/checkout"), QStringLiteral("restaurant/table/1/checkout"),
                Json{{"payment_method", "ewallet"}}};
    case TableRoute::Split:
        // Two of the three units on the line move, which leaves one behind. The test's expected
        // figures follow from that.
        return {QStringLiteral("restaurant/tables/1/split"), QStringLiteral("restaurant/table/1/split"),
                Json{{"target_table_id", 2}, {"items", {{{"id", lineId}, {"quantity", 2}}}}}};
    case TableRoute::Merge:
        return {QStringLiteral("restaurant/tables/merge"), QStringLiteral("restaurant/merge"), move};
    case TableRoute::Transfer:
        return {QStringLiteral("restaurant/tables/transfer"), QStringLiteral("restaurant/transfer"), move};
    }
    // Not reached for any of the four routes. It gives the function a value to return after the
    // switch.
    return {};
}

// Makes the same call through the terminal's client, which falls back to the second address by
// itself. This is a plain function that hands on the client's task. Each write names the version
// of the table it has just read, as a till does.
QCoro::Task<HttpReply> terminalCall(ApiService &api, TableRoute route, Json body)
{
    switch (route) {
    case TableRoute::Checkout:
        return api.checkoutRestaurantTable(1, std::move(body), versionRead(api, 1));
    case TableRoute::Split:
        return api.splitRestaurantBill(1, std::move(body), versionRead(api, 1));
    case TableRoute::Merge:
        // The body is not moved here, because versionRead needs it within the same call to find
        // out which table is meant.
        return api.mergeRestaurantTables(body, versionRead(api, body));
    case TableRoute::Transfer:
        // Leaves the switch for the return below it, so that the function ends in a return for
        // every route.
        break;
    }
    return api.transferRestaurantTable(body, versionRead(api, body));
}

// What a printer does with a job, as seen from a terminal.
enum class PrinterBehaviour { Prints, Refuses, Stalls };

// One option with its value. Two of these can be joined with + to set faults on two printers at
// once.
QStringList printerFault(const char *value)
{
    return {QStringLiteral("--printer-fault"), QString::fromLatin1(value)};
}

// A job far larger than the socket buffers take in while nobody reads, with the sender's own
// buffer kept small (startWriting): a printer that stalls cannot swallow it.
QByteArray largeJob()
{
    // One line is 37 bytes, so the job is about 4 MB. It opens with ESC @, as a real ticket does.
    return QByteArray("\x1b@") + QByteArray("Stall probe: a line of a long ticket\n").repeated(110000);
}

// How long a write to a stalled printer is watched not to complete; a printer that reads
// takes the whole job in milliseconds.
constexpr int StallWatch = 1000;

} // namespace

// The rules of the stand-in back office, checked over HTTP against the built server.
class TestBackofficeServer : public QObject
{
    Q_OBJECT

    BackofficeProcess m_backoffice;
    // Used for the raw requests only. The terminals' own calls go through their ApiService.
    QNetworkAccessManager m_network;
    Json m_seed;
    qint64 m_lapseAfter = 0; // when the last claim taken has lapsed, in seconds since the epoch

    // The index is the product's place in the seed's list, counted from 0, and not its id. Tests
    // read the id from the entry. The reference points into m_seed, which is filled once in
    // initTestCase.
    const Json &product(int index) const { return m_seed.at("products").at(index); }
    // Picked by its place among the seed's users, so the order of that list matters. The e-mail,
    // the password and the name expected in invoice histories are all read from this entry.
    const Json &manager() const { return m_seed.at("users").at(3); }
    QString managerEmail() const { return QString::fromStdString(manager().at("email").get<std::string>()); }
    QString managerPassword() const { return QString::fromStdString(manager().at("password").get<std::string>()); }

    // Signs in to the shared server. Tests that run a server of their own call signInTo directly.
    std::unique_ptr<Terminal> signIn(const QString &login, std::optional<QString> password = std::nullopt)
    {
        return signInTo(m_backoffice, login, std::move(password));
    }

    // Each terminal names itself as its own till would; one name may be given to two users.
    static std::unique_ptr<Terminal> signInTo(const BackofficeProcess &backoffice, const QString &login,
                                              std::optional<QString> password = std::nullopt,
                                              std::optional<QString> terminalId = std::nullopt)
    {
        // Counts over the whole run, so two terminals made without a name of their own do not
        // share one: "terminal-1", "terminal-2" and so on. The kitchen claims depend on such names
        // to tell terminals apart.
        static int terminals = 0;
        auto terminal = std::make_unique<Terminal>();
        // The client is built over the store inside the same Terminal, so the Terminal has to
        // exist first and the two stay together as long as the test uses them.
        terminal->api = std::make_unique<ApiService>(
            terminal->store, ApiConfig{.builtInBaseUrl = backoffice.apiUrl() + "/",
                                       .terminalId = terminalId.value_or(QStringLiteral("terminal-%1").arg(++terminals))});
        // The client finishes its own start before the first call is made with it.
        TestAwait::result(terminal->api->waitInit());
        const HttpReply reply = TestAwait::result(terminal->api->login(login, std::move(password)));
        // From here on the client's calls carry this token. The login itself only hands it over.
        TestAwait::result(terminal->api->saveToken(QString::fromStdString(reply.body.at("token").get<std::string>())));
        return terminal;
    }

    // For requests that the terminal's client would not make: broken bodies, unknown paths,
    // missing tokens. It goes to the shared server.
    Answer request(const QByteArray &method, const QString &path, const QByteArray &body, const QString &token,
                   const QByteArray &idempotencyKey = {})
    {
        return requestTo(m_backoffice, method, path, body, token, idempotencyKey);
    }

    Answer requestTo(const BackofficeProcess &backoffice, const QByteArray &method, const QString &path,
                     const QByteArray &body, const QString &token, const QByteArray &idempotencyKey = {},
                     const QByteArray &ifMatch = {})
    {
        // Builds the request by hand, with the path appended as given, so a query string may be
        // part of it. A token, key or version that is empty leaves its header out altogether,
        // which is how a test sends a request without one.
        QNetworkRequest request(QUrl(backoffice.apiUrl() + QLatin1Char('/') + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        }
        if (!idempotencyKey.isEmpty()) {
            request.setRawHeader("Idempotency-Key", idempotencyKey);
        }
        if (!ifMatch.isEmpty()) {
            request.setRawHeader("If-Match", ifMatch);
        }
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        // Waits with the event loop running, since the reply arrives through it. When time runs
        // out, the default Answer goes back with status 0 and the unfinished reply is deleted with
        // its pointer.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, TestWaits::BoundMs)) {
            return {};
        }
        const QByteArray bytes = reply->readAll();
        // Parsing is told not to throw. A body that is not JSON gives a discarded value, and the
        // status can still be compared.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false),
                reply->rawHeader("Retry-After")};
    }

    Json invoices(Terminal &terminal)
    {
        // An empty search asks for the whole list. Tests take at(0) as the invoice issued last and
        // confirm that by comparing its id with the one in the settlement's reply.
        return TestAwait::result(terminal.api->getInvoices(QString())).body.at("invoices");
    }

    // Looks the table up in the floor plan, where its status and open total are shown. An unknown
    // id gives a null Json, so the at() that follows throws.
    Json floorTable(Terminal &terminal, qint64 id)
    {
        const HttpReply floor = TestAwait::result(terminal.api->getRestaurantTables());
        for (const Json &table : floor.body.at("data")) {
            if (table.at("id") == id) {
                return table;
            }
        }
        return nullptr;
    }

    Json tableDetails(Terminal &terminal, qint64 tableId)
    {
        return TestAwait::result(terminal.api->getRestaurantTableDetails(tableId)).body.at("data");
    }

    // The lines now open on the table. In an entry "id" is the product's id while
    // "invoice_item_id" names the line itself, and a split needs the latter.
    Json cart(Terminal &terminal, qint64 tableId) { return tableDetails(terminal, tableId).at("cart"); }

    // As a till saves: with the version of the table it read.
    void save(Terminal &terminal, qint64 tableId, Json lines, std::optional<QString> card = std::nullopt)
    {
        // Reading the version right before the save lets it go through whatever earlier steps did
        // to the table. The lines sent replace the whole cart, so an empty array clears the table,
        // and several tests end that way.
        const QByteArray read = TestAwait::result(terminal.api->getRestaurantTableDetails(tableId)).etag;
        const HttpReply reply =
            TestAwait::result(terminal.api->saveRestaurantOrder(tableId, std::move(lines), card, std::nullopt, read));
        QCOMPARE(reply.body.at("success"), Json(true));
    }

    // One value read from the shared server's database file, as its owner would.
    QVariant booksValue(const QString &sql) const
    {
        // An invalid QVariant comes back when the file does not open, the query fails or no row is
        // found, and the caller's comparison then fails.
        QVariant value;
        {
            // The connection and the query end with this block. Both have to be gone when
            // removeDatabase is called, or Qt reports the connection as still in use.
            QSqlDatabase books = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("books"));
            books.setDatabaseName(QDir(m_backoffice.dataDirectory()).filePath(QStringLiteral("backoffice.db")));
            // Read-only, because the server is running on the same file.
            books.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlQuery query(books);
            if (books.open() && query.exec(sql) && query.next()) {
                value = query.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("books"));
        return value;
    }

    QStringList printed(const QString &pattern) const { return printedBy(m_backoffice, pattern); }

    static QStringList printedBy(const BackofficeProcess &backoffice, const QString &pattern)
    {
        // Sorted by name, so first() and last() mean the first and last name, and the names of
        // files come back without their directory.
        return backoffice.printedDirectory().entryList({pattern}, QDir::Files, QDir::Name);
    }

    // The testing route, as a signed-in cashier.
    int setPrinterFault(const BackofficeProcess &backoffice, const QByteArray &change)
    {
        // Signs in on its own because the route needs a valid token. The status is returned
        // unchecked, as one test expects 404 where the route is not served.
        const auto cashier = signInTo(backoffice, QStringLiteral("1001"));
        return requestTo(backoffice, "POST", QStringLiteral("test/printer-fault"), change, cashier->token()).status;
    }

    // A connection to a printer's port, once it is made or has failed.
    static std::unique_ptr<QTcpSocket> connectToPrinter(quint16 port)
    {
        // Both spies are in place before the connection is asked for, so neither outcome can be
        // missed. The socket is returned in either case, and the caller reads state() or error()
        // to learn which one it was.
        auto socket = std::make_unique<QTcpSocket>();
        QSignalSpy connected(socket.get(), &QTcpSocket::connected);
        QSignalSpy failed(socket.get(), &QTcpSocket::errorOccurred);
        socket->connectToHost(QHostAddress::LocalHost, port);
        QTest::qWaitFor([&] { return !connected.isEmpty() || !failed.isEmpty(); }, TestWaits::BoundMs);
        return socket;
    }

    static void startWriting(QTcpSocket &socket, const QByteArray &job)
    {
        // With a small send buffer, what the printer does not read stays in the socket's own
        // queue. There bytesToWrite() still counts it, and that is what written() looks at.
        socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        socket.write(job);
    }

    // True once the socket has passed on the whole job. It waits with the event loop running,
    // because the socket writes from there, and serves both ways: to see a job go through, or to
    // see that it does not within the time given.
    static bool written(QTcpSocket &socket, int timeout)
    {
        return QTest::qWaitFor([&] { return socket.bytesToWrite() == 0; }, timeout);
    }

    // The raw bytes of the first job printed, by name. It is empty when nothing was printed or the
    // file cannot be read. Callers wait for a .txt file before they ask.
    static QByteArray printedJob(const BackofficeProcess &backoffice)
    {
        QFile raw(backoffice.printedDirectory().filePath(printedBy(backoffice, QStringLiteral("*.bin")).value(0)));
        return raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
    }

    QString printedText(const QString &file) const
    {
        QFile text(m_backoffice.printedDirectory().filePath(file));
        return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
    }

    // Sends a print payload the way a terminal does: one connection, the bytes, close.
    static bool sendToPrinter(const Json &payload)
    {
        // Follows a payload by its own address and port, so it also proves that these lead to a
        // listening printer. False means that the connection, the write or the close did not
        // finish in time.
        QTcpSocket socket;
        socket.connectToHost(QString::fromStdString(payload.at("ip").get<std::string>()),
                             payload.at("port").get<quint16>());
        if (!socket.waitForConnected(TestWaits::BoundMs)) {
            return false;
        }
        socket.write(QByteArray::fromBase64(QByteArray::fromStdString(payload.at("data_base64").get<std::string>())));
        if (!socket.waitForBytesWritten(TestWaits::BoundMs)) {
            return false;
        }
        socket.disconnectFromHost();
        // The socket may already be closed when disconnectFromHost returns. waitForDisconnected
        // gives false on an unconnected socket, so the state is looked at first.
        return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(TestWaits::BoundMs);
    }

    // Line breaks and printable characters only. A printer command that slipped into the text form
    // of a ticket would show up as a control character and make this false.
    static bool readable(const QString &text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char('\n') || c.isPrint(); });
    }

private Q_SLOTS:
    // One server serves most of the tests, with its shift open so that sales go through. Tests
    // that need other start options, a closed shift or a clean record run a server of their own.
    void initTestCase()
    {
        QVERIFY(m_backoffice.start());
        QVERIFY(m_backoffice.openShift());
        m_seed = BackofficeProcess::seed();
        QVERIFY(m_seed.is_object());
    }

    // The token column names a case and not a token: "none" and "unknown" need no sign-in, "valid"
    // signs in, and "revoked" signs in and out again. The real value is made in the test, as it
    // exists only at run time.
    void requestsNeedAValidToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::newRow("floor without a token") << QByteArray("GET") << "restaurant/tables" << "none" << 401;
        QTest::newRow("floor with a valid token") << QByteArray("GET") << "restaurant/tables" << "valid" << 200;
        QTest::newRow("invoices with an unknown token") << QByteArray("GET") << "invoices?search=" << "unknown" << 401;
        QTest::newRow("sale with a revoked token") << QByteArray("POST") << "pos/checkout" << "revoked" << 401;
        QTest::newRow("shift with a revoked token") << QByteArray("GET") << "pos/shift-status" << "revoked" << 401;
        QTest::newRow("logout without a token") << QByteArray("POST") << "logout" << "none" << 401;
        // A terminal has to find its business before anyone can sign in, so this route answers
        // without a token.
        QTest::newRow("resolver needs none") << QByteArray("GET") << "pos/resolve/DEMO" << "none" << 200;
        QTest::newRow("printer fault without a token") << QByteArray("POST") << "test/printer-fault" << "none" << 401;
    }
    void requestsNeedAValidToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, token);
        QFETCH(int, status);
        QString bearer;
        if (token == QLatin1String("valid") || token == QLatin1String("revoked")) {
            const auto cashier = signIn(QStringLiteral("1001"));
            bearer = cashier->token();
            if (token == QLatin1String("revoked")) {
                // Logging out ends the token on the server, while the copy in bearer stays as it
                // was.
                TestAwait::result(cashier->api->logout());
            }
        } else if (token == QLatin1String("unknown")) {
            // As long as a real token, 64 characters, so that it is refused for being unknown and
            // not for its length.
            bearer = QString(64, QLatin1Char('a'));
        }
        // The same body goes out with each row, though only the sale has a use for it. It is a
        // complete sale, so nothing but the token gives the server cause to refuse.
        const Json sale = {{"payment_method", "cash"}, {"items", {{{"id", 1}, {"quantity", 1}}}}};
        const Answer answer = request(method, path, QByteArray::fromStdString(sale.dump()), bearer);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.at("success"), Json(status == 200));
    }

    // An empty password means that none is sent. The held permission is looked at for accepted
    // sign-ins only, so refused rows leave it empty.
    void staffSignInByStaffIdOrEmailAndPassword_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("heldPermission");
        QTest::newRow("cashier by staff ID") << "1001" << "" << 200 << "view_pos";
        QTest::newRow("waiter by staff ID") << "2001" << "" << 200 << "view_restaurant_pos";
        QTest::newRow("manager by e-mail") << managerEmail() << managerPassword() << 200 << "delete_invoices";
        // The address is matched without regard to case, while the password is sent as it is.
        QTest::newRow("e-mail in capitals") << managerEmail().toUpper() << managerPassword() << 200 << "delete_clients";
        QTest::newRow("wrong password") << managerEmail() << managerPassword() + "x" << 401 << "";
        QTest::newRow("e-mail without password") << managerEmail() << "" << 401 << "";
        QTest::newRow("unknown staff ID") << "9999" << "" << 401 << "";
    }
    void staffSignInByStaffIdOrEmailAndPassword()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, heldPermission);
        // Uses a client of its own instead of signIn, which expects the sign-in to succeed and
        // would not let a refusal be examined.
        FakeSecureStore store;
        ApiService api(store, ApiConfig{.builtInBaseUrl = m_backoffice.apiUrl() + "/"});
        TestAwait::result(api.waitInit());
        const std::optional<QString> typed = password.isEmpty() ? std::nullopt : std::optional<QString>(password);
        Json first;
        try {
            first = TestAwait::result(api.login(login, typed)).body;
        } catch (const HttpError &error) {
            // Refused rows end here. A row that expects 200 fails on this line, because the
            // error's status differs.
            QCOMPARE(error.status(), std::optional<int>(status));
            QCOMPARE(error.body().at("success"), Json(false));
            return;
        }
        // Reached only when the sign-in was accepted, so a row that expected a refusal fails here.
        QCOMPARE(200, status);
        const Json second = TestAwait::result(api.login(login, typed)).body;
        QCOMPARE(first.at("token").get<std::string>().size(), 64u);
        // A second sign-in gets a token of its own, so logging out on one terminal need not end
        // the other's session.
        QVERIFY(first.at("token") != second.at("token"));
        const Json &permissions = first.at("user").at("permissions");
        // One permission typical of the role is enough to show that the list belongs to the right
        // user.
        QVERIFY(std::find(permissions.begin(), permissions.end(), Json(heldPermission.toStdString())) != permissions.end());
    }

    // The shop's shelves (categories without a kitchen department) are sold at the counter,
    // which pulls the whole catalogue, and stay off the tables' menu.
    void shopShelvesAreSoldAtTheCounterOnly()
    {
        const auto cashier = signIn(QStringLiteral("1001"));
        Json menuCategories = Json::array();
        Json shelves = Json::array();
        for (const Json &category : m_seed.at("categories")) {
            (category.contains("department") ? menuCategories : shelves).push_back(category.at("id"));
        }
        // True for a product whose category is one of the shelves. It refers to the list filled
        // above, so it must not be used before that loop is done.
        const auto onShelf = [&shelves](const Json &each) {
            return std::find(shelves.begin(), shelves.end(), each.at("product_category_id")) != shelves.end();
        };
        // Without any shelf in the seed, the checks on what the menu leaves out would pass while
        // proving nothing.
        QVERIFY(!shelves.empty());
        // Keeps the order of the list, so the comparisons below check the order of the categories
        // as well as which ones are there.
        const auto idsOf = [](const Json &list) {
            Json ids = Json::array();
            for (const Json &entry : list) {
                ids.push_back(entry.at("id"));
            }
            return ids;
        };

        QCOMPARE(idsOf(TestAwait::result(cashier->api->getRestaurantCategories()).body.at("data")), menuCategories);
        // The details of any table carry the menu along with the cart, so the first table on the
        // floor will do.
        const qint64 table = TestAwait::result(cashier->api->getRestaurantTables()).body.at("data").at(0).at("id").get<qint64>();
        const Json menu = tableDetails(*cashier, table);
        QCOMPARE(idsOf(menu.at("categories")), menuCategories);
        QVERIFY(std::none_of(menu.at("products").begin(), menu.at("products").end(), onShelf));

        // The counter's catalogue: everything, shelves with items sold out among it.
        const Json catalogue = TestAwait::result(cashier->api->getProducts()).body.at("data");
        QCOMPARE(catalogue.size(), m_seed.at("products").size());
        // The catalogue is exactly the menu plus the shelf products, so nothing is missing from
        // either and nothing is counted twice.
        QCOMPARE(catalogue.size(), menu.at("products").size() + std::count_if(catalogue.begin(), catalogue.end(), onShelf));
        // A shelf product with no stock left is still in the list. The counter's catalogue does
        // not hide what is sold out.
        QVERIFY(std::any_of(catalogue.begin(), catalogue.end(),
                            [&](const Json &each) { return onShelf(each) && each.at("stock_quantity") == 0; }));
    }

    void repeatedIdempotencyKeyGetsTheFirstReplyAndRecordsNothing()
    {
        const auto cashier = signIn(QStringLiteral("1001"));
        Json sale = {{"phone", nullptr},     {"email", nullptr},         {"payment_method", "cash"},
                     {"tender_amount", 10.0}, {"send_receipt", false},     {"discount_type", "fixed"},
                     {"discount_value", 0},   {"items", {{{"id", product(20).at("id")}, {"quantity", 2}}}}};
        // The server is shared, so the tests count from here and compare the growth, not a fixed
        // number.
        const std::size_t before = invoices(*cashier).size();

        const HttpReply first = TestAwait::result(cashier->api->checkout(sale, QStringLiteral("till-7:orders:1:checkout")));
        // Same key and same body, as when a till did not hear the first answer. The stored reply
        // comes back and the number of invoices grows by one for both calls together.
        const HttpReply repeat = TestAwait::result(cashier->api->checkout(sale, QStringLiteral("till-7:orders:1:checkout")));
        QCOMPARE(repeat.body, first.body);
        QCOMPARE(invoices(*cashier).size(), before + 1);

        // The key of one sale never answers for another.
        Json other = sale;
        other["items"][0]["quantity"] = 3;
        // The key is known, but the body differs in its quantity, 3 for 2. The server refuses with
        // 422 where it could have returned the first sale's reply.
        QCOMPARE(statusOf(cashier->api->checkout(other, QStringLiteral("till-7:orders:1:checkout"))), 422);
        QCOMPARE(invoices(*cashier).size(), before + 1);

        // A refused write does not use up its key.
        Json unknownProduct = sale;
        // The second key is first used with a product that does not exist and then with the good
        // sale. The refusal is not stored under the key, so the good sale is booked, and the total
        // ends at two above the start.
        unknownProduct["items"][0]["id"] = 99999;
        QCOMPARE(statusOf(cashier->api->checkout(unknownProduct, QStringLiteral("till-7:orders:2:checkout"))), 422);
        QCOMPARE(statusOf(cashier->api->checkout(sale, QStringLiteral("till-7:orders:2:checkout"))), 200);
        QCOMPARE(invoices(*cashier).size(), before + 2);
    }

    void repeatedKitchenCallPrintsOnce()
    {
        const auto waiter = signIn(QStringLiteral("2001"));
        // A fresh unsent line, since a table with nothing new for the kitchen would give no ticket
        // to count.
        save(*waiter, ReplayedTable, Json::array({line(product(1), 1)}));
        const qsizetype ticketsBefore = printed(QStringLiteral("kitchen-*.txt")).size();
        const HttpReply first = TestAwait::result(
            waiter->api->sendRestaurantToKitchen(ReplayedTable, QStringLiteral("till-7:pending:5:kitchen")));
        // The repeat falls after the line has been marked sent. It still gets the first reply,
        // because the key is what decides and not the state of the table.
        const HttpReply repeat = TestAwait::result(
            waiter->api->sendRestaurantToKitchen(ReplayedTable, QStringLiteral("till-7:pending:5:kitchen")));
        QCOMPARE(repeat.body, first.body);
        // Both calls together left one ticket, so the repeat was answered without printing.
        QCOMPARE(printed(QStringLiteral("kitchen-*.txt")).size(), ticketsBefore + 1);
        QCOMPARE(cart(*waiter, ReplayedTable).at(0).at("sent"), Json(true));
    }

    // Every write to a table moves its version; a write based on an older one changes nothing.
    void writesBasedOnAnOlderVersionAreRefused_data()
    {
        // One row for each kind of write that takes a version. The word chooses the call in the
        // test.
        QTest::addColumn<QString>("write");
        QTest::newRow("save") << "save";
        QTest::newRow("settle") << "settle";
        QTest::newRow("split") << "split";
        QTest::newRow("merge") << "merge";
        QTest::newRow("transfer") << "transfer";
    }
    void writesBasedOnAnOlderVersionAreRefused()
    {
        QFETCH(QString, write);
        const auto cashier = signIn(QStringLiteral("1001"));
        save(*cashier, VersionedTable, Json::array({line(product(1), 2)}));
        // The version this terminal goes on believing in. Each write under test names it after the
        // table has moved on.
        const QByteArray loaded = TestAwait::result(cashier->api->getRestaurantTableDetails(VersionedTable)).etag;
        QVERIFY(!loaded.isEmpty());
        // Another terminal adds a line: the version moves.
        const HttpReply other = TestAwait::result(cashier->api->saveRestaurantOrder(
            VersionedTable, Json::array({line(product(1), 2), line(product(2), 1)}), std::nullopt, std::nullopt, loaded));
        QVERIFY(!other.etag.isEmpty() && other.etag != loaded);
        // What the table holds after the accepted save and before the late write, so that any
        // trace of the late write shows.
        const Json before = cart(*cashier, VersionedTable);

        const Json lineId = before.at(0).at("invoice_item_id");
        const Json moveBody = {{"source_table_id", VersionedTable}, {"target_table_id", VersionedTargetTable}};
        int status = 0;
        if (write == "save") {
            // An empty list would clear the table if it were accepted, which the comparison of the
            // carts would show at once.
            status = statusOf(cashier->api->saveRestaurantOrder(VersionedTable, Json::array(), std::nullopt, std::nullopt, loaded));
        } else if (write == "settle") {
            status = statusOf(cashier->api->checkoutRestaurantTable(
                VersionedTable, {{"payment_method", "cash"}, {"tender_amount", 1000}}, loaded));
        } else if (write == "split") {
            status = statusOf(cashier->api->splitRestaurantBill(
                VersionedTable, {{"target_table_id", VersionedTargetTable}, {"items", {{{"id", lineId}, {"quantity", 1}}}}},
                loaded));
        } else if (write == "merge") {
            // A merge needs something on its target and is refused with 422 otherwise. Filling the
            // target leaves the old version as the reason for the refusal.
            save(*cashier, VersionedTargetTable, Json::array({line(product(3), 1)}));
            status = statusOf(cashier->api->mergeRestaurantTables(moveBody, loaded));
        } else {
            // A transfer needs a free target. The target is free here because each row clears both
            // tables when it ends.
            status = statusOf(cashier->api->transferRestaurantTable(moveBody, loaded));
        }
        // 412 is HTTP's answer to a failed precondition, here the version sent along with the
        // write. The other refusals tested in this class use 403, 404, 409 or 422, so the reason
        // cannot be mistaken.
        QCOMPARE(status, 412);
        QCOMPARE(cart(*cashier, VersionedTable), before);
        // Not only the cart but also the version is untouched, so the other terminal can go on
        // writing with the one it holds.
        QCOMPARE(TestAwait::result(cashier->api->getRestaurantTableDetails(VersionedTable)).etag, other.etag);

        // Named with the version of now, the same write goes through; so does one naming none.
        save(*cashier, VersionedTable, Json::array());
        // Leaves the target empty as well, for the next row and for the test after it.
        save(*cashier, VersionedTargetTable, Json::array());
    }

    // The kitchen steps take only the lines of the save they follow: a line another terminal
    // saved meanwhile is neither printed nor marked sent.
    void kitchenStepsTakeOnlyTheLinesOfTheirSave()
    {
        const auto waiter = signIn(QStringLiteral("2001"));
        const QByteArray read = TestAwait::result(waiter->api->getRestaurantTableDetails(VersionedTable)).etag;
        // The version in this reply stands for the save that holds the first line alone. It is
        // used for the claim and the confirmation after the table has moved on.
        const HttpReply mine = TestAwait::result(waiter->api->saveRestaurantOrder(
            VersionedTable, Json::array({line(product(1), 1)}), std::nullopt, std::nullopt, read));
        // Carried unchanged by the other terminal's save, the first line keeps its version.
        TestAwait::result(waiter->api->saveRestaurantOrder(
            VersionedTable, Json::array({line(product(2), 3), line(product(1), 1)}), std::nullopt, std::nullopt, mine.etag));

        // Claims with the older version on purpose. It is accepted, and it covers the one line
        // known to that save: one ticket, with the first product on it and not the second.
        const HttpReply payloads = TestAwait::result(waiter->api->claimRestaurantKitchen(VersionedTable, mine.etag));
        QCOMPARE(payloads.body.at("print_payloads").size(), 1u);
        const QByteArray ticket = QByteArray::fromBase64(
            QByteArray::fromStdString(payloads.body.at("print_payloads").at(0).at("data_base64").get<std::string>()));
        QVERIFY(ticket.contains(QByteArray::fromStdString(product(1).at("name").get<std::string>())));
        QVERIFY(!ticket.contains(QByteArray::fromStdString(product(2).at("name").get<std::string>())));
        QVERIFY(TestAwait::result(waiter->api->confirmRestaurantKitchenSent(VersionedTable, std::nullopt, mine.etag)).succeeded());

        // Each line as text, such as "7 x3 unsent" for three units of product 7. Written this way,
        // a failed comparison shows at a glance which line was wrongly marked.
        QStringList lines;
        for (const Json &entry : cart(*waiter, VersionedTable)) {
            lines << QStringLiteral("%1 x%2 %3").arg(entry.at("id").get<qint64>()).arg(entry.at("quantity").get<int>())
                         .arg(entry.at("sent") == Json(true) ? "sent" : "unsent");
        }
        // The order of the cart does not matter here. The expected list is written in the order
        // this sort gives.
        lines.sort();
        QCOMPARE(lines, (QStringList{QStringLiteral("%1 x1 sent").arg(product(1).at("id").get<qint64>()),
                                     QStringLiteral("%1 x3 unsent").arg(product(2).at("id").get<qint64>())}));
        // Clears the table for the other test that uses it, including the line that was left
        // unsent.
        save(*waiter, VersionedTable, Json::array());
    }

    void kitchenTicketsReachTheirDepartmentPrinters()
    {
        const auto waiter = signIn(QStringLiteral("2001"));
        // A dish, a drink and a dessert: one ticket for each department.
        save(*waiter, KitchenTable,
             Json::array({line(product(42), 1), line(product(27), 1), line(product(0), 2, "less spicy")}));
        // Asking for the payloads neither prints nor marks anything. It shows what would go to
        // which printer.
        const HttpReply reply = TestAwait::result(waiter->api->getRestaurantKitchenPayloads(KitchenTable));
        const Json payloads = reply.body.at("print_payloads");
        QCOMPARE(payloads.size(), 3u);
        // The tickets come in the order of the seed's departments, although the lines were saved
        // the other way round.
        QCOMPARE(payloads.at(0).at("department"), m_seed.at("departments").at(0));
        QCOMPARE(payloads.at(1).at("department"), m_seed.at("departments").at(1));
        QCOMPARE(payloads.at(2).at("department"), m_seed.at("departments").at(2));

        const Json &kitchen = payloads.at(0);
        QCOMPARE(kitchen.at("ip"), Json("127.0.0.1"));
        const QByteArray job = QByteArray::fromBase64(QByteArray::fromStdString(kitchen.at("data_base64").get<std::string>()));
        QVERIFY(job.startsWith("\x1b@")); // ESC @ resets the printer first
        // Counts the files of both kinds. One job adds two, its raw bytes as .bin and its readable
        // form as .txt, hence the + 2 below.
        const qsizetype before = printed(QStringLiteral("kitchen-*")).size();
        QVERIFY(sendToPrinter(kitchen));
        QTRY_COMPARE(printed(QStringLiteral("kitchen-*")).size(), before + 2);

        // The newest ticket is the last by name. Dropping the four characters of ".txt" leaves the
        // stem that the .bin file shares.
        const QString stem = printed(QStringLiteral("kitchen-*.txt")).last().chopped(4);
        QFile raw(m_backoffice.printedDirectory().filePath(stem + QStringLiteral(".bin")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The printer stored the bytes as they were sent, so the ticket was neither cut short nor
        // altered on its way.
        QCOMPARE(raw.readAll(), job);
        const QString text = printedText(stem + QStringLiteral(".txt"));
        QVERIFY2(readable(text), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Table T2")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("2 x ") + QString::fromStdString(product(0).at("name").get<std::string>())),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Note: less spicy")), qPrintable(text));
        // The drink belongs to another department and must not be on the kitchen's ticket.
        QVERIFY2(!text.contains(QString::fromStdString(product(27).at("name").get<std::string>())), qPrintable(text));

        // Once confirmed by the terminal that claimed them, the lines are sent and nothing is left
        // for the kitchen.
        QCOMPARE(answerOf(waiter->api->confirmRestaurantKitchenSent(KitchenTable)).status, 409);
        // An empty version stands for the table as it is now. Only after this claim does the same
        // confirmation go through.
        TestAwait::result(waiter->api->claimRestaurantKitchen(KitchenTable, {}));
        TestAwait::result(waiter->api->confirmRestaurantKitchenSent(KitchenTable));
        for (const Json &each : cart(*waiter, KitchenTable)) {
            QCOMPARE(each.at("sent"), Json(true));
        }
        const HttpReply again = TestAwait::result(waiter->api->getRestaurantKitchenPayloads(KitchenTable));
        QCOMPARE(again.body.at("print_payloads").size(), 0u);
    }

    // A table's kitchen claim, step by step: "<who> <step> <status>" each, where A is a waiter on
    // one terminal, B the same waiter on another and C a cashier on A's terminal; "wait" lets a
    // claim lapse (the back office holds one for a second). Then whether the table's line is
    // sent and whether its next ticket is marked as a possible repeat.
    void kitchenClaimIsTheHoldersAlone_data()
    {
        // Each step is read by the test as three words. The status is part of the step, so a row
        // describes the whole exchange and fails at the step that differs.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("markedRepeat");
        // Once the lines are confirmed the claim is over, so there is nothing left for another
        // terminal to renew.
        QTest::newRow("holder confirms") << QStringList{"A claim 200", "A confirm 200", "B renew 409"} << true << false;
        QTest::newRow("confirm without a claim marks nothing") << QStringList{"A confirm 409", "B claim 200"} << false << false;
        // B can claim after A has asked twice, which shows that asking holds nothing back. A's
        // confirmation then fails because the claim is B's.
        QTest::newRow("asking for tickets never claims")
            << QStringList{"A payloads 200", "A payloads 200", "B claim 200", "A confirm 409", "B confirm 200"} << true << false;
        QTest::newRow("another terminal cannot confirm, claim, release or renew")
            << QStringList{"A claim 200", "B confirm 409", "B claim 409", "B release 409", "B renew 409", "A confirm 200"}
            << true << false;
        // C works on a terminal with A's name but as another user. A claim belongs to the user and
        // the terminal together, and one of them alone is not enough.
        QTest::newRow("another user on the holder's terminal cannot confirm")
            << QStringList{"A claim 200", "C confirm 409", "C renew 409", "A confirm 200"} << true << false;
        QTest::newRow("confirm naming another version") << QStringList{"A claim 200", "A confirm-older 409"} << false << false;
        // While the claim stands, the lines may be on their way to a printer. A save could change
        // them and a send could print them a second time, so both are refused.
        QTest::newRow("claimed table takes no save and no back-office send")
            << QStringList{"A claim 200", "B save 409", "B kitchen 409"} << false << false;
        QTest::newRow("holder renews") << QStringList{"A claim 200", "A renew 200", "B claim 409"} << false << false;
        // Compare this with the row below. Whether the holder says that something may have printed
        // decides if the next ticket carries the warning.
        QTest::newRow("release before anything printed frees the table unmarked")
            << QStringList{"A claim 200", "A release-unprinted 200", "A confirm 409", "B claim 200"} << false << false;
        QTest::newRow("release after a print frees the table, marked")
            << QStringList{"A claim 200", "A release 200", "B claim 200"} << false << true;
        // After the lapse nobody knows whether A's ticket came out. B may send it again, but with
        // the mark, and A can no longer confirm.
        QTest::newRow("lapsed claim: another terminal sends, marked")
            << QStringList{"A claim 200", "wait", "A renew 409", "A confirm 409", "B claim 200", "B confirm 200"}
            << true << true;
        QTest::newRow("lapsed claim: the back office prints, marked")
            << QStringList{"A claim 200", "wait", "B kitchen 200"} << true << true;
    }
    void kitchenClaimIsTheHoldersAlone()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, sent);
        QFETCH(bool, markedRepeat);
        // A claim to lapse lasts a second; any other outlasts the slowest run.
        const bool lapses = steps.contains(QStringLiteral("wait"));
        // Each row has a server of its own, because the length of a claim is set when the server
        // starts.
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start({QStringLiteral("--kitchen-claim-seconds"), lapses ? QStringLiteral("1") : QStringLiteral("600")}));
        // A and B are the same user on different terminals, while C shares A's terminal name. The
        // hash copies its values, so it holds shared pointers.
        const QHash<QString, std::shared_ptr<Terminal>> terminals{
            {QStringLiteral("A"), signInTo(backoffice, QStringLiteral("2001"), std::nullopt, QStringLiteral("till-a"))},
            {QStringLiteral("B"), signInTo(backoffice, QStringLiteral("2001"), std::nullopt, QStringLiteral("till-b"))},
            {QStringLiteral("C"), signInTo(backoffice, QStringLiteral("1001"), std::nullopt, QStringLiteral("till-a"))}};
        const qint64 table = 15;
        const QByteArray read = TestAwait::result(terminals[QStringLiteral("A")]->api->getRestaurantTableDetails(table)).etag;
        const HttpReply first = TestAwait::result(terminals[QStringLiteral("A")]->api->saveRestaurantOrder(
            table, Json::array({line(product(0), 1, "first")}), std::nullopt, std::nullopt, read));
        // The line is saved twice without a change to get two real versions of the table. The
        // claim names the second; "confirm-older" names the first, a version the table did have
        // but which was not claimed.
        const QByteArray older = first.etag;
        const QByteArray version = TestAwait::result(terminals[QStringLiteral("A")]->api->saveRestaurantOrder(
            table, Json::array({line(product(0), 1, "first")}), std::nullopt, std::nullopt, older)).etag;
        Json lastTickets;
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words.value(0) == QStringLiteral("wait")) {
                // The claim lapses: a claim of another terminal goes through once it has.
                QVERIFY(QTest::qWaitFor([&] {
                    // The clock counts whole seconds, so the wait goes past the noted one. A claim
                    // taken at 100.9 reads as 100 and is noted as 101. The wait ends when the
                    // clock shows 102, by which time the full second, up to 101.9, is over.
                    return QDateTime::currentSecsSinceEpoch() > m_lapseAfter;
                }, TestWaits::BoundMs));
                continue;
            }
            ApiService &api = *terminals.value(words.value(0))->api;
            const QString what = words.value(1);
            Answer answer;
            if (what == QStringLiteral("claim")) {
                answer = answerOf(api.claimRestaurantKitchen(table, version));
                // Read after the answer, so the noted time cannot lie before the moment the server
                // began to count.
                m_lapseAfter = QDateTime::currentSecsSinceEpoch() + 1;
                if (answer.status == 200) {
                    // Only a claim that went through hands out tickets. A refused one leaves the
                    // last tickets in place for the check at the end.
                    lastTickets = answer.body.at("print_payloads");
                }
            } else if (what == QStringLiteral("renew")) {
                answer = answerOf(api.renewRestaurantKitchenClaim(table, version));
            } else if (what.startsWith(QStringLiteral("release"))) {
                // The flag is true for a plain "release", after which the next ticket is marked as
                // a possible repeat. It is false for "release-unprinted".
                answer = answerOf(api.releaseRestaurantKitchen(table, version, what == QStringLiteral("release")));
            } else if (what.startsWith(QStringLiteral("confirm"))) {
                answer = answerOf(api.confirmRestaurantKitchenSent(table, std::nullopt,
                                                                   what == QStringLiteral("confirm") ? version : older));
            } else if (what == QStringLiteral("payloads")) {
                answer = answerOf(api.getRestaurantKitchenPayloads(table, version));
            } else if (what == QStringLiteral("save")) {
                // Asks for two units where the table has one, so a save that slipped through would
                // really change the table.
                answer = answerOf(
                    api.saveRestaurantOrder(table, Json::array({line(product(0), 2, "first")}), std::nullopt, std::nullopt, version));
            } else if (what == QStringLiteral("kitchen")) {
                answer = answerOf(api.sendRestaurantToKitchen(table, std::nullopt, version));
            }
            // A step with an unknown word leaves the status at 0 and fails here too, so a misspelt
            // row cannot pass unnoticed. The message gives the step and the server's answer.
            QVERIFY2(answer.status == words.value(2).toInt(),
                     qPrintable(QStringLiteral("%1: %2 %3").arg(step).arg(answer.status).arg(QString::fromStdString(answer.body.dump()))));
        }
        // Read by A in each row, since looking at a table needs no claim.
        const Json lines = cart(*terminals[QStringLiteral("A")], table);
        QCOMPARE(lines.size(), 1u);
        QCOMPARE(lines.at(0).at("sent"), Json(sent));
        // The line's next ticket: the one handed out last, or the one the back office printed.
        QString ticket;
        // When the back office did the printing, the ticket is a file and not part of an answer.
        // Otherwise the tickets of the last successful claim are examined.
        if (steps.last().contains(QStringLiteral("kitchen 200"))) {
            QTRY_COMPARE_WITH_TIMEOUT(printedBy(backoffice, QStringLiteral("kitchen-*.txt")).size(), 1, TestWaits::BoundMs);
            const QStringList printed = printedBy(backoffice, QStringLiteral("kitchen-*.txt"));
            QFile file(backoffice.printedDirectory().filePath(printed.first()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            ticket = QString::fromUtf8(file.readAll());
        } else {
            QCOMPARE(lastTickets.size(), 1u);
            ticket = QString::fromLatin1(QByteArray::fromBase64(
                QByteArray::fromStdString(lastTickets.at(0).at("data_base64").get<std::string>())));
        }
        // The note was saved with the line, so finding it shows that this is the right ticket
        // before the mark is looked for.
        QVERIFY2(ticket.contains(QStringLiteral("Note: first")), qPrintable(ticket));
        // Compared with the expected value both ways: the mark must be there when a repeat is
        // possible and must be absent when it is not.
        QCOMPARE(ticket.contains(QStringLiteral("POSSIBLE REPEAT - check with the kitchen")), markedRepeat);
    }

    void settlementIssuesAnInvoiceAndItsReceipt()
    {
        const auto cashier = signIn(QStringLiteral("1001"));
        // The card is given by its number. The floor plan then shows the table with the UID of
        // that card, which the server looked up.
        save(*cashier, SettledTable, Json::array({line(product(12), 2), line(product(34), 2)}), QStringLiteral("VIP-0001"));
        const double subtotal = 2 * product(12).at("price").get<double>() + 2 * product(34).at("price").get<double>();
        QCOMPARE(floorTable(*cashier, SettledTable).at("status"), Json("occupied"));
        QCOMPARE(floorTable(*cashier, SettledTable).at("card_uid"), m_seed.at("cards").at(0).at("uid"));

        // The total sent is the one a terminal would have shown, after the discount of 10 percent.
        // The server works out its own and refuses a bill that differs.
        const Json settlement = {{"payment_method", "card"}, {"discount_type", "percentage"}, {"discount_amount", 10},
                                 {"grand_total", subtotal * 0.9}, {"tender_amount", 100.0}};
        const HttpReply reply = TestAwait::result(cashier->api->checkoutRestaurantTable(SettledTable, settlement, versionRead(*cashier->api, SettledTable)));
        QCOMPARE(reply.body.at("success"), Json(true));

        const Json invoice = invoices(*cashier).at(0);
        QCOMPARE(invoice.at("id"), reply.body.at("invoice_id"));
        QCOMPARE(invoice.at("status"), Json("Paid"));
        QCOMPARE(invoice.at("payment_method"), Json("card"));
        QCOMPARE(invoice.at("table"), Json("T4"));
        QCOMPARE(invoice.at("items").size(), 2u);
        QCOMPARE(invoice.at("total_amount").get<double>(), subtotal);
        // Ten percent of the subtotal, rounded to the sen. The rounding works on whole sen: a
        // subtotal of 45.60 gives 45.60 x 10 = 456 sen, which is 4.56.
        QCOMPARE(invoice.at("discount_value").get<double>(), std::round(subtotal * 10.0) / 100.0);
        QCOMPARE(invoice.at("grand_total").get<double>(), subtotal - invoice.at("discount_value").get<double>());
        QCOMPARE(floorTable(*cashier, SettledTable).at("status"), Json("available"));
        // A free table has no open total. It is null and not 0.
        QCOMPARE(floorTable(*cashier, SettledTable).at("grand_total"), Json(nullptr));

        const Json &receipt = reply.body.at("receipt_payload");
        QCOMPARE(receipt.at("department"), Json("Receipt"));
        QVERIFY(sendToPrinter(receipt));
        // Exactly one, because no other test prints a receipt on the shared server. One that did
        // so earlier would upset this count.
        QTRY_COMPARE(printed(QStringLiteral("receipt-*.txt")).size(), 1);
        const QString text = printedText(printed(QStringLiteral("receipt-*.txt")).first());
        QVERIFY2(readable(text), qPrintable(text));
        // Two decimals after the currency, as the receipt prints amounts.
        const QString total = QStringLiteral("RM ") + QString::number(invoice.at("grand_total").get<double>(), 'f', 2);
        QVERIFY2(text.contains(QStringLiteral("TOTAL")) && text.contains(total), qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(invoice.at("invoice_number").get<std::string>())), qPrintable(text));
    }

    void settlementBooksTheFiguresTheTerminalShowed_data()
    {
        // The discount stays text, because the dialog takes it as typed and the way it is read is
        // part of what is tested.
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<QString>("discount"); // as typed
        QTest::newRow("no discount") << false << "0";
        QTest::newRow("a fixed discount") << false << "2.40";
        // 1.005 lies between two whole sen. The till and the back office both have to settle on
        // the same one, or the totals would not agree.
        QTest::newRow("a fixed discount typed to a tenth of a sen") << false << "1.005";
        QTest::newRow("a whole percentage") << true << "10";
        // 35 percent of 12.90 is 4.515, again half a sen. It is also above the limit for cashiers,
        // so this row signs in as the manager.
        QTest::newRow("35% of RM 12.90, half a sen") << true << "35";
    }
    void settlementBooksTheFiguresTheTerminalShowed()
    {
        QFETCH(bool, percentage);
        QFETCH(QString, discount);
        // Above the business's discount limit (20 % in the demo) the discount is a manager's.
        const bool managers = percentage && discount.toDouble() > 20.0;
        const auto cashier = managers ? signIn(managerEmail(), managerPassword()) : signIn(QStringLiteral("1001"));
        save(*cashier, FiguresTable, Json::array({line(product(1), 1)}));
        // The real dialog state is used and is given the total from the floor plan, so the figures
        // sent are those a terminal would show and not ones worked out by the test.
        SettleDialogState dialog(floorTable(*cashier, FiguresTable).at("grand_total").get<double>());
        // Index 1 is the percentage and 0 the fixed amount, the order in which the dialog offers
        // them.
        dialog.setDiscountTypeIndex(percentage ? 1 : 0);
        dialog.setDiscountText(discount);
        QVERIFY(dialog.canSettle());
        const Json settlement = dialog.settlement();

        const Answer answer = answerOf(cashier->api->checkoutRestaurantTable(FiguresTable, settlement, versionRead(*cashier->api, FiguresTable)));
        // The server compares the total sent with its own and answers 409 if they differ. A
        // rounding mismatch would therefore show here, with the body saying which total was
        // expected.
        QVERIFY2(answer.status == 200, answer.body.dump().c_str());
        const Json invoice = invoices(*cashier).at(0);
        QCOMPARE(invoice.at("id"), answer.body.at("invoice_id"));
        QCOMPARE(invoice.at("grand_total").get<double>(), settlement.at("grand_total").get<double>());
        // The dialog's figure is brought to the unit of the invoice before the two are compared.
        QCOMPARE(invoice.at("discount_value").get<double>(), toRinggit(dialog.figures().discount));
    }

    void restaurantRoutesAnswerAtTheirFallbacks_data()
    {
        QTest::addColumn<TableRoute>("route");
        QTest::addColumn<bool>("fallbackPathsOnly");
        QTest::addColumn<Address>("address");
        QTest::addColumn<int>("status");
        const std::pair<const char *, TableRoute> routes[] = {{"checkout", TableRoute::Checkout},
                                                              {"split", TableRoute::Split},
                                                              {"merge", TableRoute::Merge},
                                                              {"transfer", TableRoute::Transfer}};
        // Five rows for each of the four routes, 20 in all. The same call is made at both
        // addresses of an ordinary server, at both addresses of one that serves the fallbacks
        // only, and through a terminal's client on the latter.
        for (const auto &[name, route] : routes) {
            QTest::addRow("%s at its primary path", name) << route << false << Address::Primary << 200;
            QTest::addRow("%s at its fallback path", name) << route << false << Address::Fallback << 200;
            QTest::addRow("%s at its primary path, fallback paths only", name) << route << true << Address::Primary << 404;
            QTest::addRow("%s at its fallback path, fallback paths only", name) << route << true << Address::Fallback << 200;
            // The client meets a 404 at the primary path and has to go on to the fallback, so 200
            // is expected here although the primary path is not served.
            QTest::addRow("%s as a terminal calls it, fallback paths only", name)
                << route << true << Address::TerminalChain << 200;
        }
    }
    void restaurantRoutesAnswerAtTheirFallbacks()
    {
        QFETCH(TableRoute, route);
        QFETCH(bool, fallbackPathsOnly);
        QFETCH(Address, address);
        QFETCH(int, status);
        // A server for each row, as its options are set at the start. Tables 1 and 2 are also used
        // freely this way, without touching the shared floor.
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start(fallbackPathsOnly ? QStringList{QStringLiteral("--fallback-paths-only")} : QStringList()));
        QVERIFY(backoffice.openShift());
        // The note must be there with the option and absent without it.
        QCOMPARE(backoffice.startupLines().contains(FallbackPathsNote), fallbackPathsOnly);
        const auto cashier = signInTo(backoffice, QStringLiteral("1001"));
        // Table 1 holds 3 of a dish and 1 of another; table 2 is free, but holds a drink for a merge.
        save(*cashier, 1, Json::array({line(product(0), 3), line(product(1), 1)}));
        // Of the four routes only a merge needs an occupied target. A transfer would be refused on
        // one.
        if (route == TableRoute::Merge) {
            save(*cashier, 2, Json::array({line(product(27), 1)}));
        }
        // The first line holds three units, and its id is needed to build the split. The check on
        // the quantity makes sure that the right line was picked.
        const Json threeUnits = cart(*cashier, 1).at(0);
        QCOMPARE(threeUnits.at("quantity"), Json(3));
        // What both tables hold before the call. A refused call must leave these as they are, and
        // a successful one is measured against them.
        const Units source = unitsByName(cart(*cashier, 1));
        const Units target = unitsByName(cart(*cashier, 2));
        const std::size_t invoicesBefore = invoices(*cashier).size();
        const RouteCall call = routeCall(route, threeUnits.at("invoice_item_id").get<qint64>());

        Answer answer;
        // Only this case goes through the client and its search for an address that answers. The
        // others hit one address directly, so the test knows which one replied.
        if (address == Address::TerminalChain) {
            answer = answerOf(terminalCall(*cashier->api, route, call.body));
        } else {
            // As a terminal writes: with the version of the table it moves from, as it read it.
            answer = requestTo(backoffice, "POST", address == Address::Primary ? call.primary : call.fallback,
                               QByteArray::fromStdString(call.body.dump()), cashier->token(), {}, versionRead(*cashier->api, 1));
        }
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.at("success"), Json(status == 200));
        QVERIFY(!answer.body.at("message").get<std::string>().empty());
        // A path that is not served must not have had any effect on the tables or the invoices.
        // The remaining checks concern successful calls.
        if (status != 200) {
            QCOMPARE(unitsByName(cart(*cashier, 1)), source);
            QCOMPARE(unitsByName(cart(*cashier, 2)), target);
            QCOMPARE(invoices(*cashier).size(), invoicesBefore);
            return;
        }

        const QString dish = nameOf(product(0));
        switch (route) {
        case TableRoute::Checkout: {
            QCOMPARE(invoices(*cashier).size(), invoicesBefore + 1);
            const Json invoice = invoices(*cashier).at(0);
            QCOMPARE(invoice.at("id"), answer.body.at("invoice_id"));
            QCOMPARE(invoice.at("table"), Json("T1"));
            QCOMPARE(invoice.at("payment_method"), Json("ewallet"));
            QCOMPARE(unitsByName(invoice.at("items"), "product_name"), source);
            QCOMPARE(answer.body.at("receipt_payload").at("department"), Json("Receipt"));
            // Paying at table 1 does not touch table 2, which was free before.
            QCOMPARE(floorTable(*cashier, 2).at("status"), Json("available"));
            break;
        }
        case TableRoute::Split:
            // Three units less the two that moved leave one at the source, next to the other dish,
            // which stays where it was.
            QCOMPARE(unitsByName(cart(*cashier, 1)), (Units{{dish, 1}, {nameOf(product(1)), 1}}));
            QCOMPARE(unitsByName(cart(*cashier, 2)), (Units{{dish, 2}}));
            break;
        case TableRoute::Merge:
            // The target keeps its drink and gains both dishes, so a merge adds to what is there.
            QCOMPARE(unitsByName(cart(*cashier, 2)), (Units{{dish, 3}, {nameOf(product(1)), 1}, {nameOf(product(27)), 1}}));
            break;
        case TableRoute::Transfer:
            // The target was empty, so it now holds exactly what the source held.
            QCOMPARE(unitsByName(cart(*cashier, 2)), source);
            break;
        }
        // Moving dishes between tables is not a payment. The target is in use afterwards and no
        // invoice has been added.
        if (route != TableRoute::Checkout) {
            QCOMPARE(floorTable(*cashier, 2).at("status"), Json("occupied"));
            QCOMPARE(invoices(*cashier).size(), invoicesBefore);
        }
        // Settled, merged or transferred, the first table is free: no open order is left on it.
        if (route != TableRoute::Split) {
            QCOMPARE(floorTable(*cashier, 1).at("status"), Json("available"));
            // The floor plan could call a table free while its order was still open. The details
            // show that no order is attached to it any more.
            QCOMPARE(tableDetails(*cashier, 1).at("invoice_id"), Json(nullptr));
        }
    }

    // The last column is looked for within the refusal's message. Left empty it matches anything,
    // and the test then asks only for some message.
    void refusedRequests_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says"); // in the message, if anything in particular
        // {line} stands for the id of the busy table's line (quantity 1).
        QTest::newRow("waiter settles") << "2001" << QByteArray("POST") << "restaurant/tables/9/checkout"
                                        << QByteArray(R"({"payment_method":"cash"})") << 403 << "";
        QTest::newRow("waiter splits") << "2001" << QByteArray("POST") << "restaurant/tables/9/split"
                                       << QByteArray(R"({"target_table_id":14,"items":[{"id":{line},"quantity":1}]})") << 403 << "";
        QTest::newRow("waiter opens the shift") << "2001" << QByteArray("POST") << "pos/open-shift"
                                                << QByteArray(R"({"opening_cash":50})") << 403 << "";
        QTest::newRow("waiter creates a client") << "2001" << QByteArray("POST") << "clients"
                                                 << QByteArray(R"({"name":"X"})") << 403 << "";
        QTest::newRow("cashier corrects an invoice") << "1001" << QByteArray("PUT") << "invoices/1"
                                                     << QByteArray(R"({"status":"Paid","grand_total":1,"reason":"typo","items":[]})") << 403 << "";
        QTest::newRow("split more than the line holds") << "1001" << QByteArray("POST") << "restaurant/tables/9/split"
                                                        << QByteArray(R"({"target_table_id":14,"items":[{"id":{line},"quantity":2}]})") << 422 << "";
        // The line is on table 9 while the path names table 11, so the id exists but does not
        // belong to the table being split.
        QTest::newRow("split a line of another table") << "1001" << QByteArray("POST") << "restaurant/tables/11/split"
                                                       << QByteArray(R"({"target_table_id":14,"items":[{"id":{line},"quantity":1}]})") << 422 << "";
        QTest::newRow("split onto itself") << "1001" << QByteArray("POST") << "restaurant/tables/9/split"
                                           << QByteArray(R"({"target_table_id":9,"items":[{"id":{line},"quantity":1}]})") << 422 << "another table";
        QTest::newRow("split onto an unknown table") << "1001" << QByteArray("POST") << "restaurant/tables/9/split"
                                                     << QByteArray(R"({"target_table_id":999,"items":[{"id":{line},"quantity":1}]})") << 404 << "";
        QTest::newRow("transfer onto a busy table") << "1001" << QByteArray("POST") << "restaurant/tables/transfer"
                                                    << QByteArray(R"({"source_table_id":9,"target_table_id":11})") << 409 << "Table T11 is occupied";
        QTest::newRow("merge onto a free table") << "1001" << QByteArray("POST") << "restaurant/tables/merge"
                                                   << QByteArray(R"({"source_table_id":9,"target_table_id":14})") << 422 << "T14";
        QTest::newRow("split an unknown line") << "1001" << QByteArray("POST") << "restaurant/tables/9/split"
                                               << QByteArray(R"({"target_table_id":14,"items":[{"id":99999,"quantity":1}]})")
                                               << 422 << "99999";
        // The same refusal as at the primary path, which shows that the fallback applies the same
        // rule.
        QTest::newRow("split more than the line holds, at the fallback path")
            << "1001" << QByteArray("POST") << "restaurant/table/9/split"
            << QByteArray(R"({"target_table_id":14,"items":[{"id":{line},"quantity":2}]})") << 422 << "Only 1";
        QTest::newRow("merge from a free table") << "1001" << QByteArray("POST") << "restaurant/tables/merge"
                                                 << QByteArray(R"({"source_table_id":14,"target_table_id":9})") << 422
                                                 << "T14";
        QTest::newRow("transfer to a busy table, at the fallback path")
            << "1001" << QByteArray("POST") << "restaurant/transfer"
            << QByteArray(R"({"source_table_id":9,"target_table_id":11})") << 409 << "Table T11 is occupied";
        // The line on table 9 costs 13.50, so this tender is short by a single sen.
        QTest::newRow("settle with less tendered than the total")
            << "1001" << QByteArray("POST") << "restaurant/tables/9/checkout"
            << QByteArray(R"({"payment_method":"cash","tender_amount":13.49})") << 422 << "below the grand total";
        // The till showed 12.00 but the bill is 13.50. The answer is a conflict and names the
        // present total, so that the terminal can show it.
        QTest::newRow("settle a bill that changed since it was shown")
            << "1001" << QByteArray("POST") << "restaurant/tables/9/checkout"
            << QByteArray(R"({"payment_method":"cash","grand_total":12.0})") << 409 << "RM 13.50";
        QTest::newRow("settle an empty table") << "1001" << QByteArray("POST") << "restaurant/tables/14/checkout"
                                               << QByteArray(R"({"payment_method":"cash"})") << 422 << "";
        QTest::newRow("settle with an unknown discount") << "1001" << QByteArray("POST") << "restaurant/tables/9/checkout"
                                                         << QByteArray(R"({"payment_method":"cash","discount_type":"bogus"})") << 422 << "";
        QTest::newRow("save an unknown product") << "1001" << QByteArray("POST") << "restaurant/tables/14/save"
                                                 << QByteArray(R"({"items":[{"product_id":99999,"quantity":1,"price":1}]})") << 422 << "";
        QTest::newRow("save no quantity") << "1001" << QByteArray("POST") << "restaurant/tables/14/save"
                                          << QByteArray(R"({"items":[{"product_id":1,"quantity":0,"price":1}]})") << 422 << "";
        QTest::newRow("details of an unknown table") << "1001" << QByteArray("GET") << "restaurant/tables/999"
                                                     << QByteArray() << 404 << "";
        QTest::newRow("negative opening cash") << "1001" << QByteArray("POST") << "pos/open-shift"
                                               << QByteArray(R"({"opening_cash":-5})") << 422 << "";
        // Broken JSON is 400. Input that can be read but breaks a rule is 422 in the other rows.
        QTest::newRow("body that is not JSON") << "1001" << QByteArray("POST") << "pos/checkout" << QByteArray("{oops")
                                               << 400 << "";
        QTest::newRow("unknown card") << "1001" << QByteArray("GET") << "restaurant/proximity/uid/FFFF" << QByteArray() << 404 << "";
        // Over-long or out-of-range input is refused with what was wrong, never the database's words.
        QTest::newRow("record search of 100,000 characters")
            << "1001" << QByteArray("GET") << "clients?search=" + QString(100000, QLatin1Char('a')) << QByteArray()
            << 422 << "The search text must be at most 200 characters.";
        QTest::newRow("card search of 201 characters")
            << "1001" << QByteArray("GET") << "restaurant/proximity/search?query=" + QString(201, QLatin1Char('%'))
            << QByteArray() << 422 << "at most 200 characters";
        QTest::newRow("note of 1,001 characters")
            << "1001" << QByteArray("POST") << "restaurant/tables/14/save"
            << "{\"items\":[{\"product_id\":1,\"quantity\":1,\"price\":1,\"note\":\"" + QByteArray(1001, 'n') + "\"}]}"
            << 422 << "The note field must be at most 1000 characters.";
        // 1e300 is a valid JSON number but fits no integer type, so it has to be refused before it
        // is converted.
        QTest::newRow("quantity beyond any integer") << "1001" << QByteArray("POST") << "restaurant/tables/14/save"
                                                     << QByteArray(R"({"items":[{"product_id":1,"quantity":1e300,"price":1}]})")
                                                     << 422 << "The quantity field must be a whole number";
        // The line holds one unit and is named twice. Adding 1 to the largest 64-bit integer would
        // overflow, so the sum of what is asked for has to be refused without wrapping round to
        // something small.
        QTest::newRow("split a line again with the largest quantity")
            << "1001" << QByteArray("POST") << "restaurant/tables/9/split"
            << QByteArray(R"({"target_table_id":14,"items":[{"id":{line},"quantity":1},{"id":{line},"quantity":9223372036854775807}]})")
            << 422 << "Only 1";
        // One more than the largest signed 64-bit integer, so it would not fit an id.
        QTest::newRow("product id beyond any integer")
            << "1001" << QByteArray("POST") << "restaurant/tables/14/save"
            << QByteArray(R"({"items":[{"product_id":9223372036854775808,"quantity":1,"price":1}]})") << 422
            << "The product_id field must be a whole number";
        // Money: the catalogue's prices and the bounds that keep every total finite.
        QTest::newRow("waiter records a retail sale") << "2001" << QByteArray("POST") << "pos/checkout"
                                                     << counterSale(49) << 403 << "view_pos";
        // The price comes from the catalogue and not from the request, so the server itself
        // notices that 1.00 does not cover 26.90.
        QTest::newRow("retail sale of RM 26.90 paid with RM 1.00")
            << "1001" << QByteArray("POST") << "pos/checkout"
            << QByteArray(R"({"payment_method":"cash","tender_amount":1.0,"items":[{"id":49,"quantity":1}]})") << 422
            << "below the grand total";
        // One above the limit, which pins the bound exactly. The same is done for the lines and
        // the notes.
        QTest::newRow("retail quantity above 9,999") << "1001" << QByteArray("POST") << "pos/checkout"
                                                    << counterSale(49, 10000) << 422 << "at most 9999";
        // Product 14 has no catalogue price, so the price sent counts. Ten times 1e308 is more
        // than a double can hold and would make the total infinite.
        QTest::newRow("market price of 1e308") << "1001" << QByteArray("POST") << "restaurant/tables/14/save"
                                               << tableSave(1, 14, "1e308", "10") << 422 << "at most 1000000";
        QTest::newRow("quantity above 9,999") << "1001" << QByteArray("POST") << "restaurant/tables/14/save"
                                              << tableSave(1, 1, "1", "10000") << 422 << "at most 9999";
        QTest::newRow("501 lines") << "1001" << QByteArray("POST") << "restaurant/tables/14/save"
                                   << tableSave(501, 1, "1") << 422 << "at most 500 entries";
        // A tender is entered by hand and not taken from the catalogue, so it needs a bound of its
        // own.
        QTest::newRow("tender of 1e308") << "1001" << QByteArray("POST") << "restaurant/tables/9/checkout"
                                         << QByteArray(R"({"payment_method":"cash","tender_amount":1e308})") << 422
                                         << "at most 1000000";
        QTest::newRow("percentage discount of 1e308")
            << "1001" << QByteArray("POST") << "restaurant/tables/9/checkout"
            << QByteArray(R"({"payment_method":"cash","discount_type":"percentage","discount_amount":1e308})") << 422
            << "at most 1000000";
        QTest::newRow("opening cash of 1e308") << "1001" << QByteArray("POST") << "pos/open-shift"
                                               << QByteArray(R"({"opening_cash":1e308})") << 422 << "at most 1000000";
        QTest::newRow("unknown endpoint") << "1001" << QByteArray("GET") << "no/such/thing" << QByteArray() << 404 << "";
        // An unknown printer is a missing thing, 404, while an unknown fault in the next row is a
        // bad value, 422.
        QTest::newRow("fault of an unknown printer") << "1001" << QByteArray("POST") << "test/printer-fault"
                                                     << QByteArray(R"({"department":"Bakery","fault":"refuse"})") << 404 << "";
        QTest::newRow("unknown printer fault") << "1001" << QByteArray("POST") << "test/printer-fault"
                                               << QByteArray(R"({"department":"Drinks","fault":"explode"})") << 422 << "";
    }
    void refusedRequests()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, says);
        const auto cashier = signIn(QStringLiteral("1001"));
        // Both tables are filled again for each row. Since a save replaces the cart, the busy
        // table holds one line with one unit whatever ran before.
        save(*cashier, BusyTable, Json::array({line(product(3), 1)}));
        save(*cashier, OtherBusyTable, Json::array({line(product(4), 1)}));
        const Json busyLines = cart(*cashier, BusyTable);
        // The line's id is known only once the table is saved, so the rows carry a placeholder
        // that is filled in below.
        const QByteArray lineId = QByteArray::number(busyLines.at(0).at("invoice_item_id").get<qint64>());
        const std::size_t invoicesBefore = invoices(*cashier).size();

        // The caller may be a waiter. The checks before and after stay with the cashier, who may
        // see the invoices.
        const auto caller = signIn(who);
        // replace changes the bytes in place, so it works on a copy of the row's body. Bodies
        // without the placeholder pass through unchanged.
        const Answer answer = request(method, path, QByteArray(body).replace("{line}", lineId), caller->token());
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.at("success"), Json(false));
        const QString message = QString::fromStdString(answer.body.at("message").get<std::string>());
        QVERIFY(!message.isEmpty());
        QVERIFY2(message.contains(says), qPrintable(message));
        // A refusal changes nothing.
        QCOMPARE(cart(*cashier, BusyTable), busyLines);
        // The cart and the invoices are both as before, whichever rule refused the request.
        QCOMPARE(invoices(*cashier).size(), invoicesBefore);
    }

    void shiftOpensAndClosesWithItsZReport()
    {
        // A server of its own: the shared one has its shift open for the other tests' sales.
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        const auto cashier = signInTo(backoffice, QStringLiteral("1001"));
        const auto waiter = signInTo(backoffice, QStringLiteral("2001"));
        const HttpReply closed = TestAwait::result(cashier->api->getShiftStatus());
        QCOMPARE(closed.body.at("is_open"), Json(false));
        // The permissions come with the status even while no shift is open, since a terminal needs
        // them to know who may open one.
        QCOMPARE(closed.body.at("permissions").at("settle_restaurant_pos"), Json(true));
        QCOMPARE(TestAwait::result(waiter->api->getShiftStatus()).body.at("permissions").at("settle_restaurant_pos"),
                 Json(false));

        const HttpReply opened = TestAwait::result(cashier->api->openShift(150.0));
        // With no sale yet, the cash expected in the drawer is the opening amount.
        QCOMPARE(opened.body.at("summary").at("expected_cash").get<double>(), 150.0);
        // A second opening is a conflict and must not replace the opening cash of the first.
        QCOMPARE(statusOf(cashier->api->openShift(10.0)), 409);

        // A cash sale with a fixed discount, an e-wallet sale with a percentage, a table paid by card.
        const Json cashSale = {{"payment_method", "cash"}, {"discount_type", "fixed"}, {"discount_value", 1},
                               {"items", {{{"id", product(20).at("id")}, {"quantity", 4}}}}};
        // The counter's sale writes the discount type as "percent", while a table's settlement
        // elsewhere in these tests writes "percentage".
        const Json walletSale = {{"payment_method", "tng"}, {"discount_type", "percent"}, {"discount_value", 10},
                                 {"items", {{{"id", product(27).at("id")}, {"quantity", 2}}}}};
        TestAwait::result(cashier->api->checkout(cashSale));
        TestAwait::result(cashier->api->checkout(walletSale));
        save(*cashier, ShiftTable, Json::array({line(product(8), 1)}));
        const Json byCard = {{"payment_method", "card"}};
        TestAwait::result(cashier->api->checkoutRestaurantTable(ShiftTable, byCard, versionRead(*cashier->api, ShiftTable)));

        const double cash = 4 * product(20).at("price").get<double>() - 1.0;
        // What is left after 10 percent, worked out in sen: with a price of 5.00, 2 x 5.00 x 90 =
        // 900 sen, or 9.00.
        const double wallet = std::round(2 * product(27).at("price").get<double>() * 90.0) / 100.0;
        const double card = product(8).at("price").get<double>();
        const Json summary = TestAwait::result(cashier->api->getShiftStatus()).body.at("summary");
        QCOMPARE(summary.at("opened_by"), Json("Aisyah Rahman"));
        QCOMPARE(summary.at("opening_cash").get<double>(), 150.0);
        QCOMPARE(summary.at("cash_sales").get<double>(), cash);
        QCOMPARE(summary.at("total_sales").get<double>(), cash + wallet + card);
        QCOMPARE(summary.at("payment_breakdown"), (Json{{"cash", cash}, {"tng", wallet}, {"card", card}}));
        // The fixed 1.00 and what the percentage took off the two drinks. The table was paid
        // without a discount and adds nothing.
        QCOMPARE(summary.at("total_discount").get<double>(), 1.0 + (2 * product(27).at("price").get<double>() - wallet));
        // Only cash goes into the drawer, so the e-wallet and card payments are left out of the
        // amount expected there.
        QCOMPARE(summary.at("expected_cash").get<double>(), 150.0 + cash);
        QCOMPARE(summary.at("debug").at("payments_count"), Json(3));

        const Json waiterView = TestAwait::result(waiter->api->getShiftStatus()).body;
        QCOMPARE(waiterView.at("is_owner"), Json(false));
        QCOMPARE(waiterView.at("can_manage_session"), Json(false));
        // Refused for the missing right, and the shift stays open: the cashier closes it in the
        // next step.
        QCOMPARE(statusOf(waiter->api->closeShift(QString(), 0.0)), 403);

        // Counts two less than the 150.00 and the cash sales together, so the report has to show a
        // variance of -2.00. The sign says that money is missing.
        const HttpReply closing = TestAwait::result(cashier->api->closeShift(QStringLiteral("till short"), 150.0 + cash - 2.0));
        QCOMPARE(closing.body.at("success"), Json(true));
        // The closing report repeats the figures of the open shift. Closing adds the variance but
        // changes none of them.
        QCOMPARE(closing.body.at("summary"), summary);
        QCOMPARE(closing.body.at("variance").get<double>(), -2.0);
        QCOMPARE(TestAwait::result(cashier->api->getShiftStatus()).body.at("is_open"), Json(false));
        // There is no shift left to close, so this is a conflict and not a lack of rights.
        QCOMPARE(statusOf(cashier->api->closeShift(QString(), 0.0)), 409);
    }

    void invoiceCorrectionsAndDeletionsKeepTheirReasons()
    {
        const auto boss = signIn(managerEmail(), managerPassword());
        Json invoice;
        for (const Json &each : invoices(*boss)) {
            // The last invoice with three lines in the list is used. With three, the middle one
            // can be removed, which shows that lines are kept by id and not by counting from one
            // end.
            if (each.at("items").size() == 3) {
                invoice = each;
            }
        }
        QVERIFY(invoice.is_object());
        const Json id = invoice.at("id");
        // The ids of the lines that stay, the first and the third. A correction names what
        // remains, and a line not named is removed.
        const QList<qint64> remaining{invoice.at("items").at(0).at("id").get<qint64>(),
                                      invoice.at("items").at(2).at("id").get<qint64>()};
        const QString client = QString::fromStdString(invoice.at("client").at("name").get<std::string>());
        // Four characters as sent but two without the blanks. That is too short, so the length is
        // measured after trimming.
        QCOMPARE(statusOf(boss->api->updateInvoice(id, client, 1.0, QStringLiteral("Paid"), QStringLiteral(" ab "), remaining)),
                 422);

        TestAwait::result(boss->api->updateInvoice(id, client, 99.5, QStringLiteral("Paid"), QStringLiteral("Removed soup"),
                                                   remaining));
        Json corrected;
        for (const Json &each : invoices(*boss)) {
            if (each.at("id") == id) {
                corrected = each;
            }
        }
        QCOMPARE(corrected.at("items").size(), 2u);
        QCOMPARE(corrected.at("status"), Json("Paid"));
        // The grand total is the one the manager gave. The total amount below is worked out from
        // the two remaining lines, so the two need not agree.
        QCOMPARE(corrected.at("grand_total").get<double>(), 99.5);
        QCOMPARE(corrected.at("total_amount").get<double>(),
                 invoice.at("items").at(0).at("total").get<double>() + invoice.at("items").at(2).at("total").get<double>());
        // One entry only, so the refused attempt with the short reason left no trace in the
        // history.
        QCOMPARE(corrected.at("history").size(), 1u);
        QCOMPARE(corrected.at("history").at(0).at("reason"), Json("Removed soup"));
        QCOMPARE(corrected.at("history").at(0).at("changed_by"), manager().at("name"));

        QCOMPARE(statusOf(boss->api->deleteInvoice(id, QStringLiteral("no"))), 422);
        TestAwait::result(boss->api->deleteInvoice(id, QStringLiteral("Duplicate entry")));
        // A deleted invoice is gone from the list, which is what the screens show.
        for (const Json &each : invoices(*boss)) {
            QVERIFY(each.at("id") != id);
        }
        // A second deletion finds nothing, even though the row is still in the database.
        QCOMPARE(statusOf(boss->api->deleteInvoice(id, QStringLiteral("Duplicate entry"))), 404);

        // The deleted invoice stays in the books with its reason.
        QCOMPARE(booksValue(QStringLiteral("SELECT delete_reason FROM invoices WHERE id = %1").arg(id.get<qint64>())),
                 QVariant(QStringLiteral("Duplicate entry")));
    }

    void recordsAreCreatedFoundUpdatedAndDeleted_data()
    {
        // Each row takes one kind of record through its whole life. The changed value is JSON
        // text, so that a number and a string can share the column.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("created");
        QTest::addColumn<QByteArray>("updated");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("changedKey");
        QTest::addColumn<QByteArray>("changedValue");
        QTest::newRow("clients") << "clients"
                                 << QByteArray(R"({"name":"Zeta Catering","email":"z@zeta.test","phone":"011","address":"KL"})")
                                 << QByteArray(R"({"name":"Zeta Catering","email":"z@zeta.test","phone":"022","address":"KL"})")
                                 << "zeta" << "phone" << QByteArray(R"("022")");
        // Searching in capitals for a name in mixed case shows that case does not matter.
        QTest::newRow("suppliers") << "suppliers"
                                   << QByteArray(R"({"name":"Zeta Farms","email":"","phone":"","address":""})")
                                   << QByteArray(R"({"name":"Zeta Farms Sdn Bhd","email":"","phone":"","address":""})")
                                   << "ZETA" << "name" << QByteArray(R"("Zeta Farms Sdn Bhd")");
        // The code is sent as the description, and the search finds the product by part of it. The
        // quantity sent comes back as "stock_quantity".
        QTest::newRow("products") << "products"
                                  << QByteArray(R"({"name":"Zeta Tea","description":"ZT-001","price":4.5,"quantity":10})")
                                  << QByteArray(R"({"name":"Zeta Tea","description":"ZT-001","price":4.5,"quantity":7})")
                                  << "ZT-0" << "stock_quantity" << QByteArray("7");
        QTest::newRow("quotes") << "quotes" << QByteArray(R"({"status":"Pending","total_amount":77.7})")
                                << QByteArray(R"({"status":"Zeta approved","total_amount":77.7})") << "zeta approved"
                                << "status" << QByteArray(R"("Zeta approved")");
    }
    void recordsAreCreatedFoundUpdatedAndDeleted()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, created);
        QFETCH(QByteArray, updated);
        QFETCH(QString, search);
        QFETCH(QString, changedKey);
        QFETCH(QByteArray, changedValue);
        const auto boss = signIn(managerEmail(), managerPassword());
        const auto waiter = signIn(QStringLiteral("2001"));
        // The waiter is refused first. The search further down expects a single match, so a record
        // made by mistake would be noticed there as well.
        QCOMPARE(request("POST", kind, created, waiter->token()).status, 403);

        const Answer made = request("POST", kind, created, boss->token());
        QCOMPARE(made.status, 201);
        // The id is given by the server, so the path for the change and the deletion is built from
        // its answer.
        const QString path = kind + QLatin1Char('/') + QString::number(made.body.at("data").at("id").get<qint64>());
        QCOMPARE(request("PUT", path, updated, boss->token()).status, 200);

        // The search text may hold a blank, as in "zeta approved", and has to be encoded to
        // survive in the address.
        const Answer found = request("GET", kind + QStringLiteral("?search=") + QUrl::toPercentEncoding(search), {},
                                     boss->token());
        const Json &list = found.body.at(kind.toStdString());
        // The text is chosen so that no seeded record matches it, and the one hit must be the
        // record just made.
        QCOMPARE(list.size(), 1u);
        QCOMPARE(list.at(0).at("id"), made.body.at("data").at("id"));
        QCOMPARE(list.at(0).at(changedKey.toStdString()), Json::parse(changedValue.toStdString()));

        QCOMPARE(request("DELETE", path, {}, boss->token()).status, 200);
        // The second deletion answers 404, so the first one did remove the record.
        QCOMPARE(request("DELETE", path, {}, boss->token()).status, 404);
        QCOMPARE(request("GET", kind + QStringLiteral("?search=") + QUrl::toPercentEncoding(search), {}, boss->token())
                     .body.at(kind.toStdString())
                     .size(),
                 0u);
    }

    // Only a market-price dish (no catalogue price) takes the price the till sent.
    void catalogueSetsThePriceOfEveryLineButAMarketPriceDish()
    {
        const Json &lambChop = product(12);
        const Json &marketFish = product(13);
        // A catalogue price of 0 is what makes this a market-price dish. The check guards the rest
        // of the test against a change in the seed.
        QCOMPARE(marketFish.at("price").get<double>(), 0.0);
        const auto waiter = signIn(QStringLiteral("2001"));
        save(*waiter, PricedTable,
             Json::array({{{"product_id", lambChop.at("id")}, {"quantity", 2}, {"price", 0.01}, {"note", ""}},
                          {{"product_id", marketFish.at("id")}, {"quantity", 1}, {"price", 45.5}, {"note", ""}}}));
        QMap<QString, double> prices;
        for (const Json &each : cart(*waiter, PricedTable)) {
            prices[nameOf(each)] = each.at("price").get<double>();
        }
        QCOMPARE(prices, (QMap<QString, double>{{nameOf(lambChop), lambChop.at("price").get<double>()},
                                                {nameOf(marketFish), 45.5}}));

        // The settlement has to come to the same prices as the cart: two at the catalogue's price
        // and the fish at 45.50.
        const double total = 2 * lambChop.at("price").get<double>() + 45.5;
        const auto cashier = signIn(QStringLiteral("1001"));
        const HttpReply settled =
            TestAwait::result(cashier->api->checkoutRestaurantTable(PricedTable, {{"payment_method", "card"}}, versionRead(*cashier->api, PricedTable)));
        QCOMPARE(settled.body.at("grand_total").get<double>(), total);
    }

    void salesAndSettlementsNeedAnOpenShift()
    {
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        const auto cashier = signInTo(backoffice, QStringLiteral("1001"));
        // Taking an order works without a shift. Only the payment needs one, as the loop below
        // shows for the counter and for a table.
        save(*cashier, 1, Json::array({line(product(0), 1)}));
        const QByteArray settlement = R"({"payment_method":"cash"})";
        const std::size_t invoicesBefore = invoices(*cashier).size();

        for (const auto &[path, body] : {std::pair{QStringLiteral("pos/checkout"), counterSale(49)},
                                         std::pair{QStringLiteral("restaurant/tables/1/checkout"), settlement}}) {
            const Answer refused = requestTo(backoffice, "POST", path, body, cashier->token());
            QCOMPARE(refused.status, 409);
            // 409 is also used for other conflicts, so the message is compared in full to make
            // sure that the missing shift is the reason.
            QCOMPARE(refused.body.at("message"), Json("No shift is open. Open the shift before taking payment."));
        }
        QCOMPARE(invoices(*cashier).size(), invoicesBefore);
        // The order is still open and can be paid once the shift is there, which the second half
        // of the test does.
        QCOMPARE(floorTable(*cashier, 1).at("status"), Json("occupied"));

        QVERIFY(backoffice.openShift());
        // The id of the shift just opened. Both invoices have to carry it, so that the report
        // counts them in the right shift.
        const Json shift = TestAwait::result(cashier->api->getShiftStatus()).body.at("session").at("id");
        QCOMPARE(requestTo(backoffice, "POST", QStringLiteral("pos/checkout"), counterSale(49), cashier->token()).status, 200);
        // The same settlement as before, now with the version of the table as a terminal sends it.
        QCOMPARE(requestTo(backoffice, "POST", QStringLiteral("restaurant/tables/1/checkout"), settlement, cashier->token(), {},
                           versionRead(*cashier->api, 1))
                     .status,
                 200);
        const Json booked = invoices(*cashier);
        QCOMPARE(booked.size(), invoicesBefore + 2);
        // The two newest invoices are those of the counter and the table, so no order between them
        // needs to be known.
        QCOMPARE(booked.at(0).at("session_id"), shift);
        QCOMPARE(booked.at(1).at("session_id"), shift);
    }

    // The waiter opened the order; the invoice, its payment and its receipt name the cashier who settled.
    void settlementRecordsWhoTookTheMoney()
    {
        const auto waiter = signIn(QStringLiteral("2001"));
        const auto cashier = signIn(QStringLiteral("1001"));
        save(*waiter, SettlerTable, Json::array({line(product(2), 1)}));
        // The cashier settles an order that the waiter saved, so the two names differ and a mix-up
        // would show.
        const HttpReply settled =
            TestAwait::result(cashier->api->checkoutRestaurantTable(SettlerTable, {{"payment_method", "cash"}}, versionRead(*cashier->api, SettlerTable)));
        const Json shift = TestAwait::result(cashier->api->getShiftStatus()).body.at("session").at("id");

        const Json invoice = invoices(*cashier).at(0);
        QCOMPARE(invoice.at("id"), settled.body.at("invoice_id"));
        QCOMPARE(invoice.at("settled_by").at("name"), Json("Aisyah Rahman"));
        QCOMPARE(invoice.at("session_id"), shift);
        // The user stored with the payment is not in the invoice as listed here, so it is read
        // from the database, joined to the user's name.
        QCOMPARE(booksValue(QStringLiteral("SELECT u.name FROM payments p JOIN users u ON u.id = p.user_id "
                                           "WHERE p.invoice_id = %1")
                                .arg(invoice.at("id").get<qint64>())),
                 QVariant(QStringLiteral("Aisyah Rahman")));
        const QByteArray receipt = QByteArray::fromBase64(
            QByteArray::fromStdString(settled.body.at("receipt_payload").at("data_base64").get<std::string>()));
        // The receipt must name the one who settled and must not mention the waiter at all.
        QVERIFY2(receipt.contains("Settled by: Aisyah Rahman") && !receipt.contains("Ben Tan"), receipt.constData());
    }

    void eachRoleReachesOnlyItsModules_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // One endpoint with the status each role gets. The table below stays short this way and is
        // spread out into rows by the loop after it.
        struct Endpoint
        {
            const char *name;
            QByteArray method;
            QString path;
            QByteArray body;
            int waiter, cashier, manager;
        };
        const Endpoint endpoints[] = {
            {"retail sale", "POST", "pos/checkout", counterSale(62), 403, 200, 200},
            {"invoices", "GET", "invoices", {}, 403, 200, 200},
            {"clients", "GET", "clients", {}, 403, 200, 200},
            {"suppliers", "GET", "suppliers", {}, 403, 403, 200},
            {"products", "GET", "products", {}, 200, 200, 200}, // a waiter is given the menu alone
            {"quotes", "GET", "quotes", {}, 403, 200, 200},
            {"card search", "GET", "restaurant/proximity/search?query=VIP", {}, 200, 200, 200},
            {"card by number", "GET", "restaurant/proximity/custom-number/VIP-0001", {}, 200, 200, 200},
        };
        for (const Endpoint &each : endpoints) {
            // Three rows for each endpoint, one per role, with names such as "waiter, invoices"
            // that show up in the test's output.
            for (const auto &[role, status] : {std::pair{"waiter", each.waiter}, std::pair{"cashier", each.cashier},
                                               std::pair{"manager", each.manager}}) {
                QTest::addRow("%s, %s", role, each.name) << role << each.method << each.path << each.body << status;
            }
        }
    }
    void eachRoleReachesOnlyItsModules()
    {
        QFETCH(QString, role);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const auto caller = role == QLatin1String("manager") ? signIn(managerEmail(), managerPassword())
                                                              : signIn(role == QLatin1String("waiter") ? "2001" : "1001");
        const Answer answer = request(method, path, body, caller->token());
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.at("success"), Json(status == 200));
        if (status == 403) {
            // The message names the permission that is missing. That each name starts with "view_"
            // is true of the endpoints listed here.
            QVERIFY2(answer.body.at("message").get<std::string>().find("permission view_") != std::string::npos,
                     answer.body.dump().c_str());
        }
    }

    // The catalogue list: the records with the Products screen's permission, the menu alone with
    // the restaurant's (every till that takes orders keeps it offline), nothing with neither;
    // each write keeps its own permission.
    void catalogueIsReadWithEitherPermission_data()
    {
        QTest::addColumn<QString>("who"); // a staff id; 3001 holds neither permission
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("records"); // a list with the records' stock and cost, not the menu alone
        QTest::newRow("waiter reads the menu") << "2001" << QByteArray("GET") << "products" << QByteArray() << 200 << false;
        QTest::newRow("cashier reads the records") << "1001" << QByteArray("GET") << "products" << QByteArray() << 200 << true;
        QTest::newRow("waiter creates a product") << "2001" << QByteArray("POST") << "products"
                                                  << QByteArray(R"({"name":"X","price":1})") << 403 << false;
        QTest::newRow("waiter edits a product") << "2001" << QByteArray("PUT") << "products/1"
                                                << QByteArray(R"({"price":0.01})") << 403 << false;
        QTest::newRow("waiter deletes a product") << "2001" << QByteArray("DELETE") << "products/1" << QByteArray()
                                                  << 403 << false;
        QTest::newRow("neither permission reads") << "3001" << QByteArray("GET") << "products" << QByteArray() << 403
                                                  << false;
        QTest::newRow("neither permission reads the categories")
            << "3001" << QByteArray("GET") << "restaurant/categories" << QByteArray() << 403 << false;
    }
    void catalogueIsReadWithEitherPermission()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, records);
        // A back office of its own with a bookkeeper, who may see the invoices only.
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        // The first start creates the database. The server is then stopped, so that the new role
        // and user can be written without it running, and restart brings it up on the same data.
        backoffice.kill();
        {
            QSqlDatabase books = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("staff"));
            books.setDatabaseName(QDir(backoffice.dataDirectory()).filePath(QStringLiteral("backoffice.db")));
            QVERIFY(books.open());
            QSqlQuery query(books);
            // The role's permissions are a JSON list with the invoices alone, so neither of the
            // two that open the catalogue is held.
            QVERIFY(query.exec(QStringLiteral("INSERT INTO roles VALUES('bookkeeper', '[\"view_invoices\"]', '{}')")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO users(name, staff_id, role) VALUES('Dana Ng', '3001', 'bookkeeper')")));
        }
        // Outside the block, after the connection and the query are gone, as Qt asks.
        QSqlDatabase::removeDatabase(QStringLiteral("staff"));
        QVERIFY(backoffice.restart());
        const auto boss = signInTo(backoffice, managerEmail(), managerPassword());
        // The manager's view of the records and the menu of a table are the two lists to compare
        // with. They are read before the request under test, so the first also serves to show that
        // a refusal changed nothing.
        const Json catalogue = TestAwait::result(boss->api->getProducts()).body.at("data");
        const qint64 table = TestAwait::result(boss->api->getRestaurantTables()).body.at("data").at(0).at("id").get<qint64>();
        const Json menu = TestAwait::result(boss->api->getRestaurantTableDetails(table)).body.at("data").at("products");

        const auto caller = signInTo(backoffice, who);
        const Answer answer = requestTo(backoffice, method, path, body, caller->token());
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.at("success"), Json(status == 200));
        if (status == 200) {
            const Json &listed = answer.body.at("data");
            // The same list is given under both names, and they must not drift apart.
            QCOMPARE(answer.body.at("products"), listed);
            if (records) {
                QCOMPARE(listed, catalogue);
            } else {
                // What a menu shows, and nothing a waiter may not read.
                QCOMPARE(listed, menu);
                // Equality with the menu would still hold if the menu itself came to include these
                // two fields, so their absence is checked directly.
                QVERIFY(std::none_of(listed.begin(), listed.end(),
                                     [](const Json &each) { return each.contains("stock_quantity") || each.contains("cost_price"); }));
            }
        }
        // A refusal changes nothing.
        QCOMPARE(TestAwait::result(boss->api->getProducts()).body.at("data"), catalogue);
    }

    // A card's holder is a customer: staff who may not see the clients find cards by number and
    // UID, never by the holder's name, and are not told it.
    void cardHoldersAreNamedOnlyToStaffWhoSeeClients_data()
    {
        // The waiter's and the cashier's rows ask the same three things. The number of cards and
        // whether they carry a name are what differs.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("named");
        QTest::newRow("waiter searches by number") << "2001" << "search?query=VIP" << 2 << false;
        // Still an ordinary answer with status 200, but with no cards. The waiter is not told that
        // a holder of that name exists.
        QTest::newRow("waiter searches by holder") << "2001" << "search?query=Lim%20Wei" << 0 << false;
        QTest::newRow("waiter reads a card") << "2001" << "uid/04A1B2C3D4E5F6" << 1 << false;
        QTest::newRow("cashier searches by number") << "1001" << "search?query=VIP" << 2 << true;
        QTest::newRow("cashier searches by holder") << "1001" << "search?query=Lim%20Wei" << 1 << true;
        QTest::newRow("cashier reads a card") << "1001" << "uid/04A1B2C3D4E5F6" << 1 << true;
    }
    void cardHoldersAreNamedOnlyToStaffWhoSeeClients()
    {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(int, cards);
        QFETCH(bool, named);
        const auto caller = signIn(who);
        const Answer answer = request("GET", QStringLiteral("restaurant/proximity/") + path, {}, caller->token());
        QCOMPARE(answer.status, 200);
        const Json &data = answer.body.at("data");
        // A search gives a list and a single UID gives one object. Wrapped in a list, both go
        // through the same checks.
        const Json found = data.is_array() ? data : Json::array({data});
        QCOMPARE(int(found.size()), cards);
        for (const Json &card : found) {
            // The entry is there for staff without the right as well, but it is not a string. A
            // missing key would make at() throw.
            QCOMPARE(card.at("name").is_string(), named);
            QVERIFY(card.at("custom_number").is_string());
        }
    }

    // One member of staff's key never answers for another's request.
    void idempotencyKeysAreKeptPerUser()
    {
        const auto cashier = signIn(QStringLiteral("1001"));
        const auto boss = signIn(managerEmail(), managerPassword());
        // Both users send this key, as two people on one till might. The bodies differ as well,
        // and still neither request is refused.
        const QByteArray key = "till-1:orders:1:checkout";
        const std::size_t before = invoices(*cashier).size();
        const Answer cashiers = request("POST", QStringLiteral("pos/checkout"), counterSale(62), cashier->token(), key);
        const Answer bosses = request("POST", QStringLiteral("pos/checkout"), counterSale(63), boss->token(), key);
        QCOMPARE(cashiers.status, 200);
        QCOMPARE(bosses.status, 200);
        // Two sales were booked. Had the key counted for both users, the second would have got the
        // first one's answer or a refusal.
        QVERIFY(bosses.body.at("data").at("id") != cashiers.body.at("data").at("id"));
        QCOMPARE(bosses.body.at("data").at("settled_by").at("name"), manager().at("name"));
        // For the same user the key works as usual: the reply is repeated, and the count below
        // stays at two more than before.
        QCOMPARE(request("POST", QStringLiteral("pos/checkout"), counterSale(63), boss->token(), key).body, bosses.body);
        QCOMPARE(invoices(*cashier).size(), before + 2);
    }

    void testRoutesAreServedOnlyWhenStartedForThem_data()
    {
        QTest::addColumn<bool>("served");
        QTest::newRow("started with --test-routes") << true;
        QTest::newRow("started without") << false;
    }
    void testRoutesAreServedOnlyWhenStartedForThem()
    {
        QFETCH(bool, served);
        BackofficeProcess backoffice;
        // Has to be set before the start, since the server learns of it from its command line.
        backoffice.setTestRoutes(served);
        QVERIFY(backoffice.start());
        QCOMPARE(backoffice.startupLines().contains(QStringLiteral("Test routes served under /api/test/")), served);
        // Without the routes the address is simply unknown, 404, even for a cashier who is signed
        // in.
        QCOMPARE(setPrinterFault(backoffice, R"({"department":"Kitchen","fault":"refuse"})"), served ? 200 : 404);
        const auto socket = connectToPrinter(backoffice.printerPort(QStringLiteral("Kitchen")));
        // The effect is checked on the printer itself. Where the route is served the fault was set
        // and the connection is refused; otherwise the printer still accepts.
        QCOMPARE(socket->state() == QAbstractSocket::ConnectedState, !served);
    }

    // Refused from what arrived, while the client is still sending: the rest is never read.
    void oversizedRequestsAreRefusedBeforeTheyAreRead()
    {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, QUrl(m_backoffice.serverUrl()).port());
        QVERIFY(client.waitForConnected(TestWaits::BoundMs));
        // Written by hand, because the header announces 314572800 bytes, 300 MiB, of which the
        // test sends about 2. A real HTTP client would have to hold or send the whole body.
        client.write("POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     "Content-Length: 314572800\r\n\r\n{\"login\":\"");
        client.write(QByteArray(2 * 1024 * 1024, 'a'));
        // The status line has to come although most of the announced body is missing. A server
        // that waited for the rest would let this run out of time.
        QVERIFY(QTest::qWaitFor([&] { return client.canReadLine(); }, TestWaits::BoundMs));
        QCOMPARE(client.readLine().trimmed(), QByteArray("HTTP/1.1 413 Payload Too Large"));
        // The server also ends the connection, so a client cannot go on sending into it.
        QVERIFY(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, TestWaits::BoundMs));

        // A request just within the limit is read and answered as usual.
        const auto cashier = signIn(QStringLiteral("1001"));
        // A million characters. The answer complains about the field's length, which proves that
        // the body as a whole was read and understood.
        const QByteArray phone(1000 * 1000, '1');
        const Answer answer = request("POST", QStringLiteral("pos/checkout"),
                                      R"({"payment_method":"cash","phone":")" + phone + R"(","items":[{"id":62,"quantity":1}]})",
                                      cashier->token());
        QCOMPARE(answer.status, 422);
        QCOMPARE(answer.body.at("message"), Json("The phone field must be at most 1000 characters."));
    }

    // The clock-driven details are in the sign-in test; here the limit as a client meets it.
    void failedSignInsAreThrottledWithRetryAfter()
    {
        // A server of its own, because the manager is locked out afterwards and other tests sign
        // in with the same account.
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        const QByteArray wrong = QByteArray::fromStdString(
            Json{{"login", managerEmail().toStdString()}, {"password", "not-the-password"}}.dump());
        const QByteArray right = QByteArray::fromStdString(
            Json{{"login", managerEmail().toStdString()}, {"password", managerPassword().toStdString()}}.dump());
        // The first five failures are answered as ordinary wrong passwords. The limit takes effect
        // with the attempt after them.
        for (int attempt = 1; attempt <= 5; ++attempt) {
            QCOMPARE(requestTo(backoffice, "POST", QStringLiteral("login"), wrong, {}).status, 401);
        }
        // Once the limit is reached the right password is refused as well, so the answer does not
        // give away which of the two was correct.
        for (const QByteArray &body : {wrong, right}) {
            const Answer throttled = requestTo(backoffice, "POST", QStringLiteral("login"), body, {});
            QCOMPARE(throttled.status, 429);
            // The header gives seconds, at least one and at most 900, which is 15 minutes. A
            // missing header reads as 0 and fails.
            QVERIFY2(throttled.retryAfter.toInt() > 0 && throttled.retryAfter.toInt() <= 15 * 60,
                     throttled.retryAfter.constData());
            QVERIFY(!throttled.body.at("message").get<std::string>().empty());
        }
        // Other accounts on the same terminal still sign in.
        QCOMPARE(requestTo(backoffice, "POST", QStringLiteral("login"), R"({"login":"1001"})", {}).status, 200);
    }

    void printerFaults_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("change"); // at run time, if any
        QTest::addColumn<QString>("printer");
        // What the server adds to the printer's line when it starts. A change at run time does not
        // alter it, so a printer that has recovered is still listed as it began.
        QTest::addColumn<QString>("startupNote");
        QTest::addColumn<PrinterBehaviour>("behaviour");
        QTest::newRow("refuses from the start") << printerFault("Drinks=refuse") << QByteArray() << "Drinks"
                                                << " (refuses)" << PrinterBehaviour::Refuses;
        // The name is written in odd capitals to show that the option finds the printer all the
        // same.
        QTest::newRow("stalls from the start, named in any case") << printerFault("dESSERT=stall") << QByteArray()
                                                                  << "Dessert" << " (stalls)" << PrinterBehaviour::Stalls;
        // Two faults at once, while the printer under test has none. A fault must stay with the
        // printer it was set for.
        QTest::newRow("the others print") << printerFault("Drinks=refuse") + printerFault("Dessert=stall") << QByteArray()
                                          << "Kitchen" << "" << PrinterBehaviour::Prints;
        QTest::newRow("recovers at run time") << printerFault("Drinks=refuse")
                                              << QByteArray(R"({"department":"drinks","fault":"none"})") << "Drinks"
                                              << " (refuses)" << PrinterBehaviour::Prints;
        QTest::newRow("starts refusing at run time") << QStringList() << QByteArray(R"({"department":"Receipt","fault":"refuse"})")
                                                     << "Receipt" << "" << PrinterBehaviour::Refuses;
        QTest::newRow("starts stalling at run time") << QStringList() << QByteArray(R"({"department":"Kitchen","fault":"stall"})")
                                                     << "Kitchen" << "" << PrinterBehaviour::Stalls;
        QTest::newRow("stalls instead of refusing") << printerFault("Drinks=refuse")
                                                    << QByteArray(R"({"department":"Drinks","fault":"stall"})") << "Drinks"
                                                    << " (refuses)" << PrinterBehaviour::Stalls;
        QTest::newRow("refuses instead of stalling") << printerFault("Drinks=stall")
                                                     << QByteArray(R"({"department":"Drinks","fault":"refuse"})") << "Drinks"
                                                     << " (stalls)" << PrinterBehaviour::Refuses;
    }
    void printerFaults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, change);
        QFETCH(QString, printer);
        QFETCH(QString, startupNote);
        QFETCH(PrinterBehaviour, behaviour);
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start(arguments));
        // The port is read from the start-up lines by the printer's name and used for the whole
        // test, also after the fault has changed.
        const quint16 port = backoffice.printerPort(printer);
        QVERIFY2(backoffice.startupLines().contains(
                     QStringLiteral("Printer %1 on 127.0.0.1:%2%3").arg(printer).arg(port).arg(startupNote)),
                 qPrintable(backoffice.startupLines().join(QLatin1Char('\n'))));
        // Faulty or not, every printer is listed.
        for (const Json &department : m_seed.at("departments")) {
            QVERIFY(backoffice.printerPort(QString::fromStdString(department.get<std::string>())) != 0);
        }
        // The receipt printer is asked for by name, apart from the seed's departments in the loop.
        QVERIFY(backoffice.printerPort(QStringLiteral("Receipt")) != 0);
        if (!change.isEmpty()) {
            QCOMPARE(setPrinterFault(backoffice, change), 200);
        }

        // The printer keeps its port through its faults: terminals hold on to it in their payloads.
        const auto socket = connectToPrinter(port);
        // Nothing can be sent to a printer that refuses, so the kind of error is the last thing to
        // check.
        if (behaviour == PrinterBehaviour::Refuses) {
            QCOMPARE(socket->error(), QAbstractSocket::ConnectionRefusedError);
            return;
        }
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        const QByteArray job = largeJob();
        startWriting(*socket, job);
        if (behaviour == PrinterBehaviour::Stalls) {
            // A stalled printer accepts the connection but does not read, so part of the job is
            // still waiting in the socket after the watch.
            QVERIFY(!written(*socket, StallWatch));
            QVERIFY(printedBy(backoffice, QStringLiteral("*")).isEmpty());
            return;
        }
        // A printer that works takes the same large job in full, so its size alone is not what
        // holds it up in the stalled case.
        QVERIFY(written(*socket, TestWaits::BoundMs));
        socket->disconnectFromHost();
        // The text file is waited for after the connection is closed, as a job ends with its
        // connection.
        QTRY_COMPARE(printedBy(backoffice, QStringLiteral("*.txt")).size(), 1);
        QCOMPARE(printedJob(backoffice), job);
    }

    // Each virtual printer answers the real-time status requests ahead of a job as a printer
    // in its state would; a printer out of paper or with its cover open loses what it takes.
    void printersAnswerStatusRequests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("change"); // at run time, if any
        QTest::addColumn<QByteArray>("replies"); // to DLE EOT 1, 2 and 4; empty: none
        // False means that the job was taken but lost, as with real paper missing. It is then
        // found in a directory of its own.
        QTest::addColumn<bool>("printed");
        QTest::newRow("ready") << QStringList() << QByteArray() << QByteArray("\x12\x12\x12") << true;
        QTest::newRow("paper low") << printerFault("kitchen=paper-low") << QByteArray() << QByteArray("\x12\x12\x1e") << true;
        QTest::newRow("paper out") << printerFault("Kitchen=paper-out") << QByteArray() << QByteArray("\x1a\x32\x7e") << false;
        QTest::newRow("cover open at run time") << QStringList() << QByteArray(R"({"department":"Kitchen","fault":"cover-open"})")
                                                << QByteArray("\x1a\x16\x12") << false;
        // A printer that gives no answer may still print, so a sender must not take silence for a
        // fault.
        QTest::newRow("silent") << printerFault("Kitchen=silent") << QByteArray() << QByteArray() << true;
    }
    void printersAnswerStatusRequests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, change);
        QFETCH(QByteArray, replies);
        QFETCH(bool, printed);
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start(arguments));
        if (!change.isEmpty()) {
            QCOMPARE(setPrinterFault(backoffice, change), 200);
        }
        const auto socket = connectToPrinter(backoffice.printerPort(QStringLiteral("Kitchen")));
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        QByteArray answered;
        // The three requests, sent one after the other. Each is answered before the next is sent,
        // so the bytes collected are in the order of the requests.
        for (const char n : {1, 2, 4}) {
            // Split, as a slow network may deliver it.
            socket->write(QByteArray("\x10"));
            // Sends the first byte off on its own. The printer has to remember it until the other
            // two arrive.
            socket->flush();
            socket->write(QByteArray("\x04") + QByteArray(1, n));
            if (!replies.isEmpty()) {
                QVERIFY(QTest::qWaitFor([&] { return socket->bytesAvailable() > 0; }, TestWaits::BoundMs));
                // One byte of state for each request. Anything beyond that would be read as the
                // next answer and spoil the comparison.
                answered += socket->read(1);
            }
        }
        if (replies.isEmpty()) {
            // Silence can only be shown by waiting a while for something that does not come.
            QVERIFY(!socket->waitForReadyRead(StallWatch));
        }
        QCOMPARE(answered, replies);
        // The job ends with the bytes of a status request. By then the job has begun, so they
        // belong to it and must appear in what was printed.
        const QByteArray job("\x1b@Table 4\n1 x Nasi Lemak\n\x10\x04\x01");
        socket->write(job);
        QVERIFY(written(*socket, TestWaits::BoundMs));
        socket->disconnectFromHost();
        const QDir lost(backoffice.printedDirectory().filePath(QStringLiteral("lost")));
        // The requests are not part of the job; the bytes after its start are.
        if (printed) {
            QTRY_COMPARE(printedBy(backoffice, QStringLiteral("*.txt")).size(), 1);
            QCOMPARE(printedJob(backoffice), job);
        } else {
            QTRY_COMPARE(lost.entryList({QStringLiteral("*.txt")}, QDir::Files).size(), 1);
            // The lost job must not appear among the printed ones. The directory for lost jobs
            // lies within the printed one, but only files are listed.
            QVERIFY(printedBy(backoffice, QStringLiteral("*")).isEmpty());
        }
    }

    void stalledJobPrintsOnceThePrinterRecovers()
    {
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start(printerFault("Kitchen=stall")));
        const auto socket = connectToPrinter(backoffice.printerPort(QStringLiteral("Kitchen")));
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
        const QByteArray job = largeJob();
        startWriting(*socket, job);
        // Makes sure that the job really is stuck before the fault is lifted, as the test would
        // otherwise prove nothing.
        QVERIFY(!written(*socket, StallWatch));

        QCOMPARE(setPrinterFault(backoffice, R"({"department":"Kitchen","fault":"none"})"), 200);
        // The connection was kept open all the while. The printer begins to read again and the
        // rest of the job goes through without being sent anew.
        QVERIFY(written(*socket, TestWaits::BoundMs));
        socket->disconnectFromHost();
        // One ticket and not two, holding the whole job: what waited was neither lost nor
        // repeated.
        QTRY_COMPARE(printedBy(backoffice, QStringLiteral("*.txt")).size(), 1);
        QCOMPARE(printedJob(backoffice), job);
    }

    void printerFaultOptionErrorsStopTheStart_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("named"); // in the message
        QTest::newRow("unknown printer") << "Bakery=refuse" << "Bakery";
        QTest::newRow("unknown fault") << "Drinks=explode" << "Drinks=explode";
        QTest::newRow("no fault") << "Drinks" << "Drinks";
    }
    void printerFaultOptionErrorsStopTheStart()
    {
        QFETCH(QString, value);
        QFETCH(QString, named);
        QTemporaryDir data;
        // Started directly and not through BackofficeProcess, since here the program is meant to
        // end by itself and its exit code and output are what is checked.
        QProcess backoffice;
        // Port 0 lets the system choose a free one, so a port already in use cannot be the reason
        // for the program to stop.
        backoffice.start(QStringLiteral(TALLYVANE_BACKOFFICE_EXECUTABLE),
                         {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path(),
                          QStringLiteral("--printer-fault"), value});
        QVERIFY(backoffice.waitForFinished(15000));
        // A crash also ends the process, so this is checked before the exit code is given a
        // meaning.
        QCOMPARE(backoffice.exitStatus(), QProcess::NormalExit);
        QCOMPARE(backoffice.exitCode(), 2);
        const QString error = QString::fromUtf8(backoffice.readAllStandardError());
        // The message starts with the option and names the value at fault, so whoever started the
        // server can see what to correct.
        QVERIFY2(error.startsWith(QStringLiteral("--printer-fault")) && error.contains(named), qPrintable(error));
        // The options are looked at before the server begins to listen, so a wrong one never
        // leaves it running halfway.
        QVERIFY(!backoffice.readAllStandardOutput().contains("Listening on"));
    }
};

// Runs with an event loop but without a display, so the tests also work on a machine that has
// none.
QTEST_GUILESS_MAIN(TestBackofficeServer)
#include "services/api_service.h"
#include "test_backoffice_server.moc"
