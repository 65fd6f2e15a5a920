#include "providers/pos_provider.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "core/json_variant.h"
#include "core/money.h"
#include "models/waiter_records.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/display_service.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

PosProvider *s_instance = nullptr;

// A fresh till may settle and manage invoices until the server says otherwise.
const Json kDefaultPermissions = {{"settle_restaurant_pos", true}, {"view_restaurant_pos", true},
                                  {"view_invoices", true},         {"edit_invoices", true},
                                  {"delete_invoices", true},       {"is_admin", false}};

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

bool anyConnection(const ConnectionKinds &kinds)
{
    return std::any_of(kinds.begin(), kinds.end(), [](ConnectionKind kind) { return kind != ConnectionKind::None; });
}

Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

// Shift replies: a value of the wrong kind makes the whole reply a failure.
[[noreturn]] void rejectReply(const char *key, const char *expected)
{
    throw AppException(QStringLiteral("The shift reply's \"%1\" is not %2.")
                           .arg(QLatin1String(key), QLatin1String(expected)));
}

const Json &replyObject(const Json &body)
{
    if (!body.is_object()) {
        throw AppException(QStringLiteral("The shift reply is not an object."));
    }
    return body;
}

bool requiredBool(const Json &body, const char *key)
{
    const Json &value = jsonMember(body, key);
    if (!value.is_boolean()) {
        rejectReply(key, "a boolean");
    }
    return value.get<bool>();
}

bool optionalBool(const Json &body, const char *key)
{
    const Json &value = jsonMember(body, key);
    return value.is_null() ? false : requiredBool(body, key);
}

std::optional<Json> optionalObject(const Json &body, const char *key)
{
    const Json &value = jsonMember(body, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_object()) {
        rejectReply(key, "an object");
    }
    return value;
}

// The reply's permission map when it sent one.
std::optional<Json> permissionsOf(const Json &body)
{
    std::optional<Json> permissions = optionalObject(body, "permissions");
    if (permissions) {
        for (const auto &[name, flag] : permissions->items()) {
            if (!flag.is_boolean()) {
                rejectReply("permissions", "a map of booleans");
            }
        }
    }
    return permissions;
}

} // namespace

PosProvider::PosProvider(ApiService &api, DatabaseHelper &database, RestaurantOrderQueue &restaurantQueue,
                         DisplayService &display, ConnectivityMonitor &connectivity, std::chrono::milliseconds autoSyncInterval,
                         QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_database(database)
    , m_display(display)
    , m_connectivity(connectivity)
    , m_sync(api, database, restaurantQueue, connectivity)
    , m_autoSyncTimer(new QTimer(this))
    , m_products(this)
    , m_cart(this)
    , m_permissions(kDefaultPermissions)
{
    m_autoSyncTimer->setObjectName(QStringLiteral("autoSyncTimer"));
    m_autoSyncTimer->setInterval(autoSyncInterval);
    connect(m_autoSyncTimer, &QTimer::timeout, this, &PosProvider::onAutoSyncTick);
}

PosProvider *PosProvider::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

PosProvider &PosProvider::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void PosProvider::setInstance(PosProvider *provider)
{
    s_instance = provider;
}

// ---- Catalogue and cart ----

double PosProvider::total() const
{
    double sum = 0.0;
    for (const CartItem &line : cart()) {
        sum += line.product.price * line.quantity;
    }
    return sum;
}

void PosProvider::setLoading(bool loading)
{
    if (loading != m_isLoading) {
        m_isLoading = loading;
        Q_EMIT loadingChanged();
    }
}

QCoro::Task<> PosProvider::showLocalProducts()
{
    const QPointer<PosProvider> self(this);
    const quint64 read = ++m_productReadsStarted;
    if (!m_catalogue || m_catalogueWrites != m_database.productWrites()) {
        // Counted before the read: a write asked for while it runs makes this copy old at once.
        const quint64 writes = m_database.productWrites();
        auto reading = m_database.getProducts();
        const Rows rows = co_await std::move(reading);
        if (!self) {
            co_return;
        }
        m_catalogue = ProductSearch(rows);
        m_catalogueWrites = writes;
    }
    if (read == m_productReadsStarted) {
        m_products.replaceRows(m_catalogue->matching(m_productSearch));
    }
}

QCoro::Task<> PosProvider::fetchProducts(std::optional<QString> search, bool isSearch)
{
    const QPointer<PosProvider> self(this);
    m_productSearch = std::move(search);
    if (!isSearch) {
        setLoading(true);
    }
    try {
        auto showing = showLocalProducts();
        co_await std::move(showing);
        if (!self) {
            co_return;
        }
        if (!isSearch) {
            auto pulling = m_sync.syncProducts();
            const bool pulled = co_await std::move(pulling);
            if (!self) {
                co_return;
            }
            if (pulled) {
                // With the text typed since, if any.
                auto reshowing = showLocalProducts();
                co_await std::move(reshowing);
                if (!self) {
                    co_return;
                }
            }
        }
    } catch (const std::exception &error) {
        if (!self) {
            co_return;
        }
        Diagnostics::print(QStringLiteral("Error fetching products: ") + errorText(error));
    }
    if (!isSearch) {
        setLoading(false);
    }
}

void PosProvider::addToCart(const Product &product)
{
    std::vector<CartItem> lines = cart();
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&product](const CartItem &item) { return item.product.id == product.id; });
    if (line != lines.end()) {
        ++line->quantity;
    } else {
        lines.push_back({product, 1});
    }
    replaceCart(std::move(lines));
}

