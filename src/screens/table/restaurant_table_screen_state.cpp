// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/restaurant_table_screen_state.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/settings_file.h"
#include "navigation/navigator.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/display_service.h"
#include "services/hardware_service.h"
#include "services/restaurant_order_queue.h"
#include "models/table_details.h"
#include "services/table_order_saving.h"
#include "widgets/confirmation_dialog_state.h"

#include <QPointer>

#include <algorithm>

namespace {

// A list of the table details: absent or null is empty, anything else but a list fails the load.
template<typename Record>
std::vector<Record> recordsOf(const Json &data, std::string_view key)
{
    const Json &list = jsonMember(data, key);
    if (list.is_null()) {
        return {};
    }
    if (!list.is_array()) {
        // Both loading paths call this inside a try block: a bad list from the server leads to the
        // cached menu, and a bad list in the cached menu counts as no menu.
        throw AppException(QStringLiteral("The table's \"%1\" is not a list.").arg(QLatin1String(key)));
    }
    std::vector<Record> records;
    records.reserve(list.size());
    for (const Json &entry : list) {
        records.push_back(Record::fromJson(entry));
    }
    return records;
}

// What the screen says of this table's refused orders; empty when there are none.
QCoro::Task<QString> refusalOfTable(RestaurantOrderQueue &queue, qint64 tableId)
{
    // Stays empty when the queue cannot be read; the load then goes on without a refusal text.
    std::vector<QueuedTableOrder> refused;
    try {
        auto reading = queue.refused();
        refused = co_await std::move(reading);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Queue read error: ") + Errors::userText(error));
    }
    std::erase_if(refused, [tableId](const QueuedTableOrder &order) { return order.save.tableId != tableId; });
    if (refused.empty()) {
        co_return QString();
    }
    // The reason and the advice both come from the last refused order of the table, whatever the
    // count: with three refused, the text says "3 orders" and gives the reason of the third.
    const QString reason = refused.back().refusal;
    const QString what = refused.size() == 1 ? QStringLiteral("An order of this table was refused by the server")
                                             : QStringLiteral("%1 orders of this table were refused by the server")
                                                   .arg(refused.size());
    if (refused.back().billChanged) {
        co_return QObject::tr("%1: %2 Add it to the table's new bill or discard it from the floor's queued orders.")
            .arg(what, reason);
    }
    // Both texts go in with a single arg call, so a "%1" or "%2" inside the server's reason is
    // left as it stands and not taken for a placeholder.
    co_return QStringLiteral("%1: %2 Retry or discard it from the floor's queued orders.").arg(what, reason);
}

// The lines this terminal's queue still has to save on the table, newest first: a queued
// kitchen send's as sent. Rows whose save went through show theirs among the server's; rows
// queued before rows kept their lines this way show none.
QCoro::Task<std::vector<WaiterCartItem>> queuedLinesOfTable(RestaurantOrderQueue &queue, qint64 tableId)
{
    std::vector<WaiterCartItem> lines;
    try {
        auto reading = queue.pending();
        const std::vector<QueuedTableOrder> orders = co_await std::move(reading);
        // Only the orders are walked backwards; lines within an order keep their sequence. With
        // order A holding a1 and a2, and a later order B holding b1, the result is b1, a1, a2.
        for (auto order = orders.rbegin(); order != orders.rend(); ++order) {
            if (order->save.tableId != tableId || !order->mergeable) {
                continue;
            }
            // Lines are taken from saves and kitchen sends only; a row queued for another action
            // adds none.
            if (order->action != QLatin1String(PendingAction::Save)
                && order->action != QLatin1String(PendingAction::Kitchen)) {
                continue;
            }
            const bool forKitchen = order->action == QLatin1String(PendingAction::Kitchen);
            // Each line is copied because the orders are const, and the copy gets its own sent
            // mark before it moves into the result.
            for (WaiterCartItem line : order->save.lines) {
                // A line with an invoice item id is already known to the server and arrives with
                // the server's cart, so taking it here too would show it twice.
                if (!line.invoiceItemId) {
                    line.sent = forKitchen;
                    lines.push_back(std::move(line));
                }
            }
        }
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Queue read error: ") + Errors::userText(error));
    }
    co_return lines;
}

} // namespace

