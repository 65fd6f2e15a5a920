// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_back_office.h"

#include "demo_records.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>

namespace {

// Answers the till's HTTP requests on loopback with fixed JSON, so the pictures need no real
// server. The constructor registers a handler per route and only then starts listening; apiUrl()
// turns the port it got into the address clients use. The free functions build the reply bodies,
// and every body leaves through jsonResponse(). The state that changes is the shift flag, set by
// the open-shift and close-shift routes, and the two ticket ports, set by sendKitchenTicketsTo().
// Handlers that capture this read those members at request time, so a change shows in the next
// reply.
QHttpServerResponse jsonResponse(const Json &body)
{
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()));
}

// Builds one table row in the shape of the tables list. The last three arguments default to JSON
// null, so a free table still carries the keys card_number, card_uid and grand_total. The total is
// a Json value because rows give it in different types.
Json table(qint64 id, const char *name, int capacity, const char *status, Json grandTotal = nullptr,
           Json cardNumber = nullptr, Json cardUid = nullptr)
{
    Json row = Json::object();
    row["id"] = id;
    row["name"] = name;
    row["capacity"] = capacity;
    row["status"] = status;
    row["floor_id"] = 1;
    row["card_number"] = std::move(cardNumber);
    row["card_uid"] = std::move(cardUid);
    row["grand_total"] = std::move(grandTotal);
    return row;
}

// The rows cover four statuses and several shapes of total: the text "86.40" for table 1, the
// number 23.5 for table 3 and a plain 0 for table 16. Table 10 is occupied but has no card. The
// tables route sends these rows whole, and tableDetails() takes a short form of the same rows, so
// both replies agree on ids, names and statuses.
Json floor()
{
    return Json::array({
        table(1, "Table 1", 4, "occupied", "86.40", "C-1001", "04A1B2C3"),
        table(2, "Table 2", 4, "available"),
        table(3, "Table 3", 2, "occupied", 23.5, "C-1007", "04D4E5F6"),
        table(4, "Table 4", 6, "reserved"),
        table(5, "Table 5", 4, "dirty"),
        table(6, "Table 6", 4, "available"),
        table(7, "Table 7", 8, "occupied", "214.90", "C-1012", "04778899"),
        table(8, "Table 8", 2, "available"),
        table(9, "Patio 1", 4, "available"),
        table(10, "Patio 2", 4, "occupied", 48.0),
        table(11, "Patio 3", 6, "reserved"),
        table(12, "Patio 4", 2, "available"),
        table(13, "Bar 1", 1, "occupied", 12.9, "C-1020", "04AABBCC"),
        table(14, "Bar 2", 1, "available"),
        table(15, "VIP Room", 12, "reserved"),
        table(16, "Family Hall", 10, "occupied", 0, "C-1031", "04CCDDEE"),
    });
}

Json category(qint64 id, const char *name)
{
    // A braced list made up only of pairs that start with a string becomes a JSON object. Lists
    // that must stay arrays are therefore written with Json::array in this code.
    return {{"id", id}, {"name", name}};
}

Json product(qint64 id, const char *name, double price, qint64 categoryId)
{
    return {{"id", id}, {"name", name}, {"price", price}, {"product_category_id", categoryId}};
}

// An order line has two ids: invoice_item_id names the line itself, while "id" is the product's.
// The line for Roti Canai has 3 as the first and 301 as the second. The note is a Json value so
// that it can be text or null.
Json line(qint64 itemId, qint64 productId, const char *name, double price, int quantity, bool sent, Json note)
{
    return {{"invoice_item_id", itemId}, {"id", productId}, {"name", name}, {"price", price},
            {"quantity", quantity},      {"sent", sent},    {"note", std::move(note)}};
}

