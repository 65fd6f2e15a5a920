#include "demo_back_office.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace {

QHttpServerResponse jsonResponse(const Json &body)
{
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()));
}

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

} // namespace

DemoBackOffice::DemoBackOffice(bool shiftOpen)
    : m_shiftOpen(shiftOpen)
{
    m_server.route("/api/restaurant/tables", [](const QHttpServerRequest &) -> QHttpServerResponse {
        return jsonResponse({{"success", true}, {"data", floor()}});
    });
    m_server.route("/api/pos/shift-status", [this](const QHttpServerRequest &) -> QHttpServerResponse {
        return jsonResponse(shiftStatus());
    });
    m_server.route("/api/pos/open-shift", [this](const QHttpServerRequest &) -> QHttpServerResponse {
        m_shiftOpen = true;
        return jsonResponse({{"success", true}});
    });
    m_server.route("/api/pos/close-shift", [this](const QHttpServerRequest &) -> QHttpServerResponse {
        m_shiftOpen = false;
        return jsonResponse({{"success", true}});
    });
    m_server.route("/api/login", [](const QHttpServerRequest &) -> QHttpServerResponse {
        return jsonResponse({{"token", "demo-token"},
                             {"user", {{"name", "Aisyah Rahman"}, {"email", "aisyah@kedaiaroma.my"},
                                       {"permissions", Json::array({"view_daily_sales_reports"})}}}});
    });
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

QString DemoBackOffice::apiUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/").arg(m_port);
}

Json DemoBackOffice::shiftStatus() const
{
    Json summary = Json::parse(R"({
        "opened_by": "Aisyah Rahman", "opened_at": "2026-12-15T08:02:00",
        "opening_cash": 200, "cash_sales": 1284.6, "net_cash_transaction": -50,
        "total_sales": 2417.35,
        "payment_breakdown": {"cash": 1284.6, "card": 702.25, "tng": 318.5, "duitnow": 112},
        "total_discount": 36.8, "expected_cash": 1434.6,
        "debug": {"payments_count": 87, "session_store_id": 1}})");
    Json status = Json::object();
    status["success"] = true;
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
