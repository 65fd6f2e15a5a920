// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/cart_list_model.h"
#include "models/product.h"
#include "models/sale_figures.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class CustomerDisplayCart;
class DatabaseHelper;
class DisplayService;
class SyncService;

// The counter's cart, mirrored on the customer display, and its local-first checkout.
class RetailCart : public QObject
{
    Q_OBJECT

public:
    RetailCart(DatabaseHelper &database, SyncService &sync, DisplayService &display, QObject *parent = nullptr);

    const std::vector<CartItem> &lines() const { return m_cart.rows(); }
    CartListModel *model() { return &m_cart; }
    // Sum of price x quantity over the cart, unrounded.
    double total() const;

    void add(const Product &product);
    // Adds change to the line's quantity and drops a line that falls below 1; an index
    // outside the cart changes nothing.
    void updateQuantity(int index, int change);
    // Stores the sale and its lines locally, empties the cart and starts delivering queued
    // orders without waiting. The result map, or nothing when the sale could not be stored
    // (checkoutFailed says why). An empty cart is refused: the server refuses an order
    // without lines, so it would stay queued for ever.
    QCoro::Task<std::optional<Json>> checkout(QString discountType, std::optional<QString> email,
                                              QString paymentMethod, std::optional<QString> phone,
                                              bool sendReceipt, double discountValue, double tenderAmount);

    // Shows the checkout dialog's figures on the customer display beside the cart.
    void syncCheckoutToDisplay(const SaleFigures &figures);
    // The sale just taken: its change on the display until the next line.
    void showPaidOnDisplay(const SaleFigures &figures);

Q_SIGNALS:
    // The lines, and with them the total.
    void changed();
    // A checkout stored nothing; reason is for the cashier.
    void checkoutFailed(const QString &reason);

private:
    void replace(std::vector<CartItem> lines);
    CustomerDisplayCart displayCart() const;
    void sendToDisplay(const Json &message);
    void refuseCheckout(const QString &reason);
    // Fire and forget: catches everything itself.
    QCoro::Task<> deliverOrdersInBackground();

    DatabaseHelper &m_database;
    SyncService &m_sync;
    DisplayService &m_display;
    CartListModel m_cart;
};
