// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/settle_dialog_state.h"

#include "core/money.h"

#include <array>

namespace {

constexpr std::array<DialogChoice, 4> PaymentMethods{{
    {"cash", "Cash"},
    {"card", "Card"},
    {"ewallet", "E-Wallet"},
    {"bank_transfer", "Bank Transfer"},
}};

constexpr std::array<DialogChoice, 2> DiscountTypes{{
    {"fixed", "Fixed (RM)"},
    {"percentage", "Percentage (%)"},
}};

} // namespace

// The bill is settled at most in full, and a tender left blank pays it exactly.
SettleDialogState::SettleDialogState(double orderTotal, QObject *parent)
    : SaleDialogState(QStringLiteral("Settle Bill"), PaymentMethods, DiscountTypes,
                      {.holdDiscountWithinTotal = true, .unreadableTenderPaysGrandTotal = true}, orderTotal,
                      QStringLiteral("0"), parent)
{
}

bool SettleDialogState::settle()
{
    if (isFinished() || !canSettle()) {
        return false;
    }
    m_settled = true;
    finish();
    return true;
}

Json SettleDialogState::settlement() const
{
    Json body = Json::object();
    body["payment_method"] = paymentMethod().toStdString();
    body["discount_type"] = discountType().toStdString();
    // As typed, percent or ringgit, and not limited to the total.
    body["discount_amount"] = discountValue();
    body["grand_total"] = toRinggit(figures().grandTotal);
    body["tender_amount"] = toRinggit(figures().tendered);
    return body;
}
