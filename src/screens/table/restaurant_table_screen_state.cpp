#include "screens/table/restaurant_table_screen_state.h"

#include "app/navigator.h"
#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "core/money.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "services/hardware_service.h"
#include "widgets/confirmation_dialog_state.h"

#include <QPointer>

#include <algorithm>

namespace {

const QColor kGreen(QStringLiteral("#4CAF50"));

// A list of the table details: absent or null is empty, anything else but a list fails the load.
template<typename Record>
std::vector<Record> recordsOf(const Json &data, std::string_view key)
{
    const Json &list = jsonMember(data, key);
    if (list.is_null()) {
        return {};
    }
    if (!list.is_array()) {
        throw AppException(QStringLiteral("The table's \"%1\" is not a list.").arg(QLatin1String(key)));
    }
    std::vector<Record> records;
    records.reserve(list.size());
    for (const Json &entry : list) {
        records.push_back(Record::fromJson(entry));
    }
    return records;
}

QString kitchenSuccessText(int lineCount, bool printingSkipped)
{
    if (printingSkipped) {
        return lineCount == 1
                   ? QStringLiteral("Done sent. 1 item was submitted. Some kitchen printers were not reachable.")
                   : QStringLiteral("Done sent. %1 items were submitted. Some kitchen printers were not reachable.")
                         .arg(lineCount);
    }
    return lineCount == 1 ? QStringLiteral("Done sent. 1 item has been sent to kitchen.")
                          : QStringLiteral("Done sent. %1 items have been sent to kitchen.").arg(lineCount);
}

} // namespace

RestaurantTableScreenState::RestaurantTableScreenState(QObject *parent)
    : RestaurantTableScreenState(ApiService::instance(), PosProvider::instance(), DatabaseHelper::instance(),
                                 DisplayService::instance(), Navigator::instance(), HardwareService::instance(),
                                 LocalKitchenPrinterService::Limits{}, parent)
{
}

RestaurantTableScreenState::RestaurantTableScreenState(ApiService &api, PosProvider &pos, DatabaseHelper &database,
                                                       DisplayService &display, Navigator &navigator,
                                                       LocalKitchenPrinterService::Limits printerLimits, QObject *parent)
    : RestaurantTableScreenState(api, pos, database, display, navigator, HardwareService::withoutReader(),
                                 printerLimits, parent)
{
}

RestaurantTableScreenState::RestaurantTableScreenState(ApiService &api, PosProvider &pos, DatabaseHelper &database,
                                                       DisplayService &display, Navigator &navigator,
                                                       HardwareService &hardware,
                                                       LocalKitchenPrinterService::Limits printerLimits, QObject *parent)
    : QObject(parent)
    , _apiService(api)
    , m_pos(pos)
    , m_database(database)
    , m_display(display)
    , m_navigator(navigator)
    , _printerService(std::make_shared<LocalKitchenPrinterService>(printerLimits))
    , m_categoryModel(this)
    , m_productModel(this)
    , m_cartModel(this)
    , m_cards(api, hardware, this)
{
    connect(&m_cards, &TableCardLink::cardNumberFound, this, &RestaurantTableScreenState::setCardNumberText);
    connect(&m_cards, &TableCardLink::notice, this, [this](const QString &text) { show(text); });
    connect(&m_pos, &PosProvider::shiftChanged, this, &RestaurantTableScreenState::modeChanged);
}

RestaurantTableScreenState::~RestaurantTableScreenState() = default;

void RestaurantTableScreenState::setTableId(qint64 id)
{
    if (id != m_tableId) {
        m_tableId = id;
        Q_EMIT tableChanged();
    }
}

void RestaurantTableScreenState::setTableName(const QString &name)
{
    if (name != m_tableName) {
        m_tableName = name;
        Q_EMIT tableChanged();
    }
}

bool RestaurantTableScreenState::cashierMode() const
{
    return m_pos.canSettle();
}

QString RestaurantTableScreenState::cardHelperText() const
{
    return cashierMode() ? QStringLiteral("Cashier mode active: settle/split/merge/transfer available in top-right menu.")
                         : QStringLiteral("Waiter mode: send items to kitchen only.");
}

