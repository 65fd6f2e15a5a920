// SPDX-License-Identifier: GPL-3.0-or-later
#include "invoice_ledger.h"

#include "amounts.h"
#include "backoffice_database.h"
#include "request_fields.h"
#include "shift_service.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace {

// Turns orders into numbered, paid invoices, and later corrects or deletes them. recordSale() and
// settle() both go through totalsOf(), which sums the stored lines and checks the discount, and
// then issue(), which writes the invoice and its payment. update() and remove() load the invoice
// with listedInvoice(), keep its old state with recordChange(), book the difference in money with
// bookReversal(), and only then alter it. Refusals are thrown as ApiError, and the open shift from
// ShiftService gives each payment its session.
const QString kNumber = QStringLiteral("printf('INV-%05d', i.number)");

// The left joins keep invoices that have no client, table or settler. A linked client's name wins
// over the one stored on the invoice, so a new client_name shows only once the link is cleared, as
// update() does.
const QString kSelectInvoice = QStringLiteral(
    "SELECT i.id, %1 AS invoice_number, i.invoice_date, i.status, i.client_id, "
    "COALESCE(c.name, i.client_name) AS client_name, i.total_amount, i.discount_type, i.discount_input, "
    "i.discount_value, i.grand_total, "
    "i.payment_method, i.tender_amount, i.change_amount, i.source, t.name AS table_name, i.issued, i.deleted_at, "
    "i.session_id, i.settled_by, s.name AS settled_by_name "
    "FROM invoices i LEFT JOIN clients c ON c.id = i.client_id LEFT JOIN restaurant_tables t ON t.id = i.table_id "
    "LEFT JOIN users s ON s.id = i.settled_by ")
                                      .arg(kNumber);

QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

// Reasons are what a later reader needs to understand a correction, so a word is the least.
QString reasonOf(const Json &body)
{
    // Trimming comes before the count, so padding does not help: "  ok  " counts as 2 characters
    // and is refused, as is a missing reason.
    const QString reason = RequestFields(body).optionalText("reason").value_or(QString()).trimmed();
    if (reason.size() < 3) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("A reason of at least 3 characters is required."));
    }
    return reason;
}

// The methods the tills offer. Anything else would be a line of its own on the Z, outside the
// expected cash, however much it looks like one of them.
const QStringList kPaymentMethods = {QStringLiteral("cash"),    QStringLiteral("card"), QStringLiteral("ewallet"),
                                     QStringLiteral("bank_transfer"), QStringLiteral("tng"),  QStringLiteral("duitnow")};

QString paymentMethod(const QString &method)
{
    // Tested on the text as it came in, because lowercasing can turn a foreign letter into an
    // ASCII one: the Kelvin sign becomes a plain k and would slip through as part of
    // "bank_transfer".
    const bool ascii = std::all_of(method.begin(), method.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QString code = method.toLower();
    if (!ascii || !kPaymentMethods.contains(code)) {
        throw ApiError(HttpStatus::Unprocessable,
                       QStringLiteral("The payment_method field must be one of %1.").arg(kPaymentMethods.join(QStringLiteral(", "))));
    }
    return code;
}

// What an invoice in this state took.
double paidAmount(const QString &status, double grandTotal)
{
    // The match is exact: "paid" or "Pending" counts as nothing taken, whatever the grand total
    // says.
    return status == QLatin1String("Paid") ? grandTotal : 0.0;
}

} // namespace

InvoiceLedger::InvoiceLedger(BackofficeDatabase &database, const ShiftService &shifts, double discountLimitPercent)
    : m_database(database)
    , m_shifts(shifts)
    , m_discountLimitPercent(discountLimitPercent)
{
}

InvoiceLedger::Totals InvoiceLedger::totals(double subtotal, const QString &discountType, double discountInput)
{
    double discount = 0.0;
    if (discountType == QLatin1String("fixed")) {
        discount = discountInput;
    } else if (discountType == QLatin1String("percent") || discountType == QLatin1String("percentage")) {
        discount = subtotal * discountInput / 100.0;
    } else {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The discount_type field must be fixed or percentage."));
    }
    // Both amounts are rounded before the check and the subtraction, so the grand total follows
    // from the very figures that get stored. A subtotal of 80.00 at 15 percent gives 12.00 off and
    // 68.00 to pay. A discount equal to the subtotal passes and leaves 0.
    subtotal = roundMoney(subtotal);
    discount = roundMoney(discount);
    // More off than the bill comes to is a slip of the finger or worse, never a price.
    if (discount < 0.0 || discount > subtotal) {
        throw ApiError(HttpStatus::Unprocessable,
                       QStringLiteral("The discount of %1 is more than the bill of %2.").arg(ringgit(discount), ringgit(subtotal)));
    }
    return {subtotal, discount, roundMoney(subtotal - discount)};
}