RestaurantTableScreenState::RestaurantTableScreenState(QObject *parent)
    : RestaurantTableScreenState(ApiService::instance(), PosProvider::instance(), DatabaseHelper::instance(),
                                 RestaurantOrderQueue::instance(), DisplayService::instance(), Navigator::instance(),
                                 HardwareService::instance(),
                                 LocalKitchenPrinterService::Limits{.hosts = PrinterHosts::fromSettingsFile(defaultSettingsFile())},
                                 parent)
{
    // Only this constructor sets a source for the backup printers. The settings file is read when
    // the function is called, not here.
    m_kitchen.loadBackupPrintersWith([] { return BackupPrinters::fromSettingsFile(defaultSettingsFile()); });
}

// For use without a card reader: the reader-less hardware service is filled in and the rest is
// passed on unchanged.
RestaurantTableScreenState::RestaurantTableScreenState(ApiService &api, PosProvider &pos, DatabaseHelper &database,
                                                       RestaurantOrderQueue &restaurantQueue, DisplayService &display,
                                                       Navigator &navigator,
                                                       LocalKitchenPrinterService::Limits printerLimits, QObject *parent)
    : RestaurantTableScreenState(api, pos, database, restaurantQueue, display, navigator, HardwareService::withoutReader(),
                                 printerLimits, parent)
{
}

// Builds the parts and wires them together. The kitchen and bill parts receive the same order,
// gate and printer, so both work on one set of lines and see one busy state. Their signals are
// mostly passed straight on to the view, and their notices go through show() for a common
// duration.
RestaurantTableScreenState::RestaurantTableScreenState(ApiService &api, PosProvider &pos, DatabaseHelper &database,
                                                       RestaurantOrderQueue &restaurantQueue, DisplayService &display,
                                                       Navigator &navigator, HardwareService &hardware,
                                                       LocalKitchenPrinterService::Limits printerLimits, QObject *parent)
    : QObject(parent)
    , _apiService(api)
    , m_pos(pos)
    , m_database(database)
    , m_restaurantQueue(restaurantQueue)
    , m_display(display)
    , m_printer(std::make_shared<LocalKitchenPrinterService>(printerLimits))
    , m_categoryModel(this)
    , m_productModel(this)
    , m_cards(api, hardware, this)
    , m_gate(this)
    , m_order(m_gate, display, this)
    , m_kitchen(TableParts{*this, m_order, m_gate, api, pos, restaurantQueue, m_printer}, database, this)
    , m_bill(TableParts{*this, m_order, m_gate, api, pos, restaurantQueue, m_printer}, navigator, m_kitchen, this)
{
    const auto showNotice = [this](const QString &text) { show(text); };
    connect(&m_cards, &TableCardLink::cardNumberFound, this, &RestaurantTableScreenState::setCardNumberText);
    connect(&m_cards, &TableCardLink::notice, this, showNotice);
    connect(&m_pos, &PosProvider::shiftChanged, this, &RestaurantTableScreenState::modeChanged);
    // Queued orders delivered meanwhile show as the server's lines, not as queued, unless
    // staff are in the middle of changes a reload would drop.
    connect(&m_pos, &PosProvider::restaurantOrdersReplayed, this, [this] {
        // No reload without a table or while an action runs. A table loaded with unsent lines may
        // still reload, as long as those lines are the same now as at loading.
        if (m_tableId > 0 && !m_gate.isBusy() && m_order.unsentLines() == m_order.loadedUnsentLines()) {
            loadTableData();
        }
    });
    connect(&m_gate, &TableBusyGate::sendingChanged, this, &RestaurantTableScreenState::sendingChanged);
    connect(&m_gate, &TableBusyGate::processingChanged, this, &RestaurantTableScreenState::processingChanged);
    connect(&m_order, &TableOrder::changed, this, &RestaurantTableScreenState::cartChanged);
    connect(&m_order, &TableOrder::notice, this, showNotice);
    connect(&m_order, &TableOrder::priceEntryRequested, this, &RestaurantTableScreenState::priceEntryRequested);
    connect(&m_order, &TableOrder::itemCommentRequested, this, &RestaurantTableScreenState::itemCommentRequested);
    connect(&m_kitchen, &TableKitchenDispatch::notice, this, showNotice);
    connect(&m_kitchen, &TableKitchenDispatch::printerErrorRequested, this,
            &RestaurantTableScreenState::printerErrorRequested);
    connect(&m_kitchen, &TableKitchenDispatch::messageRequested, this, &RestaurantTableScreenState::messageRequested);
    connect(&m_bill, &TableBillActions::notice, this, showNotice);
    // Tickets kept for a reprint belong to the order that just ended; without this link a later
    // reprint_kitchen could print them for the next guests.
    connect(&m_bill, &TableBillActions::tableFreed, &m_kitchen, &TableKitchenDispatch::forgetLastTickets);
    connect(&m_bill, &TableBillActions::settleRequested, this, &RestaurantTableScreenState::settleRequested);
    connect(&m_bill, &TableBillActions::paid, this, &RestaurantTableScreenState::paid);
    connect(&m_bill, &TableBillActions::unsentLinesRequested, this, &RestaurantTableScreenState::unsentLinesRequested);
    connect(&m_bill, &TableBillActions::targetTableRequested, this, &RestaurantTableScreenState::targetTableRequested);
    connect(&m_bill, &TableBillActions::splitRequested, this, &RestaurantTableScreenState::splitRequested);
}

