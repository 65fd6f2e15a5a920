// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "staff_user.h"

#include <optional>
#include <vector>

class BackofficeDatabase;
class ShiftService;

// Issues, lists and corrects invoices. Every retail sale and every table settlement becomes
// a paid invoice with its lines, payment method and discount, and a payment in the open
// shift by the member of staff who settled; without an open shift nothing is settled (409),
// and a tender below the grand total is refused (422). Corrections and deletions need a reason, which is kept with the invoice's history;
// a deleted invoice leaves the list but stays in the books.
class InvoiceLedger
{
public:
    struct Line
    {
        qint64 productId = 0;
        QString name;
        qint64 quantity = 0;
        double price = 0.0;
    };
    struct Payment
    {
        QString method;
        QString discountType; // "fixed" (ringgit) or "percent"/"percentage"
        double discountInput = 0.0;
        std::optional<double> tender; // the grand total when not given
    };
    struct Contact
    {
        std::optional<QString> phone;
        std::optional<QString> email;
        bool sendReceipt = false;
    };
    struct Totals
    {
        double subtotal = 0.0;
        double discount = 0.0;
        double grandTotal = 0.0;
    };

    InvoiceLedger(BackofficeDatabase &database, const ShiftService &shifts);

    // The discount is limited to the subtotal; refuses an unknown discount type with 422.
    static Totals totals(double subtotal, const QString &discountType, double discountInput);

    qint64 recordSale(const StaffUser &user, const std::vector<Line> &lines, const Payment &payment,
                      const Contact &contact);
    // Issues a table's open order with the lines it holds. Refuses with 409 a grand total other
    // than the one the terminal showed (the order changed since).
    void settle(const StaffUser &user, qint64 openOrderId, const Payment &payment,
                std::optional<double> shownGrandTotal);

    Json invoice(qint64 id) const;
    // Needs view_invoices.
    ApiReply list(const StaffUser &user, const QString &search) const;
    ApiReply update(const StaffUser &user, qint64 id, const Json &body);
    ApiReply remove(const StaffUser &user, qint64 id, const Json &body);

private:
    Totals totalsOf(qint64 id, const Payment &payment) const;
    void issue(const StaffUser &user, qint64 id, const Payment &payment, const Totals &figures);
    Json listedInvoice(qint64 id) const; // refuses an id that is not a listed invoice with 404
    void recordChange(const StaffUser &user, qint64 id, const char *action, const QString &reason);

    BackofficeDatabase &m_database;
    const ShiftService &m_shifts;
};
