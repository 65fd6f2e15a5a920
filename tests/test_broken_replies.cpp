// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "kept_rows.h"
#include "await_task.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "loopback_printer.h"
#include "output_capture.h"
#include "screens/floor/restaurant_screen_state.h"
#include "screens/login/login_screen_state.h"
#include "screens/shift/shift_management_overlay.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "services/catalogue_reader.h"
#include "services/sync_service.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

// Every server call answered in every broken way a network or a server can answer: the
// call ends, the person who started it reads what went wrong (background work shows
// nothing), nothing queued is lost and no busy flag stays up.

enum class Fault { ErrorPage, NotJson, WrongTypes, WrongItems, Truncated, NoAnswer, Reset };
// Lets QTest keep the enum in a data column. The macro has to stand outside any namespace, which
// is why the type is declared before the unnamed one.
Q_DECLARE_METATYPE(Fault)

using Operation = std::function<QCoro::Task<HttpReply>(ApiService &)>;
// The same for the calls themselves, so that a row can carry the operation it runs.
Q_DECLARE_METATYPE(Operation)

namespace {

using namespace std::chrono_literals;

// Long enough for a loopback answer, short enough to sit out once per row.
constexpr auto kTimeout = 300ms;

// Part of most routes below. The other tables in the scripted replies have other numbers, so a
// mix-up shows.
constexpr qint64 kTable = 5;

// None of this page may reach a person: exchangeFailure() expects only the status to be named.
const QByteArray kErrorPage = "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>"
                              "<body><h1>Internal Server Error</h1><p>The server encountered an internal error."
                              "</p></body></html>\n";
// Sent with status 200, so the status alone cannot give it away; only parsing the body does.
const QByteArray kNotJson = "<html><body>Down for maintenance, back soon.</body></html>";

// "success" true and every other member of a kind nobody expects.
Json wrongTypes()
{
    // One body serves every route, so it holds the members that the sign-in, shift, printing and
    // list replies are read for, each with a value of the wrong kind. A reader that trusts
    // "success" alone will stumble over one of them.
    return {{"success", true},
            {"message", Json::array({1, 2})},
            {"data", "none"},
            {"token", 42},
            {"user", "admin"},
            {"url", Json::object()},
            {"print_payloads", {{"kitchen", 1}}},
            {"receipt_payload", 7},
            {"is_open", "yes"},
            {"session", Json::array({1})},
            {"summary", "today"},
            {"permissions", 3}};
}

// "success" true over lists of objects without an id: stored, each would get an id SQLite
// makes up.
Json wrongItems()
{
    // The two ways of having no id: the member is missing, or it is there and null.
    const Json items = Json::array({{{"name", "No id"}}, {{"id", nullptr}, {"name", "Null id"}}});
    return {{"success", true}, {"message", "Done"}, {"data", items}};
}

// The reply for a fault; intact is the whole reply that the truncated one is the first half of.
ScriptedReply faulty(Fault fault, const Json &intact)
{
    // Without a default case the compiler can warn when a Fault is added and not handled here.
    // Only Truncated uses the intact reply; the other faults ignore it.
    switch (fault) {
    case Fault::ErrorPage:
        return {.status = 500, .rawBody = kErrorPage};
    case Fault::NotJson:
        return {.status = 200, .rawBody = kNotJson};
    case Fault::WrongTypes:
        return {.body = wrongTypes()};
    case Fault::WrongItems:
        return {.body = wrongItems()};
    case Fault::Truncated:
        // The intact reply must be one whose first half does not parse, which holds for any JSON
        // object.
        return {.body = intact, .truncateBody = true};
    case Fault::NoAnswer:
        // The request is taken and never answered, so it is the client's own time limit that ends
        // the call.
        return {.hold = true};
    case Fault::Reset:
        return {.resetConnection = true};
    }
    // Not reached for the listed faults; it gives the function a result on every path.
    return {};
}

// A plausible whole reply: cut in half, it is no longer JSON.
Json intactReply()
{
    return {{"success", true},
            {"message", "Done"},
            {"data", Json::array({{{"id", 1}, {"name", "Mains"}}, {{"id", 2}, {"name", "Drinks"}}})}};
}

// The column's name and type must match the QFETCH in each test, so they are set in one place.
void addFaultColumn()
{
    QTest::addColumn<Fault>("fault");
}

// WrongItems is left out because it matters only to code that reads lists; addFaultRows(true) adds
// it for those tests.
const QList<std::pair<const char *, Fault>> kFaults = {{"500 with an HTML page", Fault::ErrorPage},
                                                       {"200 not JSON", Fault::NotJson},
                                                       {"JSON of the wrong types", Fault::WrongTypes},
                                                       {"truncated body", Fault::Truncated},
                                                       {"no answer", Fault::NoAnswer},
                                                       {"reset", Fault::Reset}};

// A fault whose reply the server sent whole and called a success.
bool claimsSuccess(Fault fault)
{
    // NotJson is sent with status 200 too, but it says nothing about success and so does not
    // count. Tests use this to decide whether queued work may leave its queue.
    return fault == Fault::WrongTypes || fault == Fault::WrongItems;
}

// One row per fault; with lists, also the reply whose lists hold no records.
void addFaultRows(bool withWrongItems = false)
{
    // The column has to exist before the first row is added.
    addFaultColumn();
    for (const auto &[name, fault] : kFaults) {
        QTest::newRow(name) << fault;
    }
    if (withWrongItems) {
        QTest::newRow("lists of the wrong things") << Fault::WrongItems;
    }
}

// What a person reads for a broken exchange, by fault; empty for the one whose reply arrives
// whole (the caller reads the reply for itself).
QString exchangeFailure(Fault fault)
{
    // An empty result means that the exchange itself did not fail, and callers branch on exactly
    // that.
    switch (fault) {
    case Fault::ErrorPage:
        return QStringLiteral("The server answered with status 500.");
    case Fault::Truncated:
        return QStringLiteral("The server's reply was cut off.");
    case Fault::NoAnswer:
        // The 0.3 seconds is kTimeout written out, so the two have to change together.
        return QStringLiteral("The server did not answer within 0.3 seconds.");
    case Fault::Reset:
        return QStringLiteral("The server closed the connection without answering.");
    case Fault::NotJson:
        return QStringLiteral("The server's reply is not JSON.");
    // Both arrive as whole JSON replies, so there is no failure of the exchange to put into words.
    case Fault::WrongTypes:
    case Fault::WrongItems:
        break;
    }
    return {};
}

// One row per fault with the text shown: the broken exchange's, or for the reply of the wrong
// types the caller's own.
void addShownRows(const QString &shownForWrongTypes)
{
    addFaultColumn();
    QTest::addColumn<QString>("shown");
    for (const auto &[name, fault] : kFaults) {
        // The parentheses are needed because << binds more tightly than ?: does.
        QTest::newRow(name) << fault << (fault == Fault::WrongTypes ? shownForWrongTypes : exchangeFailure(fault));
    }
}

// How a call ended.
struct Ending
{
    // Set last, once the outcome is stored, so a test that waits for it can read the other members
    // straight away. At most one of reply, error and otherError is filled in.
    bool finished = false;
    std::optional<HttpReply> reply;
    std::optional<HttpError> error;
    QString otherError;
};

// Turns a call into a record that can be polled. A QCoro task starts at once and runs on even when
// its Task object is dropped, so the caller need not await it. The parameters are taken by value
// because they live in the coroutine's frame, and the shared pointer keeps the record alive if the
// test has already given up waiting.
QCoro::Task<> runInto(QCoro::Task<HttpReply> task, std::shared_ptr<Ending> ending)
{
    try {
        // A failed call throws here, so reply stays empty in that case.
        ending->reply = co_await std::move(task);
    } catch (const HttpError &error) {
        // Kept whole, because the test reads both its status and its text for the user. Any other
        // exception leaves only its message.
        ending->error = error;
    } catch (const std::exception &error) {
        ending->otherError = QString::fromUtf8(error.what());
    }
    ending->finished = true;
}

// A kitchen send of the table queued earlier, still owed to the server.
Json queuedKitchenOrder(qint64 table)
{
    // The items are a JSON text inside the row, not a nested array, as the queue stores them. A
    // sync_status of 0 marks the row as not sent yet.
    return {{"table_id", table},
            {"items_json", R"([{"product_id":20,"quantity":1,"price":3.5,"note":""}])"},
            {"card_number", nullptr},
            {"action", "kitchen"},
            {"created_at", "2026-12-15T10:00:00.000"},
            {"sync_status", 0}};
}

// A complete reply for opening a table: product 10 belongs to category 1, so the menu is
// consistent, and the caller decides what is already in the cart.
Json tableDetails(Json cart)
{
    Json data = {{"categories", Json::array({{{"id", 1}, {"name", "Mains"}}})},
                 {"products", Json::array({{{"id", 10}, {"name", "Nasi Lemak"}, {"price", 12.5},
                                            {"product_category_id", 1}}})},
                 {"cart", std::move(cart)},
                 {"invoice_id", 900},
                 {"floor_tables", Json::array({{{"id", 6}, {"name", "T6"}, {"status", "available"}}})}};
    return {{"success", true}, {"data", std::move(data)}};
}

Json sentLine()
{
    // A line that the kitchen already has, so the bill has something to settle and nothing left to
    // send.
    return {{"invoice_item_id", 31}, {"id", 10}, {"name", "Nasi Lemak"}, {"price", 12.5},
            {"quantity", 2}, {"sent", true}, {"note", nullptr}};
}

Json localProduct()
{
    // "Teh" appears in none of the scripted product replies, so finding it afterwards shows that
    // the local copy was kept.
    return {{"id", 3}, {"name", "Teh"}, {"price", 4.5}, {"category_id", nullptr}, {"sku", nullptr},
            {"image", nullptr}, {"updated_at", "2026-12-15T09:00:00.000"}};
}

QStringList noticeTexts(const QSignalSpy &spy)
{
    // Takes the first argument of each emission, in the order sent, so comparing the whole list
    // also catches a notice too many.
    QStringList texts;
    for (const QList<QVariant> &signal : spy) {
        texts << signal.at(0).toString();
    }
    return texts;
}

} // namespace

