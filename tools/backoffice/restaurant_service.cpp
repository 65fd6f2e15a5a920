// SPDX-License-Identifier: GPL-3.0-or-later
#include "restaurant_service.h"

#include "catalogue.h"
#include "invoice_ledger.h"
#include "keyed_line_save.h"
#include "ordered_line.h"
#include "request_fields.h"
#include "table_orders.h"
#include "virtual_printers.h"

#include <QDateTime>
#include <QHash>

namespace {

// Runs the order of a restaurant table from its first saved line through the kitchen to the
// settled bill, and moves lines or whole orders between tables. The state lives in TableOrders: an
// open order, its lines, a version and possibly a kitchen claim. Operations that change an order
// check the claim, and the version or the bill where they take one, then write, then call
// changed() so that the version moves on. A terminal that prints for itself claims the kitchen,
// prints the payloads, then confirms or releases; until then, requireKitchenIdle() turns other
// changes away.
QString tableName(const Json &table)
{
    return qText(table.at("name"));
}

TicketComposer::Line ticketLine(const Json &line)
{
    return {qText(line.at("name")), line.at("quantity").get<qint64>(), line.at("price").get<double>(),
            qText(line.at("note"))};
}

// Here "id" is the product and "invoice_item_id" the line, so two lines of the same product share
// an id. Split expects the line's number, not the product's.
Json cartLine(const Json &line)
{
    return {{"invoice_item_id", line.at("invoice_item_id")},
            {"id", line.at("product_id")},
            {"name", line.at("name")},
            {"price", line.at("price")},
            {"quantity", line.at("quantity")},
            {"sent", line.at("sent") == 1},
            {"note", line.at("note")},
            {"line_uuid", line.at("line_uuid")}};
}

} // namespace

RestaurantService::RestaurantService(TableOrders &orders, const Catalogue &catalogue, InvoiceLedger &ledger,
                                     const TicketComposer &tickets, VirtualPrinters &printers,
                                     std::chrono::seconds kitchenClaim)
    : m_orders(orders)
    , m_catalogue(catalogue)
    , m_ledger(ledger)
    , m_tickets(tickets)
    , m_printers(printers)
    , m_kitchenClaim(kitchenClaim)
    , m_bills(orders)
{
}

ApiReply RestaurantService::tables() const
{
    Json tables = Json::array();
    for (Json &table : m_orders.floor()) {
        tables.push_back(std::move(table));
    }
    return {HttpStatus::Ok, Json{{"success", true}, {"data", tables}}};
}

ApiReply RestaurantService::details(qint64 tableId) const
{
    // The result is dropped; the call is there for its check of the table id, before anything else
    // is read.
    m_orders.table(tableId);
    const Json menu = m_catalogue.menu();
    Json cart = Json::array();
    // Without an open order the cart stays empty and invoice_id is null.
    const auto order = m_orders.openOrder(tableId);
    if (order) {
        for (const Json &line : m_orders.lines(*order)) {
            cart.push_back(cartLine(line));
        }
    }
    Json floorTables = Json::array();
    for (const Json &table : m_orders.floor()) {
        floorTables.push_back({{"id", table.at("id")}, {"name", table.at("name")}, {"status", table.at("status")}});
    }
    return withVersion({HttpStatus::Ok, Json{{"success", true},
                                 {"data",
                                  {{"categories", menu.at("categories")},
                                   {"products", menu.at("products")},
                                   {"cart", cart},
                                   {"invoice_id", order ? Json(*order) : Json(nullptr)},
                                   {"floor_tables", floorTables},
                                   {"keyed_lines", true}}}}},
                       tableId);
}

// Compares the version and then requires an idle kitchen. Callers add requireVersionNamed() later,
// once other mistakes in the request have been reported.
void RestaurantService::requireWritable(qint64 tableId, const Version &version)
{
    m_orders.requireVersion(tableId, version);
    requireKitchenIdle(tableId);
}

