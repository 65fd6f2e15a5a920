// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "core/json_text.h"
#include "fake_displays.h"
#include "fake_secondary_window.h"
#include "fake_secure_store.h"
#include "output_capture.h"
#include "services/api_service.h"
#include "services/customer_display_cart.h"
#include "services/display_service.h"
#include "test_http_server.h"
#include "waits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Size comes before position in the arguments. The name is made from the id: "A" becomes "Monitor
// A".
DisplayInfo display(const char *id, double width, double height, double x, double y)
{
    return {QString::fromLatin1(id), QStringLiteral("Monitor ") + QString::fromLatin1(id), width, height, x, y};
}

// The launch argument is base64 around JSON text. Parsing throws on malformed text, so a broken
// argument fails the test. Json keeps members in the order of the text, which lets callers compare
// dumps character by character.
Json decodedLaunchArgument(const QString &base64)
{
    return Json::parse(QByteArray::fromBase64(base64.toLatin1()).toStdString());
}

} // namespace

// Lets the enum travel through Qt Test's data table, which stores its columns as meta types.
Q_DECLARE_METATYPE(CustomerDisplayCart::LineOrder)

class TestDisplayService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dataDir;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeSecureStore> m_store;
    std::unique_ptr<ApiService> m_api;
    // Records each launch argument and gives access to the last window. Setting failCreation makes
    // it refuse to start one.
    std::unique_ptr<FakeSecondaryWindowHost> m_host;
    // Tests change the monitors after the service is built, and the change counts, because the
    // service asks for them again at each placement.
    std::unique_ptr<FakeDisplays> m_displays;
    // Works on the four objects above it for as long as it lives, so it is built last in init()
    // and dropped first in cleanup().
    std::unique_ptr<DisplayService> m_service;

    // A log that does not exist reads as empty text, so a contains() check simply fails.
    QString debugLog() const
    {
        QFile file(m_dataDir.filePath(QStringLiteral("cfd_debug.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Waits until the whole toggle is done. On opening that takes in the creation, the move and
    // the show, so tests can look at the window straight afterwards.
    void toggle() { TestAwait::result(m_service->toggleCustomerDisplay()); }

private Q_SLOTS:
    // Set before the first service is built, so the debug log lands in the temporary directory
    // where debugLog() looks for it.
    void initTestCase() { qputenv("TALLYVANE_DATA_DIR", m_dataDir.path().toUtf8()); }

    void init()
    {
        // The directory is shared by all the tests here; a line logged by an earlier one would
        // satisfy a contains() check in a later one.
        QFile::remove(m_dataDir.filePath(QStringLiteral("cfd_debug.txt")));
        m_server = std::make_unique<TestHttpServer>();
        m_store = std::make_unique<FakeSecureStore>();
        ApiConfig config;
        // The "/api/" address is the one expected as the domain in the launch argument. Name
        // lookups go to the same server at its root, so its request count covers them.
        config.builtInBaseUrl = m_server->url() + QStringLiteral("/api/");
        config.resolverBaseUrl = m_server->url() + QStringLiteral("/");
        m_api = std::make_unique<ApiService>(*m_store, config);
        TestAwait::result(m_api->waitInit());
        m_host = std::make_unique<FakeSecondaryWindowHost>();
        m_displays = std::make_unique<FakeDisplays>();
        m_service = std::make_unique<DisplayService>(*m_api, *m_store, *m_host, *m_displays);
    }

    void cleanup()
    {
        // The service holds a window made by the host, so it goes before the host does.
        m_service.reset();
        m_host.reset();
    }

    void placesTheWindowOnTheChosenMonitor_data()
    {
        QTest::addColumn<QList<DisplayInfo>>("displays");
        QTest::addColumn<int>("primary");
        // The tail of the launch argument as raw JSON text, which the test splices into the full
        // expected text.
        QTest::addColumn<QString>("launchTargets");
        QTest::addColumn<QString>("logLine");

        // With no second monitor the target is the primary's right edge, 0 + 1920 = 1920, at a
        // fixed size of 1024 x 768.
        QTest::newRow("one monitor: blind fallback right of it")
            << QList<DisplayInfo>{display("A", 1920, 1080, 0, 0)} << 0
            << R"("targetX":1920.0,"targetY":0.0,"targetW":1024.0,"targetH":768.0)"
            << "USING_BLIND_FALLBACK: X=1920.0";
        // B is the first monitor whose id differs from the primary's, so its own origin and size
        // become the target.
        QTest::newRow("two monitors, primary first")
            << QList<DisplayInfo>{display("A", 1920, 1080, 0, 0), display("B", 1280, 1024, 1920, 0)} << 0
            << R"("targetX":1920.0,"targetY":0.0,"targetW":1280.0,"targetH":1024.0)"
            << "PICKED_DISPLAY: ID=B X=1920.0 Y=0.0";
        // The primary is index 1, B. The choice goes by list order and not by position: A, left of
        // the primary at -1024, wins over C on its right.
        QTest::newRow("three monitors, primary listed second")
            << QList<DisplayInfo>{display("A", 1024, 768, -1024, 0), display("B", 1920, 1080, 0, 0),
                                  display("C", 1280, 720, 1920, 0)}
            << 1 << R"("targetX":-1024.0,"targetY":0.0,"targetW":1024.0,"targetH":768.0)"
            << "PICKED_DISPLAY: ID=A X=-1024.0 Y=0.0";
        // No id differs from the primary's here, so the search by id finds nothing and the second
        // entry is taken, offset 40 included.
        QTest::newRow("every monitor claims the primary's id: the second")
            << QList<DisplayInfo>{display("A", 1920, 1080, 0, 0), display("A", 800, 600, 1920, 40)} << 0
            << R"("targetX":1920.0,"targetY":40.0,"targetW":800.0,"targetH":600.0)"
            << "PICKED_DISPLAY: ID=A X=1920.0 Y=40.0";
    }

    void placesTheWindowOnTheChosenMonitor()
    {
        QFETCH(QList<DisplayInfo>, displays);
        QFETCH(int, primary);
        QFETCH(QString, launchTargets);
        QFETCH(QString, logLine);
        m_displays->displays = displays;
        m_displays->primaryIndex = primary;
        // A stored name keeps the resolver out of this test.
        m_store->seed(QStringLiteral("api_client_name"), QStringLiteral("Kedai Kopi"));

        toggle();

        QCOMPARE(m_host->launchArguments.size(), 1);
        // The two-argument form of arg() fills both places in one pass, so nothing inside the
        // inserted text is taken for a placeholder.
        const QString expected = QStringLiteral(R"({"args":"customer_display","domain":"%1/api/","companyName":"Kedai Kopi",%2})")
                                     .arg(m_server->url(), launchTargets);
        // Comparing text instead of values also fixes the order of the members and the number
        // format, such as 1920.0 and not 1920.
        QCOMPARE(JsonText::dump(decodedLaunchArgument(m_host->launchArguments.first())), expected);
        const auto window = m_host->lastWindow();
        QVERIFY(window);
        QCOMPARE(window->calls.size(), 1);
        QCOMPARE(window->calls.first().first, QStringLiteral("window_move"));
        const Json launch = decodedLaunchArgument(m_host->launchArguments.first());
        // The move repeats the launch argument's targets under shorter names, so the window is
        // told the same place twice: at its start and once it exists.
        const Json expectedMove = {{"x", launch["targetX"]}, {"y", launch["targetY"]},
                                   {"w", launch["targetW"]}, {"h", launch["targetH"]}};
        QCOMPARE(JsonText::dump(window->calls.first().second), JsonText::dump(expectedMove));
        QCOMPARE(window->shows, 1);
        QVERIFY(m_service->isOpen());
        const QString log = debugLog();
        // The newline pins the end of the line, so a longer number that merely starts the same
        // does not pass.
        QVERIFY2(log.contains(logLine + '\n'), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("MAIN_WINDOW_INVOKE_MOVE: %1, %2\n")
                                  .arg(JsonText::number(launch["targetX"].get<double>()),
                                       JsonText::number(launch["targetY"].get<double>()))),
                 qPrintable(log));
    }

    void logsEveryMonitor()
    {
        // The second monitor reports no origin, which the log has to print as null rather than as
        // zeros.
        m_displays->displays = {display("DP-1", 1920, 1080, 0, 0), {QStringLiteral("HDMI-2"), QStringLiteral("Customer"), 1024, 768, std::nullopt, std::nullopt}};
        toggle();
        QVERIFY2(debugLog().contains(QStringLiteral(
                     "ALL_SCREENS: ID:DP-1|Primary:true|Name:Monitor DP-1|Bounds:1920.0x1080.0|Pos:0.0,0.0 || "
                     "ID:HDMI-2|Primary:false|Name:Customer|Bounds:1024.0x768.0|Pos:null,null\n")),
                 qPrintable(debugLog()));
        // A monitor without a known origin is targeted at 0,0.
        const Json launch = decodedLaunchArgument(m_host->launchArguments.first());
        QCOMPARE(launch["targetX"].get<double>(), 0.0);
        // Its known size is still used, although the origin falls back to 0,0.
        QCOMPARE(launch["targetW"].get<double>(), 1024.0);
    }

    void failedDiscoveryStillOpensTheWindowWithoutTargets()
    {
        m_displays->fail = true;
        // Capturing has to begin before the toggle, which is when the discovery error is printed.
        OutputCapture output;
        toggle();
        const Json launch = decodedLaunchArgument(m_host->launchArguments.first());
        for (const char *key : {"targetX", "targetY", "targetW", "targetH"}) {
            QVERIFY2(launch[key].is_null(), key);
        }
        // The same error goes to two places, standard output and the debug log, each with its own
        // prefix.
        QVERIFY(output.lines().contains(QStringLiteral("Screen discovery error: Exception: no display server")));
        QVERIFY(debugLog().contains(QStringLiteral("DISCOVERY_ERROR: Exception: no display server\n")));
        const auto window = m_host->lastWindow();
        // Null targets mean there is no place to move to, so no window_move is sent and the window
        // just shows.
        QVERIFY(window->calls.isEmpty());
        QCOMPARE(window->shows, 1);
    }

    void refusedMoveIsLoggedAndTheWindowStillShows()
    {
        m_host->failCreation = false;
        // The window refuses the move as soon as it exists.
        connect(m_service.get(), &DisplayService::openChanged, this, [this] {
            if (const auto window = m_host->lastWindow()) {
                window->failCalls << QStringLiteral("window_move");
            }
        });
        toggle();
        QVERIFY(debugLog().contains(QStringLiteral("MAIN_WINDOW_INVOKE_ERROR: Exception: call refused\n")));
        // The success line is written only for an accepted move, so it must be absent here.
        QVERIFY(!debugLog().contains(QStringLiteral("MAIN_WINDOW_INVOKE_MOVE")));
        QCOMPARE(m_host->lastWindow()->shows, 1);
    }

    void windowThatCannotStartLeavesNoneOpen()
    {
        m_host->failCreation = true;
        OutputCapture output;
        // A failed start is printed and does not throw out of the toggle.
        toggle();
        QVERIFY(!m_service->isOpen());
        QVERIFY(output.joined().contains(QStringLiteral("could not start the window")));
        m_host->failCreation = false;
        // The failed start left nothing open, so this press opens a window instead of closing one.
        toggle();
        QVERIFY(m_service->isOpen());
    }

    void companyName_data()
    {
        QTest::addColumn<QString>("storedName");
        // A null string leaves the key out of the store, while "" stores an empty value; the last
        // two rows differ only in that.
        QTest::addColumn<QString>("storedCode");
        // Empty means that no request to the resolver is expected.
        QTest::addColumn<QByteArray>("resolverReply");
        QTest::addColumn<Json>("launchName");
        QTest::addColumn<QString>("nameStoredAfter");

        // A stored name wins: the code is there as well, yet no request goes out.
        QTest::newRow("stored name used unchanged") << "Kedai Kopi" << "DEMO" << QByteArray() << Json("Kedai Kopi")
                                                    << "Kedai Kopi";
        // With a code but no name the resolver is asked, and its answer is both used and stored.
        QTest::newRow("fetched name is stored for next time")
            << QString() << "DEMO" << QByteArray(R"({"success":true,"client_name":"Warung Ali"})")
            << Json("Warung Ali") << "Warung Ali";
        // The correction touches the launch argument only. The stored name keeps its spelling.
        QTest::newRow("misspelling corrected in both cases")
            << "tembiraku Cafe Tembiraku" << QString() << QByteArray() << Json("Tembirau Cafe Tembirau")
            << "tembiraku Cafe Tembiraku";
        // Just the lower-case and the capitalised spelling are corrected; all capitals match
        // neither.
        QTest::newRow("capitals left alone") << "TEMBIRAKU" << QString() << QByteArray() << Json("TEMBIRAKU")
                                             << "TEMBIRAKU";
        // The reply carries a name, but success is false, so the name is neither used nor stored.
        QTest::newRow("refused by the resolver")
            << QString() << "DEMO" << QByteArray(R"({"success":false,"client_name":"Nope"})") << Json() << QString();
        QTest::newRow("resolver without a name") << QString() << "DEMO" << QByteArray(R"({"success":true})") << Json()
                                                 << QString();
        QTest::newRow("no code, no name") << QString() << QString() << QByteArray() << Json() << QString();
        QTest::newRow("empty code, no request") << QString() << "" << QByteArray() << Json() << QString();
    }

    void companyName()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, storedCode);
        QFETCH(QByteArray, resolverReply);
        QFETCH(Json, launchName);
        QFETCH(QString, nameStoredAfter);
        if (!storedName.isNull()) {
            m_store->seed(QStringLiteral("api_client_name"), storedName);
        }
        if (!storedCode.isNull()) {
            m_store->seed(QStringLiteral("api_client_code"), storedCode);
        }
        if (!resolverReply.isEmpty()) {
            m_server->enqueue({.body = Json::parse(resolverReply.toStdString())});
        }

        toggle();

        // Dumps turn a missing name into the text "null", so one comparison serves both kinds of
        // row and prints readably when it fails.
        QCOMPARE(JsonText::dump(decodedLaunchArgument(m_host->launchArguments.first())["companyName"]),
                 JsonText::dump(launchName));
        // Catches a lookup that should not have happened as well as one that is missing.
        QCOMPARE(m_server->requests().size(), resolverReply.isEmpty() ? 0 : 1);
        const auto stored = m_store->stored(QStringLiteral("api_client_name"));
        // Nothing stored counts as equal to the empty expected name.
        QCOMPARE(stored.value_or(QString()), nameStoredAfter);
    }

    void unreachableResolverLeavesTheNameNull()
    {
        m_store->seed(QStringLiteral("api_client_code"), QStringLiteral("DEMO"));
        // A failed lookup costs the name only; the window still has to open.
        m_server->enqueue({.status = 500, .body = Json{{"message", "down"}}});
        toggle();
        QVERIFY(decodedLaunchArgument(m_host->launchArguments.first())["companyName"].is_null());
        QVERIFY(m_service->isOpen());
    }

    void togglingHidesAndTheNextToggleStartsAFreshWindow()
    {
        toggle();
        // A weak pointer, so that the test itself does not keep the window alive. It expires only
        // once the service has let go of it.
        std::weak_ptr<FakeSecondaryWindow> first = m_host->lastWindow();
        toggle();
        QVERIFY(!m_service->isOpen());
        // Hidden, then dropped: nothing holds the first window any more.
        QVERIFY(first.expired());
        m_service->syncCartToDisplay(Json{{"items", Json::array()}, {"total", 0.0}});
        toggle();
        QCOMPARE(m_host->launchArguments.size(), 2);
        QVERIFY(m_host->lastWindow());
        QVERIFY(m_service->isOpen());
    }

    void hideIsAskedBeforeTheHandleGoes()
    {
        toggle();
        // Held on purpose: the count of hides must still be readable after the service has dropped
        // the window.
        const auto window = m_host->lastWindow();
        toggle();
        QCOMPARE(window->hides, 1);
    }

    void crashedWindowIsForgotten()
    {
        toggle();
        m_host->lastWindow()->crash();
        // Checked without waiting, so the service must forget the window as soon as the crash is
        // reported.
        QVERIFY(!m_service->isOpen());
        // Cart messages meanwhile go nowhere and raise nothing.
        m_service->syncCartToDisplay(Json{{"items", Json::array()}, {"total", 1.0}});
        toggle();
        QCOMPARE(m_host->launchArguments.size(), 2);
        QVERIFY(m_service->isOpen());
    }

    void cartGoesToTheOpenWindowAsJsonText()
    {
        m_service->syncCartToDisplay(Json{{"items", Json::array()}, {"total", 0.0}}); // no window: nothing
        toggle();
        const auto window = m_host->lastWindow();
        // Clears away what opening the window sent, so the cart is the only call left to count.
        window->calls.clear();
        const Json cart = {{"items", Json::array({{{"name", "Teh Tarik"}, {"quantity", 2}, {"price", 3.5}}})},
                           {"total", 7.0}};
        m_service->syncCartToDisplay(cart);
        // syncCartToDisplay() gives nothing to wait on, so the call is polled for.
        QTRY_COMPARE(window->calls.size(), 1);
        QCOMPARE(window->calls.first().first, QStringLiteral("syncCart"));
        // The argument is a JSON string holding the text. A whole quantity stays 2, while amounts
        // keep a decimal: 2 x 3.5 = 7.0.
        QCOMPARE(window->calls.first().second.get<std::string>(),
                 std::string(R"({"items":[{"name":"Teh Tarik","quantity":2,"price":3.5}],"total":7.0})"));
    }

    // Both selling screens build their message here: a line's members in the order each has
    // always sent, and a sale with nothing to pay showing the cart's total as its grand total.
    void cartMessage_data()
    {
        QTest::addColumn<CustomerDisplayCart::LineOrder>("order");
        QTest::addColumn<bool>("withFigures");
        // Amounts in hundredths, in the order total, discount, grand total, tendered and change;
        // the message shows them divided by 100.
        QTest::addColumn<SaleFigures>("figures");
        QTest::addColumn<QString>("message");
        using Order = CustomerDisplayCart::LineOrder;
        // Without figures the message ends at the total: 2 x 3.5 + 12.0 = 19.0.
        QTest::newRow("cart alone") << Order::QuantityThenPrice << false << SaleFigures{}
                                    << QString::fromUtf8(R"({"items":[{"name":"Tea","quantity":2,"price":3.5},)"
                                                         R"({"name":"Cake","quantity":1,"price":12.0}],"total":19.0})");
        // 1900 - 500 = 1400 to pay, and 2000 tendered gives 600 back: 14.0, 20.0 and 6.0 in the
        // message.
        QTest::newRow("sale figures") << Order::QuantityThenPrice << true << SaleFigures{1900, 500, 1400, 2000, 600}
                                      << QString::fromUtf8(R"({"items":[{"name":"Tea","quantity":2,"price":3.5},)"
                                                           R"({"name":"Cake","quantity":1,"price":12.0}],"total":19.0,)"
                                                           R"("discount":5.0,"grandTotal":14.0,"tendered":20.0,"change":6.0})");
        // A discount of 1900 leaves 0 to pay, so the grand total shows the cart's 19.0 instead of
        // 0.0. This row also has the price before the quantity.
        QTest::newRow("nothing to pay") << Order::PriceThenQuantity << true << SaleFigures{1900, 1900, 0, 0, 0}
                                        << QString::fromUtf8(R"({"items":[{"name":"Tea","price":3.5,"quantity":2},)"
                                                             R"({"name":"Cake","price":12.0,"quantity":1}],"total":19.0,)"
                                                             R"("discount":19.0,"grandTotal":19.0,"tendered":0.0,"change":0.0})");
    }
    void cartMessage()
    {
        QFETCH(CustomerDisplayCart::LineOrder, order);
        QFETCH(bool, withFigures);
        QFETCH(SaleFigures, figures);
        QFETCH(QString, message);
        const CustomerDisplayCart cart({{QStringLiteral("Tea"), 2, 3.5}, {QStringLiteral("Cake"), 1, 12.0}}, order);
        QCOMPARE(JsonText::dump(withFigures ? cart.message(19.0, figures) : cart.message(19.0)), message);
    }

    void manualMoveForcesFullScreen_data()
    {
        QTest::addColumn<QList<DisplayInfo>>("displays");
        QTest::addColumn<QString>("move");
        // The same fallback as on opening: the right edge at 0 + 1366, with the fixed size of 1024
        // x 768.
        QTest::newRow("one monitor") << QList<DisplayInfo>{display("A", 1366, 768, 0, 0)}
                                     << R"({"x":1366.0,"y":0.0,"w":1024.0,"h":768.0})";
        QTest::newRow("two monitors")
            << QList<DisplayInfo>{display("A", 1920, 1080, 0, 0), display("B", 1280, 800, 1920, 0)}
            << R"({"x":1920.0,"y":0.0,"w":1280.0,"h":800.0})";
    }

    void manualMoveForcesFullScreen()
    {
        QFETCH(QList<DisplayInfo>, displays);
        QFETCH(QString, move);
        // A manual move never opens a window by itself.
        TestAwait::result(m_service->manualMoveToSecondary()); // nothing open: nothing happens
        QVERIFY(m_host->launchArguments.isEmpty());

        toggle();
        // Changed after the window opened, which shows that the manual move looks for monitors
        // again and does not reuse the opening's target.
        m_displays->displays = displays;
        const auto window = m_host->lastWindow();
        window->calls.clear();
        TestAwait::result(m_service->manualMoveToSecondary());

        QCOMPARE(window->calls.size(), 2);
        QCOMPARE(window->calls.at(0).first, QStringLiteral("window_move"));
        QCOMPARE(JsonText::dump(window->calls.at(0).second), move);
        // Full screen has to follow the move, so that the window fills the monitor it was moved
        // to.
        QCOMPARE(window->calls.at(1).first, QStringLiteral("window_fullscreen"));
        QVERIFY(window->calls.at(1).second == Json(true));
        const Json moved = Json::parse(move.toStdString());
        QVERIFY(debugLog().contains(QStringLiteral("MANUAL_MOVE_INVOKE_FORCE: %1, 0.0\n")
                                        .arg(JsonText::number(moved["x"].get<double>()))));
    }

    void manualMoveDiscoveryFailureIsPrinted()
    {
        toggle();
        // Set after the toggle, so that opening succeeds and only the manual move meets the
        // failure.
        m_displays->fail = true;
        OutputCapture output;
        TestAwait::result(m_service->manualMoveToSecondary());
        QVERIFY(output.lines().contains(QStringLiteral("Manual move error: Exception: no display server")));
    }
};

// Windows and monitors are fakes here, so an application object without a GUI is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestDisplayService)
#include "test_display_service.moc"
