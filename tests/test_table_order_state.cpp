// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "core/json_text.h"
#include "json_compare.h"
#include "loopback_printer.h"
#include "refused_writes.h"
#include "small_disk.h"
#include "core/json_text.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The status answers travel through test data columns, which store their values in QVariant. That
// needs the type declared as a metatype at global scope, ahead of the first addColumn or QFETCH
// that names it.
Q_DECLARE_METATYPE(LoopbackPrinter::StatusAnswers)

namespace {

// Several tests spell the table into their paths as "restaurant/tables/5/save" and the like, and
// expect 5 as the source of a merge. A new value here has to be carried into those literals too,
// and it must differ from 6, the table offered as a target.
constexpr qint64 kTable = 5;

Json category(qint64 id, const char *name)
{
    return {{"id", id}, {"name", name}};
}

// The price is passed as Json and not as a number so that a menu can mix both forms the server may
// use: 12.5 as a number and "9.00" as text.
Json product(qint64 id, const char *name, Json price, qint64 categoryId)
{
    return {{"id", id}, {"name", name}, {"price", std::move(price)}, {"product_category_id", categoryId}};
}

// Keys are the ones a line has in the table's details. The note is null on each line built here,
// so a test that needs a comment adds it through the comment dialog.
Json cartLine(qint64 productId, const char *name, double price, int quantity, bool sent, Json invoiceItemId)
{
    return {{"invoice_item_id", std::move(invoiceItemId)}, {"id", productId}, {"name", name},
            {"price", price}, {"quantity", quantity}, {"sent", sent}, {"note", nullptr}};
}

// The odd entries are deliberate inputs for later tests: a category whose name is blank, a price
// given as text, and a last product priced 0, which makes the screen ask for a price. Tests reach
// that product with products().back(), so it has to stay last. Category 1 holds three products and
// category 2 holds two.
Json menu()
{
    return {{"categories", Json::array({category(1, "Mains"), category(2, "Drinks"), category(3, "   ")})},
            {"products", Json::array({product(10, "Nasi Lemak", 12.5, 1), product(11, "Mee Goreng", "9.00", 1),
                                      product(20, "Teh Tarik", 3.5, 2), product(21, "Lemon Tea", 4, 2),
                                      product(30, "Market Fish", 0, 1)})}};
}

// Without arguments this is an empty table with no open bill: an empty cart and a null
// "invoice_id". The key is present even then, which differs from a reply that leaves it out; the
// reprint tests depend on that difference. The single floor table, id 6, is what
// confirmFirstTarget() ends up choosing.
Json details(Json cart = Json::array(), Json invoiceId = nullptr)
{
    Json data = menu();
    data["cart"] = std::move(cart);
    data["invoice_id"] = std::move(invoiceId);
    data["floor_tables"] = Json::array({{{"id", 6}, {"name", "T6"}, {"status", "available"}}});
    return {{"success", true}, {"data", data}};
}

// The ticket travels as base64 inside the JSON, and the loopback printers record the decoded
// bytes. A test therefore passes "K1" here and expects "K1" among the jobs of the printer that
// listens on the port.
Json printPayload(const char *department, quint16 port, const QByteArray &bytes)
{
    return {{"department", department}, {"ip", "127.0.0.1"}, {"port", port}, {"data_base64", bytes.toBase64().toStdString()}};
}

// The bytes of a ticket under a line put on top of it on this terminal.
QByteArray underLine(const QByteArray &line, const QByteArray &ticket)
{
    // The literals are split because E is a hexadecimal digit: written in one piece, the escape
    // before it would swallow the letter. The explicit length 4 keeps the closing zero byte, at
    // which a plain C string would end: newline, escape, E and zero.
    return QByteArray("\x1b@\x1b" "E\x01") + line + QByteArray("\n\x1b" "E\x00", 4) + ticket;
}

// Takes the first argument of each emission, in the order they came. Comparing the whole list
// therefore also proves that no further notice was shown.
QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &signal : spy) {
        list << signal.at(0).toString();
    }
    return list;
}

// One line as "name xquantity[ sent][ note]" for compact comparisons.
QString describe(const WaiterCartItem &line)
{
    // A line of two with a comment reads "Nasi Lemak x2 [less spicy]", and a sent one "Teh Tarik
    // x3 sent". Price, keys and the queued mark are left out, so a test that cares about those
    // checks them apart.
    QString text = QStringLiteral("%1 x%2").arg(line.name).arg(line.quantity);
    if (line.sent) {
        text += QStringLiteral(" sent");
    }
    if (line.shownNote()) {
        text += QStringLiteral(" [") + *line.shownNote() + QLatin1Char(']');
    }
    return text;
}

// The order of the cart is kept, so comparisons also check where a line stands. New lines come in
// at the top, which is why the expected lists name the product tapped last first.
QStringList describe(const std::vector<WaiterCartItem> &cart)
{
    QStringList list;
    for (const WaiterCartItem &line : cart) {
        list << describe(line);
    }
    return list;
}

} // namespace

// The table order screen's state against a loopback server, a real database and loopback
// printers. The server answers by route; each test scripts what differs.
class TestTableOrderState : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // Built from references to the services in m_app, so it has to be destroyed before them. The
    // declaration order gives that at the end of the object's life, and cleanup() does it by hand
    // after each test.
    std::unique_ptr<RestaurantTableScreenState> m_state;
    // Route ("GET restaurant/tables/5") -> reply; unscripted routes answer {"success": true}.
    QHash<QString, ScriptedReply> m_routes;
    // Read by the server handler at the time of each request, not when the handler is set. A test
    // can change it between two sends and get different tickets for the second.
    Json m_payloads = Json::array();
    // The question before settling never-sent items: each text asked, and the answer given
    // (settling without sending, unless a test says otherwise).
    QStringList m_unsentAsked;
    // Called for each such question while the test waits on its task. A test replaces it after
    // makeState(), which puts the default back.
    std::function<void(UnsentLinesDialogState *)> m_unsentAnswer;

    // Builds a fresh screen on the services already there. init() uses it for each test, and a
    // test may call it again to stand for a screen opened anew: what the database keeps survives,
    // what the old screen held in memory does not. Handlers connected to the old screen are gone
    // and must be connected again.
    void makeState()
    {
        // Short limits keep the tests with a dead printer quick. The wait for a status reply is
        // raised apart from them, because a late reply would turn "out of paper" into a printer
        // that said nothing, and the expected texts would change.
        LocalKitchenPrinterService::Limits limits{std::chrono::seconds(3), std::chrono::seconds(3)};
        // The loopback printers' status replies always count, however slow the machine.
        limits.statusWait = std::chrono::milliseconds(TestWaits::BoundMs);
        m_state = std::make_unique<RestaurantTableScreenState>(*m_app->api, *m_app->pos, *m_app->database, *m_app->restaurantQueue,
                                                               *m_app->display, m_app->navigator, limits);
        m_state->setTableId(kTable);
        m_state->setTableName(QStringLiteral("T5"));
        m_unsentAsked.clear();
        m_unsentAnswer = [](UnsentLinesDialogState *dialog) { dialog->settleWithoutSending(); };
        // Queued, so the dialog is answered from the event loop after the emission has returned
        // and not in the middle of it. The text is recorded before the answer is given, since the
        // answer ends the dialog.
        connect(m_state.get(), &RestaurantTableScreenState::unsentLinesRequested, this,
                [this](UnsentLinesDialogState *dialog) {
                    m_unsentAsked << dialog->text();
                    m_unsentAnswer(dialog);
                },
                Qt::QueuedConnection);
    }

    // A second call for the same route replaces the first reply. Many tests rely on this: they
    // load the table, then script what the next read of it returns. A request already received
    // keeps the reply it was given.
    void route(const QString &route, ScriptedReply reply) { m_routes.insert(route, std::move(reply)); }

    // The path is compared whole, without its "/api/" prefix, so "restaurant/tables/5" does not
    // count requests to "restaurant/tables/5/save". The method is not looked at. The order is that
    // of arrival, which tests use to check which save came first.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_app->server.requests()) {
            if (request.path == QStringLiteral("/api/") + path) {
                found << request;
            }
        }
        return found;
    }

    // Returns when the load has finished, whether it succeeded or fell back to the cached menu.
    // Tests that need a load still in progress start the task themselves and keep it.
    void load() { TestAwait::result(m_state->loadTableDataTask()); }

    // A hold of this table queued before, still waiting for the server.
    void queueEarlierHold()
    {
        // The row orders product 20, while the tests that follow it tap product 10. The product in
        // a recorded save therefore tells whether it was the replay of this row or the new hold.
        // It is put straight into the queue, without passing through the screen.
        Json earlier = Json::object();
        earlier["table_id"] = kTable;
        earlier["items_json"] = R"([{"product_id":20,"quantity":1,"price":3.5,"note":""}])";
        earlier["card_number"] = nullptr;
        earlier["action"] = "save";
        earlier["created_at"] = "2026-12-15T10:00:00.000";
        earlier["sync_status"] = 0;
        TestAwait::result(m_app->restaurantQueue->enqueueRow(earlier));
    }

    // Nothing is awaited: a product with a price is in the cart when the call returns. The product
    // without one needs its dialog answered first, so those tests await addToCart() instead.
    void tap(qint64 productId) { m_state->addProduct(productId); }

    // Rows come oldest first. A row marked as refused is not among them, so an empty result means
    // that nothing waits to be sent, not that the queue's table is empty.
    Rows queuedRows() { return TestAwait::result(m_app->restaurantQueue->pendingRows()); }

    // Answers the dialog of the given type as soon as the state asks for it.
    template<typename Dialog, typename Signal>
    void answerWith(Signal signal, std::function<void(Dialog *)> answer)
    {
        // The dialog type has to be named by the caller, while the signal type is deduced. The
        // connection stays for the life of the screen and answers each later request as well;
        // connecting a second handler for the same signal adds to the first instead of replacing
        // it. Queued delivery lets the emitting code go on to wait before the answer arrives.
        connect(m_state.get(), signal, this, [answer](Dialog *dialog) { answer(dialog); }, Qt::QueuedConnection);
    }