void PosProvider::addProductAt(int index)
{
    if (index >= 0 && std::size_t(index) < products().size()) {
        addToCart(products()[std::size_t(index)]);
    }
}

void PosProvider::updateQuantity(int index, int change)
{
    if (index < 0 || std::size_t(index) >= cart().size()) {
        return;
    }
    std::vector<CartItem> lines = cart();
    const auto line = lines.begin() + index;
    line->quantity += change;
    if (line->quantity < 1) {
        lines.erase(line);
    }
    replaceCart(std::move(lines));
}

// The model turns the new lines into the one row inserted, changed or removed.
void PosProvider::replaceCart(std::vector<CartItem> lines)
{
    m_cart.replaceRows(std::move(lines));
    _syncDisplay();
    Q_EMIT cartChanged();
}

Json PosProvider::displayCart() const
{
    Json items = Json::array();
    for (const CartItem &line : cart()) {
        items.push_back({{"name", line.product.name.toStdString()},
                         {"quantity", line.quantity},
                         {"price", line.product.price}});
    }
    return {{"items", std::move(items)}, {"total", total()}};
}

void PosProvider::_syncDisplay()
{
    sendToDisplay(displayCart());
}

void PosProvider::syncCheckoutToDisplay(const SaleFigures &figures)
{
    Json message = displayCart();
    message["total"] = toRinggit(figures.total);
    message["discount"] = toRinggit(figures.discount);
    // Nothing to pay shows as the subtotal.
    message["grandTotal"] = toRinggit(figures.grandTotal > 0 ? figures.grandTotal : figures.total);
    message["tendered"] = toRinggit(figures.tendered);
    message["change"] = toRinggit(figures.change);
    sendToDisplay(message);
}

void PosProvider::sendToDisplay(const Json &message)
{
    try {
        m_display.syncCartToDisplay(message);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Error syncing display: ") + errorText(error));
    }
}

QCoro::Task<std::optional<Json>> PosProvider::checkout(QString discountType, std::optional<QString> email,
                                                       QString paymentMethod, std::optional<QString> phone,
                                                       bool sendReceipt, double discountValue, double tenderAmount)
{
    const QPointer<PosProvider> self(this);
    if (cart().empty()) {
        refuseCheckout(QStringLiteral("The cart is empty."));
        co_return std::nullopt;
    }
    try {
        Json order = Json::object();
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
        for (const CartItem &line : cart()) {
            items.push_back({{"product_id", line.product.id},
                             {"quantity", line.quantity},
                             {"price", line.product.price}});
        }
        auto storing = m_database.createOrder(std::move(order), std::move(items));
        const qint64 localId = co_await std::move(storing);
        Diagnostics::print(QStringLiteral("Order saved locally with ID: ") + QString::number(localId));
        if (self) {
            replaceCart({});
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
            refuseCheckout(Errors::userText(error));
        }
    }
    co_return std::nullopt;
}

void PosProvider::refuseCheckout(const QString &reason)
{
    Diagnostics::print(QStringLiteral("Checkout error: ") + reason);
    Q_EMIT checkoutFailed(reason);
}

QCoro::Task<> PosProvider::deliverOrdersInBackground()
{
    try {
        co_await m_sync.syncOrders();
        Diagnostics::print(QStringLiteral("Immediate sync attempt finished."));
    } catch (...) {
        // The order stays queued for the next sync.
    }
}