// The menu and the open order of every table: two rounds already in the kitchen and one held.
Json tableDetails()
{
    const Json categories = Json::array({
        category(1, "Rice Dishes"), category(2, "Noodles"), category(3, "Roti & Bread"), category(4, "Soups"),
        category(5, "Drinks"), category(6, "Desserts"), category(7, "Sides"), category(8, "Chef's Specials"),
    });
    // The hundreds of a product id repeat its category id, as in 203 for category 2, and a new
    // product should keep to that. Products 108, 801 and 802 have the price 0, so the menu also
    // holds entries without a fixed amount.
    const Json products = Json::array({
        product(101, "Nasi Lemak Ayam Goreng", 12.9, 1), product(102, "Nasi Lemak Rendang Daging", 14.5, 1),
        product(103, "Nasi Goreng Kampung", 10.9, 1),    product(104, "Nasi Goreng Pattaya", 11.5, 1),
        product(105, "Nasi Kerabu", 13.9, 1),            product(106, "Nasi Ayam Hainan", 11.9, 1),
        product(107, "Nasi Briyani Kambing", 18.9, 1),   product(108, "Nasi Campur", 0, 1),
        product(109, "Nasi Putih", 2.0, 1),              product(110, "Nasi Dagang", 12.5, 1),
        product(201, "Mee Goreng Mamak", 9.9, 2),        product(202, "Char Kuey Teow", 11.9, 2),
        product(203, "Laksa Penang", 10.5, 2),           product(204, "Mee Rebus", 8.9, 2),
        product(301, "Roti Canai", 1.8, 3),              product(302, "Roti Telur", 2.8, 3),
        product(303, "Roti Tisu", 4.5, 3),               product(401, "Sup Ekor", 16.9, 4),
        product(501, "Teh Tarik", 3.5, 5),               product(502, "Kopi O", 2.8, 5),
        product(503, "Milo Ais", 4.5, 5),                product(504, "Sirap Bandung", 3.8, 5),
        product(505, "Limau Ais", 3.2, 5),               product(601, "Cendol", 6.5, 6),
        product(602, "ABC Special", 7.9, 6),             product(701, "Telur Mata", 1.5, 7),
        product(801, "Ikan Bakar (per kg)", 0, 8),       product(802, "Udang Galah Masak Lemak", 0, 8),
    });
    // The highest line id comes first, and that is the one line not yet sent. Names and prices
    // repeat those of the products above and have to be changed together with them. The lines come
    // to 3 x 1.8 + 2 x 3.5 + 2 x 14.5 = 41.4, of which 36 is already sent.
    const Json cart = Json::array({
        line(3, 301, "Roti Canai", 1.8, 3, false, "crispy, dhal on the side"),
        line(2, 501, "Teh Tarik", 3.5, 2, true, nullptr),
        line(1, 102, "Nasi Lemak Rendang Daging", 14.5, 2, true, "extra sambal"),
    });
    Json data = Json::object();
    data["categories"] = categories;
    data["products"] = products;
    data["cart"] = cart;
    // The save route answers with the same invoice id, so saving an order does not appear to move
    // it to another invoice.
    data["invoice_id"] = 501;
    Json floorTables = Json::array();
    // Only id, name and status are copied from each row. Inside the loop the name table means the
    // row and hides the helper function of that name.
    for (const Json &table : floor()) {
        floorTables.push_back({{"id", table.at("id")}, {"name", table.at("name")}, {"status", table.at("status")}});
    }
    data["floor_tables"] = std::move(floorTables);
    return {{"success", true}, {"data", std::move(data)}};
}