// Each test scripts one fault, through a route or through the fallback, runs a real service or
// screen state against the scripted server, and then checks the text shown, the busy flags, the
// queues and the local copies. The handler looks up the reply when a request arrives, so a test
// can first load something properly and then break a single route.
class TestBrokenReplies : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;
    // Route ("POST restaurant/tables/5/save") -> reply; others answer from m_fallback.
    QHash<QString, ScriptedReply> m_routes;
    // Answers any request without a route of its own. Tests that must break every call set only
    // this.
    ScriptedReply m_fallback;

    // A second call for the same route replaces the first, which is how a test breaks a step that
    // worked until then.
    void route(const QString &route, ScriptedReply reply) { m_routes.insert(route, std::move(reply)); }

    // Both read the queue from storage and not from a provider's memory, so they show what would
    // still be owed later.
    Rows pendingOrders() { return TestAwait::result(m_app->database->getPendingOrders()); }
    Rows pendingRestaurantRows() { return TestAwait::result(m_app->restaurantQueue->pendingRows()); }

    // Builds the state for kTable without loading it. It holds references to the services of
    // m_app, so it must be gone before cleanup(); as a local of the test it is.
    std::unique_ptr<RestaurantTableScreenState> tableState()
    {
        // The printer limits are one second each, so that a printer that does not respond cannot
        // hold a test for long.
        auto state = std::make_unique<RestaurantTableScreenState>(
            *m_app->api, *m_app->pos, *m_app->database, *m_app->restaurantQueue, *m_app->display, m_app->navigator,
            LocalKitchenPrinterService::Limits{std::chrono::seconds(1), std::chrono::seconds(1)});
        state->setTableId(kTable);
        state->setTableName(QStringLiteral("T5"));
        return state;
    }

    // Called after every load or action, because a flag left up would keep the screen busy for
    // good.
    void checkNoFlagUp(const RestaurantTableScreenState &state)
    {
        QVERIFY(!state.isLoading());
        QVERIFY(!state.isSending());
        QVERIFY(!state.isProcessing());
    }