RestaurantTableScreenState::~RestaurantTableScreenState()
{
    // The customer sees no order that nobody is serving any more.
    m_order.leaveDisplay();
}

void RestaurantTableScreenState::setTableId(qint64 id)
{
    // Only the id is stored here; the table's data changes with the next loadTableData.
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
    // Asked of the provider at each read, not stored. The constructor ties shiftChanged to
    // modeChanged, which tells the view to read it again.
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
    // A field holding only spaces counts as no card, and " 123 " gives "123".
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

QString RestaurantTableScreenState::categoryNameFor(std::optional<qint64> categoryId) const
{
    // No category and an id missing from the menu both give a null name, so callers need not tell
    // them apart.
    if (!categoryId) {
        return {};
    }
    const auto found = std::find_if(_categories.begin(), _categories.end(),
                                    [&](const WaiterCategory &category) { return category.id == *categoryId; });
    return found == _categories.end() ? QString() : found->name;
}

// Searches inside the open category only, never across the whole menu. With "Drinks" open, "dri"
// matches the category's name and keeps all its products, while "cola" keeps only those with
// "cola" in their own name. A blank query keeps them all, and with no category open the result is
// empty.
std::vector<WaiterProduct> RestaurantTableScreenState::filteredProducts() const
{
    if (!_selectedCategoryId) {
        return {};
    }
    const QString query = _searchQuery.trimmed().toLower();
    // The open category's own name matching keeps all its products.
    const bool categoryMatches = !query.isEmpty() && categoryNameFor(_selectedCategoryId).toLower().contains(query);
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
    // Must run after a change to the products, the open category or the query, since the model
    // holds a copy of the rows and does not follow them by itself.
    m_productModel.replaceRows(filteredProducts());
}

// ---- Loading ----


void RestaurantTableScreenState::loadTableData()
{
    loadTableDataTask();
}

// Reads the local queue, then asks the server, and falls back to the cached menu if that fails.
// The result is true only when the server's data was shown; a load overtaken by a newer one, or
// whose screen is gone, returns false and leaves the rest to the newer load.
QCoro::Task<bool> RestaurantTableScreenState::loadTableDataTask()
{
    const QPointer<RestaurantTableScreenState> alive(this);
    // Taken before the first await. If load 4 is waiting when load 5 starts, the counter reads 5,
    // so 4 stops at its next current() check. That check tests alive first, because the counter is
    // itself a member of the screen.
    const quint64 load = ++m_loadsStarted;
    // Still shown, and no load started since: the newest load owns the screen.
    const auto current = [&alive, this, load] { return alive && m_loadsStarted == load; };
    PosProvider &pos = m_pos;
    // Set before anything is awaited, so the loading state is already visible when the call
    // returns to the view.
    _isLoading = true;
    _errorMessage.reset();
    Q_EMIT loadingChanged();

    auto readingRefusals = refusalOfTable(m_restaurantQueue, m_tableId);
    m_refusalText = co_await std::move(readingRefusals);
    if (!current()) {
        co_return false;
    }
    // The queue is read before the server is asked. In the other order, an order delivered between
    // the two reads would be in neither the server's answer nor the queue, and its lines would be
    // missing from the screen.
    auto readingQueue = queuedLinesOfTable(m_restaurantQueue, m_tableId);
    std::vector<WaiterCartItem> queuedLines = co_await std::move(readingQueue);
    if (!current()) {
        co_return false;
    }
    bool loaded = false;
    try {
        auto asking = _apiService.getRestaurantTableDetails(m_tableId);
        const HttpReply reply = co_await std::move(asking);
        // Checked after the await and before any member is written: an older answer must not
        // replace the lines of a newer load.
        if (!current()) {
            co_return false;
        }
        // An answer with another status, or one that reports no success, throws nothing; loaded
        // just stays false and the cached menu is tried.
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
            const std::optional<qint64> invoice = TableDetails::invoiceIdOf(data);
            // A reply without floor tables keeps those already known, whereas an empty list
            // replaces them. recordsOf returns an empty vector for both, so the difference has to
            // be noted here.
            const bool hasFloorTables = !jsonMember(data, "floor_tables").is_null();
            auto floorTables = recordsOf<RestaurantTableLite>(data, "floor_tables");
            _categories = std::move(categories);
            _products = std::move(products);
            if (hasFloorTables) {
                _floorTables = std::move(floorTables);
            }
            // The lines, the invoice and the etag come from the same reply and are replaced
            // together, so the order never pairs lines with the etag of another answer.
            m_order.replace(std::move(cart), invoice, reply.etag, TableDetails::keepsLineKeys(data));
            // The menu on screen is the server's again, so the text about a local copy goes.
            m_localCopyText.clear();
            pos.serverContact().answered();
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
            // A cached menu without categories counts as none: the menu already in memory stays
            // and the error text below is set.
            if (!categories.empty()) {
                // Built before either list is assigned, so a bad product entry cannot leave new
                // categories beside old products.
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
            // Only the menu comes from the local copy; the order's lines are not touched on this
            // path.
            m_localCopyText = pos.serverContact().localCopyText(QStringLiteral("menu"));
            show(QStringLiteral("Offline mode: Using cached menu."));
        } else {
            _errorMessage = QStringLiteral("Offline: No cached menu found. Please sync while online first.");
        }
    }

    // From here on a server load, a cached menu and a failed load take the same path. The queued
    // lines go in after m_order.replace, which sets the lines the server sent.
    m_order.showQueued(std::move(queuedLines));
    m_categoryModel.replaceRows(_categories);
    // Has to come before the products are filtered: a category that has left the menu would
    // otherwise still be the open one and the grid would be empty.
    keepACategoryOpen();
    showFilteredProducts();
    Q_EMIT categoryChanged();
    // Only the newest load gets this far, since overtaken ones return at a current() check. The
    // loading state therefore lasts until the newest load is done, even if an older one ends
    // first.
    _isLoading = false;
    Q_EMIT loadingChanged();
    m_order.showOnDisplay();
    if (loaded) {
        // What the server showed is what the table shows when it is gone.
        try {
            auto keeping = pos.keepTableMenu(_categories, _products);
            // The screen is already usable while the menu is being stored, and a failure here is
            // only logged: the load still counts as successful. No member is used after this
            // await, so no further current() check is needed.
            co_await std::move(keeping);
        } catch (const std::exception &error) {
            Diagnostics::print(QStringLiteral("Keeping the menu failed: ") + Errors::userText(error));
        }
    }
    co_return loaded;
}

void RestaurantTableScreenState::refresh()
{
    refreshTask();
}

QCoro::Task<> RestaurantTableScreenState::refreshTask()
{
    // A reload gives every line a new key: a send or bill action running would no longer
    // find the lines it is marking, and would send them again.
    if (m_gate.isBusy()) {
        co_return;
    }
    const QPointer<RestaurantTableScreenState> alive(this);
    // Lines that are neither on the server nor queued live only in this screen.
    const int unsaved = m_order.unsavedCount();
    // With nothing to lose the question is skipped and the reload starts at once.
    if (unsaved > 0) {
        // The question is a child of this screen and is destroyed with it. That is why alive is
        // tested after the answer, before the question is touched again.
        auto *question = new ConfirmationDialogState(
            QStringLiteral("Discard Unsaved Items?"),
            unsaved == 1 ? QStringLiteral("1 item has not been held or sent yet. Refreshing removes it from this order.")
                         : QStringLiteral("%1 items have not been held or sent yet. Refreshing removes them from this order.")
                               .arg(unsaved),
            QStringLiteral("Discard"), this);
        // The view has to be given the question before the wait begins, because the coroutine goes
        // on only once it is answered.
        Q_EMIT confirmationRequested(question);
        auto answering = question->confirmed();
        const bool discard = co_await std::move(answering);
        if (!alive) {
            co_return;
        }
        // Deleted later and not at once, as the coroutine may be resuming from within the
        // question's own code.
        question->deleteLater();
        // The gate is asked a second time: an action may have started while the question was open,
        // and a reload would then take away the lines it is working on.
        if (!discard || m_gate.isBusy()) {
            co_return;
        }
    }
    // The result is dropped, since the load itself puts success or failure on the screen.
    auto loading = loadTableDataTask();
    co_await std::move(loading);
}

// ---- Menu ----

void RestaurantTableScreenState::selectCategory(qint64 categoryId)
{
    // The id is not looked up: one that is not on the menu shows no products until the next load
    // opens the first category.
    _selectedCategoryId = categoryId;
    // Cleared directly and not through setSearchQuery, so the products are filtered once, with the
    // new category and the empty query together.
    _searchQuery.clear();
    showFilteredProducts();
    Q_EMIT categoryChanged();
    Q_EMIT searchQueryChanged();
}

void RestaurantTableScreenState::keepACategoryOpen()
{
    // Before the first choice the selected id is empty and equals no category, so the first load
    // opens the first one. A category still on the menu stays open across reloads.
    const auto open = std::find_if(_categories.begin(), _categories.end(), [this](const WaiterCategory &category) {
        return category.id == _selectedCategoryId;
    });
    if (open == _categories.end()) {
        // An empty menu leaves no category open, and filteredProducts then returns nothing.
        _selectedCategoryId = _categories.empty() ? std::nullopt : std::optional<qint64>(_categories.front().id);
    }
}

int RestaurantTableScreenState::productColumns(double gridWidth)
{
    // The fraction is cut off so that no tile gets narrower than the minimum: a grid 3.7 tiles
    // wide has 3 columns. The floor of 2 wins over that rule, so a grid 1.2 tiles wide, or one not
    // yet laid out with width 0, still has 2.
    return std::max(2, int(gridWidth / ProductTileMinWidth));
}

// ---- Order lines ----

void RestaurantTableScreenState::addProduct(qint64 productId)
{
    // A tap during a send or a bill action is ignored, so the lines that action works on do not
    // change under it.
    if (m_gate.isBusy()) {
        return;
    }
    const auto product = std::find_if(_products.begin(), _products.end(),
                                      [productId](const WaiterProduct &entry) { return entry.id == productId; });
    // A product that a reload has taken off the menu is not found, and the tap then changes
    // nothing. For a known one, orderStarted goes out before the line is added.
    if (product != _products.end()) {
        Q_EMIT orderStarted();
        m_order.add(*product);
    }
}

// ---- Customer display ----

void RestaurantTableScreenState::chooseCashierAction(const QString &action)
{
    // Reprinting is the one action the kitchen part handles; any other text goes to the bill part
    // unchecked.
    if (action == QLatin1String("reprint_kitchen")) {
        m_kitchen.reprintLastTickets();
    } else {
        m_bill.choose(action);
    }
}

void RestaurantTableScreenState::moveCustomerDisplay()
{
    // Never throws.
    m_display.manualMoveToSecondary();
}

void RestaurantTableScreenState::show(const QString &text)
{
    // The default QColor is invalid, which marks the notice as having no colour of its own.
    Q_EMIT notice(text, NoticeMsec, QColor());
}
