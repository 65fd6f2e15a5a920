// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/floor/restaurant_screen_state.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/theme.h"
#include "navigation/navigator.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "services/display_service.h"
#include "services/hardware_service.h"
#include "services/restaurant_order_queue.h"

#include <QPointer>

#include <algorithm>

namespace {

// Keeps the restaurant floor: it fetches the tables, falls back to the till's local copy, and
// shows those that match the search as tiles. loadTablesTask is the centre; an opened shift, a
// closed table screen, replayed orders, a sync and a server that answers again all lead to it.
// m_loadsStarted lets only the newest of overlapping loads change the floor. The full list stays
// in _tables and the tiles get filteredTables(), so a search needs no request. The undelivered
// orders reload after the tables, because they take their table names from _tables.
bool containsQuery(const std::optional<QString> &text, const QString &query)
{
    // A table without a card counts as empty text, which contains no query of one character or
    // more. An empty query would match everything, but filteredTables returns before it gets here.
    return text.value_or(QString()).toLower().contains(query);
}

std::vector<RestaurantTableFloor> tablesOf(const Json &body)
{
    const Json &data = jsonMember(body, "data");
    // A null "data" is a floor without tables, not an error. Anything else that is no list throws,
    // which sends loadTablesTask to the local copy.
    if (data.is_null()) {
        return {};
    }
    if (!data.is_array()) {
        throw AppException(QStringLiteral("The tables reply's \"data\" is not a list."));
    }
    std::vector<RestaurantTableFloor> tables;
    tables.reserve(data.size());
    for (const Json &table : data) {
        tables.push_back(RestaurantTableFloor::fromJson(table));
    }
    return tables;
}

} // namespace

RestaurantScreenState::RestaurantScreenState(QObject *parent)
    : RestaurantScreenState(ApiService::instance(), PosProvider::instance(), RestaurantOrderQueue::instance(),
                            DisplayService::instance(),
                            HardwareService::instance(), Navigator::instance(), parent)
{
}

// The callback given to m_queue reads _tables. m_queue is declared last in the class, so _tables
// is built before it and destroyed after it; keep that order.
RestaurantScreenState::RestaurantScreenState(ApiService &api, PosProvider &pos, RestaurantOrderQueue &restaurantQueue,
                                             DisplayService &display, HardwareService &hardware, Navigator &navigator,
                                             QObject *parent)
    : QObject(parent)
    , _apiService(api)
    , m_pos(pos)
    , m_display(display)
    , m_hardware(hardware)
    , m_navigator(navigator)
    , m_tiles(this)
    , m_queue(restaurantQueue, &pos.refusedSales(), [this](qint64 tableId) { return tableName(tableId); }, this)
{
    // A sync may have delivered or refused queued orders.
    connect(&m_pos, &PosProvider::syncFinished, &m_queue, &QueuedOrdersState::reload);
    // Delivered orders are on the server's bills now, and no longer wait.
    connect(&m_pos, &PosProvider::restaurantOrdersReplayed, this, &RestaurantScreenState::loadTables);
    // The floor shown is the till's own copy while the server did not answer; now it does.
    connect(&_apiService, &ApiService::serverAnsweredAgain, this, [this] {
        // The text is set only while the local copy is shown, so a floor that came from the server
        // is not fetched again.
        if (!m_localCopyText.isEmpty()) {
            loadTables();
        }
    });
    // The overlay and the closed-shift notice follow the shift.
    connect(&m_pos, &PosProvider::shiftChanged, this, &RestaurantScreenState::modeChanged);
    // Here, not in the overlay: the overlay is gone by the time the opening completes.
    connect(&m_pos, &PosProvider::shiftOpened, this, &RestaurantScreenState::loadTables);
    // Other routes closing leave the floor as it is.
    connect(&m_navigator, &Navigator::popped, this, [this](const QString &closedRoute) {
        if (closedRoute == QLatin1String(TableRoute)) {
            loadTables();
        }
    });
}

RestaurantScreenState::Mode RestaurantScreenState::mode() const
{
    if (m_pos.isOpen()) {
        return Mode::Floor;
    }
    return m_pos.canSettle() ? Mode::OpenShift : Mode::ShiftClosed;
}

// Each limit belongs to the wider step: 599 gives 2 columns and 600 gives 4, 1100 gives 5, 1350
// gives 7 and 1600 gives 8.
int RestaurantScreenState::columnsForWidth(double width) const
{
    if (width < 600) {
        return 2;
    }
    if (width < 1100) {
        return 4;
    }
    if (width < 1350) {
        return 5;
    }
    if (width < 1600) {
        return 7;
    }
    return 8;
}