qint64 InvoiceLedger::recordSale(const StaffUser &user, const std::vector<Line> &lines, const Payment &payment,
                                 const Contact &contact)
{
    // An absent phone or email is bound as NULL, not as an empty text.
    const auto text = [](const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); };
    // The invoice row comes first because its lines need the id. It starts as Pending, and issue()
    // turns it into a paid invoice with a number.
    const qint64 id = m_database.insert(
        QStringLiteral("INSERT INTO invoices(status, source, phone, email, send_receipt, created_by, created_at) "
                       "VALUES('Pending', 'retail', ?, ?, ?, ?, ?)"),
        {text(contact.phone), text(contact.email), contact.sendReceipt ? 1 : 0, user.id, now()});
    for (const Line &line : lines) {
        m_database.execute(QStringLiteral("INSERT INTO invoice_items(invoice_id, product_id, product_name, quantity, "
                                          "price, sent) VALUES(?, ?, ?, ?, ?, 1)"),
                           {id, line.productId, line.name, line.quantity, line.price});
    }
    // totalsOf() reads the lines back from invoice_items, so they must be inserted by now. A
    // retail sale is thereby summed by the same query as a table's order.
    issue(user, id, payment, totalsOf(user, id, payment));
    return id;
}

void InvoiceLedger::settle(const StaffUser &user, qint64 openOrderId, const Payment &payment,
                           std::optional<double> shownGrandTotal)
{
    // Computed once and passed on to issue(), so the total compared with the terminal's is the one
    // that gets booked. When no shown total is given, the comparison is skipped.
    const Totals figures = totalsOf(user, openOrderId, payment);
    // The guest pays what the terminal showed; a line added or moved since would be billed unseen.
    if (shownGrandTotal && roundMoney(*shownGrandTotal) != figures.grandTotal) {
        throw ApiError(HttpStatus::Conflict,
                       QStringLiteral("The bill now comes to %1, not %2: the order has changed. Look at it again.")
                           .arg(ringgit(figures.grandTotal), ringgit(*shownGrandTotal)));
    }
    issue(user, openOrderId, payment, figures);
}

InvoiceLedger::Totals InvoiceLedger::totalsOf(const StaffUser &user, qint64 id, const Payment &payment) const
{
    // SUM without GROUP BY gives one row even for an invoice without lines, and COALESCE turns its
    // NULL into 0, so value() has a row to take.
    const Json sum = m_database.selectOne(
        QStringLiteral("SELECT COALESCE(SUM(quantity * price), 0) AS subtotal FROM invoice_items WHERE invoice_id = ?"),
        {id}).value();
    const Totals figures = totals(sum.at("subtotal").get<double>(), payment.discountType, payment.discountInput);
    // The limit is rounded like the discount, so a discount exactly at it still passes. With a
    // limit of 10 percent, a bill of 80.00 allows 8.00 to staff without is_admin, and 8.01 is
    // refused.
    const double limit = roundMoney(figures.subtotal * m_discountLimitPercent / 100.0);
    if (figures.discount > limit && !user.may("is_admin")) {
        throw ApiError(HttpStatus::Forbidden,
                       QStringLiteral("A discount of more than %1% (%2) needs a manager's approval.")
                           .arg(m_discountLimitPercent)
                           .arg(ringgit(limit)));
    }
    return figures;
}

