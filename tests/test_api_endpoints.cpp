// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors.h"
#include "services/api_service.h"
#include "waits.h"

#include "fake_secure_store.h"
#include "test_http_server.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using Operation = std::function<QCoro::Task<HttpReply>(ApiService &)>;
// Lets addColumn and QFETCH carry an Operation, since both go through Qt's meta-type system. The
// macro has to stand at global scope, so it cannot move into the unnamed namespace below.
Q_DECLARE_METATYPE(Operation)

namespace {

// Points the service at the test server. The base address ends in "/api/", which is why each path
// expected in the tables starts with "/api/". The server must exist first, as its port is part of
// the address.
ApiConfig configFor(const TestHttpServer &server)
{
    return ApiConfig{.builtInBaseUrl = server.url() + QStringLiteral("/api/")};
}

// How an operation ended: its reply or its HTTP error.
struct Outcome
{
    // Tells three cases apart. False means the operation is still running or ran out of time. True
    // with a reply or an error is a normal end. True with both empty means it failed with
    // something other than HttpError.
    bool finished = false;
    std::optional<HttpReply> reply;
    std::optional<HttpError> error;
};

// Both parameters are taken by value so that they live in the coroutine's frame. With references,
// an operation still pending when its test returns would resume on destroyed objects.
QCoro::Task<> capture(QCoro::Task<HttpReply> task, std::shared_ptr<Outcome> outcome)
{
    try {
        // The await rethrows here whatever the operation threw, which is what brings a failed
        // request into the handlers below. A Task can only be moved, hence std::move.
        outcome->reply = co_await std::move(task);
    } catch (const HttpError &error) {
        // Copies the error, status and body included, because the caught object is gone once the
        // handler ends.
        outcome->error = error;
    } catch (...) {
        // Any other failure leaves both empty, which the test's checks report.
    }
    // Set last and on each way out, as the waiting side polls this flag and reads reply and error
    // as soon as it turns true.
    outcome->finished = true;
}

// Lets a test look at an operation while it is still under way. QCoro runs a coroutine at once up
// to its first suspension, so the request may already be on its way when this returns. Progress
// after that needs the event loop to run.
std::shared_ptr<Outcome> start(QCoro::Task<HttpReply> task)
{
    auto outcome = std::make_shared<Outcome>();
    // The returned task is dropped on purpose: QCoro does not cancel a coroutine when its Task
    // goes, and the frame shares ownership of the outcome, so the result can still be written
    // later.
    capture(std::move(task), outcome);
    return outcome;
}

// Turns an asynchronous operation into a blocking call for the test. The wait spins the event
// loop, which serves both the client and the test server in this same thread, so a plain sleep
// here would stop the two of them.
std::shared_ptr<Outcome> finish(QCoro::Task<HttpReply> task)
{
    auto outcome = start(std::move(task));
    // A caller that finds finished false reports the time-out through its own checks.
    (void)QTest::qWaitFor([&] { return outcome->finished; }, TestWaits::BoundMs);
    // Returned even after a time-out. The reply and error are then both empty, so a has_value()
    // check in the test fails.
    return outcome;
}

// Rebuilds the query with its question mark, so that an address ending in a bare "?" differs from
// one without a query. The raw text "search" gives "?search", an empty raw text with hasQuery set
// gives "?", and no query gives "".
QString queryOf(const RecordedRequest &request)
{
    return request.hasQuery ? QLatin1Char('?') + request.rawQuery : QString();
}

// Builds a reply whose message tells the test which of several queued replies reached the caller.
// The success flag follows the status: replyWith(404, "first") sends
// {"success":false,"message":"first"}, and 200 is the one status that sets it to true.
ScriptedReply replyWith(int status, const char *message)
{
    return ScriptedReply{.status = status, .body = Json{{"success", status == 200}, {"message", message}}};
}

// A body without a message gives an empty string, so the comparison fails with readable output.
// The body must be a JSON object, as value() throws on other types.
QString messageIn(const Json &body)
{
    return QString::fromStdString(body.value("message", std::string()));
}

// Kept at namespace scope so that lambdas without a capture can use it. The rows that send it
// spell out the same line as text, so a change here needs the same change in their expected
// bodies.
const Json kOrderLines = Json::parse(R"([{"product_id":3,"quantity":2,"price":4.5,"note":""}])");

} // namespace

