// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "json_compare.h"
#include "screens/records/invoice_dialogs.h"
#include "screens/records/invoices_screen_state.h"
#include "screens/records/record_dialogs.h"
#include "screens/records/record_list_screen_state.h"
#include "waits.h"
#include "widgets/confirmation_dialog_state.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>


namespace {

// The two colours the stock line of a product card can have in these tests. They are compared as
// QColor values, so the screen has to produce these exact shades.
const QColor kRed(QStringLiteral("#F44336"));
const QColor kGreen(QStringLiteral("#4CAF50"));

// Reduces a card's "lines" role to its texts. A line is a map that can hold more than text
// (lowStockInRed reads its colour), and one without a text still adds an empty entry, so the
// number and order of lines stay comparable.
QStringList lineTexts(const QVariantList &lines)
{
    QStringList texts;
    for (const QVariant &line : lines) {
        texts << line.toMap().value(QStringLiteral("text")).toString();
    }
    return texts;
}

QVariant roleOf(QAbstractListModel *model, int row, const char *role)
{
    // Finds the role by its name, in reverse through roleNames(), so the tests depend on the names
    // the model publishes and not on role numbers. For an unknown name key() gives 0, which is
    // Qt::DisplayRole, so a misspelt name reads another role instead of stopping the test.
    return model->data(model->index(row), model->roleNames().key(role));
}

// The last notice a spy saw.
QString lastNotice(const QSignalSpy &notices)
{
    // With nothing emitted this gives an empty string, so a data row can write "" for "no notice
    // expected" and use the same comparison as the other rows.
    return notices.isEmpty() ? QString() : notices.last().at(0).toString();
}

} // namespace

// Drives the state objects behind the record and invoice screens, with no widgets, against the
// test server that AppServices holds. A typical test signs in, loads a screen from a queued reply,
// catches the dialogs it asks for in QPointers, acts on them and then checks notices, cards and
// recorded requests. Replies are handed out in the order they were queued, so they must be queued
// before the action that sends the request. The helpers clear the recorded requests when they end,
// so that requests().first() is the test's own first request.
class TestRecordScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;

    // Each list needs its own view permission; the tests here grant those besides what they try.
    void signInWith(const QStringList &permissions)
    {
        // Creating, editing and deleting are left out, so signInWith({}) gives a user who may open
        // these four lists but gets no action on them. Invoices are missing because their rights
        // arrive with the shift status; see grantInvoiceRights().
        Json granted = Json::array({"view_clients", "view_suppliers", "view_products", "view_quotes"});
        for (const QString &key : permissions) {
            granted.push_back(key.toStdString());
        }
        // Queued before the login that takes it. A test may call this again after init() has
        // signed in: the permissions of the newer login then replace those of the earlier one, so
        // a row sees just the rights it names besides the four above.
        m_app->server.enqueue({.body = {{"success", true},
                                        {"token", "t0k3n"},
                                        {"user", {{"name", "Aisyah"}, {"permissions", granted}}}}});
        QVERIFY(TestAwait::result(m_app->auth->login(m_app->server.url(), QStringLiteral("1001"), std::nullopt)));
        m_app->server.clearRequests();
    }

    // Gives a screen that has not loaded anything, for tests that watch the first request
    // themselves. The kind has to be set before loading, since it decides the path, the query and
    // the key under which the list is looked for.
    std::unique_ptr<RecordListScreenState> screen(const QString &kind)
    {
        auto state = std::make_unique<RecordListScreenState>(*m_app->api, *m_app->auth);
        state->setKind(kind);
        return state;
    }

    // A screen of kind that has loaded records.
    std::unique_ptr<RecordListScreenState> loaded(const QString &kind, Json records)
    {
        auto state = screen(kind);
        // The server names the list after the kind, as in {"clients": [...]}, so kind must be the
        // plural word that also appears in the path.
        m_app->server.enqueue({.body = {{"success", true}, {kind.toStdString(), std::move(records)}}});
        TestAwait::result(state->load());
        // Drops the list request, so that the counts and first() in a test refer to what it does
        // after loading.
        m_app->server.clearRequests();
        return state;
    }

    // Opens the first card's details and taps Delete there: the details and the question asked.
    void askToDeleteFirst(RecordListScreenState &state, QPointer<RecordDetailsDialogState> &details,
                          QPointer<ConfirmationDialogState> &question)
    {
        // The lambdas write into the caller's own pointers, so those must outlive any signal the
        // state can still send. QPointers are used because a finished dialog is deleted, and the
        // tests read the null that follows as "closed".
        connect(&state, &RecordListScreenState::detailsRequested, this, [&details](auto *dialog) { details = dialog; });
        connect(&state, &RecordListScreenState::confirmationRequested, this, [&question](auto *dialog) { question = dialog; });
        state.showDetails(0);
        QVERIFY(details);
        details->remove();
        // The details are there as soon as showDetails() returns, hence the plain check above; the
        // question may need a turn of the event loop, so it is waited for.
        QTRY_VERIFY(question);
    }

    // The counterpart of loaded() for invoices, which take their rights from the POS service and
    // not from the login. It works without grantInvoiceRights(): the list loads as long as no
    // shift reply has refused view_invoices.
    std::unique_ptr<InvoicesScreenState> invoices(Json records)
    {
        auto state = std::make_unique<InvoicesScreenState>(*m_app->api, *m_app->pos);
        m_app->server.enqueue({.body = {{"success", true}, {"invoices", std::move(records)}}});
        TestAwait::result(state->load());
        m_app->server.clearRequests();
        return state;
    }

    // Sets the invoice rights through a shift status reply, the way the till receives them.
    // Viewing is granted in every case, so that a test can vary editing and deleting alone. The
    // status request is cleared afterwards, or it would be the first one a test finds.
    void grantInvoiceRights(bool edit, bool remove)
    {
        m_app->server.enqueue({.body = {{"success", true},
                                        {"is_open", true},
                                        {"permissions",
                                         {{"view_invoices", true}, {"edit_invoices", edit}, {"delete_invoices", remove}}}}});
        TestAwait::result(m_app->pos->checkShiftStatus());
        m_app->server.clearRequests();
    }

    // The lines add up to 10 + 15 = 25, and less the discount of 2 that is the grand total of 23.
    // A line's total covers its whole quantity, so the three teas are 15 together. Tests rely on
    // these sums, on the ids 7 and 8 and on the null client, which is shown as "Walk-in"; changing
    // one means changing the expected values below.
    static Json twoLineInvoice()
    {
        return Json::parse(R"({"id": 31, "invoice_number": "INV-00031", "client": null, "status": "Paid",
            "total_amount": 25.0, "discount_value": 2.0, "grand_total": 23.0,
            "items": [{"id": 7, "product_name": "Nasi Lemak", "quantity": 1, "total": 10.0},
                      {"id": 8, "product_name": "Teh Tarik", "quantity": 3, "total": 15.0}]})");
    }