private Q_SLOTS:
    // Each test starts with new services, an empty script and a table without lines. The handler
    // is in place before the screen is made, so no request can meet a server without it.
    void init()
    {
        m_app = std::make_unique<AppServices>();
        m_routes.clear();
        m_payloads = Json::array();
        m_app->server.setHandler([this](const RecordedRequest &request) {
            // Dropping five characters removes "/api/", so that "/api/restaurant/tables/5" with
            // GET becomes the key "GET restaurant/tables/5".
            const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.mid(5);
            // A scripted route comes before the print payloads below. That order lets a test
            // replace the payload reply with a failing or empty one.
            if (m_routes.contains(key)) {
                return m_routes.value(key);
            }
            if (key == QStringLiteral("GET restaurant/tables/%1/kitchen/payloads").arg(kTable)) {
                return ScriptedReply{.body = {{"success", true}, {"print_payloads", m_payloads}}};
            }
            return ScriptedReply{};
        });
        // The default table is scripted like any other route, so a test overrides it with route()
        // before it loads.
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.body = details()});
        makeState();
    }
    void cleanup()
    {
        // The screen goes first because it still refers to the services. In the other order its
        // destructor would run against objects that are already gone.
        m_state.reset();
        m_app.reset();
    }

    // ---- records ----

    void recordsFromJson_data()
    {
        // The start of a row's name selects the record type: names beginning with "product" build
        // a product, the others an order line. A new row has to follow that naming.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // "error" when the record cannot be built
        QTest::newRow("product price as text") << QByteArray(R"({"id":1,"name":"A","price":"12.50","product_category_id":2})")
                                               << "product 1 A 12.5 cat 2";
        QTest::newRow("product price missing") << QByteArray(R"({"id":1,"name":"A"})") << "product 1 A 0 cat none";
        // Two defaults meet here: the missing name becomes an empty text, which leaves two spaces
        // in a row in the expected text, and a price that is no number becomes 0.
        QTest::newRow("product price not numeric") << QByteArray(R"({"id":1,"price":"ask"})") << "product 1  0 cat none";
        // An id of 7.9 is cut to 7 and not rounded to 8. A missing id, in the next row, is an
        // error instead of a default, as a product cannot be ordered without one.
        QTest::newRow("product id fraction cut") << QByteArray(R"({"id":7.9,"name":"A","price":1})") << "product 7 A 1 cat none";
        QTest::newRow("product id missing") << QByteArray(R"({"name":"A","price":1})") << "error";
        QTest::newRow("product category as text") << QByteArray(R"({"id":1,"product_category_id":"2"})") << "error";
        // A quantity of 2.7 is cut to 2, the same way as an id.
        QTest::newRow("line from server") << QByteArray(R"({"invoice_item_id":9,"id":3,"name":"B","price":2,"quantity":2.7,"sent":true,"note":"hot"})")
                                          << "line 9 3 B 2 x2 sent note hot";
        // The number 1 does not count as true, so the line stays unsent. The absent price and
        // quantity become 0, and a null note stays unset instead of turning into an empty text.
        QTest::newRow("line sent only when true") << QByteArray(R"({"id":3,"sent":1,"note":null})") << "line none 3  0 x0 unsent note none";
        QTest::newRow("line invoice item as text") << QByteArray(R"({"invoice_item_id":"9","id":3})") << "error";
    }
    void recordsFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const Json value = Json::parse(json.toStdString());
        // Takes the optional ids of both records; an unset one is written as "none" so that it
        // cannot be mistaken for 0.
        const auto optionalText = [](const auto &value) {
            return value ? QString::number(*value) : QStringLiteral("none");
        };
        QString actual;
        try {
            if (QByteArray(QTest::currentDataTag()).startsWith("product")) {
                const WaiterProduct product = WaiterProduct::fromJson(value);
                actual = QStringLiteral("product %1 %2 %3 cat %4")
                             .arg(product.id)
                             .arg(product.name)
                             .arg(product.price)
                             .arg(optionalText(product.productCategoryId));
            } else {
                const WaiterCartItem line = WaiterCartItem::fromJson(value);
                actual = QStringLiteral("line %1 %2 %3 %4 x%5 %6 note %7")
                             .arg(optionalText(line.invoiceItemId))
                             .arg(line.productId)
                             .arg(line.name)
                             .arg(line.price)
                             .arg(line.quantity)
                             .arg(line.sent ? "sent" : "unsent")
                             .arg(line.note.value_or(QStringLiteral("none")));
            }
        } catch (const AppException &) {
            // Expected rejections arrive as AppException. Another kind of exception is not caught
            // here, so a raw JSON library error would fail the test instead of passing as "error".
            actual = QStringLiteral("error");
        }
        QCOMPARE(actual, expected);
    }

    // Compared as text because a comparison of JSON values may not show the order of the keys. The
    // note is left unset and must come out as null; the lines saved after a tap elsewhere in these
    // tests carry an empty text instead.
    void orderLineKeepsItsKeysInOrderAndNullNote()
    {
        WaiterCartItem line;
        line.productId = 4;
        line.quantity = 2;
        line.price = 12.5;
        QCOMPARE(JsonText::dump(line.toOrderLine()), QStringLiteral(R"({"product_id":4,"quantity":2,"price":12.5,"note":null})"));
    }

    // ---- loading ----

    void loadFillsMenuOrderAndTables()
    {
        // Two sent units at 12.50 give the total of RM 25.00 checked below, so sent lines count
        // towards the order total too.
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable),
              {.body = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 2, true, 91)}), 77)});
        load();
        QVERIFY(!m_state->isLoading());
        QVERIFY(!m_state->hasError());
        QCOMPARE(m_state->categories().size(), 3u);
        QCOMPARE(m_state->products().size(), 5u);
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x2 sent"});
        QCOMPARE(m_state->invoiceId(), std::optional<qint64>(77));
        QCOMPARE(m_state->floorTables().size(), 1u);
        // The category at index 2 is the third one of menu(), whose name is three spaces and whose
        // id is 3.
        QCOMPARE(m_state->orderTotalText(), QStringLiteral("RM 25.00"));
        // A blank category name shows its id.
        QCOMPARE(m_state->categoryModel()->data(m_state->categoryModel()->index(2), WaiterCategoryModel::NameRole).toString(),
                 QStringLiteral("Category 3"));
        // The customer display follows: no window is open, so nothing is sent, and nothing fails.
    }

    // Four different ways for a load to fail, which must all end the same way. Status 201 fails
    // although its body claims success, so the status and the flag are both needed.
    void failedLoadFallsBackToCachedMenuKeepingTheLines_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("status 201 with success") << 201 << QByteArray(R"({"success":true,"data":{}})");
        QTest::newRow("success false") << 200 << QByteArray(R"({"success":false})");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})");
        // One product without an id spoils the whole reply: no part of such a menu is shown, and
        // the cached one is used instead.
        QTest::newRow("a record cannot be built") << 200 << QByteArray(R"({"success":true,"data":{"products":[{"name":"no id"}]}})");
    }
    void failedLoadFallsBackToCachedMenuKeepingTheLines()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The first load stores the menu in the cache, and the tap adds a line that exists nowhere
        // but on the screen. The failed load has to use the first and leave the second alone.
        load();
        tap(10);
        TestAwait::result(m_app->database->insertCategories(Rows{{{"id", 8}, {"name", "Cached"}}}));
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.status = status, .body = Json::parse(body.toStdString())});
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        load();

        QVERIFY(!m_state->hasError());
        QCOMPARE(texts(notices), QStringList{"Offline mode: Using cached menu."});
        // The menu the first load showed was kept beside the category cached before it.
        QCOMPARE(m_state->categories().size(), 4u);
        // The three categories of the first load and the one inserted by hand make four. Counting
        // the inserted one proves that keeping a loaded menu neither removed nor repeated what the
        // cache already had.
        QCOMPARE(std::count_if(m_state->categories().begin(), m_state->categories().end(),
                               [](const WaiterCategory &each) { return each.name == QLatin1String("Cached"); }),
                 1);
        QCOMPARE(m_state->products().size(), 5u);
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
    }

    void noCachedMenuShowsTheOfflineError()
    {
        // No load has succeeded in this test's fresh database, so there is no cached menu to fall
        // back on, and an error takes the place of the notice.
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.status = 503});
        load();
        QVERIFY(!m_state->isLoading());
        QCOMPARE(m_state->errorMessage(), QStringLiteral("Offline: No cached menu found. Please sync while online first."));
    }

    // The first reply is held back and arrives after the second load has finished. Setting the
    // screen from it would bring the old order back over the new one.
    void onlyTheNewestOfOverlappingLoadsSetsTheScreen()
    {
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.body = details(Json::array({cartLine(10, "Old", 1, 1, true, 1)})), .hold = true});
        auto first = m_state->loadTableDataTask();
        // The first request must have reached the server before the route is changed. Otherwise it
        // could receive the reply meant for the second load, and both would show "New".
        QVERIFY(m_app->server.waitForRequests(1));
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.body = details(Json::array({cartLine(10, "New", 1, 1, true, 2)}))});
        load();
        m_app->server.releaseHeldReplies();
        // The older task still has to finish normally; its result is dropped, not its wait.
        TestAwait::result(std::move(first));
        QCOMPARE(describe(m_state->cart()), QStringList{"New x1 sent"});
    }

    // The permissions may arrive after the table: the screen turns to cashier mode then.
    void modeFollowsPermissionsThatArriveLater()
    {
        // The second flag decides the mode here: false leaves the screen in waiter mode and true
        // turns it to cashier mode, without another load of the table.
        m_app->setShift(true, false);
        load();
        QVERIFY(!m_state->cashierMode());
        QCOMPARE(m_state->cardHelperText(), QStringLiteral("Waiter mode: send items to kitchen only."));
        QSignalSpy modeChanges(m_state.get(), &RestaurantTableScreenState::modeChanged);
        m_app->setShift(true, true);
        QVERIFY(!modeChanges.isEmpty());
        QVERIFY(m_state->cashierMode());
        QCOMPARE(m_state->cardHelperText(),
                 QStringLiteral("Cashier mode active: settle/split/merge/transfer available in top-right menu."));
    }

    // ---- menu ----

    void searchStaysInsideTheCategory_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        // An empty query shows the whole open category. The rows below show that spaces around the
        // text and its case are ignored, and that a product of another category is not found even
        // when its name matches, as with "tea" and Lemon Tea.
        QTest::newRow("nothing typed") << "" << QStringList{"Nasi Lemak", "Mee Goreng", "Market Fish"};
        QTest::newRow("part of a name") << "  GOR " << QStringList{"Mee Goreng"};
        QTest::newRow("another category's product") << "tea" << QStringList{};
        QTest::newRow("part of the category's name") << "main" << QStringList{"Nasi Lemak", "Mee Goreng", "Market Fish"};
    }
    void searchStaysInsideTheCategory()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        load();
        // The category is chosen before the text is typed, since choosing one empties the search.
        m_state->selectCategory(1);
        m_state->setSearchQuery(query);
        QStringList shown;
        for (const WaiterProduct &product : m_state->productModel()->rows()) {
            shown << product.name;
        }
        QCOMPARE(shown, names);
    }

    void switchingCategoryEmptiesTheSearch()
    {
        // A query left over from category 1 would hide the products of category 2: none of its
        // names contains "nasi".
        load();
        m_state->selectCategory(1);
        m_state->setSearchQuery(QStringLiteral("nasi"));
        m_state->selectCategory(2);
        QCOMPARE(m_state->searchQuery(), QString());
    }

    // The products beside the categories: a load opens the first category, and a reload keeps
    // the one open while the menu still has it.
    void aCategoryIsAlwaysOpen()
    {
        load();
        QCOMPARE(m_state->selectedCategoryId(), std::optional<qint64>(1));
        QCOMPARE(m_state->productModel()->rows().size(), std::size_t(3));
        m_state->selectCategory(2);
        load();
        QCOMPARE(m_state->selectedCategoryId(), std::optional<qint64>(2));

        // Category 2, which is open at this point, is gone from the new menu while its products
        // remain. The screen has to go back to a category that exists, or it would stay on one
        // that can no longer be picked.
        Json data = menu();
        data["categories"] = Json::array({{{"id", 1}, {"name", "Mains"}}});
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.body = {{"success", true}, {"data", data}}});
        load();
        QCOMPARE(m_state->selectedCategoryId(), std::optional<qint64>(1));
    }

    // ---- order lines ----

    void tapsMergeOnlyIntoPlainUnsentLines()
    {
        // The order starts with a sent line of product 20, so that a later tap on it can show that
        // sent lines take no further units.
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable),
              {.body = details(Json::array({cartLine(20, "Teh Tarik", 3.5, 3, true, 5)}))});
        load();
        tap(10);
        tap(10);
        QCOMPARE(describe(m_state->cart()), (QStringList{"Nasi Lemak x2", "Teh Tarik x3 sent"}));

        // A comment makes the line its own: the next tap starts a new line above it.
        QString commentTitle;
        // The comment is saved with a space on each side and shows up trimmed in the comparison
        // below.
        answerWith<ItemCommentDialogState>(&RestaurantTableScreenState::itemCommentRequested,
                                           [&commentTitle](ItemCommentDialogState *dialog) {
                                               commentTitle = dialog->title();
                                               dialog->save(QStringLiteral(" less spicy "));
                                           });
        // The line is at the front because product 10 was tapped last. Its key is taken just
        // before the call, while that still holds.
        TestAwait::result(m_state->editItemNote(m_state->cart().front().lineKey));
        QCOMPARE(commentTitle, QStringLiteral("Item Comment: Nasi Lemak"));
        tap(10);
        // A product in the order only as a sent line gets a new line; the sent one keeps its quantity.
        tap(20);
        QCOMPARE(describe(m_state->cart()),
                 (QStringList{"Teh Tarik x1", "Nasi Lemak x1", "Nasi Lemak x2 [less spicy]", "Teh Tarik x3 sent"}));
        // The sum runs over all four lines, sent or not: 3.50 + 12.50 + 25.00 + 10.50 = 51.50.
        QCOMPARE(m_state->orderTotalText(), QStringLiteral("RM 51.50"));
    }

    // The back office refuses a line above 9,999 and a comment above 1,000 characters.
    void linesStayWithinWhatTheBackOfficeTakes()
    {
        // Starting at 9,998 leaves room for one unit. The first tap makes 9,999; the second tap
        // and the plus button are each refused, which accounts for two notices and an unchanged
        // line.
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable),
              {.body = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 9998, false, 5)}))});
        load();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        const qint64 line = m_state->cart().front().lineKey;
        tap(10);
        tap(10);
        m_state->changeQuantity(line, +1);
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x9999"});
        QCOMPARE(texts(notices), QStringList(2, "A line can hold at most 9,999."));
        // Going down from the limit still works, so a full line is not locked.
        m_state->changeQuantity(line, -1);
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x9998"});

        // The text is trimmed before it is counted: 1,000 letters with two spaces on each side
        // fit, although that is 1,004 characters. One letter more does not.
        const QString longest(1000, QLatin1Char('a'));
        QVERIFY(ItemCommentDialogState::fits(QStringLiteral("  ") + longest + QStringLiteral("  ")));
        QVERIFY(!ItemCommentDialogState::fits(longest + QLatin1Char('a')));
        // Saving the longer text anyway must not get it onto the line, neither whole nor cut to
        // 1,000, so the description below shows no comment.
        answerWith<ItemCommentDialogState>(&RestaurantTableScreenState::itemCommentRequested,
                                           [longest](ItemCommentDialogState *dialog) { dialog->save(longest + QLatin1Char('a')); });
        TestAwait::result(m_state->editItemNote(line));
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x9998"});
    }

    // The last two columns are checked when the dialog closes; for the rows that stay open they
    // are placeholders.
    void priceEntry_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<double>("enteredPrice");
        QTest::addColumn<int>("enteredQuantity");
        QTest::newRow("price and quantity") << " 8.50 " << "2" << true << 8.5 << 2;
        // A text that is no number falls back to one unit, while a plain "0" is a number and is
        // refused. The price has no such fallback.
        QTest::newRow("quantity not a number counts as 1") << "8" << "two" << true << 8.0 << 1;
        QTest::newRow("empty price stays open") << "" << "1" << false << 0.0 << 0;
        QTest::newRow("zero price stays open") << "0" << "1" << false << 0.0 << 0;
        QTest::newRow("zero quantity stays open") << "5" << "0" << false << 0.0 << 0;
        QTest::newRow("the most a line holds") << "5" << "9999" << true << 5.0 << 9999;
        QTest::newRow("more than a line holds stays open") << "5" << "10000" << false << 0.0 << 0;
    }
    void priceEntry()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(bool, closes);
        QFETCH(double, enteredPrice);
        QFETCH(int, enteredQuantity);
        // The dialog state is used on its own, without the screen or the server, because its rules
        // do not depend on them.
        PriceEntryDialogState dialog(QStringLiteral("Market Fish"));
        QCOMPARE(dialog.add(price, quantity), closes);
        QCOMPARE(dialog.isFinished(), closes);
        // An entry is read after the dialog has closed with one; on the other rows there is
        // nothing to read.
        if (closes) {
            QCOMPARE(dialog.entry()->price, enteredPrice);
            QCOMPARE(dialog.entry()->quantity, enteredQuantity);
        }
    }

    void productWithoutPriceAsksAndNeverMerges()
    {
        load();
        // The first attempt with a price of 0 is turned down and leaves the dialog open, so the
        // same dialog can still take 30 and close. The handler stays connected and answers both of
        // the calls below.
        answerWith<PriceEntryDialogState>(&RestaurantTableScreenState::priceEntryRequested, [](PriceEntryDialogState *dialog) {
            QVERIFY(!dialog->add(QStringLiteral("0"), QStringLiteral("1")));
            dialog->add(QStringLiteral("30"), QStringLiteral("2"));
        });
        TestAwait::result(m_state->addToCart(m_state->products().back()));
        TestAwait::result(m_state->addToCart(m_state->products().back()));
        // Both lines have the same product, price and quantity and still stay apart. Merging by
        // product alone would be wrong here, since each entry may have a price of its own.
        QCOMPARE(describe(m_state->cart()), (QStringList{"Market Fish x2", "Market Fish x2"}));
        QCOMPARE(m_state->cart().front().price, 30.0);
    }

    void cancelledPriceEntryAddsNothing()
    {
        load();
        // Dismissing ends the wait in addToCart() without an entry, and no line with a price of 0
        // may be left behind.
        answerWith<PriceEntryDialogState>(&RestaurantTableScreenState::priceEntryRequested,
                                          [](PriceEntryDialogState *dialog) { dialog->dismiss(); });
        TestAwait::result(m_state->addToCart(m_state->products().back()));
        QVERIFY(m_state->cart().empty());
    }

    // Each line is addressed by its key while lines above it come and go. The position would point
    // at another line after the second tap.
    void lineEditsFollowTheLineNotItsPosition()
    {
        load();
        tap(10);
        tap(20);
        // Tapped first, so it stands at the back once Teh Tarik has been put on top.
        const qint64 nasi = m_state->cart().back().lineKey;
        m_state->changeQuantity(nasi, +1);
        QCOMPARE(describe(m_state->cart()), (QStringList{"Teh Tarik x1", "Nasi Lemak x2"}));
        m_state->removeLine(m_state->cart().front().lineKey);
        // The quantity goes from 2 to 1 and then to 0, and a line that reaches 0 is removed. The
        // calls that follow use its old key.
        m_state->changeQuantity(nasi, -1);
        m_state->changeQuantity(nasi, -1);
        QVERIFY(m_state->cart().empty());
        // A key that is gone does nothing.
        m_state->changeQuantity(nasi, +1);
        m_state->removeLine(nasi);
        QVERIFY(m_state->cart().empty());
    }

    void noteEditLandsOnItsLineAfterTheOrderChanged()
    {
        load();
        tap(10);
        const qint64 nasi = m_state->cart().front().lineKey;
        ItemCommentDialogState *open = nullptr;
        // This connection is direct, unlike those of answerWith(): the pointer is set while
        // editItemNote() runs, and the dialog stays open until the test saves it. That leaves time
        // to change the order in between.
        connect(m_state.get(), &RestaurantTableScreenState::itemCommentRequested, this,
                [&open](ItemCommentDialogState *dialog) { open = dialog; });
        auto editing = m_state->editItemNote(nasi);
        QVERIFY(open);
        tap(20); // a new line above it while the dialog is open
        // The comment must go to the line the dialog was opened for. Using the position from that
        // time, it would land on Teh Tarik, which now stands first.
        open->save(QStringLiteral("no onion"));
        TestAwait::result(std::move(editing));
        QCOMPARE(describe(m_state->cart()), (QStringList{"Teh Tarik x1", "Nasi Lemak x1 [no onion]"}));
    }

    // Three edits are tried and two notices come: the quantity change is ignored without a word,
    // while removing and commenting each say why they do not work.
    void sentLinesCannotBeChanged()
    {
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable),
              {.body = details(Json::array({cartLine(20, "Teh Tarik", 3.5, 3, true, 5)}))});
        load();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        const qint64 sent = m_state->cart().front().lineKey;
        m_state->removeLine(sent);
        m_state->changeQuantity(sent, -1);
        TestAwait::result(m_state->editItemNote(sent));
        QCOMPARE(texts(notices), (QStringList{"Sent items cannot be removed.", "Cannot edit note for sent items."}));
        QCOMPARE(describe(m_state->cart()), QStringList{"Teh Tarik x3 sent"});
    }

    void refreshAsksBeforeDiscardingUnsavedLines()
    {
        load();
        tap(10);
        const int requests = int(m_app->server.requests().size());
        // Answering no must end the refresh before it reaches the server. The unchanged number of
        // requests shows that the table was not even read.
        answerWith<ConfirmationDialogState>(&RestaurantTableScreenState::confirmationRequested,
                                            [](ConfirmationDialogState *dialog) { dialog->answer(false); });
        TestAwait::result(m_state->refreshTask());
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
        QCOMPARE(int(m_app->server.requests().size()), requests);
    }

    // Only this table's refusals; a refused order no longer holds a hold back.
    void refusedOrderOfThisTableIsShownAndHoldsNothingBack()
    {
        // Two refused rows are prepared, one for this table and one for the next. If the refusals
        // were not told apart by table, the text "Elsewhere." could show up on this screen.
        queueEarlierHold();
        const qint64 refused = queuedRows().front().at("id").get<qint64>();
        TestAwait::result(m_app->restaurantQueue->markRefused(refused, QStringLiteral("Product 8 does not exist.")));
        Json other = Json::object();
        other["table_id"] = kTable + 1;
        other["items_json"] = "[]";
        other["action"] = "save";
        const qint64 otherTable = TestAwait::result(m_app->restaurantQueue->enqueueRow(other));
        TestAwait::result(m_app->restaurantQueue->markRefused(otherTable, QStringLiteral("Elsewhere.")));

        load();

        QCOMPARE(m_state->refusalText(), QStringLiteral("An order of this table was refused by the server: Product 8 does not "
                                                        "exist. Retry or discard it from the floor's queued orders."));
        // The single save is the new hold. A refused row that still counted as waiting would be
        // replayed first, or would make the hold queue behind it.
        tap(10);
        TestAwait::result(m_state->holdOrderTask());
        QCOMPARE(requestsTo(QStringLiteral("restaurant/tables/5/save")).size(), 1);
        QVERIFY(queuedRows().empty());
    }

    // ---- kitchen dispatch ----

    void kitchenSendPrintsConfirmsAndReloads()
    {
        // Two printers show that each ticket goes to the address in its own payload. Their ports
        // are known once they exist, so the payloads are built after them.
        LoopbackPrinter kitchen;
        LoopbackPrinter bar;
        m_payloads = Json::array({printPayload("Kitchen", kitchen.port(), "K1"), printPayload("Bar", bar.port(), "B1")});
        load();
        tap(10);
        tap(20);
        tap(20);
        m_state->setCardNumberText(QStringLiteral(" C-77 "));
        QString success;
        // The success message is a dialog that the send waits for, so it has to be dismissed or
        // the task below would not end.
        answerWith<MessageDialogState>(&RestaurantTableScreenState::messageRequested, [&success](MessageDialogState *dialog) {
            success = dialog->text();
            dialog->dismiss();
        });

        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(kitchen.jobs, QList<QByteArray>{"K1"});
        QCOMPARE(bar.jobs, QList<QByteArray>{"B1"});
        // The count is of lines, not units: one Nasi Lemak and two Teh Tarik are 3 units on 2
        // lines. The question before settling counts units instead.
        QCOMPARE(success, QStringLiteral("Done sent. 2 items have been sent to kitchen."));
        const auto saves = requestsTo(QStringLiteral("restaurant/tables/5/save"));
        QCOMPARE(saves.size(), 1);
        // Lines are saved in the order of the screen, the last tapped first, and the two taps on
        // product 20 travel as one line with quantity 2.
        QCOMPARE(saves.front().json()["items"].dump(),
                 R"([{"product_id":20,"quantity":2,"price":3.5,"note":""},{"product_id":10,"quantity":1,"price":12.5,"note":""}])");
        QCOMPARE(saves.front().json()["custom_card_number"], Json("C-77"));
        const auto confirms = requestsTo(QStringLiteral("restaurant/tables/5/kitchen/confirm"));
        QCOMPARE(confirms.size(), 1);
        // One key names the send: its confirmation and its save share it.
        const QByteArray saveKey = saves.front().header("Idempotency-Key");
        QVERIFY(saveKey.endsWith(":save"));
        // Cutting five characters removes ":save" and leaves the key of the whole send. Each step
        // adds its own ending, so the server can recognise a repeated step without taking the
        // confirmation for the save.
        QCOMPARE(confirms.front().header("Idempotency-Key"), saveKey.chopped(5) + ":confirm");
        QVERIFY(queuedRows().empty());
        QVERIFY(!m_state->isSending());
        // The reload brought the server's order (empty in this script).
        QVERIFY(m_state->cart().empty());
    }

    // The step that failed decides what the queue still owes, so a replay never saves or
    // prints twice.
    void failedStepIsQueuedByWhatIsStillOwed_data()
    {
        QTest::addColumn<QString>("failingRoute");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("printed");
        // The action gets shorter as the send gets further. When the save fails, the whole
        // "kitchen" send is owed; once it is saved, "kitchen_only" leaves the save out; once the
        // ticket is printed, "kitchen_confirm" leaves the confirmation alone, and the printer has
        // had its one job.
        QTest::newRow("save refused") << "POST restaurant/tables/5/save" << 200 << QByteArray(R"({"success":false})") << "kitchen" << 0;
        QTest::newRow("save unreachable") << "POST restaurant/tables/5/save" << 503 << QByteArray("{}") << "kitchen" << 0;
        QTest::newRow("no print payloads") << "GET restaurant/tables/5/kitchen/payloads" << 200 << QByteArray(R"({"success":true})")
                                           << "kitchen_only" << 0;
        QTest::newRow("empty print payloads") << "GET restaurant/tables/5/kitchen/payloads" << 200
                                              << QByteArray(R"({"success":true,"print_payloads":[]})") << "kitchen_only" << 0;
        QTest::newRow("confirm failed") << "POST restaurant/tables/5/kitchen/confirm" << 500 << QByteArray("{}")
                                        << "kitchen_confirm" << 1;
    }
    void failedStepIsQueuedByWhatIsStillOwed()
    {
        QFETCH(QString, failingRoute);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, action);
        QFETCH(int, printed);
        LoopbackPrinter kitchen;
        m_payloads = Json::array({printPayload("Kitchen", kitchen.port(), "K1")});
        load();
        tap(10);
        tap(11);
        // A card number of nothing but spaces counts as none, which the queued row shows as null.
        m_state->setCardNumberText(QStringLiteral("   "));
        // Scripted after the load, so the table is read normally and the failure strikes during
        // the send.
        route(failingRoute, {.status = status, .body = Json::parse(body.toStdString())});
        // The replay started after queueing is refused, so the row stays to be looked at.
        route(QStringLiteral("POST restaurant/tables/5/kitchen"), {.status = 503});
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(texts(notices), QStringList{"Offline: Order queued for kitchen. It will sync automatically."});
        // Once the order is safely in the queue its lines count as sent on the screen, so that a
        // second send would not hand them over again.
        QCOMPARE(describe(m_state->cart()), (QStringList{"Mee Goreng x1 sent", "Nasi Lemak x1 sent"}));
        QCOMPARE(int(kitchen.jobs.size()), printed);
        const Rows rows = queuedRows();
        QCOMPARE(rows.size(), 1u);
        const Json &row = rows.front();
        QCOMPARE(QString::fromStdString(row["action"].get<std::string>()), action);
        QCOMPARE(row["table_id"], Json(kTable));
        QCOMPARE(row["card_number"], Json(nullptr));
        // Product 11 has its price as the text "9.00" in the menu and goes out as the number 9.0.
        QCOMPARE(row["items_json"].get<std::string>(),
                 R"([{"product_id":11,"quantity":1,"price":9.0,"note":""},{"product_id":10,"quantity":1,"price":12.5,"note":""}])");
        // The queued row carries the key the online steps sent.
        const auto saves = requestsTo(QStringLiteral("restaurant/tables/5/save"));
        QVERIFY(!saves.isEmpty());
        // Sharing the key matters when the server did take a step but its reply failed: the replay
        // then arrives under a key the server has already seen.
        QCOMPARE(QByteArray::fromStdString(row["idempotency_key"].get<std::string>()) + ":save",
                 saves.front().header("Idempotency-Key"));
        QVERIFY(!m_state->isSending());
    }

    void retryFailedReprintsOnlyWhatFailed()
    {
        LoopbackPrinter kitchen;
        // Keeps the port occupied and refusing until the dialog opens, so that the printer can
        // later come up at the very address named in the payload.
        RefusingPort barPort;
        m_payloads = Json::array({printPayload("Kitchen", kitchen.port(), "K1"), printPayload("Bar", barPort.port(), "B1")});
        load();
        tap(10);
        tap(20);
        tap(11);
        // Declared outside the handler because the printer has to go on listening after the
        // handler returns, while the retry prints.
        std::unique_ptr<LoopbackPrinter> bar;
        QStringList dialogTexts;
        answerWith<KitchenPrinterErrorDialogState>(&RestaurantTableScreenState::printerErrorRequested,
                                                   [&](KitchenPrinterErrorDialogState *dialog) {
                                                       dialogTexts << dialog->text();
                                                       // The port must be given up before the new printer
                                                       // can listen on it, and the printer must listen
                                                       // before the retry starts. Swapping these steps
                                                       // would make the retry fail as well.
                                                       barPort.release();
                                                       bar = std::make_unique<LoopbackPrinter>(barPort.port());
                                                       dialog->retryFailed();
                                                   });
        QString success;
        answerWith<MessageDialogState>(&RestaurantTableScreenState::messageRequested, [&success](MessageDialogState *dialog) {
            success = dialog->text();
            dialog->dismiss();
        });

        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(dialogTexts.size(), 1);
        // The start is compared up to the cause, whose wording for an unreachable printer depends
        // on the system's error text. The advice at the end is checked separately.
        QVERIFY2(dialogTexts.front().startsWith(QStringLiteral("These department printers are unavailable:\n- Bar (127.0.0.1:%1)\n  ").arg(barPort.port())),
                 qPrintable(dialogTexts.front()));
        QVERIFY(!dialogTexts.front().contains(QStringLiteral("Kitchen (")));
        QVERIFY2(dialogTexts.front().endsWith(QStringLiteral(
                     "\n  Make sure the Bar printer is on and on the same network as this till, then tap Retry Failed.")),
                 qPrintable(dialogTexts.front()));
        QVERIFY(bar && bar->isListening());
        // One job for the kitchen shows that the retry left out the department that had already
        // printed. A second K1 would have the dish cooked twice.
        QCOMPARE(kitchen.jobs, QList<QByteArray>{"K1"});
        QCOMPARE(bar->jobs, QList<QByteArray>{"B1"});
        QCOMPARE(requestsTo(QStringLiteral("restaurant/tables/5/kitchen/confirm")).size(), 1);
        QCOMPARE(success, QStringLiteral("Done sent. 3 items have been sent to kitchen."));
    }

    void printerDialogChoices_data()
    {
        // Submitting confirms the order without its ticket. Cancelling and closing the dialog are
        // the same thing: no confirmation, and a notice that the send is paused.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("confirms");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("success");
        QTest::addColumn<bool>("linesStayUnsent");
        QTest::newRow("submit anyway") << "submit" << 1 << ""
                                       << "Done sent. 1 item was submitted. Some kitchen printers were not reachable." << false;
        QTest::newRow("cancel") << "cancel" << 0 << "Kitchen sending paused. Retry once printer is available." << "" << true;
        QTest::newRow("dismissed") << "dismiss" << 0 << "Kitchen sending paused. Retry once printer is available." << "" << true;
    }
    void printerDialogChoices()
    {
        QFETCH(QString, choice);
        QFETCH(int, confirms);
        QFETCH(QString, notice);
        QFETCH(QString, success);
        QFETCH(bool, linesStayUnsent);
        // Nothing listens on this port, so the connection fails and the dialog comes up on each
        // row.
        m_payloads = Json::array({printPayload("Bar", closedLoopbackPort(), "B1")});
        load();
        tap(10);
        // The table as the server keeps it once the send has saved the line.
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable),
              {.body = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 1, false, 91)}), 77)});
        answerWith<KitchenPrinterErrorDialogState>(&RestaurantTableScreenState::printerErrorRequested,
                                                   [choice](KitchenPrinterErrorDialogState *dialog) {
                                                       if (choice == QLatin1String("submit")) {
                                                           dialog->submitAnyway();
                                                       } else if (choice == QLatin1String("cancel")) {
                                                           dialog->cancel();
                                                       } else {
                                                           dialog->dismiss();
                                                       }
                                                   });
        QString successText;
        answerWith<MessageDialogState>(&RestaurantTableScreenState::messageRequested, [&successText](MessageDialogState *dialog) {
            successText = dialog->text();
            dialog->dismiss();
        });
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(requestsTo(QStringLiteral("restaurant/tables/5/kitchen/confirm")).size(), confirms);
        QCOMPARE(texts(notices), notice.isEmpty() ? QStringList{} : QStringList{notice});
        QCOMPARE(successText, success);
        // None of the choices queues anything. A pause is the cashier's decision, not a failed
        // step, and a queued row would send the order behind their back.
        QVERIFY(queuedRows().empty());
        // After a pause the line comes back from the server as saved but unsent, so it can be sent
        // again. The lines left after submitting are not compared.
        if (linesStayUnsent) {
            QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
        }
        QVERIFY(!m_state->isSending());
    }

    // The screen disappears while its send is waiting for an answer to the dialog. The task must
    // still come to an end, treat the missing answer as a cancel, and not touch the destroyed
    // screen.
    void closingTheScreenDuringThePrinterDialogCancels()
    {
        m_payloads = Json::array({printPayload("Bar", closedLoopbackPort(), "B1")});
        load();
        tap(10);
        QSignalSpy asked(m_state.get(), &RestaurantTableScreenState::printerErrorRequested);
        // Kept and not awaited, since it cannot finish before the dialog is answered or the screen
        // is gone.
        auto sending = m_state->saveAndSendToKitchen();
        QTRY_COMPARE(asked.size(), 1); // emitted at once when the database answers before the action waits
        m_state.reset();
        TestAwait::result(std::move(sending));
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/kitchen/confirm")).isEmpty());
        QVERIFY(queuedRows().empty());
    }

    // A printer that says what is wrong gets no byte of its ticket, and one off the local
    // network no connection (0.0.0.0 would reach this machine); the dialog names the cause.
    void printerCauseIsNamedAndItsTicketKeptBack_data()
    {
        // The answers column sets what the kitchen printer reports when it is asked for its
        // status; the address column overrides where its ticket is sent.
        QTest::addColumn<LoopbackPrinter::StatusAnswers>("answers");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("advice");
        QTest::newRow("paper out") << LoopbackPrinter::StatusAnswers::paperOut() << "127.0.0.1" << "Kitchen: out of paper"
                                   << "Load paper in the Kitchen printer, then tap Retry Failed.";
        QTest::newRow("cover open") << LoopbackPrinter::StatusAnswers::coverOpen() << "127.0.0.1" << "Kitchen: cover open"
                                    << "Close the cover of the Kitchen printer, then tap Retry Failed.";
        // This printer would report ready, so the address alone must be the reason for keeping the
        // ticket back.
        QTest::newRow("off the local network")
            << LoopbackPrinter::StatusAnswers::ready() << "0.0.0.0"
            << "Not printed: 0.0.0.0 is not on the local network; a printer elsewhere must be listed under "
               "printers/allowed_hosts in settings.ini."
            << "Tap Retry Failed, or Submit Anyway to send the order without this ticket.";
    }
    void printerCauseIsNamedAndItsTicketKeptBack()
    {
        QFETCH(LoopbackPrinter::StatusAnswers, answers);
        QFETCH(QString, ip);
        QFETCH(QString, cause);
        QFETCH(QString, advice);
        LoopbackPrinter kitchen(0, answers);
        LoopbackPrinter bar;
        Json kitchenPayload = printPayload("Kitchen", kitchen.port(), "K1");
        // Replaced after the payload is built, because printPayload() always uses the loopback
        // address. The port stays that of the listening printer, so a connection that should not
        // happen would be recorded.
        kitchenPayload["ip"] = ip.toStdString();
        m_payloads = Json::array({kitchenPayload, printPayload("Bar", bar.port(), "B1")});
        load();
        tap(10);
        QStringList dialogTexts;
        answerWith<KitchenPrinterErrorDialogState>(&RestaurantTableScreenState::printerErrorRequested,
                                                   [&](KitchenPrinterErrorDialogState *dialog) {
                                                       dialogTexts << dialog->text();
                                                       // No backup printer is set in this test, so the
                                                       // dialog must not offer one.
                                                       QVERIFY(!dialog->isBackupOffered());
                                                       dialog->cancel();
                                                   });

        TestAwait::result(m_state->saveAndSendToKitchen());

        // The whole text is compared, with a single entry in the list: the bar printed and must
        // not be named. One dialog is expected, since it is cancelled at once.
        QCOMPARE(dialogTexts,
                 QStringList{QStringLiteral("These department printers are unavailable:\n- Kitchen (%1:%2)\n  %3\n  %4")
                                 .arg(ip)
                                 .arg(kitchen.port())
                                 .arg(cause, advice)});
        // A printer asked its status took a connection without a job.
        QTRY_COMPARE(kitchen.jobs, ip == "0.0.0.0" ? QList<QByteArray>{} : QList<QByteArray>{QByteArray()});
        QTRY_COMPARE(bar.jobs, QList<QByteArray>{"B1"});
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/kitchen/confirm")).isEmpty());
    }

    void paperLowPrintsAndSaysSo()
    {
        // Low paper is a warning and not a failure: the ticket prints, no printer dialog is
        // needed, and the order is confirmed as usual with a notice beside it.
        LoopbackPrinter kitchen(0, LoopbackPrinter::StatusAnswers::paperLow());
        LoopbackPrinter bar;
        m_payloads = Json::array({printPayload("Kitchen", kitchen.port(), "K1"), printPayload("Bar", bar.port(), "B1")});
        load();
        tap(10);
        QString success;
        answerWith<MessageDialogState>(&RestaurantTableScreenState::messageRequested, [&success](MessageDialogState *dialog) {
            success = dialog->text();
            dialog->dismiss();
        });
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(texts(notices), QStringList{"Kitchen: paper low"});
        QCOMPARE(success, QStringLiteral("Done sent. 1 item has been sent to kitchen."));
        QTRY_COMPARE(kitchen.jobs, QList<QByteArray>{"K1"});
    }

    void printerAdviceFollowsTheCause_data()
    {
        // The status is passed as a plain int, which a data column takes without a metatype
        // declaration, and is turned back into the enum in the test.
        QTest::addColumn<int>("status"); // PrinterStatus
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("advice");
        QTest::newRow("no answer") << int(PrinterStatus::Unknown) << true
                                   << "Make sure the Kitchen printer is on and on the same network as this till, then tap Retry Failed.";
        QTest::newRow("out of paper") << int(PrinterStatus::PaperOut) << true
                                      << "Load paper in the Kitchen printer, then tap Retry Failed.";
        QTest::newRow("fault") << int(PrinterStatus::Error) << true
                               << "Check the Kitchen printer for jammed paper or a fault, then tap Retry Failed.";
        // The status is Unknown here as in the first row; the flag for sent makes the difference.
        // The printer was never tried, so advice about its power or network would mislead.
        QTest::newRow("ticket unreadable") << int(PrinterStatus::Unknown) << false
                                           << "Tap Retry Failed, or Submit Anyway to send the order without this ticket.";
    }
    void printerAdviceFollowsTheCause()
    {
        QFETCH(int, status);
        QFETCH(bool, sent);
        QFETCH(QString, advice);
        // Filled by hand, without a printer, because the advice depends on these three fields
        // alone in the cases tested.
        LocalKitchenPrintResult failed;
        failed.department = QStringLiteral("Kitchen");
        failed.status = PrinterStatus(status);
        failed.sent = sent;
        QCOMPARE(KitchenPrinterErrorDialogState::adviceFor(failed), advice);
        // Network advice only when the printer was tried and said nothing.
        QCOMPARE(KitchenPrinterErrorDialogState::textFor({failed}).contains(QStringLiteral("network")),
                 sent && failed.status == PrinterStatus::Unknown);
    }

    // "Print on backup" sends the failed department's ticket to its backup printer, under a
    // line naming the department; a backup that fails too is not offered again.
    void failedTicketPrintsOnItsDepartmentsBackup_data()
    {
        // When the backup is the kitchen's own printer, the notice names it by department instead
        // of by address, as the staff know it by that name.
        QTest::addColumn<bool>("backupPrints");
        QTest::addColumn<bool>("onKitchen"); // the backup is the order's own Kitchen printer
        QTest::addColumn<QString>("where"); // the notice after the backup printed
        QTest::newRow("backup prints") << true << false << "Printed on the backup printer at 127.0.0.1: take it to the Bar.";
        QTest::newRow("backup is the kitchen's") << true << true << "Printed on the Kitchen printer: take it to the Bar.";
        QTest::newRow("backup fails too") << false << false << "";
    }
    void failedTicketPrintsOnItsDepartmentsBackup()
    {
        QFETCH(bool, backupPrints);
        QFETCH(bool, onKitchen);
        QFETCH(QString, where);
        LoopbackPrinter kitchen;
        // An open cover makes the backup refuse its ticket after the connection is made, so the
        // failure comes from the printer's own report.
        LoopbackPrinter counter(0, backupPrints ? LoopbackPrinter::StatusAnswers::ready()
                                                : LoopbackPrinter::StatusAnswers::coverOpen());
        // A reference, not a copy: the jobs and the port looked at later are those of the printer
        // that was really used.
        LoopbackPrinter &backup = onKitchen ? kitchen : counter;
        const quint16 barPort = closedLoopbackPort();
        BackupPrinters backups;
        // Entered as "bar" while the payload says "Bar", so the backup must be found whatever the
        // case of the department's name.
        backups.add(QStringLiteral("bar"), {QStringLiteral("127.0.0.1"), backup.port()});
        m_state->kitchen().setBackupPrinters(backups);
        m_payloads = Json::array({printPayload("Kitchen", kitchen.port(), "K1"), printPayload("Bar", barPort, "B1")});
        load();
        tap(10);
        QStringList dialogTexts;
        QList<bool> offered;
        // Takes the backup when it is offered and otherwise submits without the ticket. If the
        // offer came back after a failed backup, this handler would choose it again and again.
        answerWith<KitchenPrinterErrorDialogState>(&RestaurantTableScreenState::printerErrorRequested,
                                                   [&](KitchenPrinterErrorDialogState *dialog) {
                                                       dialogTexts << dialog->text();
                                                       offered << dialog->isBackupOffered();
                                                       if (dialog->isBackupOffered()) {
                                                           dialog->printOnBackup();
                                                       } else {
                                                           dialog->submitAnyway();
                                                       }
                                                   });
        QString success;
        answerWith<MessageDialogState>(&RestaurantTableScreenState::messageRequested, [&success](MessageDialogState *dialog) {
            success = dialog->text();
            dialog->dismiss();
        });

        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->saveAndSendToKitchen());

        // One dialog when the backup prints; two when it fails, the second without the offer.
        QCOMPARE(offered, backupPrints ? QList<bool>{true} : (QList<bool>{true, false}));
        QVERIFY(dialogTexts.front().contains(QStringLiteral("- Bar (127.0.0.1:%1)").arg(barPort)));
        QCOMPARE(texts(notices).filter(QStringLiteral("Printed on")), where.isEmpty() ? QStringList{} : QStringList{where});
        if (onKitchen) {
            // The kitchen's printer first gets its own ticket and then the bar's, which carries a
            // line on top so that nobody takes it for a kitchen order.
            QTRY_COMPARE(kitchen.jobs, (QList<QByteArray>{"K1", underLine("Meant for: Bar", "B1")}));
        } else {
            QTRY_COMPARE(kitchen.jobs, QList<QByteArray>{"K1"});
        }
        if (backupPrints) {
            if (!onKitchen) {
                QTRY_COMPARE(counter.jobs, QList<QByteArray>{underLine("Meant for: Bar", "B1")});
            }
            QCOMPARE(success, QStringLiteral("Done sent. 1 item has been sent to kitchen."));
        } else {
            // After the failed backup the dialog names the backup's port and its cause, not the
            // bar's own printer, since the backup is the one that was tried last.
            QVERIFY(dialogTexts.back().contains(QStringLiteral("- Bar (127.0.0.1:%1)\n  Bar: cover open").arg(counter.port())));
            // The backup was asked for its status and then got no ticket, which leaves one empty
            // job.
            QTRY_COMPARE(counter.jobs, QList<QByteArray>{QByteArray()});
            QCOMPARE(success, QStringLiteral("Done sent. 1 item was submitted. Some kitchen printers were not reachable."));
        }
        // On each row the order is confirmed once, however many attempts the ticket took.
        QCOMPARE(requestsTo(QStringLiteral("restaurant/tables/5/kitchen/confirm")).size(), 1);
    }

    // The order has a line, but it has already been sent. Both actions must stop before the
    // network, which the unchanged number of requests shows.
    void onlyUnsentLinesGoAndOnlyWhenThereAreSome()
    {
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable),
              {.body = details(Json::array({cartLine(20, "Teh Tarik", 3.5, 3, true, 5)}))});
        load();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        const int requests = int(m_app->server.requests().size());
        TestAwait::result(m_state->saveAndSendToKitchen());
        TestAwait::result(m_state->holdOrderTask());
        QCOMPARE(texts(notices), (QStringList{"No new items to send.", "No new items to hold."}));
        QCOMPARE(int(m_app->server.requests().size()), requests);
    }

    void editsWaitWhileASendRuns()
    {
        load();
        tap(10);
        // The held reply keeps the hold running for as long as the test needs, and its status of
        // 503 then ends it.
        route(QStringLiteral("POST restaurant/tables/5/save"), {.status = 503, .hold = true});
        auto holding = m_state->holdOrderTask();
        QVERIFY(m_app->server.waitForRequests(int(m_app->server.requests().size()) + 1));
        QVERIFY(m_state->isSending());
        // The key is valid, so the edits below are turned away because of the running hold and not
        // because the line is unknown.
        const qint64 line = m_state->cart().front().lineKey;
        tap(20);
        m_state->changeQuantity(line, +1);
        m_state->removeLine(line);
        TestAwait::result(m_state->saveAndSendToKitchen()); // a second start does nothing
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
        // A single save shows that the kitchen send started in the meantime neither ran nor waited
        // to run later.
        QCOMPARE(requestsTo(QStringLiteral("restaurant/tables/5/save")).size(), 1);
        m_app->server.releaseHeldReplies();
        TestAwait::result(std::move(holding));
        QVERIFY(!m_state->isSending());
    }

    // ---- hold ----

    void holdSavesAndReloads()
    {
        load();
        tap(10);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        // Changed between the load and the hold, so that the reload afterwards finds the line as
        // the server stores it. The id 40 on the screen then proves that the reload took place.
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable),
              {.body = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 1, false, 40)}), 9)});
        TestAwait::result(m_state->holdOrderTask());
        QCOMPARE(texts(notices), QStringList{"Order held successfully."});
        QCOMPARE(m_state->cart().front().invoiceItemId, std::optional<qint64>(40));
        QVERIFY(queuedRows().empty());
    }

    // The hold is saved but the reload after it fails: its new lines stay on the screen, held,
    // and a second hold has nothing new (handing them over again would add them twice now that
    // saves are merged onto the table).
    void savedLinesAreNotHandedOverAgainWhenTheReloadFails()
    {
        load();
        tap(10);
        // The save still succeeds by the default reply, while each further read of the table
        // fails. Nothing but the mark on the line itself can stop the second hold.
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.status = 503});
        TestAwait::result(m_app->database->insertCategories(Rows{{{"id", 1}, {"name", "Mains"}}}));
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->holdOrderTask());
        TestAwait::result(m_state->holdOrderTask());

        // The first and last notices are compared, because the one about the cached menu comes
        // between them.
        QCOMPARE(texts(notices).first(), QStringLiteral("Order held successfully."));
        QCOMPARE(texts(notices).last(), QStringLiteral("No new items to hold."));
        QCOMPARE(requestsTo(QStringLiteral("restaurant/tables/5/save")).size(), 1);
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
        // A saved line belongs to the bill on the server. Editing this copy, which has not been
        // read again, would change something the server does not know of.
        QVERIFY(!m_state->cart().front().isEditable());
        QVERIFY(queuedRows().empty());
    }

    // A queued hold's new lines stay on the screen as queued: a second hold has nothing new,
    // since queuing them again would add them twice when the rows are merged onto the table.
    void unreachableHoldQueuesTheNewLinesOnce()
    {
        load();
        tap(10);
        // Saving and reading both fail, as they would with no connection at all. The order goes
        // into the queue, and its lines stay on the screen with no help from a reload.
        route(QStringLiteral("POST restaurant/tables/5/save"), {.status = 503});
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.status = 503});
        TestAwait::result(m_app->database->insertCategories(Rows{{{"id", 1}, {"name", "Mains"}}}));
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->holdOrderTask());
        TestAwait::result(m_state->holdOrderTask());

        // The order of these notices shows the steps: the hold is queued, the reload falls back to
        // the cached menu, and the second hold finds nothing new.
        QCOMPARE(texts(notices), (QStringList{"Offline: Order held locally. It will sync automatically.",
                                              "Offline mode: Using cached menu.", "No new items to hold."}));
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
        QVERIFY(m_state->cart().front().queued);
        // The mark "(queued)" tells the waiter why the line can no longer be edited.
        QCOMPARE(m_state->cartModel()->data(m_state->cartModel()->index(0), WaiterCartModel::DetailRole).toString(),
                 QStringLiteral("RM 12.50 x 1 (queued)"));
        const Rows rows = queuedRows();
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0]["action"], Json("save"));
        QCOMPARE(rows[0]["items_json"], Json(R"([{"product_id":10,"quantity":1,"price":12.5,"note":""}])"));

        // Queued lines are not this screen's to change.
        const qint64 line = m_state->cart().front().lineKey;
        m_state->changeQuantity(line, +1);
        m_state->removeLine(line);
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
    }

    // An order the server does not take and the till cannot store is never shown as taken:
    // the hold or send says it is NOT saved, and its lines stay on the screen, unsent and
    // editable, for another try. Nothing is queued.
    void orderThatCannotBeStoredIsNotShownAsTaken_data()
    {
        // Each kind of write failure is tried with both actions, since the hold and the kitchen
        // send must behave alike when the till cannot store the order.
        QTest::addColumn<bool>("kitchen");
        QTest::addColumn<bool>("diskFull"); // else the database refuses writes as a read-only disk does
        QTest::addColumn<QString>("notice");
        const QString full = "This order is not saved: the till's disk is full. Free space or call your installer.";
        const QString readOnly = "This order is not saved: the till cannot write its data folder. Call your installer.";
        QTest::newRow("hold, disk full") << false << true << full;
        QTest::newRow("kitchen send, disk full") << true << true << full;
        QTest::newRow("hold, read-only") << false << false << readOnly;
        QTest::newRow("kitchen send, read-only") << true << false << readOnly;
    }
    void orderThatCannotBeStoredIsNotShownAsTaken()
    {
        QFETCH(bool, kitchen);
        QFETCH(bool, diskFull);
        QFETCH(QString, notice);
        // Mounted before the database is first opened, so that its file lives on the small disk.
        std::unique_ptr<SmallDisk> disk;
        if (diskFull) {
            disk = std::make_unique<SmallDisk>(m_app->dataDir.path(), 512);
            if (!disk->mounted()) {
                // Where the small disk cannot be mounted, the rows for a full disk are skipped
                // with the reason, and the read-only rows still run.
                QSKIP(qPrintable(SmallDisk::whyNot()));
            }
        }
        // The load comes before the writes are blocked, because it has to store the menu that the
        // cached fallback may need.
        load();
        tap(10);
        route(QStringLiteral("POST restaurant/tables/5/save"), {.status = 503});
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.status = 503});
        if (diskFull) {
            QVERIFY(disk->fill());
        } else {
            QVERIFY(refuseWrites(*m_app->database));
        }
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(kitchen ? m_state->saveAndSendToKitchen() : m_state->holdOrderTask());

        // Exactly one notice: neither "held locally" nor "queued for kitchen" may appear beside
        // it, as that would tell the waiter the order is taken care of.
        QCOMPARE(texts(notices), QStringList{notice});
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
        // The line must be as it was before the attempt. Marked as queued it could not be held
        // again, and the order would be lost without anyone noticing.
        QVERIFY(!m_state->cart().front().queued);
        QVERIFY(m_state->cart().front().isEditable());
        QCOMPARE(m_state->cartModel()->data(m_state->cartModel()->index(0), WaiterCartModel::DetailRole).toString(),
                 QStringLiteral("RM 12.50 x 1"));
        if (disk) {
            disk->makeRoom();
        }
        QVERIFY(queuedRows().empty());
        // The small disk is a local of this test and goes away when the function returns, before
        // cleanup() runs. The screen and the database, whose file is on that disk, are therefore
        // closed here first.
        m_state.reset();
        m_app.reset();
    }

    // A row of this table still queued goes first; when it cannot, the new hold queues
    // behind it instead of reaching the server before it.
    void holdQueuesBehindThisTablesPendingRows()
    {
        // The table is loaded before the earlier row is queued, and the save route fails before
        // the hold starts, so the replay of that row cannot succeed.
        load();
        queueEarlierHold();
        route(QStringLiteral("POST restaurant/tables/5/save"), {.status = 503});
        tap(10);

        TestAwait::result(m_state->holdOrderTask());

        // Only the earlier row's replay reached the server.
        const auto saves = requestsTo(QStringLiteral("restaurant/tables/5/save"));
        QVERIFY(!saves.isEmpty());
        // Each save that arrived carries product 20. A save with product 10 would mean that the
        // newer hold overtook the older one.
        for (const RecordedRequest &save : saves) {
            QCOMPARE(save.json()["items"][0]["product_id"], Json(20));
        }
        const Rows rows = queuedRows();
        QCOMPARE(rows.size(), 2u);
        // The new hold is the second row, so a later replay keeps the order in which the waiter
        // worked.
        QCOMPARE(rows[1]["items_json"], Json(R"([{"product_id":10,"quantity":1,"price":12.5,"note":""}])"));
    }

    // The counterpart of the test before: the earlier row is taken by the server, so the hold
    // follows online at once. The first save carries product 20, the second product 10, and
    // nothing is left in the queue.
    void deliveredEarlierRowsLetTheHoldGoOnline()
    {
        load();
        queueEarlierHold();
        tap(10);

        TestAwait::result(m_state->holdOrderTask());

        const auto saves = requestsTo(QStringLiteral("restaurant/tables/5/save"));
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves[0].json()["items"][0]["product_id"], Json(20));
        QCOMPARE(saves[1].json()["items"][0]["product_id"], Json(10));
        QVERIFY(queuedRows().empty());
    }

    // ---- bill actions ----

