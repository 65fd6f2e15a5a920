// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "screens/floor/queued_orders_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

class AuthProvider;
class CheckoutDialogState;
class DisplayService;
class MessageDialogState;
class PosProvider;
class RestaurantOrderQueue;

// The retail counter: the catalogue's search, refresh and tiles, the cart's lines and total,
// the checkout with its success message, and the customer display and sign-out buttons. The
// products, the cart and the shift are PosProvider's; the view binds them from there.
class PosHomeScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
    Q_PROPERTY(bool canCheckout READ canCheckout NOTIFY cartChanged)
    // The sales the server refused, beside any table orders not delivered: the app bar's badge
    // and its list.
    Q_PROPERTY(QueuedOrdersState *queue READ queue CONSTANT)

public:
    // For the view: the shared PosProvider, DisplayService, AuthProvider and RestaurantOrderQueue.
    explicit PosHomeScreenState(QObject *parent = nullptr);
    PosHomeScreenState(PosProvider &pos, DisplayService &display, AuthProvider &auth, RestaurantOrderQueue &restaurantQueue,
                       QObject *parent = nullptr);

    QueuedOrdersState *queue() { return &m_queue; }

    const QString &searchText() const { return m_searchText; }
    // Each change filters the local catalogue; nothing is asked of the server.
    void setSearchText(const QString &text);
    // "RM 0.00".
    QString totalText() const;
    bool canCheckout() const;

    // After the first frame: the shift state, without waiting.
    Q_INVOKABLE void checkShiftStatusInBackground();
    // The local catalogue with the current search, then the server's.
    Q_INVOKABLE void refresh();
    // Empties the search, then refreshes the whole catalogue.
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void addProductAt(int index);
    Q_INVOKABLE void updateQuantity(int index, int change);
    Q_INVOKABLE void toggleCustomerDisplay();
    Q_INVOKABLE void logout();
    // CHECKOUT: the checkout dialog for a cart with lines, and after a sale the success
    // message. Nothing while the dialog is open.
    Q_INVOKABLE void checkout();
    QCoro::Task<> showCheckoutDialog();

Q_SIGNALS:
    void searchTextChanged();
    void cartChanged();
    // The view opens the dialog; its answer ends the wait.
    void checkoutRequested(CheckoutDialogState *dialog);
    void saleSucceeded(MessageDialogState *dialog);
    // A sale taken (the view shows its change over the window), and a product tapped, which
    // starts the next order.
    void paid(const QString &heading, const QString &changeText);
    void orderStarted();

private:
    QCoro::Task<> showSuccessDialog(Json sale);

    PosProvider &m_pos;
    DisplayService &m_display;
    AuthProvider &m_auth;
    QString m_searchText;
    bool m_checkoutOpen = false;
    QueuedOrdersState m_queue;
};