// Not a pure check: it also clears a claim that has run out, so an expired claim is tidied up by
// the next request that passes here.
void RestaurantService::requireKitchenIdle(qint64 tableId)
{
    const std::optional<TableOrders::KitchenClaim> claim = m_orders.kitchenClaim(tableId);
    if (!claim) {
        return;
    }
    // The end is exclusive: a claim until second 1000 has already run out at 1000. heldClaim()
    // uses the same comparison, so a claim is never both held and expired.
    if (claim->until <= QDateTime::currentSecsSinceEpoch()) {
        // The terminal may have printed its tickets and then gone silent. The lines are therefore
        // kept for the kitchen but marked, and their next ticket says that it may be a repeat.
        endClaimUnconfirmed(tableId, *claim);
        return;
    }
    throw ApiError(HttpStatus::Conflict,
                   QStringLiteral("Another terminal is sending this table's order to the kitchen. Try again shortly."));
}

// Ends a claim when nobody can say whether its tickets reached the kitchen. The claim's version
// limits the mark to the lines that claim could have printed.
void RestaurantService::endClaimUnconfirmed(qint64 tableId, const TableOrders::KitchenClaim &claim)
{
    if (const auto order = m_orders.openOrder(tableId)) {
        m_orders.markPossiblyPrinted(*order, claim.version);
    }
    m_orders.releaseKitchen(tableId);
}

TableOrders::KitchenClaim RestaurantService::heldClaim(const Claimant &claimant, qint64 tableId,
                                                       const Version &version) const
{
    m_orders.table(tableId);
    const std::optional<TableOrders::KitchenClaim> claim = m_orders.kitchenClaim(tableId);
    // A version that is given but cannot be parsed becomes nullopt, which differs from the claim's
    // number and is refused below. A version that is not given is not compared.
    const std::optional<qint64> named = version ? TableOrders::versionOf(*version) : std::nullopt;
    // The empty claim is ruled out first, since the later tests read through it. The claim must be
    // unexpired and belong to both this terminal and this user: the same user on another terminal
    // is refused, as is a colleague on the same one.
    if (!claim || claim->until <= QDateTime::currentSecsSinceEpoch() || claimant.terminal.isEmpty()
        || claim->terminal != claimant.terminal || claim->userId != claimant.user.id
        || (version && named != claim->version)) {
        throw ApiError(HttpStatus::Conflict,
                       QStringLiteral("This terminal does not hold this table's kitchen claim; nothing was changed."));
    }
    return *claim;
}

// The seconds are the full length of a claim, not the time left, so this suits a claim that has
// just been made or renewed.
Json RestaurantService::claimOf(const TableOrders::KitchenClaim &claim) const
{
    return {{"version", claim.version}, {"seconds", m_kitchenClaim.count()}};
}

ApiReply RestaurantService::withVersion(ApiReply reply, qint64 tableId) const
{
    // Must run after the last changed(), or the reply would carry an outdated version and the
    // client's next request would be refused.
    reply.etag = m_orders.etag(tableId);
    return reply;
}

ApiReply RestaurantService::save(const StaffUser &user, qint64 tableId, const Json &body, const Version &version)
{
    m_orders.table(tableId);
    // A keyed save branches off before the version check, because it describes single changes and
    // does not replace all unsent lines.
    if (KeyedLineSave::isKeyed(body)) {
        return keyedSave(user, tableId, body);
    }
    requireWritable(tableId, version);
    const RequestFields fields(body);
    std::vector<TableOrders::NewLine> lines;
    // All items are read before the order is touched, so one bad item refuses the save before any
    // line is replaced.
    for (const Json &item : fields.list("items")) {
        lines.push_back(orderedLine(m_catalogue, item));
    }
    // Stands before openOrderOrNew(), which can start an order for a table that has none.
    TableOrders::requireVersionNamed(version);
    const qint64 order = m_orders.openOrderOrNew(tableId, user);
    // Every save carries all the lines this terminal has not sent yet, so they replace the unsent ones.
    m_orders.replaceUnsentLines(order, lines, m_orders.changed(tableId));
    closeSavedOrder(order, fields);
    return withVersion(successReply(QStringLiteral("Order saved."), {{"invoice_id", order}}), tableId);
}