private:
    // Built from kTable, unlike the paths spelled out with 5 in the tests. Both are initialised
    // with the object and keep their values for all of its tests.
    const QString kDetailsRoute = QStringLiteral("GET restaurant/tables/%1").arg(kTable);
    const QString kCheckoutRoute = QStringLiteral("POST restaurant/tables/%1/checkout").arg(kTable);

    // A table with an open bill: lines already sent to the kitchen, nothing unsent.
    void loadOpenBill()
    {
        // The total is 2 x 12.50 + 3 x 3.50 = 35.50, which the tender and display tests count on.
        // The route stays scripted after the load, so later reads see the same bill until a test
        // changes it.
        route(kDetailsRoute, {.body = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 2, true, 55),
                                                         cartLine(20, "Teh Tarik", 3.5, 3, true, 56)}),
                                            77)});
        load();
    }

    // The table screen on top of the floor, as a tile leaves it.
    void openOnNavigator() { m_app->navigator.push(QStringLiteral("/restaurant/table"), {}); }
    bool screenClosed() const { return m_app->navigator.currentRoute() == QStringLiteral("/"); }

    // Counts reads of the table's details alone; saves, splits and payloads have longer paths.
    // Tests take the number before an action and compare the difference, so earlier loads do not
    // matter.
    int detailLoads() const { return int(requestsTo(QStringLiteral("restaurant/tables/%1").arg(kTable)).size()); }

    // The fields are filled before the dialog is settled, and without a function it is settled
    // with what it opened with. The function is copied into the handler, so a lambda that captures
    // locals by reference needs them to live as long as the settlement.
    void settleWhenAsked(std::function<void(SettleDialogState *)> fill = {})
    {
        answerWith<SettleDialogState>(&RestaurantTableScreenState::settleRequested, [fill](SettleDialogState *dialog) {
            if (fill) {
                fill(dialog);
            }
            dialog->settle();
        });
    }

    // Index 0 is table 6 with the default floor tables. Selecting is a step of its own, since the
    // dialog opens with nothing picked.
    void confirmFirstTarget()
    {
        answerWith<TargetTableDialogState>(&RestaurantTableScreenState::targetTableRequested,
                                           [](TargetTableDialogState *dialog) {
                                               dialog->select(0);
                                               dialog->confirm();
                                           });
    }

    // The display receives its cart as a JSON text inside the argument, so each entry has to be
    // parsed again before its fields can be read. Calls other than "syncCart" are left out.
    static QStringList displayedCarts(const FakeSecondaryWindow &window)
    {
        QStringList carts;
        for (const auto &[name, argument] : window.calls) {
            if (name == QLatin1String("syncCart")) {
                carts << QString::fromStdString(argument.get<std::string>());
            }
        }
        return carts;
    }

