// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "app/single_instances.h"
#include "await_task.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "fake_card_reader.h"
#include "fake_connectivity_monitor.h"
#include "fake_displays.h"
#include "fake_secondary_window.h"
#include "fake_secure_store.h"
#include "navigation/navigator.h"
#include "navigation/terminal_home.h"
#include "output_capture.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/storage_status.h"
#include "quick_lookup.h"
#include "screens/login/login_screen_state.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "services/hardware_service.h"
#include "services/restaurant_order_queue.h"
#include "test_http_server.h"
#include "waits.h"

#include <QAccessible>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Checks the two-step sign-in, client code first and then staff ID or e-mail, against real
// services running on a scripted local HTTP server and fakes for storage, displays and card
// reader. Before each row init() builds the services from the bottom up, and cleanup() takes them
// down in reverse. Most tests script replies, open a LoginScreenState, await one of its tasks,
// then compare the screen's state with the recorded requests and the store's writes. The last
// group loads the real QML window and drives it with mouse and keys. Replies must be scripted
// before the action that requests them.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using QuickLookup::itemsNamed;

namespace {

using namespace std::chrono_literals;

// Doubles as the key under which m_replies holds the resolver's answer, whatever code follows it
// in the path.
const QString kResolvePrefix = QStringLiteral("/api/pos/resolve/");
const QString kBusiness = QStringLiteral("Kedai Kopi Aroma");
// The order matters: it is the order in which a sign-in is expected to write these keys, and tests
// compare it as a list with signInKeysWritten().
const QStringList kSignInKeys{"api_client_code", "api_domain", "api_client_name", "api_login", "api_password"};

// No reader on this terminal.
Json signInReply(const QStringList &permissions)
{
    // Starting from an explicit array keeps an empty permission list as [] in the reply; a default
    // Json would stay null when the loop adds nothing.
    Json granted = Json::array();
    for (const QString &permission : permissions) {
        granted.push_back(permission.toStdString());
    }
    return {{"success", true},
            {"token", "tok-login"},
            {"user", {{"name", "Aminah"}, {"email", "aminah@kopi.test"}, {"permissions", granted}}}};
}

// A loopback address where nothing listens.
QString closedAddress()
{
    // Listening on port 0 lets the system pick a free port. The number has to be read before
    // close(), because a server that is not listening reports port 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows from the slot with the same name
// plus "_data". init() and cleanup() run around every row, so rows share just the data directory,
// m_home and m_storage. The smart pointers exist so that the services can be rebuilt each time;
// they are declared in the order they are built, since later ones are constructed from earlier
// ones.
class TestLoginScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dataDir;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeSecureStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<FakeSecondaryWindowHost> m_windowHost;
    std::unique_ptr<FakeDisplays> m_displays;
    std::unique_ptr<DisplayService> m_display;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<QTemporaryDir> m_databaseDir;
    std::unique_ptr<DatabaseHelper> m_database;
    std::unique_ptr<RestaurantOrderQueue> m_restaurantQueue;
    std::unique_ptr<FakeConnectivityMonitor> m_connectivity;
    std::unique_ptr<PosProvider> m_pos;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<FakeCardReader> m_cardReader;
    std::unique_ptr<HardwareService> m_hardware;
    // Makes this a restaurant terminal, which is why the application tests wait for
    // "restaurantScreen" after a sign-in.
    TerminalHome m_home{TerminalHome::Kind::Restaurant, nullptr};
    // Its initialiser reads m_dataDir, so m_dataDir has to stay declared above it.
    StorageStatus m_storage{m_dataDir.path()};
    // Set only by startApplication(). It is the first thing cleanup() destroys, as the QML objects
    // it owns work on the services above.
    std::unique_ptr<QQmlApplicationEngine> m_engine;

    // Replies by path; the resolver answers every code alike.
    QHash<QString, ScriptedReply> m_replies;

    // A second answer for the same path replaces the first, so a test can change a reply midway.
    // The HTTP method plays no part in the lookup.
    void answer(const QString &path, ScriptedReply reply) { m_replies.insert(path, std::move(reply)); }
    void answerResolver(Json body) { answer(kResolvePrefix, {.body = std::move(body)}); }
    void answerSignIn(const QStringList &permissions) { answer("/api/login", {.body = signInReply(permissions)}); }

    // The one test server plays both the resolver and the business's own server, so a resolved
    // code leads back to the replies in m_replies. The address has no "/api/" at its end;
    // resolving is expected to add it.
    QString resolvedUrl() const { return m_server->url(); }

    // Each call gives a fresh screen over the same services and store, so a second call within a
    // test stands for the next start of the login screen.
    std::unique_ptr<LoginScreenState> openScreen()
    {
        return std::make_unique<LoginScreenState>(*m_api, *m_auth, *m_store, *m_display, *m_pos, *m_navigator);
    }

    // A screen on step 2 after the resolver accepted the code.
    std::unique_ptr<LoginScreenState> resolvedScreen(const QString &mode = "staff")
    {
        auto screen = openScreen();
        // The blanks around the code are deliberate input: the screen keeps them as typed, while
        // the request and the saved code are expected without them.
        answerResolver({{"success", true}, {"url", resolvedUrl().toStdString()}, {"client_name", kBusiness.toStdString()}});
        screen->setClientCode(" KOPI42 ");
        TestAwait::result(screen->resolveCodeTask());
        screen->setLoginMode(mode);
        // Drops the resolver's request, so that a test which follows sees just what the sign-in
        // sent.
        m_server->clearRequests();
        return screen;
    }

    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const RecordedRequest &request : m_server->requests()) {
            // Gives entries such as "GET /api/pos/resolve/KOPI%2042". The path stays
            // percent-encoded as it was received, so expected values must be written that way too.
            paths << QString::fromLatin1(request.method) + ' ' + request.path;
        }
        return paths;
    }

    // Filters out other writes, such as "api_url" from resolving a code. Order and repeats are
    // left alone, so comparing the result with a list also checks the order of writing and that no
    // key was written twice.
    QStringList signInKeysWritten() const
    {
        QStringList keys = m_store->writtenKeys();
        keys.removeIf([](const QString &key) { return !kSignInKeys.contains(key); });
        return keys;
    }

    // Keeps the lines starting with "UI: " and drops what other parts print. The capture has to
    // exist before the action whose lines are wanted.
    static QStringList uiLines(const OutputCapture &output)
    {
        QStringList lines = output.lines();
        lines.removeIf([](const QString &line) { return !line.startsWith("UI: "); });
        return lines;
    }

    // The root window as the program shows it, over this test's services.
    QQuickWindow *startApplication()
    {
        // Built here rather than in init() because only the tests with a window need the hardware
        // service. The reader comes first, since the service is constructed on it.
        m_cardReader = std::make_unique<FakeCardReader>();
        m_hardware = std::make_unique<HardwareService>(*m_cardReader);
        // Has to be installed before the engine loads Main.qml, so that the views work on this
        // test's objects.
        SingleInstances{m_store.get(), m_api.get(), m_database.get(), m_display.get(), m_auth.get(), m_pos.get(),
                        m_navigator.get(), m_hardware.get(), &m_home, nullptr, m_restaurantQueue.get(),
                        &m_storage}
            .install();

        // A broken binding or an unknown name in a view fails the test.
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        addAppQmlImportPath(*m_engine);
        // Initial properties are applied while the root object is created, so they must be set
        // before load(). The short splash keeps the tests from waiting.
        m_engine->setInitialProperties({{"splashDurationMs", 50}});
        m_engine->load(QUrl("qrc:/Tallyvane/qml/Main.qml"));
        // load() has no return value; a QML file that fails to load shows up as an empty list of
        // root objects.
        if (m_engine->rootObjects().isEmpty()) {
            return nullptr;
        }
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        // The cast gives null when the root is not a window. Failures are returned as null rather
        // than checked here, because QVERIFY returns without a value and cannot be used in a
        // function that returns one; callers verify the pointer.
        if (!window || !QTest::qWaitForWindowExposed(window, TestWaits::BoundMs)) {
            return nullptr;
        }
        window->requestActivate();
        // Typed keys go to the focus item of the active window, so the window is handed out only
        // once it is active.
        return QTest::qWaitForWindowActive(window, TestWaits::BoundMs) ? window : nullptr;
    }

    // The one visible item of that name in the window, or null.
    static QQuickItem *shown(QQuickWindow *window, const QString &name)
    {
        QList<QQuickItem *> found = itemsNamed(window->contentItem(), name);
        // isVisible() takes the parents into account, so an item inside a hidden step or screen
        // counts as hidden even if its own flag is set.
        found.removeIf([](QQuickItem *item) { return !item->isVisible(); });
        return found.size() == 1 ? found.first() : nullptr;
    }

    static QString accessibleDescription(QQuickItem *item)
    {
        QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return accessible ? accessible->text(QAccessible::Description) : QStringLiteral("<none>");
    }

    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
    }

    // The item must not be null, as it is used unchecked; wait for it with shown() first.
    static void click(QQuickWindow *window, QQuickItem *item)
    {
        // mouseClick() wants window coordinates, so the centre is mapped out of the item's own. An
        // item of 100 by 40 is clicked at its local point (50, 20), wherever it sits in the
        // window.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }

    static void type(QQuickWindow *window, QQuickItem *field, const QString &text)
    {
        // The click gives the field the focus; without it the keys would go to whichever item had
        // it before.
        click(window, field);
        for (const QChar character : text) {
            // Text must stay within Latin-1, since any other character turns into a null character
            // here.
            QTest::keyClick(window, character.toLatin1());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TALLYVANE_DATA_DIR", m_dataDir.path().toUtf8());
        // The style has to be chosen before any QML that imports the controls is loaded, so it is
        // set once, ahead of every test.
        QQuickStyle::setStyle("Material");
    }

    void init()
    {
        // Keeps the replies scripted by one row from answering requests of the next.
        m_replies.clear();
        m_server = std::make_unique<TestHttpServer>();
        // The lookup happens when a request arrives, so replies scripted after init() still count.
        m_server->setHandler([this](const RecordedRequest &request) {
            // Cuts a path such as "/api/pos/resolve/KOPI%2042" down to the prefix, which is the
            // key that answerResolver() used. Other paths must match exactly, and one without a
            // script gets a default reply.
            const QString path = request.path.startsWith(kResolvePrefix) ? kResolvePrefix : request.path;
            return m_replies.value(path, ScriptedReply{});
        });
        m_store = std::make_unique<FakeSecureStore>();
        ApiConfig config;
        // The extra "/built-in" makes requests to the built-in address differ by path from those
        // to the resolved one, so expecting "POST /api/login" also proves which address was used.
        config.builtInBaseUrl = m_server->url() + "/built-in/api/";
        config.resolverBaseUrl = m_server->url();
        m_api = std::make_unique<ApiService>(*m_store, config);
        // Start-up of the service is finished here, before any test seeds the store, holds its
        // reads or makes them fail. Those steps therefore act on the screen and not on this start.
        TestAwait::result(m_api->waitInit());
        m_windowHost = std::make_unique<FakeSecondaryWindowHost>();
        m_displays = std::make_unique<FakeDisplays>();
        m_display = std::make_unique<DisplayService>(*m_api, *m_store, *m_windowHost, *m_displays);
        m_auth = std::make_unique<AuthProvider>(*m_api, *m_store);
        // A new directory for every row, so that nothing written to the database carries over.
        m_databaseDir = std::make_unique<QTemporaryDir>();
        m_database = std::make_unique<DatabaseHelper>(m_databaseDir->path());
        m_restaurantQueue = std::make_unique<RestaurantOrderQueue>(*m_database);
        m_connectivity = std::make_unique<FakeConnectivityMonitor>();
        m_pos = std::make_unique<PosProvider>(*m_api, *m_database, *m_restaurantQueue, *m_display, *m_connectivity);
        // A new navigator stands on "/", which the route tests take as their starting point.
        m_navigator = std::make_unique<Navigator>(nullptr);
    }

    // Goes in the reverse order of init(), so each object is gone before the ones it was built on.
    // It also runs after a failed test, and resetting an empty pointer does nothing, so rows that
    // opened no window or already stopped the server need no special case.
    void cleanup()
    {
        // First of all, so that no QML binding reads a service that has been destroyed.
        m_engine.reset();
        m_hardware.reset();
        m_cardReader.reset();
        m_navigator.reset();
        m_pos.reset();
        m_connectivity.reset();
        m_restaurantQueue.reset();
        // Comes before its directory, so the files are no longer in use when QTemporaryDir deletes
        // them.
        m_database.reset();
        m_databaseDir.reset();
        m_auth.reset();
        m_display.reset();
        m_displays.reset();
        m_windowHost.reset();
        m_api.reset();
        m_store.reset();
        m_server.reset();
    }

    // ---- step 1: the client code ----

    void resolutionFailures_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("resolverDown");
        QTest::addColumn<QString>("message");

        // Shared by the rows that yield no usable answer: an error status, a body that is not an
        // object, a success without an address, or no connection. A refusal in a well-formed reply
        // is worded differently.
        const QString unreachable = "Failed to resolve code. Check internet and code.";
        QTest::newRow("only blanks: no request") << " \t " << 200 << QByteArray() << false
                                                 << "Please enter your client code.";
        QTest::newRow("rejected with a message")
            << "NOPE" << 200 << QByteArray(R"({"success":false,"message":"Code not recognised."})") << false
            << "Code not recognised.";
        QTest::newRow("rejected without a message") << "NOPE" << 200 << QByteArray(R"({"success":false})") << false
                                                    << "Invalid code.";
        // The address is present here, so the type of "success" alone decides: the text "true"
        // counts as a refusal.
        QTest::newRow("success must be the boolean true")
            << "KOPI42" << 200 << QByteArray(R"({"success":"true","url":"http:\/\/127.0.0.1:1"})") << false
            << "Invalid code.";
        QTest::newRow("empty url") << "KOPI42" << 200 << QByteArray(R"({"success":true,"url":""})") << false
                                   << unreachable;
        QTest::newRow("no url") << "KOPI42" << 200 << QByteArray(R"({"success":true,"client_name":"X"})") << false
                                << unreachable;
        // The error status wins over the body: "Unknown code" is not shown, whereas the same kind
        // of message in a 200 reply is.
        QTest::newRow("error status with a message")
            << "KOPI42" << 404 << QByteArray(R"({"success":false,"message":"Unknown code"})") << false << unreachable;
        QTest::newRow("server error") << "KOPI42" << 500 << QByteArray("oops") << false << unreachable;
        QTest::newRow("not an object") << "KOPI42" << 200 << QByteArray("[1,2]") << false << unreachable;
        QTest::newRow("resolver unreachable") << "KOPI42" << 200 << QByteArray() << true << unreachable;
    }
    void resolutionFailures()
    {
        QFETCH(QString, code);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, resolverDown);
        QFETCH(QString, message);
        // rawBody takes the bytes as they stand, which allows bodies that are not JSON, such as
        // "oops".
        answer(kResolvePrefix, {.status = status, .rawBody = body});
        if (resolverDown) {
            // Destroying the server closes its port, so the request finds nobody listening.
            // m_server is null from here on, which is why it is tested again before its requests
            // are counted.
            m_server.reset();
        }
        // Taken before the attempt to show that a failed one leaves the service on its former
        // address.
        const QString baseUrlBefore = m_api->baseUrl();
        auto screen = openScreen();
        screen->setClientCode(code);

        TestAwait::result(screen->resolveCodeTask());

        QCOMPARE(screen->message(), std::optional<QString>(message));
        QVERIFY(!screen->codeResolved());
        QVERIFY(!screen->loading());
        QCOMPARE(screen->serverUrl(), std::optional<QString>());
        // The code stays exactly as typed, blanks included, so the user can correct it.
        QCOMPARE(screen->clientCode(), code);
        QCOMPARE(m_api->baseUrl(), baseUrlBefore);
        QCOMPARE(m_store->stored("api_url"), std::optional<QString>());
        // For the code " \t " the message must come from the screen itself, without asking the
        // resolver.
        if (m_server && code.trimmed().isEmpty()) {
            QCOMPARE(m_server->requests().size(), 0);
        }
    }

    void resolutionShowsTheAddressAsGivenAndUsesItNormalised()
    {
        auto screen = openScreen();
        // A blank code leaves a message behind on purpose. Only then does the later check for no
        // message prove that a successful attempt clears the old one.
        screen->setClientCode(" ");
        TestAwait::result(screen->resolveCodeTask());
        QVERIFY(screen->hasMessage());
        answerResolver({{"success", true}, {"url", resolvedUrl().toStdString()}, {"client_name", kBusiness.toStdString()}});
        screen->setClientCode("  KOPI 42 ");
        QList<bool> loading;
        // Records the busy state at every change. The first entry must be true and the last false,
        // so the screen has to announce both the start and the end of the work.
        connect(screen.get(), &LoginScreenState::changed, this, [&] { loading << screen->loading(); });

        TestAwait::result(screen->resolveCodeTask());

        // The outer blanks are cut and the inner one is encoded: "  KOPI 42 " is sent as
        // "KOPI%2042".
        QCOMPARE(requestedPaths(), QStringList{"GET /api/pos/resolve/KOPI%2042"});
        QVERIFY(screen->codeResolved());
        QCOMPARE(screen->message(), std::optional<QString>());
        QCOMPARE(screen->serverUrl(), std::optional<QString>(resolvedUrl()));
        QCOMPARE(screen->clientName(), std::optional<QString>(kBusiness));
        QCOMPARE(screen->connectedTitle(), kBusiness);
        // The screen shows the address as the resolver gave it, while requests use it with "/api/"
        // added, and that longer form is what gets saved as "api_url".
        QCOMPARE(m_api->baseUrl(), resolvedUrl() + "/api/");
        QCOMPARE(m_store->stored("api_url"), std::optional<QString>(resolvedUrl() + "/api/"));
        QCOMPARE(loading.first(), true);
        QCOMPARE(loading.last(), false);
        // Nothing of the sign-in is kept before someone signs in.
        QCOMPARE(signInKeysWritten(), QStringList{});
    }

    void connectedTitle_data()
    {
        // The column holds raw JSON text, so empty bytes mean that the field is left out, and a
        // pair of quotes means an empty name.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("clientName");
        QTest::addColumn<QString>("title");
        QTest::newRow("name") << QByteArray(R"("Kedai Kopi Aroma")") << QVariant(kBusiness) << kBusiness;
        QTest::newRow("missing") << QByteArray() << QVariant() << "Connected";
        QTest::newRow("null") << QByteArray("null") << QVariant() << "Connected";
        // An empty name is kept as a value, unlike a missing or null one, yet the title falls back
        // to "Connected" in all three cases.
        QTest::newRow("empty") << QByteArray(R"("")") << QVariant("") << "Connected";
    }
    void connectedTitle()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, clientName);
        QFETCH(QString, title);
        Json body = {{"success", true}, {"url", resolvedUrl().toStdString()}};
        if (!name.isEmpty()) {
            body["client_name"] = Json::parse(name.toStdString());
        }
        answerResolver(body);
        auto screen = openScreen();
        screen->setClientCode("KOPI42");

        TestAwait::result(screen->resolveCodeTask());

        QVERIFY(screen->codeResolved());
        // An invalid QVariant stands for no name at all. QVariant("") is valid, so the empty row
        // expects an optional that holds an empty string.
        QCOMPARE(screen->clientName(),
                 clientName.isValid() ? std::optional<QString>(clientName.toString()) : std::optional<QString>());
        QCOMPARE(screen->connectedTitle(), title);
    }

    void changeCodeGoesBackKeepingTheCode()
    {
        auto screen = resolvedScreen();

        screen->changeCode();

        QVERIFY(!screen->codeResolved());
        QCOMPARE(screen->serverUrl(), std::optional<QString>());
        QCOMPARE(screen->clientName(), std::optional<QString>());
        // Still with its blanks, since the screen holds what was typed and not the trimmed form it
        // sent.
        QCOMPARE(screen->clientCode(), " KOPI42 ");
    }

    void aPressWhileBusyIsIgnored()
    {
        // The delay keeps the first request open while the further presses are made.
        answer(kResolvePrefix, {.body = {{"success", true}, {"url", resolvedUrl().toStdString()}}, .delay = 300ms});
        auto screen = openScreen();
        screen->setClientCode("KOPI42");

        // Starts the work without waiting for it. The busy flag must be up by the time the call
        // returns, as it is what turns the next presses away.
        screen->resolveCode();
        QVERIFY(screen->loading());
        screen->resolveCode();
        // Had this taken effect, the screen would be back on step 1 at the end; the last check of
        // the test rules that out.
        screen->changeCode();

        QTRY_VERIFY(!screen->loading());
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(screen->codeResolved());
    }

    // ---- step 2: signing in ----

    void loginModes()
    {
        auto screen = resolvedScreen("email");
        QVERIFY(screen->emailMode());
        QCOMPARE(screen->loginLabel(), "Email");
        screen->setPassword("kept");

        screen->setLoginMode("staff");
        QCOMPARE(screen->loginLabel(), "Staff ID");
        // An unknown mode is ignored and leaves the current one in place.
        screen->setLoginMode("admin");

        QCOMPARE(screen->loginMode(), "staff");
        // Switching between the modes does not clear the password, even though staff mode has no
        // field for it.
        QCOMPARE(screen->password(), "kept");
    }

    void signInRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // An unresolved code is reported before the fields are looked at. The mode has no effect
        // in this row, because openScreen() does not take one.
        QTest::newRow("code not resolved") << false << "staff" << "1042" << "" << "Please resolve your client code first.";
        QTest::newRow("blank staff ID") << true << "staff" << "   " << "pw" << "Staff ID is required.";
        QTest::newRow("blank e-mail") << true << "email" << " " << "pw" << "Email is required.";
        // The password is required in e-mail mode only; a staff ID signs in without one.
        QTest::newRow("e-mail without password")
            << true << "email" << "aminah@kopi.test" << "" << "Password is required for email login.";
    }
    void signInRefusedBeforeAnyRequest()
    {
        QFETCH(bool, resolved);
        QFETCH(QString, mode);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        auto screen = resolved ? resolvedScreen(mode) : openScreen();
        screen->setLoginText(login);
        screen->setPassword(password);
        // Started after the code is resolved, so that it holds just the output of the sign-in.
        OutputCapture output;

        TestAwait::result(screen->doLoginTask());

        QCOMPARE(screen->message(), std::optional<QString>(message));
        QVERIFY(!screen->loading());
        QCOMPARE(screen->loginText(), login);
        QCOMPARE(requestedPaths(), QStringList{});
        // Not even the line about attempting a login may appear, as the refusal comes before the
        // attempt.
        QCOMPARE(uiLines(output), QStringList{});
        QVERIFY(!m_auth->isLoggedIn());
    }

    void signInSendsAndSaves_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("clientNameKnown");
        QTest::addColumn<QByteArray>("sent");
        // Lists the saved values in the order of kSignInKeys. "<server>" stands in for the
        // address, because this function runs before init() has built the server whose port is
        // part of it.
        QTest::addColumn<QStringList>("saved");

        // The login is trimmed for sending and saving. In staff mode the password is left out of
        // the request but still saved as typed, blanks and all.
        QTest::newRow("staff ID alone; the hidden password is kept")
            << "staff" << " 1042 " << " secret " << true << QByteArray(R"({"login":"1042","device_name":"android_pos"})")
            << QStringList{"KOPI42", "<server>", kBusiness, "1042", " secret "};
        QTest::newRow("staff ID with an empty password field")
            << "staff" << "1042" << "" << true << QByteArray(R"({"login":"1042","device_name":"android_pos"})")
            << QStringList{"KOPI42", "<server>", kBusiness, "1042", ""};
        // The password is not trimmed, since blanks may belong to it: " pw " is both sent and
        // saved with them.
        QTest::newRow("e-mail with the password as typed")
            << "email" << " aminah@kopi.test" << " pw " << true
            << QByteArray(R"({"login":"aminah@kopi.test","device_name":"android_pos","password":" pw "})")
            << QStringList{"KOPI42", "<server>", kBusiness, "aminah@kopi.test", " pw "};
        QTest::newRow("no business name: none saved")
            << "staff" << "1042" << "" << false << QByteArray(R"({"login":"1042","device_name":"android_pos"})")
            << QStringList{"KOPI42", "<server>", "1042", ""};
    }
    void signInSendsAndSaves()
    {
        QFETCH(QString, mode);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, clientNameKnown);
        QFETCH(QByteArray, sent);
        QFETCH(QStringList, saved);
        auto screen = openScreen();
        Json resolution = {{"success", true}, {"url", resolvedUrl().toStdString()}};
        if (clientNameKnown) {
            resolution["client_name"] = kBusiness.toStdString();
        }
        answerResolver(resolution);
        screen->setClientCode(" KOPI42 ");
        TestAwait::result(screen->resolveCodeTask());
        screen->setLoginMode(mode);
        screen->setLoginText(login);
        screen->setPassword(password);
        answerSignIn({});
        // Removes the resolver's request, so that the sign-in is the first one on record below.
        m_server->clearRequests();
        OutputCapture output;

        TestAwait::result(screen->doLoginTask());

        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(screen->message(), std::optional<QString>());
        QVERIFY(!screen->loading());
        QCOMPARE(requestedPaths(), QStringList{"POST /api/login"});
        // Compared as text, so the order of the fields counts as well as their values.
        QCOMPARE(JsonText::dump(m_server->requests().first().json()), QString::fromUtf8(sent));
        QStringList expectedKeys = kSignInKeys;
        if (!clientNameKnown) {
            // Without a name from the resolver its key is not written at all, rather than written
            // empty, so four keys remain in the same order.
            expectedKeys.removeOne("api_client_name");
        }
        QCOMPARE(signInKeysWritten(), expectedKeys);
        QStringList stored;
        for (const QString &key : expectedKeys) {
            stored << m_store->stored(key).value_or("<none>");
        }
        // QFETCH made a local copy of the row's list, so filling in the address here does not
        // touch the test data.
        saved.replaceInStrings("<server>", resolvedUrl());
        QCOMPARE(stored, saved);
        QCOMPARE(m_store->stored("remember_me"), std::optional<QString>());
        QCOMPARE(uiLines(output), (QStringList{"UI: Attempting login to: " + resolvedUrl(), "UI: Login successful."}));
        // Neither the password nor the token reaches the output.
        if (!password.trimmed().isEmpty()) {
            // The search uses the trimmed text so that it finds the password with or without its
            // blanks. A blank password has to be skipped, because every string contains the empty
            // string.
            QVERIFY(!output.joined().contains(password.trimmed()));
        }
        QVERIFY(!output.joined().contains("tok-login"));
    }

    void refusedSignIn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("wrong credentials") << 401 << QByteArray(R"({"message":"Invalid credentials"})") << false;
        // A reply with status 200 but no token is a failed sign-in too, and its own message is not
        // shown.
        QTest::newRow("no token") << 200 << QByteArray(R"({"success":false,"message":"Inactive staff"})") << false;
        QTest::newRow("server unreachable") << 200 << QByteArray() << true;
    }
    void refusedSignIn()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, serverDown);
        answer("/api/login", {.status = status, .rawBody = body});
        std::unique_ptr<LoginScreenState> screen;
        if (serverDown) {
            // A saved address opens the screen on step 2 without asking the resolver, which lets
            // the sign-in go to a port where nobody listens.
            m_store->seed("api_domain", closedAddress());
            screen = openScreen();
        } else {
            screen = resolvedScreen();
        }
        screen->setLoginText("1042");
        OutputCapture output;

        TestAwait::result(screen->doLoginTask());

        QCOMPARE(screen->message(), std::optional<QString>("Login Failed: Check email/staff ID and password."));
        QVERIFY(!screen->loading());
        // A failed sign-in stays on step 2 with the login still filled in, so the user can try
        // again at once.
        QVERIFY(screen->codeResolved());
        QCOMPARE(screen->loginText(), "1042");
        QVERIFY(!m_auth->isLoggedIn());
        QCOMPARE(signInKeysWritten(), QStringList{});
        QCOMPARE(uiLines(output).last(), "UI: Login failed: Auth returned false");
        // The customer display belongs to a successful sign-in; a refused one must not open it.
        QCOMPARE(m_windowHost->launchArguments.size(), 0);
    }

    void aRefusedWriteStopsTheSaving()
    {
        auto screen = resolvedScreen();
        screen->setLoginText("1042");
        answerSignIn({});
        // The second key in the order of writing. The first one is then already saved, and the
        // three after it must not be attempted.
        m_store->failWritesTo("api_domain");
        OutputCapture output;

        TestAwait::result(screen->doLoginTask());

        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(signInKeysWritten(), QStringList{"api_client_code"});
        // The session stands even though saving failed, and the user is told nothing about it.
        QCOMPARE(screen->message(), std::optional<QString>());
        QVERIFY(uiLines(output).contains("UI: Login successful."));
    }

    void customerDisplayAfterSignIn_data()
    {
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("closed: opened") << false;
        QTest::newRow("open: left open") << true;
    }
    void customerDisplayAfterSignIn()
    {
        QFETCH(bool, openBefore);
        if (openBefore) {
            // Accounts for the single launch expected in this row. A sign-in that merely toggled
            // would close the display, and one that always opened it would raise the count to two.
            TestAwait::result(m_display->toggleCustomerDisplay());
        }
        auto screen = resolvedScreen();
        screen->setLoginText("1042");
        answerSignIn({});

        TestAwait::result(screen->doLoginTask());

        QTRY_VERIFY(m_display->isOpen());
        QCOMPARE(m_windowHost->launchArguments.size(), 1);
    }

    void catalogueAfterSignIn_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("view_pos") << QStringList{"view_pos", "edit_clients"} << true;
        QTest::newRow("no permissions") << QStringList{} << false;
        // A related permission is not enough: the catalogue is fetched for "view_pos".
        QTest::newRow("edit_pos only") << QStringList{"edit_pos"} << false;
    }
    void catalogueAfterSignIn()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, fetched);
        auto screen = resolvedScreen();
        screen->setLoginText("1042");
        answerSignIn(permissions);
        // The nested braces make "data" a list with one product in it.
        answer("/api/products", {.body = {{"success", true}, {"data", {{{"id", 7}, {"name", "Teh Tarik"}, {"price", 3.5}}}}}});

        TestAwait::result(screen->doLoginTask());

        // Compared without waiting, so the catalogue has to be loaded by the time the sign-in task
        // ends.
        QCOMPARE(m_pos->products().size(), fetched ? size_t(1) : size_t(0));
        QVERIFY(!screen->loading());
    }

    // The sync at start ran before anybody signed in and was refused; a sign-in fetches the
    // copies kept for offline use at once, with the new token.
    void signInPullsTheOfflineCopies()
    {
        // Puts the terminal online before the sign-in, as the pulls need a connection.
        m_connectivity->setKinds({ConnectionKind::Ethernet});
        auto screen = resolvedScreen();
        screen->setLoginText("1042");
        answerSignIn({});

        TestAwait::result(screen->doLoginTask());

        const QStringList pulls{"GET /api/restaurant/categories", "GET /api/products", "GET /api/restaurant/tables"};
        // The pulls may go on after the sign-in task has ended, so the test waits for the last one
        // in the list and then expects the others to be there as well.
        QTRY_VERIFY(requestedPaths().contains(pulls.last()));
        for (const QString &pull : pulls) {
            QVERIFY2(requestedPaths().contains(pull), qPrintable(pull));
        }
        for (const RecordedRequest &request : m_server->requests()) {
            // Only the pulls are checked for the token. The sign-in on the same record was sent
            // before there was one.
            if (pulls.contains(QString::fromLatin1(request.method) + ' ' + request.path)) {
                QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-login"));
            }
        }
    }

    void signInOnTheLoginRouteGoesOnToTheFloor_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("routeAfter");
        QTest::addColumn<int>("replacements");
        // On "/" the view changes with the session, so the navigator has nothing to do and no
        // replacement is counted.
        QTest::newRow("home route follows the session by itself") << "/" << "/" << 0;
        QTest::newRow("login route") << "/login" << "/" << 1;
    }
    void signInOnTheLoginRouteGoesOnToTheFloor()
    {
        QFETCH(QString, route);
        QFETCH(QString, routeAfter);
        QFETCH(int, replacements);
        if (route != "/") {
            // Done before the spies exist, so that this step is not counted among the
            // replacements.
            m_navigator->replace(route);
        }
        auto screen = resolvedScreen();
        screen->setLoginText("1042");
        answerSignIn({});
        QSignalSpy replaced(m_navigator.get(), &Navigator::replaced);
        QSignalSpy pushed(m_navigator.get(), &Navigator::pushed);

        TestAwait::result(screen->doLoginTask());

        QCOMPARE(m_navigator->currentRoute(), routeAfter);
        QCOMPARE(replaced.size(), replacements);
        QCOMPARE(pushed.size(), 0);
    }

    void signInCompletesWhenTheScreenIsReplacedMeanwhile()
    {
        auto screen = resolvedScreen();
        screen->setLoginText("1042");
        // The delay leaves time to destroy the screen while its request is still open.
        answer("/api/login", {.body = signInReply({"view_pos"}), .delay = 200ms});

        screen->doLogin();
        // resolvedScreen() has cleared the record, so the first request to arrive is the sign-in
        // itself.
        QVERIFY(m_server->waitForRequests(1));
        // The saving, the display and the catalogue are all still to come, and must complete
        // without the screen that started them.
        screen.reset();

        // The password is the last key written, and it is saved even when empty, so its arrival
        // shows that the other four are in place.
        QTRY_COMPARE(m_store->stored("api_password"), std::optional<QString>(""));
        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(signInKeysWritten(), kSignInKeys);
        QTRY_VERIFY(m_display->isOpen());
        QTRY_VERIFY(requestedPaths().contains("GET /api/products"));
    }

    // ---- saved sign-in ----

    void savedSignInAtStart_data()
    {
        // "-" leaves a key out of the store, which differs from "", a key saved with an empty
        // value.
        QTest::addColumn<QStringList>("seeded"); // code, domain, login, password; "-" for none
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("stepTwo");
        QTest::addColumn<QStringList>("fields"); // code, login, password
        QTest::newRow("all saved") << QStringList{"KOPI42", "http://127.0.0.1:9/", "1042", "pw"} << false << true
                                   << QStringList{"KOPI42", "1042", "pw"};
        QTest::newRow("code without address") << QStringList{"KOPI42", "-", "-", "-"} << false << false
                                              << QStringList{"KOPI42", "", ""};
        // An empty address is as good as none, so the screen stays on step 1, but the saved code
        // and login are still filled in.
        QTest::newRow("empty address") << QStringList{"KOPI42", "", "1042", "-"} << false << false
                                       << QStringList{"KOPI42", "1042", ""};
        QTest::newRow("nothing saved") << QStringList{"-", "-", "-", "-"} << false << false << QStringList{"", "", ""};
        QTest::newRow("unreadable store") << QStringList{"KOPI42", "http://127.0.0.1:9/", "1042", "pw"} << true
                                          << false << QStringList{"", "", ""};
    }
    void savedSignInAtStart()
    {
        QFETCH(QStringList, seeded);
        QFETCH(bool, unreadable);
        QFETCH(bool, stepTwo);
        QFETCH(QStringList, fields);
        const QStringList keys{"api_client_code", "api_domain", "api_login", "api_password"};
        for (int i = 0; i < keys.size(); ++i) {
            if (seeded[i] != "-") {
                m_store->seed(keys[i], seeded[i]);
            }
        }
        if (unreadable) {
            // Comes before the screen is opened, since the screen reads the store as it starts.
            m_store->failReads("locked");
        }

        auto screen = openScreen();

        // Checked straight after opening: the store answers at once here, so the restore is
        // complete. The test with held reads covers the slow case.
        QCOMPARE(screen->codeResolved(), stepTwo);
        // The saved address is shown as it was stored, with its trailing slash.
        QCOMPARE(screen->serverUrl(), stepTwo ? std::optional<QString>(seeded[1]) : std::optional<QString>());
        QCOMPARE((QStringList{screen->clientCode(), screen->loginText(), screen->password()}), fields);
        QCOMPARE(screen->clientName(), std::optional<QString>());
        QCOMPARE(screen->loginMode(), "staff");
        QVERIFY(!screen->rememberMe());
        QCOMPARE(screen->message(), std::optional<QString>());
    }

    // The saved sign-in arrives after the user has already typed or resolved a code.
    void aLateRestoreKeepsWhatTheUserDid_data()
    {
        QTest::addColumn<bool>("resolve");
        QTest::newRow("typed a code") << false;
        QTest::newRow("resolved a code") << true;
    }
    void aLateRestoreKeepsWhatTheUserDid()
    {
        QFETCH(bool, resolve);
        m_store->seed("api_client_code", "OLD01");
        m_store->seed("api_domain", "http://127.0.0.1:9/");
        m_store->seed("api_login", "9999");
        // Set before the screen is opened, so that its reads stay pending while the user acts.
        m_store->holdReads(true);
        auto screen = openScreen();

        screen->setClientCode("KOPI42");
        if (resolve) {
            answerResolver({{"success", true}, {"url", resolvedUrl().toStdString()}});
            TestAwait::result(screen->resolveCodeTask());
            QVERIFY(screen->codeResolved());
        }
        m_store->holdReads(false);
        m_store->release();
        // The password is the last value to be read, so its read shows that the restore got
        // through the store. Handling the pending events then lets it finish before the checks,
        // which would otherwise pass too early.
        QTRY_COMPARE(m_store->readCount("api_password"), 1);
        QCoreApplication::processEvents();

        QCOMPARE(screen->clientCode(), "KOPI42");
        // The saved login "9999" is dropped along with the saved code. The restore is given up as
        // a whole, so values of two different sign-ins do not get mixed.
        QCOMPARE(screen->loginText(), "");
        QCOMPARE(screen->codeResolved(), resolve);
        QCOMPARE(screen->serverUrl(), resolve ? std::optional<QString>(resolvedUrl()) : std::optional<QString>());
    }

    void theNextStartOpensOnStepTwo()
    {
        {
            // The inner scope destroys this screen before the next one opens, so whatever the next
            // one knows has to come from the store.
            auto screen = resolvedScreen("email");
            screen->setLoginText("aminah@kopi.test");
            screen->setPassword("pw");
            answerSignIn({});
            TestAwait::result(screen->doLoginTask());
            QVERIFY(m_auth->isLoggedIn());
        }

        auto next = openScreen();

        QVERIFY(next->codeResolved());
        // The sign-in saved the business name, but a restored screen does not show it and falls
        // back to the general title.
        QCOMPARE(next->connectedTitle(), "Connected");
        QCOMPARE(next->serverUrl(), std::optional<QString>(resolvedUrl()));
        // Typed as " KOPI42 " and saved trimmed, so it comes back without the blanks.
        QCOMPARE(next->clientCode(), "KOPI42");
        QCOMPARE(next->loginText(), "aminah@kopi.test");
        QCOMPARE(next->password(), "pw");
        // The mode is not saved: even after an e-mail sign-in the next start opens in staff mode,
        // with the e-mail in the login field.
        QCOMPARE(next->loginMode(), "staff");
    }

    void afterSignOutTheCodeIsAskedAgain()
    {
        {
            auto screen = resolvedScreen();
            screen->setLoginText("1042");
            answerSignIn({});
            TestAwait::result(screen->doLoginTask());
        }
        // Awaited, so that the saved sign-in is gone before the next screen reads the store.
        TestAwait::result(m_auth->logout());

        auto next = openScreen();

        QVERIFY(!next->codeResolved());
        QCOMPARE(next->clientCode(), "");
        QCOMPARE(next->loginText(), "");
        QCOMPARE(next->password(), "");
        QCOMPARE(next->serverUrl(), std::optional<QString>());
    }

    void rememberMeOnlyTicks()
    {
        auto screen = resolvedScreen();
        screen->setRememberMe(true);
        screen->setLoginText("1042");
        answerSignIn({});

        TestAwait::result(screen->doLoginTask());

        QVERIFY(screen->rememberMe());
        // The same five keys are written as without the tick, and the tick itself is not stored.
        QCOMPARE(signInKeysWritten(), kSignInKeys);
        QCOMPARE(m_store->stored("remember_me"), std::optional<QString>());
    }

    // ---- the screens in the running application ----

    void signInThroughTheApplication()
    {
        // The delay gives the test time to see the progress ring and the disabled button before
        // step 2 appears.
        answer(kResolvePrefix, {.body = {{"success", true},
                                         {"url", resolvedUrl().toStdString()},
                                         {"client_name", kBusiness.toStdString()}},
                                .delay = 300ms});
        answerSignIn({"view_pos"});
        QQuickWindow *window = startApplication();
        QVERIFY(window);
        // Created after the window is up, so that they count the navigation caused by the sign-in
        // alone.
        QSignalSpy replaced(m_navigator.get(), &Navigator::replaced);
        QSignalSpy pushed(m_navigator.get(), &Navigator::pushed);

        QTRY_VERIFY(shown(window, "loginScreen"));
        QVERIFY(!shown(window, "splashScreen"));
        QVERIFY(shown(window, "clientCodeStep"));
        QVERIFY(!shown(window, "signInStep"));
        QCOMPARE(accessibleName(shown(window, "clientCodeField")), "Client Code");

        type(window, shown(window, "clientCodeField"), "KOPI42");
        click(window, shown(window, "continueButton"));
        // While the resolver answers, the button waits with a progress ring instead of its label.
        QVERIFY(shown(window, "continueButtonProgress"));
        QVERIFY(!shown(window, "continueButton")->isEnabled());

        QTRY_VERIFY(shown(window, "signInStep"));
        QVERIFY(!shown(window, "continueButtonProgress"));
        QCOMPARE(shown(window, "connectedName")->property("text").toString(), kBusiness);
        QCOMPARE(shown(window, "connectedUrl")->property("text").toString(), resolvedUrl());

        click(window, shown(window, "emailModeChip"));
        QTRY_VERIFY(shown(window, "passwordField"));
        QCOMPARE(accessibleName(shown(window, "loginField")), "Email");
        QCOMPARE(accessibleName(shown(window, "passwordField")), "Password");
        QCOMPARE(accessibleDescription(shown(window, "passwordField")), "Password");
        QCOMPARE(shown(window, "passwordField")->property("echoMode").toInt(), 2 /* TextInput.Password */);
        click(window, shown(window, "staffModeChip"));
        // The field leaves the screen in staff mode, where no password is asked for.
        QTRY_VERIFY(!shown(window, "passwordField"));
        QCOMPARE(accessibleName(shown(window, "loginField")), "Staff ID");

        type(window, shown(window, "loginField"), "1042");
        click(window, shown(window, "loginButton"));

        QTRY_VERIFY(shown(window, "restaurantScreen"));
        QTRY_VERIFY(!shown(window, "loginScreen"));
        // The window stays on "/" and follows the session by itself, so the change of screen needs
        // no navigation.
        QCOMPARE(replaced.size(), 0);
        QCOMPARE(pushed.size(), 0);
        // Looked up by its path, as the record also holds the resolver's request and whatever the
        // restaurant screen asked for.
        const Json sent = m_server->requests()[requestedPaths().indexOf("POST /api/login")].json();
        QCOMPARE(JsonText::dump(sent), R"({"login":"1042","device_name":"android_pos"})");
        // Waited for, because the new screen can appear before the sign-in has been saved.
        QTRY_COMPARE(m_store->stored("api_login"), std::optional<QString>("1042"));
    }

    // The staff ID by the number pad, with the pointer alone. The client code is set up once
    // per terminal, and is given here as typed.
    void staffSignInByTheNumberPad()
    {
        answerResolver({{"success", true}, {"url", resolvedUrl().toStdString()}, {"client_name", kBusiness.toStdString()}});
        answerSignIn({"view_pos"});
        QQuickWindow *window = startApplication();
        QVERIFY(window);
        QTRY_VERIFY(shown(window, "clientCodeStep"));
        // Only the staff ID is typed on it.
        QVERIFY(!shown(window, "staffIdPad"));
        // The state object that the QML view works on, so what the test sets here shows in the
        // window.
        auto *screenState = window->findChild<LoginScreenState *>();
        QVERIFY(screenState);
        screenState->setClientCode("KOPI42");
        screenState->resolveCode();
        QTRY_VERIFY(shown(window, "signInStep"));
        QVERIFY(shown(window, "staffIdPad"));

        QQuickItem *pad = shown(window, "staffIdPad");
        // Searches within the pad, so that items elsewhere in the window cannot be picked up.
        auto key = [&](const QString &name) { return QuickLookup::itemNamed(pad, name); };
        // Whole numbers: no decimal point.
        QVERIFY(!key("padKeyPoint")->isVisible());
        // The keys build "1044", backspace makes it "104", and the last one gives "1042". This
        // covers a repeated digit as well as a correction.
        for (const char *name : {"padKey1", "padKey0", "padKey4", "padKey4", "padKeyBackspace", "padKey2"}) {
            click(window, key(name));
        }
        QTRY_COMPARE(shown(window, "loginField")->property("text").toString(), QStringLiteral("1042"));
        // The pad must fill the screen's state and not just the visible field, since the state is
        // what gets sent.
        QCOMPARE(screenState->loginText(), QStringLiteral("1042"));

        click(window, shown(window, "emailModeChip"));
        // An e-mail address cannot be entered on a number pad, so it is shown in staff mode only.
        QTRY_VERIFY(!shown(window, "staffIdPad"));
        click(window, shown(window, "staffModeChip"));
        QTRY_VERIFY(shown(window, "staffIdPad"));

        click(window, shown(window, "loginButton"));
        QTRY_VERIFY(shown(window, "restaurantScreen"));
        const Json sent = m_server->requests()[requestedPaths().indexOf("POST /api/login")].json();
        QCOMPARE(JsonText::dump(sent), R"({"login":"1042","device_name":"android_pos"})");
    }

    void routesToTheLoginScreen()
    {
        answerResolver({{"success", true}, {"url", resolvedUrl().toStdString()}, {"client_name", kBusiness.toStdString()}});
        answerSignIn({});
        {
            // Signs in before the window exists, so that the application starts with a session and
            // opens on the restaurant screen.
            auto screen = resolvedScreen();
            screen->setLoginText("1042");
            TestAwait::result(screen->doLoginTask());
        }
        QQuickWindow *window = startApplication();
        QVERIFY(window);
        QTRY_VERIFY(shown(window, "restaurantScreen"));

        // "/login" shows the sign-in card whatever the session, here on step 2 from the saved sign-in.
        m_navigator->replace("/login");
        QTRY_VERIFY(shown(window, "loginScreen") && !shown(window, "restaurantScreen"));
        QVERIFY(shown(window, "signInStep"));
        // The business name is not restored from the store, so the title is the general one
        // although a name was saved.
        QCOMPARE(shown(window, "connectedName")->property("text").toString(), "Connected");
        QCOMPARE(shown(window, "loginField")->property("text").toString(), "1042");

        // "/dashboard" follows the session both ways.
        m_navigator->replace("/dashboard");
        QTRY_VERIFY(shown(window, "restaurantScreen") && !shown(window, "loginScreen"));
        TestAwait::result(m_auth->logout());
        QTRY_VERIFY(shown(window, "loginScreen") && !shown(window, "restaurantScreen"));
        // Signing out also removed the saved sign-in, so the card starts again from the client
        // code.
        QVERIFY(shown(window, "clientCodeStep"));

        // Signing in on "/login" goes on to the floor.
        m_navigator->replace("/login");
        QTRY_VERIFY(shown(window, "clientCodeField"));
        type(window, shown(window, "clientCodeField"), "KOPI42");
        // Return does the work of the button on both steps, so the whole sign-in can be done from
        // the keyboard.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(shown(window, "loginField"));
        type(window, shown(window, "loginField"), "1042");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(shown(window, "restaurantScreen") && !shown(window, "loginScreen"));
        // From "/login" the sign-in has to navigate to "/" itself, as that route shows the card
        // whatever the session.
        QCOMPARE(m_navigator->currentRoute(), "/");
    }
};

// Supplies main() and runs the slots of the class. The include that follows is needed because a
// class with Q_OBJECT is defined in a source file here, and it has to come after that class.
QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
