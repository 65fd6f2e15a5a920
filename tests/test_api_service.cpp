// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors.h"
#include "core/json_text.h"
#include "await_task.h"
#include "fake_secure_store.h"
#include "loopback_printer.h"
#include "output_capture.h"
#include "services/api_service.h"
#include "test_http_server.h"
#include "waits.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A loopback address where nothing listens: connections are refused at once.
QString closedPortUrl()
{
    // The trailing /api/ gives this the same shape as the address config() builds, so a test can
    // put it in builtInBaseUrl and change nothing except whether a server answers.
    return QStringLiteral("http://127.0.0.1:%1/api/").arg(closedLoopbackPort());
}

// Sends a request, and when it fails sends another; hands back how the second one ended.
QCoro::Task<QString> sendAgainOnFailure(HttpClient &client)
{
    HttpRequest first;
    first.path = QStringLiteral("first");
    try {
        auto sending = client.send(std::move(first));
        co_await std::move(sending);
    } catch (const HttpError &) {
    }
    // Control gets here whether the first request failed or was answered, since the handler above
    // just swallows the error. The second send stands after the try block because C++ does not
    // allow co_await inside a catch handler.
    HttpRequest second;
    second.path = QStringLiteral("second");
    try {
        auto sending = client.send(std::move(second));
        co_await std::move(sending);
        co_return QStringLiteral("answered");
    } catch (const HttpError &error) {
        // The message is handed back rather than the status, because a cancelled request carries
        // no status to recognise it by.
        co_return error.message();
    }
}

} // namespace

// Each test runs a real ApiService or HttpClient against a loopback server and a fake secure
// store, then checks what the server recorded, what the store holds and which lines were printed.
// Qt Test calls init() before and cleanup() after each test function and each data row, so
// requests().at(0) is the first request of the current row. The slots ending in _data supply the
// rows that QFETCH reads. TestAwait::result() drives a task to its end and rethrows its error,
// while TestAwait::start() leaves it running.
class TestApiService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // Services read this store while they run, so it has to outlive them. That holds because tests
    // keep their service in a local variable, which is gone before cleanup() resets the store.
    std::unique_ptr<FakeSecureStore> m_store;

    // Needs m_server, so it can be called from init() onwards. Tests that hold the store's reads
    // choose the timeout on purpose: 1h keeps the safety timer out of the outcome, 20ms makes it
    // the thing that ends the wait.
    ApiConfig config(std::chrono::milliseconds safety = 3s) const
    {
        ApiConfig c;
        c.builtInBaseUrl = m_server->url() + QStringLiteral("/api/");
        // The resolver shares the test server but starts at its root, so its requests appear in
        // the same list, under /api/pos/resolve/.
        c.resolverBaseUrl = m_server->url() + QStringLiteral("/");
        c.initSafetyTimeout = safety;
        return c;
    }

    // Returns once start-up is over, which fixes the order in a test: whatever start-up should
    // find must be seeded or made to fail before this call, and a failure set afterwards touches
    // later reads alone, such as that of the token.
    std::unique_ptr<ApiService> readyService()
    {
        auto api = std::make_unique<ApiService>(*m_store, config());
        TestAwait::result(api->waitInit());
        return api;
    }

