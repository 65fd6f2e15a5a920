// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "backoffice_process.h"
#include "version_read.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "core/delay.h"
#include "core/money.h"
#include "fake_secure_store.h"
#include "json_compare.h"
#include "screens/floor/restaurant_screen_state.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "screens/floor/queued_orders_state.h"
#include "screens/table/table_kitchen_dispatch.h"
#include "services/table_order_saving.h"
#include "waits.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A product of the seeded menu.
struct Dish
{
    qint64 id = 0;
    QString name;
    double price = 0;
};

QString textOf(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The first seeded product with a price whose category prints in that department.
Dish firstDishOf(const Json &seed, const QString &department)
{
    for (const Json &product : seed.at("products")) {
        for (const Json &category : seed.at("categories")) {
            if (category.at("id") == product.at("category_id") && textOf(category.at("department")) == department
                && product.at("price").get<double>() > 0) {
                return {product.at("id").get<qint64>(), textOf(product.at("name")), product.at("price").get<double>()};
            }
        }
    }
    return {};
}

// The order lines as "name xquantity[ sent]", sorted: the server keeps its own line order.
QStringList describe(const std::vector<WaiterCartItem> &cart)
{
    QStringList lines;
    for (const WaiterCartItem &line : cart) {
        lines << QStringLiteral("%1 x%2%3").arg(line.name).arg(line.quantity).arg(line.sent ? " sent" : "");
    }
    lines.sort();
    return lines;
}

QStringList describe(const Json &serverCart)
{
    QStringList lines;
    for (const Json &line : serverCart) {
        lines << QStringLiteral("%1 x%2%3")
                     .arg(textOf(line.at("name")))
                     .arg(line.at("quantity").get<int>())
                     .arg(line.at("sent") == Json(true) ? " sent" : "");
    }
    lines.sort();
    return lines;
}

QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &signal : spy) {
        list << signal.at(0).toString();
    }
    return list;
}

} // namespace

// The table order screen's state with the terminal's own services, against the built back
// office and its virtual kitchen printers: a send prints one ticket per department, a
// refusing printer is retried alone, and a send the back office never saw, or never saw
// confirmed, is queued and replayed once when it comes back on the same address.
class TestTableOrderE2e : public QObject
{
    Q_OBJECT

    Json m_seed;
    std::unique_ptr<BackofficeProcess> m_backoffice;
    std::unique_ptr<AppServices> m_app;
    std::unique_ptr<RestaurantTableScreenState> m_state;
    QNetworkAccessManager m_network;
    Dish m_kitchenDish;
    Dish m_drink;
    QMetaObject::Connection m_successAnswer;

    QString cashierLogin() const
    {
        for (const Json &user : m_seed.at("users")) {
            if (user.at("role") == "cashier") {
                return textOf(user.at("staff_id"));
            }
        }
        return {};
    }

    // Two of a kitchen dish and one drink: one ticket for each of two printers.
    void orderKitchenDishAndDrink()
    {
        m_state->addProduct(m_kitchenDish.id);
        m_state->addProduct(m_kitchenDish.id);
        m_state->addProduct(m_drink.id);
    }

    // Sends orderKitchenDishAndDrink and waits until both its tickets are printed.
    void sendKitchenDishAndDrink()
    {
        orderKitchenDishAndDrink();
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(m_state->saveAndSendToKitchen());
        QTRY_COMPARE(tickets(QStringLiteral("Kitchen")).size() + tickets(QStringLiteral("Drinks")).size(), 2);
    }

    // The lines of orderKitchenDishAndDrink, sent, as describe() gives them.
    QStringList sentLines() const
    {
        QStringList lines{m_kitchenDish.name + QStringLiteral(" x2 sent"), m_drink.name + QStringLiteral(" x1 sent")};
        lines.sort();
        return lines;
    }

    // The readable text of each job the printer of that name received, oldest first.
    QStringList tickets(const QString &printer) const
    {
        const QString stem =
            printer.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        const QDir printed = m_backoffice->printedDirectory();
        QStringList texts;
        for (const QString &name : printed.entryList({stem + QStringLiteral("-*.txt")}, QDir::Files, QDir::Name)) {
            QFile file(printed.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                texts << QString::fromUtf8(file.readAll());
            }
        }
        return texts;
    }

    void verifyTickets(int kitchenTickets, int drinksTickets) const
    {
        const QStringList kitchen = tickets(QStringLiteral("Kitchen"));
        const QStringList drinks = tickets(QStringLiteral("Drinks"));
        QCOMPARE(kitchen.size(), kitchenTickets);
        QCOMPARE(drinks.size(), drinksTickets);
        // Nothing else was printed anywhere.
        QCOMPARE(m_backoffice->printedDirectory().entryList({QStringLiteral("*.txt")}, QDir::Files).size(),
                 kitchenTickets + drinksTickets);
        const QString table = QStringLiteral("Table ") + m_state->tableName();
        for (const QString &ticket : kitchen) {
            QVERIFY2(ticket.contains(table) && ticket.contains(QStringLiteral("2 x ") + m_kitchenDish.name)
                         && !ticket.contains(m_drink.name),
                     qPrintable(ticket));
        }
        for (const QString &ticket : drinks) {
            QVERIFY2(ticket.contains(table) && ticket.contains(QStringLiteral("1 x ") + m_drink.name)
                         && !ticket.contains(m_kitchenDish.name),
                     qPrintable(ticket));
        }
    }

    // The table of that id (or, without one, of that name) as the floor lists it.
    Json floorTable(std::optional<qint64> id, const Json &name = nullptr)
    {
        const HttpReply floor = TestAwait::result(m_app->api->getRestaurantTables());
        for (const Json &table : floor.body.at("data")) {
            if (id ? table.at("id") == *id : table.at("name") == name) {
                return table;
            }
        }
        return nullptr;
    }

    Json floorTable() { return floorTable(m_state->tableId()); }

    Json serverCart()
    {
        return TestAwait::result(m_app->api->getRestaurantTableDetails(m_state->tableId())).body.at("data").at("cart");
    }

    Rows queuedRows() { return TestAwait::result(m_app->restaurantQueue->pendingRows()); }

