// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/cart_list_model.h"
#include "models/product.h"
#include "models/product_list_model.h"
#include "models/sale_figures.h"
#include "models/table_floor.h"
#include "platform/connectivity_monitor.h"
#include "providers/catalogue_copy.h"
#include "providers/connectivity_sync.h"
#include "providers/loading_flag.h"
#include "providers/retail_cart.h"
#include "providers/server_contact.h"
#include "providers/shift_state.h"
#include "services/refused_sales.h"
#include "services/sync_service.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <optional>
#include <vector>

class ApiService;
class DatabaseHelper;
class DisplayService;
class RestaurantOrderQueue;

// The observable state the selling screens share, one QML singleton over a class per concern: the
// catalogue copy (CatalogueCopy), the retail cart with its local-first checkout (RetailCart),
// connectivity with the automatic sync it drives (ConnectivitySync), and the trading-day shift
// with the permission map the server sends along with it (ShiftState).
class PosProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // List models: their own row signals tell views what changed.
    Q_PROPERTY(QAbstractListModel *products READ productModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *cart READ cartModel CONSTANT)
    Q_PROPERTY(double total READ total NOTIFY cartChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY onlineChanged)
    // Counter sales the server refused, kept for staff to retry or discard.
    Q_PROPERTY(int refusedSaleCount READ refusedSaleCount NOTIFY refusedSalesChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY shiftChanged)
    Q_PROPERTY(bool canManageSession READ canManageSession NOTIFY shiftChanged)
    // Maps, or undefined while absent.
    Q_PROPERTY(QVariant session READ sessionValue NOTIFY shiftChanged)
    Q_PROPERTY(QVariant summary READ summaryValue NOTIFY shiftChanged)
    Q_PROPERTY(QVariant lastStatusReply READ lastStatusReplyValue NOTIFY shiftChanged)
    // Empty while absent.
    Q_PROPERTY(QString message READ messageText NOTIFY shiftChanged)
    Q_PROPERTY(QVariantMap permissions READ permissionMap NOTIFY shiftChanged)
    Q_PROPERTY(bool canSettle READ canSettle NOTIFY shiftChanged)
    Q_PROPERTY(bool canEditInvoices READ canEditInvoices NOTIFY shiftChanged)
    Q_PROPERTY(bool canDeleteInvoices READ canDeleteInvoices NOTIFY shiftChanged)

