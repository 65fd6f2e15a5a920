// SPDX-License-Identifier: GPL-3.0-or-later
#include "z_report.h"

#include "amounts.h"
#include "backoffice_database.h"

// Works out a shift's figures from its payments and invoices, reading the database and changing
// nothing. Payments without a reason are summed by method; those with one are corrections, which
// are added to the same sums and also listed singly. Expected cash is taken from the finished cash
// sum, so both passes have to come before it. The database is held by reference and must outlive
// the report.
ZReport::ZReport(const BackofficeDatabase &database)
    : m_database(database)
{
}

Json ZReport::summary(const Json &session) const
{
    const qint64 sessionId = session.at("id").get<qint64>();
    Json breakdown = Json::object();
    double totalSales = 0.0;
    qint64 paymentsCount = 0;
    // The methods come in the order in which each was first used in the shift.
    for (const Json &row : m_database.select(
             QStringLiteral("SELECT p.method, SUM(p.amount) AS amount, COUNT(*) AS payments FROM payments p "
                            "WHERE p.session_id = ? AND p.reason IS NULL GROUP BY p.method ORDER BY MIN(p.id)"),
             {sessionId})) {
        // Each method's sum is rounded before it is added, so the total agrees with the amounts
        // shown per method.
        const double amount = roundMoney(row.at("amount").get<double>());
        breakdown[row.at("method").get<std::string>()] = amount;
        totalSales += amount;
        paymentsCount += row.at("payments").get<qint64>();
    }
    // Corrections of paid invoices, each on a line of its own.
    Json reversals = Json::array();
    // The left join keeps a correction in the list even when its user is not found; its name is
    // then null.
    for (const Json &row : m_database.select(
             QStringLiteral("SELECT printf('INV-%05d', i.number) AS invoice_number, p.method, p.amount, "
                            "u.name AS by_name, p.created_at, p.reason FROM payments p "
                            "JOIN invoices i ON i.id = p.invoice_id LEFT JOIN users u ON u.id = p.user_id "
                            "WHERE p.session_id = ? AND p.reason IS NOT NULL ORDER BY p.id"),
             {sessionId})) {
        const double amount = roundMoney(row.at("amount").get<double>());
        const std::string method = row.at("method").get<std::string>();
        // A correction counts with its own sign: cash of 120.00 and an entry of -20.00 leave
        // 100.00. A method seen only in corrections starts from 0. The payments count is not
        // raised.
        breakdown[method] = roundMoney(breakdown.value(method, 0.0) + amount);
        totalSales += amount;
        reversals.push_back({{"invoice_number", row.at("invoice_number")},
                             {"payment_method", method},
                             {"amount", amount},
                             {"by", row.at("by_name")},
                             {"at", row.at("created_at")},
                             {"reason", row.at("reason")}});
    }
    // A sum without grouping gives one row even when no invoice matches, and COALESCE turns its
    // null into 0, so there is a value to take.
    const Json discounts = m_database.selectOne(
        QStringLiteral("SELECT COALESCE(SUM(discount_value), 0) AS total FROM invoices "
                       "WHERE session_id = ? AND issued = 1"),
        {sessionId}).value();

    const double openingCash = session.at("opening_cash").get<double>();
    // A shift without any cash entry has no such key and counts as 0.
    const double cashSales = breakdown.contains("cash") ? breakdown.at("cash").get<double>() : 0.0;
    // The till has no cash-in/cash-out entries, so the net movement is always 0.
    const double netCash = 0.0;
    // Expected cash is the opening cash plus cash sales: 200.00 and 100.00 give 300.00.
    return {{"opened_by", session.at("opened_by_name")},
            {"opened_at", session.at("opened_at")},
            {"opening_cash", openingCash},
            {"cash_sales", cashSales},
            {"net_cash_transaction", netCash},
            {"total_sales", roundMoney(totalSales)},
            {"payment_breakdown", breakdown},
            {"total_discount", roundMoney(discounts.at("total").get<double>())},
            {"reversals", reversals},
            {"expected_cash", roundMoney(openingCash + cashSales + netCash)},
            {"debug", {{"payments_count", paymentsCount}, {"session_store_id", sessionId}}}};
}