private Q_SLOTS:
    void init()
    {
        // A new server starts with an empty request list and no replies left over from the row
        // before.
        m_server = std::make_unique<TestHttpServer>();
        m_store = std::make_unique<FakeSecureStore>();
    }
    void cleanup()
    {
        m_server.reset();
        m_store.reset();
    }

    void storedBaseUrlIsUsedAfterStartUp()
    {
        m_store->seed("api_url", m_server->url() + "/tenant/api/");
        auto api = readyService();
        QCOMPARE(api->baseUrl(), m_server->url() + "/tenant/api/");
        // A matching baseUrl() alone would not show that requests use it, so one is sent:
        // /tenant/api/ joined with login must reach the server as /tenant/api/login. With no reply
        // enqueued, the test server answers 200.
        TestAwait::result(api->login("ann", std::nullopt));
        QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/tenant/api/login"));
    }

    void builtInBaseUrlWithoutStoredOne()
    {
        auto api = readyService();
        QCOMPARE(api->baseUrl(), m_server->url() + "/api/");
    }

    void unreadableStoreKeepsBuiltInUrl()
    {
        m_store->failReads(QStringLiteral("locked"));
        // Capturing starts before the service is built, because the warning is printed during
        // start-up.
        OutputCapture output;
        auto api = readyService();
        QCOMPARE(api->baseUrl(), m_server->url() + "/api/");
        QVERIFY(output.lines().contains("Warning: Could not read from secure storage: locked"));
    }

    void waitInitWaitsForTheStore()
    {
        m_store->holdReads(true);
        // With a safety timeout of one hour, the store's answer is the one thing that can complete
        // the wait within this test.
        ApiService api(*m_store, config(1h));
        auto waiting = api.waitInit();
        QVERIFY(!waiting.isReady());
        // One turn of the event loop shows that the task waits for the store and not merely for
        // pending events to be handled.
        QTest::qWait(0);
        QVERIFY(!waiting.isReady());
        // The hold is lifted for later reads first; release() then lets the read already under way
        // finish.
        m_store->holdReads(false);
        m_store->release();
        QVERIFY(QTest::qWaitFor([&] { return waiting.isReady(); }, TestWaits::BoundMs));
        QVERIFY(api.isInitialised());
    }

    void safetyTimerReleasesWaiters()
    {
        m_store->holdReads(true);
        OutputCapture output;
        // The store stays silent, so the 20 ms timer is what completes initialisation. The
        // comparison below is with the whole output, so the timer's warning must be the single
        // line printed.
        ApiService api(*m_store, config(20ms));
        auto waiting = api.waitInit();
        QVERIFY(QTest::qWaitFor([&] { return waiting.isReady(); }, TestWaits::BoundMs));
        QCOMPARE(output.lines(), QStringList{"Warning: ApiService initialization safety timer triggered."});
        // The late answer of the store does not complete initialisation a second time.
        QSignalSpy completions(&api, &ApiService::initialisationCompleted);
        m_store->holdReads(false);
        m_store->release();
        // The late answer needs a turn of the event loop to arrive. Without it the spy would be
        // empty whatever the service did.
        QTest::qWait(0);
        QVERIFY(completions.isEmpty());
    }

    void storedAddressNeverReplacesANewerOne()
    {
        m_store->seed("api_url", m_server->url() + "/old-tenant/api/");
        m_store->holdReads(true);
        ApiService api(*m_store, config(1h));
        // A sign-in sets the address while the store has not answered start-up's read yet.
        TestAwait::result(api.updateBaseUrl(m_server->url() + "/new-tenant"));
        // Start-up's read now delivers /old-tenant/api/ although /new-tenant was set in the
        // meantime. The service has to drop the late value, both in baseUrl() and in the address
        // the next login goes to.
        m_store->holdReads(false);
        m_store->release();
        TestAwait::result(api.waitInit());
        QCOMPARE(api.baseUrl(), m_server->url() + "/new-tenant/api/");
        TestAwait::result(api.login("ann", std::nullopt));
        QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/new-tenant/api/login"));
    }

    void baseUrlNormalisation_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        // The rule these rows pin down: one trailing slash at most is kept, and api is added
        // unless the path already ends with it. So /api becomes /api/ and not /api/api/, while
        // /pos becomes /pos/api/.
        QTest::newRow("bare address") << "" << "/api/";
        QTest::newRow("trailing slash") << "/" << "/api/";
        QTest::newRow("ends with api") << "/api" << "/api/";
        QTest::newRow("ends with api slash") << "/api/" << "/api/";
        QTest::newRow("other path") << "/pos" << "/pos/api/";
    }
    void baseUrlNormalisation()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        auto api = readyService();
        const QString server = QStringLiteral("https://shop.example.test");
        TestAwait::result(api->updateBaseUrl(server + suffix));
        QCOMPARE(api->baseUrl(), server + expected);
        // The store receives the normalised form and not the text that was passed in, so the next
        // start reads an address that is ready to use.
        QCOMPARE(m_store->stored("api_url"), std::optional<QString>(server + expected));
    }

    // An empty address goes through the same normalisation and is not refused for its missing
    // scheme: nothing plus /api/ leaves the bare path /api/.
    void emptyBaseUrlBecomesApiRoot()
    {
        auto api = readyService();
        TestAwait::result(api->updateBaseUrl(QString()));
        QCOMPARE(api->baseUrl(), QStringLiteral("/api/"));
    }

    void headersFollowTheStoredToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("no token") << QString() << QByteArray();
        QTest::newRow("token") << "abc123" << QByteArray("Bearer abc123");
    }
    void headersFollowTheStoredToken()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, authorization);
        // The row without a token leaves the key absent from the store instead of storing an empty
        // text under it.
        if (!token.isEmpty()) {
            m_store->seed("auth_token", token);
        }
        auto api = readyService();
        TestAwait::result(api->login("ann", std::nullopt));
        const RecordedRequest &request = m_server->requests().at(0);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // Presence is checked apart from the value, because a missing header and an empty one
        // would both compare equal to an empty QByteArray below.
        QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
        QCOMPARE(request.header("Authorization"), authorization);
    }

    void tokenIsReadForEveryRequest()
    {
        auto api = readyService();
        TestAwait::result(api->saveToken("first"));
        TestAwait::result(api->login("ann", std::nullopt));
        TestAwait::result(api->saveToken("second"));
        TestAwait::result(api->login("ann", std::nullopt));
        QCOMPARE(m_server->requests().at(0).header("Authorization"), QByteArray("Bearer first"));
        QCOMPARE(m_server->requests().at(1).header("Authorization"), QByteArray("Bearer second"));
        // Two logins make two reads. A token cached in the service would give a lower count and
        // would send the first token again after the second was saved.
        QCOMPARE(m_store->readCount("auth_token"), 2);
    }

    void unreadableTokenSendsWithoutAuthorization()
    {
        auto api = readyService();
        // Set after start-up, so the read that fails is the token's and not the one for the stored
        // address. The login still goes out, just without the header.
        m_store->failReads(QStringLiteral("locked"));
        OutputCapture output;
        TestAwait::result(api->login("ann", std::nullopt));
        QVERIFY(!m_server->requests().at(0).hasHeader("Authorization"));
        QVERIFY(output.lines().contains("Warning: Could not read token from secure storage: locked"));
    }

    void loginBody_data()
    {
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<QString>("expectedBody");
        QTest::newRow("password") << std::optional<QString>("s3cret")
                                  << R"({"login":"ann@shop.test","device_name":"android_pos","password":"s3cret"})";
        // An empty password gives the same body as no password at all: the key is left out and not
        // sent as an empty text.
        QTest::newRow("empty password") << std::optional<QString>("")
                                        << R"({"login":"ann@shop.test","device_name":"android_pos"})";
        QTest::newRow("no password") << std::optional<QString>()
                                     << R"({"login":"ann@shop.test","device_name":"android_pos"})";
    }
    void loginBody()
    {
        QFETCH(std::optional<QString>, password);
        QFETCH(QString, expectedBody);
        auto api = readyService();
        // Capturing starts after the service is ready, so start-up cannot add lines to the exact
        // list compared below.
        OutputCapture output;
        TestAwait::result(api->login("ann@shop.test", password));
        const RecordedRequest &request = m_server->requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api/login"));
        // Compared as text and not as parsed JSON, so the order of the keys counts too: login,
        // device_name, then password.
        QCOMPARE(QString::fromUtf8(request.body), expectedBody);
        // The payload line is the same in all three rows; even when a password is sent, the log
        // shows login and device_name alone. The extra parentheses keep the macro from splitting
        // the list at its commas.
        QCOMPARE(output.lines(), (QStringList{"API REQUEST: POST " + m_server->url() + "/api/login",
                                              "PAYLOAD: login: ann@shop.test, device_name: android_pos",
                                              "API RESPONSE: 200"}));
    }

    void loginRejectedPrintsThreeLinesAndRaises()
    {
        auto api = readyService();
        // The error body carries a token next to the message, so the test can tell whether error
        // logging masks it.
        m_server->enqueue({.status = 401, .body = {{"message", "Invalid credentials"}, {"token", "leak"}}});
        OutputCapture output;
        // Without this flag the test would pass when login() raised nothing, since the checks in
        // the handler would simply not run.
        bool raised = false;
        try {
            TestAwait::result(api->login("ann", QStringLiteral("wrong-password")));
        } catch (const HttpError &error) {
            raised = true;
            QCOMPARE(error.status(), std::optional<int>(401));
        }
        QVERIFY(raised);
        // The first two lines are the API REQUEST and PAYLOAD lines. Dropping them must leave
        // exactly three, so a failed request prints no API RESPONSE line.
        const QStringList lines = output.lines().mid(2);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("HTTP Error Status: 401"));
        QCOMPARE(lines.at(1), QStringLiteral("HTTP Error Data: {message: Invalid credentials, token: ***}"));
        QVERIFY(lines.at(2).startsWith("HTTP Error Msg: "));
        // Searched in the whole output, not just in the three error lines, because the payload
        // line could give the password away as well.
        QVERIFY(!output.joined().contains("wrong-password"));
        QVERIFY(!output.joined().contains("leak"));
    }

    void loginWithoutServerPrintsNullStatus()
    {
        ApiConfig c = config();
        // With a refused connection there is neither a status nor a body, and both have to be
        // printed as the word null instead of being left out.
        c.builtInBaseUrl = closedPortUrl();
        ApiService api(*m_store, c);
        TestAwait::result(api.waitInit());
        OutputCapture output;
        QVERIFY_THROWS_EXCEPTION(HttpError, TestAwait::result(api.login("ann", std::nullopt)));
        QVERIFY(output.lines().contains("HTTP Error Status: null"));
        QVERIFY(output.lines().contains("HTTP Error Data: null"));
    }

    void resolverPathIsTrimmedCode()
    {
        auto api = readyService();
        m_server->enqueue({.body = {{"success", true}, {"url", "https://a.test"}, {"client_name", "Cafe"}}});
        const HttpReply reply = TestAwait::result(api->resolveClientCode("  CAFE42 \t"));
        QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/api/pos/resolve/CAFE42"));
        QVERIFY(!m_server->requests().at(0).hasHeader("Authorization"));
        // The text lists the keys in the order the server sent them. Sorted by name, client_name
        // would come first.
        QCOMPARE(JsonText::text(reply.body), QStringLiteral("{success: true, url: https://a.test, client_name: Cafe}"));
    }

    void resolverCodeCannotLeaveItsPath()
    {
        auto api = readyService();
        TestAwait::result(api->resolveClientCode("../admin?x=1"));
        // The code is encoded as one path segment: the slash becomes %2F, the question mark %3F
        // and the equals sign %3D. The two dots may stay, because without a real slash after them
        // they are no step up to the parent path.
        QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/api/pos/resolve/..%2Fadmin%3Fx%3D1"));
        QVERIFY(!m_server->requests().at(0).hasQuery);
    }

    // Refused before anything is sent, with words that name the setting to correct.
    void resolverAddressMustBeAnEncryptedWebAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("why");
        QTest::newRow("plain HTTP to another host") << "http://resolver.example.test" << "must use HTTPS";
        QTest::newRow("no scheme") << "resolver.example.test" << "is not a web address";
        QTest::newRow("no host") << "https://" << "is not a web address";
        QTest::newRow("another scheme") << "ftp://resolver.example.test" << "is not a web address";
        // Spaces are not allowed in a host name, so QUrl finds no valid address here even though
        // the scheme is right.
        QTest::newRow("malformed") << "https://resolver example test" << "is not a web address";
    }
    void resolverAddressMustBeAnEncryptedWebAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, why);
        ApiConfig c = config();
        c.resolverBaseUrl = address;
        // waitInit() is left out on purpose of the flow here: resolving a code depends on the
        // resolver address in the config and not on the stored business address.
        ApiService api(*m_store, c);
        try {
            TestAwait::result(api.resolveClientCode("CAFE42"));
            QFAIL("the address was taken");
        } catch (const InsecureServerAddress &refusal) {
            // Two different wordings are expected: plain HTTP to a remote host is told to use
            // HTTPS, while the other rows are told that the value is no web address. Both must
            // name the setting.
            QVERIFY2(refusal.message().contains(why), qPrintable(refusal.message()));
            QVERIFY2(refusal.message().contains(QStringLiteral("api/resolver_base_url")), qPrintable(refusal.message()));
        }
        QVERIFY(m_server->requests().isEmpty());
    }

    // Passwords and the token only travel encrypted, or not off this machine.
    void businessAddressMustBeEncryptedOrLocal_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("taken");
        QTest::newRow("HTTPS elsewhere") << "https://shop.example.test" << true;
        QTest::newRow("HTTP on 127.0.0.1") << "http://127.0.0.1:8780/api" << true;
        QTest::newRow("HTTP on ::1") << "http://[::1]:8780/api" << true;
        QTest::newRow("HTTP on localhost") << "http://localhost:8780" << true;
        QTest::newRow("HTTP to another machine") << "http://192.0.2.5/api" << false;
        QTest::newRow("HTTP to a name") << "http://shop.example.test/api" << false;
        QTest::newRow("another scheme") << "ftp://shop.example.test" << false;
    }
    void businessAddressMustBeEncryptedOrLocal()
    {
        QFETCH(QString, address);
        QFETCH(bool, taken);
        auto api = readyService();
        const QString before = api->baseUrl();
        try {
            TestAwait::result(api->updateBaseUrl(address));
            QVERIFY(taken);
            QVERIFY(api->baseUrl().startsWith(address));
        } catch (const InsecureServerAddress &refusal) {
            QVERIFY(!taken);
            QVERIFY2(refusal.message().contains(QStringLiteral("must use HTTPS")), qPrintable(refusal.message()));
            // A refusal must come before any change, so both the address in use and the store stay
            // as they were. Nothing was seeded, hence the stored value is still absent; start-up
            // does not write the built-in address there.
            QCOMPARE(api->baseUrl(), before);
            QCOMPARE(m_store->stored("api_url"), std::nullopt);
        }
    }

    void storedPlainHttpAddressElsewhereIsNotUsed()
    {
        // Seeding puts the address in the store without passing through updateBaseUrl(), so this
        // exercises the separate check that start-up makes on what it reads.
        m_store->seed("api_url", QStringLiteral("http://192.0.2.5/api/"));
        OutputCapture output;
        auto api = readyService();
        QCOMPARE(api->baseUrl(), m_server->url() + "/api/");
        QVERIFY(output.lines().contains("Warning: The stored server address is not HTTPS; it is not used."));
    }

    void builtInAddressMustBeEncryptedOrLocal_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("taken");
        QTest::newRow("HTTPS elsewhere") << "https://shop.example.test/api/" << true;
        QTest::newRow("HTTP on ::1") << "http://[::1]:8780/api/" << true;
        QTest::newRow("HTTP on localhost") << "http://localhost:8780/api/" << true;
        QTest::newRow("HTTP to another machine") << "http://192.0.2.5/api/" << false;
        QTest::newRow("HTTP to a name") << "http://shop.example.test/api/" << false;
        QTest::newRow("another scheme") << "ftp://shop.example.test/api/" << false;
    }
    void builtInAddressMustBeEncryptedOrLocal()
    {
        QFETCH(QString, address);
        QFETCH(bool, taken);
        ApiConfig c = config();
        c.builtInBaseUrl = address;
        OutputCapture output;
        ApiService api(*m_store, c);
        TestAwait::result(api.waitInit());
        // A refused built-in address leaves the base URL empty, yet initialisation still completes
        // and waiters are released. An accepted one is used exactly as configured.
        QCOMPARE(api.baseUrl(), taken ? address : QString());
        QCOMPARE(output.lines().contains("Warning: The built-in server address is not HTTPS; it is not used."), !taken);
        if (!taken) {
            // Nothing goes anywhere before a business is chosen.
            QVERIFY_THROWS_EXCEPTION(HttpError, TestAwait::result(api.login("ann", QStringLiteral("secret"))));
            // The failed login must not bring the refused address back.
            QCOMPARE(api.baseUrl(), QString());
        }
    }

    // The bearer token goes to the business's address only: a redirect within it is followed,
    // one to another origin ends the request with no status (its outcome unknown, so queued work stays queued).
    void tokenNeverFollowsARedirectToAnotherOrigin_data()
    {
        QTest::addColumn<bool>("otherOrigin");
        QTest::newRow("to another port") << true;
        QTest::newRow("within the same origin") << false;
    }
    void tokenNeverFollowsARedirectToAnotherOrigin()
    {
        QFETCH(bool, otherOrigin);
        // A second server on the same host has another port, and a different port is enough to
        // make a different origin.
        TestHttpServer elsewhere;
        const QString target = (otherOrigin ? elsewhere.url() : m_server->url()) + QStringLiteral("/api/moved");
        ScriptedReply redirect{.status = 302, .body = Json::object()};
        redirect.location = target.toUtf8();
        m_server->enqueue(redirect);
        auto api = readyService();
        TestAwait::result(api->saveToken(QStringLiteral("secret-token")));

        // Starts at 200 so that a request ending without an error reads as a success. The row for
        // another origin expects no status, which can come about in the handler alone.
        std::optional<int> status = 200;
        QString message;
        try {
            TestAwait::result(api->getInvoices(QString()));
        } catch (const HttpError &error) {
            status = error.status();
            message = error.message();
        }
        // Checked in both rows: the second server must not see a request at all, with or without
        // the token.
        QVERIFY(elsewhere.requests().isEmpty());
        if (otherOrigin) {
            QCOMPARE(status, std::nullopt);
            QCOMPARE(message, QStringLiteral("The server redirected the request to another address, %1; it was not "
                                             "sent there.")
                                  .arg(target));
            // The one request is the original, which got the redirect as its answer. In the other
            // row the count is two, the original and the one to /api/moved, and the second must
            // carry the token again.
            QCOMPARE(m_server->requests().size(), 1);
        } else {
            QCOMPARE(status, std::optional<int>(200));
            QCOMPARE(m_server->requests().size(), 2);
            QCOMPARE(m_server->requests().at(1).path, QStringLiteral("/api/moved"));
            QCOMPARE(m_server->requests().at(1).header("Authorization"), QByteArray("Bearer secret-token"));
        }
    }

    void logoutForgetsTokenWhenServerAccepts()
    {
        m_store->seed("auth_token", "abc");
        auto api = readyService();
        TestAwait::result(api->logout());
        QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/api/logout"));
        QCOMPARE(m_server->requests().at(0).header("Authorization"), QByteArray("Bearer abc"));
        QCOMPARE(m_store->stored("auth_token"), std::nullopt);
    }

    void logoutFailureRaisesAndKeepsToken()
    {
        m_store->seed("auth_token", "abc");
        ApiConfig c = config();
        c.builtInBaseUrl = closedPortUrl();
        ApiService api(*m_store, c);
        TestAwait::result(api.waitInit());
        QVERIFY_THROWS_EXCEPTION(HttpError, TestAwait::result(api.logout()));
        // Removing the token depends on the server's answer. With the connection refused the user
        // is still signed in on the server as far as the till knows, so the token stays.
        QCOMPARE(m_store->stored("auth_token"), std::optional<QString>("abc"));
    }

    void largeReplyIsDecoded()
    {
        Json rows = Json::array();
        // A row takes at most about 36 bytes as JSON, so 20000 of them make roughly 700 KB: large
        // for one reply, yet far below the 16 MiB bound tested further down. The last row is
        // checked to show that nothing was cut off.
        for (int i = 0; i < 20000; ++i) {
            rows.push_back({{"id", i}, {"name", "Product " + std::to_string(i)}});
        }
        m_server->enqueue({.body = {{"success", true}, {"data", rows}}});
        auto api = readyService();
        const HttpReply reply = TestAwait::result(api->login("ann", std::nullopt));
        QCOMPARE(reply.body["data"].size(), std::size_t(20000));
        QCOMPARE(reply.body["data"][19999]["name"].get<std::string>(), std::string("Product 19999"));
    }

    // No reply makes the till hold more than its bound: one that declares more fails before its
    // body, one without end once past the bound; either way the server is read no further (what
    // it wrote beyond the bound fits in the sockets' buffers). A reply at the bound is read.
    void repliesAreHeldToTheirBound_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("tooLong");
        // The LL suffix makes the product 64 bits wide. Three times this value is 3221225472,
        // which does not fit in a 32-bit int.
        constexpr qint64 gibibyte = 1024LL * 1024 * 1024;
        QTest::newRow("3 GiB declared") << 200 << 3 * gibibyte << false << true;
        QTest::newRow("chunked without end") << 200 << gibibyte << true << true;
        QTest::newRow("error page without end") << 500 << gibibyte << true << true;
        // The rows one byte past the bound and exactly at it fix the comparison: a reply of
        // DefaultReplyLimit bytes is accepted, one more byte is not, whether the length is
        // declared or the body comes in chunks.
        QTest::newRow("one byte past, declared") << 200 << qint64(DefaultReplyLimit) + 1 << false << true;
        QTest::newRow("one byte past, chunked") << 200 << qint64(DefaultReplyLimit) + 1 << true << true;
        QTest::newRow("at the bound, declared") << 200 << qint64(DefaultReplyLimit) << false << false;
        QTest::newRow("at the bound, chunked") << 200 << qint64(DefaultReplyLimit) << true << false;
    }
    void repliesAreHeldToTheirBound()
    {
        QFETCH(int, status);
        QFETCH(qint64, bytes);
        QFETCH(bool, chunked);
        QFETCH(bool, tooLong);
        auto api = readyService();
        m_server->enqueue({.status = status, .floodBytes = bytes, .chunked = chunked});
        try {
            TestAwait::result(api->getRestaurantTables());
            QVERIFY2(!tooLong, "a reply past the bound must fail");
        } catch (const HttpError &error) {
            QVERIFY2(tooLong, qPrintable(error.message()));
            QCOMPARE(error.message(), QStringLiteral("The server's reply is larger than 16 MiB; it was not read."));
            // An oversized reply counts as having no status, even for the row that answers 500,
            // because the reply as a whole was given up.
            QCOMPARE(error.status(), std::nullopt);
        }
        constexpr qint64 socketBuffers = 64 * 1024 * 1024;
        // For a 1 GiB reply the ceiling is 16 + 64 = 80 MiB, so a client that went on reading
        // would exceed it. For the rows around the bound, the size of the reply itself is the
        // smaller value.
        QVERIFY2(m_server->floodedBytes() <= qMin(bytes, DefaultReplyLimit + socketBuffers),
                 qPrintable(QString::number(m_server->floodedBytes())));
    }

    // Each error status arrives as itself, with the server's message, never as a lost reply.
    void errorStatusesKeepTheirStatusAndMessage_data()
    {
        QTest::addColumn<int>("status");
        for (int status : {400, 401, 403, 404, 405, 409, 410, 412, 413, 422, 429, 500, 503}) {
            QTest::addRow("%d", status) << status;
        }
    }
    void errorStatusesKeepTheirStatusAndMessage()
    {
        QFETCH(int, status);
        auto api = readyService();
        m_server->enqueue({.status = status, .body = {{"success", false}, {"message", "Refused here."}}});
        try {
            TestAwait::result(api->logout());
            QFAIL("an error status must fail the request");
        } catch (const HttpError &error) {
            QCOMPARE(error.status(), std::optional<int>(status));
            // When the body has a message, userText() shows that message and not the client's own
            // description of the error.
            QCOMPARE(Errors::userText(error), QStringLiteral("Refused here."));
        }
    }

    void nonJsonErrorPageKeepsItsText()
    {
        auto api = readyService();
        m_server->enqueue({.status = 502, .rawBody = "<html>Bad gateway</html>"});
        try {
            TestAwait::result(api->logout());
            QFAIL("a 502 must fail the request");
        } catch (const HttpError &error) {
            QCOMPARE(error.status(), std::optional<int>(502));
            // A body that is not JSON is kept as plain text. It has no message field, so
            // userText() falls back to the error's own message, as the next check shows.
            QCOMPARE(JsonText::text(error.body()), QStringLiteral("<html>Bad gateway</html>"));
            QCOMPARE(Errors::userText(error), error.message());
        }
    }

    void silentServerTimesOut()
    {
        ApiConfig c = config();
        // Short enough to run out while the server holds its reply. The timeout surfaces as an
        // HttpError without a status, like any other request whose answer never arrived.
        c.httpTimeout = 50ms;
        ApiService api(*m_store, c);
        TestAwait::result(api.waitInit());
        m_server->enqueue({.hold = true});
        try {
            TestAwait::result(api.logout());
            QFAIL("a silent server must fail the request");
        } catch (const HttpError &error) {
            QCOMPARE(error.status(), std::nullopt);
        }
    }

    // A request cannot outlive its service: left waiting, it would keep every coroutine above it.
    void requestWaitingWhenTheServiceGoesEndsWithAnError()
    {
        auto api = readyService();
        m_server->enqueue({.hold = true});
        const auto outcome = TestAwait::start(api->getShiftStatus());
        // The request must have reached the server before the service is destroyed; otherwise the
        // test might cancel something that was not yet under way.
        QVERIFY(QTest::qWaitFor([&] { return m_server->requests().size() == 1; }, TestWaits::BoundMs));

        api.reset();
        // No event loop turn lies between the reset and this check, so the destruction itself has
        // to finish the waiting coroutine, before reset() returns.
        QVERIFY(outcome->done);
        QVERIFY(outcome->error);
        try {
            std::rethrow_exception(outcome->error);
        } catch (const HttpError &error) {
            QCOMPARE(error.status(), std::nullopt);
            QCOMPARE(error.message(), QStringLiteral("The request was cancelled."));
        }
    }

    // A caller resumed by the client's going must not start a request on what is left of it.
    void requestAskedWhileTheClientGoesIsRefused()
    {
        auto client = std::make_unique<HttpClient>(15s);
        client->setBaseUrl(m_server->url() + QStringLiteral("/api/"));
        // One held reply keeps the first request open until the client is destroyed.
        m_server->enqueue({.hold = true});
        const auto outcome = TestAwait::start(sendAgainOnFailure(*client));
        QVERIFY(QTest::qWaitFor([&] { return m_server->requests().size() == 1; }, TestWaits::BoundMs));

        client.reset();
        QVERIFY(outcome->done);
        // The value comes from the second request: the first failure resumed the coroutine during
        // the client's destruction, and the send made there has to fail at once with the same
        // message. Had it been answered, the value would be "answered".
        QCOMPARE(*outcome->value, QStringLiteral("The request was cancelled."));
    }

    void pathsJoinWithoutDoubledSlashes()
    {
        // Nothing is sent in this test; urlFor() just builds addresses, so no server needs to
        // listen on that port.
        HttpClient client(1s);
        client.setBaseUrl(QStringLiteral("http://127.0.0.1:9/api/"));
        QCOMPARE(client.urlFor("/restaurant/table/3/checkout").toString(),
                 QStringLiteral("http://127.0.0.1:9/api/restaurant/table/3/checkout"));
        QCOMPARE(client.urlFor("restaurant//tables").toString(), QStringLiteral("http://127.0.0.1:9/api/restaurant/tables"));
        // An address that is already absolute replaces the base instead of being appended to it.
        QCOMPARE(client.urlFor("https://other.test/x").toString(), QStringLiteral("https://other.test/x"));
        // A parameter without a value and one with an empty value differ: std::nullopt gives
        // ?search with no equals sign, while even a null QString gives ?search=.
        QCOMPARE(client.urlFor("products", {{"search", std::nullopt}}).toString(),
                 QStringLiteral("http://127.0.0.1:9/api/products?search"));
        QCOMPARE(client.urlFor("clients", {{"search", QString()}}).toString(),
                 QStringLiteral("http://127.0.0.1:9/api/clients?search="));
    }
};

// Runs the slots under a QCoreApplication, which provides the event loop without needing a
// display. The moc file is included below because a class with Q_OBJECT is declared in this source
// file.
QTEST_GUILESS_MAIN(TestApiService)
#include "test_api_service.moc"