public:
    static constexpr std::chrono::milliseconds DefaultAutoSyncInterval = std::chrono::minutes(5);

    PosProvider(ApiService &api, DatabaseHelper &database, RestaurantOrderQueue &restaurantQueue, DisplayService &display,
                ConnectivityMonitor &connectivity, std::chrono::milliseconds autoSyncInterval = DefaultAutoSyncInterval, QObject *parent = nullptr);

    static PosProvider *create(QQmlEngine *, QJSEngine *);
    static PosProvider &instance();
    static void setInstance(PosProvider *provider);

    // Each concern's class, for callers that need only that one.
    CatalogueCopy &catalogue() { return m_catalogue; }
    RetailCart &retailCart() { return m_cart; }
    ConnectivitySync &connectivitySync() { return m_connectivitySync; }
    ShiftState &shift() { return m_shift; }
    RefusedSales &refusedSales() { return m_refusedSales; }

    // Catalogue and cart: see CatalogueCopy and RetailCart.
    const std::vector<Product> &products() const { return m_catalogue.products(); }
    const std::vector<CartItem> &cart() const { return m_cart.lines(); }
    ProductListModel *productModel() { return m_catalogue.productModel(); }
    CartListModel *cartModel() { return m_cart.model(); }
    bool isLoading() const { return m_loading.isSet(); }
    bool isOnline() const { return m_connectivitySync.isOnline(); }
    int refusedSaleCount() const { return m_refusedSales.count(); }
    double total() const { return m_cart.total(); }

    QCoro::Task<> fetchProducts(std::optional<QString> search = std::nullopt, bool isSearch = false)
    {
        return m_catalogue.fetchProducts(std::move(search), isSearch);
    }
    void addToCart(const Product &product) { m_cart.add(product); }
    // The product at index of products, for views that list them.
    Q_INVOKABLE void addProductAt(int index);
    Q_INVOKABLE void updateQuantity(int index, int change) { m_cart.updateQuantity(index, change); }
    QCoro::Task<std::optional<Json>> checkout(QString discountType, std::optional<QString> email,
                                              QString paymentMethod, std::optional<QString> phone,
                                              bool sendReceipt, double discountValue, double tenderAmount)
    {
        return m_cart.checkout(std::move(discountType), std::move(email), std::move(paymentMethod), std::move(phone),
                               sendReceipt, discountValue, tenderAmount);
    }
    void syncCheckoutToDisplay(const SaleFigures &figures) { m_cart.syncCheckoutToDisplay(figures); }

    // Connectivity and the offline copies: see ConnectivitySync and CatalogueCopy.
    Q_INVOKABLE void initConnectivity() { m_connectivitySync.start(); }
    void syncForNewSession() { m_connectivitySync.syncForNewSession(); }
    QCoro::Task<> forceSync() { return m_connectivitySync.forceSync(); }
    QCoro::Task<Json> loadTableMenuOffline() { return m_catalogue.loadTableMenuOffline(); }
    QCoro::Task<> keepTableMenu(std::vector<WaiterCategory> categories, std::vector<WaiterProduct> products)
    {
        return m_catalogue.keepTableMenu(std::move(categories), std::move(products));
    }
    QCoro::Task<std::vector<RestaurantTableFloor>> loadTablesOffline() { return m_catalogue.loadTablesOffline(); }

    // Read-only: whether a sync is running right now.
    const SyncService &syncService() const { return m_sync; }
    // Shared by the floor and the table screens: when the server last answered their loads.
    ServerContact &serverContact() { return m_serverContact; }

    // Shift: see ShiftState.
    bool isOpen() const { return m_shift.isOpen(); }
    bool canManageSession() const { return m_shift.canManageSession(); }
    const std::optional<Json> &session() const { return m_shift.session(); }
    const std::optional<Json> &summary() const { return m_shift.summary(); }
    const std::optional<Json> &lastStatusReply() const { return m_shift.lastStatusReply(); }
    const std::optional<QString> &message() const { return m_shift.message(); }
    const Json &permissions() const { return m_shift.permissions(); }
    bool canSettle() const { return m_shift.canSettle(); }
    bool canEditInvoices() const { return m_shift.canEditInvoices(); }
    bool canDeleteInvoices() const { return m_shift.canDeleteInvoices(); }
    QCoro::Task<> checkShiftStatus() { return m_shift.checkStatus(); }
    QCoro::Task<bool> openShift(double openingCash) { return m_shift.open(openingCash); }
    QCoro::Task<bool> closeShift(QString note, double countedCash) { return m_shift.close(std::move(note), countedCash); }

Q_SIGNALS:
    // Each for the members that a view redraws together.
    // The cart's lines, and with them the total.
    void cartChanged();
    void loadingChanged();
    void onlineChanged();
    void refusedSalesChanged();
    // The shift members and the permissions: after each applied status reply, open and close.
    void shiftChanged();
    // The shift went from closed to open: this till opened it, or a status reply reports it
    // open while it was known closed (reported closed, or closed here). The first status
    // reply only tells what the shift already was.
    void shiftOpened();
    // A full sync finished: views of cached data may read it again.
    void syncFinished();
    // A push delivered or refused queued restaurant orders: fewer wait, and bills changed.
    void restaurantOrdersReplayed();
    // A checkout stored nothing; reason is for the cashier.
    void checkoutFailed(const QString &reason);

private:
    QVariant sessionValue() const { return m_shift.sessionValue(); }
    QVariant summaryValue() const { return m_shift.summaryValue(); }
    QVariant lastStatusReplyValue() const { return m_shift.lastStatusReplyValue(); }
    QString messageText() const { return m_shift.messageText(); }
    QVariantMap permissionMap() const { return m_shift.permissionMap(); }

    SyncService m_sync;
    ServerContact m_serverContact;
    LoadingFlag m_loading;
    CatalogueCopy m_catalogue;
    RetailCart m_cart;
    ConnectivitySync m_connectivitySync;
    ShiftState m_shift;
    RefusedSales m_refusedSales;
};