double RestaurantScreenState::tileRatioForWidth(double width) const
{
    const double shape = width < 600 ? 1.6 : 2.2;
    // The grid stands 3 in from the screen's edges and each tile 5 in from its cell's.
    const double tileWidth = (width - 6) / columnsForWidth(width) - 10;
    // Width 1100 has 5 columns: (1100 - 6) / 5 - 10 is 208.8, and 208.8 / 112 is about 1.86, below
    // 2.2, so the tile is exactly 112 high. Width 1099 has 4 columns and tiles 263.25 wide, which
    // could go up to 2.35, so 2.2 holds and they stand about 120 high.
    return std::min(shape, tileWidth / MinTileHeight);
}

void RestaurantScreenState::setSearchQuery(const QString &query)
{
    // Compares the text as typed, while the filter trims it: adding a trailing space signals a
    // change but leaves the same tiles.
    if (query == _searchQuery) {
        return;
    }
    _searchQuery = query;
    // A keystroke removes or brings back only the tiles it changes.
    m_tiles.replaceRows(filteredTables());
    // Sent after the tiles are replaced, so whoever reacts finds them already matching the query.
    Q_EMIT searchQueryChanged();
}

std::vector<RestaurantTableFloor> RestaurantScreenState::filteredTables() const
{
    // A query of blanks only trims to nothing and shows every table.
    const QString query = _searchQuery.trimmed().toLower();
    if (query.isEmpty()) {
        return _tables;
    }
    std::vector<RestaurantTableFloor> found;
    for (const RestaurantTableFloor &table : _tables) {
        if (table.name.toLower().contains(query) || containsQuery(table.cardNumber, query)
            || containsQuery(table.cardUid, query)) {
            found.push_back(table);
        }
    }
    return found;
}

void RestaurantScreenState::loadTables()
{
    loadTablesTask();
}

QCoro::Task<> RestaurantScreenState::loadTablesTask()
{
    const QPointer<RestaurantScreenState> alive(this);
    // If load 2 starts while load 1 waits, load 1 finds 2 instead of its own 1 at its next check
    // and leaves the floor, the error and the spinner to load 2.
    const quint64 load = ++m_loadsStarted;
    // Still shown, and no load started since: a newer load owns the floor and the spinner.
    const auto current = [&alive, this, load] { return alive && m_loadsStarted == load; };
    _isLoading = true;
    // The old error goes at once, but the old tables stay on the floor while the new ones are
    // fetched.
    _errorMessage.reset();
    Q_EMIT loadingChanged();
    // co_await is not allowed in a catch handler, so the handler only sets this flag and the local
    // copy is read after it.
    bool serverFailed = false;
    try {
        auto asking = _apiService.getRestaurantTables();
        const HttpReply reply = co_await std::move(asking);
        if (!current()) {
            co_return;
        }
        // A reply of the wrong shape is handled like no reply: the throw lands in the catch below
        // and leads to the local copy.
        if (!reply.body.is_object()) {
            throw AppException(QStringLiteral("The tables reply is not an object."));
        }
        // Here the server did answer, so its refusal is shown and the local copy is not consulted.
        // The tables already on the floor stay.
        if (!JsonText::isTrue(jsonMember(reply.body, "success"))) {
            const Json &message = jsonMember(reply.body, "message");
            _errorMessage = message.is_null() ? QStringLiteral("Failed to load tables") : JsonText::text(message);
        } else {
            // Only the sync engine writes the local copy.
            setTables(tablesOf(reply.body), false);
            // Comes after setTables has emptied m_localCopyText, so a serverAnsweredAgain raised
            // by this call would not start a second load.
            m_pos.serverContact().answered();
        }
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("API Tables Error: ") + QString::fromUtf8(error.what())
                           + QStringLiteral(". Falling back to local cache."));
        serverFailed = true;
    }
    // A load overtaken by a newer one skips the local copy; the newer load falls back by itself if
    // it must.
    if (serverFailed && current()) {
        std::vector<RestaurantTableFloor> cached;
        try {
            auto reading = m_pos.loadTablesOffline();
            cached = co_await std::move(reading);
        } catch (const std::exception &error) {
            // An unreadable copy is no copy.
            Diagnostics::print(QStringLiteral("Local tables error: ") + QString::fromUtf8(error.what()));
        }
        if (!current()) {
            co_return;
        }
        // Covers both a copy without tables and one that could not be read. The floor keeps the
        // tables it had, beside the error.
        if (cached.empty()) {
            _errorMessage = QStringLiteral("Server unreachable and no local cache found.");
        } else {
            setTables(std::move(cached), true);
        }
    }
    if (current()) {
        _isLoading = false;
        // Also announces the error and the local copy text, which notify through this same signal;
        // setTables emits nothing itself.
        Q_EMIT loadingChanged();
        // After the tables: the list names them.
        m_queue.reload();
    }
}