// A loopback port that was free a moment ago: connections to it are refused.
quint16 unusedPort()
{
    // Port 0 lets the system choose a free port. The number is read while the probe still listens;
    // the probe's destructor then closes the socket, which leaves nobody behind that port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Routes are registered before the server listens, so no request can arrive ahead of its handler.
// The two ticket ports start out as unused ones, so printing fails until sendKitchenTicketsTo()
// names real listeners.
DemoBackOffice::DemoBackOffice(bool shiftOpen)
    : m_shiftOpen(shiftOpen)
    , m_kitchenPort(unusedPort())
    , m_barPort(unusedPort())
{
    m_server.route("/api/restaurant/tables", [](const QHttpServerRequest &) -> QHttpServerResponse {
        return jsonResponse({{"success", true}, {"data", floor()}});
    });
    m_server.route("/api/pos/shift-status", [this](const QHttpServerRequest &) -> QHttpServerResponse {
        return jsonResponse(shiftStatus());
    });
    // The request's content is ignored and only the flag changes, so opening an open shift is
    // harmless. A client sees the effect when it next asks for shift-status.
    m_server.route("/api/pos/open-shift", [this](const QHttpServerRequest &) -> QHttpServerResponse {
        m_shiftOpen = true;
        return jsonResponse({{"success", true}});
    });
    m_server.route("/api/pos/close-shift", [this](const QHttpServerRequest &) -> QHttpServerResponse {
        m_shiftOpen = false;
        return jsonResponse({{"success", true}});
    });
    // The handler never looks at the request, so any login and password give the same user and
    // token. Permissions are a list of names here, while shiftStatus() sends another set as a map
    // of true and false.
    m_server.route("/api/login", [](const QHttpServerRequest &) -> QHttpServerResponse {
        return jsonResponse({{"token", "demo-token"},
                             {"user", {{"name", "Aisyah Rahman"}, {"email", "aisyah@kedaiaroma.my"},
                                       {"permissions", Json::array({"view_daily_sales_reports", "view_clients",
                                                                    "create_clients", "edit_clients",
                                                                    "delete_clients", "view_suppliers",
                                                                    "view_products", "create_products",
                                                                    "edit_products", "delete_products",
                                                                    "view_quotes", "create_quotes",
                                                                    "edit_quotes", "delete_quotes",
                                                                    "edit_settings"})}}}});
    });
    // The table id must be a number for the path to match, but its value is not used. Table 2 and
    // table 16 show the same menu and the same open order.
    m_server.route("/api/restaurant/tables/<arg>", QHttpServerRequest::Method::Get,
                   [](qint64, const QHttpServerRequest &) -> QHttpServerResponse { return jsonResponse(tableDetails()); });
    // The posted order is dropped, so reading the table again returns the fixed cart and not what
    // was saved.
    m_server.route("/api/restaurant/tables/<arg>/save", QHttpServerRequest::Method::Post,
                   [](qint64, const QHttpServerRequest &) -> QHttpServerResponse {
                       return jsonResponse({{"success", true}, {"message", "Order saved."}, {"invoice_id", 501}});
                   });
    m_server.route("/api/restaurant/tables/<arg>/kitchen/payloads", QHttpServerRequest::Method::Get,
                   [this](qint64, const QHttpServerRequest &) -> QHttpServerResponse {
                       return jsonResponse(kitchenPayloads());
                   });
    // Whatever is searched, the reply is these three cards. Their numbers and uids are those of
    // tables 1, 3 and 7 in floor(), so a found card leads to an occupied table; change both places
    // together.
    m_server.route("/api/restaurant/proximity/search", [](const QHttpServerRequest &) -> QHttpServerResponse {
        const auto card = [](const char *number, const char *uid) { return Json{{"custom_number", number}, {"uid", uid}}; };
        return jsonResponse({{"success", true},
                             {"data", Json::array({card("C-1001", "04A1B2C3"), card("C-1007", "04D4E5F6"),
                                                   card("C-1012", "04778899")})}});
    });
    // The back-office lists; the pictures search nothing.
    for (const char *kind : {"clients", "suppliers", "products", "quotes", "invoices"}) {
        // The loop variable is captured by value because the handler runs long after the loop has
        // ended; the pointer stays valid since it points to a string literal. The kind serves as
        // path, as record name and as key of the reply: /api/clients answers with its list under
        // "clients".
        m_server.route(QStringLiteral("/api/") + QLatin1String(kind), QHttpServerRequest::Method::Get,
                       [kind](const QHttpServerRequest &) -> QHttpServerResponse {
                           return jsonResponse({{"success", true}, {kind, demoRecords(QLatin1String(kind))}});
                       });
    }
    // Port 0 asks the system for a free port, so several back offices can run side by side. The
    // result must be kept, because apiUrl() has no other way to learn the address.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

// Takes effect with the next request for payloads, because the handler reads the members then.
// Payloads a client has already fetched keep their old ports.
void DemoBackOffice::sendKitchenTicketsTo(quint16 kitchenPort, quint16 barPort)
{
    m_kitchenPort = kitchenPort;
    m_barPort = barPort;
}

// Both departments get the same ticket data and the same loopback address; only the name and the
// port tell them apart.
Json DemoBackOffice::kitchenPayloads() const
{
    const auto payload = [](const char *department, quint16 port) {
        return Json{{"department", department}, {"ip", "127.0.0.1"}, {"port", port}, {"data_base64", "G0AK"}};
    };
    return {{"success", true}, {"print_payloads", Json::array({payload("Kitchen", m_kitchenPort), payload("Bar", m_barPort)})}};
}

QString DemoBackOffice::apiUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/").arg(m_port);
}

Json DemoBackOffice::shiftStatus() const
{
    // The figures agree with each other and should be changed together. Expected cash is 200 +
    // 1284.6 - 50 = 1434.6, and the four payment kinds add up to the total sales of 2417.35. The
    // close-day picture enters a counted amount just below that expected cash.
    Json summary = Json::parse(R"({
        "opened_by": "Aisyah Rahman", "opened_at": "2026-12-15T08:02:00",
        "opening_cash": 200, "cash_sales": 1284.6, "net_cash_transaction": -50,
        "total_sales": 2417.35,
        "payment_breakdown": {"cash": 1284.6, "card": 702.25, "tng": 318.5, "duitnow": 112},
        "total_discount": 36.8, "expected_cash": 1434.6,
        "debug": {"payments_count": 87, "session_store_id": 1}})");
    Json status = Json::object();
    status["success"] = true;
    // This is the one value that follows the shift flag. The session and the summary are sent even
    // while the shift is closed.
    status["is_open"] = m_shiftOpen;
    status["is_owner"] = true;
    status["can_manage_session"] = true;
    status["session"] = {{"id", 318}};
    status["summary"] = std::move(summary);
    status["permissions"] = {{"settle_restaurant_pos", true}, {"view_restaurant_pos", true},
                             {"view_invoices", true},         {"edit_invoices", true},
                             {"delete_invoices", true},       {"is_admin", false}};
    return status;
}