ApiReply RestaurantService::keyedSave(const StaffUser &user, qint64 tableId, const Json &body)
{
    KeyedLineSave keyed(m_orders, m_catalogue, body);
    // Must precede openOrderOrNew(): a save meant for a bill that is already gone should not start
    // a new order on the table.
    m_bills.require(tableId, keyed.bill());
    // No version check: the save names each change, so it never undoes another terminal's.
    requireKitchenIdle(tableId);
    const qint64 order = m_orders.openOrderOrNew(tableId, user);
    const QStringList notes = keyed.apply(order, m_orders.changed(tableId));
    closeSavedOrder(order, RequestFields(body));
    Json noted = Json::array();
    for (const QString &note : notes) {
        noted.push_back(jsonText(note));
    }
    // Looked up again because closeSavedOrder() may just have closed the order; the client then
    // gets null and not the number of a closed one.
    const auto open = m_orders.openOrder(tableId);
    return withVersion(successReply(QStringLiteral("Order saved."),
                                    {{"invoice_id", open ? Json(*open) : Json(nullptr)}, {"notes", noted}}),
                       tableId);
}

void RestaurantService::closeSavedOrder(qint64 orderId, const RequestFields &fields)
{
    // A missing or blank card number is skipped, so a save without one leaves the card already
    // bound alone.
    const QString card = fields.optionalText("custom_card_number").value_or(QString()).trimmed();
    if (!card.isEmpty()) {
        m_orders.bindCard(orderId, card);
    }
    // Runs after the lines are written, since a save that removes the last line leaves an order
    // with nothing on it.
    m_orders.closeIfEmpty(orderId, TableOrders::Outcome::Emptied);
}

// Composes one ticket per department that has unsent lines. It neither prints nor marks anything,
// so calling it again gives the same lines until markKitchenSent() has run.
std::vector<RestaurantService::Ticket> RestaurantService::kitchenTickets(const StaffUser &user, qint64 tableId,
                                                                        std::optional<qint64> upTo) const
{
    const Json table = m_orders.table(tableId);
    const auto order = m_orders.openOrder(tableId);
    if (!order) {
        return {};
    }
    QHash<QString, QList<TicketComposer::Line>> byDepartment;
    QHash<QString, TicketComposer::Repeat> repeats;
    for (const Json &line : m_orders.lines(*order)) {
        // With upTo at 7, a line added at version 8 waits for a later ticket, because the terminal
        // that named version 7 had not seen it. Without upTo all unsent lines are taken.
        if (line.at("sent") == 0 && (!upTo || line.at("added_version").get<qint64>() <= *upTo)) {
            const QString department = m_catalogue.departmentOf(line.at("product_id").get<qint64>());
            // Prepending turns round the order in which lines() returns them, as receiptPayload()
            // does for the bill.
            byDepartment[department].prepend(ticketLine(line));
            // One line that may have been printed before is enough to mark the whole ticket of its
            // department.
            if (line.at("possibly_printed") == 1) {
                repeats.insert(department, TicketComposer::Repeat::Possible);
            }
        }
    }
    std::vector<Ticket> tickets;
    // Goes through the catalogue's list and not the hash, whose order is arbitrary, so tickets
    // come out in the same department order each time.
    for (const QString &department : m_catalogue.departments()) {
        if (byDepartment.contains(department)) {
            tickets.emplace_back(department,
                                 m_tickets.kitchenTicket(department, tableName(table), *order, user.name,
                                                         byDepartment.value(department),
                                                         repeats.value(department, TicketComposer::Repeat::No)));
        }
    }
    return tickets;
}

namespace {

// A version that is not named and one that cannot be parsed both give nullopt, which
// kitchenTickets() and markSent() are handed as "no upper limit".
std::optional<qint64> versionNamed(const RestaurantService::Version &version)
{
    return version ? TableOrders::versionOf(*version) : std::nullopt;
}

} // namespace

// Hands out the payloads without claiming the kitchen or marking lines as sent, so a second call
// returns them again.
ApiReply RestaurantService::kitchenPayloads(const StaffUser &user, qint64 tableId, const Version &version)
{
    requireKitchenIdle(tableId);
    Json payloads = Json::array();
    for (const auto &[department, job] : kitchenTickets(user, tableId, versionNamed(version))) {
        payloads.push_back(m_printers.payload(department, job));
    }
    return successReply(payloads.empty() ? QStringLiteral("Nothing new for the kitchen.")
                                         : QStringLiteral("%1 kitchen ticket(s).").arg(payloads.size()),
                        {{"print_payloads", payloads}});
}

