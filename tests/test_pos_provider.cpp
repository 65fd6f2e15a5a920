// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "fake_connectivity_monitor.h"
#include "fake_displays.h"
#include "fake_secondary_window.h"
#include "fake_secure_store.h"
#include "kept_rows.h"
#include "model_journal.h"
#include "output_capture.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/restaurant_order_queue.h"
#include "services/display_service.h"
#include "test_http_server.h"
#include "waits.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

// Drives PosProvider through its public calls against a real ApiService, DatabaseHelper,
// RestaurantOrderQueue and DisplayService, with an HTTP server, window host, secure store and
// connectivity monitor that the tests script. A typical test enqueues the server's replies first,
// starts a provider task, waits for it with TestAwait::result, then compares provider state,
// emitted signals, model row changes, logged lines and the requests the server recorded. Replies
// go out to requests as they arrive, so a background sync can consume one meant for another call;
// tests that script replies keep such syncs from running beside them. Spies and journals are
// attached after the setup steps, so that they count just the action under test.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using namespace std::chrono_literals;


Product product(qint64 id, const char *name, double price)
{
    return {id, QString::fromUtf8(name), price};
}

// The price is a Json rather than a double so that a test can store an integer, or pass nullptr to
// get a row whose price is null and cannot be read as a product. A missing SKU becomes JSON null;
// the null pointer is tested first because it must not be turned into a string.
Json productRow(qint64 id, const char *name, Json price, const char *sku = nullptr)
{
    return {{"id", id}, {"name", name}, {"sku", sku ? Json(sku) : Json()}, {"price", std::move(price)}};
}

// "Tea:2,Cake:1"
QString cartText(const std::vector<CartItem> &cart)
{
    // Lines keep the cart's own order, so comparing this text checks the order of lines as well as
    // names and quantities. An empty cart gives an empty string.
    QStringList lines;
    for (const CartItem &line : cart) {
        lines << line.product.name + QLatin1Char(':') + QString::number(line.quantity);
    }
    return lines.join(QLatin1Char(','));
}

// Joins the names in list order, so one string comparison covers which products are shown and in
// what order.
QString productNames(const std::vector<Product> &products)
{
    QStringList names;
    for (const Product &product : products) {
        names << product.name;
    }
    return names.join(QLatin1Char(','));
}

// Parsing and dumping a text again drops differences in whitespace, which lets a scripted body be
// compared with a stored record. Text that is not valid JSON throws.
Json parsed(const QString &text)
{
    return Json::parse(text.toStdString());
}

// The bare word stands for an empty optional and cannot clash with a value: a JSON null dumps as
// null, and a JSON string dumps with its quotes.
QString dumped(const std::optional<Json> &value)
{
    return value ? JsonText::dump(*value) : QStringLiteral("absent");
}

} // namespace

// One object serves all tests, so per-test state sits in pointers that init() fills and cleanup()
// empties. They are declared in order of dependency: the provider takes references to the services
// above it and therefore comes last. A new service belongs after whatever it refers to and before
// whatever refers to it.
class TestPosProvider : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dataDir; // the display's debug file lands here
    // Holds the database of a single test, so rows stored by one test or data row are not there
    // for the next. The folder above lasts for the whole run instead.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records each request and plays back scripted replies. ApiService is pointed at its address,
    // so the tests need no outside network.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeSecureStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<DatabaseHelper> m_database;
    std::unique_ptr<RestaurantOrderQueue> m_restaurantQueue;
    // Stands in for the machine's network state. Changing its kinds, or emitting its signal by
    // hand, is how tests take the till online and offline.
    std::unique_ptr<FakeConnectivityMonitor> m_connectivity;
    std::unique_ptr<FakeSecondaryWindowHost> m_windowHost;
    std::unique_ptr<FakeDisplays> m_displays;
    std::unique_ptr<DisplayService> m_display;
    // Refers to the api, database, queue, display and monitor above, so it has to be destroyed
    // before any of them.
    std::unique_ptr<PosProvider> m_pos;

    // Replaces the current provider, so a test that wants another interval has to call this before
    // it takes a spy, a model or the timer from m_pos; those would belong to the old provider. The
    // new one is not yet started: initConnectivity() does that.
    void makeProvider(std::chrono::milliseconds autoSyncInterval = PosProvider::DefaultAutoSyncInterval)
    {
        m_pos = std::make_unique<PosProvider>(*m_api, *m_database, *m_restaurantQueue, *m_display, *m_connectivity,
                                              autoSyncInterval);
    }

    // Gives one entry per recorded request in the form "GET /api/products". Comparing the whole
    // list therefore checks the order of requests and that no other request was made.
    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const auto &request : m_server->requests()) {
            paths << QString::fromLatin1(request.method) + ' ' + request.path;
        }
        return paths;
    }

    // Counts entries equal to the whole text, so the argument has to carry the method too, as in
    // "GET /api/restaurant/tables".
    int requestCount(const QString &path) const { return requestedPaths().count(path); }

    // Every sync step holds the engine's busy flag while it waits, so a free flag means no
    // background sync is half-way.
    bool waitForIdleSync() { return QTest::qWaitFor([this] { return !m_pos->syncService().isSyncing(); }, TestWaits::BoundMs); }

    // A full sync ends with the floor pull.
    bool waitForFullSyncs(int count)
    {
        // Counts floor pulls since the requests were last cleared. The count rises when the
        // request arrives, while its reply is still to be handled, hence the second wait for the
        // engine to become idle.
        return QTest::qWaitFor([&] { return requestCount("GET /api/restaurant/tables") >= count; }, TestWaits::BoundMs)
            && waitForIdleSync();
    }

    // Looks the timer up by object name among the provider's children, so renaming the timer makes
    // this return null.
    QTimer *autoSyncTimer() const { return m_pos->findChild<QTimer *>(QStringLiteral("autoSyncTimer")); }

    // The call toggles, so using it on a display that is already open would close it. The returned
    // shared pointer keeps the window's recorded calls readable after the display is closed.
    std::shared_ptr<FakeSecondaryWindow> openDisplay()
    {
        TestAwait::result(m_display->toggleCustomerDisplay());
        return m_windowHost->lastWindow();
    }

    // Picks the cart messages out of everything the window was asked to do, oldest first. The
    // argument is a JSON string whose content is itself JSON text, so tests compare the exact text
    // sent, key order and number format included.
    static QStringList cartMessages(const FakeSecondaryWindow &window)
    {
        QStringList messages;
        for (const auto &[name, argument] : window.calls) {
            if (name == QLatin1String("syncCart")) {
                messages << QString::fromStdString(argument.get<std::string>());
            }
        }
        return messages;
    }

    // Each entry is name:price:units. "Cake:12:2" as the second entry becomes product 2 at 12.0,
    // added twice. Ids restart at 1 on each call, so a second call on the same cart would merge
    // its lines into those already there.
    void fillCart(const QStringList &lines)
    {
        qint64 id = 0;
        for (const QString &line : lines) {
            ++id;
            const Product item{id, line.section(':', 0, 0), line.section(':', 1, 1).toDouble()};
            // Units go in one at a time, as a cashier would tap them, so an entry with two units
            // causes two cart changes and two display messages. Spies that should not see these
            // are created after the cart is filled.
            for (int unit = 0; unit < line.section(':', 2, 2).toInt(); ++unit) {
                m_pos->addToCart(item);
            }
        }
    }

    // Puts the provider into an open shift with a known session and summary.
    void statusSaysOpen()
    {
        // The session {"id":1} and the summary {"cash":10.0} are the known values that later
        // comparisons use to show that a failed or refused reply left the shift alone.
        m_server->enqueue({.body = {{"success", true}, {"is_open", true}, {"can_manage_session", true},
                                    {"session", {{"id", 1}}}, {"summary", {{"cash", 10.0}}}}});
        TestAwait::result(m_pos->checkShiftStatus());
        QVERIFY(m_pos->isOpen());
    }