private Q_SLOTS:
    void init()
    {
        // The short time limit goes in here; without it, each row with a held reply would wait for
        // the normal one.
        m_app = std::make_unique<AppServices>(TerminalHome::Kind::Restaurant, kTimeout);
        // QTest uses one object for all rows, so the routes of the previous row would otherwise
        // still answer.
        m_routes.clear();
        m_fallback = ScriptedReply{};
        m_app->server.setHandler([this](const RecordedRequest &request) {
            // Cuts the five characters of "/api/", so a request for /api/restaurant/tables/5/save
            // that was posted becomes the key "POST restaurant/tables/5/save".
            const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.mid(5);
            // The lookup is exact, so a route for a table does not also catch the longer paths
            // below it.
            return m_routes.value(key, m_fallback);
        });
    }
    // Runs after the test's own locals are gone, so nothing refers to the services any more.
    void cleanup() { m_app.reset(); }

    // ---- every endpoint ----

    void everyEndpointEnds_data()
    {
        QTest::addColumn<Operation>("operation");
        // True only for the catalogue pull, whose reply goes through a reader of its own instead
        // of the general JSON check.
        QTest::addColumn<bool>("readsItsOwnWay");
        addFaultColumn();
        // The bodies are captured by value below: the lambdas run after this function has
        // returned.
        const Json sale = {{"payment_method", "cash"}, {"items", Json::array({{{"id", 3}, {"quantity", 2}}})}};
        const Json lines = Json::array({{{"product_id", 3}, {"quantity", 2}, {"price", 4.5}, {"note", ""}}});
        const Json move = {{"source_table_id", 7}, {"target_table_id", 8}};
        const QList<std::pair<const char *, Operation>> endpoints = {
            {"resolve code", [](ApiService &api) { return api.resolveClientCode(QStringLiteral("KOPI42")); }},
            {"login", [](ApiService &api) { return api.login(QStringLiteral("S01"), std::nullopt); }},
            {"logout", [](ApiService &api) -> QCoro::Task<HttpReply> {
                 // logout() hands back no reply, so the wrapper awaits it, lets its exception
                 // through and returns an empty one to fit Operation. It captures nothing, which
                 // matters because a coroutine does not keep the captures of its lambda alive.
                 co_await api.logout();
                 co_return HttpReply{};
             }},
            {"products", [](ApiService &api) { return api.getProducts(QStringLiteral("cola")); }},
            {"catalogue pull", [](ApiService &api) {
                 // No search text, but a function that turns the raw bytes into rows as the second
                 // argument. This is the one endpoint that is read this way.
                 return api.getProducts(std::nullopt, [](const QByteArray &bytes) {
                     return CatalogueReader::read(bytes, QStringLiteral("2026-12-15T10:00:00.000"));
                 });
             }},
            {"checkout", [sale](ApiService &api) { return api.checkout(sale, QStringLiteral("k1")); }},
            {"tables", [](ApiService &api) { return api.getRestaurantTables(); }},
            {"table details", [](ApiService &api) { return api.getRestaurantTableDetails(7); }},
            {"categories", [](ApiService &api) { return api.getRestaurantCategories(); }},
            {"save order", [lines](ApiService &api) { return api.saveRestaurantOrder(7, lines, std::nullopt); }},
            {"to kitchen", [](ApiService &api) { return api.sendRestaurantToKitchen(7); }},
            {"kitchen payloads", [](ApiService &api) { return api.getRestaurantKitchenPayloads(7); }},
            {"kitchen confirm", [](ApiService &api) { return api.confirmRestaurantKitchenSent(7); }},
            {"settle", [](ApiService &api) { return api.checkoutRestaurantTable(7, Json::object()); }},
            {"receipt payload", [](ApiService &api) { return api.getReceiptPayload(7); }},
            {"split", [](ApiService &api) { return api.splitRestaurantBill(7, Json::object()); }},
            {"merge", [move](ApiService &api) { return api.mergeRestaurantTables(move); }},
            {"transfer", [move](ApiService &api) { return api.transferRestaurantTable(move); }},
            {"card by uid", [](ApiService &api) { return api.findRestaurantCardByUid(QStringLiteral("04A1")); }},
            {"card by number",
             [](ApiService &api) { return api.findRestaurantCardByCustomNumber(QStringLiteral("C-1")); }},
            {"card search", [](ApiService &api) { return api.searchCards(QStringLiteral("ali")); }},
            {"clients", [](ApiService &api) { return api.getClients(QString()); }},
            {"create client", [](ApiService &api) { return api.createClient("A", "", "", ""); }},
            {"update client", [](ApiService &api) { return api.updateClient(Json(1), "A", "", "", ""); }},
            {"delete client", [](ApiService &api) { return api.deleteClient(Json(1)); }},
            {"suppliers", [](ApiService &api) { return api.getSuppliers(); }},
            {"create supplier", [](ApiService &api) { return api.createSupplier("S", "", "", ""); }},
            {"update supplier", [](ApiService &api) { return api.updateSupplier(Json(1), "S", "", "", ""); }},
            {"delete supplier", [](ApiService &api) { return api.deleteSupplier(Json(1)); }},
            {"create product", [](ApiService &api) { return api.createProduct("P", "", 1.0, 1); }},
            {"update product", [](ApiService &api) { return api.updateProduct(Json(1), "P", "", 1.0, 1); }},
            {"delete product", [](ApiService &api) { return api.deleteProduct(Json(1)); }},
            {"invoices", [](ApiService &api) { return api.getInvoices(QString()); }},
            {"update invoice",
             [](ApiService &api) { return api.updateInvoice(Json(9), "A", 1.0, "Paid", "r", {31}); }},
            {"delete invoice", [](ApiService &api) { return api.deleteInvoice(Json(9), "r"); }},
            {"quotes", [](ApiService &api) { return api.getQuotes(QString()); }},
            {"create quote", [](ApiService &api) { return api.createQuote("Pending", 1.0); }},
            {"update quote", [](ApiService &api) { return api.updateQuote(Json(5), "Pending", 1.0); }},
            {"delete quote", [](ApiService &api) { return api.deleteQuote(Json(5)); }},
            {"shift status", [](ApiService &api) { return api.getShiftStatus(); }},
            {"open shift", [](ApiService &api) { return api.openShift(100.0); }},
            {"close shift", [](ApiService &api) { return api.closeShift(QString(), 100.0); }},
        };
        // Every endpoint meets every fault of kFaults, so a new entry in either list is tested
        // against all of the other.
        for (const auto &[endpoint, operation] : endpoints) {
            for (const auto &[faultName, fault] : kFaults) {
                // The names make rows such as "login, reset". The endpoint is wrapped in a
                // QByteArray so that its text is compared and not the pointer.
                QTest::addRow("%s, %s", endpoint, faultName)
                    << operation << (QByteArray(endpoint) == "catalogue pull") << fault;
            }
        }
    }
    void everyEndpointEnds()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, readsItsOwnWay);
        QFETCH(Fault, fault);
        // The fallback breaks whatever path the operation asks for, so the rows do not have to
        // name their routes.
        m_fallback = faulty(fault, intactReply());

        auto ending = std::make_shared<Ending>();
        // Not awaited on purpose: a call that never ends then fails the check below instead of
        // hanging the test.
        runInto(operation(*m_app->api), ending);
        QTRY_VERIFY(ending->finished);

        // The catalogue reader raises its own exception, so the text is found in otherError and
        // not in error. The other faults of the pull take the general path below.
        if (fault == Fault::NotJson && readsItsOwnWay) {
            // The catalogue pull reads as it parses and refuses, in its own words, what is no catalogue.
            QVERIFY2(ending->otherError.startsWith(QStringLiteral("Exception: The catalogue is not JSON")),
                     qPrintable(ending->otherError));
            // The checks that follow expect an HttpError or a reply, and here there is neither.
            return;
        }
        const QString failure = exchangeFailure(fault);
        if (!failure.isEmpty()) {
            // No reply for the caller to misread: an error with a message a person can read.
            QVERIFY2(ending->error.has_value(), qPrintable(ending->otherError));
            // The text is the one a person would read, not the internal message of the exception.
            QCOMPARE(Errors::userText(*ending->error), failure);
            // Only the error page carries a status. Replies that were cut off, not JSON or never
            // came are failures without one, and callers can tell the two apart by that.
            QCOMPARE(ending->error->status().has_value(), fault == Fault::ErrorPage);
        } else {
            // A whole reply reaches the caller, which reads the envelope for itself.
            QVERIFY2(ending->reply.has_value(), qPrintable(ending->otherError));
            QCOMPARE(ending->reply->succeeded(), ending->reply->status == 200);
        }
    }

    // ---- sign-in ----

    void signInSaysItFailed_data() { addFaultRows(); }
    // Whatever breaks, the sign-in shows one and the same message, signs nobody in and stores no
    // token.
    void signInSaysItFailed()
    {
        QFETCH(Fault, fault);
        // Stored before the screen is built, so that it starts with its code already resolved and
        // pointing at the scripted server.
        m_app->store.seed(QStringLiteral("api_client_code"), QStringLiteral("KOPI42"));
        m_app->store.seed(QStringLiteral("api_domain"), m_app->server.url());
        m_app->store.seed(QStringLiteral("api_login"), QStringLiteral("S01"));
        LoginScreenState screen(*m_app->api, *m_app->auth, m_app->store, *m_app->display, *m_app->pos,
                                m_app->navigator);
        // The stored values are read asynchronously, and signing in makes sense only once they are
        // there.
        QTRY_VERIFY(screen.codeResolved());
        // Set after the code is resolved, so that only the sign-in request is broken.
        route(QStringLiteral("POST login"),
              faulty(fault, {{"token", "t-1"}, {"user", {{"name", "Siti"}, {"permissions", {"view_pos"}}}}}));

        screen.doLogin();
        QTRY_VERIFY(!screen.loading());
        QCOMPARE(screen.messageText(), QStringLiteral("Login Failed: Check email/staff ID and password."));
        QVERIFY(!m_app->auth->isLoggedIn());
        // The reply of the wrong types holds a token that is the number 42; it must not be stored
        // either.
        QCOMPARE(TestAwait::result(m_app->store.read(QStringLiteral("auth_token"))), std::nullopt);
    }

    void codeResolutionSaysItFailed_data() { addFaultRows(); }
    // Resolving a code decides which server the till talks to, so a broken reply must leave both
    // the address in use and the stored one alone.
    void codeResolutionSaysItFailed()
    {
        QFETCH(Fault, fault);
        LoginScreenState screen(*m_app->api, *m_app->auth, m_app->store, *m_app->display, *m_app->pos,
                                m_app->navigator);
        // The intact reply names a valid address, so its truncated half may still contain
        // something that looks usable.
        route(QStringLiteral("GET pos/resolve/KOPI42"),
              faulty(fault, {{"success", true}, {"url", m_app->server.url().toStdString()}, {"client_name", "Kopi"}}));
        screen.setClientCode(QStringLiteral("KOPI42"));
        // Read before the attempt, to have something to compare with afterwards.
        const QString baseUrl = m_app->api->baseUrl();
        screen.resolveCode();
        QTRY_VERIFY(!screen.loading());
        QVERIFY(!screen.codeResolved());
        QCOMPARE(screen.messageText(), QStringLiteral("Failed to resolve code. Check internet and code."));
        // The server everything goes to is not replaced by what the broken reply held.
        QCOMPARE(m_app->api->baseUrl(), baseUrl);
        QCOMPARE(TestAwait::result(m_app->store.read(QStringLiteral("api_url"))), std::nullopt);
    }

    // ---- retail ----

    // The counter's catalogue: what is on the till stays when the pull fails, and the
    // spinner stops; nothing is shown for a pull.
    void cataloguePullKeepsTheLocalCopy_data() { addFaultRows(true); }
    // The rows include the reply whose items have no ids, since those must not get into the local
    // catalogue either.
    void cataloguePullKeepsTheLocalCopy()
    {
        QFETCH(Fault, fault);
        // The local copy is one product that the server's list does not have, so a replaced or
        // merged catalogue shows in both the count and the name.
        TestAwait::result(m_app->database->insertProducts({localProduct()}));
        route(QStringLiteral("GET products"),
              faulty(fault, {{"success", true},
                             {"data", Json::array({{{"id", 4}, {"name", "Kopi"}, {"price", 3.0}},
                                                   {{"id", 5}, {"name", "Milo"}, {"price", 3.5}}})}}));

        // The pull is awaited to its end, and it must not throw: it falls back to the stored
        // products by itself.
        TestAwait::result(m_app->pos->fetchProducts());
        QVERIFY(!m_app->pos->isLoading());
        QCOMPARE(m_app->pos->products().size(), std::size_t(1));
        QCOMPARE(m_app->pos->products().front().name, QStringLiteral("Teh"));
    }

    // A sale is kept on the till first; a delivery that fails leaves it queued and says
    // nothing: the sale itself went through. A reply that calls it a success delivers it.
    void saleStaysQueuedUntilDelivered_data() { addFaultRows(); }
    // Checkout returns as soon as the sale is stored, and the delivery runs on in the background.
    // The test therefore checks the sale first, waits for the attempt to end and only then looks
    // at the queue.
    void saleStaysQueuedUntilDelivered()
    {
        QFETCH(Fault, fault);
        route(QStringLiteral("POST pos/checkout"), faulty(fault, {{"success", true}, {"message", "Sale recorded"}}));
        // Connected before the checkout, so that a refusal sent during it would be counted.
        QSignalSpy refused(m_app->pos.get(), &PosProvider::checkoutFailed);
        m_app->pos->addToCart(Product::fromJson({{"id", 3}, {"name", "Teh"}, {"price", 4.5}}));
        // Has to start before the checkout, because the log line waited for below is the only sign
        // here that the delivery attempt is over.
        OutputCapture output;

        const std::optional<Json> sold = TestAwait::result(
            m_app->pos->checkout(QStringLiteral("fixed"), std::nullopt, QStringLiteral("cash"), std::nullopt, false,
                                 0.0, 10.0));
        // The sale counts as made in every row, also when its delivery fails.
        QVERIFY(sold.has_value());
        QTRY_VERIFY(output.lines().contains(QStringLiteral("Immediate sync attempt finished.")));
        // Qt sends a request again when the connection is reset before an answer: every copy
        // names the same sale.
        QSet<QByteArray> keys;
        // A set folds repeated requests together: two copies with the same key leave one entry,
        // while a new key for a repeat would leave two.
        for (const RecordedRequest &request : m_app->server.requests()) {
            keys << request.header("Idempotency-Key");
        }
        QCOMPARE(keys.size(), 1);
        // A single entry could also be an empty key, from requests without the header.
        QVERIFY(!keys.begin()->isEmpty());
        QCOMPARE(refused.count(), 0);
        // Only a reply that claims success takes the sale out of the queue; for the other five
        // faults it stays.
        QCOMPARE(pendingOrders().size(), std::size_t(claimsSuccess(fault) ? 0 : 1));
    }

    // ---- shift ----

    void shiftStatusChangesNothingShown_data() { addFaultRows(); }
    // A failed status check leaves the shift as it was last known and shows no message.
    void shiftStatusChangesNothingShown()
    {
        QFETCH(Fault, fault);
        // The shift starts open while the intact reply says closed, so a reply that was half
        // believed would show as a change.
        m_app->setShift(true);
        route(QStringLiteral("GET pos/shift-status"),
              faulty(fault, {{"success", true}, {"is_open", false}, {"can_manage_session", false}}));
        TestAwait::result(m_app->pos->checkShiftStatus());
        QVERIFY(!m_app->pos->isLoading());
        QVERIFY(m_app->pos->isOpen());
        QCOMPARE(m_app->pos->message(), std::nullopt);
    }

    void openingShiftSaysWhy_data()
    {
        // In the reply of the wrong types "session" is an array, so opening the shift is refused
        // with this text although "success" is true.
        addShownRows(QStringLiteral("Exception: The shift reply's \"session\" is not an object."));
    }
    void openingShiftSaysWhy()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, shown);
        m_app->setShift(false);
        route(QStringLiteral("POST pos/open-shift"),
              faulty(fault, {{"success", true}, {"session", {{"opened_by", "Siti"}}}}));
        // The overlay is created after the shift state is set and works through the same provider
        // as the rest of the till.
        OpenShiftOverlayState overlay(*m_app->pos);
        QSignalSpy notices(&overlay, &OpenShiftOverlayState::notice);
        QSignalSpy opened(&overlay, &OpenShiftOverlayState::shiftOpened);
        overlay.startShift(QStringLiteral("100"));
        // Waits for either outcome, so a shift that opened by mistake fails at the comparison
        // below instead of running out of time.
        QTRY_VERIFY(notices.count() + opened.count() > 0);
        QVERIFY(!m_app->pos->isLoading());
        // Exactly one notice: an opened shift without a notice and a notice shown twice both fail.
        QCOMPARE(noticeTexts(notices), QStringList{shown});
    }

    // A close the server took ("success" true) is a close, whatever else the reply holds.
    void closingShiftSaysWhy_data()
    {
        // Unlike opening, closing needs nothing from the reply beyond its success, so the wrong
        // types do no harm here.
        addShownRows(QString()); // nothing shown: the shift closed
    }
    void closingShiftSaysWhy()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, shown);
        m_app->setShift(true);
        route(QStringLiteral("POST pos/close-shift"), faulty(fault, {{"success", true}, {"message", "Closed"}}));
        const bool closed = TestAwait::result(m_app->pos->closeShift(QString(), 100.0));
        QVERIFY(!m_app->pos->isLoading());
        // An empty text in the row means that the close is expected to succeed, so one column
        // drives all the checks.
        QCOMPARE(closed, shown.isEmpty());
        // The provider must agree with the result it returned: it is closed after a success and
        // still open after a failure.
        QCOMPARE(m_app->pos->isOpen(), !closed);
        if (!closed) {
            QCOMPARE(m_app->pos->message().value_or(QString()), shown);
        }
    }

    // ---- sync engine ----

    // Background work: every push and pull ends, says nothing, keeps what is queued and the
    // local copies, and leaves the engine free for the next pass.
    void syncKeepsEverything_data() { addFaultRows(true); }
    // Fills both queues and all three local copies first, then runs the full pass and the push for
    // one table against the same fault.
    void syncKeepsEverything()
    {
        QFETCH(Fault, fault);
        // Every push and pull of the pass gets the same fault, whatever its path.
        m_fallback = faulty(fault, intactReply());
        // A sale and a kitchen order queued, and local copies of the menu and the floor.
        TestAwait::result(m_app->database->createOrder(
            {{"total", 4.5}, {"payment_method", "cash"}, {"created_at", "2026-12-15T10:00:00.000"}, {"sync_status", 0}},
            {{{"product_id", 3}, {"quantity", 1}, {"price", 4.5}}}));
        // The row is for kTable, the table that the separate push below asks about.
        TestAwait::result(m_app->restaurantQueue->enqueueRow(keptRestaurantRow(queuedKitchenOrder(kTable))));
        TestAwait::result(m_app->database->insertCategories({{{"id", 1}, {"name", "Mains"}}}));
        TestAwait::result(m_app->database->replaceTables({{{"id", kTable}, {"name", "T5"}, {"status", "occupied"}}}));
        TestAwait::result(m_app->database->insertProducts({localProduct()}));

        SyncService sync(*m_app->api, *m_app->database, *m_app->restaurantQueue, m_app->connectivity);
        // The pass makes several calls in turn, and each may sit out the whole time limit, so it
        // gets three times the usual bound.
        TestAwait::result(sync.runAutoSync(), TestWaits::BoundMs * 3);
        // The push for a single table is run after the full pass, on the same queue, and must
        // report the same outcome.
        const bool tableDelivered = TestAwait::result(sync.pushRestaurantOrdersFor(kTable));

        QVERIFY(!sync.isSyncing());
        // Queued work leaves only with a reply that says it arrived.
        const std::size_t stillQueued = claimsSuccess(fault) ? 0 : 1;
        // The return value must match the queue: true only where the server said that it took the
        // work.
        QCOMPARE(tableDelivered, claimsSuccess(fault));
        QCOMPARE(pendingOrders().size(), stillQueued);
        QCOMPARE(pendingRestaurantRows().size(), stillQueued);
        // The local copies stay as they were.
        const Rows categories = TestAwait::result(m_app->database->getCategories());
        QCOMPARE(categories.size(), std::size_t(1));
        QCOMPARE(JsonText::text(categories.front().at("name")), QStringLiteral("Mains"));
        const Rows tables = TestAwait::result(m_app->database->getTables());
        QCOMPARE(tables.size(), std::size_t(1));
        QCOMPARE(JsonText::text(tables.front().at("name")), QStringLiteral("T5"));
        const Rows products = TestAwait::result(m_app->database->getProducts());
        QCOMPARE(products.size(), std::size_t(1));
        QCOMPARE(JsonText::text(products.front().at("name")), QStringLiteral("Teh"));
    }

    // ---- floor ----

    void floorFallsBackToItsCopy_data() { addFaultRows(true); }
    // One state object goes through both cases: first no local copy, which is an error, then a
    // copy, which clears the error again.
    void floorFallsBackToItsCopy()
    {
        QFETCH(Fault, fault);
        // The server's table is T7 and the local one T5, so the floor cannot be filled from the
        // reply unnoticed.
        route(QStringLiteral("GET restaurant/tables"),
              faulty(fault, {{"success", true}, {"data", Json::array({{{"id", 7}, {"name", "T7"}}})}}));
        RestaurantScreenState floor(*m_app->api, *m_app->pos, *m_app->restaurantQueue, *m_app->display, *m_app->hardware,
                                    m_app->navigator);
        // Nothing has been stored yet, so there is nothing to fall back to.
        TestAwait::result(floor.loadTablesTask());
        QVERIFY(!floor.isLoading());
        QCOMPARE(floor.errorMessage(), QStringLiteral("Server unreachable and no local cache found."));

        // Stored between the two loads, while the server's reply stays broken.
        TestAwait::result(m_app->database->replaceTables({{{"id", kTable}, {"name", "T5"}, {"status", "occupied"}}}));
        TestAwait::result(floor.loadTablesTask());
        QVERIFY(!floor.isLoading());
        QCOMPARE(floor.errorMessage(), QString());
        // The empty index is the root of the model, so this counts the tiles: the one stored
        // table.
        QCOMPARE(floor.tileModel()->rowCount({}), 1);
    }

    // ---- table order ----

    void tableLoadFallsBackToTheMenuCopy_data() { addFaultRows(true); }
    // The same two steps for a table's menu: without a stored copy the load ends in an error, with
    // one it goes on and says so in a notice.
    void tableLoadFallsBackToTheMenuCopy()
    {
        QFETCH(Fault, fault);
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), faulty(fault, tableDetails(Json::array())));
        auto state = tableState();
        QSignalSpy notices(state.get(), &RestaurantTableScreenState::notice);
        // False means that the server's data was not loaded, also when the stored menu takes its
        // place, as in the second load below.
        QVERIFY(!TestAwait::result(state->loadTableDataTask()));
        checkNoFlagUp(*state);
        QCOMPARE(state->errorMessage(), QStringLiteral("Offline: No cached menu found. Please sync while online first."));

        // One stored category is enough for the menu to count as cached.
        TestAwait::result(m_app->database->insertCategories({{{"id", 1}, {"name", "Mains"}}}));
        QVERIFY(!TestAwait::result(state->loadTableDataTask()));
        checkNoFlagUp(*state);
        QCOMPARE(state->errorMessage(), QString());
        // The list covers both loads: the first one only sets the error message, so a single
        // notice is expected.
        QCOMPARE(noticeTexts(notices), QStringList{QStringLiteral("Offline mode: Using cached menu.")});
    }

    // Hold and send: the order is queued behind the failure with what is still owed, never
    // lost, and the waiter is told. A save the server says it took is a hold done.
    void holdAndSendQueue_data()
    {
        // Each row breaks one step of the way and names what is then owed. The steps run save,
        // claim, tickets, confirm, and the queued action tells which of them are still to be done.
        addFaultColumn();
        QTest::addColumn<QString>("failingRoute");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("queuedAction"); // empty when nothing is queued
        const QString save = QStringLiteral("POST restaurant/tables/%1/save").arg(kTable);
        const QString tickets = QStringLiteral("GET restaurant/tables/%1/kitchen/payloads").arg(kTable);
        const QString confirm = QStringLiteral("POST restaurant/tables/%1/kitchen/confirm").arg(kTable);
        const QString claim = QStringLiteral("POST restaurant/tables/%1/kitchen/claim").arg(kTable);
        const QString heldLocally = QStringLiteral("Offline: Order held locally. It will sync automatically.");
        const QString queuedForKitchen = QStringLiteral("Offline: Order queued for kitchen. It will sync automatically.");
        for (const auto &[faultName, fault] : kFaults) {
            // For a save, a claim or a confirm, a reply that claims success is enough. For the
            // tickets it is not, so that row does not use this.
            const bool saved = claimsSuccess(fault);
            // A hold only has to save, so a failed one queues "save" and nothing for the kitchen.
            QTest::addRow("hold, %s", faultName)
                << fault << save << false << (saved ? QStringLiteral("Order held successfully.") : heldLocally)
                << (saved ? QString() : QStringLiteral("save"));
            // A send done ends in its success dialog, with no notice.
            QTest::addRow("send, save %s", faultName)
                << fault << save << true << (saved ? QString() : queuedForKitchen)
                << (saved ? QString() : QStringLiteral("kitchen"));
            // The tickets themselves are needed, and in the reply of the wrong types
            // "print_payloads" is an object and not a list. So this row expects the queue for
            // every fault; the order is saved by then, hence "kitchen_only".
            QTest::addRow("send, tickets %s", faultName)
                << fault << tickets << true << queuedForKitchen << QStringLiteral("kitchen_only");
            // A claim reply that says success but is not one is a server without claims: the
            // tickets are asked for as before.
            QTest::addRow("send, kitchen claim %s", faultName)
                << fault << claim << true << (saved ? QString() : queuedForKitchen)
                << (saved ? QString() : QStringLiteral("kitchen_only"));
            // By now the ticket has been printed, so only the confirmation is owed. Queuing more
            // would print the order a second time.
            QTest::addRow("send, confirm %s", faultName)
                << fault << confirm << true << (saved ? QString() : queuedForKitchen)
                << (saved ? QString() : QStringLiteral("kitchen_confirm"));
        }
    }
    void holdAndSendQueue()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, failingRoute);
        QFETCH(bool, send);
        QFETCH(QString, notice);
        QFETCH(QString, queuedAction);
        // Whatever is not scripted is refused, so that a queued row stays for this test to see.
        m_fallback = {.status = 503};
        // Stands in for the kitchen printer on this machine, so that the send gets past printing
        // and reaches the confirm step.
        LoopbackPrinter kitchen;
        const Json ticket = {{"department", "Kitchen"}, {"ip", "127.0.0.1"}, {"port", kitchen.port()},
                             {"data_base64", QByteArray("1x Nasi Lemak\n").toBase64().toStdString()}};
        // A default reply counts as a success, so every step works until one of them is broken
        // below.
        route(QStringLiteral("POST restaurant/tables/%1/save").arg(kTable), {});
        route(QStringLiteral("GET restaurant/tables/%1/kitchen/payloads").arg(kTable),
              {.body = {{"success", true}, {"print_payloads", Json::array({ticket})}}});
        route(QStringLiteral("POST restaurant/tables/%1/kitchen/confirm").arg(kTable), {});
        // A server without kitchen claims, unless the claim is the failing step.
        route(QStringLiteral("POST restaurant/tables/%1/kitchen/claim").arg(kTable), {.status = 404});
        route(QStringLiteral("GET restaurant/tables/%1").arg(kTable), {.body = tableDetails(Json::array())});
        auto state = tableState();
        // The load must succeed first: the product added below comes from the menu in this reply.
        QVERIFY(TestAwait::result(state->loadTableDataTask()));
        // Set last, so it replaces the working reply of exactly one step.
        route(failingRoute, faulty(fault, {{"success", true}, {"print_payloads", Json::array()}}));
        QSignalSpy notices(state.get(), &RestaurantTableScreenState::notice);
        // A completed send opens a dialog and waits for it. The queued connection closes it from
        // the event loop, after the signal has been delivered and the state is waiting.
        connect(state.get(), &RestaurantTableScreenState::messageRequested, this,
                [](MessageDialogState *dialog) { dialog->dismiss(); }, Qt::QueuedConnection);
        // Added after the load, so this is an unsent line and there is something to save and send.
        state->addProduct(10);

        if (send) {
            // A send makes several requests and prints, so it gets twice the usual bound.
            TestAwait::result(state->saveAndSendToKitchen(), TestWaits::BoundMs * 2);
        } else {
            TestAwait::result(state->holdOrderTask(), TestWaits::BoundMs * 2);
        }
        checkNoFlagUp(*state);
        // value(0) gives an empty string when there was no notice, which equals the empty text of
        // the rows that expect none.
        QCOMPARE(noticeTexts(notices).value(0), notice);
        const Rows queued = pendingRestaurantRows();
        QCOMPARE(queued.size(), std::size_t(queuedAction.isEmpty() ? 0 : 1));
        if (!queuedAction.isEmpty()) {
            QCOMPARE(JsonText::text(queued.front().at("action")), queuedAction);
            // The stored items are a JSON text and have to be parsed again. Whichever step failed,
            // the row must still name the product that was ordered.
            const Json items = Json::parse(queued.front().at("items_json").get<std::string>());
            QCOMPARE(items.size(), std::size_t(1));
            QCOMPARE(items.front().at("product_id").get<qint64>(), 10);
        }
    }

    // Settling is online only: the cashier reads why it failed, and a reply that never came
    // whole (the server may have settled) reloads the order before Settle is offered again.
    void settleSaysWhy_data()
    {
        // The last column says whether the table is read again after the attempt, which depends on
        // whether the server may have settled the bill.
        addFaultColumn();
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("reloads");
        // A reply with status 500 is a clear refusal, so nothing was settled and there is nothing
        // to read again.
        QTest::newRow("500 with an HTML page") << Fault::ErrorPage << QStringList{exchangeFailure(Fault::ErrorPage)}
                                               << false;
        QTest::newRow("200 not JSON") << Fault::NotJson << QStringList{exchangeFailure(Fault::NotJson)} << true;
        // Settled: the server said so. The message that is not a text is not shown.
        QTest::newRow("JSON of the wrong types")
            << Fault::WrongTypes
            << QStringList{"Bill settled.", "Bill settled, but the receipt did not print: The print job is not an object."}
            << true;
        // Here the server may have settled before the reply was lost, so the order is reloaded to
        // find out.
        QTest::newRow("truncated body") << Fault::Truncated << QStringList{exchangeFailure(Fault::Truncated)} << true;
        QTest::newRow("no answer") << Fault::NoAnswer << QStringList{exchangeFailure(Fault::NoAnswer)} << true;
        QTest::newRow("reset") << Fault::Reset << QStringList{exchangeFailure(Fault::Reset)} << true;
    }
    void settleSaysWhy()
    {
        QFETCH(Fault, fault);
        QFETCH(QStringList, shown);
        QFETCH(bool, reloads);
        // The shift is set open before the state is built.
        m_app->setShift(true);
        const QString detailsRoute = QStringLiteral("GET restaurant/tables/%1").arg(kTable);
        // The only line has already gone to the kitchen, so settling does not have to send
        // anything first.
        route(detailsRoute, {.body = tableDetails(Json::array({sentLine()}))});
        auto state = tableState();
        QVERIFY(TestAwait::result(state->loadTableDataTask()));
        route(QStringLiteral("POST restaurant/tables/%1/checkout").arg(kTable),
              faulty(fault, {{"success", true}, {"message", "Bill settled."}}));
        // Confirms the dialog in place of the cashier. It is queued so that settle() runs only
        // after the signal has returned to settleBill().
        connect(state.get(), &RestaurantTableScreenState::settleRequested, this,
                [](SettleDialogState *dialog) { dialog->settle(); }, Qt::QueuedConnection);
        QSignalSpy notices(state.get(), &RestaurantTableScreenState::notice);
        // Drops the first load of the table, so the count below starts with the settling.
        m_app->server.clearRequests();

        TestAwait::result(state->settleBill(), TestWaits::BoundMs * 2);
        checkNoFlagUp(*state);
        // The order matters too: for the reply of the wrong types the settled bill is announced
        // before the receipt that did not print.
        QCOMPARE(noticeTexts(notices), shown);
        // Counts only reads of the table itself: each match adds 1, and the exact path leaves out
        // the checkout request below it.
        int detailLoads = 0;
        for (const RecordedRequest &request : m_app->server.requests()) {
            detailLoads += request.method == "GET" && request.path == QStringLiteral("/api/restaurant/tables/%1").arg(kTable);
        }
        // The first read is the one before the dialog opens.
        QCOMPARE(detailLoads, reloads ? 2 : 1);
    }
};

// The network calls, timers and queued signals of these tests need a running event loop, which the
// application object made here provides.
QTEST_MAIN(TestBrokenReplies)
#include "test_broken_replies.moc"