    // The back office's testing route, as the signed-in cashier; the reply's status.
    int setPrinterFault(const QString &printer, const char *fault)
    {
        QNetworkRequest request(QUrl(m_backoffice->apiUrl() + QStringLiteral("/test/printer-fault")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QString token = m_app->store.stored(QStringLiteral("auth_token")).value_or(QString());
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        const Json body = {{"department", printer.toStdString()}, {"fault", fault}};
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray::fromStdString(body.dump())));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, TestWaits::BoundMs)) {
            return 0;
        }
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // The table's screen state, made anew and loaded.
    void openTable(qint64 id, QString name, LocalKitchenPrinterService::Limits limits)
    {
        m_state = std::make_unique<RestaurantTableScreenState>(*m_app->api, *m_app->pos, *m_app->database, *m_app->restaurantQueue,
                                                               *m_app->display, m_app->navigator, limits);
        m_state->setTableId(id);
        m_state->setTableName(name);
        TestAwait::result(m_state->loadTableDataTask());
    }

    // Takes the success dialog's text and closes it, as its OK button does.
    // Only the newest caller's text is written: an earlier one may have gone out of scope.
    void answerSuccessDialog(QString *text)
    {
        disconnect(m_successAnswer);
        m_successAnswer = connect(m_state.get(), &RestaurantTableScreenState::messageRequested, this,
                [text](MessageDialogState *dialog) {
                    *text = dialog->text();
                    dialog->dismiss();
                },
                Qt::QueuedConnection);
    }

    // Keeps the first printer error dialog open for the test to answer; any further one is
    // counted and cancelled, so that a send asking again ends instead of waiting for ever.
    void holdPrinterErrorDialog(QPointer<KitchenPrinterErrorDialogState> *first, int *shown)
    {
        connect(m_state.get(), &RestaurantTableScreenState::printerErrorRequested, this,
                [first, shown](KitchenPrinterErrorDialogState *dialog) {
                    if (++*shown == 1) {
                        *first = dialog;
                    } else {
                        dialog->cancel();
                    }
                });
    }

    // The seeded table at that place on the first floor, as the floor lists it.
    Json seededTable(int index)
    {
        return floorTable(std::nullopt, m_seed.at("floors").at(0).at("tables").at(index).at("name"));
    }

    // Sends these products to the kitchen from the screen, as a waiter does.
    void sendToKitchen(const QList<qint64> &productIds)
    {
        for (const qint64 id : productIds) {
            m_state->addProduct(id);
        }
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(m_state->saveAndSendToKitchen());
        QVERIFY2(success.startsWith(QStringLiteral("Done sent.")), qPrintable(success));
    }

    // Another terminal's order on that table.
    void occupy(const Json &table, const Dish &dish)
    {
        WaiterCartItem line;
        line.productId = dish.id;
        line.price = dish.price;
        line.quantity = 1;
        line.note = QString();
        const qint64 tableId = table.at("id").get<qint64>();
        const QByteArray read = TestAwait::result(m_app->api->getRestaurantTableDetails(tableId)).etag;
        const HttpReply saved = TestAwait::result(m_app->api->saveRestaurantOrder(
            tableId, WaiterCartItem::toOrderLines({line}), std::nullopt, QStringLiteral("other-terminal:save"), read));
        QVERIFY(saved.succeeded());
    }

    // Sends one dish from this table, lets another terminal occupy the first other table, and
    // picks that table as the target of the next move.
    Json chooseOccupiedTarget()
    {
        sendToKitchen({m_kitchenDish.id});
        const Json target = seededTable(1);
        occupy(target, m_drink);
        TestAwait::result(m_state->loadTableDataTask());
        chooseTargetWhenAsked(target);
        return target;
    }

    // Picks that table in the target dialog and confirms.
    void chooseTargetWhenAsked(const Json &table)
    {
        const QString entry = textOf(table.at("name")) + QStringLiteral(" (");
        connect(m_state.get(), &RestaurantTableScreenState::targetTableRequested, this,
                [entry](TargetTableDialogState *dialog) {
                    const QStringList &entries = dialog->entries();
                    const auto found = std::find_if(entries.begin(), entries.end(),
                                                    [&entry](const QString &each) { return each.startsWith(entry); });
                    QVERIFY2(found != entries.end(), qPrintable(entries.join(QLatin1Char('|'))));
                    dialog->select(int(found - entries.begin()));
                    dialog->confirm();
                },
                Qt::QueuedConnection);
    }

    // The back office answering 404 on each first path, so the terminal's fallbacks carry it.
    void useFallbackPathsIf(bool fallback)
    {
        if (fallback) {
            m_backoffice->kill();
            QVERIFY(m_backoffice->restart({QStringLiteral("--fallback-paths-only")}));
        }
    }

    static void addPathsColumn()
    {
        QTest::addColumn<bool>("fallback");
        QTest::newRow("first paths") << false;
        QTest::newRow("fallback paths") << true;
    }

    Json serverCartOf(const Json &table)
    {
        return TestAwait::result(m_app->api->getRestaurantTableDetails(table.at("id").get<qint64>())).body.at("data").at("cart");
    }

    QStringList lineTexts(std::initializer_list<QString> lines) const
    {
        QStringList sorted(lines);
        sorted.sort();
        return sorted;
    }

    // Another till, signed in as this one's cashier under a terminal name of its own, acting
    // through the API.
    struct OtherTill
    {
        FakeSecureStore store;
        std::unique_ptr<ApiService> api;
    };
    std::unique_ptr<OtherTill> otherTill()
    {
        auto till = std::make_unique<OtherTill>();
        till->api = std::make_unique<ApiService>(
            till->store, ApiConfig{.builtInBaseUrl = m_backoffice->apiUrl() + "/", .terminalId = QStringLiteral("other-till")});
        TestAwait::result(till->api->waitInit());
        const HttpReply reply = TestAwait::result(till->api->login(cashierLogin(), std::nullopt));
        TestAwait::result(till->api->saveToken(textOf(reply.body.at("token"))));
        return till;
    }

    // The other till saves a line of the dish with that note on this table and claims its
    // kitchen, as a till about to print; the version it claimed.
    QByteArray claimByOtherTill(OtherTill &till, const Dish &dish, const char *note)
    {
        const HttpReply read = TestAwait::result(till.api->getRestaurantTableDetails(m_state->tableId()));
        Json lines = Json::array();
        for (const WaiterCartItem &line : WaiterCartItem::fromCartLines(read.body.at("data").at("cart"))) {
            if (!line.sent) {
                lines.push_back(WaiterCartItem::toOrderLines({line}).at(0));
            }
        }
        lines.push_back({{"product_id", dish.id}, {"quantity", 1}, {"price", dish.price}, {"note", note}});
        const HttpReply saved = TestAwait::result(till.api->saveRestaurantOrder(
            m_state->tableId(), lines, std::nullopt, DatabaseHelper::newIdempotencyKey(), read.etag));
        const HttpReply claimed = TestAwait::result(till.api->claimRestaurantKitchen(m_state->tableId(), saved.etag));
        if (!claimed.body.contains("claim")) {
            return {};
        }
        return saved.etag;
    }

    // The seeded product of that id.
    Dish dish(qint64 id) const
    {
        for (const Json &product : m_seed.at("products")) {
            if (product.at("id") == id) {
                return {id, textOf(product.at("name")), product.at("price").get<double>()};
            }
        }
        return {};
    }

    // The screen's line of that dish.
    qint64 lineOf(const Dish &dish) const
    {
        for (const WaiterCartItem &line : m_state->cart()) {
            if (line.productId == dish.id) {
                return line.lineKey;
            }
        }
        return 0;
    }

    // Every unit of the dish on every bill: the open ones of the first floor's tables and the
    // invoices issued since the test began.
    int unitsBilled(const Dish &dish, const Json &seededInvoices)
    {
        int units = 0;
        const Json invoices = TestAwait::result(m_app->api->getInvoices(QString())).body.at("invoices");
        for (std::size_t i = 0; i + seededInvoices.size() < invoices.size(); ++i) {
            for (const Json &item : invoices.at(i).at("items")) {
                units += textOf(item.at("product_name")) == dish.name ? item.at("quantity").get<int>() : 0;
            }
        }
        for (const Json &table : m_seed.at("floors").at(0).at("tables")) {
            const Json listed = floorTable(std::nullopt, table.at("name"));
            for (const Json &line : serverCartOf(listed)) {
                units += line.at("id") == dish.id ? line.at("quantity").get<int>() : 0;
            }
        }
        return units;
    }

