#pragma once

#include "core/json.h"
#include "models/cart_list_model.h"
#include "models/product.h"
#include "models/product_list_model.h"
#include "models/product_search.h"
#include "models/sale_figures.h"
#include "models/table_floor.h"
#include "platform/connectivity_monitor.h"
#include "providers/server_contact.h"
#include "services/sync_service.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class ApiService;
class DatabaseHelper;
class DisplayService;
class RestaurantOrderQueue;
class QTimer;
struct HttpReply;

// The observable state the selling screens share: the catalogue and the retail cart with its
// local-first checkout, connectivity with the automatic sync it drives, and the trading-day
// shift with the permission map the server sends along with it.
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

    PosProvider(ApiService &api, DatabaseHelper &database, RestaurantOrderQueue &restaurantQueue,
                DisplayService &display, ConnectivityMonitor &connectivity, std::chrono::milliseconds autoSyncInterval = DefaultAutoSyncInterval, QObject *parent = nullptr);

    static PosProvider *create(QQmlEngine *, QJSEngine *);
    static PosProvider &instance();
    static void setInstance(PosProvider *provider);

    // Catalogue and cart.
    const std::vector<Product> &products() const { return m_products.rows(); }
    const std::vector<CartItem> &cart() const { return m_cart.rows(); }
    ProductListModel *productModel() { return &m_products; }
    CartListModel *cartModel() { return &m_cart; }
    bool isLoading() const { return m_isLoading; }
    bool isOnline() const { return m_isOnline; }
    // Sum of price x quantity over the cart, unrounded.
    double total() const;

    // Reloads the products from the local database; unless isSearch, then pulls the catalogue
    // from the server and, when that worked, reloads them again. Never throws. Every read
    // filters by the newest call's search text, and only the newest read started sets the
    // list: a slow refresh never brings back the list of a text the cashier has typed over.
    QCoro::Task<> fetchProducts(std::optional<QString> search = std::nullopt, bool isSearch = false);
    void addToCart(const Product &product);
    // The product at index of products, for views that list them.
    Q_INVOKABLE void addProductAt(int index);
    // Adds change to the line's quantity and drops a line that falls below 1; an index
    // outside the cart changes nothing.
    Q_INVOKABLE void updateQuantity(int index, int change);
    // Stores the sale and its lines locally, empties the cart and starts delivering queued
    // orders without waiting. The result map, or nothing when the sale could not be stored
    // (checkoutFailed says why). An empty cart is refused: the server refuses an order
    // without lines, so it would stay queued for ever.
    QCoro::Task<std::optional<Json>> checkout(QString discountType, std::optional<QString> email,
                                              QString paymentMethod, std::optional<QString> phone,
                                              bool sendReceipt, double discountValue, double tenderAmount);

    // Shows the checkout dialog's figures on the customer display beside the cart.
    void syncCheckoutToDisplay(const SaleFigures &figures);

    // Starts following connectivity and the periodic sync; once per run, later calls do nothing.
    Q_INVOKABLE void initConnectivity();
    // A session has just begun: a full sync without waiting, when online. The sync at start
    // ran before anybody signed in, so the server refused it the copies kept for offline use.
    void syncForNewSession();
    // A full sync now; announces syncFinished afterwards so that views of cached data redraw.
    QCoro::Task<> forceSync();
    // {"categories": [...], "products": [...]} from the local copy of the menu.
    QCoro::Task<Json> loadTableMenuOffline();
    QCoro::Task<std::vector<RestaurantTableFloor>> loadTablesOffline();

    // Read-only: whether a sync is running right now.
    const SyncService &syncService() const { return m_sync; }
    // Shared by the floor and the table screens: when the server last answered their loads.
    ServerContact &serverContact() { return m_serverContact; }

    // Shift.
    bool isOpen() const { return m_isOpen; }
    bool canManageSession() const { return m_canManageSession; }
    const std::optional<Json> &session() const { return m_session; }
    const std::optional<Json> &summary() const { return m_summary; }
    const std::optional<Json> &lastStatusReply() const { return m_lastStatusReply; }
    const std::optional<QString> &message() const { return m_message; }
    // Permission name -> flag, in the order received.
    const Json &permissions() const { return m_permissions; }
    bool canSettle() const;
    bool canEditInvoices() const;
    bool canDeleteInvoices() const;

    // Each never throws: a failed status request is kept in lastStatusReply, a failed open or
    // close in message (with the result false). Of overlapping status requests only the newest
    // answered counts, and none sent before an accepted open or close.
    QCoro::Task<> checkShiftStatus();
    QCoro::Task<bool> openShift(double openingCash);
    QCoro::Task<bool> closeShift(QString note, double countedCash);