void InvoiceLedger::issue(const StaffUser &user, qint64 id, const Payment &payment, const Totals &figures)
{
    // Money taken outside a shift would belong to no Z-report; the till keeps the sale until one is open.
    const std::optional<qint64> session = m_shifts.openSessionId();
    if (!session) {
        throw ApiError(HttpStatus::Conflict, QStringLiteral("No shift is open. Open the shift before taking payment."));
    }
    if (payment.tender && roundMoney(*payment.tender) < figures.grandTotal) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The amount tendered, %1, is below the grand total of %2.")
                                                      .arg(ringgit(*payment.tender), ringgit(figures.grandTotal)));
    }
    // The lowercased code is what both the invoice and the payment store, so "Cash" and "cash" end
    // up under one method.
    const QString method = paymentMethod(payment.method);
    // With no tender given, the grand total stands in for it and the change is 0. A tender of
    // 100.00 for a bill of 68.00 gives 32.00 back.
    const double tender = roundMoney(payment.tender.value_or(figures.grandTotal));
    const double change = roundMoney(std::max(0.0, tender - figures.grandTotal));
    const QDateTime issuedAt = QDateTime::currentDateTime();
    // The number is picked inside the UPDATE itself, as one above the highest so far, starting at
    // 1. Deleted invoices keep their row and still count in MAX, so their numbers are not given
    // out again. COALESCE leaves created_by alone when someone is already named there, so the
    // settler fills it only when it is empty.
    m_database.execute(
        QStringLiteral("UPDATE invoices SET issued = 1, number = (SELECT COALESCE(MAX(number), 0) + 1 FROM invoices), "
                       "invoice_date = ?, status = 'Paid', total_amount = ?, discount_type = ?, discount_input = ?, "
                       "discount_value = ?, grand_total = ?, payment_method = ?, tender_amount = ?, change_amount = ?, "
                       "session_id = ?, settled_by = ?, created_by = COALESCE(created_by, ?) WHERE id = ?"),
        {issuedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), figures.subtotal, payment.discountType,
         payment.discountInput, figures.discount, figures.grandTotal, method, tender, change, *session, user.id,
         user.id, id});
    // The amount is the grand total and not the tender, since the change goes back to the guest:
    // 68.00 is booked for the 100.00 handed over. Session, method and user match those just
    // written to the invoice.
    m_database.execute(QStringLiteral("INSERT INTO payments(invoice_id, session_id, user_id, method, amount, created_at) "
                                      "VALUES(?, ?, ?, ?, ?, ?)"),
                       {id, *session, user.id, method, figures.grandTotal, issuedAt.toString(Qt::ISODate)});
}

Json InvoiceLedger::invoice(qint64 id) const
{
    // Looks at neither issued nor deleted_at, so the id alone decides. Callers that must keep to
    // issued, undeleted invoices go through listedInvoice() or filter the ids first, as list()
    // does.
    const auto row = m_database.selectOne(kSelectInvoice + QStringLiteral("WHERE i.id = ?"), {id});
    if (!row) {
        throw ApiError(HttpStatus::NotFound, QStringLiteral("Invoice %1 not found.").arg(id));
    }
    Json items = Json::array();
    for (const Json &line : m_database.select(
             QStringLiteral("SELECT id, product_id, product_name, quantity, price, note FROM invoice_items "
                            "WHERE invoice_id = ? ORDER BY id"),
             {id})) {
        items.push_back({{"id", line.at("id")},
                         {"product_id", line.at("product_id")},
                         {"product_name", line.at("product_name")},
                         {"quantity", line.at("quantity")},
                         {"price", line.at("price")},
                         {"total", roundMoney(line.at("price").get<double>() * line.at("quantity").get<double>())},
                         {"note", line.at("note")}});
    }
    Json history = Json::array();
    // The before column is not selected. recordChange() stores this function's own output in it,
    // so including it would nest each snapshot inside the next.
    for (Json &change : m_database.select(
             QStringLiteral("SELECT ch.action, ch.reason, u.name AS changed_by, ch.changed_at FROM invoice_changes ch "
                            "LEFT JOIN users u ON u.id = ch.changed_by WHERE ch.invoice_id = ? ORDER BY ch.id"),
             {id})) {
        history.push_back(std::move(change));
    }
    // A walk-in with a stored name still gets a client object, with a null id; client itself is
    // null only when there is no name at all. update() relies on both forms.
    const Json &clientName = row->at("client_name");
    const Json client = clientName.is_null() ? Json(nullptr) : Json{{"id", row->at("client_id")}, {"name", clientName}};
    const Json &settledBy = row->at("settled_by");
    const Json settler = settledBy.is_null() ? Json(nullptr) : Json{{"id", settledBy}, {"name", row->at("settled_by_name")}};
    return {{"id", row->at("id")},
            {"invoice_number", row->at("invoice_number")},
            {"invoice_date", row->at("invoice_date")},
            {"status", row->at("status")},
            {"client", client},
            {"total_amount", row->at("total_amount")},
            // The discount as the till chose it ("fixed" ringgit or a "percent"), then its amount.
            {"discount_type", row->at("discount_type")},
            {"discount_input", row->at("discount_input")},
            {"discount_value", row->at("discount_value")},
            {"grand_total", row->at("grand_total")},
            {"payment_method", row->at("payment_method")},
            {"tender_amount", row->at("tender_amount")},
            {"change_amount", row->at("change_amount")},
            {"source", row->at("source")},
            {"table", row->at("table_name")},
            // Who took the money, and in which shift.
            {"settled_by", settler},
            {"session_id", row->at("session_id")},
            {"items", items},
            {"history", history}};
}

