// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "fake_secure_store.h"
#include "output_capture.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "test_http_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

// Signs in and out through AuthProvider against a local HTTP server that answers with replies
// queued by the test. Server, key store, ApiService and AuthProvider are built anew for each test
// function and data row, so nothing carries over. Most tests start with signIn(), then compare the
// provider's answers, the keys left in the store and the number of changed signals. Where output
// or signals are checked, the capture or spy must exist before the call it watches.
class TestAuthProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeSecureStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<AuthProvider> m_auth;

    // The reply is queued before login() so that the request finds it waiting. The login text
    // differs from the address in the full user reply, which lets a test tell which of the two the
    // provider kept.
    bool signIn(const Json &replyBody, int status = 200)
    {
        m_server->enqueue({.status = status, .body = replyBody});
        return TestAwait::result(m_auth->login(m_server->url(), "ann@shop.test", QStringLiteral("pw")));
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_store = std::make_unique<FakeSecureStore>();
        // The base address comes from the running server, so the server has to be created first.
        m_api = std::make_unique<ApiService>(*m_store, ApiConfig{.builtInBaseUrl = m_server->url() + "/api/"});
        TestAwait::result(m_api->waitInit());
        m_auth = std::make_unique<AuthProvider>(*m_api, *m_store);
    }
    void cleanup()
    {
        // Reverse order of init(), so each object goes before the ones it was built from.
        // Resetting an empty pointer does nothing, which matters when a test has already dropped
        // the server.
        m_auth.reset();
        m_api.reset();
        m_store.reset();
        m_server.reset();
    }

    void signInWithFullUser()
    {
        QSignalSpy changed(m_auth.get(), &AuthProvider::changed);
        // In this brace notation a list made only of pairs that start with a string becomes an
        // object. The two permission names are plain strings, so they stay an array.
        QVERIFY(signIn({{"token", "tok-1"},
                        {"user", {{"name", "Ann"}, {"email", "ann@cafe.test"}, {"permissions", {"view_pos", "edit_clients"}}}}}));
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(m_auth->userName(), std::optional<QString>("Ann"));
        QCOMPARE(m_auth->userEmail(), std::optional<QString>("ann@cafe.test"));
        QCOMPARE(m_store->stored("auth_token"), std::optional<QString>("tok-1"));
        // signIn() passes the bare server address, yet the saved value ends in /api/.
        QCOMPARE(m_store->stored("api_url"), std::optional<QString>(m_server->url() + "/api/"));
        QCOMPARE(m_server->requests().at(0).path, QStringLiteral("/api/login"));
    }

    void permissionQuestions_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("expected");
        QTest::newRow("view pos") << "canView:pos" << true;
        QTest::newRow("edit clients") << "canEdit:clients" << true;
        // Holding edit_clients must not imply the right to delete or create clients.
        QTest::newRow("delete clients") << "canDelete:clients" << false;
        QTest::newRow("create clients") << "canCreate:clients" << false;
        // Differs from the granted view_pos only in case; the next row asks for the exact key, so
        // case alone explains the refusal here.
        QTest::newRow("case matters") << "has:VIEW_POS" << false;
        QTest::newRow("exact key") << "has:view_pos" << true;
    }
    void permissionQuestions()
    {
        QFETCH(QString, question);
        QFETCH(bool, expected);
        QVERIFY(signIn({{"token", "t"}, {"user", {{"permissions", {"view_pos", "edit_clients"}}}}}));
        // "canView:pos" splits into "canView" and "pos". A prefix without its own branch below
        // goes to hasPermission() with the raw key, so a new kind of question needs a new branch.
        const QString kind = question.section(':', 0, 0);
        const QString argument = question.section(':', 1);
        const bool answer = kind == "canView"     ? m_auth->canView(argument)
                            : kind == "canEdit"   ? m_auth->canEdit(argument)
                            : kind == "canDelete" ? m_auth->canDelete(argument)
                            : kind == "canCreate" ? m_auth->canCreate(argument)
                                                  : m_auth->hasPermission(argument);
        QCOMPARE(answer, expected);
    }

    // With no user object in the reply, the typed login serves as both name and email, and the
    // empty permission list means every canView() question here is answered no.
    void tokenWithoutUserUsesLoginText()
    {
        QVERIFY(signIn({{"token", "t"}}));
        QCOMPARE(m_auth->userName(), std::optional<QString>("ann@shop.test"));
        QCOMPARE(m_auth->userEmail(), std::optional<QString>("ann@shop.test"));
        QVERIFY(m_auth->permissions().isEmpty());
        QVERIFY(!m_auth->canView("pos"));
    }

    void refusedSignIns_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("printsError");
        QTest::newRow("no token") << 200 << R"({"success":false,"message":"Wrong code"})" << false;
        QTest::newRow("null token") << 200 << R"({"token":null})" << false;
        QTest::newRow("rejected") << 401 << R"({"message":"Invalid credentials"})" << true;
        // The token is present, but a number among the permissions makes the whole reply unusable,
        // so no part of the sign-in may be kept.
        QTest::newRow("wrong kind") << 200 << R"({"token":"t","user":{"permissions":[1]}})" << true;
    }
    void refusedSignIns()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, printsError);
        QSignalSpy changed(m_auth.get(), &AuthProvider::changed);
        OutputCapture output;
        QVERIFY(!signIn(Json::parse(body.toStdString()), status));
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(changed.isEmpty());
        QCOMPARE(output.joined().contains("Login error: "), printsError);
        // Looks for the password that signIn() sends. No reply body in the table contains these
        // letters, and new rows must avoid them too.
        QVERIFY(!output.joined().contains("pw"));
        QCOMPARE(m_store->stored("auth_token"), std::nullopt);
        // The server address chosen for the attempt stays.
        QCOMPARE(m_store->stored("api_url"), std::optional<QString>(m_server->url() + "/api/"));
    }

    void unreachableServerReturnsFalse()
    {
        // Port 0 lets the system choose a free port; closing the probe leaves an address where
        // nothing is listening.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        OutputCapture output;
        QVERIFY(!TestAwait::result(m_auth->login(closed, "ann", std::nullopt)));
        QVERIFY(output.joined().contains("Login error: "));
    }

    void logoutClearsSessionAndSavedSignIn_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::newRow("server accepts") << true;
        QTest::newRow("server down") << false;
    }
    void logoutClearsSessionAndSavedSignIn()
    {
        QFETCH(bool, serverUp);
        QVERIFY(signIn({{"token", "tok"}, {"user", {{"name", "Ann"}}}}));
        for (const char *key : {"api_client_code", "api_domain", "api_login", "api_password", "api_client_name"}) {
            m_store->seed(key, "x");
        }
        // Dropped only after the sign-in, which needs it, so that just the logout request fails.
        if (!serverUp) {
            m_server.reset();
        }
        // Created after signIn(), whose own signal would otherwise be counted.
        QSignalSpy changed(m_auth.get(), &AuthProvider::changed);
        TestAwait::result(m_auth->logout());
        QCOMPARE(changed.size(), 1);
        QVERIFY(!m_auth->isLoggedIn());
        QCOMPARE(m_auth->userName(), std::nullopt);
        QVERIFY(m_auth->permissions().isEmpty());
        // No bearer token stays behind, whether or not the server heard the logout.
        QCOMPARE(m_store->stored("auth_token"), std::nullopt);
        for (const char *key : {"api_client_code", "api_domain", "api_login", "api_password"}) {
            QCOMPARE(m_store->stored(key), std::nullopt);
        }
        // This key is not seeded above, so its absence from the store would prove nothing; the
        // list of removals is checked instead.
        QVERIFY(m_store->removedKeys().contains("remember_me"));
        // Seeded together with the removed keys, but logout must leave the client name alone.
        QCOMPARE(m_store->stored("api_client_name"), std::optional<QString>("x"));
        QVERIFY(m_store->stored("api_url").has_value());
    }

    void logoutWithRefusingStoreStillSignsOut()
    {
        QVERIFY(signIn({{"token", "tok"}}));
        // Set after the sign-in so that the removals made by logout fail; the session in memory
        // must end all the same.
        m_store->failRemoves(QStringLiteral("locked"));
        TestAwait::result(m_auth->logout());
        QVERIFY(!m_auth->isLoggedIn());
    }
};

// Provides an event loop without a GUI. The moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAuthProvider)
#include "test_auth_provider.moc"