Q_SIGNALS:
    // Each for the members that a view redraws together.
    // The cart's lines, and with them the total.
    void cartChanged();
    void loadingChanged();
    void onlineChanged();
    // The shift members and the permissions: after each applied status reply, open and close.
    void shiftChanged();
    // The shift went from closed to open: this till opened it, or a status reply reports it
    // open while it was known closed (reported closed, or closed here). The first status
    // reply only tells what the shift already was.
    void shiftOpened();
    // A full sync finished: views of cached data may read it again.
    void syncFinished();
    // A checkout stored nothing; reason is for the cashier.
    void checkoutFailed(const QString &reason);

private:
    enum class ShiftChange { Open, Close };

    void setLoading(bool loading);
    void setOnline(bool online);
    void replaceCart(std::vector<CartItem> lines);
    void setOpen(bool open);
    // shiftChanged, then shiftOpened when the shift opened since the last announcement.
    void announceShift();
    QVariant sessionValue() const;
    QVariant summaryValue() const;
    QVariant lastStatusReplyValue() const;
    QString messageText() const { return m_message.value_or(QString()); }
    QVariantMap permissionMap() const;
    bool permission(const char *key) const;

    // Shows the products matching the newest search text unless a later read has started
    // meanwhile. They come from the copy of the local products while no write has been asked
    // for since it was read, else from a new read of the table. Throws what the read throws.
    QCoro::Task<> showLocalProducts();
    // {"items": [...], "total": ...}: the cart as the customer display shows it.
    Json displayCart() const;
    void _syncDisplay();
    void sendToDisplay(const Json &message);
    void refuseCheckout(const QString &reason);
    QCoro::Task<> readFirstConnectivity();
    void onConnectivityChanged(const ConnectionKinds &kinds);
    void onAutoSyncTick();
    // Fire and forget: each catches everything itself.
    QCoro::Task<> autoSyncInBackground();
    QCoro::Task<> deliverOrdersInBackground();
    QCoro::Task<bool> changeShift(ShiftChange change, std::function<QCoro::Task<HttpReply>()> send);
    void applyShiftReply(ShiftChange change, const Json &body);

    ApiService &m_api;
    DatabaseHelper &m_database;
    DisplayService &m_display;
    ConnectivityMonitor &m_connectivity;
    SyncService m_sync;
    ServerContact m_serverContact;
    QTimer *m_autoSyncTimer;
    bool m_connectivityStarted = false;

    ProductListModel m_products;
    // The search text of the newest fetchProducts, and the number of product reads started.
    std::optional<QString> m_productSearch;
    quint64 m_productReadsStarted = 0;
    // The local products as last read whole, and the database's product write count then.
    std::optional<ProductSearch> m_catalogue;
    quint64 m_catalogueWrites = 0;
    CartListModel m_cart;
    bool m_isLoading = false;
    bool m_isOnline = true;

    bool m_isOpen = false;
    // Whether isOpen comes from the server yet, rather than from the start-up value.
    bool m_shiftKnown = false;
    bool m_openedUnannounced = false;
    // Status requests are numbered as sent; answers to those numbered up to
    // m_outdatedStatusRequests are dropped (the newest answer wins, and an accepted open or close
    // outdates every request sent before it).
    quint64 m_statusRequestsSent = 0;
    quint64 m_outdatedStatusRequests = 0;
    bool m_canManageSession = false;
    std::optional<Json> m_session;
    std::optional<Json> m_summary;
    std::optional<Json> m_lastStatusReply;
    std::optional<QString> m_message;
    Json m_permissions;
};
