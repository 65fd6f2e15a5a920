// SPDX-License-Identifier: GPL-3.0-or-later
#include "retail_sales.h"

#include "catalogue.h"
#include "invoice_ledger.h"
#include "request_fields.h"

// Turns a till's request into a recorded sale: the permission check comes first, then each item is
// looked up in the catalogue, the payment and receipt wishes are read, and the ledger records
// everything in one call. The invoice is then read back by its id, so the reply shows what the
// ledger holds.
RetailSales::RetailSales(const Catalogue &catalogue, InvoiceLedger &ledger)
    : m_catalogue(catalogue)
    , m_ledger(ledger)
{
}

ApiReply RetailSales::checkout(const StaffUser &user, const Json &body)
{
    user.requirePermission(QStringLiteral("view_pos"));
    const RequestFields fields(body);
    std::vector<InvoiceLedger::Line> lines;
    for (const Json &item : fields.list("items")) {
        const RequestFields line(item);
        const Catalogue::Product product = m_catalogue.product(line.integer("id", 1));
        lines.push_back({product.id, product.name, line.quantity("quantity"), product.price});
    }
    // An empty item list is refused here, before the ledger is called.
    if (lines.empty()) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("A sale needs at least one item."));
    }
    // Only a JSON true asks for a receipt; the text "true" or the number 1 counts as no.
    const Json &sendReceipt = jsonMember(body, "send_receipt");
    const InvoiceLedger::Payment payment{fields.text("payment_method"),
                                         fields.optionalText("discount_type").value_or(QStringLiteral("fixed")),
                                         fields.optionalNumber("discount_value", 0.0).value_or(0.0),
                                         fields.optionalNumber("tender_amount", 0.0)};
    const qint64 id = m_ledger.recordSale(
        user, lines, payment,
        {fields.optionalText("phone"), fields.optionalText("email"), sendReceipt.is_boolean() && sendReceipt.get<bool>()});
    const Json invoice = m_ledger.invoice(id);
    return successReply(QStringLiteral("Sale recorded as %1.").arg(qText(invoice.at("invoice_number"))),
                        {{"data", invoice}});
}