ApiReply RestaurantService::claimKitchen(const Claimant &claimant, qint64 tableId, const Version &version,
                                         const Json &body)
{
    m_orders.table(tableId);
    m_bills.require(tableId, BillBinding::named(body));
    // heldClaim() never accepts an empty terminal, so a claim made without one could not be
    // confirmed, renewed or released.
    if (claimant.terminal.isEmpty()) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("Name the terminal that claims the kitchen."));
    }
    // This also turns away a terminal that already holds an unexpired claim here; it has to renew
    // that claim, not make a second one.
    requireKitchenIdle(tableId);
    // Takes the version the terminal named, else the table's current one, else 0. A claim needs a
    // definite number, so that confirming it later covers exactly the lines that were on its
    // tickets.
    const qint64 upTo = versionNamed(version).value_or(TableOrders::versionOf(m_orders.etag(tableId)).value_or(0));
    Json payloads = Json::array();
    for (const auto &[department, job] : kitchenTickets(claimant.user, tableId, upTo)) {
        payloads.push_back(m_printers.payload(department, job));
    }
    // With nothing to print no claim is stored, and the table stays open to other terminals.
    if (payloads.empty()) {
        return withVersion(successReply(QStringLiteral("Nothing new for the kitchen."), {{"print_payloads", payloads}}),
                           tableId);
    }
    // The end is an absolute time: claimed at second 1000 with a length of 60, it runs out at
    // 1060.
    const TableOrders::KitchenClaim claim{.version = upTo,
                                          .terminal = claimant.terminal,
                                          .userId = claimant.user.id,
                                          .until = QDateTime::currentSecsSinceEpoch() + m_kitchenClaim.count()};
    // Stored after the tickets are composed, so a failure while composing them leaves no claim
    // behind to block the table.
    m_orders.claimKitchen(tableId, claim);
    return withVersion(successReply(QStringLiteral("%1 kitchen ticket(s).").arg(payloads.size()),
                                    {{"print_payloads", payloads}, {"claim", claimOf(claim)}}),
                       tableId);
}

ApiReply RestaurantService::renewKitchenClaim(const Claimant &claimant, qint64 tableId, const Version &version)
{
    // A claim that has already run out is refused here, so the terminal must renew before the
    // seconds it was told have passed.
    TableOrders::KitchenClaim claim = heldClaim(claimant, tableId, version);
    // Counted from now and not added to the old end, so renewing often does not pile up time. The
    // version stays, and with it the set of lines the claim covers.
    claim.until = QDateTime::currentSecsSinceEpoch() + m_kitchenClaim.count();
    m_orders.claimKitchen(tableId, claim);
    return successReply(QStringLiteral("Kitchen claim renewed."), {{"claim", claimOf(claim)}});
}

// Gives up a claim without marking its lines as sent, so they appear on the next tickets. With
// printed set, paper may have come out, and those next tickets are marked as possible repeats.
ApiReply RestaurantService::releaseKitchen(const Claimant &claimant, qint64 tableId, const Version &version,
                                           bool printed, const Json &body)
{
    m_bills.require(tableId, BillBinding::named(body));
    const TableOrders::KitchenClaim claim = heldClaim(claimant, tableId, version);
    if (printed) {
        endClaimUnconfirmed(tableId, claim);
    } else {
        m_orders.releaseKitchen(tableId);
    }
    return successReply(QStringLiteral("Kitchen claim released."));
}

// Without upTo all lines count as sent. The version moves on afterwards, so a terminal that still
// shows the lines as unsent has to reload before it can replace them.
void RestaurantService::markKitchenSent(qint64 tableId, std::optional<qint64> upTo)
{
    if (const auto order = m_orders.openOrder(tableId)) {
        m_orders.markSent(*order, upTo);
        m_orders.changed(tableId);
    }
}

ApiReply RestaurantService::confirmKitchen(const Claimant &claimant, qint64 tableId, const Version &version,
                                           const Json &body)
{
    m_bills.require(tableId, BillBinding::named(body));
    const TableOrders::KitchenClaim claim = heldClaim(claimant, tableId, version);
    // Uses the claim's version, not the table's current one: under a claim at version 7, a line
    // added at version 8 was not on the tickets and stays unsent.
    markKitchenSent(tableId, claim.version);
    m_orders.releaseKitchen(tableId);
    return withVersion(successReply(QStringLiteral("Kitchen dispatch confirmed.")), tableId);
}

