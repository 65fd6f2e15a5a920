// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "widgets/sale_dialog_state.h"

// The figures of one settlement.
using SettleFigures = SaleFigures;

// "Settle Bill": payment method ("cash", "card", "ewallet", "bank_transfer"), discount
// ("fixed", "percentage") and tender of one table's settlement. The discount counts only
// within the bill, and a tender that does not read pays it exactly. "Settle" is refused while
// the figures do not add up.
class SettleDialogState : public SaleDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(bool canSettle READ canSettle NOTIFY figuresChanged)

public:
    // Cash, no discount, and the order total tendered.
    explicit SettleDialogState(double orderTotal, QObject *parent = nullptr);

    bool canSettle() const { return refusal().isEmpty(); }

    // "Settle": answers only while allowed; whether it did.
    Q_INVOKABLE bool settle();
    bool isSettled() const { return m_settled; }
    // The checkout request's body for the figures as they stand.
    Json settlement() const;

private:
    bool m_settled = false;
};