Json InvoiceLedger::listedInvoice(qint64 id) const
{
    // update() and remove() both start here, so an order not yet issued cannot be corrected this
    // way, and deleting an invoice a second time ends in 404 instead of reversing its money twice.
    const auto row = m_database.selectOne(
        QStringLiteral("SELECT id FROM invoices WHERE id = ? AND issued = 1 AND deleted_at IS NULL"), {id});
    if (!row) {
        throw ApiError(HttpStatus::NotFound, QStringLiteral("Invoice %1 not found.").arg(id));
    }
    return invoice(id);
}

ApiReply InvoiceLedger::list(const StaffUser &user, const QString &search) const
{
    user.requirePermission(QStringLiteral("view_invoices"));
    QString sql = QStringLiteral("SELECT i.id FROM invoices i LEFT JOIN clients c ON c.id = i.client_id "
                                 "WHERE i.issued = 1 AND i.deleted_at IS NULL");
    QVariantList binds;
    if (!search.trimmed().isEmpty()) {
        // instr looks for the text as it stands, so % and _ are ordinary characters, unlike with
        // LIKE. The number is searched in its displayed form: "00042" finds INV-00042.
        sql += QStringLiteral(" AND (instr(lower(%1), lower(?)) > 0 OR instr(lower(COALESCE(c.name, i.client_name, "
                              "'')), lower(?)) > 0 OR instr(lower(i.status), lower(?)) > 0 OR "
                              "instr(lower(COALESCE(i.payment_method, '')), lower(?)) > 0)")
                   .arg(kNumber);
        // One copy of the search text for each of the four placeholders above; a further searched
        // column needs this count raised too.
        binds = QVariantList(4, search.trimmed());
    }
    Json invoices = Json::array();
    // The query yields ids only, and invoice() then loads each one with its lines and history, so
    // an entry here has the same shape as a single invoice.
    for (const Json &row : m_database.select(sql + QStringLiteral(" ORDER BY i.number DESC"), binds)) {
        invoices.push_back(invoice(row.at("id").get<qint64>()));
    }
    return {HttpStatus::Ok, Json{{"success", true}, {"invoices", invoices}}};
}

void InvoiceLedger::bookReversal(const StaffUser &user, const Json &before, double paidAfter, const QString &reason)
{
    // The difference between what the invoice takes afterwards and what it took before. A paid
    // 68.00 corrected to 60.00 books -8.00, and a later deletion books -60.00, so the payments add
    // up to 0. An unpaid invoice set to Paid books a positive amount.
    const double change = roundMoney(paidAfter - paidAmount(qText(before.at("status")), before.at("grand_total").get<double>()));
    // Returning before the shift is looked up lets a correction that moves no money, such as a new
    // client name, go through with no shift open.
    if (change == 0.0) {
        return;
    }
    // Booked in the shift open now: a closed Z-report stays as it was printed.
    const std::optional<qint64> session = m_shifts.openSessionId();
    if (!session) {
        throw ApiError(HttpStatus::Conflict,
                       QStringLiteral("No shift is open. Open the shift to correct what a paid invoice took."));
    }
    // An invoice without a payment method has its difference booked as cash.
    const QString method = before.at("payment_method").is_string() ? qText(before.at("payment_method")) : QStringLiteral("cash");
    m_database.execute(QStringLiteral("INSERT INTO payments(invoice_id, session_id, user_id, method, amount, created_at, "
                                      "reason) VALUES(?, ?, ?, ?, ?, ?, ?)"),
                       {before.at("id").get<qint64>(), *session, user.id, method, change, now(), reason});
}