ApiReply RestaurantService::sendToKitchen(const StaffUser &user, qint64 tableId, const Version &version,
                                          const Json &body)
{
    m_bills.require(tableId, BillBinding::named(body));
    // Printing here while another terminal holds a claim could put the same lines on paper twice.
    requireKitchenIdle(tableId);
    Json printed = Json::array();
    for (const auto &[department, job] : kitchenTickets(user, tableId, versionNamed(version))) {
        // Printed before the lines are marked, so if printing throws, they are still unsent and
        // can be sent again.
        m_printers.print(department, job);
        printed.push_back(department.toStdString());
    }
    // Must use the same limit as the tickets above, or a line that was left off them would count
    // as sent and never reach the kitchen.
    markKitchenSent(tableId, versionNamed(version));
    return withVersion(successReply(printed.empty() ? QStringLiteral("Nothing new for the kitchen.")
                                                    : QStringLiteral("Sent to the kitchen."),
                                    {{"printed", printed}}),
                       tableId);
}

// An open order without lines is treated like no order at all. The action completes the message,
// as in "Table 4 has no open order to settle".
qint64 RestaurantService::orderWithLines(qint64 tableId, const char *action) const
{
    const Json table = m_orders.table(tableId);
    const auto order = m_orders.openOrder(tableId);
    if (!order || m_orders.lines(*order).empty()) {
        throw ApiError(HttpStatus::Unprocessable,
                       QStringLiteral("Table %1 has no open order to %2.").arg(tableName(table), QLatin1String(action)));
    }
    return *order;
}

// Amounts come from the invoice as the ledger stored it and are not worked out again, so the
// receipt agrees with the books. The time on it is that of composing, not one read from the
// invoice.
TicketComposer::Bill RestaurantService::settledBill(const Json &invoice) const
{
    TicketComposer::Bill bill{.title = QStringLiteral("RECEIPT"),
                              .reference = QStringLiteral("Invoice ") + qText(invoice.at("invoice_number")),
                              .tableName = qText(invoice.at("table")),
                              .staffName = qText(invoice.at("settled_by").at("name")),
                              .at = QDateTime::currentDateTime(),
                              .lines = {},
                              .subtotal = invoice.at("total_amount").get<double>(),
                              .discount = invoice.at("discount_value").get<double>(),
                              .grandTotal = invoice.at("grand_total").get<double>(),
                              .paymentMethod = qText(invoice.at("payment_method")),
                              .tendered = invoice.at("tender_amount").get<double>(),
                              .change = invoice.at("change_amount").get<double>()};
    for (const Json &item : invoice.at("items")) {
        bill.lines.append({qText(item.at("product_name")), item.at("quantity").get<qint64>(),
                           item.at("price").get<double>(), {}});
    }
    return bill;
}

ApiReply RestaurantService::checkout(const StaffUser &user, qint64 tableId, const Json &body, const Version &version)
{
    user.requireShiftPermission("settle_restaurant_pos");
    // Stops a payment that was prepared for one bill from settling a later bill on the same table.
    m_bills.require(tableId, BillBinding::named(body));
    const qint64 order = orderWithLines(tableId, "settle");
    requireWritable(tableId, version);
    const RequestFields fields(body);
    // Without a discount this is a fixed discount of 0. The tendered amount stays empty when
    // missing, so the ledger can tell "not given" from 0.
    const InvoiceLedger::Payment payment{fields.text("payment_method"),
                                         fields.optionalText("discount_type").value_or(QStringLiteral("fixed")),
                                         fields.optionalNumber("discount_amount", 0.0).value_or(0.0),
                                         fields.optionalNumber("tender_amount", 0.0)};
    // The total the client names is passed along as an optional value as well; a missing one
    // arrives as empty and not as 0.
    m_ledger.settle(user, order, payment, fields.optionalNumber("grand_total", 0.0));
    // After the settlement's own checks, so that what the request gets wrong is said first; the
    // settlement is rolled back with the refusal.
    TableOrders::requireVersionNamed(version);
    // The table is freed once the ledger has accepted the payment; a refusal in settle() skips
    // this step.
    m_orders.markAvailable(tableId);
    m_orders.changed(tableId);
    // Read back after the settlement, because the invoice number, the grand total and the change
    // in the reply come from it.
    const Json invoice = m_ledger.invoice(order);
    const Json receipt = m_printers.payload(VirtualPrinters::ReceiptPrinter, m_tickets.bill(settledBill(invoice)));
    return successReply(QStringLiteral("Bill settled: %1.").arg(qText(invoice.at("invoice_number"))),
                        {{"invoice_id", order},
                         {"invoice_number", invoice.at("invoice_number")},
                         {"grand_total", invoice.at("grand_total")},
                         {"change", invoice.at("change_amount")},
                         {"receipt_payload", receipt}});
}