QString RestaurantScreenState::tableName(qint64 tableId) const
{
    // Searches all tables, not the filtered tiles, so a search does not take away the names in the
    // order list. Until the tables are loaded, id 7 reads "Table 7".
    const auto table = std::find_if(_tables.begin(), _tables.end(),
                                    [tableId](const RestaurantTableFloor &entry) { return entry.id == tableId; });
    return table != _tables.end() ? table->name : QStringLiteral("Table %1").arg(tableId);
}

void RestaurantScreenState::setTables(std::vector<RestaurantTableFloor> tables, bool fromLocalCopy)
{
    // Must come first: filteredTables() below reads _tables.
    _tables = std::move(tables);
    m_localCopyText = fromLocalCopy ? m_pos.serverContact().localCopyText(QStringLiteral("floor")) : QString();
    m_tiles.setFromLocalCopy(fromLocalCopy);
    m_tiles.replaceRows(filteredTables());
}

void RestaurantScreenState::checkShiftStatusInBackground()
{
    // Never throws.
    m_pos.checkShiftStatus();
}

void RestaurantScreenState::checkStatus()
{
    // Never throws.
    m_pos.checkShiftStatus();
}

void RestaurantScreenState::sync()
{
    syncTask();
}

QCoro::Task<> RestaurantScreenState::syncTask()
{
    const QPointer<RestaurantScreenState> alive(this);
    Q_EMIT notice(QStringLiteral("Starting Background Sync..."), 2000, QColor());
    // The sync reports nothing and never throws; the notice says complete whatever it did.
    auto syncing = m_pos.forceSync();
    co_await std::move(syncing);
    if (!alive) {
        co_return;
    }
    Q_EMIT notice(QStringLiteral("Sync Complete"), 4000, Theme::success());
    // Orders replayed during the sync may have started a load of their own; this one is then
    // simply the newer, and wins.
    auto loading = loadTablesTask();
    co_await std::move(loading);
}

void RestaurantScreenState::scanNfcSearch()
{
    scanNfcSearchTask();
}

QCoro::Task<> RestaurantScreenState::scanNfcSearchTask()
{
    // A second tap while the reader still waits does nothing. No wait lies between this test and
    // setting the flag, so two scans cannot both pass.
    if (_isScanning) {
        co_return;
    }
    const QPointer<RestaurantScreenState> alive(this);
    _isScanning = true;
    Q_EMIT scanningChanged();
    try {
        auto reading = m_hardware.readNfc();
        const std::optional<QString> identifier = co_await std::move(reading);
        // A read that gives nothing, or an empty identifier, leaves the current search alone.
        if (alive && identifier && !identifier->isEmpty()) {
            showScanned(*identifier);
        }
    } catch (const std::exception &error) {
        if (alive) {
            Q_EMIT notice(QStringLiteral("NFC Search Error: ") + QString::fromUtf8(error.what()), 4000, QColor());
        }
    }
    // Reached after success and failure alike. If the flag stayed set, every later scan would
    // return at the guard above.
    if (alive) {
        _isScanning = false;
        Q_EMIT scanningChanged();
    }
}

void RestaurantScreenState::handleKeyEvent(bool isRepeat, bool isEnter, const QString &character)
{
    // The wedge gathers the keys and hands back a text only when it takes them for a finished
    // scan. Until then the search stays as it is.
    if (const std::optional<QString> scanned = m_cardWedge.key(isRepeat, isEnter, character)) {
        showScanned(*scanned);
    }
}

void RestaurantScreenState::showScanned(const QString &identifier)
{
    // Takes the same way as typed text, so it also replaces what was typed. Scanning the same card
    // twice leaves the tiles alone, but the notice appears again.
    setSearchQuery(identifier);
    Q_EMIT notice(QStringLiteral("NFC Scanned: ") + identifier, 4000, QColor());
}

void RestaurantScreenState::toggleCustomerDisplay()
{
    // Never throws.
    m_display.toggleCustomerDisplay();
}

void RestaurantScreenState::forceCustomerDisplayMove()
{
    Q_EMIT notice(QStringLiteral("Forcing Customer Display Move/Fullscreen..."), 4000, QColor());
    m_display.manualMoveToSecondary();
}

void RestaurantScreenState::openTable(qint64 tableId, const QString &tableName)
{
    // The constructor's popped handler compares with this same TableRoute; pushing another route
    // would leave the floor without its reload when the table closes.
    m_navigator.push(QLatin1String(TableRoute),
                     {{QStringLiteral("tableId"), tableId}, {QStringLiteral("tableName"), tableName}});
}