// ---- Connectivity and automatic sync ----

void PosProvider::initConnectivity()
{
    if (m_connectivityStarted) {
        return;
    }
    m_connectivityStarted = true;
    readFirstConnectivity();
    connect(&m_connectivity, &ConnectivityMonitor::connectivityChanged, this, &PosProvider::onConnectivityChanged);
    m_autoSyncTimer->start();
}

QCoro::Task<> PosProvider::readFirstConnectivity()
{
    const QPointer<PosProvider> self(this);
    try {
        auto checking = m_connectivity.checkConnectivity();
        const ConnectionKinds kinds = co_await std::move(checking);
        if (!self) {
            co_return;
        }
        setOnline(anyConnection(kinds));
        if (m_isOnline) {
            autoSyncInBackground();
        }
    } catch (...) {
        // The next change report sets the state.
    }
}

void PosProvider::onConnectivityChanged(const ConnectionKinds &kinds)
{
    const bool online = anyConnection(kinds);
    const bool cameOnline = online && !m_isOnline;
    setOnline(online);
    if (cameOnline) {
        autoSyncInBackground();
    }
}

void PosProvider::setOnline(bool online)
{
    if (online != m_isOnline) {
        m_isOnline = online;
        Q_EMIT onlineChanged();
    }
}

void PosProvider::onAutoSyncTick()
{
    if (m_isOnline) {
        autoSyncInBackground();
    }
}

QCoro::Task<> PosProvider::autoSyncInBackground()
{
    try {
        co_await m_sync.runAutoSync();
    } catch (...) {
        // Background work: what failed stays queued for the next pass.
    }
}

void PosProvider::syncForNewSession()
{
    if (m_isOnline) {
        autoSyncInBackground();
    }
}

QCoro::Task<> PosProvider::forceSync()
{
    const QPointer<PosProvider> self(this);
    co_await m_sync.runAutoSync();
    if (self) {
        Q_EMIT syncFinished();
    }
}

QCoro::Task<Json> PosProvider::loadTableMenuOffline()
{
    auto readingCategories = m_database.getCategories();
    const Rows categories = co_await std::move(readingCategories);
    auto readingProducts = m_database.getProducts();
    const Rows products = co_await std::move(readingProducts);

    Json menu = {{"categories", Json::array()}, {"products", Json::array()}};
    for (const Json &category : categories) {
        menu["categories"].push_back({{"id", jsonMember(category, "id")}, {"name", jsonMember(category, "name")}});
    }
    for (const Json &product : products) {
        const Json &price = jsonMember(product, "price");
        if (!price.is_number()) {
            throw AppException(QStringLiteral("Product %1 has no price.").arg(JsonText::text(jsonMember(product, "id"))));
        }
        menu["products"].push_back({{"id", jsonMember(product, "id")},
                                    {"name", jsonMember(product, "name")},
                                    {"price", price.get<double>()},
                                    {"image", jsonMember(product, "image")},
                                    {"product_category_id", jsonMember(product, "category_id")}});
    }
    co_return menu;
}

QCoro::Task<std::vector<RestaurantTableFloor>> PosProvider::loadTablesOffline()
{
    auto reading = m_database.getTables();
    const Rows rows = co_await std::move(reading);
    std::vector<RestaurantTableFloor> tables;
    tables.reserve(rows.size());
    for (const Json &row : rows) {
        tables.push_back(RestaurantTableFloor::fromJson(row));
    }
    co_return tables;
}

// ---- Shift ----

QVariant PosProvider::sessionValue() const
{
    return m_session ? jsonToVariant(*m_session) : QVariant();
}

QVariant PosProvider::summaryValue() const
{
    return m_summary ? jsonToVariant(*m_summary) : QVariant();
}

QVariant PosProvider::lastStatusReplyValue() const
{
    return m_lastStatusReply ? jsonToVariant(*m_lastStatusReply) : QVariant();
}

QVariantMap PosProvider::permissionMap() const
{
    return jsonToVariant(m_permissions).toMap();
}

bool PosProvider::permission(const char *key) const
{
    return JsonText::isTrue(jsonMember(m_permissions, key));
}

bool PosProvider::canSettle() const
{
    return permission("settle_restaurant_pos");
}

bool PosProvider::canEditInvoices() const
{
    return permission("edit_invoices");
}

bool PosProvider::canDeleteInvoices() const
{
    return permission("delete_invoices");
}