private Q_SLOTS:
    // An empty table is turned away before the dialog opens, and the busy state must be cleared on
    // this early way out too.
    void settleNeedsAnOpenOrder()
    {
        load();
        QSignalSpy asked(m_state.get(), &RestaurantTableScreenState::settleRequested);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        TestAwait::result(m_state->settleBill());
        QCOMPARE(texts(notices), QStringList{"No active order to settle."});
        QCOMPARE(asked.size(), 0);
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/checkout")).isEmpty());
        QVERIFY(!m_state->isProcessing());
    }

    void settleSavesUnsentLinesThenChecksOutPrintsTheReceiptAndCloses()
    {
        LoopbackPrinter receipts;
        load();
        tap(10);
        tap(10);
        // The order as the server holds it once saved, beside a line sent before.
        route(kDetailsRoute, {.body = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 2, false, 91),
                                                         cartLine(20, "Teh Tarik", 3.5, 1, true, 90)}),
                                            77)});
        // The receipt is part of the checkout reply, so it needs no further request.
        route(kCheckoutRoute, {.body = {{"success", true},
                                        {"message", "Paid."},
                                        {"receipt_payload", printPayload("Receipt", receipts.port(), "R1")}}});
        // The entry that closes after the payment, as checked at the end.
        openOnNavigator();
        QString openingTender;
        // The tender is read before anything is changed, so it shows what the dialog opened with.
        // Index 1 stands for card in the first list and for percentage in the second, as the
        // checkout request below shows.
        settleWhenAsked([&openingTender](SettleDialogState *dialog) {
            openingTender = dialog->tenderText();
            dialog->setPaymentMethodIndex(1);
            dialog->setDiscountTypeIndex(1);
            dialog->setDiscountText(QStringLiteral("10"));
            dialog->setTenderText(QStringLiteral("30"));
        });
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        QSignalSpy paid(m_state.get(), &RestaurantTableScreenState::paid);

        TestAwait::result(m_state->settleBill());

        // The two units are on one line, and the question still says 2 items: it counts units.
        QCOMPARE(m_unsentAsked, QStringList{"2 items were never sent to the kitchen"});
        const auto saves = requestsTo(QStringLiteral("restaurant/tables/5/save"));
        QCOMPARE(saves.size(), 1);
        QCOMPARE(JsonText::dump(saves[0].json()["items"]),
                 QStringLiteral(R"([{"product_id":10,"quantity":2,"price":12.5,"note":""}])"));
        // The tender starts at the total after the save's reload.
        QCOMPARE(openingTender, QStringLiteral("28.50"));
        const auto checkouts = requestsTo(QStringLiteral("restaurant/tables/5/checkout"));
        QCOMPARE(checkouts.size(), 1);
        const Json settlement = checkouts[0].json();
        // The body keeps its keys in the order they were put in, and the payment method has to
        // come first.
        QCOMPARE(JsonText::dump(Json(settlement.items().begin().key())), QStringLiteral("\"payment_method\""));
        QCOMPARE(settlement["payment_method"], Json("card"));
        QCOMPARE(settlement["discount_type"], Json("percentage"));
        QCOMPARE(settlement["discount_amount"].get<double>(), 10.0);
        // Ten per cent of 28.50 is 2.85, which leaves 25.65. The request carries the 10 as typed,
        // along with the total worked out from it.
        QCOMPARE(settlement["grand_total"].get<double>(), 25.65);
        QCOMPARE(settlement["tender_amount"].get<double>(), 30.0);
        QTRY_COMPARE(receipts.jobs, QList<QByteArray>{"R1"});
        QCOMPARE(texts(notices), QStringList{"Paid."});
        // Tendered RM 30.00 for RM 25.65.
        QCOMPARE(paid.size(), 1);
        // The signal hands on the server's message and the change, 30.00 - 25.65 = 4.35, already
        // formatted for display.
        QCOMPARE(paid[0], (QVariantList{QStringLiteral("Paid."), QStringLiteral("RM 4.35")}));
        QVERIFY(screenClosed());
    }

    // A refusal inside a 200 reply is shown with "Exception: " before the message, or with a fixed
    // text when the server gave none. An error status shows the server's message by itself.
    void settleStopsWhenTheAutoSaveFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"message":"Table is locked"})")
                                 << "Auto-save failed: Exception: Table is locked";
        QTest::newRow("refused without a message")
            << 200 << QByteArray(R"({"success":false})")
            << "Auto-save failed: Exception: Failed to auto-save order before settlement";
        QTest::newRow("error reply") << 503 << QByteArray(R"({"success":false,"message":"Database busy"})")
                                     << "Auto-save failed: Database busy";
    }
    void settleStopsWhenTheAutoSaveFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        load();
        // The unsent line is what makes a save necessary before the bill can be settled.
        tap(10);
        route(QStringLiteral("POST restaurant/tables/5/save"), {.status = status, .body = Json::parse(body.toStdString())});
        QSignalSpy asked(m_state.get(), &RestaurantTableScreenState::settleRequested);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->settleBill());

        QCOMPARE(texts(notices), QStringList{notice});
        // The dialog must not open after a failed save. Its total would include a line the server
        // does not have, and the checkout would settle another amount.
        QCOMPARE(asked.size(), 0);
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/checkout")).isEmpty());
        // Online only: nothing is queued, and the line stays for another try.
        QVERIFY(queuedRows().empty());
        QCOMPARE(describe(m_state->cart()), QStringList{"Nasi Lemak x1"});
        QVERIFY(!m_state->isProcessing());
    }

    // Lines queued offline and replayed after the bill was closed would open a new, unpaid one.
    void billActionsWaitForThisTablesQueuedOrders_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("settle") << "settle";
        QTest::newRow("split") << "split";
        QTest::newRow("merge") << "merge";
        QTest::newRow("transfer") << "transfer";
    }
    void billActionsWaitForThisTablesQueuedOrders()
    {
        QFETCH(QString, action);
        loadOpenBill();
        queueEarlierHold();
        // The actions first try to deliver the queued row. This reply keeps it in the queue, so
        // they have to stop.
        route(QStringLiteral("POST restaurant/tables/5/save"), {.status = 503, .body = {{"success", false}}});
        // Ready for the actions that ask for a table, so that a missing answer cannot be what
        // stops them.
        confirmFirstTarget();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        QSignalSpy settling(m_state.get(), &RestaurantTableScreenState::settleRequested);
        QSignalSpy splitting(m_state.get(), &RestaurantTableScreenState::splitRequested);

        // This call gives back no task to wait for, which is why the test watches the busy state
        // instead.
        m_state->chooseCashierAction(action);

        QTRY_VERIFY(!m_state->isProcessing());
        QCOMPARE(texts(notices),
                 QStringList{"Orders of this table are still queued for the server. Try again once they are sent."});
        QCOMPARE(settling.size() + splitting.size(), 0);
        QCOMPARE(queuedRows().size(), 1u);
        // None of the four requests may go out, including those for the merge and the transfer,
        // whose paths do not contain the table.
        for (const char *path : {"checkout", "split"}) {
            QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/") + QLatin1String(path)).isEmpty());
        }
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/merge")).isEmpty());
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/transfer")).isEmpty());
    }

    void failedCheckoutKeepsTheScreen_data()
    {
        // The last column tells a refusal apart from an unknown outcome. After a refusal the bill
        // is known to be open, so no further read is needed.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("replyLost");
        QTest::addColumn<QString>("notice"); // empty: the HTTP client's own text
        QTest::addColumn<bool>("reloads");
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"message":"Shift is closed"})") << false
                                 << "Exception: Shift is closed" << false;
        QTest::newRow("refused without a message") << 200 << QByteArray(R"({"success":false})") << false
                                                   << "Exception: Failed to settle bill" << false;
        QTest::newRow("error reply") << 422 << QByteArray(R"({"success":false,"message":"Tender too low"})") << false
                                     << "Tender too low" << false;
        // The server may have settled: the order is read again before Settle is offered.
        QTest::newRow("reply lost") << 200 << QByteArray("{}") << true << "" << true;
    }
    void failedCheckoutKeepsTheScreen()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, replyLost);
        QFETCH(QString, notice);
        QFETCH(bool, reloads);
        loadOpenBill();
        openOnNavigator();
        // With dropConnection set, the server closes the connection instead of replying, and the
        // status and body of that row play no part.
        route(kCheckoutRoute, {.status = status, .body = Json::parse(body.toStdString()), .dropConnection = replyLost});
        settleWhenAsked();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        const int loadsBefore = detailLoads();

        TestAwait::result(m_state->settleBill());

        QCOMPARE(notices.size(), 1);
        if (!notice.isEmpty()) {
            QCOMPARE(texts(notices).front(), notice);
        } else {
            // The wording for a lost connection comes from the HTTP client, so the test asks for
            // some text and not for a certain one.
            QVERIFY(!texts(notices).front().isEmpty());
        }
        // One read before the dialog, and one more when the outcome is unknown.
        QCOMPARE(detailLoads() - loadsBefore, reloads ? 2 : 1);
        QVERIFY(!screenClosed());
        // Both lines stay, so the cashier can try the payment again from the same screen.
        QCOMPARE(m_state->cart().size(), 2u);
        QVERIFY(!m_state->isProcessing());
    }

    void settledBillWhoseReceiptDidNotPrintSaysSo()
    {
        loadOpenBill();
        openOnNavigator();
        // The reply has no message, which brings up the built-in "Bill settled." as the first
        // notice.
        route(kCheckoutRoute, {.body = {{"success", true},
                                        {"receipt_payload", printPayload("Receipt", closedLoopbackPort(), "R1")}}});
        settleWhenAsked();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->settleBill());

        const QStringList shown = texts(notices);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], QStringLiteral("Bill settled."));
        QVERIFY2(shown[1].startsWith(QStringLiteral("Bill settled, but the receipt did not print: ")), qPrintable(shown[1]));
        // The payment is done, so the screen closes although the receipt failed. Staying open
        // would invite a second payment for the same bill.
        QVERIFY(screenClosed());
    }

    void settledReceiptTellsWhatItsPrinterSaid_data()
    {
        QTest::addColumn<LoopbackPrinter::StatusAnswers>("answers");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QByteArray>("printed");
        // A printer without paper gets no receipt, and one that is low on paper prints it and adds
        // a warning. In both cases the bill is settled.
        QTest::newRow("paper out") << LoopbackPrinter::StatusAnswers::paperOut()
                                   << "Bill settled, but the receipt did not print: Receipt: out of paper" << QByteArray();
        QTest::newRow("paper low") << LoopbackPrinter::StatusAnswers::paperLow() << "Receipt: paper low" << QByteArray("R1");
    }
    void settledReceiptTellsWhatItsPrinterSaid()
    {
        QFETCH(LoopbackPrinter::StatusAnswers, answers);
        QFETCH(QString, notice);
        QFETCH(QByteArray, printed);
        LoopbackPrinter receipts(0, answers);
        loadOpenBill();
        openOnNavigator();
        route(kCheckoutRoute, {.body = {{"success", true}, {"receipt_payload", printPayload("Receipt", receipts.port(), "R1")}}});
        settleWhenAsked();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->settleBill());

        QCOMPARE(texts(notices), (QStringList{"Bill settled.", notice}));
        // The empty value of the paper-out row matches the empty job left by a connection that was
        // made just to ask for the status.
        QTRY_COMPARE(receipts.jobs, QList<QByteArray>{printed});
        QVERIFY(screenClosed());
    }

    // The last send's tickets come again under "REPRINT", until the table is settled.
    void lastKitchenTicketsReprintMarkedUntilSettled()
    {
        LoopbackPrinter kitchen;
        LoopbackPrinter bar;
        m_payloads = Json::array({printPayload("Kitchen", kitchen.port(), "K1"), printPayload("Bar", bar.port(), "B1")});
        load();
        answerWith<MessageDialogState>(&RestaurantTableScreenState::messageRequested,
                                       [](MessageDialogState *dialog) { dialog->dismiss(); });
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        // Tried before anything was sent, when there is nothing kept for this table.
        TestAwait::result(m_state->kitchen().reprintLastTickets());
        QCOMPARE(texts(notices), QStringList{"No kitchen ticket of this table to reprint."});
        // The bill the first save opens.
        route(kDetailsRoute, {.body = details(Json::array(), 77)});
        tap(10);
        TestAwait::result(m_state->saveAndSendToKitchen());
        // The second send has a ticket for the kitchen alone. It replaces the tickets kept from
        // the first, which is why the bar gets no reprint below.
        m_payloads = Json::array({printPayload("Kitchen", kitchen.port(), "K2")});
        tap(11);
        TestAwait::result(m_state->saveAndSendToKitchen());
        // The bill as the server holds it now.
        loadOpenBill();
        notices.clear();

        TestAwait::result(m_state->kitchen().reprintLastTickets());

        QCOMPARE(texts(notices), QStringList{"Kitchen tickets reprinted."});
        // The third job is K2 under its heading; K1 does not come again.
        QTRY_COMPARE(kitchen.jobs, (QList<QByteArray>{"K1", "K2", underLine("REPRINT", "K2")}));
        QCOMPARE(bar.jobs, QList<QByteArray>{"B1"});
        QVERIFY(!m_state->isProcessing());
        // Kept on this terminal, not asked of the server.
        QCOMPARE(requestsTo(QStringLiteral("restaurant/tables/5/kitchen/payloads")).size(), 2);

        loadOpenBill();
        openOnNavigator();
        settleWhenAsked();
        TestAwait::result(m_state->settleBill());
        QVERIFY(screenClosed());
        // A new screen on the same database, so the tickets must be gone from storage and not just
        // from the old screen's memory. The server is still scripted to show bill 77 open, so the
        // check of the bill is not what stops this reprint.
        makeState();
        loadOpenBill();
        QSignalSpy later(m_state.get(), &RestaurantTableScreenState::notice);
        TestAwait::result(m_state->kitchen().reprintLastTickets());
        QCOMPARE(texts(later), QStringList{"No kitchen ticket of this table to reprint."});
        QCOMPARE(kitchen.jobs.size(), 3);
    }

    // Settled on another terminal: the empty table's tickets were another party's.
    void closedTablesTicketsAreNotReprinted()
    {
        LoopbackPrinter kitchen;
        const Json tickets = Json::array({printPayload("Kitchen", kitchen.port(), "K1")});
        // Written straight into the database for bill 77, while the server's default table has no
        // bill. This is the state left behind when another terminal settles.
        TestAwait::result(m_app->database->keepKitchenTickets(kTable, tickets, 77));
        load();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->kitchen().reprintLastTickets());

        QCOMPARE(texts(notices), QStringList{"These tickets were for a bill that is closed or moved: nothing was reprinted."});
        // The tickets are also dropped, so the next party's reprint does not run into them. The
        // check repeats until the list is empty, as the removal may finish after the notice.
        QTRY_COMPARE(TestAwait::result(m_app->database->getKitchenTickets(kTable)).payloads, Json::array());
        QVERIFY(kitchen.jobs.isEmpty());
        QVERIFY(!m_state->isProcessing());
    }

    // The kept tickets come again only for the bill the server holds open on the table now,
    // read when the reprint is asked for; a server that names no bill is trusted as before.
    void reprintChecksTheBillTheTicketsWereFor_data()
    {
        // The first columns set what was kept and what the server answers; the last two tell
        // printing and keeping apart. Tickets are dropped when their bill is closed or unknown,
        // and kept when the server's answer could not be used, so that a later try can succeed.
        QTest::addColumn<qint64>("keptBill"); // 0: kept without one
        QTest::addColumn<int>("detailsStatus");
        QTest::addColumn<QByteArray>("invoice"); // the details' "invoice_id"; "absent" for none at all
        QTest::addColumn<bool>("linesOpen");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("keptAfter");
        const QString closed = QStringLiteral("These tickets were for a bill that is closed or moved: nothing was reprinted.");
        QTest::newRow("same bill") << qint64(77) << 200 << QByteArray("77") << true << true
                                   << "Kitchen tickets reprinted." << true;
        QTest::newRow("another bill") << qint64(77) << 200 << QByteArray("78") << true << false << closed << false;
        QTest::newRow("no bill now") << qint64(77) << 200 << QByteArray("null") << false << false << closed << false;
        // The server has an open bill, but nothing ties the tickets to it, so they are not printed
        // on the chance that they match.
        QTest::newRow("kept without a bill")
            << qint64(0) << 200 << QByteArray("77") << true << false
            << "These tickets were kept without their bill and cannot be checked: nothing was reprinted." << false;
        QTest::newRow("server not answering")
            << qint64(77) << 503 << QByteArray("77") << true << false
            << "The table's open bill could not be read from the server, so these tickets cannot be checked: "
               "nothing was reprinted."
            << true;
        // The id arrives as text with the right digits and still does not count. It is treated
        // like a failed read, not like a different bill, so the tickets stay.
        QTest::newRow("bill not a number") << qint64(77) << 200 << QByteArray("\"77\"") << true << false
                                           << "The table's open bill could not be read from the server, so "
                                              "these tickets cannot be checked: nothing was reprinted."
                                           << true;
        // With no id from the server to compare, open lines on the table decide: tickets print
        // when there are some, and in the next row are dropped when the table is empty, even
        // though those were kept with a bill.
        QTest::newRow("server naming no bill, lines open")
            << qint64(0) << 200 << QByteArray("absent") << true << true << "Kitchen tickets reprinted." << true;
        QTest::newRow("server naming no bill, table empty")
            << qint64(77) << 200 << QByteArray("absent") << false << false
            << "No kitchen ticket of this table to reprint." << false;
    }
    void reprintChecksTheBillTheTicketsWereFor()
    {
        QFETCH(qint64, keptBill);
        QFETCH(int, detailsStatus);
        QFETCH(QByteArray, invoice);
        QFETCH(bool, linesOpen);
        QFETCH(bool, printed);
        QFETCH(QString, notice);
        QFETCH(bool, keptAfter);
        LoopbackPrinter kitchen;
        const Json tickets = Json::array({printPayload("Kitchen", kitchen.port(), "K1")});
        // The 0 of the data row is turned into no bill at all, since the database takes an
        // optional and 0 would be stored as a bill's id.
        TestAwait::result(m_app->database->keepKitchenTickets(
            kTable, tickets, keptBill ? std::optional<qint64>(keptBill) : std::nullopt));
        // The screen as it was loaded: the bill the tickets were for, or the table as it is now.
        Json shown = details(linesOpen ? Json::array({cartLine(10, "Nasi Lemak", 12.5, 2, true, 55)}) : Json::array(),
                             invoice == "absent" ? Json(nullptr) : Json::parse(invoice.toStdString()));
        if (invoice == "absent") {
            // Removing the key is not the same as setting it to null. Null says that the table has
            // no open bill; a missing key says that the server does not tell.
            shown["data"].erase("invoice_id");
        }
        route(kDetailsRoute, {.body = shown});
        load();
        // Changed after the load, so that the screen itself is up to date and the failure hits the
        // read made for the reprint.
        route(kDetailsRoute, {.status = detailsStatus, .body = shown});
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->kitchen().reprintLastTickets());

        QCOMPARE(texts(notices), QStringList{notice});
        if (printed) {
            QTRY_COMPARE(kitchen.jobs, QList<QByteArray>{underLine("REPRINT", "K1")});
        }
        QTRY_COMPARE(TestAwait::result(m_app->database->getKitchenTickets(kTable)).payloads,
                     keptAfter ? tickets : Json::array());
        // Checked after the waits above, so a ticket printed by mistake has had some time to
        // arrive.
        QCOMPARE(kitchen.jobs.size(), printed ? 1 : 0);
        QVERIFY(!m_state->isProcessing());
    }

    void settleAsksFirstWhenItemsNeverWentToTheKitchen_data()
    {
        // Units are counted over held and newly tapped lines together: 2 held and 1 tapped give 3.
        // A single unit gets its own wording, and with nothing unsent the question is left out.
        QTest::addColumn<QList<int>>("heldQuantities"); // lines of the loaded bill not sent
        QTest::addColumn<int>("tapsAdded");
        QTest::addColumn<QString>("question"); // empty: not asked
        QTest::newRow("all cooked") << QList<int>{} << 0 << QString();
        QTest::newRow("one tapped") << QList<int>{} << 1 << "1 item was never sent to the kitchen";
        QTest::newRow("held and tapped") << QList<int>{2} << 1 << "3 items were never sent to the kitchen";
    }
    void settleAsksFirstWhenItemsNeverWentToTheKitchen()
    {
        QFETCH(QList<int>, heldQuantities);
        QFETCH(int, tapsAdded);
        QFETCH(QString, question);
        // One sent line is on the bill in each row, so the bill is never empty and the sent unit
        // must not be counted in the question.
        Json lines = Json::array({cartLine(20, "Teh Tarik", 3.5, 1, true, 56)});
        for (const int quantity : heldQuantities) {
            lines.push_back(cartLine(10, "Nasi Lemak", 12.5, quantity, false, 55));
        }
        route(kDetailsRoute, {.body = details(lines, 77)});
        load();
        for (int tap = 0; tap < tapsAdded; ++tap) {
            // The loop variable hides the method of the same name, hence the explicit object.
            this->tap(10);
        }
        // Dismissing replaces the default answer from makeState(). The whole settlement then has
        // to stop, not just the question.
        m_unsentAnswer = [](UnsentLinesDialogState *dialog) { dialog->dismiss(); };
        QSignalSpy settling(m_state.get(), &RestaurantTableScreenState::settleRequested);
        answerWith<SettleDialogState>(&RestaurantTableScreenState::settleRequested,
                                      [](SettleDialogState *dialog) { dialog->dismiss(); });

        TestAwait::result(m_state->settleBill());

        QCOMPARE(m_unsentAsked, question.isEmpty() ? QStringList{} : QStringList{question});
        // Cancelled: nothing saved, nothing settled; not asked: the settlement goes on.
        QCOMPARE(settling.size(), question.isEmpty() ? 1 : 0);
        if (!question.isEmpty()) {
            QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/save")).isEmpty());
        }
        QVERIFY(!m_state->isProcessing());
    }

    void theDisplayShowsTheChangeAfterSettlingAndTheWelcomeAfterLeaving_data()
    {
        QTest::addColumn<bool>("settle");
        QTest::newRow("settled") << true;
        QTest::newRow("left unpaid") << false;
    }
    void theDisplayShowsTheChangeAfterSettlingAndTheWelcomeAfterLeaving()
    {
        QFETCH(bool, settle);
        loadOpenBill();
        // Opened after the bill is loaded, so there is a window to receive the carts. The fake
        // window records each call made to it.
        TestAwait::result(m_app->display->toggleCustomerDisplay());
        const auto window = m_app->windowHost.lastWindow();
        QVERIFY(window);
        if (settle) {
            route(kCheckoutRoute, {.body = {{"success", true}, {"message", "Paid."}}});
            openOnNavigator();
            settleWhenAsked([](SettleDialogState *dialog) { dialog->setTenderText(QStringLiteral("40")); });
            TestAwait::result(m_state->settleBill());
            QVERIFY(screenClosed());
        }

        // Leaving the screen is what sends the last cart. After a payment it carries the tender
        // and the change, and without one it is the plain empty order.
        m_state.reset();

        const Json last = Json::parse(displayedCarts(*window).last().toStdString());
        QCOMPARE(last["items"], Json::array());
        QCOMPARE(last["total"].get<double>(), 0.0);
        // RM 40.00 for the bill of RM 35.50.
        QCOMPARE(last.value("change", 0.0), settle ? 4.5 : 0.0);
        QCOMPARE(last.value("tendered", 0.0), settle ? 40.0 : 0.0);
    }

    void cancelledSettleSendsNothingAndTheDisplayKeepsTheLastFigures()
    {
        loadOpenBill();
        TestAwait::result(m_app->display->toggleCustomerDisplay());
        const auto window = m_app->windowHost.lastWindow();
        QVERIFY(window);
        // The discount is typed twice so that each change reaches the display, first one above the
        // total and then a normal one.
        answerWith<SettleDialogState>(&RestaurantTableScreenState::settleRequested, [](SettleDialogState *dialog) {
            dialog->setDiscountText(QStringLiteral("60"));
            dialog->setDiscountText(QStringLiteral("5"));
            dialog->dismiss();
        });
        // Counted before settling starts, so the carts from the load and from opening the display
        // are left out of the comparison.
        const qsizetype before = displayedCarts(*window).size();

        TestAwait::result(m_state->settleBill());

        // The first is the order as read again before the dialog opened.
        const QStringList carts = displayedCarts(*window).mid(before + 1);
        QCOMPARE(carts.size(), 3);
        const auto figures = [](const QString &cart) {
            const Json message = Json::parse(cart.toStdString());
            return QStringLiteral("D %1 G %2 A %3 C %4")
                .arg(message["discount"].get<double>())
                .arg(message["grandTotal"].get<double>())
                .arg(message["tendered"].get<double>())
                .arg(message["change"].get<double>());
        };
        // Opening figures; a fixed discount above the total of 35.50 leaves a grand total of 0,
        // which the display shows as the order total; then 5 off.
        QCOMPARE(figures(carts[0]), QStringLiteral("D 0 G 35.5 A 35.5 C 0"));
        // The discount of 60 is cut to the total of 35.5. Nothing is left to pay, so the whole
        // 35.5 tendered comes back as change.
        QCOMPARE(figures(carts[1]), QStringLiteral("D 35.5 G 35.5 A 35.5 C 35.5"));
        // With 5 off, 30.5 remains to be paid, and 35.5 - 30.5 = 5 is the change. The tender keeps
        // its opening value while the discount changes.
        QCOMPARE(figures(carts[2]), QStringLiteral("D 5 G 30.5 A 35.5 C 5"));
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/checkout")).isEmpty());
        QVERIFY(!m_state->isProcessing());
    }

    void billActionsShareOneBusyGate()
    {
        loadOpenBill();
        QSignalSpy asked(m_state.get(), &RestaurantTableScreenState::settleRequested);
        QSignalSpy picked(m_state.get(), &RestaurantTableScreenState::targetTableRequested);
        // Left running with its dialog open, which keeps the bill action busy while the others are
        // tried.
        auto settling = m_state->settleBill();
        QTRY_COMPARE(asked.size(), 1); // emitted at once when the database answers before the action waits
        QVERIFY(m_state->isProcessing());
        // Settling again is in the list as well: an action must not start a second time over
        // itself.
        for (const char *action : {"settle", "split", "merge", "transfer", "print_receipt"}) {
            m_state->chooseCashierAction(QString::fromLatin1(action));
        }
        // Lines added now would be lost when the settled screen closes.
        tap(10);
        // Gives work that one of these calls may have queued a chance to run, so that the checks
        // below do not pass merely because nothing had happened yet.
        QCoreApplication::processEvents();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(picked.size(), 0);
        QCOMPARE(m_state->cart().size(), 2u);
        // The recorded signal still holds the pointer to the open dialog. Dismissing it is the way
        // to end the settlement, which would otherwise wait on.
        asked.front().at(0).value<SettleDialogState *>()->dismiss();
        TestAwait::result(std::move(settling));
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/receipt-payload")).isEmpty());
        QVERIFY(!m_state->isProcessing());
    }

    // A reload gives every line a new key: the running step would no longer find its lines.
    void refreshWaitsForASendOrABillAction_data()
    {
        QTest::addColumn<QString>("running");
        QTest::newRow("hold") << "hold";
        QTest::newRow("settle") << "settle";
    }
    void refreshWaitsForASendOrABillAction()
    {
        QFETCH(QString, running);
        loadOpenBill();
        // An unsent line gives both steps something to save, and the held reply to that save keeps
        // either of them running.
        tap(20);
        route(QStringLiteral("POST restaurant/tables/5/save"), {.status = 503, .hold = true});
        QSignalSpy asked(m_state.get(), &RestaurantTableScreenState::settleRequested);
        const int requests = int(m_app->server.requests().size());
        auto step = running == QLatin1String("hold") ? m_state->holdOrderTask() : m_state->settleBill();
        QVERIFY(m_app->server.waitForRequests(requests + 1));
        const int loadsBefore = detailLoads();
        // A copy, because the keys from before the refresh are needed for the comparison after it.
        const std::vector<WaiterCartItem> shown = m_state->cart();

        TestAwait::result(m_state->refreshTask());

        QCOMPARE(detailLoads(), loadsBefore);
        QCOMPARE(m_state->cart().front().lineKey, shown.front().lineKey);
        m_app->server.releaseHeldReplies();
        TestAwait::result(std::move(step));
        // The held reply is a 503, so the settlement ends at its save and never gets to its
        // dialog. The hold does not ask for one in the first place.
        QCOMPARE(asked.size(), 0);
        QVERIFY(!m_state->isSending());
        QVERIFY(!m_state->isProcessing());
    }

    // With nothing unsent, the dialog still opens on what the server holds now.
    void settleAndSplitReadTheTableAgainFirst_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("detailsStatus");
        QTest::addColumn<QStringList>("dialogShows");
        QTest::addColumn<QStringList>("notices");
        // Another terminal added a Lemon Tea (line 57) after this screen read the table.
        QTest::newRow("settle") << "settle" << 200 << QStringList{"40.00"} << QStringList{};
        QTest::newRow("split") << "split" << 200
                               << QStringList{"Nasi Lemak (max 2)", "Teh Tarik (max 3)", "Lemon Tea (max 1)"}
                               << QStringList{};
        // Without a fresh read there is no dialog at all, even though the lines are still on the
        // screen: the cached menu says nothing about the bill.
        QTest::newRow("settle, table unreadable")
            << "settle" << 503 << QStringList{}
            << QStringList{"Offline mode: Using cached menu.", "The table could not be read from the server. Try again."};
    }
    void settleAndSplitReadTheTableAgainFirst()
    {
        QFETCH(QString, action);
        QFETCH(int, detailsStatus);
        QFETCH(QStringList, dialogShows);
        QFETCH(QStringList, notices);
        loadOpenBill();
        // Scripted after the first load, so the screen shows two lines and the server has three.
        route(kDetailsRoute, {.status = detailsStatus,
                              .body = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 2, true, 55),
                                                           cartLine(20, "Teh Tarik", 3.5, 3, true, 56),
                                                           cartLine(21, "Lemon Tea", 4.5, 1, true, 57)}),
                                              77)});
        confirmFirstTarget();
        QStringList shown;
        // Both kinds of dialog write into the same list, so a row also shows that the other one
        // did not open.
        answerWith<SettleDialogState>(&RestaurantTableScreenState::settleRequested, [&shown](SettleDialogState *dialog) {
            shown << dialog->tenderText();
            dialog->dismiss();
        });
        answerWith<SplitDialogState>(&RestaurantTableScreenState::splitRequested, [&shown](SplitDialogState *dialog) {
            for (int row = 0; row < dialog->rows()->rowCount(); ++row) {
                // The role just after Qt::UserRole carries the label of a row, with the most units
                // that can be moved.
                shown << dialog->rows()->index(row).data(Qt::UserRole + 1).toString();
            }
            dialog->dismiss();
        });
        QSignalSpy noticed(m_state.get(), &RestaurantTableScreenState::notice);

        m_state->chooseCashierAction(action);

        QTRY_VERIFY(!m_state->isProcessing());
        QCOMPARE(shown, dialogShows);
        QCOMPARE(texts(noticed), notices);
    }

    void receiptReprint_data()
    {
        // A refusal and a missing payload get the same text, and an error status shows the
        // server's own message after "Print failed: ".
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("printer"); // "up", "down" or "none" (no payload in the reply)
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("notice"); // "Print failed: " alone: followed by the printer's error
        QTest::newRow("printed") << 200 << "up" << true << "Printing receipt...";
        QTest::newRow("printer unreachable") << 200 << "down" << true << "Print failed: ";
        QTest::newRow("refused") << 200 << "up" << false << "Failed to get receipt payload.";
        QTest::newRow("no payload") << 200 << "none" << true << "Failed to get receipt payload.";
        QTest::newRow("error reply") << 404 << "none" << false << "Print failed: No open bill";
    }
    void receiptReprint()
    {
        QFETCH(int, status);
        QFETCH(QString, printer);
        QFETCH(bool, success);
        QFETCH(QString, notice);
        LoopbackPrinter receipts;
        // Message and flag are in each reply, whatever the row, and the payload is null unless the
        // row has a printer.
        Json reply = {{"success", success}, {"message", "No open bill"}, {"receipt_payload", nullptr}};
        if (printer != QLatin1String("none")) {
            reply["receipt_payload"] =
                printPayload("Receipt", printer == QLatin1String("up") ? receipts.port() : closedLoopbackPort(), "R1");
        }
        route(QStringLiteral("GET restaurant/tables/5/receipt-payload"), {.status = status, .body = reply});
        loadOpenBill();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->printReceiptTask());

        QCOMPARE(notices.size(), 1);
        QVERIFY2(texts(notices).front().startsWith(notice), qPrintable(texts(notices).front()));
        // An expected text that ends in a space stands for a beginning, and something has to
        // follow it. The other notices may match as they are.
        QVERIFY(texts(notices).front().size() > notice.size() || !notice.endsWith(QLatin1Char(' ')));
        if (notice == QLatin1String("Printing receipt...")) {
            QTRY_COMPARE(receipts.jobs, QList<QByteArray>{"R1"});
        }
        QVERIFY(!m_state->isProcessing());
    }

    void targetTableIsAnotherTableChosenById()
    {
        Json data = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 1, true, 55)}), 77);
        // The list holds this table itself, which must not be offered, and the id 6 twice under
        // two names.
        data["data"]["floor_tables"] = Json::array({{{"id", 5}, {"name", "T5"}, {"status", "occupied"}},
                                                    {{"id", 6}, {"name", "T6"}, {"status", "available"}},
                                                    {{"id", 7}, {"name", "Patio"}, {"status", "occupied"}},
                                                    {{"id", 6}, {"name", "T6 (old name)"}, {"status", "available"}}});
        route(kDetailsRoute, {.body = data});
        load();
        QStringList entries;
        int preselected = -1;
        answerWith<TargetTableDialogState>(&RestaurantTableScreenState::targetTableRequested,
                                           [&](TargetTableDialogState *dialog) {
                                               entries = dialog->entries();
                                               preselected = dialog->selectedIndex();
                                               QCOMPARE(dialog->title(), QStringLiteral("Merge With Table"));
                                               // The repeated id stands for its first table.
                                               dialog->select(2);
                                               dialog->confirm();
                                           });
        const auto chosen = TestAwait::result(m_state->pickTargetTableTask(QStringLiteral("Merge With Table")));
        QCOMPARE(entries, (QStringList{"T6 (available)", "Patio (occupied)", "T6 (old name) (available)"}));
        // None picked for the cashier.
        QCOMPARE(preselected, -1);
        QVERIFY(chosen);
        QCOMPARE(chosen->name, QStringLiteral("T6"));
    }

    void movesNeedAnotherTable_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("split") << "split";
        QTest::newRow("merge") << "merge";
        QTest::newRow("transfer") << "transfer";
    }
    void movesNeedAnotherTable()
    {
        QFETCH(QString, action);
        Json data = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 1, true, 55)}), 77);
        // The key is removed altogether, so a missing list must be taken as an empty one.
        data["data"].erase("floor_tables");
        route(kDetailsRoute, {.body = data});
        load();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        const int requests = int(m_app->server.requests().size());
        m_state->chooseCashierAction(action);
        QTRY_VERIFY(!m_state->isProcessing());
        QCOMPARE(texts(notices), QStringList{"No other table available."});
        // The check for another table comes before the table is read again or anything is saved,
        // so no request goes out at all.
        QCOMPARE(int(m_app->server.requests().size()), requests);
    }

    void splitMovesTheChosenUnitsOfSavedLinesInTheirOrder()
    {
        loadOpenBill();
        confirmFirstTarget();
        QStringList labels;
        answerWith<SplitDialogState>(&RestaurantTableScreenState::splitRequested, [&labels](SplitDialogState *dialog) {
            QCOMPARE(dialog->title(), QStringLiteral("Split To T6"));
            QAbstractListModel *rows = dialog->rows();
            for (int row = 0; row < rows->rowCount(); ++row) {
                labels << rows->index(row).data(Qt::UserRole + 1).toString();
            }
            // Bounded by each line's quantity and by 0.
            for (int press = 0; press < 3; ++press) {
                dialog->increase(0);
            }
            dialog->decrease(1);
            dialog->increase(1);
            dialog->increase(7);
            dialog->split();
        });
        route(QStringLiteral("POST restaurant/tables/5/split"), {.body = {{"success", true}}});
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        const int loadsBefore = detailLoads();

        TestAwait::result(m_state->splitBill());

        QCOMPARE(labels, (QStringList{"Nasi Lemak (max 2)", "Teh Tarik (max 3)"}));
        const auto splits = requestsTo(QStringLiteral("restaurant/tables/5/split"));
        QCOMPARE(splits.size(), 1);
        // The units are sent under the ids of the saved bill lines, 55 and 56, not under product
        // ids or line keys. That is why a split needs saved lines.
        QCOMPARE(JsonText::dump(splits[0].json()),
                 QStringLiteral(R"({"target_table_id":6,"items":[{"id":55,"quantity":2},{"id":56,"quantity":1}]})"));
        QCOMPARE(texts(notices), QStringList{"Bill split completed."});
        // Read before the dialog and after the split.
        QCOMPARE(detailLoads() - loadsBefore, 2);
        QVERIFY(!m_state->isProcessing());
    }

    void splitSavesNewLinesFirstAndNeedsAChosenUnit()
    {
        load();
        tap(10);
        // The server gives the new line its id 91 when it is saved. The dialog works on this
        // reloaded line, since the one tapped has no id to split by.
        route(kDetailsRoute, {.body = details(Json::array({cartLine(10, "Nasi Lemak", 12.5, 1, false, 91)}), 77)});
        confirmFirstTarget();
        QStringList labels;
        answerWith<SplitDialogState>(&RestaurantTableScreenState::splitRequested, [&labels](SplitDialogState *dialog) {
            labels << dialog->rows()->index(0).data(Qt::UserRole + 1).toString();
            // Pressed with each quantity at 0. The notice comes and no split is sent, although the
            // save before it has already been made.
            dialog->split();
        });
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->splitBill());

        QCOMPARE(requestsTo(QStringLiteral("restaurant/tables/5/save")).size(), 1);
        QCOMPARE(labels, QStringList{"Nasi Lemak (max 1)"});
        QCOMPARE(texts(notices), QStringList{"Select at least one item quantity to split."});
        QVERIFY(requestsTo(QStringLiteral("restaurant/tables/5/split")).isEmpty());
    }

    // The table has neither saved nor new lines, so there is nothing to save first and nothing to
    // choose from.
    void splitOfAnEmptyOrder()
    {
        load();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        TestAwait::result(m_state->splitBill());
        QCOMPARE(texts(notices), QStringList{"No saved order items available to split."});
    }

    void mergeAndTransferReplies_data()
    {
        // Three different ends for the screen: a merge opens the target in its place, a transfer
        // closes it, and a refusal leaves it as it is. The last two columns tell them apart.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("opensTarget");
        // Merged: the target's screen is shown in place of this one, which is not read again.
        QTest::newRow("merged") << "merge" << 200 << QByteArray(R"({"success":true})") << "Tables merged." << false << false << true;
        QTest::newRow("merged with a message") << "merge" << 200 << QByteArray(R"({"success":true,"message":"T5 joined T6."})")
                                               << "T5 joined T6." << false << false << true;
        QTest::newRow("merge refused") << "merge" << 200 << QByteArray(R"({"success":false,"message":"T6 is being settled"})")
                                       << "Exception: T6 is being settled" << false << false << false;
        QTest::newRow("merge refused without a message") << "merge" << 200 << QByteArray(R"({"success":false})")
                                                         << "Exception: Merge failed" << false << false << false;
        QTest::newRow("transferred") << "transfer" << 200 << QByteArray(R"({"success":true})") << "Table transferred."
                                     << false << true << false;
        // The server decides whether the target can be used, so its message is shown as it came
        // and the screen stays on the old table.
        QTest::newRow("transfer onto an occupied table")
            << "transfer" << 422 << QByteArray(R"({"success":false,"message":"Table T6 is occupied."})")
            << "Table T6 is occupied." << false << false << false;
        QTest::newRow("transfer refused without a message") << "transfer" << 200 << QByteArray(R"({"success":false})")
                                                            << "Exception: Transfer failed" << false << false << false;
    }
    void mergeAndTransferReplies()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        QFETCH(bool, reloads);
        QFETCH(bool, closes);
        QFETCH(bool, opensTarget);
        loadOpenBill();
        openOnNavigator();
        // The action's name is also the last part of the path. The tables are in the body and not
        // in the path, unlike for the split.
        const QString path = QStringLiteral("restaurant/tables/") + action;
        route(QStringLiteral("POST ") + path, {.status = status, .body = Json::parse(body.toStdString())});
        confirmFirstTarget();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        // Set up after the screen itself was pushed, so that push is not counted.
        QSignalSpy navigatedTo(&m_app->navigator, &Navigator::pushed);
        const int loadsBefore = detailLoads();

        TestAwait::result(action == QLatin1String("merge") ? m_state->mergeWithTable() : m_state->transferToTable());

        const auto sent = requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(JsonText::dump(sent[0].json()), QStringLiteral(R"({"source_table_id":5,"target_table_id":6})"));
        QCOMPARE(texts(notices), QStringList{notice});
        // One read before the move, one after it when the screen stays.
        QCOMPARE(detailLoads() - loadsBefore, reloads ? 2 : 1);
        QCOMPARE(screenClosed(), closes);
        // One table screen over the floor, the target's after a merge.
        QCOMPARE(m_app->navigator.depth(), closes ? 1 : 2);
        QCOMPARE(navigatedTo.size(), opensTarget ? 1 : 0);
        if (opensTarget) {
            // The target's id travels in the arguments of the pushed screen. With the source's id
            // the cashier would look at the table that was just emptied.
            QCOMPARE(navigatedTo[0].at(1).toMap().value(QStringLiteral("tableId")).toLongLong(), qint64(6));
        }
        // The lines stay in this state on each row, even when its screen is closed or replaced.
        QCOMPARE(m_state->cart().size(), 2u);
        QVERIFY(!m_state->isProcessing());
    }
};

// Unlike the merge test, this one runs with a full application object. Its event loop delivers the
// queued dialog answers and drives the loopback server and printers.
QTEST_MAIN(TestTableOrderState)
#include "test_table_order_state.moc"