private Q_SLOTS:
    // What a screen on the till's own copy says of the server: nothing known yet, the time
    // of its last answer today, or the day too when that was before today.
    void localCopyTextSaysSinceWhen_data()
    {
        QTest::addColumn<QDateTime>("answered");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("since");

        // Fixed times keep the expected texts independent of the day the test runs.
        const QDateTime evening(QDate(2026, 12, 15), QTime(21, 5));
        QTest::newRow("no answer yet") << QDateTime() << evening
                                       << " No answer from the server since the till started.";
        // One hour before 21:05 is 20:05 on the same date, so the time alone is shown, on a
        // 12-hour clock.
        QTest::newRow("today") << evening.addSecs(-3600) << evening << " Last answer from the server at 08:05 PM.";
        // One day on and 21 hours back puts the present at 00:05 on 16 December, three hours after
        // the answer. The day is shown all the same: what counts is the calendar date, not whether
        // 24 hours have passed.
        QTest::newRow("yesterday") << evening << evening.addDays(1).addSecs(-21 * 3600)
                                   << " Last answer from the server at 15 Dec 2026, 09:05 PM.";
    }

    void localCopyTextSaysSinceWhen()
    {
        QFETCH(QDateTime, answered);
        QFETCH(QDateTime, now);
        QFETCH(QString, since);

        // The contact reads the time through this variable by reference. It first holds the moment
        // of the answer and is then moved on to the present, so no real time has to pass.
        QDateTime clock = answered;
        ServerContact contact([&clock] { return clock; });
        // An invalid time stands for a server that has not answered yet, so no answer is reported
        // to the contact.
        if (answered.isValid()) {
            contact.answered();
        }
        clock = now;
        QCOMPARE(contact.localCopyText(QStringLiteral("menu")),
                 QStringLiteral("The server is not answering: this is the menu saved on this till.") + since);
    }

    // Runs once, before the first init(), so the variable is in place before any service of these
    // tests is built.
    void initTestCase()
    {
        QVERIFY(m_dataDir.isValid());
        qputenv("TALLYVANE_DATA_DIR", m_dataDir.path().toUtf8());
    }

    // Runs before each test and each data row. The services are built from the bottom up, since
    // each constructor takes references to those built before it, and the provider comes last.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TestHttpServer>();
        m_store = std::make_unique<FakeSecureStore>();
        // The "/api/" at the end of the base address is what puts that prefix on all the request
        // paths the tests compare.
        m_api = std::make_unique<ApiService>(*m_store, ApiConfig{.builtInBaseUrl = m_server->url() + "/api/"});
        // Waits for the service's own start-up to finish, so that a test's first request does not
        // run beside it.
        TestAwait::result(m_api->waitInit());
        m_database = std::make_unique<DatabaseHelper>(m_dir->path());
        m_restaurantQueue = std::make_unique<RestaurantOrderQueue>(*m_database);
        // Each test starts on a wired network; a test that must stay offline changes the kinds
        // before calling initConnectivity().
        m_connectivity = std::make_unique<FakeConnectivityMonitor>(ConnectionKinds{ConnectionKind::Ethernet});
        m_windowHost = std::make_unique<FakeSecondaryWindowHost>();
        m_displays = std::make_unique<FakeDisplays>();
        m_display = std::make_unique<DisplayService>(*m_api, *m_store, *m_windowHost, *m_displays);
        makeProvider();
    }
    // Takes everything down in the reverse of init(): the provider before the services it refers
    // to, the database before the folder it was given. Qt Test runs this after a failed test as
    // well, so an early return does not carry state into the next one.
    void cleanup()
    {
        m_pos.reset();
        m_display.reset();
        m_displays.reset();
        m_windowHost.reset();
        m_connectivity.reset();
        m_restaurantQueue.reset();
        m_database.reset();
        m_api.reset();
        m_store.reset();
        m_server.reset();
        m_dir.reset();
    }

    // ---- cart ----

    void addingTheSameProductMergesLines()
    {
        QSignalSpy changed(m_pos.get(), &PosProvider::cartChanged);
        ModelJournal rows(m_pos->cartModel());
        m_pos->addToCart(product(1, "Tea", 3.5));
        m_pos->addToCart(product(2, "Cake", 12.0));
        m_pos->addToCart(product(1, "Tea", 3.5));
        // Lines are matched by id alone.
        m_pos->addToCart(product(1, "Tea (renamed)", 4.0));
        // The name also shows which product data wins: the line keeps the name it was created
        // with, and the renamed product just adds a third unit.
        QCOMPARE(cartText(m_pos->cart()), QStringLiteral("Tea:3,Cake:1"));
        // Four additions give four notifications, although two of them merely raised a quantity.
        QCOMPARE(changed.size(), 4);
        // A new line is one inserted row; another unit redraws its line alone.
        QCOMPARE(rows.entries, (QStringList{"insert 0-0", "insert 1-1", "change 0-0", "change 0-0"}));
    }

    void updateQuantity_data()
    {
        // The index is a position in the cart and the change is added to that line's quantity. A
        // result of zero or less removes the line.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("cart");
        QTest::addColumn<QStringList>("rows"); // the cart model's row signals
        // Starting from Tea:1,Cake:2,Soup:1.
        QTest::newRow("minus one on a single unit removes it") << 0 << -1 << "Cake:2,Soup:1"
                                                               << QStringList{"remove 0-0"};
        // 2 - 2 = 0 removes the middle line, and Soup takes index 1.
        QTest::newRow("later lines move up") << 1 << -2 << "Tea:1,Soup:1" << QStringList{"remove 1-1"};
        // 2 - 10 = -8 removes the line just as zero does; a negative quantity is not kept.
        QTest::newRow("drop far below one removes") << 1 << -10 << "Tea:1,Soup:1" << QStringList{"remove 1-1"};
        QTest::newRow("increase") << 1 << 3 << "Tea:1,Cake:5,Soup:1" << QStringList{"change 1-1"};
        QTest::newRow("decrease staying above zero") << 1 << -1 << "Tea:1,Cake:1,Soup:1" << QStringList{"change 1-1"};
        // With three lines the last valid index is 2, so 3 is out of range: the call changes
        // nothing and reports nothing.
        QTest::newRow("index equal to the line count") << 3 << -1 << "Tea:1,Cake:2,Soup:1" << QStringList{};
        QTest::newRow("negative index") << -1 << 1 << "Tea:1,Cake:2,Soup:1" << QStringList{};
    }
    void updateQuantity()
    {
        QFETCH(int, index);
        QFETCH(int, change);
        QFETCH(QString, cart);
        QFETCH(QStringList, rows);
        // An expected cart equal to the starting one marks the rows where the call is ignored, and
        // an ignored call must be silent too.
        const bool notified = cart != QStringLiteral("Tea:1,Cake:2,Soup:1");
        const auto window = openDisplay();
        QVERIFY(window);
        fillCart({"Tea:3.5:1", "Cake:12:2", "Soup:6:1"});
        // Filling the open display's cart has already sent messages, one for each added unit, so
        // the check is on the difference.
        const qsizetype messagesBefore = cartMessages(*window).size();
        QSignalSpy changed(m_pos.get(), &PosProvider::cartChanged);
        ModelJournal journal(m_pos->cartModel());

        m_pos->updateQuantity(index, change);

        QCOMPARE(cartText(m_pos->cart()), cart);
        QCOMPARE(journal.entries, rows);
        // The journal's mirror must agree with what the model now holds. This catches a row signal
        // that names the wrong rows even when the cart itself is right.
        QCOMPARE(journal.mirror, journal.contents());
        QCOMPARE(changed.size(), notified ? 1 : 0);
        QCOMPARE(cartMessages(*window).size() - messagesBefore, notified ? 1 : 0);
    }

    void total_data()
    {
        QTest::addColumn<QStringList>("lines"); // name:price:units
        QTest::addColumn<double>("total");
        QTest::newRow("empty cart") << QStringList{} << 0.0;
        // 12.5 x 2 + 3.0 x 1 = 28.0.
        QTest::newRow("two lines") << QStringList{"A:12.5:2", "B:3.0:1"} << 28.0;
        // Plain double sums, no rounding to cents.
        QTest::newRow("unrounded") << QStringList{"A:0.1:1", "B:0.2:1"} << 0.1 + 0.2;
    }
    void total()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, total);
        fillCart(lines);
        QCOMPARE(m_pos->total(), total);
        // QML reads the total as a property, so the property must give the same figure as the
        // getter.
        QCOMPARE(m_pos->property("total").toDouble(), total);
    }

    void cartChangesReachAnOpenDisplay()
    {
        const auto window = openDisplay();
        QVERIFY(window);
        m_pos->addToCart(product(1, "Tea", 3.5));
        m_pos->addToCart(product(1, "Tea", 3.5));
        m_pos->addToCart(product(2, "Cake", 12.0));
        const QStringList messages = cartMessages(*window);
        // Each addition sends its own message, also the second Tea that merely raises a quantity.
        QCOMPARE(messages.size(), 3);
        // A message carries the whole cart and not just the change, so the last one is enough to
        // draw the display. Its total is 3.5 x 2 + 12.0 = 19.0.
        QCOMPARE(messages.last(), QStringLiteral(R"({"items":[{"name":"Tea","quantity":2,"price":3.5},)"
                                                 R"({"name":"Cake","quantity":1,"price":12.0}],"total":19.0})"));
    }

    void closedDisplayGetsNoCart()
    {
        const auto window = openDisplay();
        QVERIFY(window);
        // The second toggle closes the display. The window object stays alive through the pointer
        // above, so a message sent to it by mistake would still be recorded.
        TestAwait::result(m_display->toggleCustomerDisplay());
        QVERIFY(!m_display->isOpen());
        QSignalSpy changed(m_pos.get(), &PosProvider::cartChanged);
        m_pos->addToCart(product(1, "Tea", 3.5));
        QVERIFY(cartMessages(*window).isEmpty());
        QCOMPARE(changed.size(), 1);
        // Adding to the cart must not open another window either; the one from the first toggle
        // remains the sole one made.
        QCOMPARE(m_windowHost->windows.size(), 1);
    }

    void qmlSeesCartAndProductsAsModels()
    {
        // The price is stored as the integer 12 and is expected back as the double 12.0.
        TestAwait::result(m_database->insertProduct(productRow(5, "Tea", 12)));
        // The second argument keeps the read local, so no reply has to be scripted.
        TestAwait::result(m_pos->fetchProducts(std::nullopt, true));
        m_pos->addProductAt(0);
        m_pos->addProductAt(0);
        m_pos->addProductAt(1); // past the list: nothing
        // Reads a row through the model's role names, the way QML does. If the property is not a
        // list model, or does not hold exactly one row, the map stays empty and the comparison
        // fails instead of the test crashing.
        const auto rowOf = [](const QVariant &property) {
            const auto *model = property.value<QAbstractListModel *>();
            QVariantMap row;
            if (model && model->rowCount() == 1) {
                const QHash<int, QByteArray> roles = model->roleNames();
                for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
                    row.insert(QString::fromLatin1(role.value()), model->index(0).data(role.key()));
                }
            }
            return row;
        };
        QCOMPARE(rowOf(m_pos->property("products")),
                 (QVariantMap{{"productId", qint64(5)}, {"name", "Tea"}, {"price", 12.0}, {"priceText", "RM 12.00"}}));
        // The line's unit price in its shortest form, unrounded.
        QCOMPARE(rowOf(m_pos->property("cart")),
                 (QVariantMap{{"productId", qint64(5)}, {"name", "Tea"}, {"price", 12.0}, {"priceText", "RM 12.00"},
                              {"quantity", 2}, {"detail", "RM 12.0 x 2"}}));
    }

    // ---- catalogue ----

    void fullRefreshShowsLocalThenServerCatalogue()
    {
        // The stored product has the same id as one in the server's reply but another name and
        // price, so the local and the pulled version can be told apart in the journal.
        TestAwait::result(m_database->insertProduct(productRow(1, "Old tea", 3.0)));
        // One price comes as text and the other as an integer; both forms must be read.
        m_server->enqueue({.body = {{"success", true},
                                    {"data",
                                     {{{"id", 1}, {"name", "Tea"}, {"price", "3.50"}, {"product_category_id", 2}},
                                      {{"id", 2}, {"name", "Cake"}, {"price", 12}}}}}});
        ModelJournal seen(m_pos->productModel()); // the loading flag joins the model's entries
        // Writing the flag into the journal's own entries puts flag changes and row changes in one
        // sequence, which shows that both lists appeared while loading was on.
        connect(m_pos.get(), &PosProvider::loadingChanged, this,
                [&] { seen.entries << (m_pos->isLoading() ? "loading" : "loaded"); });

        TestAwait::result(m_pos->fetchProducts());

        // The local list, then the pulled one: Tea's price changed and Cake is new.
        QCOMPARE(seen.entries, (QStringList{"loading", "insert 0-0", "change 0-0", "insert 1-1", "loaded"}));
        QCOMPARE(seen.mirror, (QStringList{"Tea", "Cake"}));
        // A catalogue refresh asks for the products alone, unlike the full sync, which also pulls
        // categories and the floor.
        QCOMPARE(requestedPaths(), QStringList{"GET /api/products"});
        // The text "3.50" ends up as the number 3.5, after a trip through the local database.
        QCOMPARE(m_pos->products().at(0), product(1, "Tea", 3.5));
    }

    void unreachableServerKeepsTheLocalList()
    {
        TestAwait::result(m_database->insertProduct(productRow(1, "Tea", 3.5)));
        // An answer of 503 is an expected state for a till, so the refresh ends normally: the
        // local list stays, the loading flag goes on and off again, and no fetch error is logged.
        m_server->enqueue({.status = 503});
        OutputCapture output;
        QSignalSpy loading(m_pos.get(), &PosProvider::loadingChanged);

        TestAwait::result(m_pos->fetchProducts());

        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Tea"));
        QVERIFY(!m_pos->isLoading());
        QCOMPARE(loading.size(), 2);
        QVERIFY(!output.joined().contains("Error fetching products"));
    }

    void searchStaysLocalAndNeverLoads()
    {
        // The search "tea" ignores case and looks at both name and SKU: Green tea matches by name,
        // Cake by its SKU TEA-CAKE, and Coffee by neither.
        TestAwait::result(m_database->insertProduct(productRow(1, "Green tea", 3.5)));
        TestAwait::result(m_database->insertProduct(productRow(2, "Cake", 12.0, "TEA-CAKE")));
        TestAwait::result(m_database->insertProduct(productRow(3, "Coffee", 4.0)));
        QSignalSpy loading(m_pos.get(), &PosProvider::loadingChanged);

        TestAwait::result(m_pos->fetchProducts(QStringLiteral("tea"), true));

        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Green tea,Cake"));
        // A local search must not raise the loading flag even for a moment; checking isLoading()
        // afterwards would not show that.
        QVERIFY(loading.isEmpty());
        QVERIFY(!m_pos->isLoading());
        QVERIFY(m_server->requests().isEmpty());
    }

    void searchKeystrokeChangesOnlyTheRowsItMatches_data()
    {
        // Row numbers are positions in the list as it stands when each signal is sent, so a later
        // entry already counts the effect of an earlier one.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("rows");
        // Green tea, Cake (SKU TEA-CAKE), Coffee, Tea cake, Iced tea.
        QTest::newRow("first letter") << "" << "t" << QStringList{"remove 2-2"};
        // "te" shows Green tea, Cake, Tea cake and Iced tea. The space in "tea " is part of the
        // search, which leaves just Tea cake: the first two rows go as 0-1, and Iced tea, by then
        // at row 1, goes as 1-1.
        QTest::newRow("narrower") << "te" << "tea " << QStringList{"remove 0-1", "remove 1-1"};
        // The reverse of the row above: Green tea and Cake go in before Tea cake as 0-1, which
        // puts Iced tea at row 3.
        QTest::newRow("backspace") << "tea " << "tea" << QStringList{"insert 0-1", "insert 3-3"};
        // Iced tea is last in the full list, so the other four arrive in front of it as one block.
        QTest::newRow("cleared") << "iced" << "" << QStringList{"insert 0-3"};
        QTest::newRow("nothing matches") << "tea" << "tease" << QStringList{"remove 0-3"};
    }
    void searchKeystrokeChangesOnlyTheRowsItMatches()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, rows);
        TestAwait::result(m_database->insertProduct(productRow(1, "Green tea", 3.5)));
        TestAwait::result(m_database->insertProduct(productRow(2, "Cake", 12.0, "TEA-CAKE")));
        TestAwait::result(m_database->insertProduct(productRow(3, "Coffee", 4.0)));
        TestAwait::result(m_database->insertProduct(productRow(4, "Tea cake", 5.0)));
        TestAwait::result(m_database->insertProduct(productRow(5, "Iced tea", 4.5)));
        TestAwait::result(m_pos->fetchProducts(before, true));
        // Attached after the first search, so the journal holds just what the second keystroke
        // did.
        ModelJournal journal(m_pos->productModel());

        TestAwait::result(m_pos->fetchProducts(after, true));

        QCOMPARE(journal.entries, rows);
        QCOMPARE(journal.mirror, journal.contents());
    }

    // Connectivity, the shift and the loading flag have signals of their own: none of them
    // touches a list.
    void unrelatedChangesLeaveTheListsAlone()
    {
        TestAwait::result(m_database->insertProduct(productRow(1, "Tea", 3.5)));
        TestAwait::result(m_pos->fetchProducts(std::nullopt, true));
        m_pos->addProductAt(0);
        ModelJournal products(m_pos->productModel());
        ModelJournal cart(m_pos->cartModel());
        QSignalSpy cartChanged(m_pos.get(), &PosProvider::cartChanged);
        QSignalSpy onlineChanged(m_pos.get(), &PosProvider::onlineChanged);
        QSignalSpy shiftChanged(m_pos.get(), &PosProvider::shiftChanged);

        // Offline from the first check, so that no background sync takes the scripted replies.
        m_connectivity->setKinds({ConnectionKind::None});
        m_pos->initConnectivity();
        statusSaysOpen();
        m_server->enqueue({.body = {{"success", true}}});
        // Closing the day sends an empty cart to the customer's display, but the cart itself is
        // left alone; the checks below would see a cleared one.
        QVERIFY(TestAwait::result(m_pos->closeShift("", 0.0)));

        QCOMPARE(onlineChanged.size(), 1);
        // One notification comes from the status reply that opened the shift and one from the
        // close.
        QCOMPARE(shiftChanged.size(), 2);
        QVERIFY(products.entries.isEmpty());
        QVERIFY(cart.entries.isEmpty());
        QVERIFY(cartChanged.isEmpty());
    }

    void unreadableProductKeepsThePreviousList()
    {
        TestAwait::result(m_database->insertProduct(productRow(1, "Tea", 3.5)));
        TestAwait::result(m_pos->fetchProducts(std::nullopt, true));
        // This row's null price cannot be read as a product, which makes the read of the whole
        // local list fail.
        TestAwait::result(m_database->insertProduct(productRow(2, "Broken", nullptr)));
        OutputCapture output;

        TestAwait::result(m_pos->fetchProducts());

        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Tea"));
        QVERIFY(!m_pos->isLoading());
        QVERIFY(output.joined().startsWith("Error fetching products: Exception: "));
        // The failing local read comes before the pull, so the refresh ends without asking the
        // server.
        QVERIFY(m_server->requests().isEmpty());
    }

    // A refresh waits for the server between its two reads; the cashier types meanwhile. The
    // refresh's second read must not bring back the list of the text typed over.
    void slowRefreshNeverReplacesANewerSearch()
    {
        TestAwait::result(m_database->insertProduct(productRow(1, "Green tea", 3.5)));
        TestAwait::result(m_database->insertProduct(productRow(2, "Cake", 12.0)));
        ScriptedReply catalogue{.body = {{"success", true},
                                         {"data",
                                          {{{"id", 1}, {"name", "Green tea"}, {"price", "3.50"}},
                                           {{"id", 2}, {"name", "Cake"}, {"price", "12.00"}},
                                           {{"id", 3}, {"name", "Cheesecake"}, {"price", "14.00"}}}}}};
        // The server records the request but keeps its answer back until releaseHeldReplies(),
        // which leaves the refresh waiting between its two reads for as long as the test needs.
        catalogue.hold = true;
        m_server->enqueue(catalogue);
        auto refreshing = m_pos->fetchProducts(QStringLiteral("tea"));
        // The request goes out after the first local read, so once it has arrived the list for
        // "tea" is already on show.
        QVERIFY(QTest::qWaitFor([&] { return m_server->requests().size() == 1; }, TestWaits::BoundMs));
        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Green tea"));

        // The cashier's newer text, searched locally while the refresh is still waiting.
        TestAwait::result(m_pos->fetchProducts(QStringLiteral("cake"), true));
        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Cake"));

        // The refresh now stores three products and reads again. It was started with "tea", but
        // Cheesecake in the result below shows that the second read takes in the new catalogue and
        // filters it by "cake".
        m_server->releaseHeldReplies();
        TestAwait::result(std::move(refreshing));
        // The pulled catalogue, filtered by the text now typed.
        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Cake,Cheesecake"));
        QVERIFY(!m_pos->isLoading());
    }

    // Reads queue on the database's one worker in the order started; the later one wins even
    // while the earlier is still waiting for the worker.
    void searchesTypedQuicklyShowTheLastText()
    {
        TestAwait::result(m_database->insertProduct(productRow(1, "Green tea", 3.5)));
        TestAwait::result(m_database->insertProduct(productRow(2, "Cake", 12.0)));
        ModelJournal journal(m_pos->productModel());
        // Both reads wait behind a held worker: a worker left free may finish the first before
        // the second is typed, and then showing it is right.
        auto gate = std::make_shared<QSemaphore>();
        // The database's worker runs its jobs one after the other, so this job, blocked on the
        // semaphore, holds up every read queued behind it. The lambda shares ownership of the
        // semaphore, which therefore outlives the test function if need be.
        m_database->postToWorkerForTesting([gate] { gate->acquire(); });
        // If the test leaves early, the worker would stay blocked while the database is being
        // taken down, so the guard releases it on that path.
        auto releaseOnFailure = qScopeGuard([gate] { gate->release(); });
        auto first = m_pos->fetchProducts(QStringLiteral("tea"), true);
        auto second = m_pos->fetchProducts(QStringLiteral("cake"), true);
        gate->release();
        // The gate has just been opened by hand; without this the guard would release it a second
        // time at the end of the scope.
        releaseOnFailure.dismiss();
        TestAwait::result(std::move(second));
        TestAwait::result(std::move(first));
        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Cake"));
        // A single insert means the result for "tea" was dropped and not shown briefly before the
        // one for "cake".
        QCOMPARE(journal.entries, QStringList{"insert 0-0"});
    }

    // Searches filter a copy of the local products; any write to them asked for since the copy
    // was read makes the next keystroke read the table again, also a write asked for while that
    // copy was being read.
    void searchFollowsTheDatabase()
    {
        TestAwait::result(m_database->insertProduct(productRow(1, "Green tea", 3.5)));
        TestAwait::result(m_pos->fetchProducts(QStringLiteral("tea"), true));
        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Green tea"));

        TestAwait::result(m_database->insertProduct(productRow(2, "Iced tea", 4.5)));
        TestAwait::result(m_pos->fetchProducts(QStringLiteral("tea"), true));
        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Green tea,Iced tea"));

        // The search's read, then a write, wait behind a held worker.
        TestAwait::result(m_database->insertProduct(productRow(3, "Tea cake", 5.0)));
        auto gate = std::make_shared<QSemaphore>();
        m_database->postToWorkerForTesting([gate] { gate->acquire(); });
        auto releaseOnFailure = qScopeGuard([gate] { gate->release(); });
        // With the worker held, the search's read and the write after it are both queued before
        // either runs. That fixes their order: the read first, then Teapot.
        auto searching = m_pos->fetchProducts(QStringLiteral("tea"), true);
        auto writing = m_database->insertProduct(productRow(4, "Teapot", 30.0));
        gate->release();
        releaseOnFailure.dismiss();
        TestAwait::result(std::move(searching));
        TestAwait::result(std::move(writing));
        // Teapot is missing because the copy was read before it was written. This is right for
        // this search; the next one must notice.
        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Green tea,Iced tea,Tea cake"));

        // The write was asked for while the copy was being read, so the copy counts as outdated
        // although the write finished after it. A search that trusted the copy would miss Teapot
        // here.
        TestAwait::result(m_pos->fetchProducts(QStringLiteral("tea"), true));
        QCOMPARE(productNames(m_pos->products()), QStringLiteral("Green tea,Iced tea,Tea cake,Teapot"));
    }

    // ---- retail checkout ----

    void checkoutStoresTheSaleBeforeReturning_data()
    {
        QTest::addColumn<QStringList>("lines"); // name:price:units
        QTest::addColumn<bool>("online");
        QTest::addColumn<double>("total");
        // Both rows store the same sale; what differs is whether a delivery is attempted
        // afterwards. 12.5 x 2 + 3.0 = 28.0.
        QTest::newRow("online, delivery refused") << QStringList{"Tea:12.5:2", "Cake:3.0:1"} << true << 28.0;
        QTest::newRow("offline") << QStringList{"Tea:12.5:2", "Cake:3.0:1"} << false << 28.0;
    }
    void checkoutStoresTheSaleBeforeReturning()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, online);
        QFETCH(double, total);
        m_connectivity->setKinds({online ? ConnectionKind::Ethernet : ConnectionKind::None});
        // A default reply covers any number of requests, so the sale cannot be delivered and
        // removed from the queue while the test is still looking at it.
        m_server->setDefaultReply({.status = 500});
        const auto window = openDisplay();
        fillCart(lines);
        OutputCapture output;
        QSignalSpy changed(m_pos.get(), &PosProvider::cartChanged);
        ModelJournal rows(m_pos->cartModel());

        const std::optional<Json> result = TestAwait::result(
            m_pos->checkout("percent", std::nullopt, "cash", QStringLiteral("0123"), true, 10.0, 50.0));

        // The server refuses every delivery, so the sale stays queued whatever the timing.
        const Rows pending = TestAwait::result(m_database->getPendingOrders());
        QVERIFY(result.has_value());
        QCOMPARE(pending.size(), std::size_t(1));
        // The id is assigned by the database, so it is read from the stored row and then expected
        // in the result.
        const qint64 localId = pending[0]["local_id"].get<qint64>();
        QCOMPARE(JsonText::dump(*result),
                 QStringLiteral(R"({"success":true,"local_id":%1,"message":"Order saved offline"})").arg(localId));
        Json row = pending[0];
        // Local time with three or six decimals of a second and no zone suffix. The value varies
        // from run to run, so its form is checked and the key is then removed from the comparison.
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)")
                    .match(QString::fromStdString(row["created_at"].get<std::string>()))
                    .hasMatch());
        QVERIFY(row["idempotency_key"].is_string());
        // These three values differ from sale to sale; the rest of the row is compared exactly,
        // key order included.
        row.erase("local_id");
        row.erase("created_at");
        row.erase("idempotency_key");
        // The total is the cart's sum of 28.0 before the discount; the discount of 10 percent is
        // stored beside it as type and value and is not taken off here.
        const Json expectedRow = {{"total", total},          {"payment_method", "cash"}, {"tender_amount", 50.0},
                                  {"customer_phone", "0123"}, {"email", nullptr},         {"send_receipt", 1},
                                  {"discount_type", "percent"}, {"discount_value", 10.0}, {"sync_status", 0},
                                  {"synced_at", nullptr},       {"refusal", nullptr}};
        QCOMPARE(JsonText::dump(row), JsonText::dump(expectedRow));
        Json items = Json::array();
        // Keeps just the three values the cart decides, so the ids and other columns of the stored
        // rows do not enter the comparison.
        for (Json item : TestAwait::result(m_database->getOrderItems(localId))) {
            items.push_back({{"product_id", item["product_id"]}, {"quantity", item["quantity"]}, {"price", item["price"]}});
        }
        QCOMPARE(JsonText::dump(items),
                 QStringLiteral(R"([{"product_id":1,"quantity":2,"price":12.5},{"product_id":2,"quantity":1,"price":3.0}])"));

        QVERIFY(m_pos->cart().empty());
        // Emptying the cart is one change: a single notification and one removal covering both
        // rows, however many units were sold.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rows.entries, QStringList{"remove 0-1"});
        QCOMPARE(cartMessages(*window).last(), QStringLiteral(R"({"items":[],"total":0.0})"));
        QCOMPARE(output.lines().first(), QStringLiteral("Order saved locally with ID: %1").arg(localId));

        // The delivery goes on in the background after checkout() has returned, so its closing log
        // line is the point from which the requests can be judged.
        QVERIFY(QTest::qWaitFor([&] { return output.lines().contains("Immediate sync attempt finished."); }, TestWaits::BoundMs));
        if (online) {
            QCOMPARE(requestedPaths(), QStringList{"POST /api/pos/checkout"});
            // The delivery carries the key stored with the sale. Sending the sale again under the
            // same key lets a server recognise a repeat instead of booking it twice.
            QCOMPARE(m_server->requests().at(0).header("Idempotency-Key"),
                     QByteArray::fromStdString(pending[0]["idempotency_key"].get<std::string>()));
        } else {
            QVERIFY(m_server->requests().isEmpty());
        }
        // The refused delivery, or the one not attempted while offline, leaves the sale in the
        // queue.
        QCOMPARE(TestAwait::result(m_database->getPendingOrders()).size(), std::size_t(1));
    }

    void emptyCartIsRefused()
    {
        const auto window = openDisplay();
        OutputCapture output;
        QSignalSpy failed(m_pos.get(), &PosProvider::checkoutFailed);

        const std::optional<Json> result =
            TestAwait::result(m_pos->checkout("fixed", std::nullopt, "cash", std::nullopt, false, 0.0, 0.0));

        QVERIFY(!result.has_value());
        QVERIFY(TestAwait::result(m_database->getPendingOrders()).empty());
        // The refusal reaches the screen through the signal and the caller through the empty
        // result, and nothing is stored, sent or shown to the customer.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("The cart is empty."));
        QCOMPARE(output.lines(), QStringList{"Checkout error: The cart is empty."});
        QVERIFY(cartMessages(*window).isEmpty());
        QVERIFY(m_server->requests().isEmpty());
    }

    void checkoutThatCannotBeStoredKeepsTheCart()
    {
        // The database folder below is placed under this path. As "plain" is a file, no folder can
        // be created inside it, which makes the database unusable without touching permissions.
        QFile plain(m_dir->filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        DatabaseHelper unusable(m_dir->filePath("plain/data"));
        RestaurantOrderQueue unusableQueue(unusable);
        // This provider has its own failing database and queue but shares the fixture's api,
        // display and monitor. It is declared last of the three locals, so it is destroyed before
        // the two it refers to.
        PosProvider pos(*m_api, unusable, unusableQueue, *m_display, *m_connectivity);
        pos.addToCart(product(1, "Tea", 3.5));
        OutputCapture output;
        QSignalSpy changed(&pos, &PosProvider::cartChanged);
        QSignalSpy failed(&pos, &PosProvider::checkoutFailed);

        const std::optional<Json> result =
            TestAwait::result(pos.checkout("fixed", std::nullopt, "cash", std::nullopt, false, 0.0, 3.5));

        QVERIFY(!result.has_value());
        // The cashier is told the sale is not saved, and what to do.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("This order is not saved: the till cannot write its data folder. Call your installer."));
        // The log line and the message for the cashier carry the same text.
        QCOMPARE(QStringLiteral("Checkout error: ") + failed.at(0).at(0).toString(), output.lines().value(0));
        // The sale was not stored, so the cart must survive for another attempt. Clearing it
        // before the write succeeded would lose the order.
        QCOMPARE(cartText(pos.cart()), QStringLiteral("Tea:1"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(output.lines().size(), 1);
        QVERIFY(output.lines().first().startsWith("Checkout error: "));
        QVERIFY(m_server->requests().isEmpty());
    }

    // ---- connectivity and automatic sync ----

    void startsOnlineWithTheTimerIdle()
    {
        // Before the first check the provider assumes it is online, and its timer exists but does
        // not run; initConnectivity() is what starts the automatic syncing.
        QVERIFY(m_pos->isOnline());
        QTimer *timer = autoSyncTimer();
        QVERIFY(timer);
        QCOMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(5min));
        QVERIFY(!timer->isActive());
        m_pos->initConnectivity();
        QVERIFY(timer->isActive());
        // The first check has started a sync, which is allowed to finish before cleanup() takes
        // the server and services away.
        QVERIFY(waitForIdleSync());
    }

    // The spy is created after the kinds are set, so it sees just what initConnectivity() does
    // with them.
    void firstCheck_data()
    {
        QTest::addColumn<ConnectionKinds>("kinds");
        QTest::addColumn<bool>("online");
        QTest::newRow("ethernet") << ConnectionKinds{ConnectionKind::Ethernet} << true;
        // Any kind but none counts here; the sync engine applies its own, narrower test.
        QTest::newRow("vpn") << ConnectionKinds{ConnectionKind::Vpn} << true;
        QTest::newRow("none") << ConnectionKinds{ConnectionKind::None} << false;
        QTest::newRow("nothing reported") << ConnectionKinds{} << false;
    }
    void firstCheck()
    {
        QFETCH(ConnectionKinds, kinds);
        QFETCH(bool, online);
        m_connectivity->setKinds(kinds);
        QSignalSpy changed(m_pos.get(), &PosProvider::onlineChanged);

        m_pos->initConnectivity();

        QCOMPARE(m_pos->isOnline(), online);
        // It starts online.
        QCOMPARE(changed.size(), online ? 0 : 1);
        // A started sync asks the monitor again before anything else.
        QCOMPARE(m_connectivity->checks() > 1, online);
        // The wired row passes the engine's own test as well, so its sync runs in full and shows
        // the fixed order: categories, products, then the floor.
        if (kinds.contains(ConnectionKind::Ethernet)) {
            QVERIFY(waitForFullSyncs(1));
            QCOMPARE(requestedPaths(), (QStringList{"GET /api/restaurant/categories", "GET /api/products",
                                                    "GET /api/restaurant/tables"}));
        }
    }

    void cablePulledAndPluggedBackIn()
    {
        m_pos->initConnectivity();
        QVERIFY(waitForFullSyncs(1));
        // Forgets the first sync, so the next wait for one full sync is met by the one that the
        // reconnection starts.
        m_server->clearRequests();
        QList<bool> online;
        connect(m_pos.get(), &PosProvider::onlineChanged, this, [&] { online << m_pos->isOnline(); });

        m_connectivity->setKinds({ConnectionKind::None});
        const int checksWhileOffline = m_connectivity->checks();
        m_connectivity->setKinds({ConnectionKind::Wifi});
        // The count has risen by the time setKinds() returns: coming back online starts a sync at
        // once and does not wait for the next tick.
        QVERIFY(m_connectivity->checks() > checksWhileOffline);
        QVERIFY(waitForFullSyncs(1));

        // Online to online is no transition.
        const int checks = m_connectivity->checks();
        // Moving from Wi-Fi to a cable keeps the till online, so no further sync starts; the
        // unchanged count and the single floor pull below confirm it.
        m_connectivity->setKinds({ConnectionKind::Ethernet});
        QCOMPARE(m_connectivity->checks(), checks);
        QCOMPARE(online, (QList<bool>{false, true}));
        QCOMPARE(requestCount("GET /api/restaurant/tables"), 1);
    }

    // Coming online while a pull waits for its reply: the full sync gives way to it, the
    // queues go all the same.
    void comingOnlineBesideARunningPullPushesTheQueue()
    {
        m_pos->initConnectivity();
        QVERIFY(waitForFullSyncs(1));
        // One unsent table order. Its items are stored as JSON text inside the row, as the queue
        // keeps them.
        const Json row = {{"table_id", 4}, {"items_json", R"([{"product_id":7,"quantity":1,"price":12.5,"note":""}])"},
                          {"card_number", nullptr}, {"action", "save"}, {"created_at", "2026-12-15T09:00:00.000"}};
        TestAwait::result(m_restaurantQueue->enqueueRow(keptRestaurantRow(row)));
        // The provider hears "offline" while the sync engine still finds a network to pull over.
        Q_EMIT m_connectivity->connectivityChanged({ConnectionKind::None});
        QVERIFY(!m_pos->isOnline());
        m_server->clearRequests();
        m_server->enqueue({.hold = true});
        auto pulling = m_pos->fetchProducts();
        // The pull's request has arrived and its reply is held, so the engine is busy from here
        // until the release.
        QVERIFY(m_server->waitForRequests(1));

        m_connectivity->setKinds({ConnectionKind::Ethernet});

        // The second request arrives while the first is still unanswered, which proves that
        // pushing the queue does not wait for the pull.
        QVERIFY(m_server->waitForRequests(2));
        QCOMPARE(requestedPaths(), (QStringList{"GET /api/products", "POST /api/restaurant/tables/4/save"}));
        m_server->releaseHeldReplies();
        QVERIFY(waitForIdleSync());
        // The row leaves the queue once its delivery has been answered.
        QVERIFY(TestAwait::result(m_restaurantQueue->pendingRows()).empty());
    }

    void ticksSyncOnlyWhileOnline()
    {
        // Rebuilt with a short interval before anything is taken from m_pos, so ticks come within
        // the time the test can wait.
        makeProvider(20ms);
        m_pos->initConnectivity();
        // The first check starts one sync; any further one comes from a tick.
        QVERIFY(waitForFullSyncs(3));

        // The provider hears "offline" while the sync engine would still find a network,
        // so a tick that wrongly started a sync would show.
        Q_EMIT m_connectivity->connectivityChanged({ConnectionKind::None});
        QVERIFY(!m_pos->isOnline());
        QVERIFY(waitForIdleSync());
        // Cleared once the engine is idle; a sync still running from before would otherwise add
        // requests and look like a wrong tick.
        m_server->clearRequests();
        const int checks = m_connectivity->checks();
        QSignalSpy ticks(autoSyncTimer(), &QTimer::timeout);
        // The timer keeps ticking while offline, so waiting for three ticks gives a faulty handler
        // three chances to start a sync. The unchanged number of checks shows that none did.
        QVERIFY(QTest::qWaitFor([&] { return ticks.size() >= 3; }, TestWaits::BoundMs));
        QCOMPARE(m_connectivity->checks(), checks);
        QVERIFY(m_server->requests().isEmpty());
    }

    void forceSyncWaitsForTheFullSyncThenNotifies()
    {
        QSignalSpy finished(m_pos.get(), &PosProvider::syncFinished);
        // The task ends after the whole sync has ended, so all three requests and the one
        // notification can be checked without any further waiting.
        TestAwait::result(m_pos->forceSync());
        QCOMPARE(requestedPaths(), (QStringList{"GET /api/restaurant/categories", "GET /api/products",
                                                "GET /api/restaurant/tables"}));
        QVERIFY(!m_pos->syncService().isSyncing());
        QCOMPARE(finished.size(), 1);
    }

    // ---- cached menu and floor ----

    void menuFromTheLocalCopy()
    {
        const Rows categories{Json{{"id", 1}, {"name", "Drinks"}}};
        TestAwait::result(m_database->insertCategories(categories));
        Json tea = productRow(7, "Tea", 3.5);
        tea["image"] = "tea.png";
        // The database column is category_id, but the menu hands it out as product_category_id,
        // the name the server's catalogue uses too.
        tea["category_id"] = 1;
        TestAwait::result(m_database->insertProduct(tea));
        // Has no image and no category, and its price is an integer. The menu gives null for the
        // first two and 12.0 for the price.
        TestAwait::result(m_database->insertProduct(productRow(8, "Cake", 12)));

        const Json menu = TestAwait::result(m_pos->loadTableMenuOffline());

        QCOMPARE(JsonText::dump(menu),
                 QStringLiteral(R"({"categories":[{"id":1,"name":"Drinks"}],"products":[)"
                                R"({"id":7,"name":"Tea","price":3.5,"image":"tea.png","product_category_id":1},)"
                                R"({"id":8,"name":"Cake","price":12.0,"image":null,"product_category_id":null}]})"));
    }

    void productWithoutPriceFailsTheMenu()
    {
        TestAwait::result(m_database->insertProduct(productRow(7, "Tea", 3.5)));
        TestAwait::result(m_database->insertProduct(productRow(8, "Cake", nullptr)));
        // One unreadable price fails the whole menu, the good product included, and the exception
        // reaches the caller. fetchProducts() differs: it logs such an error and keeps its list.
        QVERIFY_THROWS_EXCEPTION(AppException, TestAwait::result(m_pos->loadTableMenuOffline()));
    }

    void floorFromTheLocalCopy()
    {
        // The tables are stored with id 2 first, so the expected order below cannot come from the
        // order of insertion.
        const Rows rows{Json{{"id", 2}, {"name", "T2"}, {"capacity", 4}, {"status", "occupied"}, {"floor_id", 1},
                             {"card_number", "C-9"}, {"card_uid", "04A1"}, {"grand_total", 45.5}},
                        Json{{"id", 1}, {"name", "T1"}, {"capacity", nullptr}, {"status", nullptr}, {"floor_id", 1},
                             {"card_number", nullptr}, {"card_uid", nullptr}, {"grand_total", nullptr}}};
        TestAwait::result(m_database->replaceTables(rows));

        const std::vector<RestaurantTableFloor> tables = TestAwait::result(m_pos->loadTablesOffline());

        QCOMPARE(tables.size(), std::size_t(2));
        // Database order, which is by id here.
        QCOMPARE(tables[0], (RestaurantTableFloor{1, "T1", 0, "available", std::nullopt, std::nullopt, std::nullopt}));
        QCOMPARE(tables[1], (RestaurantTableFloor{2, "T2", 4, "occupied", 45.5, QString("C-9"), QString("04A1")}));
    }

    // ---- shift ----

    void permissionDefaults()
    {
        QCOMPARE(JsonText::dump(m_pos->permissions()),
                 QStringLiteral(R"({"settle_restaurant_pos":true,"view_restaurant_pos":true,"view_invoices":true,)"
                                R"("edit_invoices":true,"delete_invoices":true,"is_admin":false})"));
        QVERIFY(m_pos->canSettle());
        QVERIFY(m_pos->canEditInvoices());
        QVERIFY(m_pos->canDeleteInvoices());
        QCOMPARE(m_pos->property("permissions").toMap().value("is_admin"), QVariant(false));
        // For QML an absent session is an invalid variant, and an absent message is an empty
        // string.
        QVERIFY(!m_pos->property("session").isValid());
        QCOMPARE(m_pos->property("message").toString(), QString());
    }

    void replyPermissionsReplaceTheWholeMap()
    {
        // The new map holds one key, and a right that is missing from it counts as refused.
        // Merging it into the defaults would leave settling and editing allowed.
        m_server->enqueue({.body = {{"success", true}, {"permissions", {{"view_invoices", true}}}}});
        TestAwait::result(m_pos->checkShiftStatus());
        QCOMPARE(JsonText::dump(m_pos->permissions()), QStringLiteral(R"({"view_invoices":true})"));
        QVERIFY(!m_pos->canSettle());
        QVERIFY(!m_pos->canEditInvoices());
        QVERIFY(!m_pos->canDeleteInvoices());

        // A reply without a map keeps the last one.
        m_server->enqueue({.body = {{"success", true}}});
        TestAwait::result(m_pos->checkShiftStatus());
        QCOMPARE(JsonText::dump(m_pos->permissions()), QStringLiteral(R"({"view_invoices":true})"));

        // The reply to opening a shift can bring a permission map too, and it replaces the old one
        // in the same way.
        m_server->enqueue({.body = {{"success", true}, {"permissions", {{"settle_restaurant_pos", true}}}}});
        QVERIFY(TestAwait::result(m_pos->openShift(100.0)));
        QVERIFY(m_pos->canSettle());
        QVERIFY(!m_pos->property("canEditInvoices").toBool());
    }

    void statusReply_data()
    {
        // The rows fall into three groups: accepted replies, replies the server refused, and
        // replies that cannot be used. The last column tells them apart: a refusal is silent,
        // while an unusable reply still notifies, because the record of it has changed.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("isOpen");
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("failed"); // lastStatusReply holds the error record, not the body
        QTest::addColumn<int>("notifications");
        // Before each case: open, may manage, session {"id":1}, summary {"cash":10.0}.
        QTest::newRow("full reply")
            << 200
            << R"({"success":true,"is_open":true,"is_owner":false,"can_manage_session":false,"session":{"id":9},"summary":{"cash":5.0}})"
            << true << false << R"({"id":9})" << R"({"cash":5.0})" << false << 1;
        QTest::newRow("absent keys read as false or absent")
            << 200 << R"({"success":true})" << false << false << "absent" << "absent" << false << 1;
        QTest::newRow("nulls read as false or absent")
            << 200 << R"({"success":true,"is_open":null,"session":null})" << false << false << "absent" << "absent" << false << 1;
        // With success false the other keys are not applied, so is_open false does not close the
        // shift. The body is still kept as the last reply.
        QTest::newRow("refused: nothing changes, no notification")
            << 200 << R"({"success":false,"is_open":false})" << true << true << R"({"id":1})" << R"({"cash":10.0})" << false << 0;
        // A missing success counts as an unusable reply and not as a refusal, so an error is
        // recorded and logged.
        QTest::newRow("success missing")
            << 200 << R"({"is_open":false})" << true << true << R"({"id":1})" << R"({"cash":10.0})" << true << 1;
        QTest::newRow("success as text")
            << 200 << R"({"success":"true","is_open":false})" << true << true << R"({"id":1})" << R"({"cash":10.0})" << true << 1;
        QTest::newRow("body not an object")
            << 200 << R"([true])" << true << true << R"({"id":1})" << R"({"cash":10.0})" << true << 1;
        QTest::newRow("error status")
            << 500 << R"({"message":"down"})" << true << true << R"({"id":1})" << R"({"cash":10.0})" << true << 1;
        // Values are applied one by one in a fixed order. is_open has been taken over by the time
        // can_manage_session fails, and the session after it is not reached, so id 1 stays.
        QTest::newRow("bad value keeps what was read before it")
            << 200 << R"({"success":true,"is_open":false,"can_manage_session":"yes","session":{"id":2}})"
            << false << true << R"({"id":1})" << R"({"cash":10.0})" << true << 1;
        // The failure comes after is_open and before can_manage_session: the missing
        // can_manage_session would otherwise have read as false, yet true remains.
        QTest::newRow("is_owner is checked though not kept")
            << 200 << R"({"success":true,"is_open":false,"is_owner":1})" << false << true << R"({"id":1})"
            << R"({"cash":10.0})" << true << 1;
        // can_manage_session has already been read, as false because it is absent, when the
        // session fails. The old session and summary are both still there.
        QTest::newRow("session not an object")
            << 200 << R"({"success":true,"is_open":false,"session":[1]})" << false << false << R"({"id":1})"
            << R"({"cash":10.0})" << true << 1;
        // Permissions are read last: the session has been cleared and the summary replaced by
        // then, and just the permission map keeps its old content.
        QTest::newRow("permission flag not a boolean")
            << 200 << R"({"success":true,"summary":{"cash":1.0},"permissions":{"view_invoices":1}})" << false << false
            << "absent" << R"({"cash":1.0})" << true << 1;
    }
    void statusReply()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, isOpen);
        QFETCH(bool, canManage);
        QFETCH(QString, session);
        QFETCH(QString, summary);
        QFETCH(bool, failed);
        QFETCH(int, notifications);
        // Sets the starting state that the rows marked as unchanged expect to find again.
        statusSaysOpen();
        m_server->clearRequests();
        // Sent as raw text, so a body need not be an object.
        m_server->enqueue({.status = status, .rawBody = body.toUtf8()});
        OutputCapture output;
        QSignalSpy changed(m_pos.get(), &PosProvider::shiftChanged);

        TestAwait::result(m_pos->checkShiftStatus());

        QCOMPARE(requestedPaths(), QStringList{"GET /api/pos/shift-status"});
        QCOMPARE(m_pos->isOpen(), isOpen);
        QCOMPARE(m_pos->canManageSession(), canManage);
        QCOMPARE(dumped(m_pos->session()), session);
        QCOMPARE(dumped(m_pos->summary()), summary);
        QCOMPARE(changed.size(), notifications);
        // A failed reply never half-replaces the permission map.
        QVERIFY(m_pos->canSettle());
        const Json &record = *m_pos->lastStatusReply();
        if (!failed) {
            // Without an error the last reply is the body itself, also for a refusal, and nothing
            // is logged.
            QCOMPARE(JsonText::dump(record), JsonText::dump(parsed(body)));
            QVERIFY(output.lines().isEmpty());
            return;
        }
        QStringList keys;
        for (const auto &[key, value] : record.items()) {
            keys << QString::fromStdString(key);
        }
        // On an error the record replaces the body and has these three keys in this order, enough
        // to tell what went wrong, when, and against which address.
        QCOMPARE(keys, (QStringList{"error", "timestamp", "base_url"}));
        const QString error = QString::fromStdString(record["error"].get<std::string>());
        QVERIFY(!error.isEmpty());
        QCOMPARE(output.lines(), QStringList{"Error checking shift: " + error});
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)")
                    .match(QString::fromStdString(record["timestamp"].get<std::string>()))
                    .hasMatch());
        QCOMPARE(QString::fromStdString(record["base_url"].get<std::string>()), m_api->baseUrl());
    }

    void openShift_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("accepted");
        // An empty optional means no message at all, which differs from an empty text. The
        // declaration at the top of the file lets this type be used as a data column.
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<bool>("logged");
        // Success alone decides: the reply says is_open false and can_manage_session false, yet
        // the shift is open and may be managed afterwards. Session and summary are taken from the
        // reply.
        QTest::newRow("accepted, whatever the reply says of open and manage")
            << 200
            << R"({"success":true,"is_open":false,"can_manage_session":false,"session":{"id":4},"summary":{"cash":150.5}})"
            << true << std::optional<QString>() << false;
        // A refusal is an ordinary answer: its message is shown to the cashier but no error is
        // logged.
        QTest::newRow("refused with a message")
            << 200 << R"({"success":false,"message":"Shift already open"})" << false
            << std::optional<QString>("Shift already open") << false;
        QTest::newRow("refused without a message") << 200 << R"({"success":false})" << false << std::optional<QString>() << false;
        // A message in the body is preferred even when the status is an error; the row below falls
        // back to a text with the status number. Both are logged as errors.
        QTest::newRow("error status with a message")
            << 422 << R"({"message":"Opening cash required"})" << false << std::optional<QString>("Opening cash required") << true;
        QTest::newRow("error status without a message")
            << 500 << R"({"error":"boom"})" << false << std::optional<QString>("The server answered with status 500.") << true;
        QTest::newRow("success not a boolean")
            << 200 << R"({"success":1})" << false
            << std::optional<QString>(R"(Exception: The shift reply's "success" is not a boolean.)") << true;
    }
    void openShift()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, accepted);
        QFETCH(std::optional<QString>, message);
        QFETCH(bool, logged);
        // A message left by an earlier attempt is cleared by the next one.
        m_server->enqueue({.body = {{"success", false}, {"message", "stale"}}});
        QVERIFY(!TestAwait::result(m_pos->openShift(1.0)));
        QCOMPARE(m_pos->message(), std::optional<QString>("stale"));
        m_server->clearRequests();
        m_server->enqueue({.status = status, .rawBody = body.toUtf8()});
        OutputCapture output;
        QList<bool> loading;
        connect(m_pos.get(), &PosProvider::loadingChanged, this, [&] { loading << m_pos->isLoading(); });

        QCOMPARE(TestAwait::result(m_pos->openShift(150.5)), accepted);

        QCOMPARE(requestedPaths(), QStringList{"POST /api/pos/open-shift"});
        // The amount goes out as a JSON number, under this one key.
        QCOMPARE(m_server->requests().at(0).body, QByteArray(R"({"opening_cash":150.5})"));
        QCOMPARE(m_pos->message(), message);
        QCOMPARE(m_pos->property("message").toString(), message.value_or(QString()));
        // The flag goes on once and off once whether the opening is accepted, refused or fails.
        QCOMPARE(loading, (QList<bool>{true, false}));
        QCOMPARE(m_pos->isOpen(), accepted);
        QCOMPARE(m_pos->canManageSession(), accepted);
        QCOMPARE(dumped(m_pos->session()), accepted ? QStringLiteral(R"({"id":4})") : QStringLiteral("absent"));
        QCOMPARE(dumped(m_pos->summary()), accepted ? QStringLiteral(R"({"cash":150.5})") : QStringLiteral("absent"));
        // The check for an empty list comes first because first() must not be called on one.
        QCOMPARE(!output.lines().isEmpty() && output.lines().first().startsWith("Error opening shift: "), logged);
    }

    void shiftOpenedOnlyWhenAClosedShiftOpens_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("openings");
        // Before the first status reply the provider does not know the shift to be closed, so
        // finding it open is no opening.
        QTest::newRow("first status reply finds it open") << QStringList{"status open"} << 0;
        QTest::newRow("opened here before any status") << QStringList{"opened here"} << 1;
        QTest::newRow("reported closed, then open") << QStringList{"status closed", "status open"} << 1;
        QTest::newRow("reported open again") << QStringList{"status open", "status open"} << 0;
        // is_open is applied before the bad value stops the reading, so the opening is real and is
        // announced although the reply ends as an error.
        QTest::newRow("reported open with a bad value after is_open")
            << QStringList{"status closed", "status open, bad value"} << 1;
        QTest::newRow("refused status that says open") << QStringList{"status closed", "status refused"} << 0;
        QTest::newRow("failed status request") << QStringList{"status closed", "status error"} << 0;
        QTest::newRow("reported closed, then opened here") << QStringList{"status closed", "opened here"} << 1;
        QTest::newRow("opening refused") << QStringList{"status closed", "opening refused"} << 0;
        // A close made here counts as known closed, so the next status that reports the shift open
        // announces an opening.
        QTest::newRow("closed here, then reported open")
            << QStringList{"status open", "closed here", "status open"} << 1;
    }
    void shiftOpenedOnlyWhenAClosedShiftOpens()
    {
        QFETCH(QStringList, events);
        QFETCH(int, openings);
        // Maps each event name to the reply the server gives for it. The names beginning with
        // "status" go through checkShiftStatus(), and the others through opening or closing the
        // shift.
        const QHash<QString, ScriptedReply> replies{
            {"status open", {.body = {{"success", true}, {"is_open", true}}}},
            {"status closed", {.body = {{"success", true}, {"is_open", false}}}},
            {"status open, bad value", {.body = {{"success", true}, {"is_open", true}, {"can_manage_session", "yes"}}}},
            {"status refused", {.body = {{"success", false}, {"is_open", true}}}},
            {"status error", {.status = 500}},
            {"opened here", {.body = {{"success", true}}}},
            {"opening refused", {.body = {{"success", false}}}},
            {"closed here", {.body = {{"success", true}}}},
        };
        QList<bool> openAtSignal;
        // Records the state seen from inside the signal, so that a listener asking isOpen() at
        // that moment gets the new value.
        connect(m_pos.get(), &PosProvider::shiftOpened, this, [&] { openAtSignal << m_pos->isOpen(); });

        for (const QString &event : events) {
            m_server->enqueue(replies.value(event));
            if (event.startsWith(QLatin1String("status"))) {
                TestAwait::result(m_pos->checkShiftStatus());
            } else if (event == QLatin1String("closed here")) {
                QVERIFY(TestAwait::result(m_pos->closeShift("", 0.0)));
            } else {
                TestAwait::result(m_pos->openShift(10.0));
            }
        }

        // Expects exactly that many entries, all true: with one opening the list must be {true},
        // with none it must be empty.
        QCOMPARE(openAtSignal, QList<bool>(openings, true));
    }

    void closeKeepsTheSummaryAndClearsTheSession()
    {
        // The reply to the opening supplies a session, a summary and a permission map, so the
        // close can be seen to clear the first and keep the other two.
        m_server->enqueue({.body = {{"success", true}, {"session", {{"id", 4}}}, {"summary", {{"cash", 150.5}}},
                                    {"permissions", {{"settle_restaurant_pos", false}}}}});
        QVERIFY(TestAwait::result(m_pos->openShift(150.5)));
        m_server->clearRequests();
        QSignalSpy changed(m_pos.get(), &PosProvider::shiftChanged);
        QSignalSpy loading(m_pos.get(), &PosProvider::loadingChanged);

        QVERIFY(TestAwait::result(m_pos->closeShift("All good", 99.5)));

        QCOMPARE(requestedPaths(), QStringList{"POST /api/pos/close-shift"});
        QCOMPARE(m_server->requests().at(0).body, QByteArray(R"({"closing_cash":99.5,"note":"All good"})"));
        QVERIFY(!m_pos->isOpen());
        QVERIFY(!m_pos->canManageSession());
        QVERIFY(!m_pos->session().has_value());
        // The summary outlives the shift, while the session and the right to manage it are gone.
        // The close reply carries no summary, so this is the one from the opening.
        QCOMPARE(dumped(m_pos->summary()), QStringLiteral(R"({"cash":150.5})"));
        QVERIFY(!m_pos->canSettle());
        QVERIFY(!m_pos->isLoading());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(loading.size(), 2);
    }

    // Whatever a screen left on the customer's display, the closed day shows the welcome; a close
    // the server refused leaves it.
    void closingTheDayShowsTheWelcomeOnTheDisplay_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("refused") << false;
    }
    void closingTheDayShowsTheWelcomeOnTheDisplay()
    {
        QFETCH(bool, closed);
        statusSaysOpen();
        const auto window = openDisplay();
        QVERIFY(window);
        fillCart({"Tea:3.5:1"});
        // The last message before the close, which must still be the last one if the server
        // refuses it.
        const QString shown = cartMessages(*window).last();
        m_server->enqueue(closed ? ScriptedReply{.body = {{"success", true}}}
                                 : ScriptedReply{.status = 409, .body = {{"message", "Count the drawer first"}}});
        OutputCapture output;

        QCOMPARE(TestAwait::result(m_pos->closeShift("", 0.0)), closed);

        // The welcome is the empty cart message, the same one that a finished checkout sends.
        QCOMPARE(cartMessages(*window).last(), closed ? QStringLiteral(R"({"items":[],"total":0.0})") : shown);
    }

    void failedCloseKeepsTheShiftOpen()
    {
        statusSaysOpen();
        m_server->enqueue({.status = 409, .body = {{"message", "Count the drawer first"}}});
        OutputCapture output;

        QVERIFY(!TestAwait::result(m_pos->closeShift("", 0.0)));

        QVERIFY(m_pos->isOpen());
        QCOMPARE(dumped(m_pos->session()), QStringLiteral(R"({"id":1})"));
        // The cashier sees the server's own message, while the log line below names the status
        // code instead.
        QCOMPARE(m_pos->message(), std::optional<QString>("Count the drawer first"));
        QCOMPARE(output.lines(), QStringList{"Error closing shift: The server answered with status 409."});
        QVERIFY(!m_pos->isLoading());
    }
    // Answers that come in another order than their requests: a status request held by the
    // server while something newer happens, then let through.
    void lateStatusAnswersAreDropped_data()
    {
        QTest::addColumn<bool>("openBefore");   // the shift before the held request
        QTest::addColumn<QString>("meanwhile"); // "open", "close" or "status" (a newer status request)
        QTest::addColumn<bool>("heldSays");     // what the late answer says about the shift
        QTest::addColumn<bool>("openAfter");

        QTest::newRow("a status sent before the open lands after it") << false << "open" << false << true;
        QTest::newRow("a status sent before the close lands after it") << true << "close" << true << false;
        QTest::newRow("an older status lands after a newer one") << false << "status" << false << true;
    }
    void lateStatusAnswersAreDropped()
    {
        QFETCH(bool, openBefore);
        QFETCH(QString, meanwhile);
        QFETCH(bool, heldSays);
        QFETCH(bool, openAfter);
        if (openBefore) {
            statusSaysOpen();
        }
        // The held reply has to be queued before the request starts, so that this request takes it
        // and the newer one gets the reply queued after it.
        m_server->enqueue({.body = {{"success", true}, {"is_open", heldSays}, {"can_manage_session", true}},
                           .hold = true});
        auto late = TestAwait::start(m_pos->checkShiftStatus());
        // Waits for one request more than have been seen so far. After statusSaysOpen() one is on
        // record, so the target is two.
        QVERIFY(m_server->waitForRequests(int(m_server->requests().size()) + 1));

        if (meanwhile == QLatin1String("open")) {
            m_server->enqueue({.body = {{"success", true}}});
            QVERIFY(TestAwait::result(m_pos->openShift(100.0)));
        } else if (meanwhile == QLatin1String("close")) {
            m_server->enqueue({.body = {{"success", true}}});
            QVERIFY(TestAwait::result(m_pos->closeShift(QString(), 100.0)));
        } else {
            m_server->enqueue({.body = {{"success", true}, {"is_open", openAfter}}});
            TestAwait::result(m_pos->checkShiftStatus());
        }
        QCOMPARE(m_pos->isOpen(), openAfter);
        // Taken once the newer event is complete, so the late answer can be shown to leave the
        // stored reply alone as well as the shift.
        const QString lastReply = dumped(m_pos->lastStatusReply());
        QSignalSpy changed(m_pos.get(), &PosProvider::shiftChanged);

        m_server->releaseHeldReplies();
        // The late task has to run to its end before the checks; otherwise they could pass just
        // because the answer had not been handled yet.
        QVERIFY(QTest::qWaitFor([&] { return late->done; }, TestWaits::BoundMs));

        QCOMPARE(m_pos->isOpen(), openAfter);
        QCOMPARE(dumped(m_pos->lastStatusReply()), lastReply);
        // A dropped answer is silent too: no listener is told of a change that did not happen.
        QVERIFY(changed.isEmpty());
    }

    // A request sent after the open is newer than it: its answer counts.
    void statusSentAfterAnOpenStillCounts()
    {
        m_server->enqueue({.body = {{"success", true}}});
        QVERIFY(TestAwait::result(m_pos->openShift(100.0)));
        // Sent after the opening was answered, so its is_open false is current news and closes the
        // shift. What makes an answer outdated is when its request was sent, not that an opening
        // took place.
        m_server->enqueue({.body = {{"success", true}, {"is_open", false}}});

        TestAwait::result(m_pos->checkShiftStatus());

        QVERIFY(!m_pos->isOpen());
    }
};

// Runs the tests with a core application and no GUI. They still need its event loop for the
// sockets, the timers and every timed wait.
QTEST_GUILESS_MAIN(TestPosProvider)
#include "test_pos_provider.moc"
