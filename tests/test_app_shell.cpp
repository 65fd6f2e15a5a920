// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "app_services.h"
#include "await_task.h"
#include "navigation/change_due.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "quick_lookup.h"
#include "screens/floor/restaurant_screen_state.h"
#include "waits.h"

#include <QFont>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

// Refers to the QML module's static plugin from this program, so that the linker keeps it and the
// engine can find the module's types.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

using QuickLookup::textOf;
using QuickLookup::visibleItemNamed;

// The main window as the program builds it, against a loopback server: splash, root
// application, drawer and the screens it leads to.
class TestAppShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // Declared after the services, so it is destroyed before them if the test object goes without
    // a cleanup().
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine as its root object. It is valid from start() until the engine is reset,
    // and restartAs() puts another window here, so no test may keep the pointer or an item of the
    // window across a restart.
    QQuickWindow *m_window = nullptr;
    // Body of the shift-status reply. It is read anew for each request, so a change shows only
    // after the next status check.
    Json m_shiftReply;
    // Goes out with the sign-in reply and nowhere else: a change after signing in has no effect on
    // the running session.
    QStringList m_userPermissions;
    std::chrono::milliseconds m_logoutDelay{0};
    QString m_refusedPath; // answered 401: the server no longer takes the token

    // Scripts the server. The refusal is tested first, so it wins over a path's normal reply, the
    // sign-in included. Because the members are read at the time of each request, a test can let a
    // path succeed once and refuse it later.
    ScriptedReply answer(const RecordedRequest &request) const
    {
        if (m_refusedPath == request.path) {
            return {.status = 401, .body = {{"message", "Unauthenticated."}}};
        }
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
        if (request.path == QLatin1String("/api/logout")) {
            // Only the delay is set; status and body keep their defaults.
            return {.delay = m_logoutDelay};
        }
        // Table 9 is the only one with a menu here, which is why the tests open the table screen
        // with that id.
        if (request.path == QLatin1String("/api/restaurant/tables/9")) {
            Json data = Json::object();
            data["categories"] = Json::array({{{"id", 1}, {"name", "Drinks"}}});
            data["products"] = Json::array({{{"id", 11}, {"name", "Teh Tarik"}, {"price", 3.5}, {"product_category_id", 1}}});
            data["cart"] = Json::array();
            return {.body = {{"success", true}, {"data", data}}};
        }
        // Any other path gets the default reply, for instance the list of tables and the card
        // lookups, where the tests count the requests and do not look at the answer.
        return {};
    }

    // Counts from the start of the current server, as a restart makes a new one. The path has to
    // match in full: a request to "/api/restaurant/tables/9" does not count for
    // "/api/restaurant/tables".
    int requestsTo(const QString &path) const
    {
        const QList<RecordedRequest> &requests = m_app->server.requests();
        return int(std::count_if(requests.begin(), requests.end(),
                                 [&](const RecordedRequest &request) { return request.path == path; }));
    }

    // Signs in through the service, not through the form, and waits for the floor. That makes it
    // fit for a restaurant terminal only; a shop terminal has signInAtTheCounter(). The wait also
    // covers a splash that is still on view.
    void signIn()
    {
        QVERIFY(TestAwait::result(m_app->auth->login(m_app->server.url(), QStringLiteral("1001"), std::nullopt)));
        QTRY_VERIFY(visibleItemNamed(*m_window, "restaurantScreen"));
    }

    // Clicks the middle of an item as a user would: the event goes to the window, so something
    // lying over the item would receive it instead. A null item fails here, which lets callers
    // pass a lookup directly. The item is looked up once, before the waits, and has to live
    // through them.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // Screens slide in: wait until the navigation stack has come to rest.
        QTRY_VERIFY(!visibleItemNamed(*m_window, "navigationStack")->property("busy").toBool());
        // Dialogs and the drawer fade or slide as well; an item that is still nearly transparent
        // is not clicked yet.
        QTRY_VERIFY(item->isVisible() && item->opacity() > 0.99);
        // Worked out only after the waits, because the position in the window changes as long as a
        // screen is moving.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Types as a keyboard-emulating card reader does: the UID, then Return.
    void typeReaderCard(const QString &uid)
    {
        // The keys go to the window and not to a chosen item, so the window's focus and key
        // handling decide who receives the card.
        for (const QChar c : uid) {
            QTest::keyClick(m_window, c.toLatin1());
        }
        QTest::keyClick(m_window, Qt::Key_Return);
    }

    // Opens the drawer of the screen on view with its menu button; answers its content once
    // it has slid fully in.
    QQuickItem *openDrawer()
    {
        QQuickItem *menu = nullptr;
        // The result of the wait is not needed: if no button turned up, menu is still null and
        // click() reports it. Asking for a visible button picks the one of the screen on view,
        // since covered screens have their own.
        QTest::qWaitFor([&] { return (menu = visibleItemNamed(*m_window, "menuButton")) != nullptr; }, TestWaits::BoundMs);
        click(menu);
        QQuickItem *content = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                content = visibleItemNamed(*m_window, "appDrawerContent");
                // While it slides in, the content's left edge is still away from the window's
                // edge. Items clicked before it reaches 0 would be missed.
                return content && content->mapToScene(QPointF(0, 0)).x() == 0;
            },
            TestWaits::BoundMs);
        return opened ? content : nullptr;
    }

    // The main window of a terminal whose home is homeKind, on the splash.
    void start(TerminalHome::Kind homeKind)
    {
        m_app = std::make_unique<AppServices>(homeKind);
        // Offline: no background sync runs into the end of a test.
        m_app->connectivity.setKinds({ConnectionKind::None});
        // The handler holds this object and reads its members, so tests change replies without
        // setting a new handler.
        m_app->server.setHandler([this](const RecordedRequest &request) { return answer(request); });
        m_app->install();

        m_engine = std::make_unique<QQmlApplicationEngine>();
        addAppQmlImportPath(*m_engine);
        // Initial properties are handed to the root object while it is created, so they have to be
        // set before load(). The short splash keeps each row quick.
        m_engine->setInitialProperties({{QStringLiteral("splashDurationMs"), 100}});
        m_engine->load(QUrl(QStringLiteral("qrc:/Tallyvane/qml/Main.qml")));
        // load() reports no failure by itself; a QML error shows as an empty list of root objects.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // Mouse events and visibility checks need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::BoundMs));
    }

    // The home is given when the services are built, so a shop terminal needs a new set in place
    // of the restaurant one from init(). The reply members are kept and may be set before the
    // call; the size of the window is lost and has to be set after it.
    void restartAs(TerminalHome::Kind homeKind)
    {
        cleanup();
        start(homeKind);
    }

    // Asks the route table, so the tests go on working when "/pos" is given another view.
    QUrl counterView() const { return m_app->navigator.screenFor(QStringLiteral("/pos")).value("source").toUrl(); }

    // The home route's screen, once it is the counter the route table gives "/pos".
    QQuickItem *counterOnTheHomeRoute()
    {
        // Compares the address the home route is loading, not just its presence: before the
        // sign-in, or on a restaurant terminal, the same item can show something else.
        const auto showsCounter = [this] {
            const QQuickItem *home = visibleItemNamed(*m_window, "homeRoute");
            return home && home->property("source").toUrl() == counterView();
        };
        if (!QTest::qWaitFor(showsCounter, TestWaits::BoundMs)) {
            return nullptr;
        }
        // The loaded screen itself, or null if there is none yet; callers check for null in both
        // cases.
        return visibleItemNamed(*m_window, "homeRoute")->property("item").value<QQuickItem *>();
    }

    // Only the sign-in is left: one screen on the stack, the login screen, signed out.
    void onlyTheSignInIsLeft()
    {
        QTRY_VERIFY(visibleItemNamed(*m_window, "loginScreen"));
        QVERIFY(!m_app->auth->isLoggedIn());
        // The navigator's own count and the depth of the visible stack are checked separately,
        // because they are two records that have to agree.
        QCOMPARE(m_app->navigator.depth(), 1);
        QCOMPARE(visibleItemNamed(*m_window, "navigationStack")->property("depth").toInt(), 1);
        // Looks for hidden items as well: a screen kept alive behind the sign-in would fail. The
        // checkout button stands for the counter, whichever view shows it. Screens not in the
        // list, such as the profile, are covered by the depths above.
        for (const char *screen : {"posHomeScreen", "restaurantScreen", "invoicesScreen", "recordListScreen",
                                   "settingsScreen", "checkoutButton"}) {
            QVERIFY2(!QuickLookup::itemNamed(*m_window, screen), screen);
        }
    }

    // Drags from the window's left edge towards its middle, and answers whether the drawer
    // followed before the button is let go.
    bool drawerFollowsASwipe()
    {
        // Presses at x = 1, then moves in 30 steps of 10 pixels from 11 to 301, so that the drag
        // is seen as a movement and not as one jump.
        const int y = m_window->height() / 2;
        QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(1, y));
        for (int x = 11; x <= 301; x += 10) {
            QTest::mouseMove(m_window, QPoint(x, y));
        }
        // Read before the release, since the drawer settles open or closed once the button is let
        // go.
        const bool followed = visibleItemNamed(*m_window, "appDrawerContent") != nullptr;
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, QPoint(301, y));
        return followed;
    }

    // The counterpart of signIn() for a shop terminal; call it after restartAs() with Retail, as
    // on a restaurant terminal the counter never comes to the home route.
    void signInAtTheCounter()
    {
        QVERIFY(TestAwait::result(m_app->auth->login(m_app->server.url(), QStringLiteral("1001"), std::nullopt)));
        QVERIFY(counterOnTheHomeRoute());
    }

