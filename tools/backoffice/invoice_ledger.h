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
// and a tender below the grand total is refused (422), as is a payment method no till offers.
// Corrections and deletions need a reason, which is kept with the invoice's history; a deleted
// invoice leaves the list but stays in the books. What a correction or deletion changes in the
// money a paid invoice took is a reversing entry in the open shift (409 with none open), with
// who, when and why, never a change to a payment already booked.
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

    // Staff without is_admin give at most discountLimitPercent of a bill off.
    InvoiceLedger(BackofficeDatabase &database, const ShiftService &shifts, double discountLimitPercent);

    // Refuses an unknown discount type, or a discount above the subtotal, with 422.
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
    // The bill's figures, with a discount above the limit refused (403) to staff below a manager.
    Totals totalsOf(const StaffUser &user, qint64 id, const Payment &payment) const;
    void issue(const StaffUser &user, qint64 id, const Payment &payment, const Totals &figures);
    Json listedInvoice(qint64 id) const; // refuses an id that is not a listed invoice with 404
    void recordChange(const StaffUser &user, qint64 id, const char *action, const QString &reason);
    // before: the invoice as invoice() gives it; paidAfter: what it takes after the change.
    void bookReversal(const StaffUser &user, const Json &before, double paidAfter, const QString &reason);

    BackofficeDatabase &m_database;
    const ShiftService &m_shifts;
    double m_discountLimitPercent;
};