QCoro::Task<> PosProvider::checkShiftStatus()
{
    const QPointer<PosProvider> self(this);
    const quint64 request = ++m_statusRequestsSent;
    // A newer request has answered, or an open or close was accepted, since this one was sent:
    // its answer tells an older state.
    const auto outdated = [this, request] { return request <= m_outdatedStatusRequests; };
    bool answered = false;
    try {
        auto asking = m_api.getShiftStatus();
        const HttpReply reply = co_await std::move(asking);
        if (!self || outdated()) {
            co_return;
        }
        m_outdatedStatusRequests = request;
        answered = true;
        const Json &body = replyObject(reply.body);
        m_lastStatusReply = body;
        if (!requiredBool(body, "success")) {
            co_return;
        }
        // Field by field: a bad value stops here and what was read before it stays.
        setOpen(optionalBool(body, "is_open"));
        optionalBool(body, "is_owner");
        m_canManageSession = optionalBool(body, "can_manage_session");
        m_session = optionalObject(body, "session");
        m_summary = optionalObject(body, "summary");
        if (std::optional<Json> permissions = permissionsOf(body)) {
            m_permissions = std::move(*permissions);
        }
        announceShift();
    } catch (const std::exception &error) {
        if (!self || (!answered && outdated())) {
            co_return;
        }
        m_outdatedStatusRequests = request;
        Diagnostics::print(QStringLiteral("Error checking shift: ") + errorText(error));
        Json record = Json::object();
        record["error"] = errorText(error).toStdString();
        record["timestamp"] = isoNow().toStdString();
        record["base_url"] = m_api.baseUrl().toStdString();
        m_lastStatusReply = std::move(record);
        announceShift();
    }
}

QCoro::Task<bool> PosProvider::openShift(double openingCash)
{
    return changeShift(ShiftChange::Open, [this, openingCash] { return m_api.openShift(openingCash); });
}

QCoro::Task<bool> PosProvider::closeShift(QString note, double countedCash)
{
    return changeShift(ShiftChange::Close, [this, note, countedCash] { return m_api.closeShift(note, countedCash); });
}

void PosProvider::applyShiftReply(ShiftChange change, const Json &body)
{
    if (change == ShiftChange::Close) {
        // The last Z-report figures stay readable after the close.
        setOpen(false);
        m_canManageSession = false;
        m_session.reset();
        return;
    }
    // The server took the opening, so the day was closed until now, whatever this till had heard.
    m_shiftKnown = true;
    setOpen(true);
    // Whoever opened the shift may close it, whatever the reply says.
    m_canManageSession = true;
    m_session = optionalObject(body, "session");
    m_summary = optionalObject(body, "summary");
    if (std::optional<Json> permissions = permissionsOf(body)) {
        m_permissions = std::move(*permissions);
    }
}

QCoro::Task<bool> PosProvider::changeShift(ShiftChange change, std::function<QCoro::Task<HttpReply>()> send)
{
    const QPointer<PosProvider> self(this);
    setLoading(true);
    m_message.reset();
    bool accepted = false;
    try {
        auto sending = send();
        const HttpReply reply = co_await std::move(sending);
        if (!self) {
            co_return false;
        }
        const Json &body = replyObject(reply.body);
        if (requiredBool(body, "success")) {
            applyShiftReply(change, body);
            m_outdatedStatusRequests = m_statusRequestsSent;
            accepted = true;
        } else {
            const Json &message = jsonMember(body, "message");
            m_message = message.is_null() ? std::nullopt : std::optional<QString>(JsonText::text(message));
        }
    } catch (const std::exception &error) {
        if (!self) {
            co_return false;
        }
        const QString prefix = change == ShiftChange::Open ? QStringLiteral("Error opening shift: ")
                                                           : QStringLiteral("Error closing shift: ");
        Diagnostics::print(prefix + errorText(error));
        const QString shown = Errors::userText(error);
        m_message = shown.isEmpty() ? std::nullopt : std::optional<QString>(shown);
    }
    announceShift();
    setLoading(false);
    co_return accepted;
}

void PosProvider::setOpen(bool open)
{
    if (open && !m_isOpen && m_shiftKnown) {
        m_openedUnannounced = true;
    }
    m_isOpen = open;
    m_shiftKnown = true;
}

void PosProvider::announceShift()
{
    Q_EMIT shiftChanged();
    if (std::exchange(m_openedUnannounced, false)) {
        Q_EMIT shiftOpened();
    }
}