void RestaurantTableScreenState::setCardNumberText(const QString &text)
{
    if (text != m_cardNumberText) {
        m_cardNumberText = text;
        Q_EMIT cardNumberTextChanged();
    }
}

std::optional<QString> RestaurantTableScreenState::cardNumber() const
{
    const QString trimmed = m_cardNumberText.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

void RestaurantTableScreenState::setSearchQuery(const QString &query)
{
    if (query == _searchQuery) {
        return;
    }
    _searchQuery = query;
    showFilteredProducts();
    Q_EMIT searchQueryChanged();
}

double RestaurantTableScreenState::_orderTotal() const
{
    double total = 0;
    for (const WaiterCartItem &line : _cart) {
        total += line.price * line.quantity;
    }
    return total;
}

QString RestaurantTableScreenState::orderTotalText() const
{
    return formatMoney(_orderTotal());
}

QString RestaurantTableScreenState::_categoryNameFor(std::optional<qint64> categoryId) const
{
    if (!categoryId) {
        return {};
    }
    const auto found = std::find_if(_categories.begin(), _categories.end(),
                                    [&](const WaiterCategory &category) { return category.id == *categoryId; });
    return found == _categories.end() ? QString() : found->name;
}

std::vector<WaiterProduct> RestaurantTableScreenState::_filteredProducts() const
{
    if (!_selectedCategoryId) {
        return {};
    }
    const QString query = _searchQuery.trimmed().toLower();
    // The open category's own name matching keeps all its products.
    const bool categoryMatches = !query.isEmpty() && _categoryNameFor(_selectedCategoryId).toLower().contains(query);
    std::vector<WaiterProduct> found;
    for (const WaiterProduct &product : _products) {
        if (product.productCategoryId != _selectedCategoryId) {
            continue;
        }
        // Compared without a lower-cased copy of every name: this runs on each keystroke.
        if (query.isEmpty() || categoryMatches || product.name.contains(query, Qt::CaseInsensitive)) {
            found.push_back(product);
        }
    }
    return found;
}

void RestaurantTableScreenState::showFilteredProducts()
{
    m_productModel.replaceRows(_filteredProducts());
}

// ---- Loading ----

void RestaurantTableScreenState::loadTableData()
{
    _loadTableData();
}

QCoro::Task<bool> RestaurantTableScreenState::_loadTableData()
{
    const QPointer<RestaurantTableScreenState> alive(this);
    const quint64 load = ++m_loadsStarted;
    // Still shown, and no load started since: the newest load owns the screen.
    const auto current = [&alive, this, load] { return alive && m_loadsStarted == load; };
    PosProvider &pos = m_pos;
    _isLoading = true;
    _errorMessage.reset();
    Q_EMIT loadingChanged();

    // Read before the server is asked: a send delivered after this read is sent in its reply.
    auto checkingQueue = kitchenSendQueued(m_database, m_tableId);
    const bool kitchenSendWaits = co_await std::move(checkingQueue);
    if (!current()) {
        co_return false;
    }
    bool loaded = false;
    try {
        auto asking = _apiService.getRestaurantTableDetails(m_tableId);
        const HttpReply reply = co_await std::move(asking);
        if (!current()) {
            co_return false;
        }
        if (reply.status == 200 && reply.succeeded()) {
            const Json &data = jsonMember(reply.body, "data");
            // Read as no menu and no lines, anything else would show an empty table.
            if (!data.is_object()) {
                throw AppException(QStringLiteral("The table's details are not an object."));
            }
            // Every record is built before any is shown: a bad one fails the load as a whole.
            auto categories = recordsOf<WaiterCategory>(data, "categories");
            auto products = recordsOf<WaiterProduct>(data, "products");
            auto cart = recordsOf<WaiterCartItem>(data, "cart");
            const Json &invoice = jsonMember(data, "invoice_id");
            if (!invoice.is_null() && !invoice.is_number()) {
                throw AppException(QStringLiteral("The table's \"invoice_id\" is not a number."));
            }
            const bool hasFloorTables = !jsonMember(data, "floor_tables").is_null();
            auto floorTables = recordsOf<RestaurantTableLite>(data, "floor_tables");
            _categories = std::move(categories);
            _products = std::move(products);
            _invoiceId = invoice.is_null() ? std::nullopt : std::optional<qint64>(invoice.get<qint64>());
            if (hasFloorTables) {
                _floorTables = std::move(floorTables);
            }
            if (kitchenSendWaits) {
                // A queued send whose save went through before its reply was lost: its lines come
                // back unsent, and shown so they would go out again beside the replayed ones. The
                // queued send carries every line that was unsent when it was queued.
                for (WaiterCartItem &line : cart) {
                    line.sent = true;
                }
            }
            setCart(std::move(cart));
            loaded = true;
        }
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Table details error: ") + Errors::userText(error));
    }
    if (!current()) {
        co_return false;
    }

    if (!loaded) {
        // The lines shown stay: a waiter keeps working on what was entered before the
        // connection went.
        bool cachedMenuShown = false;
        try {
            auto reading = pos.loadTableMenuOffline();
            const Json menu = co_await std::move(reading);
            if (!current()) {
                co_return false;
            }
            auto categories = recordsOf<WaiterCategory>(menu, "categories");
            if (!categories.empty()) {
                auto products = recordsOf<WaiterProduct>(menu, "products");
                _categories = std::move(categories);
                _products = std::move(products);
                cachedMenuShown = true;
            }
        } catch (const std::exception &error) {
            // An unreadable copy is no copy.
            Diagnostics::print(QStringLiteral("Cached menu error: ") + Errors::userText(error));
        }
        if (!current()) {
            co_return false;
        }
        if (cachedMenuShown) {
            show(QStringLiteral("Offline mode: Using cached menu."));
        } else {
            _errorMessage = QStringLiteral("Offline: No cached menu found. Please sync while online first.");
        }
    }

    m_categoryModel.replaceRows(_categories);
    showFilteredProducts();
    Q_EMIT categoryChanged();
    _isLoading = false;
    Q_EMIT loadingChanged();
    _syncDisplay();
    co_return loaded;
}

void RestaurantTableScreenState::refresh()
{
    _refresh();
}

QCoro::Task<> RestaurantTableScreenState::_refresh()
{
    const QPointer<RestaurantTableScreenState> alive(this);
    // Lines that are neither on the server nor queued live only in this screen.
    const auto unsaved = std::count_if(_cart.begin(), _cart.end(), [](const WaiterCartItem &line) {
        return !line.sent && !line.invoiceItemId;
    });
    if (unsaved > 0) {
        auto *question = new ConfirmationDialogState(
            QStringLiteral("Discard Unsaved Items?"),
            unsaved == 1 ? QStringLiteral("1 item has not been held or sent yet. Refreshing removes it from this order.")
                         : QStringLiteral("%1 items have not been held or sent yet. Refreshing removes them from this order.")
                               .arg(unsaved),
            QStringLiteral("Discard"), this);
        Q_EMIT confirmationRequested(question);
        auto answering = question->confirmed();
        const bool discard = co_await std::move(answering);
        if (!alive) {
            co_return;
        }
        question->deleteLater();
        if (!discard) {
            co_return;
        }
    }
    auto loading = _loadTableData();
    co_await std::move(loading);
}

// ---- Menu ----

void RestaurantTableScreenState::selectCategory(qint64 categoryId)
{
    _selectedCategoryId = categoryId;
    _searchQuery.clear();
    showFilteredProducts();
    Q_EMIT categoryChanged();
    Q_EMIT searchQueryChanged();
}

void RestaurantTableScreenState::clearCategory()
{
    _selectedCategoryId.reset();
    _searchQuery.clear();
    showFilteredProducts();
    Q_EMIT categoryChanged();
    Q_EMIT searchQueryChanged();
}

// ---- Order lines ----

void RestaurantTableScreenState::setCart(std::vector<WaiterCartItem> cart)
{
    for (WaiterCartItem &line : cart) {
        line.lineKey = nextLineKey();
    }
    _cart = std::move(cart);
    m_cartModel.replaceRows(_cart);
    Q_EMIT cartChanged();
}

void RestaurantTableScreenState::cartEdited()
{
    m_cartModel.replaceRows(_cart);
    Q_EMIT cartChanged();
    _syncDisplay();
}

std::vector<WaiterCartItem>::iterator RestaurantTableScreenState::lineWithKey(qint64 lineKey)
{
    return std::find_if(_cart.begin(), _cart.end(), [lineKey](const WaiterCartItem &line) { return line.lineKey == lineKey; });
}

void RestaurantTableScreenState::addProduct(qint64 productId)
{
    // Lines added while a send or a bill action runs would be lost to the reload or the close
    // that ends it.
    if (isBusy()) {
        return;
    }
    const auto product = std::find_if(_products.begin(), _products.end(),
                                      [productId](const WaiterProduct &entry) { return entry.id == productId; });
    if (product != _products.end()) {
        _addToCart(*product);
    }
}

QCoro::Task<> RestaurantTableScreenState::_addToCart(WaiterProduct product)
{
    if (!(product.price > 0)) {
        auto prompting = _promptZeroPriceEntry(std::move(product));
        co_await std::move(prompting);
        co_return;
    }
    // Sent lines and lines with a comment are never merged into.
    const auto line = std::find_if(_cart.begin(), _cart.end(), [&](const WaiterCartItem &entry) {
        return entry.productId == product.id && entry.isPlainUnsent();
    });
    if (line != _cart.end()) {
        ++line->quantity;
    } else {
        WaiterCartItem added;
        added.productId = product.id;
        added.name = product.name;
        added.price = product.price;
        added.quantity = 1;
        added.note = QString();
        added.lineKey = nextLineKey();
        _cart.insert(_cart.begin(), std::move(added));
    }
    cartEdited();
}

QCoro::Task<> RestaurantTableScreenState::_promptZeroPriceEntry(WaiterProduct product)
{
    const QPointer<RestaurantTableScreenState> alive(this);
    auto *dialog = new PriceEntryDialogState(product.name, this);
    Q_EMIT priceEntryRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (!alive) {
        co_return;
    }
    const std::optional<PriceEntryDialogState::Entry> entry = dialog->entry();
    dialog->deleteLater();
    if (!entry) {
        co_return;
    }
    WaiterCartItem added;
    added.productId = product.id;
    added.name = product.name;
    added.price = entry->price;
    added.quantity = entry->quantity;
    added.note = QString();
    added.lineKey = nextLineKey();
    _cart.insert(_cart.begin(), std::move(added));
    cartEdited();
}

void RestaurantTableScreenState::changeQuantity(qint64 lineKey, int delta)
{
    const auto line = lineWithKey(lineKey);
    // Sent lines belong to the kitchen: they offer no quantity buttons.
    if (isBusy() || line == _cart.end() || line->sent) {
        return;
    }
    line->quantity += delta;
    if (line->quantity < 1) {
        _cart.erase(line);
    }
    cartEdited();
}

void RestaurantTableScreenState::removeLine(qint64 lineKey)
{
    const auto line = lineWithKey(lineKey);
    if (isBusy() || line == _cart.end()) {
        return;
    }
    if (line->sent) {
        show(QStringLiteral("Sent items cannot be removed."));
        return;
    }
    _cart.erase(line);
    cartEdited();
}

void RestaurantTableScreenState::editNote(qint64 lineKey)
{
    _editItemNote(lineKey);
}

QCoro::Task<> RestaurantTableScreenState::_editItemNote(qint64 lineKey)
{
    const auto line = lineWithKey(lineKey);
    if (isBusy() || line == _cart.end()) {
        co_return;
    }
    if (line->sent) {
        show(QStringLiteral("Cannot edit note for sent items."));
        co_return;
    }
    const QPointer<RestaurantTableScreenState> alive(this);
    auto *dialog = new ItemCommentDialogState(line->note.value_or(QString()), this);
    Q_EMIT itemCommentRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (!alive) {
        co_return;
    }
    const std::optional<QString> note = dialog->newNote();
    dialog->deleteLater();
    // The line may have gone (a reload) while the dialog was open.
    const auto edited = lineWithKey(lineKey);
    if (!note || edited == _cart.end() || edited->sent) {
        co_return;
    }
    edited->note = *note;
    cartEdited();
}

void RestaurantTableScreenState::markSent(const std::vector<WaiterCartItem> &lines)
{
    for (const WaiterCartItem &line : lines) {
        const auto shown = lineWithKey(line.lineKey);
        if (shown != _cart.end()) {
            shown->sent = true;
        }
    }
    cartEdited();
}

std::vector<WaiterCartItem> RestaurantTableScreenState::unsentLines() const
{
    std::vector<WaiterCartItem> lines;
    std::copy_if(_cart.begin(), _cart.end(), std::back_inserter(lines), [](const WaiterCartItem &line) { return !line.sent; });
    return lines;
}

// ---- Customer display ----

void RestaurantTableScreenState::_syncDisplay(double discount, double grandTotal, double tendered, double change)
{
    Json items = Json::array();
    for (const WaiterCartItem &line : _cart) {
        Json item = Json::object();
        item["name"] = line.name.toStdString();
        item["price"] = line.price;
        item["quantity"] = line.quantity;
        items.push_back(std::move(item));
    }
    const double total = _orderTotal();
    Json message = Json::object();
    message["items"] = std::move(items);
    message["total"] = total;
    message["discount"] = discount;
    message["grandTotal"] = grandTotal > 0 ? grandTotal : total;
    message["tendered"] = tendered;
    message["change"] = change;
    m_display.syncCartToDisplay(message);
}

void RestaurantTableScreenState::moveCustomerDisplay()
{
    // Never throws.
    m_display.manualMoveToSecondary();
}

// ---- Kitchen dispatch and hold ----

void RestaurantTableScreenState::show(const QString &text, const QColor &colour)
{
    Q_EMIT notice(text, NoticeMsec, colour);
}

void RestaurantTableScreenState::setSending(bool sending)
{
    _isSending = sending;
    Q_EMIT sendingChanged();
}

void RestaurantTableScreenState::sendToKitchen()
{
    _saveAndSendToKitchen();
}

void RestaurantTableScreenState::holdOrder()
{
    _holdOrder();
}

QCoro::Task<bool> RestaurantTableScreenState::kitchenSendQueued(DatabaseHelper &database, qint64 tableId)
{
    try {
        auto reading = database.getPendingRestaurantOrders();
        const Rows rows = co_await std::move(reading);
        co_return std::any_of(rows.begin(), rows.end(), [tableId](const Json &row) {
            return jsonMember(row, "table_id") == Json(tableId) && jsonMember(row, "action") != Json(PendingAction::Save);
        });
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Queue read error: ") + Errors::userText(error));
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> RestaurantTableScreenState::queue(DatabaseHelper &database, PosProvider &pos,
                                                                     QueuedOrder order)
{
    Json row = Json::object();
    row["table_id"] = order.tableId;
    row["items_json"] = JsonText::dump(order.items).toStdString();
    row["card_number"] = order.cardNumber ? Json(order.cardNumber->toStdString()) : Json(nullptr);
    row["action"] = order.action;
    row["created_at"] = isoNow().toStdString();
    row["sync_status"] = 0;
    row["idempotency_key"] = order.idempotencyKey.toStdString();
    try {
        auto writing = database.createPendingRestaurantOrder(std::move(row));
        co_await std::move(writing);
    } catch (const std::exception &error) {
        co_return Errors::userText(error);
    }
    // Delivered as soon as the server takes it; nobody waits for that here.
    pos.deliverRestaurantOrdersInBackground();
    co_return std::nullopt;
}

std::optional<RestaurantTableScreenState::HandOver> RestaurantTableScreenState::beginHandOver(const char *action,
                                                                                           const QString &nothingNew)
{
    if (isBusy()) {
        return std::nullopt;
    }
    std::vector<WaiterCartItem> lines = unsentLines();
    if (lines.empty()) {
        show(nothingNew);
        return std::nullopt;
    }
    setSending(true);
    QueuedOrder order{m_tableId, WaiterCartItem::toOrderLines(lines), cardNumber(), action, DatabaseHelper::newIdempotencyKey()};
    return HandOver{std::move(lines), std::move(order)};
}

QCoro::Task<> RestaurantTableScreenState::_saveAndSendToKitchen()
{
    std::optional<HandOver> handOver = beginHandOver(PendingAction::Kitchen, QStringLiteral("No new items to send."));
    if (!handOver) {
        co_return;
    }
    // What the send needs once the screen may be gone.
    const QPointer<RestaurantTableScreenState> alive(this);
    ApiService &api = _apiService;
    PosProvider &pos = m_pos;
    DatabaseHelper &database = m_database;
    const std::vector<WaiterCartItem> lines = std::move(handOver->lines);
    QueuedOrder order = std::move(handOver->order);

    bool queued = false;
    try {
        // Rows of this table still queued go first: the server must see its orders in order.
        auto pushing = pos.pushRestaurantOrdersFor(order.tableId);
        const bool earlierDelivered = co_await std::move(pushing);
        if (!earlierDelivered) {
            throw AppException(QStringLiteral("Earlier orders of this table are still queued."));
        }
        auto saving = api.saveRestaurantOrder(order.tableId, order.items, order.cardNumber,
                                              order.idempotencyKey + QStringLiteral(":save"));
        const HttpReply saved = co_await std::move(saving);
        if (!saved.succeeded()) {
            throw AppException(QStringLiteral("The server did not save the order."));
        }
        // Saved: from here on a replay must not save again.
        order.action = PendingAction::KitchenOnly;
        auto asking = api.getRestaurantKitchenPayloads(order.tableId);
        const HttpReply payloadReply = co_await std::move(asking);
        const Json &payloads = jsonMember(payloadReply.body, "print_payloads");
        if (!payloadReply.succeeded() || (!payloads.is_null() && !payloads.is_array()) || payloads.empty()) {
            throw AppException(QStringLiteral("The server sent no kitchen tickets."));
        }
        auto printing = _printKitchenWithRetry(payloads);
        const KitchenPrintOutcome outcome = co_await std::move(printing);
        if (outcome == KitchenPrintOutcome::Cancelled) {
            if (alive) {
                show(QStringLiteral("Kitchen sending paused. Retry once printer is available."));
                setSending(false);
            }
            co_return;
        }
        // Printed: a replay owes only the confirmation.
        order.action = PendingAction::KitchenConfirm;
        auto confirming = api.confirmRestaurantKitchenSent(order.tableId, order.idempotencyKey + QStringLiteral(":confirm"));
        const HttpReply confirmed = co_await std::move(confirming);
        if (!confirmed.succeeded()) {
            throw AppException(QStringLiteral("The server did not confirm the kitchen tickets."));
        }
        if (alive) {
            // Sent, whatever the reload brings: a reload that fails keeps the shown lines, and
            // unsent ones would go again.
            markSent(lines);
            auto loading = _loadTableData();
            co_await std::move(loading);
        }
        if (alive) {
            auto telling = _showKitchenSuccessDialog(int(lines.size()), outcome == KitchenPrintOutcome::SubmitWithoutPrint);
            co_await std::move(telling);
        }
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Kitchen send queued: ") + Errors::userText(error));
        queued = true;
    }
    if (queued) {
        auto writing = queue(database, pos, order);
        const std::optional<QString> failure = co_await std::move(writing);
        if (alive) {
            if (failure) {
                show(QStringLiteral("Critical Fallback Error: ") + *failure);
            } else {
                show(QStringLiteral("Offline: Order queued for kitchen. It will sync automatically."));
                markSent(lines);
            }
        }
    }
    if (alive) {
        setSending(false);
    }
}

QCoro::Task<> RestaurantTableScreenState::_holdOrder()
{
    std::optional<HandOver> handOver = beginHandOver(PendingAction::Save, QStringLiteral("No new items to hold."));
    if (!handOver) {
        co_return;
    }
    const QPointer<RestaurantTableScreenState> alive(this);
    ApiService &api = _apiService;
    PosProvider &pos = m_pos;
    DatabaseHelper &database = m_database;
    const QueuedOrder order = std::move(handOver->order);

    bool held = false;
    try {
        auto pushing = pos.pushRestaurantOrdersFor(order.tableId);
        const bool earlierDelivered = co_await std::move(pushing);
        if (earlierDelivered) {
            auto saving = api.saveRestaurantOrder(order.tableId, order.items, order.cardNumber,
                                                  order.idempotencyKey + QStringLiteral(":save"));
            const HttpReply saved = co_await std::move(saving);
            held = saved.succeeded();
        }
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Hold queued: ") + Errors::userText(error));
    }
    if (held) {
        if (!alive) {
            co_return;
        }
        show(QStringLiteral("Order held successfully."));
    } else {
        auto writing = queue(database, pos, order);
        const std::optional<QString> failure = co_await std::move(writing);
        if (!alive) {
            co_return;
        }
        show(failure ? QStringLiteral("Critical Fallback Error: ") + *failure
                     : QStringLiteral("Offline: Order held locally. It will sync automatically."));
    }
    auto loading = _loadTableData();
    co_await std::move(loading);
    if (alive) {
        setSending(false);
    }
}

QCoro::Task<RestaurantTableScreenState::KitchenPrintOutcome> RestaurantTableScreenState::_printKitchenWithRetry(Json payloads)
{
    const QPointer<RestaurantTableScreenState> alive(this);
    // The printer outlives a screen closed while it prints.
    const std::shared_ptr<LocalKitchenPrinterService> printer = _printerService;
    Json current = std::move(payloads);
    while (true) {
        auto printing = printer->printPayloads(current);
        const std::vector<LocalKitchenPrintResult> results = co_await std::move(printing);
        std::vector<LocalKitchenPrintResult> failed;
        std::copy_if(results.begin(), results.end(), std::back_inserter(failed),
                     [](const LocalKitchenPrintResult &result) { return !result.success; });
        if (failed.empty()) {
            co_return KitchenPrintOutcome::AllPrinted;
        }
        if (!alive) {
            co_return KitchenPrintOutcome::Cancelled;
        }
        auto asking = _showKitchenPrinterErrorDialog(failed);
        const std::optional<KitchenPrintAction> action = co_await std::move(asking);
        if (!alive || !action || *action == KitchenPrintAction::Cancel) {
            co_return KitchenPrintOutcome::Cancelled;
        }
        if (*action == KitchenPrintAction::SubmitAnyway) {
            co_return KitchenPrintOutcome::SubmitWithoutPrint;
        }
        // Only what failed goes again, in its order.
        Json retry = Json::array();
        for (const LocalKitchenPrintResult &result : failed) {
            if (result.index >= 0 && std::size_t(result.index) < current.size()) {
                retry.push_back(current[std::size_t(result.index)]);
            }
        }
        current = std::move(retry);
    }
}

QCoro::Task<std::optional<KitchenPrintAction>> RestaurantTableScreenState::_showKitchenPrinterErrorDialog(
    std::vector<LocalKitchenPrintResult> failed)
{
    const QPointer<RestaurantTableScreenState> alive(this);
    auto *dialog = new KitchenPrinterErrorDialogState(failed, this);
    Q_EMIT printerErrorRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (!alive) {
        co_return std::nullopt;
    }
    const std::optional<KitchenPrintAction> action = dialog->action();
    dialog->deleteLater();
    co_return action;
}

QCoro::Task<> RestaurantTableScreenState::_showKitchenSuccessDialog(int lineCount, bool printingSkipped)
{
    const QPointer<RestaurantTableScreenState> alive(this);
    auto *dialog = new MessageDialogState(QStringLiteral("Done Sent"), kitchenSuccessText(lineCount, printingSkipped), this);
    Q_EMIT messageRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (alive) {
        dialog->deleteLater();
    }
}
