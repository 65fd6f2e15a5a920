// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qml_import_path.h"
#include "fake_window_controller.h"
#include "fake_window_placement.h"
#include "output_capture.h"
#include "plain_text_probe.h"
#include "quick_lookup.h"
#include "core/json_text.h"
#include "screens/display/customer_display_screen_state.h"
#include "services/customer_display_cart.h"
#include "waits.h"

#include <QCoroSignal>
#include <QFile>
#include <QFont>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Exercises the window that shows a customer the current order, first through its state object and
// then through the QML view bound to it. A typical test builds the state over a fake controller
// and a fake placement, calls start(), and delivers named calls such as syncCart or window_move
// through the controller. Results are read from the state's getters, the journal of placement
// steps, the debug file in a temporary directory, or view items found by objectName. start() must
// come before a delivery, because it installs the handler that receives the calls. The plugin
// import makes the QML module available to the view.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

// A coroutine that is already complete when it is awaited, so the caller goes on without returning
// to the event loop. This is why tests can compare the journal directly after start() or
// deliver(), with no waiting.
QCoro::Task<> finished()
{
    co_return;
}

// Lets a test hold a wait open until it says so.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Counts the waits that have resumed, so a test can tell that the signal has really reached
    // the coroutine before it checks what followed.
    int passed = 0;
Q_SIGNALS:
    void opened();
};

// Suspends until the gate emits opened(). The coroutine keeps only the pointer, so the gate must
// outlive each wait on it; the test declares it first for that reason.
QCoro::Task<> untilOpened(Gate *gate)
{
    co_await qCoro(gate, &Gate::opened);
    ++gate->passed;
}

// One display window with fake platform parts. Every wait returns at once and is written
// into the placement's journal as "wait <ms>", beside the placement operations and "show".
struct DisplayWindow
{
    // The controller writes into the placement's journal, so "show" appears in its true place
    // among the placement steps. The wait callback captures this, so the object must stay where it
    // was built; moving it would leave the callback with a stale address.
    explicit DisplayWindow(DisplayLaunchArgument start = {})
    {
        controller.journal = &placement.journal;
        state = std::make_unique<CustomerDisplayScreenState>(std::move(start), controller, placement,
                                                             [this](std::chrono::milliseconds duration) {
                                                                 placement.journal.append(
                                                                     QStringLiteral("wait %1").arg(duration.count()));
                                                                 return finished();
                                                             });
    }

    // Member order matters: state is declared last and so destroyed first, while the controller
    // from which its destructor removes the handler still exists.
    FakeWindowController controller;
    FakeWindowPlacement placement;
    std::unique_ptr<CustomerDisplayScreenState> state;
};

// Wraps the cart as one JSON string value; nothing is parsed here. syncCart expects JSON text
// inside its argument and refuses a ready JSON object, as syncCartNeedsText shows.
Json cartCall(const QByteArray &cartJson)
{
    return Json(cartJson.toStdString());
}

// The placement steps of one move onto x, y with the bounds given, full screen at the
// given attempt (0: never).
QStringList moveJournal(const QString &bounds, int fullScreenAt)
{
    // The window leaves full screen and loses its shadow before the bounds are set, and it is
    // shown only after a further wait. Full screen is requested last, once the window is in its
    // new place.
    QStringList journal{"wait 300", "setFullScreen false", "setHasShadow false", "setBounds " + bounds, "wait 500",
                        "show"};
    // The move gives up after four attempts, so 0 (never) gives the same number of rounds as
    // success at the fourth. Each round requests, waits, then asks, with waits of 200, 300, 400
    // and 500 ms. A fullScreenAt of 3 therefore ends after the 400 ms wait and its query.
    const int attempts = fullScreenAt == 0 ? 4 : fullScreenAt;
    for (int i = 0; i < attempts; ++i) {
        journal << "setFullScreen true" << QStringLiteral("wait %1").arg(200 + 100 * i) << "isFullScreen";
    }
    return journal;
}

using QuickLookup::itemNamed;
using QuickLookup::itemsNamed;
using QuickLookup::textOf;

const QByteArray kEightLines = R"({"items":[
    {"name":"Nasi Lemak Ayam","quantity":2,"price":12.0},
    {"name":"Teh Tarik","quantity":3,"price":3.5},
    {"name":"Roti Canai","quantity":4,"price":2},
    {"name":"Mee Goreng Mamak","quantity":1,"price":9.9},
    {"name":"Kopi O Ais","quantity":2,"price":3.2},
    {"quantity":1,"price":6.0},
    {"name":"Char Kuey Teow","quantity":1,"price":11.5},
    {"name":"Air Sirap Bandung","quantity":2,"price":4.0}],
    "total":99.2})";

} // namespace