void InvoiceLedger::recordChange(const StaffUser &user, qint64 id, const char *action, const QString &reason)
{
    // The snapshot is read from the database at this moment, so this must run before the invoice
    // is altered; afterwards it would record the new state as the old one.
    m_database.execute(QStringLiteral("INSERT INTO invoice_changes(invoice_id, action, reason, changed_by, "
                                      "changed_at, before) VALUES(?, ?, ?, ?, ?, ?)"),
                       {id, QString::fromLatin1(action), reason, user.id, now(),
                        QString::fromStdString(invoice(id).dump())});
}

ApiReply InvoiceLedger::update(const StaffUser &user, qint64 id, const Json &body)
{
    user.requireShiftPermission("edit_invoices");
    const QString reason = reasonOf(body);
    const RequestFields fields(body);
    const QString status = fields.text("status");
    const double grandTotal = roundMoney(fields.number("grand_total", 0.0));
    const QString clientName = fields.optionalText("client_name").value_or(QString()).trimmed();
    // The ids of the lines to keep; a line of the invoice that is not named here gets deleted.
    // Being a set, it takes repeated ids as one.
    QSet<qint64> remaining;
    for (const Json &lineId : fields.list("items")) {
        if (!lineId.is_number_integer()) {
            throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The items field must list line ids."));
        }
        remaining.insert(lineId.get<qint64>());
    }
    const Json current = listedInvoice(id);
    // All ids are checked before the first write, so one foreign id refuses the whole correction
    // with nothing changed.
    for (const qint64 lineId : remaining) {
        const bool onInvoice = std::any_of(current.at("items").begin(), current.at("items").end(),
                                           [lineId](const Json &line) { return line.at("id") == lineId; });
        if (!onInvoice) {
            throw ApiError(HttpStatus::Unprocessable, QStringLiteral("Line %1 is not on this invoice.").arg(lineId));
        }
    }
    recordChange(user, id, "update", reason);
    // Uses the invoice as loaded above, with its old status and total, and the requested ones for
    // the amount afterwards. Moving a Paid invoice to another status therefore books its full
    // amount back.
    bookReversal(user, current, paidAmount(status, grandTotal), reason);
    for (const Json &line : current.at("items")) {
        if (!remaining.contains(line.at("id").get<qint64>())) {
            m_database.execute(QStringLiteral("DELETE FROM invoice_items WHERE id = ?"), {line.at("id").get<qint64>()});
        }
    }
    // A name other than the linked client's makes the invoice a named walk-in sale.
    const Json &client = current.at("client");
    // The link survives only when the name sent equals the linked client's. Otherwise client_id
    // has to be cleared as well, or the joined name would go on hiding the new one. An empty name
    // is stored as NULL, which leaves the invoice without a client.
    if (client.is_null() || client.at("id").is_null() || qText(client.at("name")) != clientName) {
        m_database.execute(QStringLiteral("UPDATE invoices SET client_id = NULL, client_name = ? WHERE id = ?"),
                           {clientName.isEmpty() ? QVariant() : QVariant(clientName), id});
    }
    // total_amount is summed again from invoice_items, so the deletions above must have run
    // already; with no lines left it becomes 0. The grand total is the one from the request, the
    // same figure bookReversal() worked with.
    m_database.execute(
        QStringLiteral("UPDATE invoices SET status = ?, grand_total = ?, total_amount = "
                       "(SELECT COALESCE(ROUND(SUM(quantity * price), 2), 0) FROM invoice_items WHERE invoice_id = ?) "
                       "WHERE id = ?"),
        {status, grandTotal, id, id});
    return successReply(QStringLiteral("Invoice updated."), {{"data", invoice(id)}});
}

ApiReply InvoiceLedger::remove(const StaffUser &user, qint64 id, const Json &body)
{
    user.requireShiftPermission("delete_invoices");
    const QString reason = reasonOf(body);
    const Json current = listedInvoice(id);
    // The history entry and the reversal come before the deletion mark, so the stored snapshot
    // shows the invoice as it stood.
    recordChange(user, id, "delete", reason);
    // A deleted invoice takes nothing, hence 0.0: a paid 68.00 is booked as -68.00, while an
    // unpaid one books no payment and needs no open shift.
    bookReversal(user, current, 0.0, reason);
    // Only marks the row. Its lines, payments and number stay, and the deleted_at filters in
    // list() and listedInvoice() keep it out of view.
    m_database.execute(
        QStringLiteral("UPDATE invoices SET deleted_at = ?, deleted_by = ?, delete_reason = ? WHERE id = ?"),
        {now(), user.id, reason, id});
    return successReply(QStringLiteral("Invoice deleted."));
}