// Each test builds its own server, store and service, so no recorded request or queued reply
// passes from one to the next. They are declared in that order because locals are destroyed in
// reverse: the service goes while the store and server it was given still exist.
class TestApiEndpoints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row for each request shape: the call, then the method, path, query and body it must
    // produce on the wire. The path is compared as sent, with its percent-encoding kept.
    void sendsRequest_data()
    {
        // Each row must stream its values in the order of these columns and with their exact
        // types. A plain literal becomes a QString, which suits path and query, while the method
        // and body have to be spelled out as QByteArray.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query"); // "" for no query at all
        QTest::addColumn<QByteArray>("body"); // exact bytes; "" for no body

        // The rows capture these documents by copy, because their lambdas run after this function
        // has returned. The expected body is the dump of the same document, so the row shows that
        // the service sends it unchanged.
        const Json sale = Json::parse(R"({"phone":null,"email":null,"payment_method":"cash","tender_amount":50.0,)"
                                      R"("send_receipt":false,"discount_type":"fixed","discount_value":0,)"
                                      R"("items":[{"id":3,"quantity":2}]})");
        const Json settlement = Json::parse(R"({"payment_method":"cash","discount_type":"fixed",)"
                                            R"("discount_amount":0,"grand_total":42.5,"tender_amount":50.0})");
        const Json split = Json::parse(R"({"target_table_id":8,"items":[{"id":31,"quantity":1}]})");
        // Shared by merge and transfer, which name both tables in the body and have no table id in
        // their path. Split differs: its source table, 7, is in the path and only the target is in
        // the body.
        const Json move = Json::parse(R"({"source_table_id":7,"target_table_id":8})");

        // Catalogue and retail sale
        QTest::newRow("products with search")
            << Operation([](ApiService &api) { return api.getProducts(QStringLiteral("cola")); }) << QByteArray("GET")
            << "/api/products" << "?search=cola" << QByteArray();
        // With no argument the parameter is still named but has no "=". The clients row with an
        // empty search expects "?search=" instead, so the two forms must not be unified.
        QTest::newRow("products without search send the bare name")
            << Operation([](ApiService &api) { return api.getProducts(); }) << QByteArray("GET") << "/api/products"
            << "?search" << QByteArray();
        QTest::newRow("checkout")
            << Operation([sale](ApiService &api) { return api.checkout(sale); }) << QByteArray("POST")
            << "/api/pos/checkout" << "" << QByteArray::fromStdString(sale.dump());

        // Restaurant
        QTest::newRow("tables") << Operation([](ApiService &api) { return api.getRestaurantTables(); })
                                << QByteArray("GET") << "/api/restaurant/tables" << "" << QByteArray();
        QTest::newRow("table details") << Operation([](ApiService &api) { return api.getRestaurantTableDetails(7); })
                                       << QByteArray("GET") << "/api/restaurant/tables/7" << "" << QByteArray();
        QTest::newRow("categories") << Operation([](ApiService &api) { return api.getRestaurantCategories(); })
                                    << QByteArray("GET") << "/api/restaurant/categories" << "" << QByteArray();
        // From here on, bodies written as text are compared byte for byte, so the order of members
        // and the form of numbers count, as well as the values.
        QTest::newRow("save order with card")
            << Operation([](ApiService &api) {
                   return api.saveRestaurantOrder(7, kOrderLines, QStringLiteral("C-100"));
               })
            << QByteArray("POST") << "/api/restaurant/tables/7/save" << ""
            << QByteArray(R"({"items":[{"product_id":3,"quantity":2,"price":4.5,"note":""}],)"
                          R"("custom_card_number":"C-100"})");
        // A missing card keeps its key with the value null; leaving the key out would change the
        // body and fail the row.
        QTest::newRow("save order without card sends null")
            << Operation([](ApiService &api) { return api.saveRestaurantOrder(7, kOrderLines, std::nullopt); })
            << QByteArray("POST") << "/api/restaurant/tables/7/save" << ""
            << QByteArray(R"({"items":[{"product_id":3,"quantity":2,"price":4.5,"note":""}],)"
                          R"("custom_card_number":null})");
        // A POST without a document must have a truly empty body, not "{}" or "null".
        QTest::newRow("to kitchen") << Operation([](ApiService &api) { return api.sendRestaurantToKitchen(7); })
                                    << QByteArray("POST") << "/api/restaurant/tables/7/kitchen" << "" << QByteArray();
        QTest::newRow("kitchen payloads")
            << Operation([](ApiService &api) { return api.getRestaurantKitchenPayloads(7); }) << QByteArray("GET")
            << "/api/restaurant/tables/7/kitchen/payloads" << "" << QByteArray();
        QTest::newRow("kitchen confirm")
            << Operation([](ApiService &api) { return api.confirmRestaurantKitchenSent(7); }) << QByteArray("POST")
            << "/api/restaurant/tables/7/kitchen/confirm" << "" << QByteArray();
        // Nothing is queued, so the server's default 200 answers the first attempt and the other
        // addresses are not tried. The settlement tests further down cover those.
        QTest::newRow("settle on the first path")
            << Operation([settlement](ApiService &api) { return api.checkoutRestaurantTable(7, settlement); })
            << QByteArray("POST") << "/api/restaurant/tables/7/checkout" << ""
            << QByteArray::fromStdString(settlement.dump());
        QTest::newRow("receipt payload") << Operation([](ApiService &api) { return api.getReceiptPayload(7); })
                                         << QByteArray("GET") << "/api/restaurant/tables/7/receipt-payload" << ""
                                         << QByteArray();
        QTest::newRow("split") << Operation([split](ApiService &api) { return api.splitRestaurantBill(7, split); })
                               << QByteArray("POST") << "/api/restaurant/tables/7/split" << ""
                               << QByteArray::fromStdString(split.dump());
        QTest::newRow("merge") << Operation([move](ApiService &api) { return api.mergeRestaurantTables(move); })
                               << QByteArray("POST") << "/api/restaurant/tables/merge" << ""
                               << QByteArray::fromStdString(move.dump());
        QTest::newRow("transfer") << Operation([move](ApiService &api) { return api.transferRestaurantTable(move); })
                                  << QByteArray("POST") << "/api/restaurant/tables/transfer" << ""
                                  << QByteArray::fromStdString(move.dump());
        QTest::newRow("card by uid")
            << Operation([](ApiService &api) { return api.findRestaurantCardByUid(QStringLiteral("04A1B2C3")); })
            << QByteArray("GET") << "/api/restaurant/proximity/uid/04A1B2C3" << "" << QByteArray();
        QTest::newRow("card by number")
            << Operation([](ApiService &api) { return api.findRestaurantCardByCustomNumber(QStringLiteral("C-100")); })
            << QByteArray("GET") << "/api/restaurant/proximity/custom-number/C-100" << "" << QByteArray();
        QTest::newRow("card search")
            << Operation([](ApiService &api) { return api.searchCards(QStringLiteral("ali")); }) << QByteArray("GET")
            << "/api/restaurant/proximity/search" << "?query=ali" << QByteArray();

        // Back-office records
        QTest::newRow("clients") << Operation([](ApiService &api) { return api.getClients(QStringLiteral("ali")); })
                                 << QByteArray("GET") << "/api/clients" << "?search=ali" << QByteArray();
        // A null QString counts as an empty search here: the parameter stays and its value is
        // empty.
        QTest::newRow("clients with empty search keep the parameter")
            << Operation([](ApiService &api) { return api.getClients(QString()); }) << QByteArray("GET")
            << "/api/clients" << "?search=" << QByteArray();
        // The blanks around the name are kept, so no trimming takes place. The address holds a
        // real line break in the call, while the raw string expects the two characters backslash
        // and n, the JSON escape for it.
        QTest::newRow("create client")
            << Operation([](ApiService &api) {
                   return api.createClient(QStringLiteral(" Ali "), QStringLiteral("ali@example.com"),
                                           QStringLiteral("0123"), QStringLiteral("1 Jalan\nKL"));
               })
            << QByteArray("POST") << "/api/clients" << ""
            << QByteArray(R"({"name":" Ali ","email":"ali@example.com","phone":"0123","address":"1 Jalan\nKL"})");
        // The id is a JSON value that ends up as a path segment, here 17, and is not repeated in
        // the body. Null strings are sent as "" and not as null or left out.
        QTest::newRow("update client")
            << Operation([](ApiService &api) {
                   return api.updateClient(Json(17), QStringLiteral("Ali"), QString(), QString(), QString());
               })
            << QByteArray("PUT") << "/api/clients/17" << ""
            << QByteArray(R"({"name":"Ali","email":"","phone":"","address":""})");
        QTest::newRow("delete client") << Operation([](ApiService &api) { return api.deleteClient(Json(17)); })
                                       << QByteArray("DELETE") << "/api/clients/17" << "" << QByteArray();
        QTest::newRow("suppliers send no query") << Operation([](ApiService &api) { return api.getSuppliers(); })
                                                 << QByteArray("GET") << "/api/suppliers" << "" << QByteArray();
        QTest::newRow("create supplier")
            << Operation([](ApiService &api) {
                   return api.createSupplier(QStringLiteral("Kopi Co"), QStringLiteral("k@example.com"),
                                             QStringLiteral("03"), QStringLiteral("Ipoh"));
               })
            << QByteArray("POST") << "/api/suppliers" << ""
            << QByteArray(R"({"name":"Kopi Co","email":"k@example.com","phone":"03","address":"Ipoh"})");
        QTest::newRow("update supplier")
            << Operation([](ApiService &api) {
                   return api.updateSupplier(Json(4), QStringLiteral("Kopi Co"), QString(), QString(), QString());
               })
            << QByteArray("PUT") << "/api/suppliers/4" << ""
            << QByteArray(R"({"name":"Kopi Co","email":"","phone":"","address":""})");
        QTest::newRow("delete supplier") << Operation([](ApiService &api) { return api.deleteSupplier(Json(4)); })
                                         << QByteArray("DELETE") << "/api/suppliers/4" << "" << QByteArray();
        QTest::newRow("create product")
            << Operation([](ApiService &api) {
                   return api.createProduct(QStringLiteral("Teh"), QStringLiteral("Hot"), 4.5, 10);
               })
            << QByteArray("POST") << "/api/products" << ""
            << QByteArray(R"({"name":"Teh","description":"Hot","price":4.5,"quantity":10})");
        // The price is a floating-point number and the quantity an integer, and the text shows it:
        // 5.0 keeps its decimal while 0 has none. A quantity of 0 is sent like any other.
        QTest::newRow("update product")
            << Operation([](ApiService &api) {
                   return api.updateProduct(Json(12), QStringLiteral("Teh"), QString(), 5.0, 0);
               })
            << QByteArray("PUT") << "/api/products/12" << ""
            << QByteArray(R"({"name":"Teh","description":"","price":5.0,"quantity":0})");
        QTest::newRow("delete product") << Operation([](ApiService &api) { return api.deleteProduct(Json(12)); })
                                        << QByteArray("DELETE") << "/api/products/12" << "" << QByteArray();
        QTest::newRow("invoices") << Operation([](ApiService &api) { return api.getInvoices(QStringLiteral("INV")); })
                                  << QByteArray("GET") << "/api/invoices" << "?search=INV" << QByteArray();
        // The line ids go out as plain numbers under "items", in the order given.
        QTest::newRow("update invoice")
            << Operation([](ApiService &api) {
                   return api.updateInvoice(Json(9), QStringLiteral("Ali"), 38.0, QStringLiteral("Paid"),
                                            QStringLiteral("Wrong item"), {31, 32});
               })
            << QByteArray("PUT") << "/api/invoices/9" << ""
            << QByteArray(R"({"client_name":"Ali","grand_total":38.0,"status":"Paid","reason":"Wrong item",)"
                          R"("items":[31,32]})");
        // An empty list must appear as "items":[]. Leaving the key out would not say that no line
        // remains. A total of zero is likewise sent, as 0.0.
        QTest::newRow("update invoice with every line removed")
            << Operation([](ApiService &api) {
                   return api.updateInvoice(Json(9), QString(), 0.0, QStringLiteral("Cancelled"),
                                            QStringLiteral("Void"), {});
               })
            << QByteArray("PUT") << "/api/invoices/9" << ""
            << QByteArray(R"({"client_name":"","grand_total":0.0,"status":"Cancelled","reason":"Void","items":[]})");
        // Unlike the other deletions in this table, this one has a body, so the service must be
        // able to send content with DELETE.
        QTest::newRow("delete invoice carries its reason")
            << Operation([](ApiService &api) { return api.deleteInvoice(Json(9), QStringLiteral("Duplicate")); })
            << QByteArray("DELETE") << "/api/invoices/9" << "" << QByteArray(R"({"reason":"Duplicate"})");
        QTest::newRow("quotes") << Operation([](ApiService &api) { return api.getQuotes(QStringLiteral("Q")); })
                                << QByteArray("GET") << "/api/quotes" << "?search=Q" << QByteArray();
        QTest::newRow("create quote")
            << Operation([](ApiService &api) { return api.createQuote(QStringLiteral("Pending"), 120.0); })
            << QByteArray("POST") << "/api/quotes" << "" << QByteArray(R"({"status":"Pending","total_amount":120.0})");
        // Together with the next row this fixes how an id becomes text: the number 5 gives "5",
        // and the string "Q-7" gives Q-7 without the quotes that dumping it as JSON would add.
        QTest::newRow("update quote with a numeric id")
            << Operation([](ApiService &api) {
                   return api.updateQuote(Json::parse("5"), QStringLiteral("Accepted"), 99.9);
               })
            << QByteArray("PUT") << "/api/quotes/5" << "" << QByteArray(R"({"status":"Accepted","total_amount":99.9})");
        QTest::newRow("delete quote with a text id")
            << Operation([](ApiService &api) { return api.deleteQuote(Json("Q-7")); }) << QByteArray("DELETE")
            << "/api/quotes/Q-7" << "" << QByteArray();

        // Shift
        QTest::newRow("shift status") << Operation([](ApiService &api) { return api.getShiftStatus(); })
                                      << QByteArray("GET") << "/api/pos/shift-status" << "" << QByteArray();
        // The amount must be written in its shortest form, 150.55, and not with the digits of its
        // binary approximation.
        QTest::newRow("open shift") << Operation([](ApiService &api) { return api.openShift(150.55); })
                                    << QByteArray("POST") << "/api/pos/open-shift" << ""
                                    << QByteArray(R"({"opening_cash":150.55})");
        // The note is null in the call but goes out as "", so the key is present even when nothing
        // was typed.
        QTest::newRow("close shift with an empty note")
            << Operation([](ApiService &api) { return api.closeShift(QString(), 320.0); }) << QByteArray("POST")
            << "/api/pos/close-shift" << "" << QByteArray(R"({"closing_cash":320.0,"note":""})");

        // Typed or scanned text stays inside its own segment or value
        QTest::newRow("uid climbing up")
            << Operation([](ApiService &api) { return api.findRestaurantCardByUid(QStringLiteral("../x")); })
            << QByteArray("GET") << "/api/restaurant/proximity/uid/..%2Fx" << "" << QByteArray();
        QTest::newRow("uid with a slash and a query")
            << Operation([](ApiService &api) { return api.findRestaurantCardByUid(QStringLiteral("a/b?c")); })
            << QByteArray("GET") << "/api/restaurant/proximity/uid/a%2Fb%3Fc" << "" << QByteArray();
        // A percent sign in the text is encoded too: "%2F" becomes "%252F", so decoding once gives
        // back what was typed and not a slash. The blank becomes %20 and the hash, which would
        // otherwise start a fragment, %23.
        QTest::newRow("card number with blank, hash and percent")
            << Operation([](ApiService &api) {
                   return api.findRestaurantCardByCustomNumber(QStringLiteral("C 1#%2F"));
               })
            << QByteArray("GET") << "/api/restaurant/proximity/custom-number/C%201%23%252F" << "" << QByteArray();
        // Ids given as text get the same treatment as typed text. The dots stay as they are, since
        // without raw slashes they are no segments of their own.
        QTest::newRow("record id with a path in it")
            << Operation([](ApiService &api) { return api.deleteClient(Json("1/../../logout")); })
            << QByteArray("DELETE") << "/api/clients/1%2F..%2F..%2Flogout" << "" << QByteArray();
        // Each of these characters has a meaning in a query: "&" would start a new parameter, "#"
        // would cut the address off, and many servers read "+" as a blank. Encoded, they all stay
        // part of the one search value.
        QTest::newRow("search with query delimiters")
            << Operation([](ApiService &api) { return api.getInvoices(QStringLiteral("a&b=c+d#e")); })
            << QByteArray("GET") << "/api/invoices" << "?search=a%26b%3Dc%2Bd%23e" << QByteArray();
        // Non-ASCII text is encoded from its UTF-8 bytes, so "ü" becomes %C3%BC. The lone percent
        // sign becomes %25.
        QTest::newRow("card query with percent and non-ASCII")
            << Operation([](ApiService &api) { return api.searchCards(QStringLiteral("50% ü")); })
            << QByteArray("GET") << "/api/restaurant/proximity/search" << "?query=50%25%20%C3%BC" << QByteArray();
    }
    // Runs one row against a server with an empty queue, whose default reply is a 200, so a
    // correct operation ends with a reply after one request.
    void sendsRequest()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);

        TestHttpServer server;
        FakeSecureStore store;
        ApiService api(store, configFor(server));

        const auto outcome = finish(operation(api));
        QVERIFY(outcome->reply.has_value());
        // Exactly one request: a repeat or a fallback after a success would show here. The check
        // also has to precede constFirst(), which needs a non-empty list.
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest &request = server.requests().constFirst();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(queryOf(request), query);
        QCOMPARE(request.body, body);
    }

    // A dot segment cannot be encoded (Qt decodes "%2E" and resolves ".." before sending),
    // so such text is refused instead of reaching a neighbouring address.
    void dotSegmentsAreNotSent_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("uid of two dots")
            << Operation([](ApiService &api) { return api.findRestaurantCardByUid(QStringLiteral("..")); });
        QTest::newRow("card number of one dot")
            << Operation([](ApiService &api) { return api.findRestaurantCardByCustomNumber(QStringLiteral(".")); });
        QTest::newRow("record id of two dots")
            << Operation([](ApiService &api) { return api.deleteQuote(Json("..")); });
    }
    // The refusal must come as an HttpError, because capture() leaves the outcome's error empty
    // for other exceptions.
    void dotSegmentsAreNotSent()
    {
        QFETCH(Operation, operation);
        TestHttpServer server;
        FakeSecureStore store;
        ApiService api(store, configFor(server));

        const auto outcome = finish(operation(api));

        QVERIFY(outcome->error.has_value());
        // No status means that the error does not stem from a server's answer. The empty request
        // list below confirms that nothing was sent.
        QVERIFY(!outcome->error->status().has_value());
        QVERIFY(server.requests().isEmpty());
    }

    // A 404 on the settlement address makes the service try the next one, where "tables" becomes
    // "table". The server takes its queue in order, so the first request gets the 404 and the
    // second the 200.
    void settlementMovesOnAfter404()
    {
        TestHttpServer server;
        FakeSecureStore store;
        ApiService api(store, configFor(server));
        server.enqueue(replyWith(404, "not here"));
        server.enqueue(replyWith(200, "settled"));
        const Json settlement = {{"payment_method", "cash"}, {"grand_total", 42.5}};

        const auto outcome = finish(api.checkoutRestaurantTable(7, settlement));

        QVERIFY(outcome->reply.has_value());
        QCOMPARE(messageIn(outcome->reply->body), "settled");
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests()[0].path, "/api/restaurant/tables/7/checkout");
        QCOMPARE(server.requests()[1].path, "/api/restaurant/table/7/checkout");
        QCOMPARE(server.requests()[1].method, QByteArray("POST"));
        // The fallback must repeat the full settlement, as an empty or altered body would settle
        // something else.
        QCOMPARE(server.requests()[1].body, QByteArray::fromStdString(settlement.dump()));
    }

    // Moving on is reserved for 404. After a 500 the service must stop, since a second address
    // could settle the same table again.
    void settlementStopsAtOtherErrors()
    {
        TestHttpServer server;
        FakeSecureStore store;
        ApiService api(store, configFor(server));
        // One reply is enough to catch a wrong second attempt: it would get the default 200, and
        // the outcome would then hold a reply in place of the error.
        server.enqueue(replyWith(500, "broken"));

        const auto outcome = finish(api.checkoutRestaurantTable(7, Json::object()));

        QVERIFY(outcome->error.has_value());
        QCOMPARE(outcome->error->status().value_or(0), 500);
        QCOMPARE(server.requests().size(), 1);
    }

    // When each attempt ends in 404, the caller gets the error of the last one. The four numbered
    // messages show which attempt the reported error belongs to.
    void settlementFailsWithTheLast404()
    {
        TestHttpServer server;
        FakeSecureStore store;
        ApiService api(store, configFor(server));
        for (const char *message : {"first", "second", "third", "fourth"}) {
            server.enqueue(replyWith(404, message));
        }

        const auto outcome = finish(api.checkoutRestaurantTable(7, Json::object()));

        QVERIFY(outcome->error.has_value());
        QCOMPARE(outcome->error->status().value_or(0), 404);
        QCOMPARE(messageIn(outcome->error->body()), "fourth");
        QStringList paths;
        for (const auto &request : server.requests()) {
            paths << request.path;
        }
        // Compared as a list, so number and order both count. There are four attempts on two
        // paths, plural, singular, singular, plural, so removing repeated paths would break this
        // sequence.
        QCOMPARE(paths, QStringList({"/api/restaurant/tables/7/checkout", "/api/restaurant/table/7/checkout",
                                     "/api/restaurant/table/7/checkout", "/api/restaurant/tables/7/checkout"}));
    }

    // The fallback path is not formed the same way for each: split turns "tables" into "table",
    // while merge and transfer drop that segment altogether.
    void tableMovesFallBackOnceOn404_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("fallbackPath");

        const Json move = {{"source_table_id", 7}, {"target_table_id", 8}};
        QTest::newRow("split") << Operation([](ApiService &api) { return api.splitRestaurantBill(7, Json::object()); })
                               << "/api/restaurant/table/7/split";
        QTest::newRow("merge") << Operation([move](ApiService &api) { return api.mergeRestaurantTables(move); })
                               << "/api/restaurant/merge";
        QTest::newRow("transfer") << Operation([move](ApiService &api) { return api.transferRestaurantTable(move); })
                                  << "/api/restaurant/transfer";
    }
    // Unlike a settlement, these operations have a single fallback, and its 404 is final.
    void tableMovesFallBackOnceOn404()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, fallbackPath);
        TestHttpServer server;
        FakeSecureStore store;
        ApiService api(store, configFor(server));
        server.enqueue(replyWith(404, "first"));
        server.enqueue(replyWith(404, "fallback"));
        // A trap that should stay unused. If the service tried a third address, this 200 would
        // make the operation succeed and the check for an error below would fail.
        server.enqueue(replyWith(200, "a third request"));

        const auto outcome = finish(operation(api));

        QVERIFY(outcome->error.has_value());
        QCOMPARE(outcome->error->status().value_or(0), 404);
        // The reported error is that of the fallback, not of the first attempt, whose message is
        // "first".
        QCOMPARE(messageIn(outcome->error->body()), "fallback");
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests()[1].path, fallbackPath);
        QCOMPARE(server.requests()[1].body, server.requests()[0].body);
    }

    // Each operation that takes a key appears twice, with and without one, so that both the
    // header's value and its absence are covered.
    void idempotencyKey_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("key"); // null when none is given

        QTest::newRow("checkout with key")
            << Operation([](ApiService &api) { return api.checkout(Json::object(), QStringLiteral("sale-1")); })
            << QByteArray("sale-1");
        QTest::newRow("checkout without key")
            << Operation([](ApiService &api) { return api.checkout(Json::object()); }) << QByteArray();
        QTest::newRow("save order with key") << Operation([](ApiService &api) {
            return api.saveRestaurantOrder(7, Json::array(), std::nullopt, QStringLiteral("order-2"));
        }) << QByteArray("order-2");
        QTest::newRow("save order without key")
            << Operation([](ApiService &api) { return api.saveRestaurantOrder(7, Json::array(), std::nullopt); })
            << QByteArray();
        QTest::newRow("kitchen with key")
            << Operation([](ApiService &api) { return api.sendRestaurantToKitchen(7, QStringLiteral("kitchen-3")); })
            << QByteArray("kitchen-3");
        QTest::newRow("kitchen without key")
            << Operation([](ApiService &api) { return api.sendRestaurantToKitchen(7); }) << QByteArray();
        QTest::newRow("kitchen confirm with key")
            << Operation([](ApiService &api) { return api.confirmRestaurantKitchenSent(7, QStringLiteral("confirm-4")); })
            << QByteArray("confirm-4");
        QTest::newRow("kitchen confirm without key")
            << Operation([](ApiService &api) { return api.confirmRestaurantKitchenSent(7); }) << QByteArray();
    }
    void idempotencyKey()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, key);
        TestHttpServer server;
        FakeSecureStore store;
        ApiService api(store, configFor(server));

        const auto outcome = finish(operation(api));

        QVERIFY(outcome->reply.has_value());
        const RecordedRequest &request = server.requests().constFirst();
        // Presence is checked on its own because the next comparison cannot do it: header() gives
        // a null array for a missing header, and QCOMPARE treats null and empty arrays as equal,
        // so an empty header would pass there.
        QCOMPARE(request.hasHeader("Idempotency-Key"), !key.isNull());
        QCOMPARE(request.header("Idempotency-Key"), key);
    }

    // True marks operations that must hold their request back until start-up is over; false marks
    // those that go out at once, even while start-up is stuck. Moving an operation from one group
    // to the other needs its row changed here.
    void waitsForStartUpOnlyWhereNeeded_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("waits");

        QTest::newRow("checkout") << Operation([](ApiService &api) { return api.checkout(Json::object()); }) << true;
        QTest::newRow("tables") << Operation([](ApiService &api) { return api.getRestaurantTables(); }) << true;
        QTest::newRow("categories") << Operation([](ApiService &api) { return api.getRestaurantCategories(); })
                                    << true;
        QTest::newRow("suppliers") << Operation([](ApiService &api) { return api.getSuppliers(); }) << true;
        QTest::newRow("shift status") << Operation([](ApiService &api) { return api.getShiftStatus(); }) << true;
        QTest::newRow("open shift") << Operation([](ApiService &api) { return api.openShift(100.0); }) << true;
        QTest::newRow("close shift")
            << Operation([](ApiService &api) { return api.closeShift(QString(), 100.0); }) << true;
        QTest::newRow("products") << Operation([](ApiService &api) { return api.getProducts(); }) << false;
        QTest::newRow("save order")
            << Operation([](ApiService &api) { return api.saveRestaurantOrder(7, Json::array(), std::nullopt); })
            << false;
        QTest::newRow("settle") << Operation([](ApiService &api) {
            return api.checkoutRestaurantTable(7, Json::object());
        }) << false;
        QTest::newRow("clients") << Operation([](ApiService &api) { return api.getClients(QString()); }) << false;
    }
    // Blocks start-up on a store that does not answer and watches whether the operation still gets
    // through. The two kinds of row take different routes: those that do not wait end in the first
    // branch, the others go on to the yardstick below.
    void waitsForStartUpOnlyWhereNeeded()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, waits);
        TestHttpServer server;
        FakeSecureStore store;
        // The store is filled and held before the service is created, so that start-up cannot read
        // it too early. The token serves as proof at the end of the test.
        store.seed(QStringLiteral("auth_token"), QStringLiteral("tok"));
        store.holdReads(true); // start-up stays at its first read
        ApiConfig config = configFor(server);
        // Far longer than the 30 s bound of the waits here, so start-up cannot run into its own
        // time limit during the test and let a waiting operation go.
        config.initSafetyTimeout = std::chrono::hours(1);
        ApiService api(store, config);

        // Uses start() and not finish(), because an operation that waits would otherwise block
        // here until the bound ran out.
        const auto outcome = start(operation(api));
        if (!waits) {
            QVERIFY(QTest::qWaitFor([&] { return outcome->finished; }, TestWaits::BoundMs));
            QVERIFY(outcome->reply.has_value());
            // Start-up would otherwise wait on the store for good, and its coroutine outlive the test.
            QSignalSpy started(&api, &ApiService::initialisationCompleted);
            store.release();
            QTRY_COMPARE(started.size(), 1); // the release may answer at once
            return;
        }
        // Answered only after any request the operation would have sent without waiting.
        const auto yardstick = finish(api.getRestaurantTableDetails(99));
        // The yardstick gets its reply while the store is still held, so the connection and the
        // server work and only start-up can be holding the operation back.
        QVERIFY(yardstick->reply.has_value());
        QVERIFY(!outcome->finished);
        // The one request is the yardstick's own. An unfinished operation alone would not prove
        // much, as its request could have been sent and still be awaiting an answer.
        QCOMPARE(server.requests().size(), 1);

        store.holdReads(false);
        store.release();
        // The same outcome as before is watched, so this shows that the delayed call itself
        // resumes and no second call is needed.
        QVERIFY(QTest::qWaitFor([&] { return outcome->finished; }, TestWaits::BoundMs));
        QVERIFY(outcome->reply.has_value());
        // The yardstick's request has index 0 and the delayed operation's index 1, which is the
        // one examined for the token.
        QCOMPARE(server.requests().size(), 2);
        // Sent after start-up, so it carries the stored token.
        QCOMPARE(server.requests()[1].header("Authorization"), QByteArray("Bearer tok"));
    }
};

// Runs the tests under a QCoreApplication, which gives the sockets and waits their event loop
// without needing a display. The moc file is included after it because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestApiEndpoints)
#include "test_api_endpoints.moc"