// Qt Test calls init() before each test function and again before each data row, so every row
// starts with an empty data directory and no debug file. The state tests come first, the view
// tests after them, and the private helpers at the end serve both.
class TestCustomerDisplayScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // emplace destroys the previous directory, files included, before it makes the new one.
        // The variable must be set again each time because the path changes.
        m_dataDir.emplace();
        QVERIFY(m_dataDir->isValid());
        qputenv("TALLYVANE_DATA_DIR", m_dataDir->path().toUtf8());
    }

    // An invalid QVariant stands for a name that was not sent, which a plain QString column could
    // not keep clearly apart from an empty one. The difference matters: an absent name gives the
    // built-in default, while an empty name is shown as empty.
    void businessName_data()
    {
        QTest::addColumn<QVariant>("companyName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("company name") << QVariant("Kedai Kopi Aroma") << "Kedai Kopi Aroma";
        QTest::newRow("absent") << QVariant() << "Tallyvane POS";
        QTest::newRow("empty is a name the server sent") << QVariant("") << "";
    }
    void businessName()
    {
        QFETCH(QVariant, companyName);
        QFETCH(QString, expected);
        DisplayLaunchArgument start;
        if (companyName.isValid()) {
            start.companyName = companyName.toString();
        }
        DisplayWindow window(start);
        window.state->start();
        QCOMPARE(window.state->businessName(), expected);
    }

    // The missing column is the index of the edge to clear, in the order x, y, width, height; -1
    // clears none.
    void targetNeedsAllFourEdges_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("hasTarget");
        QTest::newRow("all four") << -1 << true;
        QTest::newRow("no x") << 0 << false;
        QTest::newRow("no y") << 1 << false;
        QTest::newRow("no width") << 2 << false;
        QTest::newRow("no height") << 3 << false;
    }
    void targetNeedsAllFourEdges()
    {
        QFETCH(int, missing);
        QFETCH(bool, hasTarget);
        DisplayLaunchArgument start{.targetX = 1920.0, .targetY = 0.0, .targetW = 1920.0, .targetH = 1080.0};
        // The array turns the row's index into a field, so its order must match the rows above. In
        // the complete case y is 0.0 and must still count as given: the check is for presence, not
        // for a value other than zero.
        std::optional<double> *edges[] = {&start.targetX, &start.targetY, &start.targetW, &start.targetH};
        if (missing >= 0) {
            edges[missing]->reset();
        }
        // The answer comes from the launch argument alone, so start() is not needed.
        QCOMPARE(DisplayWindow(start).state->hasTarget(), hasTarget);
    }

    // The logo address keeps the scheme and host of the server address and replaces the rest with
    // a fixed path: port 8000 and /api/v1/ both disappear. The brackets of an IPv6 host have to
    // stay, since its colons would otherwise read as the start of a port. An absent, empty or
    // hostless address gives an empty text, which means no logo.
    void logoAddress_data()
    {
        QTest::addColumn<QVariant>("domain");
        QTest::addColumn<QString>("logoUrl");
        QTest::newRow("host only") << QVariant("https://shop.example.com")
                                   << "https://shop.example.com/storage/images/logo.jpg";
        QTest::newRow("port and path dropped")
            << QVariant("http://pos.example.com:8000/api/v1/") << "http://pos.example.com/storage/images/logo.jpg";
        QTest::newRow("loopback") << QVariant("http://127.0.0.1:8000/api/") << "http://127.0.0.1/storage/images/logo.jpg";
        QTest::newRow("IPv6 keeps its brackets") << QVariant("http://[::1]:8000/api/") << "http://[::1]/storage/images/logo.jpg";
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("empty") << QVariant("") << "";
        QTest::newRow("no host") << QVariant("not a server address") << "";
    }
    void logoAddress()
    {
        QFETCH(QVariant, domain);
        QFETCH(QString, logoUrl);
        DisplayLaunchArgument start;
        if (domain.isValid()) {
            start.domain = domain.toString();
        }
        DisplayWindow window(start);
        window.state->start();
        QCOMPARE(window.state->logoUrl(), logoUrl);
    }

    // Construction alone must not register anything; start() does. The destructor has to take the
    // handler back, or the controller, which lives longer, could call into a destroyed state.
    void startInstallsHandlerAndDestructionRemovesIt()
    {
        DisplayWindow window;
        QVERIFY(!window.controller.hasHandler());
        window.state->start();
        QVERIFY(window.controller.hasHandler());
        window.state.reset();
        QVERIFY(!window.controller.hasHandler());
    }

    // Prices are compared as text, since 12.0 and 12 must stay different on screen. The amount to
    // pay is the grand total when it is not 0 and the total otherwise: 45.0 gives RM 45.00 in the
    // checkout row, while a grand total of 0 with a total of 50.0 gives RM 50.00. Missing and null
    // figures read as 0, and a missing item list gives no lines.
    void syncCart_data()
    {
        QTest::addColumn<QByteArray>("cart");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("tendered");
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("amountToPay");

        QTest::newRow("items and total only, as the cart sends")
            << QByteArray(R"({"items":[{"name":"Teh Tarik","quantity":2,"price":3.5}],"total":7.0})")
            << QStringList{"Teh Tarik"} << QStringList{"2"} << QStringList{"3.5"} << 7.0 << 0.0 << 0.0 << 0.0 << 0.0
            << "RM 7.00";
        QTest::newRow("all six keys, as checkout sends")
            << QByteArray(R"({"items":[{"name":"Nasi Lemak","quantity":1,"price":50.0}],"total":50.0,)"
                          R"("discount":5.0,"grandTotal":45.0,"tendered":100.0,"change":55.0})")
            << QStringList{"Nasi Lemak"} << QStringList{"1"} << QStringList{"50.0"} << 50.0 << 5.0 << 45.0 << 100.0
            << 55.0 << "RM 45.00";
        QTest::newRow("prices shown as received")
            << QByteArray(R"({"items":[{"name":"A","quantity":1,"price":12.0},{"name":"B","quantity":1,"price":12},)"
                          R"({"name":"C","quantity":1,"price":12.25}],"total":36.25})")
            << QStringList{"A", "B", "C"} << QStringList{"1", "1", "1"} << QStringList{"12.0", "12", "12.25"} << 36.25
            << 0.0 << 0.0 << 0.0 << 0.0 << "RM 36.25";
        QTest::newRow("line without name")
            << QByteArray(R"({"items":[{"quantity":3,"price":4.0}],"total":12.0})") << QStringList{"Item"}
            << QStringList{"3"} << QStringList{"4.0"} << 12.0 << 0.0 << 0.0 << 0.0 << 0.0 << "RM 12.00";
        QTest::newRow("grand total 0 pays the total")
            << QByteArray(R"({"items":[],"total":50.0,"discount":0,"grandTotal":0,"tendered":0,"change":0})")
            << QStringList{} << QStringList{} << QStringList{} << 50.0 << 0.0 << 0.0 << 0.0 << 0.0 << "RM 50.00";
        QTest::newRow("empty order after a sale") << QByteArray(R"({"items":[],"total":0})") << QStringList{}
                                                  << QStringList{} << QStringList{} << 0.0 << 0.0 << 0.0 << 0.0
                                                  << 0.0 << "RM 0.00";
        QTest::newRow("missing and null keys read 0")
            << QByteArray(R"({"total":null,"change":null})") << QStringList{} << QStringList{} << QStringList{} << 0.0
            << 0.0 << 0.0 << 0.0 << 0.0 << "RM 0.00";
    }
    void syncCart()
    {
        QFETCH(QByteArray, cart);
        QFETCH(QStringList, names);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, prices);
        QFETCH(double, total);
        QFETCH(double, discount);
        QFETCH(double, grandTotal);
        QFETCH(double, tendered);
        QFETCH(double, change);
        QFETCH(QString, amountToPay);

        // The first cart sets every figure to something other than 0, so a figure the second cart
        // leaves out shows up as a stale value if it is not reset.
        DisplayWindow window;
        window.state->start();
        // Earlier figures that the new cart must replace in full.
        QVERIFY(window.controller.deliver(
            "syncCart", cartCall(R"({"items":[{"name":"Old","quantity":9,"price":1.0}],"total":9.0,"discount":1.0,)"
                                 R"("grandTotal":8.0,"tendered":10.0,"change":2.0})")));
        // Created after the first delivery, so it counts the second cart only.
        QSignalSpy changed(window.state.get(), &CustomerDisplayScreenState::cartChanged);

        QVERIFY(window.controller.deliver("syncCart", cartCall(cart)));

        // One signal covers the whole cart. With one signal per figure, the view could briefly
        // show a mixture of two orders.
        QCOMPARE(changed.size(), 1);
        const CustomerDisplayScreenState &state = *window.state;
        QStringList shownNames, shownQuantities, shownPrices;
        for (const QVariant &line : state.orderLines()) {
            shownNames << line.toMap().value("displayName").toString();
            shownQuantities << line.toMap().value("quantityText").toString();
            shownPrices << line.toMap().value("priceText").toString();
        }
        QCOMPARE(shownNames, names);
        QCOMPARE(shownQuantities, quantities);
        QCOMPARE(shownPrices, prices);
        QCOMPARE(state.total(), total);
        QCOMPARE(state.discount(), discount);
        QCOMPARE(state.grandTotal(), grandTotal);
        QCOMPARE(state.tendered(), tendered);
        QCOMPARE(state.change(), change);
        QCOMPARE(state.amountToPayText(), amountToPay);
    }

    // Each line carries the received fields beside the ones made for display. A missing name stays
    // missing under "name", and the substitute "Item" appears only as displayName, so a reader of
    // the map can still tell the two cases apart.
    void syncCartLineKeepsWhatWasReceived()
    {
        DisplayWindow window;
        window.state->start();
        window.controller.deliver("syncCart",
                                  cartCall(R"({"items":[{"name":"Teh","quantity":2,"price":12.0},{"price":3}]})"));

        const QVariantMap first = window.state->orderLines().at(0).toMap();
        QCOMPARE(first.value("name").toString(), "Teh");
        QCOMPARE(first.value("quantity").toInt(), 2);
        QCOMPARE(first.value("price").toDouble(), 12.0);
        const QVariantMap second = window.state->orderLines().at(1).toMap();
        QVERIFY(!second.contains("name"));
        QCOMPARE(second.value("displayName").toString(), "Item");
    }

    // Figures get two decimals whether they arrive as 1300 or as 75.5, and the discount text
    // brings its own minus sign. The amount to pay shows the grand total, 1234.5 - 10.0 = 1224.5,
    // and not the total.
    void syncCartFigureTexts()
    {
        DisplayWindow window;
        window.state->start();
        window.controller.deliver("syncCart", cartCall(R"({"items":[],"total":1234.5,"discount":10.0,)"
                                                       R"("grandTotal":1224.5,"tendered":1300,"change":75.5})"));
        QCOMPARE(window.state->amountToPayText(), "RM 1224.50");
        QCOMPARE(window.state->discountText(), "- RM 10.00");
        QCOMPARE(window.state->tenderedText(), "RM 1300.00");
        QCOMPARE(window.state->changeText(), "RM 75.50");
    }

    // The printed column holds only the beginning of the message, because the parser adds details
    // after its error id. Empty text is a parse error, not an empty cart, and the text "50" is not
    // converted to a number. The nesting row uses 300 brackets to exceed the limit of 256.
    void syncCartRejects_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("printed");
        QTest::newRow("not JSON") << "{items: oops" << "Failed to parse cart sync data: [json.exception.parse_error.101]";
        QTest::newRow("empty text") << "" << "Failed to parse cart sync data: [json.exception.parse_error.101]";
        QTest::newRow("a list") << "[1,2]" << "Failed to parse cart sync data: the cart is not a JSON object";
        QTest::newRow("nested deeper than 256 levels")
            << R"({"items":[{"name":)" + QString(300, QLatin1Char('[')) + QString(300, QLatin1Char(']')) + "}]}"
            << "Failed to parse cart sync data: the JSON is nested deeper than 256 levels";
        QTest::newRow("total as text") << R"({"items":[],"total":"50"})"
                                       << "Failed to parse cart sync data: total is not a number";
        QTest::newRow("items not a list") << R"({"items":{"name":"A"},"total":5})"
                                          << "Failed to parse cart sync data: items is not a list";
        QTest::newRow("a line that is not an object")
            << R"({"items":["Teh"],"total":5})" << "Failed to parse cart sync data: an order line is not an object";
    }
    // A refused cart must change nothing. In the row with a textual total the item list is valid
    // and empty, so code that stored the lines before checking the total would lose the Kopi line
    // and fail the size check below.
    void syncCartRejects()
    {
        QFETCH(QString, argument);
        QFETCH(QString, printed);
        DisplayWindow window;
        window.state->start();
        window.controller.deliver("syncCart", cartCall(R"({"items":[{"name":"Kopi","quantity":1,"price":2.5}],)"
                                                       R"("total":2.5,"tendered":5.0,"change":2.5})"));
        QSignalSpy changed(window.state.get(), &CustomerDisplayScreenState::cartChanged);
        // Capturing starts after the good cart has been delivered, so exactly one line, the
        // refusal, is expected.
        OutputCapture output;

        // The text goes in as a JSON string value, so that even malformed JSON reaches the state,
        // which has to parse it itself.
        window.controller.deliver("syncCart", Json(argument.toStdString()));

        QCOMPARE(output.lines().size(), 1);
        QVERIFY2(output.lines().first().startsWith(printed), qPrintable(output.lines().first()));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(window.state->orderLines().size(), 1);
        QCOMPARE(window.state->total(), 2.5);
        QCOMPARE(window.state->tendered(), 5.0);
        QCOMPARE(window.state->change(), 2.5);
    }

    // The argument is a JSON object with a valid cart in it, yet it is refused because the call
    // takes text. The total stays at its initial 0.0.
    void syncCartNeedsText()
    {
        DisplayWindow window;
        window.state->start();
        OutputCapture output;
        window.controller.deliver("syncCart", Json{{"items", Json::array()}, {"total", 5.0}});
        QCOMPARE(output.lines(), QStringList{"Failed to parse cart sync data: the cart is not JSON text"});
        QCOMPARE(window.state->total(), 0.0);
    }

    void initWindow_data()
    {
        QTest::addColumn<QList<double>>("targets"); // x, y, w, h; NaN for an absent one
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QStringList>("log");
        // NaN marks an absent target, since a list of doubles has no empty entry. The test turns
        // it into an empty optional.
        const double absent = qQNaN();
        // Without a target the window is sized and centred directly: there are no timed waits, no
        // bounds and no full-screen request.
        const QStringList centred{"waitUntilReady", "setSize 700.0x500.0", "center"};

        // start() moves the window as soon as x and y are both given, which is less than
        // hasTarget() asks for: without a size the move uses 1024 by 768. With x alone the
        // position is incomplete, and the window is centred as if no target had been sent.
        QTest::newRow("no targets: centred 700 by 500, not full screen")
            << QList<double>{absent, absent, absent, absent} << QStringList{} << centred << QStringList{};
        QTest::newRow("x without y counts as no target")
            << QList<double>{1920, absent, 1920, 1080} << QStringList{} << centred << QStringList{};
        QTest::newRow("targets: moved and full screen")
            << QList<double>{1920, 0, 1280, 1024} << QStringList{}
            << QStringList{"waitUntilReady"} + moveJournal("1920.0,0.0 1280.0x1024.0", 1)
            << QStringList{"MOVE_REQUEST: 1920.0, 0.0", "SETTING_BOUNDS: 1920.0, 0.0", "SET_FULLSCREEN_RESULT: true"};
        QTest::newRow("targets without a size get 1024 by 768")
            << QList<double>{-1366, 0, absent, absent} << QStringList{}
            << QStringList{"waitUntilReady"} + moveJournal("-1366.0,0.0 1024.0x768.0", 1)
            << QStringList{"MOVE_REQUEST: -1366.0, 0.0", "SETTING_BOUNDS: -1366.0, 0.0", "SET_FULLSCREEN_RESULT: true"};
        // The fake writes a step into the journal before it refuses it, so the refused call is
        // still listed. An error ends the setup at that step, and it is logged rather than thrown
        // out of start().
        QTest::newRow("never ready") << QList<double>{absent, absent, absent, absent} << QStringList{"waitUntilReady"}
                                     << QStringList{"waitUntilReady"}
                                     << QStringList{"INIT_WINDOW_ERROR: Exception: waitUntilReady refused"};
        QTest::newRow("centring refused") << QList<double>{absent, absent, absent, absent} << QStringList{"center"}
                                          << centred << QStringList{"INIT_WINDOW_ERROR: Exception: center refused"};
    }
    void initWindow()
    {
        QFETCH(QList<double>, targets);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, log);
        const auto target = [&](int i) { return qIsNaN(targets[i]) ? std::nullopt : std::optional<double>(targets[i]); };
        DisplayWindow window(
            {.targetX = target(0), .targetY = target(1), .targetW = target(2), .targetH = target(3)});
        // Set after construction and before start(), which is the call that begins to use the
        // placement.
        window.placement.failing = failing;
        window.placement.fullScreenFromQuery = 1;

        window.state->start();

        QCOMPARE(window.placement.journal, journal);
        QCOMPARE(debugLog(), log);
    }

    // fullScreenFromQuery is the number of the isFullScreen query that first answers true, with 0
    // for never; moveJournal takes the same number. The expected log holds the request, then the
    // bounds, then the errors of each stage and the result.
    void windowMove_data()
    {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<int>("fullScreenFromQuery");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("failShow");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QStringList>("log");
        const QByteArray secondMonitor = R"({"x":1920.0,"y":0.0,"w":1920.0,"h":1080.0})";
        const QString bounds = "1920.0,0.0 1920.0x1080.0";
        // MOVE_REQUEST is logged before the first wait and SETTING_BOUNDS after it, still ahead of
        // any placement call. That is why both lines appear even when the very first placement
        // call is refused.
        const QStringList start{"MOVE_REQUEST: 1920.0, 0.0", "SETTING_BOUNDS: 1920.0, 0.0"};

        QTest::newRow("full screen at the first attempt")
            << secondMonitor << 1 << QStringList{} << false << moveJournal(bounds, 1)
            << start + QStringList{"SET_FULLSCREEN_RESULT: true"};
        QTest::newRow("full screen at the third attempt")
            << secondMonitor << 3 << QStringList{} << false << moveJournal(bounds, 3)
            << start + QStringList{"SET_FULLSCREEN_RESULT: true"};
        QTest::newRow("never full screen: four attempts")
            << secondMonitor << 0 << QStringList{} << false << moveJournal(bounds, 0)
            << start + QStringList{"SET_FULLSCREEN_RESULT: false"};
        QTest::newRow("whole numbers, no size") << QByteArray(R"({"x":1366,"y":0})") << 1 << QStringList{} << false
                                                << moveJournal("1366.0,0.0 1024.0x768.0", 1)
                                                << QStringList{"MOVE_REQUEST: 1366.0, 0.0", "SETTING_BOUNDS: 1366.0, 0.0",
                                                               "SET_FULLSCREEN_RESULT: true"};

        // The refused setBounds is still in the journal, so the expected steps equal those of a
        // clean move and only the log differs.
        QStringList boundsRefused = moveJournal(bounds, 1);
        QTest::newRow("bounds refused: the move goes on")
            << secondMonitor << 1 << QStringList{"setBounds"} << false << boundsRefused
            << start + QStringList{"WM_BOUNDS_ERROR: Exception: setBounds refused", "SET_FULLSCREEN_RESULT: true"};
        QStringList shadowRefused = moveJournal(bounds, 1);
        // Leaving full screen, removing the shadow and setting the bounds share one error guard. A
        // refused shadow therefore skips the bounds, but the later steps still run.
        shadowRefused.removeAll("setBounds " + bounds);
        QTest::newRow("shadow refused: no bounds, the move goes on")
            << secondMonitor << 1 << QStringList{"setHasShadow"} << false << shadowRefused
            << start + QStringList{"WM_BOUNDS_ERROR: Exception: setHasShadow refused", "SET_FULLSCREEN_RESULT: true"};
        // The same refusal strikes twice. Leaving full screen fails first and skips shadow and
        // bounds; after the window is shown, entering full screen fails too, which ends the
        // attempts with neither a wait nor a query.
        QTest::newRow("full screen refused")
            << secondMonitor << 1 << QStringList{"setFullScreen"} << false
            << QStringList{"wait 300", "setFullScreen false", "wait 500", "show", "setFullScreen true"}
            << start + QStringList{"WM_BOUNDS_ERROR: Exception: setFullScreen refused",
                                   "FULLSCREEN_ERROR: Exception: setFullScreen refused"};
        QTest::newRow("full-screen query refused")
            << secondMonitor << 1 << QStringList{"isFullScreen"} << false << moveJournal(bounds, 1)
            << start + QStringList{"FULLSCREEN_ERROR: Exception: isFullScreen refused"};
        // The first six entries of the journal run up to and including "show". An error there ends
        // the whole move, so no full-screen request follows.
        QTest::newRow("show refused: no full-screen attempt")
            << secondMonitor << 1 << QStringList{} << true << moveJournal(bounds, 1).mid(0, 6)
            << start + QStringList{"MOVE_ERROR: Exception: show refused"};
        // Without x the call is refused before anything is logged as a request or placed.
        QTest::newRow("no position") << QByteArray(R"({"y":0.0,"w":1920.0,"h":1080.0})") << 1 << QStringList{} << false
                                     << QStringList{}
                                     << QStringList{"MOVE_ERROR: Exception: window_move needs the numbers x and y"};
        // The range check comes after MOVE_REQUEST is logged but before the first wait, so the
        // journal stays empty. The size is checked in the same way as the position: a height of
        // -2e10 is refused although x and y are 0.
        QTest::newRow("position beyond any desktop: nothing placed")
            << QByteArray(R"({"x":1e300,"y":0.0})") << 1 << QStringList{} << false << QStringList{}
            << QStringList{"MOVE_REQUEST: 1e+300, 0.0", "MOVE_ERROR: Exception: the area is outside any desktop"};
        QTest::newRow("size beyond any desktop: nothing placed")
            << QByteArray(R"({"x":0,"y":0,"w":1920,"h":-2e10})") << 1 << QStringList{} << false << QStringList{}
            << QStringList{"MOVE_REQUEST: 0.0, 0.0", "MOVE_ERROR: Exception: the area is outside any desktop"};
    }
    void windowMove()
    {
        QFETCH(QByteArray, argument);
        QFETCH(int, fullScreenFromQuery);
        QFETCH(QStringList, failing);
        QFETCH(bool, failShow);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, log);
        DisplayWindow window;
        window.state->start();
        // start() has already centred the window and written that into the journal. Clearing the
        // journal and the debug file leaves only the steps of the move to compare.
        window.placement.journal.clear();
        QFile::remove(debugLogPath());
        // The refusals are switched on after start(), so they affect the move and not the initial
        // setup.
        window.placement.fullScreenFromQuery = fullScreenFromQuery;
        window.placement.failing = failing;
        window.controller.failShow = failShow;

        window.controller.deliver("window_move", Json::parse(argument.toStdString()));

        QCOMPARE(window.placement.journal, journal);
        QCOMPARE(debugLog(), log);
    }

    // The window may go away while a move waits; the move then ends without touching it.
    void moveEndsWhenWindowIsDisposed()
    {
        // The state is built by hand because DisplayWindow's waits finish at once and would leave
        // no moment at which to destroy it. Gate, controller and placement are declared before the
        // state so that they outlive it.
        Gate gate;
        FakeWindowController controller;
        FakeWindowPlacement placement;
        auto state = std::make_unique<CustomerDisplayScreenState>(
            DisplayLaunchArgument{}, controller, placement,
            [&gate](std::chrono::milliseconds) { return untilOpened(&gate); });
        state->start();
        placement.journal.clear();

        // deliver() returns while the move is suspended in its first wait, with MOVE_REQUEST
        // already logged.
        controller.deliver("window_move", Json{{"x", 1920.0}, {"y", 0.0}, {"w", 1920.0}, {"h", 1080.0}});
        // Destroying the state before the gate opens makes the move resume with its owner gone.
        // Swapping these two lines would test an ordinary move instead.
        state.reset();
        Q_EMIT gate.opened();
        // Runs the event loop until the wait has resumed, so the empty journal below is not just
        // the result of checking too early. The count is exactly 1 because start() without targets
        // uses no wait.
        QTRY_COMPARE(gate.passed, 1);

        // A move that carried on would have left "setFullScreen false" here. This wait function
        // writes no entries of its own.
        QCOMPARE(placement.journal, QStringList{});
        QCOMPARE(debugLog(), QStringList{"MOVE_REQUEST: 1920.0, 0.0"});
    }

    // Unlike a move, this call makes a single request, with no waits, queries or retries. The
    // number 1 is not accepted as true; it is logged as an error and the placement is not touched.
    void windowFullscreen_data()
    {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("on") << QByteArray("true") << QStringList{} << QStringList{"setFullScreen true"} << QStringList{};
        QTest::newRow("off") << QByteArray("false") << QStringList{} << QStringList{"setFullScreen false"}
                             << QStringList{};
        QTest::newRow("refused") << QByteArray("true") << QStringList{"setFullScreen"}
                                 << QStringList{"setFullScreen true"}
                                 << QStringList{"METHOD_FULLSCREEN_ERROR: Exception: setFullScreen refused"};
        QTest::newRow("not a boolean") << QByteArray("1") << QStringList{} << QStringList{}
                                       << QStringList{"METHOD_FULLSCREEN_ERROR: Exception: window_fullscreen needs a boolean"};
    }
    void windowFullscreen()
    {
        QFETCH(QByteArray, argument);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, log);
        DisplayWindow window;
        window.state->start();
        window.placement.journal.clear();
        window.placement.failing = failing;

        window.controller.deliver("window_fullscreen", Json::parse(argument.toStdString()));

        QCOMPARE(window.placement.journal, journal);
        QCOMPARE(debugLog(), log);
    }

    // Method names are matched by exact case. "synccart" carries a valid cart, so only its name
    // can be the reason that nothing changes, and an unknown call leaves no message on the output
    // or in the debug file.
    void otherCallsAreIgnored()
    {
        DisplayWindow window;
        window.state->start();
        window.placement.journal.clear();
        QSignalSpy changed(window.state.get(), &CustomerDisplayScreenState::cartChanged);
        OutputCapture output;

        window.controller.deliver("hide", Json());
        window.controller.deliver("synccart", cartCall(R"({"items":[],"total":5})"));

        QCOMPARE(window.placement.journal, QStringList{});
        QCOMPARE(changed.size(), 0);
        QCOMPARE(output.lines(), QStringList{});
        QCOMPARE(debugLog(), QStringList{});
    }

    // The view, by objectName.

    void viewIdle()
    {
        // No cart is delivered, so this is the window as it looks at startup. The launch argument
        // has no server address, which is why the logo box must be hidden rather than show a
        // failed picture.
        DisplayWindow window({.companyName = "Kedai Kopi Aroma"});
        window.state->start();
        const auto view = showView(*window.state);
        QVERIFY(view);
        QQuickItem *root = view->rootObject();

        QCOMPARE(textOf(itemNamed(root, "businessName")), "Kedai Kopi Aroma");
        QCOMPARE(textOf(itemNamed(root, "welcomeLine")), "Welcome! Serving you with pleasure.");
        QVERIFY(!itemNamed(root, "logoBox")->isVisible());
        QVERIFY(itemNamed(root, "idleText")->isVisible());
        QCOMPARE(textOf(itemNamed(root, "idleText")), "Welcome!\nPlease order at the counter.");
        QVERIFY(!itemNamed(root, "orderList")->isVisible());
        QCOMPARE(itemsNamed(root, "orderCell").size(), 0);
        QCOMPARE(textOf(itemNamed(root, "amountToPay")), "RM 0.00");
        QVERIFY(!itemNamed(root, "discountBlock")->isVisible());
        QVERIFY(!itemNamed(root, "tenderedBlock")->isVisible());
        QVERIFY(itemNamed(root, "thankYou")->isVisible());
    }

    void viewOrderLines()
    {
        DisplayWindow window;
        window.state->start();
        const auto view = showView(*window.state);
        QVERIFY(view);
        QQuickItem *root = view->rootObject();

        // Delivered after the view is up, so the bindings have to react to the change and not
        // merely read the right values when they are created.
        window.controller.deliver("syncCart", cartCall(kEightLines));

        QVERIFY(!itemNamed(root, "idleText")->isVisible());
        QVERIFY(itemNamed(root, "orderList")->isVisible());
        // The calls below search within a single cell, because each objectName inside it occurs
        // once per order line.
        const QList<QQuickItem *> cells = itemsNamed(root, "orderCell");
        QCOMPARE(cells.size(), 8);
        QCOMPARE(textOf(itemNamed(cells[0], "cellPosition")), "1. ");
        QCOMPARE(textOf(itemNamed(cells[0], "cellName")), "Nasi Lemak Ayam");
        QCOMPARE(textOf(itemNamed(cells[0], "cellQuantity")), "x2");
        QCOMPARE(textOf(itemNamed(cells[0], "cellPrice")), "RM 12.0");
        QCOMPARE(textOf(itemNamed(cells[2], "cellPrice")), "RM 2");
        QCOMPARE(textOf(itemNamed(cells[5], "cellName")), "Item");
        QCOMPARE(textOf(itemNamed(cells[7], "cellPosition")), "8. ");
        QCOMPARE(textOf(itemNamed(root, "amountToPay")), "RM 99.20");

        // Two columns, 22 high, filled left to right, then top to bottom.
        QTRY_VERIFY(cells[2]->y() > cells[0]->y());
        // These comparisons need no retry of their own: the check above has already waited until
        // the layout moved the third cell to the second row.
        QCOMPARE(cells[1]->y(), cells[0]->y());
        QCOMPARE(cells[0]->height(), 22.0);
        // The gap between the columns is measured from the right edge of the first cell to the
        // left edge of the second, so it holds for whatever width the cells get.
        QCOMPARE(cells[1]->x() - (cells[0]->x() + cells[0]->width()), 32.0);
        QCOMPARE(cells[2]->x(), cells[0]->x());
        QCOMPARE(cells[2]->y(), cells[0]->y() + 22);

        // After the sale the window is idle again.
        window.controller.deliver("syncCart", cartCall(R"({"items":[],"total":0})"));
        QVERIFY(itemNamed(root, "idleText")->isVisible());
        // The cells must be gone, not just hidden behind the welcome text.
        QCOMPARE(itemsNamed(root, "orderCell").size(), 0);
    }

    // The business's name and the lines the till sends, markup and all, as they are.
    void viewShowsMarkupAsText()
    {
        const QString markup = PlainTextProbe::Markup;
        DisplayWindow window({.companyName = markup});
        window.state->start();
        // Declared before the view and so destroyed after it: the QML engine uses the factory but
        // does not take ownership of it.
        PlainTextProbe::RecordingNetworkFactory network;
        const auto view = showView(*window.state, &network);
        QVERIFY(view);
        QQuickItem *root = view->rootObject();

        Json cart = {{"items", Json::array({{{"name", markup.toStdString()}, {"quantity", 1}, {"price", 2}}})},
                     {"total", 2}};
        // dump() returns a string, which becomes a JSON string value, the same form that cartCall
        // gives the other tests.
        window.controller.deliver("syncCart", cart.dump());

        QVERIFY(PlainTextProbe::shownLiterally(itemNamed(root, "businessName"), markup));
        QVERIFY(PlainTextProbe::shownLiterally(itemNamed(root, "cellName"), markup));
        // Searches from the window's content item rather than from the named items, so that a text
        // item the test does not know by name is covered as well.
        QCOMPARE(PlainTextProbe::itemsRenderingMarkup(view->contentItem()), QStringList());
        // Rendered rich text can load the pictures it refers to, so any request recorded here
        // would mean that the markup was interpreted.
        QCOMPARE(network.requested(), QStringList());
    }

    // As the till sends them: after a payment the change, large, in place of the order, until
    // the next order; after leaving a table or closing the day the welcome.
    void viewAfterPaymentShowsTheChangeUntilTheNextOrder()
    {
        DisplayWindow window;
        window.state->start();
        const auto view = showView(*window.state);
        QVERIFY(view);
        QQuickItem *root = view->rootObject();
        // Passes the message through JSON text, so that what CustomerDisplayCart builds is checked
        // together with what the state accepts.
        const auto send = [&window](const Json &message) {
            return window.controller.deliver("syncCart", cartCall(JsonText::dump(message).toUtf8()));
        };
        QVERIFY(window.controller.deliver("syncCart", cartCall(kEightLines)));
        QVERIFY(!itemNamed(root, "paidView")->isVisible());

        // These amounts are in sen: 4000 tendered for 3550 leaves 450, shown below as RM 4.50.
        QVERIFY(send(CustomerDisplayCart::paidMessage({.total = 3550, .grandTotal = 3550, .tendered = 4000, .change = 450})));

        QVERIFY(itemNamed(root, "paidView")->isVisible());
        QCOMPARE(textOf(itemNamed(root, "paidChange")), "RM 4.50");
        QVERIFY(!itemNamed(root, "idleText")->isVisible());
        QCOMPARE(itemsNamed(root, "orderCell").size(), 0);
        // The amount to pay is back at zero although the message was built from a grand total of
        // 3550, so the customer is not asked for the same sum again.
        QCOMPARE(textOf(itemNamed(root, "amountToPay")), "RM 0.00");

        // The idle message must end the paid view as well, not just clear the order.
        QVERIFY(send(CustomerDisplayCart::idleMessage()));

        QVERIFY(!itemNamed(root, "paidView")->isVisible());
        QVERIFY(itemNamed(root, "idleText")->isVisible());
    }

    // Each block depends on its own figure: the discount block on the discount, the tendered block
    // on the amount tendered. A payment with the exact sum has a change of 0 and still shows the
    // tendered block. Some carts have no item list at all, which is accepted as an order without
    // lines.
    void viewPaymentBlocks_data()
    {
        QTest::addColumn<QByteArray>("cart");
        QTest::addColumn<bool>("discountShown");
        QTest::addColumn<bool>("tenderedShown");
        QTest::addColumn<QString>("amountToPay");
        QTest::newRow("cart only") << QByteArray(R"({"items":[],"total":50.0})") << false << false << "RM 50.00";
        QTest::newRow("discount") << QByteArray(R"({"total":50.0,"discount":5.0,"grandTotal":45.0})") << true << false
                                  << "RM 45.00";
        QTest::newRow("tendered") << QByteArray(R"({"total":45.0,"grandTotal":45.0,"tendered":100.0,"change":55.0})")
                                  << false << true << "RM 45.00";
        QTest::newRow("both")
            << QByteArray(R"({"total":50.0,"discount":5.0,"grandTotal":45.0,"tendered":100.0,"change":55.0})") << true
            << true << "RM 45.00";
        QTest::newRow("tendered without change")
            << QByteArray(R"({"total":45.0,"grandTotal":45.0,"tendered":45.0,"change":0})") << false << true
            << "RM 45.00";
    }
    void viewPaymentBlocks()
    {
        QFETCH(QByteArray, cart);
        QFETCH(bool, discountShown);
        QFETCH(bool, tenderedShown);
        QFETCH(QString, amountToPay);
        DisplayWindow window;
        window.state->start();
        const auto view = showView(*window.state);
        QVERIFY(view);
        QQuickItem *root = view->rootObject();

        window.controller.deliver("syncCart", cartCall(cart));

        QCOMPARE(itemNamed(root, "discountBlock")->isVisible(), discountShown);
        QCOMPARE(itemNamed(root, "tenderedBlock")->isVisible(), tenderedShown);
        QCOMPARE(textOf(itemNamed(root, "amountToPay")), amountToPay);
        // The texts are checked only for blocks that are shown. Every row with a discount uses
        // 5.0, so a fixed text is enough here.
        if (discountShown) {
            QCOMPARE(textOf(itemNamed(root, "discountAmount")), "- RM 5.00");
        }
        if (tenderedShown) {
            // The tendered sum differs between rows, so the view is compared with the state's own
            // text, whose format syncCartFigureTexts checks.
            QCOMPARE(textOf(itemNamed(root, "tenderedAmount")), window.state->tenderedText());
            QCOMPARE(textOf(itemNamed(root, "changeAmount")), window.state->changeText());
        }
    }

    void viewLogoFallsBackToStoreIcon()
    {
        // The port in this address is dropped for the logo, so the picture is requested from port
        // 80.
        DisplayWindow window({.domain = "http://127.0.0.1:8000/api/"});
        window.state->start();
        // Nothing serves a logo on this machine's port 80: the load fails with a warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QQuickImage: "));
        // The expected warning is registered before this call because loading begins as soon as
        // the view is created.
        const auto view = showView(*window.state);
        QVERIFY(view);
        QQuickItem *root = view->rootObject();
        QQuickItem *logo = itemNamed(root, "logoImage");
        QVERIFY(itemNamed(root, "logoBox")->isVisible());
        QCOMPARE(logo->property("source").toUrl(), QUrl("http://127.0.0.1/storage/images/logo.jpg"));

        // Loading runs in the background, so the error status arrives some time after the view is
        // shown. The icon may only be checked once it has.
        QTRY_COMPARE(logo->property("status").toInt(), 3 /* Image.Error */);
        QQuickItem *icon = itemNamed(root, "logoFallbackIcon");
        QVERIFY(icon->isVisible());
        // The icon is a character of this font, so the family the item requests matters as much as
        // its visibility.
        QCOMPARE(icon->property("font").value<QFont>().family(), "Material Icons");
    }