// Prepares a bill to show the guests before they pay. Nothing is stored: the discount is 0, the
// subtotal equals the grand total, and the payment method stays empty.
ApiReply RestaurantService::receiptPayload(const StaffUser &user, qint64 tableId) const
{
    const qint64 order = orderWithLines(tableId, "print");
    const double total = m_orders.total(order);
    TicketComposer::Bill bill{.title = QStringLiteral("BILL - NOT PAID"),
                              .reference = QStringLiteral("Order #%1").arg(order),
                              .tableName = tableName(m_orders.table(tableId)),
                              .staffName = user.name,
                              .at = QDateTime::currentDateTime(),
                              .lines = {},
                              .subtotal = total,
                              .discount = 0.0,
                              .grandTotal = total,
                              .paymentMethod = std::nullopt,
                              .tendered = 0.0,
                              .change = 0.0};
    const Rows lines = m_orders.lines(order);
    // Walked backwards so that the bill lists its lines in the same order as the kitchen tickets.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        bill.lines.append(ticketLine(*line));
    }
    return successReply(QStringLiteral("Bill ready."),
                        {{"receipt_payload", m_printers.payload(VirtualPrinters::ReceiptPrinter, m_tickets.bill(bill))}});
}

// Reads the two tables for merge and transfer. The pair is unpacked by position, source first;
// swapping the two would move the order the wrong way.
std::pair<qint64, qint64> RestaurantService::sourceAndTarget(const Json &body) const
{
    const RequestFields fields(body);
    const qint64 source = fields.integer("source_table_id", 1);
    const qint64 target = fields.integer("target_table_id", 1);
    m_orders.table(source);
    m_orders.table(target);
    if (source == target) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("Choose another table."));
    }
    return {source, target};
}

ApiReply RestaurantService::split(const StaffUser &user, qint64 tableId, const Json &body, const Version &version)
{
    user.requireShiftPermission("settle_restaurant_pos");
    const qint64 order = orderWithLines(tableId, "split");
    requireWritable(tableId, version);
    const RequestFields fields(body);
    const qint64 targetTable = fields.integer("target_table_id", 1);
    const Json target = m_orders.table(targetTable);
    // The target must be idle as well: lines arriving during a claim would change an order whose
    // tickets are being printed.
    requireKitchenIdle(targetTable);
    if (targetTable == tableId) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("Choose another table."));
    }
    // Keyed by line id, so that each requested line can be checked against this order; the id of a
    // line on another table is refused.
    QHash<qint64, Json> lines;
    for (const Json &line : m_orders.lines(order)) {
        lines.insert(line.at("invoice_item_id").get<qint64>(), line);
    }
    // Units asked for so far, per line; a line not yet seen starts at 0. The same line may be
    // listed twice: with 5 on it and 3 already asked for, another 3 is refused because just 2 are
    // left.
    QHash<qint64, qint64> moving;
    for (const Json &item : fields.list("items")) {
        const RequestFields move(item);
        const qint64 lineId = move.integer("id", 1);
        if (!lines.contains(lineId)) {
            throw ApiError(HttpStatus::Unprocessable, QStringLiteral("Line %1 is not on this table's order.").arg(lineId));
        }
        const qint64 onLine = lines[lineId].at("quantity").get<qint64>();
        // Compared before adding: two huge quantities must not overflow the sum.
        if (move.integer("quantity", 1) > onLine - moving[lineId]) {
            throw ApiError(HttpStatus::Unprocessable,
                           QStringLiteral("Only %1 of %2 can be moved.").arg(onLine).arg(qText(lines[lineId].at("name"))));
        }
        moving[lineId] += move.integer("quantity", 1);
    }
    // list() accepts an empty list, so without this check a split could open an order on the
    // target table and move nothing.
    if (moving.isEmpty()) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("Choose at least one item to split."));
    }
    // The last check before writing starts with openOrderOrNew().
    TableOrders::requireVersionNamed(version);
    const qint64 targetOrder = m_orders.openOrderOrNew(targetTable, user);
    qint64 units = 0;
    for (auto move = moving.cbegin(); move != moving.cend(); ++move) {
        m_orders.moveUnits(move.key(), move.value(), targetOrder);
        // Counts units and not lines: two units of one line and one of another are reported as 3
        // items.
        units += move.value();
    }
    // Acts only when the split took everything, and must therefore follow the moves. The target
    // table is passed along with the outcome.
    m_orders.closeIfEmpty(order, TableOrders::Outcome::Split, targetTable);
    // Both orders have changed, so both versions move on and terminals showing either table notice
    // it.
    m_orders.changed(tableId);
    m_orders.changed(targetTable);
    return withVersion(successReply(QStringLiteral("Moved %1 item(s) to %2.").arg(units).arg(tableName(target))),
                       tableId);
}