private Q_SLOTS:
    // Another terminal reads the table and holds these lines on it (with the version it read).
    void otherTerminalHolds(const std::vector<std::pair<Dish, int>> &dishes)
    {
        const HttpReply read = TestAwait::result(m_app->api->getRestaurantTableDetails(m_state->tableId()));
        std::vector<WaiterCartItem> lines = WaiterCartItem::fromCartLines(read.body.at("data").at("cart"));
        for (const auto &[dish, quantity] : dishes) {
            WaiterCartItem line;
            line.productId = dish.id;
            line.price = dish.price;
            line.quantity = quantity;
            line.note = QString();
            lines.push_back(line);
        }
        const HttpReply saved = TestAwait::result(m_app->api->saveRestaurantOrder(
            m_state->tableId(), WaiterCartItem::toOrderLines(lines), std::nullopt, DatabaseHelper::newIdempotencyKey(),
            read.etag));
        QVERIFY(saved.succeeded());
    }

    void initTestCase()
    {
        m_seed = BackofficeProcess::seed();
        QVERIFY(m_seed.is_object());
        m_kitchenDish = firstDishOf(m_seed, QStringLiteral("Kitchen"));
        m_drink = firstDishOf(m_seed, QStringLiteral("Drinks"));
        QVERIFY(m_kitchenDish.id != 0 && m_drink.id != 0);
    }

    // Each test has a back office of its own, so that it sees only its own tickets.
    void init()
    {
        m_backoffice = std::make_unique<BackofficeProcess>();
        QVERIFY(m_backoffice->start());
        QVERIFY(m_backoffice->openShift());
        m_app = std::make_unique<AppServices>();
        // Signing in points the terminal at the back office, as the sign-in screen does;
        // AppServices' own loopback server is never asked.
        QVERIFY(TestAwait::result(m_app->auth->login(m_backoffice->apiUrl(), cashierLogin(), std::nullopt)));

        // The first seeded table, free.
        const Json table = floorTable(std::nullopt, m_seed.at("floors").at(0).at("tables").at(0).at("name"));
        QVERIFY(table.is_object());
        QCOMPARE(table.at("status"), Json("available"));
        openTable(table.at("id").get<qint64>(), textOf(table.at("name")), LocalKitchenPrinterService::Limits{});
        QVERIFY(!m_state->hasError());
    }

    void cleanup()
    {
        m_state.reset();
        m_app.reset();
        m_backoffice.reset();
    }

    void sendPrintsOneTicketPerDepartmentAndOccupiesTheTable()
    {
        orderKitchenDishAndDrink();
        QString success;
        answerSuccessDialog(&success);

        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(success, QStringLiteral("Done sent. 2 items have been sent to kitchen."));
        // A ticket is written once its printer has read to the end of the connection.
        QTRY_COMPARE(tickets(QStringLiteral("Kitchen")).size() + tickets(QStringLiteral("Drinks")).size(), 2);
        verifyTickets(1, 1);
        QCOMPARE(describe(m_state->cart()), sentLines());
        QCOMPARE(describe(serverCart()), sentLines());
        QVERIFY(queuedRows().empty());
        const Json table = floorTable();
        QCOMPARE(table.at("status"), Json("occupied"));
        QCOMPARE(table.at("grand_total").get<double>(), 2 * m_kitchenDish.price + m_drink.price);
    }

    void retryAfterARefusingPrinterPrintsOnlyItsDepartment()
    {
        QCOMPARE(setPrinterFault(QStringLiteral("Drinks"), "refuse"), 200);
        orderKitchenDishAndDrink();
        QPointer<KitchenPrinterErrorDialogState> dialog;
        int dialogsShown = 0;
        holdPrinterErrorDialog(&dialog, &dialogsShown);
        QString success;
        answerSuccessDialog(&success);

        auto sending = m_state->saveAndSendToKitchen();
        QTRY_VERIFY(dialog);
        const QString text = dialog->text();
        const quint16 drinksPort = m_backoffice->printerPort(QStringLiteral("Drinks"));
        QVERIFY2(text.contains(QStringLiteral("- Drinks (127.0.0.1:%1)").arg(drinksPort))
                     && !text.contains(QStringLiteral("Kitchen (")),
                 qPrintable(text));
        QCOMPARE(setPrinterFault(QStringLiteral("Drinks"), "none"), 200);
        dialog->retryFailed();
        TestAwait::result(std::move(sending));

        QCOMPARE(dialogsShown, 1);
        QCOMPARE(success, QStringLiteral("Done sent. 2 items have been sent to kitchen."));
        QTRY_COMPARE(tickets(QStringLiteral("Drinks")).size(), 1);
        verifyTickets(1, 1);
        QCOMPARE(describe(serverCart()), sentLines());
        QVERIFY(queuedRows().empty());
    }

    // The back office's printers answer status requests: one out of paper gets no byte of its
    // ticket and is named in the dialog; one that never answers prints once the wait is over.
    void printerStatusOfTheBackOffice_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause"); // in the dialog; empty: none shown
        QTest::newRow("paper out") << "paper-out" << "Drinks: out of paper";
        QTest::newRow("cover open") << "cover-open" << "Drinks: cover open";
        QTest::newRow("silent") << "silent" << "";
    }
    void printerStatusOfTheBackOffice()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        LocalKitchenPrinterService::Limits limits;
        // Replies that come always count, however slow the machine; a silent printer is
        // waited for as long as in the till.
        if (!cause.isEmpty()) {
            limits.statusWait = std::chrono::milliseconds(TestWaits::BoundMs);
        }
        openTable(m_state->tableId(), m_state->tableName(), limits);
        QCOMPARE(setPrinterFault(QStringLiteral("Drinks"), fault.toLatin1()), 200);
        orderKitchenDishAndDrink();
        QPointer<KitchenPrinterErrorDialogState> dialog;
        int dialogsShown = 0;
        holdPrinterErrorDialog(&dialog, &dialogsShown);
        QString success;
        answerSuccessDialog(&success);

        auto sending = m_state->saveAndSendToKitchen();
        if (!cause.isEmpty()) {
            QTRY_VERIFY(dialog);
            QVERIFY2(dialog->text().contains(QStringLiteral("- Drinks (127.0.0.1:%1)\n  %2")
                                                 .arg(m_backoffice->printerPort(QStringLiteral("Drinks")))
                                                 .arg(cause)),
                     qPrintable(dialog->text()));
            QCOMPARE(setPrinterFault(QStringLiteral("Drinks"), "none"), 200);
            dialog->retryFailed();
        }
        TestAwait::result(std::move(sending));

        QCOMPARE(dialogsShown, cause.isEmpty() ? 0 : 1);
        QCOMPARE(success, QStringLiteral("Done sent. 2 items have been sent to kitchen."));
        QTRY_COMPARE(tickets(QStringLiteral("Drinks")).size(), 1);
        verifyTickets(1, 1);
        // Nothing reached the printer while it was out of paper: nothing was lost there.
        QVERIFY(!m_backoffice->printedDirectory().exists(QStringLiteral("lost")));
    }

    // The reprint is this terminal's own: the tickets the back office laid out, under REPRINT.
    void reprintedTicketsAreMarked()
    {
        sendKitchenDishAndDrink();

        TestAwait::result(m_state->kitchen().reprintLastTickets());

        for (const QString &printer : {QStringLiteral("Kitchen"), QStringLiteral("Drinks")}) {
            QTRY_COMPARE(tickets(printer).size(), 2);
            const QStringList both = tickets(printer);
            QCOMPARE(both[1], QStringLiteral("REPRINT\n") + both[0]);
        }
    }

    // Another terminal settles, moves or merges the bill this terminal sent, and a new party's
    // order is held on the table: the kept tickets were the old party's, so a reprint, even
    // after a refresh, prints none and says why. Lines another terminal adds to the same bill
    // leave its tickets reprintable.
    void reprintFollowsTheBillAnotherTerminalChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reprinted");
        QTest::newRow("settled") << "settle" << false;
        QTest::newRow("transferred") << "transfer" << false;
        QTest::newRow("merged into another table") << "merge" << false;
        QTest::newRow("lines added to the same bill") << "add" << true;
    }
    void reprintFollowsTheBillAnotherTerminalChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, reprinted);
        sendKitchenDishAndDrink();
        const qint64 tableId = m_state->tableId();
        if (change == QStringLiteral("settle")) {
            const Json settlement = {{"payment_method", "cash"},
                                     {"discount_type", "fixed"},
                                     {"discount_amount", 0},
                                     {"grand_total", 2 * m_kitchenDish.price + m_drink.price},
                                     {"tender_amount", 500}};
            QVERIFY(TestAwait::result(m_app->api->checkoutRestaurantTable(tableId, settlement, versionRead(*m_app->api, tableId))).succeeded());
        } else if (change == QStringLiteral("transfer")) {
            const Json target = seededTable(1);
            const Json transfer = {{"source_table_id", tableId}, {"target_table_id", target.at("id")}};
            QVERIFY(TestAwait::result(m_app->api->transferRestaurantTable(transfer, versionRead(*m_app->api, transfer))).succeeded());
            QCOMPARE(describe(serverCartOf(target)), sentLines());
        } else if (change == QStringLiteral("merge")) {
            const Json target = seededTable(1);
            occupy(target, m_kitchenDish);
            const Json merge = {{"source_table_id", tableId}, {"target_table_id", target.at("id")}};
            QVERIFY(TestAwait::result(m_app->api->mergeRestaurantTables(merge, versionRead(*m_app->api, merge))).succeeded());
            QVERIFY(serverCart().empty());
        }
        // The new party's order, or more for the same one.
        otherTerminalHolds({{m_drink, 1}});
        // The waiter's Refresh.
        TestAwait::result(m_state->loadTableDataTask());
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->kitchen().reprintLastTickets());

        if (reprinted) {
            QCOMPARE(texts(notices), QStringList{QStringLiteral("Kitchen tickets reprinted.")});
            for (const QString &printer : {QStringLiteral("Kitchen"), QStringLiteral("Drinks")}) {
                QTRY_COMPARE(tickets(printer).size(), 2);
                const QStringList both = tickets(printer);
                QCOMPARE(both[1], QStringLiteral("REPRINT\n") + both[0]);
            }
            return;
        }
        QCOMPARE(texts(notices),
                 QStringList{QStringLiteral("These tickets were for a bill that is closed or moved: nothing was reprinted.")});
        // Forgotten, so none of them can come later either.
        QCOMPARE(TestAwait::result(m_app->database->getKitchenTickets(tableId)).payloads, Json::array());
        verifyTickets(1, 1);
        QVERIFY(!m_state->isProcessing());
    }

    // Without the back office the bill cannot be checked: nothing is printed, and the tickets
    // stay for when it answers.
    void reprintWithoutTheBackOfficePrintsNothing()
    {
        sendKitchenDishAndDrink();
        m_backoffice->kill();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->kitchen().reprintLastTickets());

        QCOMPARE(texts(notices), QStringList{QStringLiteral("The table's open bill could not be read from the server, "
                                                            "so these tickets cannot be checked: nothing was reprinted.")});
        QVERIFY(!m_state->isProcessing());
        QCOMPARE(TestAwait::result(m_app->database->getKitchenTickets(m_state->tableId())).payloads.size(), std::size_t(2));
        verifyTickets(1, 1);
    }

    // Staff cancel the printer dialog: the till lets go of the table's kitchen, so its next send
    // goes out at once; the ticket that did print comes out again under the mark.
    void cancelledSendLetsGoOfTheTable()
    {
        QCOMPARE(setPrinterFault(QStringLiteral("Drinks"), "refuse"), 200);
        orderKitchenDishAndDrink();
        QPointer<KitchenPrinterErrorDialogState> dialog;
        int dialogsShown = 0;
        holdPrinterErrorDialog(&dialog, &dialogsShown);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        int waits = 0;
        m_state->kitchen().setClaimWaits({.pause = std::chrono::milliseconds(1), .tries = 3,
                                          .delay = [&waits](std::chrono::milliseconds pause) {
                                              ++waits;
                                              return waitFor(pause);
                                          }});
        auto sending = m_state->saveAndSendToKitchen();
        QTRY_VERIFY(dialog);
        dialog->cancel();
        TestAwait::result(std::move(sending));
        QCOMPARE(texts(notices), QStringList{"Kitchen sending paused. Retry once printer is available."});

        QCOMPARE(setPrinterFault(QStringLiteral("Drinks"), "none"), 200);
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(waits, 0);
        QCOMPARE(success, QStringLiteral("Done sent. 2 items have been sent to kitchen."));
        QCOMPARE(texts(notices).value(0), QStringLiteral("Kitchen sending paused. Retry once printer is available."));
        QVERIFY2(!texts(notices).contains(TableKitchenDispatch::claimedElsewhereNotice())
                     && !texts(notices).join(QLatin1Char('|')).contains(QStringLiteral("Offline")),
                 qPrintable(texts(notices).join(QLatin1Char('|'))));
        QVERIFY(queuedRows().empty());
        QCOMPARE(describe(serverCart()), sentLines());
        QTRY_COMPARE(tickets(QStringLiteral("Kitchen")).size(), 2);
        QTRY_COMPARE(tickets(QStringLiteral("Drinks")).size(), 1);
        const QStringList kitchen = tickets(QStringLiteral("Kitchen"));
        QVERIFY2(!kitchen[0].contains(QStringLiteral("POSSIBLE REPEAT")), qPrintable(kitchen[0]));
        QVERIFY2(kitchen[1].startsWith(QStringLiteral("POSSIBLE REPEAT - check with the kitchen\n")), qPrintable(kitchen[1]));
    }

    // Another till holds the table's kitchen: this one says so, never "Offline", and sends by
    // itself once the other has confirmed; it prints only its own line.
    void sendWaitsForAnotherTillsClaim()
    {
        const auto other = otherTill();
        const QByteArray claimed = claimByOtherTill(*other, m_drink, "other till");
        QVERIFY(!claimed.isEmpty());
        m_state->addProduct(m_kitchenDish.id);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        int waits = 0;
        QStringList noticesWhileWaiting;
        m_state->kitchen().setClaimWaits(
            {.pause = std::chrono::milliseconds(1), .tries = 5,
             .delay = [&, api = other->api.get()](std::chrono::milliseconds pause) -> QCoro::Task<> {
                 noticesWhileWaiting = texts(notices);
                 if (++waits == 2) {
                     auto confirming = api->confirmRestaurantKitchenSent(m_state->tableId(), std::nullopt, claimed);
                     co_await std::move(confirming);
                 }
                 co_await waitFor(pause);
             }});
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(waits, 2);
        QCOMPARE(noticesWhileWaiting, QStringList{TableKitchenDispatch::claimedElsewhereNotice()});
        QVERIFY2(!texts(notices).join(QLatin1Char('|')).contains(QStringLiteral("Offline")), qPrintable(texts(notices).join('|')));
        QCOMPARE(success, QStringLiteral("Done sent. 1 item has been sent to kitchen."));
        QVERIFY(queuedRows().empty());
        QCOMPARE(describe(serverCart()), lineTexts({m_kitchenDish.name + " x1 sent", m_drink.name + " x1 sent"}));
        QTRY_COMPARE(tickets(QStringLiteral("Kitchen")).size(), 1);
        QVERIFY(tickets(QStringLiteral("Drinks")).isEmpty());
        QVERIFY(!tickets(QStringLiteral("Kitchen"))[0].contains(QStringLiteral("POSSIBLE REPEAT")));
    }

    // Another till holds the table's kitchen for longer than this one waits: the order goes to
    // the queue, still "another terminal", and out once the other till is done.
    void sendLeftToTheQueueWhileAnotherTillHoldsTheTable()
    {
        const auto other = otherTill();
        const QByteArray claimed = claimByOtherTill(*other, m_drink, "other till");
        QVERIFY(!claimed.isEmpty());
        m_state->addProduct(m_kitchenDish.id);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        m_state->kitchen().setClaimWaits({.pause = std::chrono::milliseconds(1), .tries = 2});
        TestAwait::result(m_state->saveAndSendToKitchen(), TestWaits::BoundMs * 2);

        QCOMPARE(texts(notices), (QStringList{TableKitchenDispatch::claimedElsewhereNotice(),
                                              TableKitchenDispatch::claimedElsewhereNotice()}));
        QCOMPARE(queuedRows().size(), 1u);
        QCOMPARE(describe(m_state->cart()), QStringList{m_kitchenDish.name + " x1 sent"});

        QVERIFY(TestAwait::result(other->api->confirmRestaurantKitchenSent(m_state->tableId(), std::nullopt, claimed))
                    .succeeded());
        QTRY_VERIFY(!m_app->pos->syncService().isSyncing());
        TestAwait::result(m_app->pos->forceSync());
        QVERIFY(queuedRows().empty());
        QCOMPARE(describe(serverCart()), lineTexts({m_kitchenDish.name + " x1 sent", m_drink.name + " x1 sent"}));
        QTRY_COMPARE(tickets(QStringLiteral("Kitchen")).size(), 1);
        QVERIFY(tickets(QStringLiteral("Drinks")).isEmpty());
    }

    // A till claimed the table's kitchen, printed and died before confirming: its claim lapses,
    // and this till's send prints that line again under the mark instead of silently.
    void linesOfATillKilledAfterPrintingRepeatUnderTheMark()
    {
        m_backoffice->kill();
        QVERIFY(m_backoffice->restart({QStringLiteral("--kitchen-claim-seconds"), QStringLiteral("1")}));
        const auto dead = otherTill();
        QVERIFY(!claimByOtherTill(*dead, m_kitchenDish, "printed by a dead till").isEmpty());
        dead.get()->api.reset();
        m_state->addProduct(m_drink.id);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        // Tried again until the claim has lapsed, for a bound at most.
        m_state->kitchen().setClaimWaits({.pause = std::chrono::milliseconds(100), .tries = TestWaits::BoundMs / 100});
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(m_state->saveAndSendToKitchen(), TestWaits::BoundMs * 2);

        QVERIFY2(!texts(notices).join(QLatin1Char('|')).contains(QStringLiteral("Offline")),
                 qPrintable(texts(notices).join(QLatin1Char('|'))));
        QCOMPARE(success, QStringLiteral("Done sent. 1 item has been sent to kitchen."));
        QVERIFY(queuedRows().empty());
        QCOMPARE(describe(serverCart()), lineTexts({m_kitchenDish.name + " x1 sent", m_drink.name + " x1 sent"}));
        QTRY_COMPARE(tickets(QStringLiteral("Kitchen")).size(), 1);
        const QString repeat = tickets(QStringLiteral("Kitchen"))[0];
        QVERIFY2(repeat.startsWith(QStringLiteral("POSSIBLE REPEAT - check with the kitchen\n"))
                     && repeat.contains(QStringLiteral("Note: printed by a dead till")),
                 qPrintable(repeat));
        QTRY_COMPARE(tickets(QStringLiteral("Drinks")).size(), 1);
        QVERIFY(!tickets(QStringLiteral("Drinks"))[0].contains(QStringLiteral("POSSIBLE REPEAT")));
    }

    // A send or hold whose save reached the back office but whose reply was lost waits in the
    // queue, and the screen is opened again meanwhile: the reload brings its lines back unsent,
    // and the next send takes them. The queued row, replayed first, saves nothing twice, and its
    // kitchen step finds them sent: billed and printed once.
    void reloadedLinesOfAQueuedSaveAreSentOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("queued kitchen send") << "kitchen";
        QTest::newRow("queued hold") << "save";
    }
    void reloadedLinesOfAQueuedSaveAreSentOnce()
    {
        QFETCH(QString, action);
        WaiterCartItem dish;
        dish.productId = m_kitchenDish.id;
        dish.price = m_kitchenDish.price;
        dish.quantity = 2;
        dish.note = QString();
        dish.lineUuid = WaiterCartItem::newLineUuid();
        // Saved as the till saves, and kept in its queue as if the reply never came.
        const TableOrderSaving::ServerLines read =
            TestAwait::result(TableOrderSaving::readServerLines(*m_app->api, m_state->tableId()));
        TableOrderSave save{.tableId = m_state->tableId(), .loaded = {}, .lines = {dish}, .cardNumber = std::nullopt,
                            .idempotencyKey = DatabaseHelper::newIdempotencyKey(), .version = read.version,
                            .keyed = read.keyed, .invoiceId = std::nullopt};
        QVERIFY(TestAwait::result(TableOrderSaving::save(*m_app->api, save)).reply.succeeded());
        TestAwait::result(m_app->restaurantQueue->enqueue(save, action));

        TestAwait::result(m_state->loadTableDataTask());
        QCOMPARE(describe(m_state->cart()), QStringList{m_kitchenDish.name + " x2"});
        m_state->addProduct(m_drink.id);
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(m_state->saveAndSendToKitchen());

        QVERIFY2(success.startsWith(QStringLiteral("Done sent.")), qPrintable(success));
        QCOMPARE(describe(serverCart()), sentLines());
        QVERIFY(queuedRows().empty());
        QTRY_COMPARE(tickets(QStringLiteral("Kitchen")).size() + tickets(QStringLiteral("Drinks")).size(), 2);
        verifyTickets(1, 1);
    }

    // The back office goes just after it confirmed the send, as the screen reloads the table:
    // the lines are the kitchen's all the same, and a second "To Kitchen" must not send them
    // again (the server would add them beside the sent ones and print them twice).
    void confirmedLinesStaySentWhenTheReloadFails()
    {
        orderKitchenDishAndDrink();
        QString success;
        answerSuccessDialog(&success);
        // The reload after the confirmation is the one load of the send.
        connect(m_state.get(), &RestaurantTableScreenState::loadingChanged, this, [this] {
            if (m_state->isLoading()) {
                m_backoffice->kill();
            }
        });

        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(success, QStringLiteral("Done sent. 2 items have been sent to kitchen."));
        QCOMPARE(describe(m_state->cart()), sentLines());
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        TestAwait::result(m_state->saveAndSendToKitchen());
        QCOMPARE(texts(notices), QStringList{"No new items to send."});
        QVERIFY(queuedRows().empty());
    }

    // The queue keeps what the back office still owes: the whole send when it was gone before
    // the save, only the confirmation when it went while the printer dialog was open (the
    // kitchen printed, Drinks refused and was skipped). Either way the replay leaves one set of
    // lines and prints nothing twice.
    void queuedSendIsReplayedOnceWhenTheBackOfficeReturns_data()
    {
        QTest::addColumn<bool>("stopWhileDialogOpen");
        QTest::addColumn<QString>("owed");
        QTest::addColumn<int>("drinksTickets");
        QTest::newRow("stopped before the send") << false << "kitchen" << 1;
        QTest::newRow("stopped between save and confirm") << true << "kitchen_confirm" << 0;
    }
    void queuedSendIsReplayedOnceWhenTheBackOfficeReturns()
    {
        QFETCH(bool, stopWhileDialogOpen);
        QFETCH(QString, owed);
        QFETCH(int, drinksTickets);
        if (stopWhileDialogOpen) {
            QCOMPARE(setPrinterFault(QStringLiteral("Drinks"), "refuse"), 200);
        } else {
            m_backoffice->kill();
        }
        orderKitchenDishAndDrink();
        QPointer<KitchenPrinterErrorDialogState> dialog;
        int dialogsShown = 0;
        holdPrinterErrorDialog(&dialog, &dialogsShown);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        auto sending = m_state->saveAndSendToKitchen();
        if (stopWhileDialogOpen) {
            QTRY_VERIFY(dialog);
            // The kitchen's ticket is on paper before the back office goes.
            QTRY_COMPARE(tickets(QStringLiteral("Kitchen")).size(), 1);
            m_backoffice->kill();
            dialog->submitAnyway();
        }
        TestAwait::result(std::move(sending));

        QCOMPARE(dialogsShown, stopWhileDialogOpen ? 1 : 0);
        QCOMPARE(texts(notices), QStringList{"Offline: Order queued for kitchen. It will sync automatically."});
        QCOMPARE(describe(m_state->cart()), sentLines());
        const Rows rows = queuedRows();
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(textOf(rows.front().at("action")), owed);

        // The delivery started on queueing finds nobody there; a full sync after the restart
        // delivers the row, and it starts only once no other sync step runs.
        QTRY_VERIFY(!m_app->pos->syncService().isSyncing());
        QCOMPARE(queuedRows().size(), 1u);
        QVERIFY(m_backoffice->restart());
        TestAwait::result(m_app->pos->forceSync());

        QVERIFY(queuedRows().empty());
        QCOMPARE(describe(serverCart()), sentLines());
        verifyTickets(1, drinksTickets);
        TestAwait::result(m_state->loadTableDataTask());
        QCOMPARE(describe(m_state->cart()), sentLines());
        QCOMPARE(floorTable().at("status"), Json("occupied"));
    }

    // Another terminal held lines on the table after this screen loaded it. This screen's hold
    // or send, made on its older view, adds its line to theirs instead of replacing them.
    void handOverOnAStaleViewAddsToAnotherTerminalsLines_data()
    {
        QTest::addColumn<bool>("send");
        QTest::newRow("hold") << false;
        QTest::newRow("send to the kitchen") << true;
    }
    void handOverOnAStaleViewAddsToAnotherTerminalsLines()
    {
        QFETCH(bool, send);
        otherTerminalHolds({{m_kitchenDish, 2}});
        m_state->addProduct(m_drink.id);
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(send ? m_state->saveAndSendToKitchen() : m_state->holdOrderTask());

        // Named line by line, the save needs no merge.
        QVERIFY(!texts(notices).contains(TableKitchenDispatch::mergedNotice()));
        const QString sent = send ? QStringLiteral(" sent") : QString();
        const QStringList both{m_kitchenDish.name + " x2" + sent, m_drink.name + " x1" + sent};
        QCOMPARE(describe(serverCart()), both);
        QCOMPARE(describe(m_state->cart()), both);
        QVERIFY(queuedRows().empty());
        if (send) {
            QCOMPARE(success, QStringLiteral("Done sent. 1 item has been sent to kitchen."));
            verifyTickets(1, 1);
        }
    }

    // Both terminals changed the quantity of one held line: both changes count (1 + 2 + 4), and
    // the line another terminal added stays.
    void bothChangesToOneLineCount()
    {
        m_state->addProduct(m_kitchenDish.id);
        TestAwait::result(m_state->holdOrderTask());
        const qint64 line = m_state->cart().front().lineKey;
        const HttpReply read = TestAwait::result(m_app->api->getRestaurantTableDetails(m_state->tableId()));
        std::vector<WaiterCartItem> theirs = WaiterCartItem::fromCartLines(read.body.at("data").at("cart"));
        theirs.front().quantity = 3;
        WaiterCartItem drink;
        drink.productId = m_drink.id;
        drink.price = m_drink.price;
        drink.quantity = 1;
        drink.note = QString();
        theirs.push_back(drink);
        QVERIFY(TestAwait::result(m_app->api->saveRestaurantOrder(m_state->tableId(), WaiterCartItem::toOrderLines(theirs),
                                                                  std::nullopt, std::nullopt, read.etag))
                    .succeeded());

        m_state->changeQuantity(line, +4);
        TestAwait::result(m_state->holdOrderTask());

        QCOMPARE(describe(serverCart()), (QStringList{m_kitchenDish.name + " x7", m_drink.name + " x1"}));
    }

    // Two holds queued while the back office was away, the second from the screen opened again
    // on the cached menu: both reach the table, neither replaces the other.
    void twoOfflineHoldsBothReachTheTable()
    {
        const qint64 tableId = m_state->tableId();
        const QString name = m_state->tableName();
        // The menu the screen opens on while the back office is away.
        TestAwait::result(m_app->pos->forceSync());
        m_backoffice->kill();
        m_state->addProduct(m_kitchenDish.id);
        TestAwait::result(m_state->holdOrderTask());
        openTable(tableId, name, LocalKitchenPrinterService::Limits{});
        // The first hold is on the screen, marked queued, and counts in its total.
        QCOMPARE(m_state->cart().size(), 1u);
        QVERIFY(m_state->cart().front().queued);
        QCOMPARE(m_state->cart().front().name, m_kitchenDish.name);
        m_state->addProduct(m_drink.id);
        QCOMPARE(m_state->cart().size(), 2u);
        QCOMPARE(m_state->orderTotalText(), formatMoney(m_kitchenDish.price + m_drink.price));
        TestAwait::result(m_state->holdOrderTask());
        QCOMPARE(queuedRows().size(), 2u);

        QTRY_VERIFY(!m_app->pos->syncService().isSyncing());
        QVERIFY(m_backoffice->restart());
        TestAwait::result(m_app->pos->forceSync());

        QVERIFY(queuedRows().empty());
        QCOMPARE(describe(serverCart()), (QStringList{m_kitchenDish.name + " x1", m_drink.name + " x1"}));
        TestAwait::result(m_state->loadTableDataTask());
        QCOMPARE(describe(m_state->cart()), (QStringList{m_kitchenDish.name + " x1", m_drink.name + " x1"}));
    }

    // A hold queued while the back office was away goes out as soon as any request gets an
    // answer after it is back: no periodic sync runs here (it is never started), no further
    // hold or send is made. The floor, shown from its local copy meanwhile, follows without
    // a refresh: its waiting count falls to 0 and its banner goes.
    void heldWhileAwayGoesOutAtTheFirstAnswer()
    {
        TestAwait::result(m_app->pos->forceSync());
        RestaurantScreenState floor(*m_app->api, *m_app->pos, *m_app->restaurantQueue, *m_app->display,
                                    *m_app->hardware, m_app->navigator);
        m_backoffice->kill();
        TestAwait::result(floor.loadTablesTask());
        QVERIFY(!floor.localCopyText().isEmpty());
        m_state->addProduct(m_kitchenDish.id);
        TestAwait::result(m_state->holdOrderTask());
        QCOMPARE(queuedRows().size(), 1u);
        TestAwait::result(floor.queue()->reloadTask());
        QCOMPARE(floor.queue()->waitingCount(), 1);
        // The hold's own delivery attempt has found nobody there.
        QTRY_VERIFY(!m_app->pos->syncService().isSyncing());

        QVERIFY(m_backoffice->restart());
        // Any request will do; this read of the table is the first to get an answer, and the
        // back office has nothing from this till yet.
        QVERIFY(serverCart().empty());
        QVERIFY(!queuedRows().empty());

        QTRY_VERIFY(queuedRows().empty());
        QCOMPARE(describe(serverCart()), QStringList{m_kitchenDish.name + QStringLiteral(" x1")});
        // The open table shows it as the server's line, no longer as queued.
        QTRY_VERIFY(!m_state->cart().empty() && !m_state->cart().front().queued && m_state->cart().front().invoiceItemId);
        QTRY_COMPARE(floor.queue()->waitingCount(), 0);
        QTRY_VERIFY(floor.localCopyText().isEmpty());
        QVERIFY(!floor.hasError());
    }

    // A queued hold the back office will never take (its dish left the menu meanwhile) is
    // refused once, kept with the reason, and the table's next hold reaches the server.
    void refusedQueuedHoldNoLongerBlocksItsTable()
    {
        const qint64 tableId = m_state->tableId();
        Json gone = Json::object();
        gone["table_id"] = tableId;
        gone["items_json"] = R"([{"product_id":987654,"quantity":1,"price":9.5,"note":""}])";
        gone["action"] = "save";
        gone["created_at"] = "2026-12-19T10:00:00.000";
        TestAwait::result(m_app->restaurantQueue->enqueueRow(gone));

        TestAwait::result(m_app->pos->forceSync());

        QVERIFY(queuedRows().empty());
        const Rows refused = TestAwait::result(m_app->restaurantQueue->refusedRows());
        QCOMPARE(refused.size(), 1u);
        QCOMPARE(textOf(refused.front().at("refusal")), QStringLiteral("Product 987654 does not exist."));
        TestAwait::result(m_state->loadTableDataTask());
        QVERIFY2(m_state->refusalText().contains(QStringLiteral("Product 987654 does not exist.")),
                 qPrintable(m_state->refusalText()));

        m_state->addProduct(m_kitchenDish.id);
        TestAwait::result(m_state->holdOrderTask());
        QVERIFY(queuedRows().empty());
        QCOMPARE(describe(serverCart()), QStringList{m_kitchenDish.name + QStringLiteral(" x1")});
    }

    // ---- one identity per line, writes bound to their bill ----

    void writeOnABillClosedMeanwhileIsRefusedAndCanBeAddedOnPurpose_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("settled, held") << "settle" << false << "%1's bill was settled on another terminal.";
        QTest::newRow("transferred, sent to the kitchen") << "transfer" << true << "%1's bill was moved to %2 on another terminal.";
        QTest::newRow("merged, held") << "merge" << false << "%1's bill was merged into %2 on another terminal.";
        QTest::newRow("split away whole, held") << "split" << false << "%1's bill was split to %2 on another terminal.";
    }
    // Held lines on the table; this till, offline, adds one more of a held dish and a new one;
    // meanwhile another terminal settles, moves, merges or splits the bill away. The queued
    // hold never lands on another bill nor opens one: it is refused with what happened, listed
    // by name and quantity, and added to the table's new bill only when staff ask.
    void writeOnABillClosedMeanwhileIsRefusedAndCanBeAddedOnPurpose()
    {
        QFETCH(QString, change);
        QFETCH(bool, send);
        QFETCH(QString, refusal);
        const Dish noodles = dish(4);
        const Dish lamb = dish(13);
        const Json seededInvoices = TestAwait::result(m_app->api->getInvoices(QString())).body.at("invoices");
        m_state->addProduct(noodles.id);
        TestAwait::result(m_state->holdOrderTask());
        TestAwait::result(m_state->loadTableDataTask());
        TestAwait::result(m_app->pos->forceSync());
        const qint64 tableId = m_state->tableId();
        const Json target = seededTable(1);
        if (change == QStringLiteral("merge")) {
            occupy(target, m_drink);
        }

        m_backoffice->kill();
        m_state->changeQuantity(lineOf(noodles), +1);
        m_state->addProduct(lamb.id);
        TestAwait::result(send ? m_state->saveAndSendToKitchen() : m_state->holdOrderTask());
        QCOMPARE(queuedRows().size(), 1u);
        QTRY_VERIFY(!m_app->pos->syncService().isSyncing());
        QVERIFY(m_backoffice->restart());

        auto other = otherTill();
        const qint64 targetId = target.at("id").get<qint64>();
        const Json move = {{"source_table_id", tableId}, {"target_table_id", targetId}};
        if (change == QStringLiteral("settle")) {
            const Json settlement = {{"payment_method", "cash"}, {"discount_type", "fixed"}, {"discount_amount", 0},
                                     {"grand_total", noodles.price}, {"tender_amount", 50}};
            QVERIFY(TestAwait::result(other->api->checkoutRestaurantTable(tableId, settlement, versionRead(*other->api, tableId))).succeeded());
        } else if (change == QStringLiteral("transfer")) {
            QVERIFY(TestAwait::result(other->api->transferRestaurantTable(move, versionRead(*other->api, move))).succeeded());
        } else if (change == QStringLiteral("merge")) {
            QVERIFY(TestAwait::result(other->api->mergeRestaurantTables(move, versionRead(*other->api, move))).succeeded());
        } else {
            const Json cart = TestAwait::result(other->api->getRestaurantTableDetails(tableId)).body.at("data").at("cart");
            const Json split = {{"target_table_id", targetId},
                                {"items", Json::array({{{"id", cart.at(0).at("invoice_item_id")}, {"quantity", 1}}})}};
            QVERIFY(TestAwait::result(other->api->splitRestaurantBill(tableId, split, versionRead(*other->api, tableId))).succeeded());
        }

        TestAwait::result(m_app->pos->forceSync());

        QVERIFY(queuedRows().empty());
        const Rows refused = TestAwait::result(m_app->restaurantQueue->refusedRows());
        QCOMPARE(refused.size(), 1u);
        QCOMPARE(textOf(refused.front().at("refusal")),
                 refusal.replace(QStringLiteral("%1"), m_state->tableName()).replace(QStringLiteral("%2"), textOf(target.at("name"))));
        // Nothing of it on any bill, and no bill opened for it.
        QVERIFY(serverCart().empty());
        QCOMPARE(floorTable().at("status"), Json("available"));
        QCOMPARE(unitsBilled(noodles, seededInvoices), 1);
        QCOMPARE(unitsBilled(lamb, seededInvoices), 0);
        QueuedOrdersState listed(*m_app->restaurantQueue, nullptr, [](qint64) { return QString(); });
        TestAwait::result(listed.reloadTask());
        QCOMPARE(listed.orders()->rows().front().linesText,
                 QStringLiteral("1 x %1, 1 x %2").arg(lamb.name, noodles.name));
        QVERIFY(listed.orders()->rows().front().addable);

        TestAwait::result(listed.addToNewBillTask(listed.orders()->rows().front().id));

        // It goes out by itself.
        QTRY_VERIFY(queuedRows().empty());
        QVERIFY(TestAwait::result(m_app->restaurantQueue->refusedRows()).empty());
        const QString sent = send ? QStringLiteral(" sent") : QString();
        QCOMPARE(describe(serverCart()), lineTexts({noodles.name + " x1" + sent, lamb.name + " x1" + sent}));
        QCOMPARE(unitsBilled(noodles, seededInvoices), 2);
        QCOMPARE(unitsBilled(lamb, seededInvoices), 1);
        // Sent on purpose, its ticket names the table it is on now: nothing else was printed.
        QStringList printed = tickets(QStringLiteral("Kitchen"));
        QTRY_COMPARE((printed = tickets(QStringLiteral("Kitchen"))).size(), send ? 1 : 0);
        for (const QString &ticket : printed) {
            QVERIFY2(ticket.contains(QStringLiteral("Table ") + m_state->tableName()) && ticket.contains(lamb.name)
                         && ticket.contains(noodles.name),
                     qPrintable(ticket));
        }
    }

    // Another terminal split one of three away; this till, from its older view, adds one:
    // the unit lands on the units that stayed, four billed for four ordered.
    void oneMoreOnAPartlySplitLineLandsOnWhatStayed()
    {
        const Dish rice = m_kitchenDish;
        const Json seededInvoices = TestAwait::result(m_app->api->getInvoices(QString())).body.at("invoices");
        for (int i = 0; i < 3; ++i) {
            m_state->addProduct(rice.id);
        }
        TestAwait::result(m_state->holdOrderTask());
        TestAwait::result(m_state->loadTableDataTask());
        const Json target = seededTable(1);
        const Json split = {{"target_table_id", target.at("id")},
                            {"items", Json::array({{{"id", serverCart().at(0).at("invoice_item_id")}, {"quantity", 1}}})}};
        auto other = otherTill();
        QVERIFY(TestAwait::result(other->api->splitRestaurantBill(m_state->tableId(), split, versionRead(*other->api, m_state->tableId())))
                    .succeeded());

        m_state->changeQuantity(lineOf(rice), +1);
        TestAwait::result(m_state->holdOrderTask());

        QCOMPARE(describe(serverCart()), QStringList{rice.name + " x3"});
        QCOMPARE(describe(serverCartOf(target)), QStringList{rice.name + " x1"});
        QCOMPARE(unitsBilled(rice, seededInvoices), 4);
    }

    // Two tills add the same drink with the same comment and each adds one more to its own
    // line: two lines of two, each named by its own key; the kitchen gets all four.
    void identicalLinesOfTwoTillsStayApart()
    {
        const Dish tea = dish(28);
        const QString comment = QStringLiteral("kurang manis");
        connect(m_state.get(), &RestaurantTableScreenState::itemCommentRequested, this,
                [comment](ItemCommentDialogState *dialog) { dialog->save(comment); }, Qt::QueuedConnection);
        m_state->addProduct(tea.id);
        TestAwait::result(m_state->editItemNote(lineOf(tea)));
        TestAwait::result(m_state->holdOrderTask());
        TestAwait::result(m_state->loadTableDataTask());

        // The other till's own line of the same drink and comment, and its +1, saved as a till does.
        auto other = otherTill();
        const auto readOther = [&] { return TestAwait::result(TableOrderSaving::readServerLines(*other->api, m_state->tableId())); };
        TableOrderSaving::ServerLines seen = readOther();
        QVERIFY(seen.keyed);
        WaiterCartItem theirs;
        theirs.productId = tea.id;
        theirs.price = tea.price;
        theirs.quantity = 1;
        theirs.note = comment;
        theirs.lineUuid = WaiterCartItem::newLineUuid();
        const auto saveOther = [&](std::vector<WaiterCartItem> lines) {
            TableOrderSave save{.tableId = m_state->tableId(), .loaded = seen.lines, .lines = std::move(lines),
                                .cardNumber = std::nullopt, .idempotencyKey = DatabaseHelper::newIdempotencyKey(),
                                .version = seen.version, .keyed = true, .invoiceId = m_state->invoiceId()};
            QVERIFY(TestAwait::result(TableOrderSaving::save(*other->api, save)).reply.succeeded());
        };
        std::vector<WaiterCartItem> lines = seen.lines;
        lines.insert(lines.begin(), theirs);
        saveOther(lines);
        seen = readOther();
        lines = seen.lines;
        for (WaiterCartItem &line : lines) {
            line.quantity += line.lineUuid == theirs.lineUuid ? 1 : 0;
        }
        saveOther(lines);

        // This till's +1, on its own line, from its view before the other till's line.
        m_state->changeQuantity(lineOf(tea), +1);
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(m_state->saveAndSendToKitchen());

        QCOMPARE(describe(serverCart()), lineTexts({tea.name + " x2 sent", tea.name + " x2 sent"}));
        const QStringList printed = tickets(QStringLiteral("Drinks"));
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.front().count(QStringLiteral("2 x ") + tea.name), 2);
    }

    // Another terminal changed a held line this till then removes or comments: its change is
    // kept, and staff are told, never silently overruled.
    void anotherTerminalsChangeToALineIsKeptAndSaid_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("said");
        QTest::newRow("removed here, grown there") << true << "%1 was changed on another terminal; its 1 extra were kept.";
        QTest::newRow("commented on both") << false
                                           << "The comment on %1 was also changed on another terminal; this terminal's "
                                              "comment was kept.";
    }
    void anotherTerminalsChangeToALineIsKeptAndSaid()
    {
        QFETCH(bool, remove);
        QFETCH(QString, said);
        const Dish noodles = dish(4);
        m_state->addProduct(noodles.id);
        TestAwait::result(m_state->holdOrderTask());
        TestAwait::result(m_state->loadTableDataTask());
        auto other = otherTill();
        const TableOrderSaving::ServerLines seen =
            TestAwait::result(TableOrderSaving::readServerLines(*other->api, m_state->tableId()));
        std::vector<WaiterCartItem> theirs = seen.lines;
        theirs.front().quantity += remove ? 1 : 0;
        theirs.front().note = remove ? QString() : QStringLiteral("tak pedas");
        TableOrderSave save{.tableId = m_state->tableId(), .loaded = seen.lines, .lines = theirs,
                            .cardNumber = std::nullopt, .idempotencyKey = DatabaseHelper::newIdempotencyKey(),
                            .version = seen.version, .keyed = true, .invoiceId = m_state->invoiceId()};
        QVERIFY(TestAwait::result(TableOrderSaving::save(*other->api, save)).reply.succeeded());

        if (remove) {
            m_state->removeLine(lineOf(noodles));
        } else {
            connect(m_state.get(), &RestaurantTableScreenState::itemCommentRequested, this,
                    [](ItemCommentDialogState *dialog) { dialog->save(QStringLiteral("pedas")); }, Qt::QueuedConnection);
            TestAwait::result(m_state->editItemNote(lineOf(noodles)));
        }
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);
        TestAwait::result(m_state->holdOrderTask());

        QVERIFY2(texts(notices).join(QLatin1Char('|')).contains(said.arg(noodles.name)), qPrintable(texts(notices).join('|')));
        const Json cart = serverCart();
        QCOMPARE(cart.size(), std::size_t(1));
        QCOMPARE(cart.at(0).at("quantity").get<int>(), 1);
        if (!remove) {
            QCOMPARE(textOf(cart.at(0).at("note")), QStringLiteral("pedas"));
        }
    }

    void settleIssuesOneInvoicePrintsTheReceiptAndFreesTheTable_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("sendFirst");
        QTest::newRow("first paths, settled unsent") << false << false;
        QTest::newRow("first paths, sent and settled") << false << true;
        QTest::newRow("fallback paths, settled unsent") << true << false;
        QTest::newRow("fallback paths, sent and settled") << true << true;
    }
    void settleIssuesOneInvoicePrintsTheReceiptAndFreesTheTable()
    {
        QFETCH(bool, fallback);
        QFETCH(bool, sendFirst);
        useFallbackPathsIf(fallback);
        m_app->navigator.push(QStringLiteral("/restaurant/table"), {});
        sendToKitchen({m_kitchenDish.id, m_kitchenDish.id});
        // One more line, not yet sent: the settlement asks, and saves it first either way.
        m_state->addProduct(m_drink.id);
        const double total = 2 * m_kitchenDish.price + m_drink.price;
        const Json seededInvoices = TestAwait::result(m_app->api->getInvoices(QString())).body.at("invoices");
        QString asked;
        QString sent;
        answerSuccessDialog(&sent);
        connect(m_state.get(), &RestaurantTableScreenState::unsentLinesRequested, this,
                [&asked, sendFirst](UnsentLinesDialogState *dialog) {
                    asked = dialog->text();
                    sendFirst ? dialog->sendAndSettle() : dialog->settleWithoutSending();
                },
                Qt::QueuedConnection);
        connect(m_state.get(), &RestaurantTableScreenState::settleRequested, this,
                [](SettleDialogState *dialog) {
                    dialog->setDiscountText(QStringLiteral("2"));
                    dialog->setTenderText(QStringLiteral("500"));
                    dialog->settle();
                },
                Qt::QueuedConnection);

        TestAwait::result(m_state->settleBill());

        QCOMPARE(asked, QStringLiteral("1 item was never sent to the kitchen"));
        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/"));
        QTRY_COMPARE(tickets(QStringLiteral("Receipt")).size(), 1);
        QCOMPARE(tickets(QStringLiteral("Drinks")).size(), sendFirst ? 1 : 0);
        const QString receipt = tickets(QStringLiteral("Receipt")).front();
        QVERIFY2(receipt.contains(m_kitchenDish.name) && receipt.contains(m_drink.name), qPrintable(receipt));
        // The seed's own invoices aside.
        const Json invoices = TestAwait::result(m_app->api->getInvoices(QString())).body.at("invoices");
        QCOMPARE(invoices.size(), seededInvoices.size() + 1);
        const Json &invoice = invoices.front();
        QCOMPARE(invoice.at("table"), Json(m_state->tableName().toStdString()));
        QCOMPARE(invoice.at("payment_method"), Json("cash"));
        QCOMPARE(invoice.at("discount_value").get<double>(), 2.0);
        QCOMPARE(invoice.at("grand_total").get<double>(), total - 2);
        QStringList lines;
        for (const Json &item : invoice.at("items")) {
            lines << QStringLiteral("%1 x%2").arg(textOf(item.at("product_name"))).arg(item.at("quantity").get<int>());
        }
        lines.sort();
        QCOMPARE(lines, lineTexts({m_kitchenDish.name + QStringLiteral(" x2"), m_drink.name + QStringLiteral(" x1")}));
        const Json table = floorTable();
        QCOMPARE(table.at("status"), Json("available"));
        QVERIFY(serverCart().empty());
    }

    void splitMovesTwoOfThreeUnitsToAFreeTable_data() { addPathsColumn(); }
    void splitMovesTwoOfThreeUnitsToAFreeTable()
    {
        QFETCH(bool, fallback);
        useFallbackPathsIf(fallback);
        sendToKitchen({m_kitchenDish.id, m_kitchenDish.id, m_kitchenDish.id});
        const Json target = seededTable(1);
        QCOMPARE(target.at("status"), Json("available"));
        chooseTargetWhenAsked(target);
        connect(m_state.get(), &RestaurantTableScreenState::splitRequested, this,
                [](SplitDialogState *dialog) {
                    dialog->increase(0);
                    dialog->increase(0);
                    dialog->split();
                },
                Qt::QueuedConnection);

        TestAwait::result(m_state->splitBill());

        QCOMPARE(describe(serverCart()), QStringList{m_kitchenDish.name + QStringLiteral(" x1 sent")});
        QCOMPARE(describe(m_state->cart()), QStringList{m_kitchenDish.name + QStringLiteral(" x1 sent")});
        QCOMPARE(describe(serverCartOf(target)), QStringList{m_kitchenDish.name + QStringLiteral(" x2 sent")});
        QCOMPARE(floorTable(target.at("id").get<qint64>()).at("status"), Json("occupied"));
    }

    void mergeJoinsTheOrdersOnTheTarget_data() { addPathsColumn(); }
    void mergeJoinsTheOrdersOnTheTarget()
    {
        QFETCH(bool, fallback);
        useFallbackPathsIf(fallback);
        const Json target = chooseOccupiedTarget();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->mergeWithTable());

        QCOMPARE(notices.size(), 1);
        QStringList merged = describe(serverCartOf(target));
        QCOMPARE(merged.size(), 2);
        QVERIFY2(merged.join(QLatin1Char('|')).contains(m_kitchenDish.name) && merged.join(QLatin1Char('|')).contains(m_drink.name),
                 qPrintable(merged.join(QLatin1Char('|'))));
        QCOMPARE(floorTable().at("status"), Json("available"));
        QVERIFY(m_state->cart().empty());
    }

    void transferMovesTheOrderToAFreeTable_data() { addPathsColumn(); }
    void transferMovesTheOrderToAFreeTable()
    {
        QFETCH(bool, fallback);
        useFallbackPathsIf(fallback);
        m_app->navigator.push(QStringLiteral("/restaurant/table"), {});
        orderKitchenDishAndDrink();
        QString success;
        answerSuccessDialog(&success);
        TestAwait::result(m_state->saveAndSendToKitchen());
        const Json target = seededTable(1);
        chooseTargetWhenAsked(target);

        TestAwait::result(m_state->transferToTable());

        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/"));
        QCOMPARE(describe(serverCartOf(target)), sentLines());
        QVERIFY(serverCart().empty());
        QCOMPARE(floorTable().at("status"), Json("available"));
        QCOMPARE(floorTable(target.at("id").get<qint64>()).at("status"), Json("occupied"));
    }

    void transferOntoAnOccupiedTableIsRefused()
    {
        m_app->navigator.push(QStringLiteral("/restaurant/table"), {});
        const Json target = chooseOccupiedTarget();
        QSignalSpy notices(m_state.get(), &RestaurantTableScreenState::notice);

        TestAwait::result(m_state->transferToTable());

        QCOMPARE(notices.size(), 1);
        QVERIFY2(texts(notices).front().contains(textOf(target.at("name"))), qPrintable(texts(notices).front()));
        QCOMPARE(m_app->navigator.currentRoute(), QStringLiteral("/restaurant/table"));
        QCOMPARE(describe(serverCart()), QStringList{m_kitchenDish.name + QStringLiteral(" x1 sent")});
        QCOMPARE(describe(serverCartOf(target)), QStringList{m_drink.name + QStringLiteral(" x1")});
        QVERIFY(!m_state->isProcessing());
    }
};

QTEST_GUILESS_MAIN(TestTableOrderE2e)
#include "test_table_order_e2e.moc"