private:
    // The name must match the file that DebugLog writes below the directory set in init().
    QString debugLogPath() const { return m_dataDir->filePath("cfd_debug.txt"); }

    // The lines this window wrote to the debug file, without their "CFD_SCREEN: " prefix.
    QStringList debugLog() const
    {
        QFile file(debugLogPath());
        // A missing file means that nothing was logged, so the result is an empty list and not an
        // error.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            // An unexpected line replaces the whole result, so the comparison in the test fails
            // and its message shows the line in question.
            if (!line.startsWith("CFD_SCREEN: ")) {
                return {"not a screen line: " + line};
            }
            lines << line.mid(QStringLiteral("CFD_SCREEN: ").size());
        }
        return lines;
    }

    // Returns a null pointer when the view cannot be loaded or shown, so callers must check the
    // result before they use rootObject(). The view keeps a plain pointer to the state, which
    // therefore has to outlive it; the tests declare the window first.
    static std::unique_ptr<QQuickView> showView(CustomerDisplayScreenState &state,
                                                QQmlNetworkAccessManagerFactory *network = nullptr)
    {
        // A broken binding or an unknown name in the view fails the test.
        QTest::failOnWarning(QRegularExpression("^qrc:/Tallyvane/"));
        auto view = std::make_unique<QQuickView>();
        // The factory and the import path must be in place before setSource, which resolves the
        // imports and may start network loads. A null factory leaves the engine with its default
        // network access.
        view->engine()->setNetworkAccessManagerFactory(network);
        addAppQmlImportPath(*view->engine());
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Passed as an initial property so that the bindings find screenState when they are first
        // evaluated. Setting it after loading would make them run against a missing object and
        // warn, which fails the test.
        view->setInitialProperties({{"screenState", QVariant::fromValue(&state)}});
        view->setSource(QUrl("qrc:/Tallyvane/screens/display/CustomerDisplayScreen.qml"));
        // The file comes from the program's resources, so loading has finished by now and any
        // status other than Ready is a failure. The errors are printed because the caller sees
        // only the null pointer.
        if (view->status() != QQuickView::Ready) {
            qWarning() << view->errors();
            return nullptr;
        }
        // The root item follows the view's size, so the layout checks run at a fixed 1280 by 800.
        view->resize(1280, 800);
        view->show();
        // Waits for the window to appear on screen, within a bound, so that a platform that does
        // not show it gives a failed test and not a hang.
        if (!QTest::qWaitForWindowExposed(view.get(), TestWaits::BoundMs)) {
            return nullptr;
        }
        return view;
    }

    // Optional so that init() can replace the directory for each row; the last one is removed
    // together with the test object.
    std::optional<QTemporaryDir> m_dataDir;
};

// The view tests open real windows, so a GUI application is needed here, unlike in the core tests.
// The moc file included below holds the meta-object code of both Q_OBJECT classes, Gate and the
// test class, because they are defined in a source file and not in a header.
QTEST_MAIN(TestCustomerDisplayScreen)
#include "test_customer_display_screen.moc"
