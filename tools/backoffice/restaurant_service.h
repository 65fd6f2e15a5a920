#pragma once

#include "api_reply.h"
#include "staff_user.h"
#include "ticket_composer.h"

#include <utility>
#include <vector>

class Catalogue;
class InvoiceLedger;
class TableOrders;
class VirtualPrinters;

// The restaurant floor: tables, each table's menu and open order, saving order lines,
// kitchen dispatch (tickets per department, as payloads for the terminal to print or
// printed here), settlement, bills, and moving orders between tables. Settling and moving
// need settle_restaurant_pos.
class RestaurantService
{
public:
    RestaurantService(TableOrders &orders, const Catalogue &catalogue, InvoiceLedger &ledger,
                      const TicketComposer &tickets, VirtualPrinters &printers);

    ApiReply tables() const;
    ApiReply details(qint64 tableId) const;
    ApiReply save(const StaffUser &user, qint64 tableId, const Json &body);
    ApiReply kitchenPayloads(const StaffUser &user, qint64 tableId) const;
    ApiReply confirmKitchen(qint64 tableId);
    // For a terminal that could not print: the back office prints the tickets and confirms.
    ApiReply sendToKitchen(const StaffUser &user, qint64 tableId);
    ApiReply checkout(const StaffUser &user, qint64 tableId, const Json &body);
    ApiReply receiptPayload(const StaffUser &user, qint64 tableId) const;
    // Moves units of the table's lines to another table, onto its order or a new one.
    ApiReply split(const StaffUser &user, qint64 tableId, const Json &body);
    // Both tables occupied: the source's lines join the target's order and the source is free.
    ApiReply merge(const StaffUser &user, const Json &body);
    // The source's order moves to a table that is not occupied, and the source is free.
    ApiReply transfer(const StaffUser &user, const Json &body);

private:
    using Ticket = std::pair<QString, QByteArray>; // department, job
    std::vector<Ticket> kitchenTickets(const StaffUser &user, qint64 tableId) const;
    // The table's open order; refuses a table without order lines with 422.
    qint64 orderWithLines(qint64 tableId, const char *action) const;
    std::pair<qint64, qint64> sourceAndTarget(const Json &body) const;
    TicketComposer::Bill settledBill(const Json &invoice) const;

    TableOrders &m_orders;
    const Catalogue &m_catalogue;
    InvoiceLedger &m_ledger;
    const TicketComposer &m_tickets;
    VirtualPrinters &m_printers;
};