private Q_SLOTS:
    // Runs before each test function and again for each data row, so every row starts with new
    // services and a new server. Replies that a row queued but did not use, as the refused rows of
    // productForm do, cannot reach the next one.
    void init()
    {
        m_app = std::make_unique<AppServices>();
        m_app->install();
        signInWith({});
    }
    // Called once the test function has returned, when its local screens are already destroyed, so
    // the services go after the objects that were built on them.
    void cleanup() { m_app.reset(); }

    // ---- the four record kinds ----

    void cards_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("trailing");
        // The badge is the first letter of the name in upper case, while the title keeps the name
        // as it was received: "aisyah" gives "A" and "aisyah".
        QTest::newRow("client") << "clients"
                                << QByteArray(R"({"id":1,"name":"aisyah","email":"a@kedai.test","phone":"0123"})")
                                << "aisyah" << "A" << QStringList{"a@kedai.test", "0123"} << "";
        // A missing name becomes "Unknown", and the badge follows from that word. An empty e-mail
        // and a null phone are treated alike: neither leaves a blank line on the card.
        QTest::newRow("client without name, e-mail or phone")
            << "clients" << QByteArray(R"({"id":1,"email":"","phone":null})") << "Unknown" << "U" << QStringList{}
            << "";
        // An empty name is not a missing one: it stays empty, and so does the badge, which has no
        // first letter to take.
        QTest::newRow("client with an empty name") << "clients" << QByteArray(R"({"id":1,"name":""})") << ""
                                                   << "" << QStringList{} << "";
        QTest::newRow("supplier") << "suppliers" << QByteArray(R"({"id":2,"name":"Borneo Beans","phone":"088"})")
                                  << "Borneo Beans" << "B" << QStringList{"088"} << "";
        QTest::newRow("product") << "products"
                                 << QByteArray(R"({"id":3,"name":"Kopi","sku":"KP-1","price":4.5,"stock_quantity":10})")
                                 << "Kopi" << "K" << QStringList{"SKU: KP-1", "Stock: 10"} << "RM 4.50";
        // Products keep both lines even without data, with "N/A" and 0 as the texts, and a missing
        // price is shown as RM 0.00. lowStockInRed counts on the stock line being the second one.
        QTest::newRow("product without sku, stock or price")
            << "products" << QByteArray(R"({"id":3,"name":"Kopi"})") << "Kopi" << "K"
            << QStringList{"SKU: N/A", "Stock: 0"} << "RM 0.00";
        // Quotes have no badge. A null client stands for a walk-in customer, and a whole amount
        // still gets two decimals: 12 becomes "RM 12.00".
        QTest::newRow("quote for a walk-in") << "quotes"
                                             << QByteArray(R"({"id":5,"quote_number":"QT-5","client":null,"total_amount":12})")
                                             << "QT-5" << "" << QStringList{"Walk-in"} << "RM 12.00";
        QTest::newRow("quote without number") << "quotes"
                                              << QByteArray(R"({"id":5,"client":{"name":"Aisyah"}})")
                                              << "N/A" << "" << QStringList{"Aisyah"} << "RM 0.00";
    }
    void cards()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, record);
        auto state = loaded(kind, Json::array({Json::parse(record.toStdString())}));
        QAbstractListModel *cards = state->cardModel();
        QCOMPARE(cards->rowCount(), 1);
        // QTEST takes the expected value from the column of that name in the current row. The
        // types have to agree as well, hence the conversion of each role before it is compared.
        QTEST(roleOf(cards, 0, "title").toString(), "title");
        QTEST(roleOf(cards, 0, "badge").toString(), "badge");
        QTEST(lineTexts(roleOf(cards, 0, "lines").toList()), "lines");
        QTEST(roleOf(cards, 0, "trailing").toString(), "trailing");
    }

    void lowStockInRed_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QColor>("colour");
        // The limit lies between these two rows: 9 is still low and 10 is not. A missing quantity
        // counts as 0 and is therefore red.
        QTest::newRow("9") << QByteArray(R"({"id":1,"stock_quantity":9})") << kRed;
        QTest::newRow("10") << QByteArray(R"({"id":1,"stock_quantity":10})") << kGreen;
        QTest::newRow("missing") << QByteArray(R"({"id":1})") << kRed;
    }
    void lowStockInRed()
    {
        QFETCH(QByteArray, record);
        auto state = loaded(QStringLiteral("products"), Json::array({Json::parse(record.toStdString())}));
        // Index 1 is the stock line; the SKU line before it is present even when the record has no
        // SKU, so the position is fixed.
        const QVariantMap stock = roleOf(state->cardModel(), 0, "lines").toList().at(1).toMap();
        QTEST(stock.value(QStringLiteral("colour")).value<QColor>(), "colour");
    }

    // Reached by any route, a list the user may not view shows nothing and asks nothing; the
    // invoices follow the server's map, which a shift reply may change after the sign-in.
    void listWithoutItsPermissionAsksNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("clients") << "clients";
        QTest::newRow("suppliers") << "suppliers";
        QTest::newRow("products") << "products";
        QTest::newRow("quotes") << "quotes";
        QTest::newRow("invoices") << "invoices";
    }
    void listWithoutItsPermissionAsksNothing()
    {
        QFETCH(QString, kind);
        std::unique_ptr<RecordListState> state;
        if (kind == QLatin1String("invoices")) {
            // Invoice access is withdrawn by a shift reply and not by the login, which is why this
            // kind needs a branch of its own.
            m_app->server.enqueue({.body = {{"success", true}, {"is_open", true}, {"permissions", {{"view_invoices", false}}}}});
            TestAwait::result(m_app->pos->checkShiftStatus());
            state = std::make_unique<InvoicesScreenState>(*m_app->api, *m_app->pos);
        } else {
            // Everything on the list but this kind's view permission.
            m_app->server.enqueue({.body = {{"success", true}, {"token", "t0k3n"},
                                            {"user", {{"permissions", {"view_pos", "create_" + kind.toStdString(),
                                                                       "edit_" + kind.toStdString()}}}}}});
            // This second login replaces the one made in init(), which had granted the view
            // permission of all four kinds.
            QVERIFY(TestAwait::result(m_app->auth->login(m_app->server.url(), QStringLiteral("1001"), std::nullopt)));
            state = screen(kind);
        }
        m_app->server.clearRequests();
        QSignalSpy notices(state.get(), &RecordListState::notice);

        // Both ways of asking for the list are tried, since an explicit load and a change of the
        // search text each send a request when access is given.
        TestAwait::result(state->load());
        state->setSearchQuery(QStringLiteral("ais"));

        QVERIFY(!state->hasAccess());
        QVERIFY(!state->isLoading());
        QVERIFY(state->records().empty());
        QVERIFY(notices.isEmpty());
        // A request made after them through the same client is the only one the server saw.
        TestAwait::result(m_app->api->getShiftStatus());
        QCOMPARE(m_app->server.requests().size(), 1);
        QCOMPARE(m_app->server.requests().first().path, QStringLiteral("/api/pos/shift-status"));
    }

    void listRequests_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        // An empty search is still sent as "search=", whereas suppliers get no query at all, even
        // with a text set.
        QTest::newRow("clients, empty search") << "clients" << "" << "/api/clients" << "search=";
        QTest::newRow("clients") << "clients" << "ais" << "/api/clients" << "search=ais";
        QTest::newRow("suppliers never search") << "suppliers" << "ais" << "/api/suppliers" << "";
        QTest::newRow("products") << "products" << "kopi" << "/api/products" << "search=kopi";
        QTest::newRow("quotes") << "quotes" << "" << "/api/quotes" << "search=";
    }
    void listRequests()
    {
        QFETCH(QString, kind);
        QFETCH(QString, search);
        auto state = screen(kind);
        state->setSearchQuery(search);
        TestAwait::result(state->load());
        // Setting the search text can already have sent a request, so the last one recorded is
        // examined. No reply was queued for it, as just the path and the query matter here.
        const RecordedRequest &last = m_app->server.requests().last();
        QTEST(last.path, "path");
        QTEST(last.rawQuery, "query");
    }

    // A reply without the list (or with it null) keeps the list shown; a failure says so.
    void replyWithoutListKeepsTheList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        // The first two rows expect no notice: a successful reply without a usable list is passed
        // over in silence. In the failure row the server's message is appended to the screen's own
        // words.
        QTest::newRow("no key") << 200 << QByteArray(R"({"success":true})") << "";
        QTest::newRow("null") << 200 << QByteArray(R"({"success":true,"clients":null})") << "";
        QTest::newRow("failure") << 500 << QByteArray(R"({"message":"Database busy"})")
                                 << "Error loading clients: Database busy";
    }
    void replyWithoutListKeepsTheList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        // One card is loaded first, so a count that is still 1 after the second load shows that
        // the list was kept. The spy is made after this load and sees the second one alone.
        auto state = loaded(QStringLiteral("clients"), Json::array({{{"id", 1}, {"name", "Aisyah"}}}));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        m_app->server.enqueue({.status = status, .rawBody = body});
        TestAwait::result(state->load());
        QCOMPARE(state->cardModel()->rowCount(), 1);
        QCOMPARE(lastNotice(notices), notice);
        QVERIFY(!state->isLoading());
    }

    // Typing "ab" quickly: the reply to "a" arrives last and changes nothing.
    void newestSearchWins()
    {
        auto state = screen(QStringLiteral("clients"));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        // Held back by the server until releaseHeldReplies(), so the answer to the first search is
        // made to arrive after the answer to the second.
        m_app->server.enqueue({.body = {{"clients", Json::array({{{"id", 1}, {"name", "Ali"}}})}}, .hold = true});
        m_app->server.enqueue({.body = {{"clients", Json::array({{{"id", 2}, {"name", "Abu"}}})}}});
        state->setSearchQuery(QStringLiteral("a"));
        // Replies are paired with requests by order of arrival. Without waiting for "a" to reach
        // the server, "ab" could come first and take the held reply.
        QVERIFY(m_app->server.waitForRequests(1));
        state->setSearchQuery(QStringLiteral("ab"));
        QTRY_COMPARE(state->cardModel()->rowCount(), 1);
        QCOMPARE(roleOf(state->cardModel(), 0, "title").toString(), QStringLiteral("Abu"));
        QVERIFY(state->isLoading()); // the older one still runs

        m_app->server.releaseHeldReplies();
        // Loading ends once the late reply has been handled too. Only then does the check that
        // follows prove that "Ali" did not replace "Abu"; made earlier, it would pass whatever the
        // late reply did.
        QTRY_VERIFY(!state->isLoading());
        QCOMPARE(roleOf(state->cardModel(), 0, "title").toString(), QStringLiteral("Abu"));
        QVERIFY(notices.isEmpty());
    }

    // Permissions decide the create button, and Edit and Delete as the details open.
    void permissionsAsDetailsOpen_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("canCreate");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("none") << QStringList{} << false << false << false;
        QTest::newRow("all") << QStringList{"create_clients", "edit_clients", "delete_clients"} << true << true << true;
        // Rights to other kinds must not count here: the permission has to match both the action
        // and the kind, as in "edit_clients".
        QTest::newRow("another kind's") << QStringList{"edit_suppliers", "delete_quotes"} << false << false << false;
        QTest::newRow("delete only") << QStringList{"delete_clients"} << false << false << true;
    }
    void permissionsAsDetailsOpen()
    {
        QFETCH(QStringList, permissions);
        // Signed in again before the screen is made, so that the row's permissions are in force
        // when it is built and when the details open.
        signInWith(permissions);
        auto state = loaded(QStringLiteral("clients"), Json::array({{{"id", 1}, {"name", "Aisyah"}}}));
        QTEST(state->canCreate(), "canCreate");
        QPointer<RecordDetailsDialogState> details;
        connect(state.get(), &RecordListScreenState::detailsRequested, this, [&](auto *dialog) { details = dialog; });
        state->showDetails(0);
        QVERIFY(details);
        QCOMPARE(details->title(), QStringLiteral("Client Details"));
        QTEST(details->canEdit(), "canEdit");
        QTEST(details->canDelete(), "canDelete");
        details->dismiss();
    }

    // What a product form sends, or why it sends nothing.
    void productForm_data()
    {
        // The texts are in the order of the form's fields: name, description, price and stock. An
        // empty body in a row means that the input is refused and nothing may be sent.
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QByteArray>("body");
        // An empty stock is accepted and sent as 0, unlike an empty price, which is a required
        // field. The price goes out as a number, so "4.50" becomes 4.5.
        QTest::newRow("create") << true << QStringList{"Kopi", "KP-1", "4.50", ""} << "Product created successfully"
                                << QByteArray(R"({"name":"Kopi","description":"KP-1","price":4.5,"quantity":0})");
        QTest::newRow("create without price") << true << QStringList{"Kopi", "", "", "3"}
                                              << "Please fill required fields" << QByteArray();
        QTest::newRow("create without name") << true << QStringList{"", "", "2", "3"}
                                             << "Please fill required fields" << QByteArray();
        QTest::newRow("price not a number") << false << QStringList{"Kopi", "KP-1", "four", "3"}
                                            << "Price (RM) must be a number" << QByteArray();
        QTest::newRow("stock not a whole number") << false << QStringList{"Kopi", "KP-1", "4", "2.5"}
                                                  << "Stock must be a whole number" << QByteArray();
        // Stock written with a decimal point is accepted when its value is whole: "12.0" is sent
        // as 12, while "2.5" in the row above is refused.
        QTest::newRow("stock as the server wrote it") << false << QStringList{"Kopi", "KP-1", "4.0", "12.0"}
                                                      << "Product updated successfully"
                                                      << QByteArray(R"({"name":"Kopi","description":"KP-1","price":4.0,"quantity":12})");
    }
    void productForm()
    {
        QFETCH(bool, creating);
        QFETCH(QStringList, texts);
        QFETCH(QString, notice);
        QFETCH(QByteArray, body);
        auto state = loaded(QStringLiteral("products"), Json::array({{{"id", 3}, {"name", "Kopi"}, {"price", 4.0}}}));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        QPointer<RecordFormDialogState> form;
        connect(state.get(), &RecordListScreenState::formRequested, this, [&](auto *dialog) { form = dialog; });
        // Both branches of the conditional must have the same type. The edit call returns a task
        // that is not needed here, so it is cast to void to match the create call.
        creating ? state->showCreateDialog() : (void)state->showEditDialog(state->records().at(0));
        QVERIFY(form);
        QCOMPARE(form->title(), creating ? QStringLiteral("Create Product") : QStringLiteral("Edit Product"));
        // Queued before submitting, in the order they are used: the write takes this one and the
        // list request after it takes the next. The refused rows use neither.
        m_app->server.enqueue({.body = {{"success", true}}}); // the write
        m_app->server.enqueue({.body = {{"success", true}, {"products", Json::array()}}}); // the reload

        form->submit(texts);

        QTRY_COMPARE(lastNotice(notices), notice);
        if (body.isEmpty()) {
            QVERIFY(m_app->server.requests().isEmpty());
            // After refused input the same form must still be open, so that the user can correct
            // what was typed. It is then dismissed to end it before the screen goes.
            QVERIFY(form && !form->isFinished());
            form->dismiss();
        } else {
            QCOMPARE(m_app->server.requests().first().json(), Json::parse(body.toStdString()));
            QTRY_VERIFY(!form);
        }
    }

    // A write that fails leaves its form open with what was typed, for every kind.
    void failedWriteKeepsTheFormOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("notice");
        // The number of texts differs by kind: clients and products have four fields and quotes
        // three. The texts must pass the form's own checks, or no request would be sent and the
        // server's refusal would not be reached.
        QTest::newRow("client") << "clients" << QStringList{"A", "", "", ""} << "Error updating client: Name taken";
        QTest::newRow("product") << "products" << QStringList{"A", "", "1", "1"} << "Error updating product: Name taken";
        QTest::newRow("quote") << "quotes" << QStringList{"QT-1", "Sent", "9"} << "Error updating quote: Name taken";
    }
    void failedWriteKeepsTheFormOpen()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, texts);
        auto state = loaded(kind, Json::array({{{"id", 4}}}));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        QPointer<RecordFormDialogState> form;
        connect(state.get(), &RecordListScreenState::formRequested, this, [&](auto *dialog) { form = dialog; });
        (void)state->showEditDialog(state->records().at(0));
        // One reply is enough, because a failed write is not followed by a reload; the count of 1
        // below checks that.
        m_app->server.enqueue({.status = 422, .body = {{"message", "Name taken"}}});
        form->submit(texts);
        QTRY_VERIFY(!notices.isEmpty());
        QTEST(lastNotice(notices), "notice");
        QVERIFY(form && !form->isFinished());
        QCOMPARE(m_app->server.requests().size(), 1);
        QCOMPARE(m_app->server.requests().first().path, QStringLiteral("/api/%1/4").arg(kind));
        form->dismiss();
    }

    // Save pressed again while its request runs sends nothing more.
    void oneWriteAtATime()
    {
        auto state = loaded(QStringLiteral("clients"), Json::array({{{"id", 4}, {"name", "A"}}}));
        QPointer<RecordFormDialogState> form;
        connect(state.get(), &RecordListScreenState::formRequested, this, [&](auto *dialog) { form = dialog; });
        (void)state->showEditDialog(state->records().at(0));
        // The held reply keeps the write running, so the second submit falls inside it. Waiting
        // for the request first makes sure that the write has really started.
        m_app->server.enqueue({.body = {{"success", true}}, .hold = true});
        form->submit({"B", "", "", ""});
        QVERIFY(m_app->server.waitForRequests(1));
        QVERIFY(state->isWriting());
        form->submit({"B", "", "", ""});
        m_app->server.releaseHeldReplies();
        QTRY_VERIFY(!form);
        QCOMPARE(m_app->server.requests().first().method, QByteArray("PUT"));
        QTRY_COMPARE(m_app->server.requests().size(), 2); // the update and the reload, which follows it
    }

    // Deleting asks first; a product's details stay open until the deletion has ended.
    void deleteAsksFirst_data()
    {
        // The titles follow the screens' own wording: the question for a product ends in a
        // question mark, the others do not.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("question");
        QTest::newRow("client, yes") << "clients" << true << "Delete Client";
        QTest::newRow("client, no") << "clients" << false << "Delete Client";
        QTest::newRow("product, yes") << "products" << true << "Delete Product?";
        QTest::newRow("product, no") << "products" << false << "Delete Product?";
        QTest::newRow("quote, yes") << "quotes" << true << "Delete Quote";
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, kind);
        QFETCH(bool, confirmed);
        signInWith({QStringLiteral("delete_") + kind});
        auto state = loaded(kind, Json::array({{{"id", 6}, {"name", "X"}}}));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        QPointer<RecordDetailsDialogState> details;
        QPointer<ConfirmationDialogState> question;
        askToDeleteFirst(*state, details, question);
        QVERIFY(question);
        QTEST(question->title(), "question");
        // For clients and quotes the details close as soon as Delete is tapped, before the answer.
        // For products they stay open beneath the question.
        const bool keptOpen = kind == QLatin1String("products");
        QCOMPARE(details && !details->isFinished(), keptOpen);
        m_app->server.enqueue({.body = {{"success", true}}});
        question->answer(confirmed);

        if (!confirmed) {
            // Gives pending events a turn, so that a request started by the answer would have its
            // chance to appear before the check that there is none.
            QTest::qWait(0);
            QVERIFY(m_app->server.requests().isEmpty());
            QCOMPARE(details && !details->isFinished(), keptOpen);
            if (details) {
                details->dismiss();
            }
            return;
        }
        // Builds the singular with a capital from the kind. For "clients", of 7 letters, left(1)
        // gives "C" and mid(1, 5) gives "lient", so the notice is "Client deleted successfully".
        QTRY_COMPARE(lastNotice(notices), kind.left(1).toUpper() + kind.mid(1, kind.size() - 2) + " deleted successfully");
        QCOMPARE(m_app->server.requests().first().method, QByteArray("DELETE"));
        QCOMPARE(m_app->server.requests().first().path, QStringLiteral("/api/%1/6").arg(kind));
        // The dialog may already be deleted, which makes the pointer null, or be finished and
        // waiting for that. Both count as closed.
        QVERIFY(!details || details->isFinished());
    }

    // A failed deletion of a product still closes the details it was asked from.
    void failedDeleteClosesTheDetails()
    {
        signInWith({QStringLiteral("delete_products")});
        auto state = loaded(QStringLiteral("products"), Json::array({{{"id", 6}, {"name", "Kopi"}}}));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        QPointer<RecordDetailsDialogState> details;
        QPointer<ConfirmationDialogState> question;
        askToDeleteFirst(*state, details, question);
        QVERIFY(question);
        m_app->server.enqueue({.status = 403, .body = {{"success", false}, {"message", "Not allowed"}}});
        // Confirming starts the request, so the refusal has to be queued by then. Invoices behave
        // differently: there a refused deletion leaves the details open, as deleteWithReason
        // shows.
        question->answer(true);
        QTRY_COMPARE(lastNotice(notices), QStringLiteral("Error deleting product: Not allowed"));
        QVERIFY(!details || details->isFinished());
        QVERIFY(!state->isWriting());
        QCOMPARE(m_app->server.requests().size(), 1); // no reload after a failure
    }

    // ---- invoices ----

    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        // The case of the status does not matter for its colour. A status that is not among the
        // known ones, such as "Refunded", gets the blue of the last row.
        QTest::newRow("Paid") << "Paid" << QColor("#4CAF50");
        QTest::newRow("PAID") << "PAID" << QColor("#4CAF50");
        QTest::newRow("pending") << "pending" << QColor("#FF9800");
        QTest::newRow("Overdue") << "Overdue" << QColor("#F44336");
        QTest::newRow("cAncelled") << "cAncelled" << QColor("#9E9E9E");
        QTest::newRow("Refunded") << "Refunded" << QColor("#2196F3");
    }
    void statusColours()
    {
        QFETCH(QString, status);
        QTEST(InvoicesScreenState::getStatusColor(status), "colour");
    }

    void invoiceCards_data()
    {
        QTest::addColumn<QByteArray>("invoice");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<QString>("note");
        // The badge is the first two characters of the invoice number, so "INV-1" gives "IN". The
        // amount is the grand total of 18 as received; the discount is shown as a note and not
        // subtracted again.
        QTest::newRow("full") << QByteArray(R"({"id":1,"invoice_number":"INV-1","invoice_date":"2026-12-15",
            "client":{"name":"Aisyah"},"status":"Pending","grand_total":18,"discount_value":2})")
                              << "IN" << QStringList{"Aisyah", "Date: 2026-12-15", "Status: Pending"} << "RM 18.00"
                              << "Disc: RM 2.00";
        // Without a grand total the total amount is used, and without either the card shows RM
        // 0.00, as in the next row. A discount of 0 leaves the note empty, and a missing status is
        // shown as "Paid".
        QTest::newRow("bare") << QByteArray(R"({"id":1,"client":null,"total_amount":7.5,"discount_value":0})") << "IN"
                              << QStringList{"Walk-in", "Date: N/A", "Status: Paid"} << "RM 7.50" << "";
        QTest::newRow("short number") << QByteArray(R"({"id":1,"invoice_number":"9"})") << "9"
                                      << QStringList{"Walk-in", "Date: N/A", "Status: Paid"} << "RM 0.00" << "";
    }
    void invoiceCards()
    {
        QFETCH(QByteArray, invoice);
        auto state = invoices(Json::array({Json::parse(invoice.toStdString())}));
        QAbstractListModel *cards = state->cardModel();
        QTEST(roleOf(cards, 0, "badge").toString(), "badge");
        QTEST(lineTexts(roleOf(cards, 0, "lines").toList()), "lines");
        QTEST(roleOf(cards, 0, "trailing").toString(), "trailing");
        QTEST(roleOf(cards, 0, "trailingNote").toString(), "note");
    }

    // The amount is the remaining lines less the discount, never below 0; the received grand
    // total until a line goes.
    void updateTotals_data()
    {
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("linesLeft");
        // With no line removed the text is the received number as it stands, "23.0". Once a line
        // goes, the amount is worked out again and written with two decimals.
        QTest::newRow("nothing removed") << QList<int>{} << "23.0" << 2;
        QTest::newRow("first removed") << QList<int>{0} << "13.00" << 1;
        QTest::newRow("second removed") << QList<int>{1} << "8.00" << 1;
        // Index 0 appears twice because the second line moves up once the first has gone. No lines
        // less the discount of 2 would be -2, which is raised to 0.00.
        QTest::newRow("both removed") << QList<int>{0, 0} << "0.00" << 0;
    }
    void updateTotals()
    {
        QFETCH(QList<int>, removed);
        InvoiceEditDialogState dialog(twoLineInvoice());
        for (int index : removed) {
            dialog.removeLine(index);
        }
        QTEST(dialog.amountText(), "amount");
        QTEST(dialog.lineModel()->rowCount(), "linesLeft");
    }

    void discountLargerThanTheLinesLeavesZero()
    {
        Json invoice = twoLineInvoice();
        // Larger than the line that remains: 10 - 20 would be -10, so the amount stops at 0.
        invoice["discount_value"] = 20.0;
        InvoiceEditDialogState dialog(invoice);
        dialog.removeLine(1);
        QCOMPARE(dialog.amountText(), QStringLiteral("0.00"));
    }

    void reasonRule_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("given");
        // A reason needs at least three characters after trimming. Blanks and line breaks at the
        // ends do not count, so "  ab \n" has two and is refused.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two") << "ab" << false;
        QTest::newRow("two with blanks") << "  ab \n" << false;
        QTest::newRow("three") << "abc" << true;
        QTest::newRow("three with blanks") << " abc  " << true;
    }
    void reasonRule()
    {
        QFETCH(QString, reason);
        QFETCH(bool, given);
        InvoiceEditDialogState edit(twoLineInvoice());
        edit.setReason(reason);
        QCOMPARE(edit.canSave(), given);
        // The edit dialog and the delete dialog must apply the same rule, so each row is put to
        // both.
        ReasonDialogState remove(QStringLiteral("Delete Invoice?"), QString(), QString(), QString());
        remove.setReason(reason);
        QCOMPARE(remove.canConfirm(), given);
        // Confirming with too short a reason has no effect, so the dialog itself keeps the rule
        // and does not rely on a disabled button.
        remove.confirm();
        QCOMPARE(remove.isConfirmed(), given);
    }

    // An unknown status is kept until one is chosen; the choice needs the exact case.
    void unknownStatusIsKept()
    {
        Json invoice = twoLineInvoice();
        // The choices are matched by exact case, so "paid" selects none of them and the index is
        // -1, although the colour of a status ignores case. The received text is kept, so a
        // correction would not change the status unasked.
        invoice["status"] = "paid";
        InvoiceEditDialogState dialog(invoice);
        QCOMPARE(dialog.statusIndex(), -1);
        QCOMPARE(dialog.status(), QStringLiteral("paid"));
        dialog.setStatus(QStringLiteral("Overdue"));
        // "Overdue" is the third choice, counted from 0.
        QCOMPARE(dialog.statusIndex(), 2);
    }

    // A correction sends the client name, the amount, the status, the trimmed reason and the
    // lines left; success closes the dialog and reloads.
    void correctionSends()
    {
        grantInvoiceRights(true, true);
        auto state = invoices(Json::array({twoLineInvoice()}));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        QPointer<InvoiceEditDialogState> edit;
        connect(state.get(), &InvoicesScreenState::editRequested, this, [&](auto *dialog) { edit = dialog; });
        (void)state->showEditInvoiceDialog(state->records().at(0));
        QVERIFY(edit);
        // The null client is already replaced in the dialog, and this same text is what goes out
        // as client_name.
        QCOMPARE(edit->clientName(), QStringLiteral("Walk-in"));
        edit->removeLine(1);
        edit->setStatus(QStringLiteral("Pending"));
        edit->setReason(QStringLiteral("  Tea returned  "));
        m_app->server.enqueue({.body = {{"success", true}}});
        edit->save();
        QTRY_COMPARE(lastNotice(notices), QStringLiteral("Invoice updated successfully"));
        const RecordedRequest &sent = m_app->server.requests().first();
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.path, QStringLiteral("/api/invoices/31"));
        QCOMPARE(sent.json(), Json::parse(R"({"client_name":"Walk-in","grand_total":8.0,"status":"Pending",
            "reason":"Tea returned","items":[7]})"));
        QTRY_VERIFY(!edit);
        // The second request is the reload. It follows the update, so it is waited for.
        QTRY_COMPARE(m_app->server.requests().size(), 2);
        QCOMPARE(m_app->server.requests().last().path, QStringLiteral("/api/invoices"));
    }

    void failedCorrectionKeepsTheWorkingCopy_data()
    {
        QTest::addColumn<QByteArray>("secondLine");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << QByteArray(R"({"id":8,"total":15})") << 1
                                 << "Error updating invoice: Invoice is locked";
        // Lines are sent by their ids, so one without an id stops the correction before any
        // request is made. The notice names the line by product and quantity; the quantity is
        // missing here, which is where "xnull" comes from.
        QTest::newRow("line without id") << QByteArray(R"({"product_name":"Teh","total":15})") << 0
                                         << "Error updating invoice: Exception: The line \"Teh xnull\" has no id.";
    }
    void failedCorrectionKeepsTheWorkingCopy()
    {
        QFETCH(QByteArray, secondLine);
        Json invoice = twoLineInvoice();
        invoice["items"][1] = Json::parse(secondLine.toStdString());
        auto state = invoices(Json::array({invoice}));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        QPointer<InvoiceEditDialogState> edit;
        connect(state.get(), &InvoicesScreenState::editRequested, this, [&](auto *dialog) { edit = dialog; });
        (void)state->showEditInvoiceDialog(state->records().at(0));
        // Removes the complete line, so that the one that remains is the one the row supplies.
        edit->removeLine(0);
        edit->setReason(QStringLiteral("Wrong dish"));
        // Used by the "refused" row; in the other row the correction ends earlier and the reply
        // stays in the queue.
        m_app->server.enqueue({.status = 409, .body = {{"message", "Invoice is locked"}}});
        edit->save();
        QTRY_VERIFY(!notices.isEmpty());
        QTEST(lastNotice(notices), "notice");
        QTEST(int(m_app->server.requests().size()), "requests");
        QVERIFY(edit && !edit->isFinished());
        // The removed line stays removed and the reason stays as typed, so the user can try again
        // without repeating the work.
        QCOMPARE(edit->lineModel()->rowCount(), 1);
        QCOMPARE(edit->reason(), QStringLiteral("Wrong dish"));
        edit->dismiss();
    }

    // Delete asks for a reason over the open details, which close only when it went through.
    void deleteWithReason_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("detailsOpen");
        QTest::newRow("deleted") << true << 200 << "Invoice deleted successfully" << false;
        QTest::newRow("refused") << true << 403 << "Error deleting invoice: Not allowed" << true;
        QTest::newRow("cancelled") << false << 200 << "" << true;
    }
    void deleteWithReason()
    {
        QFETCH(bool, confirmed);
        QFETCH(int, status);
        QFETCH(bool, detailsOpen);
        // Deleting is granted without editing, to show that the details take the two rights
        // separately from the shift reply.
        grantInvoiceRights(false, true);
        auto state = invoices(Json::array({twoLineInvoice()}));
        QSignalSpy notices(state.get(), &RecordListState::notice);
        QPointer<RecordDetailsDialogState> details;
        QPointer<ReasonDialogState> question;
        connect(state.get(), &InvoicesScreenState::detailsRequested, this, [&](auto *dialog) { details = dialog; });
        connect(state.get(), &InvoicesScreenState::reasonRequested, this, [&](auto *dialog) { question = dialog; });
        state->showDetails(0);
        QVERIFY(!details->canEdit());
        QVERIFY(details->canDelete());
        QVERIFY(!state->canCreate());
        details->remove();
        QVERIFY(question);
        // The same message is sent in the successful row, where the notice has the screen's own
        // wording instead; the server's text is shown for a refusal.
        m_app->server.enqueue({.status = status, .body = {{"success", status == 200}, {"message", "Not allowed"}}});
        if (confirmed) {
            question->setReason(QStringLiteral(" Duplicate "));
            question->confirm();
            QTRY_VERIFY(!notices.isEmpty());
            QCOMPARE(m_app->server.requests().first().method, QByteArray("DELETE"));
            QCOMPARE(m_app->server.requests().first().json(), Json({{"reason", "Duplicate"}}));
        } else {
            question->dismiss();
            // Lets pending events run before it is checked that cancelling sent nothing.
            QTest::qWait(0);
            QVERIFY(m_app->server.requests().isEmpty());
        }
        QTEST(lastNotice(notices), "notice");
        QCOMPARE(details && !details->isFinished(), detailsOpen);
        if (details) {
            details->dismiss();
        }
    }

    // A screen closed while its deletion runs takes the late reply without a reload.
    void closingTheScreenDuringADelete()
    {
        auto state = invoices(Json::array({twoLineInvoice()}));
        QPointer<ReasonDialogState> question;
        connect(state.get(), &InvoicesScreenState::reasonRequested, this, [&](auto *dialog) { question = dialog; });
        // Called directly, with null for the details since none are open. The task is kept because
        // the screen is about to go, and the test still has to wait for the deletion to end.
        auto deleting = state->deleteInvoice(state->records().at(0), nullptr);
        QVERIFY(question);
        m_app->server.enqueue({.body = {{"success", true}}, .hold = true});
        question->setReason(QStringLiteral("Duplicate"));
        question->confirm();
        QVERIFY(m_app->server.waitForRequests(1));
        QVERIFY(state->isWriting());
        // Destroys the screen while its request is under way. What runs after the reply must
        // therefore not touch the screen any more.
        state.reset();
        m_app->server.releaseHeldReplies();
        // Waits until the late reply has been handled, so that the count below is final; a reload
        // would show up as a second request.
        TestAwait::result(std::move(deleting));
        QCOMPARE(m_app->server.requests().size(), 1);
        QCOMPARE(m_app->server.requests().first().method, QByteArray("DELETE"));
    }

    // Invoices come from sales: the create form says so instead of pretending.
    void createInvoiceSaysItCannot_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("closed");
        QTest::newRow("amount missing") << QStringList{"Aisyah", "", "Paid"} << "Please fill all fields" << false;
        // Here a blank counts as filled in, unlike in the reason rule, which trims first. The form
        // then gets past its check and reports that invoices come from sales.
        QTest::newRow("blanks count") << QStringList{" ", " ", "Paid"}
                                      << "Invoices cannot be created from this terminal: they come from sales." << true;
    }
    void createInvoiceSaysItCannot()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, closed);
        auto state = invoices(Json::array());
        QSignalSpy notices(state.get(), &RecordListState::notice);
        QPointer<RecordFormDialogState> form;
        connect(state.get(), &InvoicesScreenState::formRequested, this, [&](auto *dialog) { form = dialog; });
        state->showCreateDialog();
        form->submit(texts);
        QTEST(lastNotice(notices), "notice");
        // Read directly after submitting: the form is finished at once but not yet deleted, so it
        // can still be asked.
        QCOMPARE(form->isFinished(), closed);
        QVERIFY(m_app->server.requests().isEmpty());
        form->dismiss();
    }
};

// Runs the tests on a QCoreApplication, so they need no display; the state objects are used
// without widgets. The moc file is included after the class because Q_OBJECT is used in a source
// file, where the generated code needs to see the full definition.
QTEST_GUILESS_MAIN(TestRecordScreens)
#include "test_record_screens.moc"