private Q_SLOTS:
    // Runs once, before the first window is built. The style has to be chosen before any QML that
    // uses the controls is loaded. If the display check fails, Qt Test runs none of the tests.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "needs a display: run it through ctest (tests/support/isolated)");
        // The program's own style: its controls look and write differently from the default.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    // Every row starts with an open day, no permissions from the sign-in, no delay and no refused
    // path. The replies are reset before start(), because the window may send requests as soon as
    // it runs.
    void init()
    {
        m_shiftReply = {{"success", true}, {"is_open", true}};
        m_userPermissions.clear();
        m_logoutDelay = std::chrono::milliseconds(0);
        m_refusedPath.clear();
        start(TerminalHome::Kind::Restaurant);
    }

    void cleanup()
    {
        // The engine goes first, while the services its QML objects use still exist.
        m_engine.reset();
        m_app.reset();
    }

    void connectivityStartsOnlyAfterTheSplash()
    {
        QVERIFY(visibleItemNamed(*m_window, "splashScreen"));
        // Compared at once and without waiting: a wait could outlast the splash and let the first
        // check happen.
        QCOMPARE(m_app->connectivity.checks(), 0);
        QTRY_VERIFY(visibleItemNamed(*m_window, "loginScreen"));
        QVERIFY(!visibleItemNamed(*m_window, "splashScreen"));
        QTRY_VERIFY(m_app->connectivity.checks() > 0);
    }

    // The shift reply decides the shift and invoices entries, the sign-in list the consolidated
    // and back-office ones. Without a permissions object in the shift reply its entries are shown,
    // but once there is one, a key missing from it counts as refused: the second row names only
    // settle_restaurant_pos and loses the invoices entry.
    void drawerFollowsBothPermissionSources_data()
    {
        QTest::addColumn<QStringList>("userPermissions");
        QTest::addColumn<QByteArray>("shiftReply");
        QTest::addColumn<QString>("shiftEntry"); // its text, or empty when hidden
        QTest::addColumn<bool>("invoices");
        QTest::addColumn<bool>("consolidated");
        QTest::addColumn<QStringList>("backOffice"); // the back-office entries shown

        QTest::newRow("defaults: no permissions in the shift reply")
            << QStringList() << QByteArray(R"({"success":true,"is_open":false})") << "Open Day / Shift" << true << false
            << QStringList();
        QTest::newRow("cashier, day open, no invoice entry")
            << QStringList() << QByteArray(R"({"success":true,"is_open":true,"permissions":{"settle_restaurant_pos":true}})")
            << "Close Day / Shift" << false << false << QStringList();
        QTest::newRow("waiter: no shift entry even with the day closed")
            << QStringList() << QByteArray(R"({"success":true,"is_open":false,"permissions":{"view_invoices":true}})")
            << QString() << true << false << QStringList();
        // The two sources contradict each other on purpose: the sign-in grants the report, the
        // shift reply refuses it, and the entry is still shown.
        QTest::newRow("daily consolidated comes from the sign-in list only")
            << QStringList{QStringLiteral("view_daily_sales_reports")}
            << QByteArray(R"({"success":true,"is_open":true,"permissions":{"view_daily_sales_reports":false}})")
            << QString() << false << true << QStringList();
        // Two entries stay away for different reasons: suppliers has only the edit permission, and
        // products has its view permission in the shift reply, which does not count for these
        // lists.
        QTest::newRow("back-office lists by their view permission, settings for who may edit them")
            << QStringList{QStringLiteral("view_clients"), QStringLiteral("edit_suppliers"), QStringLiteral("view_quotes"),
                           QStringLiteral("edit_settings")}
            << QByteArray(R"({"success":true,"is_open":true,"permissions":{"view_products":true}})") << QString() << false
            << false << QStringList{"clientsEntry", "quotesEntry", "settingsEntry"};
    }

    void drawerFollowsBothPermissionSources()
    {
        QFETCH(QStringList, userPermissions);
        QFETCH(QByteArray, shiftReply);
        QFETCH(QString, shiftEntry);
        QFETCH(bool, invoices);
        QFETCH(bool, consolidated);
        QFETCH(QStringList, backOffice);
        // Both are set before signing in: the permissions travel with the sign-in reply, and the
        // window may ask for the shift status on its own after it.
        m_userPermissions = userPermissions;
        m_shiftReply = Json::parse(shiftReply.toStdString());
        signIn();
        // Awaited so that the shift reply has been taken in before the drawer is read.
        TestAwait::result(m_app->pos->checkShiftStatus());
        // A screen that always has the drawer, whatever the state of the day.
        m_app->navigator.push(QStringLiteral("/profile"));
        QVERIFY(openDrawer());

        QCOMPARE(textOf(visibleItemNamed(*m_window, "drawerUserName")), "Aisyah");
        QCOMPARE(textOf(visibleItemNamed(*m_window, "drawerUserEmail")), "aisyah@kedai.test");
        QVERIFY(visibleItemNamed(*m_window, "restaurantEntry"));
        QQuickItem *shift = visibleItemNamed(*m_window, "shiftEntry");
        QCOMPARE(shift ? textOf(shift) : QString(), shiftEntry);
        QCOMPARE(visibleItemNamed(*m_window, "invoicesEntry") != nullptr, invoices);
        QCOMPARE(visibleItemNamed(*m_window, "consolidatedEntry") != nullptr, consolidated);
        QStringList backOfficeShown;
        // The names are collected in the order of this list, so the rows have to give their
        // entries in the same order, wherever the drawer places them.
        for (const char *entry : {"clientsEntry", "suppliersEntry", "productsEntry", "quotesEntry", "settingsEntry"}) {
            if (visibleItemNamed(*m_window, entry)) {
                backOfficeShown << QLatin1String(entry);
            }
        }
        QCOMPARE(backOfficeShown, backOffice);
        QVERIFY(visibleItemNamed(*m_window, "logoutEntry"));
    }

    // A shop terminal's home is the counter, whichever view the route table gives "/pos" (with
    // the properties it gives); "/dashboard" follows the same rule, and signing out brings the
    // login screen back.
    void shopTerminalLandsOnTheCounter()
    {
        // QML reports binding errors as warnings that begin with the file's address. Set before
        // the restart, so that errors while the window loads count too.
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        restartAs(TerminalHome::Kind::Retail);
        QTRY_VERIFY(visibleItemNamed(*m_window, "loginScreen"));

        QVERIFY(TestAwait::result(m_app->auth->login(m_app->server.url(), QStringLiteral("1001"), std::nullopt)));
        QQuickItem *counter = counterOnTheHomeRoute();
        QVERIFY(counter);
        QVERIFY(counter->isVisible());
        // Each property the route table gives for "/pos" has to have arrived on the screen, so the
        // home route and a direct visit show the same counter.
        const QVariantMap properties = m_app->navigator.screenFor(QStringLiteral("/pos")).value("properties").toMap();
        for (auto property = properties.cbegin(); property != properties.cend(); ++property) {
            QCOMPARE(counter->property(property.key().toUtf8()), property.value());
        }
        QVERIFY(!QuickLookup::itemNamed(*m_window, "restaurantScreen"));
        QVERIFY(!visibleItemNamed(*m_window, "loginScreen"));

        m_app->navigator.replace(QStringLiteral("/dashboard"));
        QTRY_VERIFY(!visibleItemNamed(*m_window, "navigationStack")->property("busy").toBool());
        QVERIFY(counterOnTheHomeRoute());

        TestAwait::result(m_app->auth->logout());
        QTRY_VERIFY(visibleItemNamed(*m_window, "loginScreen"));
        // The route has not changed: the home route itself shows the sign-in when nobody is signed
        // in. Logging out through the drawer's dialog leads to "/login" instead.
        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/dashboard"));
    }

    // The counter is listed on a shop terminal only, and opening the day leads to the terminal's
    // home screen, where the day is opened.
    void drawerFollowsTheTerminalHome_data()
    {
        QTest::addColumn<bool>("retail");
        QTest::addColumn<QString>("openDayRoute");

        QTest::newRow("restaurant terminal") << false << "/restaurant";
        QTest::newRow("shop terminal") << true << "/pos";
    }
    void drawerFollowsTheTerminalHome()
    {
        QFETCH(bool, retail);
        QFETCH(QString, openDayRoute);
        // A closed day makes the shift entry read "Open Day / Shift". restartAs() keeps this
        // reply.
        m_shiftReply = {{"success", true}, {"is_open", false}};
        if (retail) {
            restartAs(TerminalHome::Kind::Retail);
            signInAtTheCounter();
        } else {
            signIn();
        }
        TestAwait::result(m_app->pos->checkShiftStatus());
        // With the day closed, the floor is under the open-shift overlay, which has no app bar, so
        // the drawer is opened from the profile.
        m_app->navigator.replace(QStringLiteral("/profile"));
        QVERIFY(openDrawer());

        QVERIFY(visibleItemNamed(*m_window, "restaurantEntry"));
        QQuickItem *counterEntry = visibleItemNamed(*m_window, "pointOfSaleEntry");
        QCOMPARE(counterEntry != nullptr, retail);
        if (retail) {
            QCOMPARE(textOf(counterEntry), QStringLiteral("Point of Sale"));
            click(counterEntry);
            QTRY_COMPARE(m_app->navigator.currentRoute(), QStringLiteral("/pos"));
            // The click on the counter entry left the profile and the drawer, so both are brought
            // back for the shift entry, which is checked on either terminal.
            m_app->navigator.replace(QStringLiteral("/profile"));
            QVERIFY(openDrawer());
        }

        QCOMPARE(textOf(visibleItemNamed(*m_window, "shiftEntry")), QStringLiteral("Open Day / Shift"));
        click(visibleItemNamed(*m_window, "shiftEntry"));
        QTRY_COMPARE(m_app->navigator.currentRoute(), openDayRoute);
    }

    void logoutAsksFirst()
    {
        signIn();
        QVERIFY(openDrawer());
        click(visibleItemNamed(*m_window, "logoutEntry"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "confirmationText"));
        QCOMPARE(textOf(visibleItemNamed(*m_window, "confirmationText")), "Are you sure you want to logout?");
        click(visibleItemNamed(*m_window, "cancelButton"));
        QTRY_VERIFY(!visibleItemNamed(*m_window, "confirmationText"));
        QVERIFY(m_app->auth->isLoggedIn());
        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/"));

        // The drawer is still open under the cancelled dialog, so its entry can be clicked again
        // without opening it.
        click(visibleItemNamed(*m_window, "logoutEntry"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "confirmButton"));
        QCOMPARE(textOf(visibleItemNamed(*m_window, "confirmButton")), "Logout");
        click(visibleItemNamed(*m_window, "confirmButton"));
        QTRY_VERIFY(!m_app->auth->isLoggedIn());
        QTRY_COMPARE(m_app->navigator.currentRoute(), QStringLiteral("/login"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "loginScreen"));
        // Logging out also has to delete the saved password, not only end the session.
        QVERIFY(m_app->store.removedKeys().contains(QStringLiteral("api_password")));
    }

    // The dialog fades out while the server is still answering the sign-out.
    void logoutWithASlowServerClosesTheDialogCleanly()
    {
        // A dialog that reads an object already gone prints a TypeError as a warning, which would
        // otherwise pass unnoticed.
        QTest::failOnWarning(QRegularExpression("TypeError"));
        // Has to be longer than the dialog takes to fade out, as the test relies on seeing the
        // dialog gone while the reply is still on its way.
        m_logoutDelay = std::chrono::milliseconds(1500);
        signIn();
        QVERIFY(openDrawer());
        click(visibleItemNamed(*m_window, "logoutEntry"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "confirmButton"));
        click(visibleItemNamed(*m_window, "confirmButton"));

        // Gone, not only hidden, while the server is still answering.
        QTRY_VERIFY(QuickLookup::itemsNamed(m_window->contentItem(), "confirmationText").isEmpty());
        // Proves the order: the dialog has gone and the session still exists, so the reply has not
        // come in yet. The next wait then sees it arrive.
        QVERIFY(m_app->auth->isLoggedIn());
        QTRY_COMPARE(m_app->navigator.currentRoute(), QStringLiteral("/login"));
        QVERIFY(!m_app->auth->isLoggedIn());
    }

    // A shop terminal: the side menu's "Point of Sale" replaces the home route by the counter,
    // whose own Logout then leaves nothing but the sign-in, so nobody sells signed out.
    void counterLogoutLeavesOnlyTheSignIn()
    {
        restartAs(TerminalHome::Kind::Retail);
        signInAtTheCounter();
        QVERIFY(openDrawer());
        click(visibleItemNamed(*m_window, "pointOfSaleEntry"));
        QTRY_COMPARE(m_app->navigator.currentRoute(), QStringLiteral("/pos"));
        // After the sign-in the counter stands inside the home route. Once that item has gone, the
        // counter on view is the one of "/pos", and the logout below is tested there.
        QTRY_VERIFY(!visibleItemNamed(*m_window, "homeRoute"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "logoutButton"));

        click(visibleItemNamed(*m_window, "logoutButton"));

        onlyTheSignInIsLeft();
        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/"));
    }

    // Whatever route a screen was reached by, a session that ends (signed out, or the token
    // refused by the server) leaves only the sign-in.
    void sessionEndLeavesOnlyTheSignIn_data()
    {
        // Pushed rows keep the home screen underneath, so two screens have to go; the others have
        // replaced it. Both ways of ending a session are spread over both kinds.
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("pushed");  // else it replaced the home route
        QTest::addColumn<bool>("refused"); // else signed out

        QTest::newRow("counter, signed out") << "/pos" << false << false;
        QTest::newRow("counter pushed, token refused") << "/pos" << true << true;
        QTest::newRow("floor by its own route, token refused") << "/restaurant" << false << true;
        QTest::newRow("invoices pushed, signed out") << "/invoices" << true << false;
        QTest::newRow("invoices, token refused") << "/invoices" << false << true;
        QTest::newRow("daily consolidated, signed out") << "/consolidated" << false << false;
        QTest::newRow("clients pushed, token refused") << "/clients" << true << true;
        QTest::newRow("settings, signed out") << "/settings" << false << false;
        QTest::newRow("profile pushed, signed out") << "/profile" << true << false;
    }
    void sessionEndLeavesOnlyTheSignIn()
    {
        QFETCH(QString, route);
        QFETCH(bool, pushed);
        QFETCH(bool, refused);
        // Grants what the clients and settings rows are about; the other rows run with the same
        // list.
        m_userPermissions = {QStringLiteral("view_clients"), QStringLiteral("edit_settings")};
        signIn();
        if (pushed) {
            m_app->navigator.push(route);
        } else {
            m_app->navigator.replace(route);
        }
        QTRY_VERIFY(!visibleItemNamed(*m_window, "navigationStack")->property("busy").toBool());

        if (refused) {
            // Set only after the sign-in and the move to the route, so the session was good until
            // this one request is answered with 401.
            m_refusedPath = QStringLiteral("/api/pos/shift-status");
            TestAwait::result(m_app->pos->checkShiftStatus());
        } else {
            TestAwait::result(m_app->auth->logout());
        }

        onlyTheSignInIsLeft();
    }

    // The close-day dialog lives over the window, not in a screen: a session ended under it
    // (its own fetch refused) takes it away with the screens.
    void sessionEndedUnderTheCloseDayDialogTakesItAway()
    {
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        signIn();
        // The first status check succeeds, so the day is known to be open and the entry leads to
        // closing it. Only then is the path refused, and the dialog's own request is the one that
        // meets the 401.
        TestAwait::result(m_app->pos->checkShiftStatus());
        m_refusedPath = QStringLiteral("/api/pos/shift-status");
        QVERIFY(openDrawer());
        click(visibleItemNamed(*m_window, "shiftEntry"));

        onlyTheSignInIsLeft();
        // Searches the whole window and accepts no hidden remains either: the dialog has to be
        // destroyed.
        QTRY_VERIFY(QuickLookup::itemsNamed(m_window->contentItem(), "fetchingLabel").isEmpty());
    }

    // A refused sign-in is wrong credentials, not the end of a session.
    void refusedSignInEndsNoSession()
    {
        // The first sign-in has to succeed, so that there is a session the refused second one
        // could end. The same 401 on the shift-status path does end it in the tests above.
        signIn();
        m_refusedPath = QStringLiteral("/api/login");
        QVERIFY(!TestAwait::result(m_app->auth->login(m_app->server.url(), QStringLiteral("1001"), std::nullopt)));
        QVERIFY(m_app->auth->isLoggedIn());
        QVERIFY(visibleItemNamed(*m_window, "restaurantScreen"));
    }

    // The drawer opens from the app bar; over the open-shift overlay, which has none, it
    // cannot be swiped open either.
    void drawerSwipesOpenOnlyOutsideTheOpenShiftOverlay_data()
    {
        QTest::addColumn<bool>("dayOpen");
        QTest::newRow("day open: the floor") << true;
        QTest::newRow("day closed: the open-shift overlay") << false;
    }
    void drawerSwipesOpenOnlyOutsideTheOpenShiftOverlay()
    {
        QFETCH(bool, dayOpen);
        m_shiftReply = {{"success", true}, {"is_open", dayOpen}};
        signIn();
        TestAwait::result(m_app->pos->checkShiftStatus());
        // The comparison covers both rows: with an open day it waits for the overlay to be absent,
        // with a closed day for it to appear.
        QTRY_COMPARE(visibleItemNamed(*m_window, "openShiftOverlay") == nullptr, dayOpen);
        QTRY_VERIFY(!visibleItemNamed(*m_window, "navigationStack")->property("busy").toBool());

        // Whether the drawer follows has to equal whether the day is open.
        QCOMPARE(drawerFollowsASwipe(), dayOpen);
    }

    // Material writes buttons in capitals unless told otherwise; the texts are shown as written.
    void buttonsShowTheirTextAsWritten()
    {
        // A waiter on a closed day: the notice with its "Check Status".
        m_shiftReply = {{"success", true}, {"is_open", false}, {"permissions", {{"settle_restaurant_pos", false}}}};
        signIn();
        TestAwait::result(m_app->pos->checkShiftStatus());
        QQuickItem *checkStatus = nullptr;
        // Assigns inside the condition, so the lookup is repeated until the button exists and the
        // pointer is kept for the checks below.
        QTRY_VERIFY((checkStatus = visibleItemNamed(*m_window, "checkStatusButton")) != nullptr);
        QCOMPARE(textOf(checkStatus), QStringLiteral("Check Status"));
        // The text alone would not tell: capitalization in the font changes only how the letters
        // are drawn, and textOf() would still give "Check Status".
        QCOMPARE(checkStatus->property("font").value<QFont>().capitalization(), QFont::MixedCase);
    }

    void aNoticeWithoutColourShowsTheDefaultBar()
    {
        QTRY_VERIFY(visibleItemNamed(*m_window, "loginScreen"));
        // Takes the instance that belongs to this engine, so the notice appears in the running
        // window. An object created here would not be connected to it.
        auto *notices = m_engine->singletonInstance<Notices *>(qmlTypeId("Tallyvane", 1, 0, "Notices"));
        QVERIFY(notices);
        notices->show(QStringLiteral("Saved"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "snackbar"));
        QCOMPARE(visibleItemNamed(*m_window, "snackbar")->property("color").value<QColor>(), QColor("#323232"));
        notices->show(QStringLiteral("Refused"), 0, QColor(Qt::red));
        // No wait: the second notice has to recolour the bar that is already showing.
        QCOMPARE(visibleItemNamed(*m_window, "snackbar")->property("color").value<QColor>(), QColor(Qt::red));
    }

    // The change of the last payment stays over the window, large, whatever screen is shown,
    // with room of its own under the screens, until it is closed.
    void theChangeDueStaysUnderTheScreensUntilClosed()
    {
        QTRY_VERIFY(visibleItemNamed(*m_window, "loginScreen"));
        auto *change = m_engine->singletonInstance<ChangeDue *>(qmlTypeId("Tallyvane", 1, 0, "ChangeDue"));
        QVERIFY(change);

        change->show(QStringLiteral("Bill settled: INV-00006."), QStringLiteral("RM 7.60"));

        QQuickItem *banner = nullptr;
        QTRY_VERIFY((banner = visibleItemNamed(*m_window, "changeDueBanner")) != nullptr);
        QCOMPARE(textOf(visibleItemNamed(*m_window, "changeDueAmount")), QStringLiteral("RM 7.60"));
        QCOMPARE(textOf(visibleItemNamed(*m_window, "changeDueHeading")), QStringLiteral("Bill settled: INV-00006."));
        const QRectF shown = banner->mapRectToScene(banner->boundingRect());
        QVERIFY(QRectF(QPointF(0, 0), m_window->size()).contains(shown));
        QQuickItem *stack = visibleItemNamed(*m_window, "navigationStack");
        QTRY_VERIFY(stack->mapRectToScene(stack->boundingRect()).bottom() <= shown.top());

        click(visibleItemNamed(*m_window, "changeDueClose"));

        QTRY_VERIFY(!visibleItemNamed(*m_window, "changeDueBanner"));
        QVERIFY(!change->isShown());
    }

    // A notice takes room of its own under the screen: the actions at the bottom of the table's
    // order and of the counter stay clear of it, at any window size.
    void aNoticeCoversNoAction_data()
    {
        QTest::addColumn<bool>("retail");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("actions");

        const QStringList table{"kitchenButton", "holdButton", "settleButton"};
        const QStringList counter{"checkoutButton"};
        // Makes four rows, each screen at both sizes, with names such as "table 1366x768".
        for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
            const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("table " + name)) << false << size << table;
            QTest::newRow(qPrintable("counter " + name)) << true << size << counter;
        }
    }

    void aNoticeCoversNoAction()
    {
        QFETCH(bool, retail);
        QFETCH(QSize, size);
        QFETCH(QStringList, actions);
        // Cashier: the table shows Settle too.
        m_shiftReply = {{"success", true}, {"is_open", true}, {"permissions", {{"settle_restaurant_pos", true}}}};
        if (retail) {
            // Before the resize, because a restart builds a new window with its initial size.
            restartAs(TerminalHome::Kind::Retail);
        }
        m_window->resize(size);
        if (retail) {
            signInAtTheCounter();
        } else {
            signIn();
        }
        TestAwait::result(m_app->pos->checkShiftStatus());
        if (!retail) {
            m_app->navigator.push(QStringLiteral("/restaurant/table"), {{"tableId", 9}, {"tableName", "Patio 2"}});
        }
        // Collected while no notice is showing, so the same button objects can be measured with
        // the notice and after it.
        QList<QQuickItem *> buttons;
        for (const QString &name : actions) {
            QQuickItem *button = nullptr;
            QTRY_VERIFY2((button = visibleItemNamed(*m_window, name)) != nullptr, qPrintable(name));
            buttons << button;
        }
        QTRY_VERIFY(!visibleItemNamed(*m_window, "navigationStack")->property("busy").toBool());

        auto *notices = m_engine->singletonInstance<Notices *>(qmlTypeId("Tallyvane", 1, 0, "Notices"));
        notices->show(QStringLiteral("Order held. It will reach the kitchen once the server answers; "
                                     "nothing needs to be entered again."));
        QQuickItem *bar = nullptr;
        QTRY_VERIFY((bar = visibleItemNamed(*m_window, "snackbar")) != nullptr);
        // The bar and the buttons have different parents, so both are mapped to window coordinates
        // before they are compared.
        const QRectF notice = bar->mapRectToScene(bar->boundingRect());
        // An empty rectangle intersects nothing, and the loop below would pass without showing
        // anything.
        QVERIFY(notice.height() > 0);
        for (QQuickItem *button : buttons) {
            // Waits, since the screen needs a moment to make room once the bar appears.
            QTRY_VERIFY2(!button->mapRectToScene(button->boundingRect()).intersects(notice),
                         qPrintable(button->objectName()));
            QVERIFY(button->isVisible());
        }
        // Still at their place once the notice has gone.
        notices->show(QStringLiteral("Saved"), 1);
        QTRY_VERIFY(!visibleItemNamed(*m_window, "snackbar"));
        for (QQuickItem *button : buttons) {
            // The button has to reach below the line where the notice began, which shows that the
            // room was given back and the screen has not stayed shortened.
            QTRY_VERIFY(button->mapRectToScene(button->boundingRect()).bottom() > notice.top());
        }
    }

    // Every route of the table shows a screen of its own.
    void everyRouteShowsAScreen()
    {
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        signIn();
        // Walks the route table itself, so a route added there is tested without a change here.
        for (const Navigator::Route &route : Navigator::routes()) {
            // The table order screen is only ever opened for a table.
            if (route.name == QLatin1String("/restaurant/table")) {
                // Goes home first, so that the table screen is pushed onto the floor as it is in
                // use, with the arguments it needs.
                m_app->navigator.replace(QStringLiteral("/"));
                m_app->navigator.push(route.name, {{"tableId", 9}, {"tableName", "Patio 2"}});
            } else {
                m_app->navigator.replace(route.name);
            }
            QQuickItem *stack = visibleItemNamed(*m_window, "navigationStack");
            QTRY_VERIFY(!stack->property("busy").toBool());
            auto *current = stack->property("currentItem").value<QQuickItem *>();
            QVERIFY2(current, qPrintable(route.name));
            // A route with a placeholder title has no real screen yet, and its page has to show
            // that title followed by " - Coming Soon". The search stays within the current item,
            // so a page left from an earlier route cannot answer for it.
            if (!route.placeholderTitle.isEmpty()) {
                QCOMPARE(textOf(QuickLookup::itemsNamed(current, "placeholderText").value(0)),
                         route.placeholderTitle + QStringLiteral(" - Coming Soon"));
            }
        }
    }

    // A tile opens the table's order; going back shows the floor again, reloaded.
    void tableScreenTakesItsTableAndTheFloorReloadsOnReturn()
    {
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        signIn();
        // Waits for the first load of the floor, so the count at the end can tell a reload from a
        // late first request.
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/restaurant/tables")), 1);

        m_app->navigator.push(QStringLiteral("/restaurant/table"), {{"tableId", 9}, {"tableName", "Patio 2"}});

        QQuickItem *screen = nullptr;
        QTRY_VERIFY((screen = visibleItemNamed(*m_window, "restaurantTableScreen")) != nullptr);
        // The arguments given to the navigator arrive as properties of the screen.
        QCOMPARE(screen->property("tableId").toInt(), 9);
        QCOMPARE(screen->property("tableName").toString(), QStringLiteral("Patio 2"));
        QTRY_COMPARE(textOf(visibleItemNamed(*m_window, "screenTitle")), QStringLiteral("Table Patio 2"));
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/restaurant/tables/9")), 1);
        // Its app bar goes back instead of opening the drawer.
        const QQuickItem *menu = QuickLookup::itemNamed(screen, "menuButton");
        // The button exists but is hidden, which is why the lookup above does not ask for visible
        // items.
        QVERIFY(menu && !menu->isVisible());

        click(visibleItemNamed(*m_window, "backButton"));

        QTRY_VERIFY(visibleItemNamed(*m_window, "restaurantScreen"));
        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/"));
        // One request from the first load and one from the return; the total is compared, so a
        // second reload that had already been sent would fail.
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/restaurant/tables")), 2);
    }

    // Each screen has its own card reader: while the table order screen is on top, a card typed
    // by the keyboard-emulating reader goes to its link and never into the floor's search, even
    // with the floor's search field focused underneath; once the table screen has closed, the
    // floor's field takes the reader again.
    void floorAndTableCardReadersStayApart()
    {
        signIn();
        // Typed keys reach an item only in the active window, and hasActiveFocus() stays false
        // without it.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window, TestWaits::BoundMs));
        QQuickItem *floorScreen = visibleItemNamed(*m_window, "restaurantScreen");
        // The floor's state object is read directly, because its search field is covered while the
        // table screen is on top.
        auto *floor = floorScreen->findChild<RestaurantScreenState *>();
        QVERIFY(floor);
        // The floor shows once the shift is known open.
        QTRY_VERIFY(visibleItemNamed(*m_window, "searchField"));
        click(visibleItemNamed(*m_window, "searchField"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "searchField")->hasActiveFocus());

        m_app->navigator.push(QStringLiteral("/restaurant/table"), {{"tableId", 9}, {"tableName", "Patio 2"}});
        QTRY_VERIFY(visibleItemNamed(*m_window, "restaurantTableScreen"));
        QTRY_VERIFY(!visibleItemNamed(*m_window, "navigationStack")->property("busy").toBool());
        typeReaderCard(QStringLiteral("04A1B2C3"));

        QTRY_COMPARE(requestsTo(QStringLiteral("/api/restaurant/proximity/uid/04A1B2C3")), 1);
        // Checked after the card's request has arrived, so the keys have been handled by then and
        // an empty search means none leaked into the floor.
        QCOMPARE(floor->searchQuery(), QString());

        click(visibleItemNamed(*m_window, "backButton"));
        // Waits until the screen is destroyed, not just out of sight, so that its card reader no
        // longer exists when the second card is typed.
        QTRY_VERIFY(!QuickLookup::itemNamed(*m_window, "restaurantTableScreen"));
        click(visibleItemNamed(*m_window, "searchField"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "searchField")->hasActiveFocus());
        typeReaderCard(QStringLiteral("04D4E5F6"));

        QCOMPARE(floor->searchQuery(), QStringLiteral("04D4E5F6"));
        // The second card uses another UID, so the request made for the first one cannot be
        // mistaken for it.
        QCOMPARE(requestsTo(QStringLiteral("/api/restaurant/proximity/uid/04D4E5F6")), 0);
    }

    void entryOfTheScreenShownOnlyClosesTheDrawer()
    {
        signIn();
        m_app->navigator.replace(QStringLiteral("/restaurant"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "restaurantScreen"));
        QVERIFY(openDrawer());
        // Created after the move to "/restaurant", so it counts only what the click on the entry
        // causes.
        QSignalSpy replaced(&m_app->navigator, &Navigator::replaced);
        click(visibleItemNamed(*m_window, "restaurantEntry"));
        QTRY_VERIFY(!visibleItemNamed(*m_window, "appDrawerContent"));
        QCOMPARE(replaced.count(), 0);

        // Another entry replaces the screen.
        QVERIFY(openDrawer());
        // The entry is there because the default shift reply has no permissions object, which
        // leaves invoices shown.
        click(visibleItemNamed(*m_window, "invoicesEntry"));
        QTRY_COMPARE(m_app->navigator.currentRoute(), QStringLiteral("/invoices"));
        // The depth stays at 1: entries of the drawer replace the screen and do not pile up on it.
        QCOMPARE(m_app->navigator.depth(), 1);
        QTRY_VERIFY(visibleItemNamed(*m_window, "invoicesScreen"));
    }

    void reportCardOnlyAnnounces()
    {
        signIn();
        m_app->navigator.push(QStringLiteral("/reports"));
        QTRY_VERIFY(visibleItemNamed(*m_window, "reportsScreen"));
        const QList<QQuickItem *> cards = QuickLookup::itemsNamed(visibleItemNamed(*m_window, "reportsScreen"), "reportCard");
        QCOMPARE(cards.size(), 6);
        // The first card is the sales report, as the text expected below shows. The click may only
        // bring up the notice; the route has to stay as it was.
        click(cards.first());
        QTRY_VERIFY(visibleItemNamed(*m_window, "snackbar"));
        QCOMPARE(textOf(visibleItemNamed(*m_window, "snackbarText")), "Sales Report - Coming soon!");
        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/reports"));
    }
};

// Creates a GUI application, which windows and input events need.
QTEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
