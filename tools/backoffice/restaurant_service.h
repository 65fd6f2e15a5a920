// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "bill_binding.h"
#include "staff_user.h"
#include "table_orders.h"
#include "ticket_composer.h"

#include <chrono>
#include <utility>
#include <vector>

class Catalogue;
class InvoiceLedger;
class RequestFields;
class VirtualPrinters;

// The restaurant floor: tables, each table's menu and open order, saving order lines,
// kitchen dispatch (tickets per department, as payloads for the terminal to print or
// printed here), settlement, bills, and moving orders between tables. Settling and moving
// need settle_restaurant_pos.
//
// Each table's order has a version, sent as the ETag of its details and of every write to it.
// A write names the version it was based on (If-Match): saving, settling, splitting,
// merging and transferring from another version are refused with 412, and without one with 428;
// a keyed save names its lines and bill instead. The kitchen steps take
// it as the version of the save they follow and deal only with lines of that version or older,
// so lines another terminal saved meanwhile are neither printed nor marked sent by them.
//
// A terminal that prints the tickets itself claims the table's kitchen first: the claim hands
// it the tickets and is held by that user on that terminal for that version. Until its holder
// confirms or releases it (or kitchenClaim passes without a renewal, for a terminal that never
// comes back) the table's other kitchen steps and the writes to it are refused with 409, so no
// line is on two terminals' tickets at once or changed while it is printed. Only the holder
// renews, releases or confirms it. The lines of a claim that lapsed, or that was released after
// something printed, may be in the kitchen already: their next tickets say so.
//
// A save that carries invoice_id names its lines by key and merges its changes into that bill
// (KeyedLineSave). The kitchen steps and settlement may name the bill too (invoice_id in the
// body); each write that names a bill other than the table's open one is refused (BillBinding).
class RestaurantService
{
public:
    using Version = std::optional<QByteArray>; // the request's If-Match

    // Renewed while its holder prints, so it can be short: a dead terminal holds a table little.
    static constexpr std::chrono::seconds DefaultKitchenClaim{15};

    // Who takes or holds a kitchen claim: the user signed in on that terminal.
    struct Claimant
    {
        const StaffUser &user;
        QString terminal;
    };

    RestaurantService(TableOrders &orders, const Catalogue &catalogue, InvoiceLedger &ledger,
                      const TicketComposer &tickets, VirtualPrinters &printers,
                      std::chrono::seconds kitchenClaim = DefaultKitchenClaim);

    ApiReply tables() const;
    ApiReply details(qint64 tableId) const;
    ApiReply save(const StaffUser &user, qint64 tableId, const Json &body, const Version &version);
    // The tickets of the unsent lines; this never claims.
    ApiReply kitchenPayloads(const StaffUser &user, qint64 tableId, const Version &version);
    ApiReply claimKitchen(const Claimant &claimant, qint64 tableId, const Version &version, const Json &body);
    ApiReply renewKitchenClaim(const Claimant &claimant, qint64 tableId, const Version &version);
    // printed: whether any of the claim's tickets reached a printer before the holder gave up.
    ApiReply releaseKitchen(const Claimant &claimant, qint64 tableId, const Version &version, bool printed,
                            const Json &body);
    ApiReply confirmKitchen(const Claimant &claimant, qint64 tableId, const Version &version, const Json &body);
    // For a terminal that could not print: the back office prints the tickets and confirms.
    ApiReply sendToKitchen(const StaffUser &user, qint64 tableId, const Version &version, const Json &body);
    ApiReply checkout(const StaffUser &user, qint64 tableId, const Json &body, const Version &version);
    ApiReply receiptPayload(const StaffUser &user, qint64 tableId) const;
    // Moves units of the table's lines to another table, onto its order or a new one.
    ApiReply split(const StaffUser &user, qint64 tableId, const Json &body, const Version &version);
    // Both tables occupied: the source's lines join the target's order and the source is free.
    ApiReply merge(const StaffUser &user, const Json &body, const Version &version);
    // The source's order moves to a table that is not occupied, and the source is free.
    ApiReply transfer(const StaffUser &user, const Json &body, const Version &version);

private:
    ApiReply keyedSave(const StaffUser &user, qint64 tableId, const Json &body);
    // Binds the card the save names and drops the order if nothing is left on it.
    void closeSavedOrder(qint64 orderId, const RequestFields &fields);
    using Ticket = std::pair<QString, QByteArray>; // department, job
    // The tickets of the unsent lines added at or before the version (all without one).
    std::vector<Ticket> kitchenTickets(const StaffUser &user, qint64 tableId, std::optional<qint64> upTo) const;
    // Refuses a write based on another version (412), and any write while the table's tickets
    // are being printed (409): a line changed or moved then would be marked sent as printed.
    void requireWritable(qint64 tableId, const Version &version);
    // Refuses with 409 while the table's kitchen is claimed; a lapsed claim is settled first.
    void requireKitchenIdle(qint64 tableId);
    // The claimant's live claim on the table (of that version, when named); 409 otherwise.
    TableOrders::KitchenClaim heldClaim(const Claimant &claimant, qint64 tableId, const Version &version) const;
    // The lines of a claim that ended without its confirmation may be in the kitchen.
    void endClaimUnconfirmed(qint64 tableId, const TableOrders::KitchenClaim &claim);
    // Marks the lines of the version sent (all without one) and moves the table's version.
    void markKitchenSent(qint64 tableId, std::optional<qint64> upTo);
    Json claimOf(const TableOrders::KitchenClaim &claim) const;
    // The reply with the table's version as its ETag.
    ApiReply withVersion(ApiReply reply, qint64 tableId) const;
    // The table's open order; refuses a table without order lines with 422.
    qint64 orderWithLines(qint64 tableId, const char *action) const;
    std::pair<qint64, qint64> sourceAndTarget(const Json &body) const;
    TicketComposer::Bill settledBill(const Json &invoice) const;

    TableOrders &m_orders;
    const Catalogue &m_catalogue;
    InvoiceLedger &m_ledger;
    const TicketComposer &m_tickets;
    VirtualPrinters &m_printers;
    std::chrono::seconds m_kitchenClaim;
    BillBinding m_bills;
};