ApiReply RestaurantService::merge(const StaffUser &user, const Json &body, const Version &version)
{
    user.requireShiftPermission("settle_restaurant_pos");
    const auto [source, target] = sourceAndTarget(body);
    // The version the request names belongs to the source table. The target is checked for an idle
    // kitchen and, below, for lines of its own.
    requireWritable(source, version);
    requireKitchenIdle(target);
    const qint64 sourceOrder = orderWithLines(source, "merge");
    // Onto a free table it would be a transfer, which the cashier should choose knowingly.
    const qint64 targetOrder = orderWithLines(target, "merge into");
    TableOrders::requireVersionNamed(version);
    // Both tables are read before any line moves, while the source still has its card; the names
    // are used again in the reply.
    const Json sourceTable = m_orders.table(source);
    const Json targetTable = m_orders.table(target);
    // The guests' card goes with their lines unless the table they join has one.
    if (targetTable.at("card_number").is_null() && !sourceTable.at("card_number").is_null()) {
        m_orders.bindCard(targetOrder, qText(sourceTable.at("card_number")));
    }
    // Comes before closeIfEmpty(), which would otherwise find the lines still there and leave the
    // source order open.
    m_orders.moveAllLines(sourceOrder, targetOrder);
    m_orders.closeIfEmpty(sourceOrder, TableOrders::Outcome::Merged, target);
    m_orders.changed(source);
    m_orders.changed(target);
    return successReply(QStringLiteral("Merged %1 into %2.").arg(tableName(sourceTable), tableName(targetTable)));
}

// Moves the order itself to a free table, so it keeps its number. Merge instead moves the lines
// into another order and closes the one they came from.
ApiReply RestaurantService::transfer(const StaffUser &user, const Json &body, const Version &version)
{
    user.requireShiftPermission("settle_restaurant_pos");
    const auto [source, target] = sourceAndTarget(body);
    requireWritable(source, version);
    requireKitchenIdle(target);
    const qint64 order = orderWithLines(source, "transfer");
    const Json targetTable = m_orders.table(target);
    // An open order without lines does not make the table occupied; it is closed so that the
    // arriving order is the table's only open one.
    if (const auto targetOrder = m_orders.openOrder(target)) {
        if (!m_orders.lines(*targetOrder).empty()) {
            throw ApiError(HttpStatus::Conflict, QStringLiteral("Table %1 is occupied; merge the tables instead.")
                                                     .arg(tableName(targetTable)));
        }
        m_orders.closeIfEmpty(*targetOrder, TableOrders::Outcome::Emptied);
    }
    // Checked last so that what the request gets wrong is said first; the request's changes
    // are rolled back with the refusal.
    TableOrders::requireVersionNamed(version);
    m_orders.moveOrder(order, target);
    // The order left without being closed, so the source table has to be marked free explicitly.
    m_orders.markAvailable(source);
    m_orders.changed(source);
    m_orders.changed(target);
    // The target's name was read before the move and the source's is read now; a table's name does
    // not depend on which order it holds.
    return successReply(QStringLiteral("Moved the order of %1 to %2.")
                            .arg(tableName(m_orders.table(source)), tableName(targetTable)));
}
