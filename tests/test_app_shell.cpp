#include "app/navigator.h"
#include "app/qml_import_path.h"
#include "await_task.h"
#include "fake_connectivity_monitor.h"
#include "fake_displays.h"
#include "fake_secondary_window.h"
#include "fake_secure_store.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "quick_lookup.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "test_http_server.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using QuickLookup::textOf;
using QuickLookup::visibleItemNamed;

// The main window as the program builds it, against a loopback server: splash, root
// application, drawer and the screens it leads to.
class TestAppShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeSecureStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<DatabaseHelper> m_database;
    std::unique_ptr<FakeConnectivityMonitor> m_connectivity;
    std::unique_ptr<FakeSecondaryWindowHost> m_windowHost;
    std::unique_ptr<FakeDisplays> m_displays;
    std::unique_ptr<DisplayService> m_display;
    std::unique_ptr<PosProvider> m_pos;
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    Json m_shiftReply;
    QStringList m_userPermissions;

    ScriptedReply answer(const RecordedRequest &request) const
    {
        if (request.path == QLatin1String("/api/login")) {
            Json permissions = Json::array();
            for (const QString &key : m_userPermissions) {
                permissions.push_back(key.toStdString());
            }
            return {.body = {{"token", "token-1"},
                             {"user", {{"name", "Aisyah"}, {"email", "aisyah@kedai.test"}, {"permissions", permissions}}}}};
        }
        if (request.path == QLatin1String("/api/pos/shift-status")) {
            return {.body = m_shiftReply};
        }
        return {};
    }

    void signIn()
    {
        QVERIFY(TestAwait::result(m_auth->login(m_server->url(), QStringLiteral("1001"), std::nullopt)));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItemNamed(*m_window, "restaurantScreen"), 5000);
    }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // Screens slide in: wait until the navigation stack has come to rest.
        QTRY_VERIFY_WITH_TIMEOUT(!visibleItemNamed(*m_window, "navigationStack")->property("busy").toBool(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(item->isVisible() && item->opacity() > 0.99, 5000);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Opens the drawer of the screen on view with its menu button; answers its content once
    // it has slid fully in.
    QQuickItem *openDrawer()
    {
        click(visibleItemNamed(*m_window, "menuButton"));
        QQuickItem *content = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                content = visibleItemNamed(*m_window, "appDrawerContent");
                return content && content->mapToScene(QPointF(0, 0)).x() == 0;
            },
            5000);
        return opened ? content : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs a display: run under xvfb-run");
        qputenv("TALLYVANE_DATA_DIR", m_dir.path().toUtf8());
    }

    void init()
    {
        m_shiftReply = {{"success", true}, {"is_open", true}};
        m_userPermissions.clear();
        m_server = std::make_unique<TestHttpServer>();
        m_server->setHandler([this](const RecordedRequest &request) { return answer(request); });
        m_store = std::make_unique<FakeSecureStore>();
        ApiConfig config;
        config.builtInBaseUrl = m_server->url() + QStringLiteral("/api/");
        m_api = std::make_unique<ApiService>(*m_store, config);
        ApiService::setInstance(m_api.get());
        m_auth = std::make_unique<AuthProvider>(*m_api, *m_store);
        AuthProvider::setInstance(m_auth.get());
        m_database = std::make_unique<DatabaseHelper>(m_dir.path());
        DatabaseHelper::setInstance(m_database.get());
        m_connectivity = std::make_unique<FakeConnectivityMonitor>(ConnectionKinds{ConnectionKind::None});
        m_windowHost = std::make_unique<FakeSecondaryWindowHost>();
        m_displays = std::make_unique<FakeDisplays>();
        m_display = std::make_unique<DisplayService>(*m_api, *m_store, *m_windowHost, *m_displays);
        DisplayService::setInstance(m_display.get());
        m_pos = std::make_unique<PosProvider>(*m_api, *m_database, *m_display, *m_connectivity, QStringLiteral("test"));
        PosProvider::setInstance(m_pos.get());
        m_navigator = std::make_unique<Navigator>(nullptr);
        Navigator::setInstance(m_navigator.get());

        m_engine = std::make_unique<QQmlApplicationEngine>();
        addAppQmlImportPath(*m_engine);
        m_engine->setInitialProperties({{QStringLiteral("splashDurationMs"), 100}});
        m_engine->load(QUrl(QStringLiteral("qrc:/Tallyvane/qml/Main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        m_engine.reset();
        m_navigator.reset();
        m_pos.reset();
        m_display.reset();
        m_windowHost.reset();
        m_auth.reset();
        m_database.reset();
        m_api.reset();
        m_server.reset();
    }

    void connectivityStartsOnlyAfterTheSplash()
    {
        QVERIFY(visibleItemNamed(*m_window, "splashScreen"));
        QCOMPARE(m_connectivity->checks(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItemNamed(*m_window, "loginScreen"), 5000);
        QVERIFY(!visibleItemNamed(*m_window, "splashScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(m_connectivity->checks(), 1, 5000);
        QVERIFY(!m_pos->isOnline());
    }

    void drawerFollowsBothPermissionSources_data()
    {
        QTest::addColumn<QStringList>("userPermissions");
        QTest::addColumn<QByteArray>("shiftReply");
        QTest::addColumn<QString>("shiftEntry"); // its text, or empty when hidden
        QTest::addColumn<bool>("invoices");
        QTest::addColumn<bool>("consolidated");

        QTest::newRow("defaults before any shift reply") << QStringList() << QByteArray() << "Open Day / Shift" << true
                                                         << false;
        QTest::newRow("cashier, day open, no invoice entry")
            << QStringList() << QByteArray(R"({"success":true,"is_open":true,"permissions":{"settle_restaurant_pos":true}})")
            << "Close Day / Shift" << false << false;
        QTest::newRow("waiter: no shift entry even with the day closed")
            << QStringList() << QByteArray(R"({"success":true,"is_open":false,"permissions":{"view_invoices":true}})")
            << QString() << true << false;
        QTest::newRow("daily consolidated comes from the sign-in list only")
            << QStringList{QStringLiteral("view_daily_sales_reports")}
            << QByteArray(R"({"success":true,"is_open":true,"permissions":{"view_daily_sales_reports":false}})")
            << QString() << false << true;
    }

    void drawerFollowsBothPermissionSources()
    {
        QFETCH(QStringList, userPermissions);
        QFETCH(QByteArray, shiftReply);
        QFETCH(QString, shiftEntry);
        QFETCH(bool, invoices);
        QFETCH(bool, consolidated);
        m_userPermissions = userPermissions;
        signIn();
        if (!shiftReply.isEmpty()) {
            m_shiftReply = Json::parse(shiftReply.toStdString());
            TestAwait::result(m_pos->checkShiftStatus());
        }
        QVERIFY(openDrawer());

        QCOMPARE(textOf(visibleItemNamed(*m_window, "drawerUserName")), "Aisyah");
        QCOMPARE(textOf(visibleItemNamed(*m_window, "drawerUserEmail")), "aisyah@kedai.test");
        QVERIFY(visibleItemNamed(*m_window, "restaurantEntry"));
        QQuickItem *shift = visibleItemNamed(*m_window, "shiftEntry");
        QCOMPARE(shift ? textOf(shift) : QString(), shiftEntry);
        QCOMPARE(visibleItemNamed(*m_window, "invoicesEntry") != nullptr, invoices);
        QCOMPARE(visibleItemNamed(*m_window, "consolidatedEntry") != nullptr, consolidated);
        QVERIFY(visibleItemNamed(*m_window, "logoutEntry"));
    }

    void logoutAsksFirst()
    {
        signIn();
        QVERIFY(openDrawer());
        click(visibleItemNamed(*m_window, "logoutEntry"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItemNamed(*m_window, "confirmationText"), 5000);
        QCOMPARE(textOf(visibleItemNamed(*m_window, "confirmationText")), "Are you sure you want to logout?");
        click(visibleItemNamed(*m_window, "cancelButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleItemNamed(*m_window, "confirmationText"), 5000);
        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(m_navigator->currentRoute(), QStringLiteral("/"));

        click(visibleItemNamed(*m_window, "logoutEntry"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItemNamed(*m_window, "confirmButton"), 5000);
        QCOMPARE(textOf(visibleItemNamed(*m_window, "confirmButton")), "Logout");
        click(visibleItemNamed(*m_window, "confirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_auth->isLoggedIn(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->currentRoute(), QStringLiteral("/login"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleItemNamed(*m_window, "loginScreen"), 5000);
        QVERIFY(m_store->removedKeys().contains(QStringLiteral("api_password")));
    }

    void entryOfTheScreenShownOnlyClosesTheDrawer()
    {
        signIn();
        m_navigator->replace(QStringLiteral("/restaurant"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItemNamed(*m_window, "restaurantScreen"), 5000);
        QVERIFY(openDrawer());
        QSignalSpy replaced(m_navigator.get(), &Navigator::replaced);
        click(visibleItemNamed(*m_window, "restaurantEntry"));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleItemNamed(*m_window, "appDrawerContent"), 5000);
        QCOMPARE(replaced.count(), 0);

        // Another entry replaces the screen.
        QVERIFY(openDrawer());
        click(visibleItemNamed(*m_window, "invoicesEntry"));
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->currentRoute(), QStringLiteral("/invoices"), 5000);
        QCOMPARE(m_navigator->depth(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(visibleItemNamed(*m_window, "placeholderText")),
                                  QStringLiteral("Invoices - Coming Soon"), 5000);
    }

    void reportCardOnlyAnnounces()
    {
        signIn();
        m_navigator->push(QStringLiteral("/reports"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItemNamed(*m_window, "reportsScreen"), 5000);
        const QList<QQuickItem *> cards = QuickLookup::itemsNamed(visibleItemNamed(*m_window, "reportsScreen"), "reportCard");
        QCOMPARE(cards.size(), 6);
        click(cards.first());
        QTRY_VERIFY_WITH_TIMEOUT(visibleItemNamed(*m_window, "snackbar"), 5000);
        QCOMPARE(textOf(visibleItemNamed(*m_window, "snackbarText")), "Sales Report - Coming soon!");
        QCOMPARE(m_navigator->currentRoute(), QStringLiteral("/reports"));
    }
};

QTEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
