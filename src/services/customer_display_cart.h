// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/sale_figures.h"

#include <QString>

#include <vector>

// One line of a cart as the customer display lists it.
struct CustomerDisplayLine
{
    QString name;
    int quantity = 0;
    double price = 0.0; // unit price in ringgit
};

// The cart message the customer display shows ("syncCart"): its lines and total, and while a
// checkout is open the sale's figures beside them.
class CustomerDisplayCart
{
public:
    // The order a screen has always sent each line's members in; the display reads either.
    enum class LineOrder { QuantityThenPrice, PriceThenQuantity };

    CustomerDisplayCart(std::vector<CustomerDisplayLine> lines, LineOrder order);

    // {"items": [...], "total": total}.
    Json message(double total) const;
    // The same with "discount", "grandTotal", "tendered" and "change" from figures; a sale with
    // nothing to pay shows total as its grand total.
    Json message(double total, const SaleFigures &figures) const;

    // Nothing on order: the display's welcome.
    static Json idleMessage();
    // A payment just taken: no lines and nothing to pay, only what was tendered and the change,
    // which the display keeps until the next order's first message.
    static Json paidMessage(const SaleFigures &figures);

private:
    std::vector<CustomerDisplayLine> m_lines;
    LineOrder m_order;
};
