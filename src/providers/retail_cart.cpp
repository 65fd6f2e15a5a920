// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/retail_cart.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "services/customer_display_cart.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "services/sync_service.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// Holds the retail cart and turns it into an order stored on the till. Edits change a copy of the
// lines and hand it to replace, which updates the model, then the customer display, then the
// listeners. checkout stores the order first, empties the cart by the same path and only then
// starts a background push to the server. Optional texts that are absent are stored as JSON null.
Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

} // namespace

RetailCart::RetailCart(DatabaseHelper &database, SyncService &sync, DisplayService &display, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_sync(sync)
    , m_display(display)
    , m_cart(this)
{
}

// Plain sum before any discount and without rounding: two at 4.50 and one at 3.00 give 12.00, and
// an empty cart gives 0.
double RetailCart::total() const
{
    double sum = 0.0;
    for (const CartItem &line : lines()) {
        sum += line.product.price * line.quantity;
    }
    return sum;
}

void RetailCart::add(const Product &product)
{
    std::vector<CartItem> changed = lines();
    // Lines are matched by product id alone, so a cart holds one line per product. A repeated add
    // raises the quantity and keeps the product data of the first add.
    const auto line = std::find_if(changed.begin(), changed.end(),
                                   [&product](const CartItem &item) { return item.product.id == product.id; });
    if (line != changed.end()) {
        ++line->quantity;
    } else {
        changed.push_back({product, 1});
    }
    replace(std::move(changed));
}

// change is a difference, not a new quantity: with 2 in the cart, -1 leaves 1 and -2 removes the
// line. An index outside the cart is ignored without a signal.
void RetailCart::updateQuantity(int index, int change)
{
    if (index < 0 || std::size_t(index) >= lines().size()) {
        return;
    }
    std::vector<CartItem> changed = lines();
    const auto line = changed.begin() + index;
    line->quantity += change;
    if (line->quantity < 1) {
        changed.erase(line);
    }
    replace(std::move(changed));
}

// The model turns the new lines into the one row inserted, changed or removed.
void RetailCart::replace(std::vector<CartItem> lines)
{
    // The model goes first because total and displayCart read the lines back from it; sent
    // earlier, the display message would show the old cart.
    m_cart.replaceRows(std::move(lines));
    sendToDisplay(displayCart().message(total()));
    Q_EMIT changed();
}

CustomerDisplayCart RetailCart::displayCart() const
{
    std::vector<CustomerDisplayLine> shown;
    shown.reserve(lines().size());
    for (const CartItem &line : lines()) {
        shown.push_back({line.product.name, line.quantity, line.product.price});
    }
    return CustomerDisplayCart(std::move(shown), CustomerDisplayCart::LineOrder::QuantityThenPrice);
}

void RetailCart::syncCheckoutToDisplay(const SaleFigures &figures)
{
    // The amount comes from the checkout figures and not from total(), which knows nothing of
    // discounts.
    sendToDisplay(displayCart().message(toRinggit(figures.total), figures));
}

void RetailCart::showPaidOnDisplay(const SaleFigures &figures)
{
    // Built from the figures alone, so it works once checkout has emptied the cart. Sent before
    // that, it would be followed by the message for the empty cart.
    sendToDisplay(CustomerDisplayCart::paidMessage(figures));
}

// Display errors stop here. Otherwise one thrown while checkout empties the cart would report an
// order already stored as failed, and one thrown during an edit would keep changed from being
// emitted.
void RetailCart::sendToDisplay(const Json &message)
{
    try {
        m_display.syncCartToDisplay(message);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Error syncing display: ") + QString::fromUtf8(error.what()));
    }
}

// Gives a result once the order is stored on the till, whether or not the server has it yet. A
// refusal or a caught error gives nullopt, with the reason sent through checkoutFailed while the
// cart still exists. The texts are taken by value so that they live on in the coroutine while it
// is suspended.
QCoro::Task<std::optional<Json>> RetailCart::checkout(QString discountType, std::optional<QString> email,
                                                      QString paymentMethod, std::optional<QString> phone,
                                                      bool sendReceipt, double discountValue, double tenderAmount)
{
    const QPointer<RetailCart> self(this);
    if (lines().empty()) {
        refuseCheckout(QStringLiteral("The cart is empty."));
        co_return std::nullopt;
    }
    try {
        Json order = Json::object();
        // The sum before discount; the discount type and value are stored beside it, not applied
        // here. The total and the items are read with no wait between them, so they describe the
        // same cart.
        order["total"] = total();
        order["payment_method"] = paymentMethod.toStdString();
        order["tender_amount"] = tenderAmount;
        order["customer_phone"] = optionalText(phone);
        order["email"] = optionalText(email);
        order["send_receipt"] = sendReceipt ? 1 : 0;
        order["discount_type"] = discountType.toStdString();
        order["discount_value"] = discountValue;
        order["created_at"] = isoNow().toStdString();
        order["sync_status"] = SyncStatus::Pending;
        Rows items;
        for (const CartItem &line : lines()) {
            items.push_back({{"product_id", line.product.id},
                             {"quantity", line.quantity},
                             {"price", line.product.price}});
        }
        auto storing = m_database.createOrder(std::move(order), std::move(items));
        // The cart is emptied only after this returns, so a failed write leaves the lines in place
        // for another try.
        const qint64 localId = co_await std::move(storing);
        Diagnostics::print(QStringLiteral("Order saved locally with ID: ") + QString::number(localId));
        // If the cart was destroyed during the write, the order is stored all the same, so the
        // caller still gets the success result; only the clearing and the immediate push are
        // skipped.
        if (self) {
            replace({});
            // The sale is safe on disk; delivery is the sync engine's business from here on.
            deliverOrdersInBackground();
        }
        Json result = Json::object();
        result["success"] = true;
        result["local_id"] = localId;
        result["message"] = "Order saved offline";
        co_return result;
    } catch (const std::exception &error) {
        if (self) {
            // A sale the till cannot keep is said to be not saved, with what staff can do about it.
            refuseCheckout(dynamic_cast<const DatabaseError *>(&error) ? DatabaseError::orderNotSavedText(error)
                                                                      : Errors::userText(error));
        }
    }
    co_return std::nullopt;
}

void RetailCart::refuseCheckout(const QString &reason)
{
    Diagnostics::print(QStringLiteral("Checkout error: ") + reason);
    Q_EMIT checkoutFailed(reason);
}

// checkout does not wait for this, so a slow or failing server neither delays nor changes its
// result. Nothing of the cart is used after the wait, so the cart may be gone by then.
QCoro::Task<> RetailCart::deliverOrdersInBackground()
{
    try {
        co_await m_sync.syncOrders();
        Diagnostics::print(QStringLiteral("Immediate sync attempt finished."));
    } catch (...) {
        // The order stays queued for the next sync.
    }
}
