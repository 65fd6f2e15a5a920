// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/customer_display_cart.h"

#include "core/money.h"

#include <utility>

// Builds the JSON messages for the customer display from a cart's lines. The other messages all
// start from message(total), so a change to the item layout there reaches each of them; the sale's
// figures are then set on top, converted by toRinggit().
CustomerDisplayCart::CustomerDisplayCart(std::vector<CustomerDisplayLine> lines, LineOrder order)
    : m_lines(std::move(lines))
    , m_order(order)
{
}

Json CustomerDisplayCart::message(double total) const
{
    Json items = Json::array();
    for (const CustomerDisplayLine &line : m_lines) {
        Json item = Json::object();
        item["name"] = line.name.toStdString();
        // Json keeps members in the order they are added, so the branches differ only in what is
        // sent first.
        if (m_order == LineOrder::QuantityThenPrice) {
            item["quantity"] = line.quantity;
            item["price"] = line.price;
        } else {
            item["price"] = line.price;
            item["quantity"] = line.quantity;
        }
        items.push_back(std::move(item));
    }
    Json cart = Json::object();
    cart["items"] = std::move(items);
    cart["total"] = total;
    return cart;
}

Json CustomerDisplayCart::message(double total, const SaleFigures &figures) const
{
    Json cart = message(total);
    cart["discount"] = toRinggit(figures.discount);
    // With a grand total of 0 and a total of 12.5, the display gets 12.5.
    cart["grandTotal"] = figures.grandTotal > 0 ? toRinggit(figures.grandTotal) : total;
    cart["tendered"] = toRinggit(figures.tendered);
    cart["change"] = toRinggit(figures.change);
    return cart;
}

Json CustomerDisplayCart::idleMessage()
{
    // With no lines, the order passed here has no effect.
    return CustomerDisplayCart({}, LineOrder::QuantityThenPrice).message(0);
}

Json CustomerDisplayCart::paidMessage(const SaleFigures &figures)
{
    Json cart = idleMessage();
    cart["tendered"] = toRinggit(figures.tendered);
    cart["change"] = toRinggit(figures.change);
    return cart;
}
