// The cashier's bill actions of the table order screen: settle, receipt reprint, split, merge
// and transfer. Online only: nothing of them is queued.

#include "app/navigator.h"
#include "core/errors.h"
#include "core/money.h"
#include "providers/pos_provider.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "services/api_service.h"
#include "services/database_helper.h"

#include <QPointer>

#include <algorithm>

namespace {

// Compared with the navigator's current route before a pop, so it must match the route this screen
// is opened under.
const QString kTableRoute = QStringLiteral("/restaurant/table");

// A failure without any reply (a time-out, a dropped connection): the server may have done it.
bool outcomeUnknown(const std::exception &error)
{
    // Any other exception type gives a null pointer here and so false: the AppException thrown for
    // a refused reply counts as a known outcome.
    const auto *http = dynamic_cast<const HttpError *>(&error);
    return http && !http->status();
}

// The first failed result's reason, if any payload did not print.
std::optional<QString> printFailure(const std::vector<LocalKitchenPrintResult> &results)
{
    // Only the first failure is reported, even if several payloads failed; an empty result list
    // counts as no failure.
    const auto failed = std::find_if(results.begin(), results.end(),
                                     [](const LocalKitchenPrintResult &result) { return !result.success; });
    if (failed == results.end()) {
        return std::nullopt;
    }
    return failed->error.value_or(QStringLiteral("Printer %1 did not take the receipt.").arg(failed->department));
}

} // namespace

void RestaurantTableScreenState::chooseCashierAction(const QString &action)
{
    // Each action is started without waiting for its end, so this returns at the action's first
    // wait. An unknown name does nothing.
    if (action == QLatin1String("settle")) {
        _settleBill();
    } else if (action == QLatin1String("print_receipt")) {
        _printReceipt();
    } else if (action == QLatin1String("split")) {
        _splitBill();
    } else if (action == QLatin1String("merge")) {
        _mergeWithTable();
    } else if (action == QLatin1String("transfer")) {
        _transferToTable();
    }
}

QCoro::Task<> RestaurantTableScreenState::_settleBill()
{
    // The steps are passed as a member pointer, not as a running task, so that runBillAction can
    // refuse before any of them has run.
    auto running = runBillAction(&RestaurantTableScreenState::settleSteps);
    co_await std::move(running);
}

QCoro::Task<> RestaurantTableScreenState::_printReceipt()
{
    auto running = runBillAction(&RestaurantTableScreenState::printReceiptSteps);
    co_await std::move(running);
}

QCoro::Task<> RestaurantTableScreenState::_splitBill()
{
    auto running = runBillAction(&RestaurantTableScreenState::splitSteps);
    co_await std::move(running);
}

QCoro::Task<> RestaurantTableScreenState::_mergeWithTable()
{
    auto running = runBillAction(&RestaurantTableScreenState::mergeSteps);
    co_await std::move(running);
}

QCoro::Task<> RestaurantTableScreenState::_transferToTable()
{
    auto running = runBillAction(&RestaurantTableScreenState::transferSteps);
    co_await std::move(running);
}

QCoro::Task<> RestaurantTableScreenState::runBillAction(QCoro::Task<> (RestaurantTableScreenState::*steps)())
{
    // A press during a running action is dropped, not kept for later.
    if (isBusy()) {
        co_return;
    }
    const QPointer<RestaurantTableScreenState> alive(this);
    // Held from the first step to the last, dialogs included: a second press never settles
    // or moves twice.
    setProcessing(true);
    // The steps have to handle their own failures: an exception leaving them would skip the reset
    // below and keep the screen marked as processing.
    auto running = (this->*steps)();
    co_await std::move(running);
    // The screen may have been destroyed during the wait; its members are touched only while the
    // pointer still holds it.
    if (alive) {
        setProcessing(false);
    }
}

void RestaurantTableScreenState::setProcessing(bool processing)
{
    _isProcessing = processing;
    Q_EMIT processingChanged();
}

QCoro::Task<bool> RestaurantTableScreenState::awaitAnswer(AwaitedDialogState *dialog)
{
    // False tells the caller that the screen is gone, and with it the dialog, which the callers
    // here create as its child. Neither may be touched then, not even to delete the dialog.
    const QPointer<RestaurantTableScreenState> alive(this);
    auto answering = dialog->finished();
    co_await std::move(answering);
    co_return bool(alive);
}

void RestaurantTableScreenState::closeScreen()
{
    // The user may have moved on while a reply was awaited; a pop without this test would close
    // whatever screen is now on top.
    if (m_navigator.currentRoute() == kTableRoute) {
        m_navigator.pop();
    }
}

QCoro::Task<bool> RestaurantTableScreenState::_saveBeforeBillAction(QString failureText)
{
    // Brings the server up to date before a bill is settled, split, merged or transferred. True
    // means the earlier queue was delivered and no unsent line is left out; on false the caller
    // must stop, and the reason has been shown if the screen still exists.
    const QPointer<RestaurantTableScreenState> alive(this);
    PosProvider &pos = m_pos;
    ApiService &api = _apiService;
    const qint64 table = m_tableId;
    // Lines and card are copied before the first wait, so what is saved is the order as it stood
    // when the action began.
    const std::vector<WaiterCartItem> lines = unsentLines();
    const std::optional<QString> card = cardNumber();
    QString failure;
    try {
        // Queued lines replayed after a settlement or a move would land on the wrong bill.
        auto pushing = pos.pushRestaurantOrdersFor(table);
        const bool earlierDelivered = co_await std::move(pushing);
        if (!alive) {
            co_return false;
        }
        // Not delivered is no exception but a plain false, so it gets its own message instead of
        // the "Auto-save failed" one.
        if (!earlierDelivered) {
            show(QStringLiteral("Orders of this table are still queued for the server. Try again once they are sent."));
            co_return false;
        }
        // Nothing unsent means nothing to save, so the reload is skipped as well.
        if (lines.empty()) {
            co_return true;
        }
        // The key is made anew for each call, which lets the server tell this save from an earlier
        // one.
        auto saving = api.saveRestaurantOrder(table, WaiterCartItem::toOrderLines(lines), card,
                                              DatabaseHelper::newIdempotencyKey() + QStringLiteral(":save"));
        const HttpReply saved = co_await std::move(saving);
        // Thrown even if the screen has closed meanwhile: the handler's message is shown only
        // after a check that it still exists.
        if (!saved.succeeded()) {
            throw AppException(saved.messageOr(failureText));
        }
        if (!alive) {
            co_return false;
        }
        // The reload replaces the local lines with the server's, whose invoice item ids the split
        // needs. It also returns false when a newer load took over, and then the action stops too.
        auto loading = _loadTableData();
        const bool loaded = co_await std::move(loading);
        if (!loaded) {
            throw AppException(QStringLiteral("The saved order could not be loaded again."));
        }
        co_return true;
    } catch (const std::exception &error) {
        failure = Errors::userText(error);
    }
    if (alive) {
        show(QStringLiteral("Auto-save failed: ") + failure);
    }
    co_return false;
}

QCoro::Task<> RestaurantTableScreenState::settleSteps()
{
    // Runs in a fixed order: save, ask for payment, check out, reload, print, close. Everything up
    // to the payment dialog can be abandoned without the bill being settled.
    if (!_hasActiveOrder()) {
        show(QStringLiteral("No active order to settle."));
        co_return;
    }
    const QPointer<RestaurantTableScreenState> alive(this);
    auto saving = _saveBeforeBillAction(QStringLiteral("Failed to auto-save order before settlement"));
    const bool saved = co_await std::move(saving);
    if (!alive || !saved) {
        co_return;
    }

    // The total is read after the save and its reload, so the dialog asks for what the server now
    // holds. The screen is the dialog's parent and deletes it if it closes first.
    auto *dialog = new SettleDialogState(_orderTotal(), this);
    // Repeats the dialog's figures on the customer display each time they change. The connection
    // ends with the dialog or the screen, whichever goes first, so the captured pointers are not
    // used after that.
    const auto mirror = [this, dialog] {
        const SaleFigures &figures = dialog->figures();
        _syncDisplay(toRinggit(figures.discount), toRinggit(figures.grandTotal), toRinggit(figures.tendered),
                     toRinggit(figures.change));
    };
    connect(dialog, &SettleDialogState::figuresChanged, this, mirror);
    // Called once by hand, as the signal reports only later changes and the opening figures would
    // otherwise not be shown.
    mirror();
    Q_EMIT settleRequested(dialog);
    auto answering = awaitAnswer(dialog);
    const bool shown = co_await std::move(answering);
    if (!shown) {
        co_return;
    }
    // Both values are copied out before deleteLater, since the waits below return to the event
    // loop, which then deletes the dialog.
    const bool settling = dialog->isSettled();
    const Json settlement = dialog->settlement();
    dialog->deleteLater();
    if (!settling) {
        co_return;
    }

    // A share of the printer service, so that it outlives a screen closed in the middle of
    // printing.
    const std::shared_ptr<LocalKitchenPrinterService> printer = _printerService;
    // C++ does not allow co_await inside a catch handler, so the handler only sets this flag and
    // the reload follows after it.
    bool outcomeLost = false;
    try {
        auto checkingOut = _apiService.checkoutRestaurantTable(m_tableId, settlement);
        const HttpReply reply = co_await std::move(checkingOut);
        // A refusal is an answer: it ends in the handler with the flag still false, so there is no
        // reload and the screen stays open for another try.
        if (!reply.succeeded()) {
            throw AppException(reply.messageOr(QStringLiteral("Failed to settle bill")));
        }
        if (!alive) {
            co_return;
        }
        show(reply.messageOr(QStringLiteral("Bill settled.")));
        // The result is ignored on purpose of the flow: the bill is settled whether or not the
        // table could be read again.
        auto loading = _loadTableData();
        co_await std::move(loading);
        if (!alive) {
            co_return;
        }
        _syncDisplay();
        // Refers into the reply, which lives in this coroutine until it ends. A settlement without
        // a receipt payload skips the printing and closes the screen.
        const Json &receipt = jsonMember(reply.body, "receipt_payload");
        if (!receipt.is_null()) {
            auto printing = printer->printPayloads(Json::array({receipt}));
            const std::vector<LocalKitchenPrintResult> results = co_await std::move(printing);
            if (!alive) {
                co_return;
            }
            // Settled all the same; the cashier must know there is no receipt to hand over.
            if (const std::optional<QString> failure = printFailure(results)) {
                show(QStringLiteral("Bill settled, but the receipt did not print: ") + *failure);
            }
        }
        // Also reached when the receipt failed to print, as a retry here would mean settling
        // again.
        closeScreen();
        co_return;
    } catch (const std::exception &error) {
        if (alive) {
            show(Errors::userText(error));
            outcomeLost = outcomeUnknown(error);
        }
    }
    // The server may have settled before its reply was lost: Settle is offered again only for
    // what the server now holds.
    if (alive && outcomeLost) {
        auto loading = _loadTableData();
        co_await std::move(loading);
    }
}

QCoro::Task<> RestaurantTableScreenState::printReceiptSteps()
{
    // Saves and reloads nothing: the receipt is built from the server's reply alone, and the order
    // on the screen stays as it is.
    const QPointer<RestaurantTableScreenState> alive(this);
    const std::shared_ptr<LocalKitchenPrinterService> printer = _printerService;
    try {
        auto asking = _apiService.getReceiptPayload(m_tableId);
        const HttpReply reply = co_await std::move(asking);
        const Json &receipt = jsonMember(reply.body, "receipt_payload");
        if (!reply.succeeded() || receipt.is_null()) {
            if (alive) {
                show(QStringLiteral("Failed to get receipt payload."));
            }
            co_return;
        }
        // There is no check for the screen before this: the shared printer service lives on, so a
        // receipt already fetched still prints after the screen closes. Only the notices need the
        // screen.
        auto printing = printer->printPayloads(Json::array({receipt}));
        const std::vector<LocalKitchenPrintResult> results = co_await std::move(printing);
        if (alive) {
            const std::optional<QString> failure = printFailure(results);
            show(failure ? QStringLiteral("Print failed: ") + *failure : QStringLiteral("Printing receipt..."));
        }
    } catch (const std::exception &error) {
        if (alive) {
            show(QStringLiteral("Print failed: ") + Errors::userText(error));
        }
    }
}

QCoro::Task<std::optional<RestaurantTableLite>> RestaurantTableScreenState::_pickTargetTable(QString title)
{
    std::vector<RestaurantTableLite> candidates;
    // This table is left out because it is the source of the move. Tables are not filtered by
    // whether they are occupied.
    std::copy_if(_floorTables.begin(), _floorTables.end(), std::back_inserter(candidates),
                 [this](const RestaurantTableLite &table) { return table.id != m_tableId; });
    if (candidates.empty()) {
        show(QStringLiteral("No other table available."));
        co_return std::nullopt;
    }
    // The title is taken by value throughout these coroutines: a reference to the caller's
    // temporary text would dangle after the first wait.
    auto *dialog = new TargetTableDialogState(std::move(title), std::move(candidates), this);
    Q_EMIT targetTableRequested(dialog);
    auto answering = awaitAnswer(dialog);
    const bool shown = co_await std::move(answering);
    if (!shown) {
        co_return std::nullopt;
    }
    // Copied before the dialog is deleted; closing it without a choice passes on as no table.
    const std::optional<RestaurantTableLite> chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

QCoro::Task<std::optional<RestaurantTableLite>> RestaurantTableScreenState::pickTargetAndSave(QString title,
                                                                                              QString saveFailureText)
{
    // The table is asked for first, so cancelling the choice sends nothing to the server. A table
    // is returned only when the save went through as well.
    const QPointer<RestaurantTableScreenState> alive(this);
    auto picking = _pickTargetTable(std::move(title));
    const std::optional<RestaurantTableLite> target = co_await std::move(picking);
    if (!alive || !target) {
        co_return std::nullopt;
    }
    auto saving = _saveBeforeBillAction(std::move(saveFailureText));
    const bool saved = co_await std::move(saving);
    if (!alive || !saved) {
        co_return std::nullopt;
    }
    co_return target;
}

QCoro::Task<bool> RestaurantTableScreenState::sendMove(QCoro::Task<HttpReply> request, QString refusalText,
                                                       QString successText)
{
    // Takes a request already made, which lets split, merge and transfer share the handling of
    // refusals and messages. True needs both the server's success and a screen that still exists,
    // so the caller may go on with its members.
    const QPointer<RestaurantTableScreenState> alive(this);
    try {
        const HttpReply reply = co_await std::move(request);
        if (!reply.succeeded()) {
            throw AppException(reply.messageOr(refusalText));
        }
        if (!alive) {
            co_return false;
        }
        show(reply.messageOr(successText));
        co_return true;
    } catch (const std::exception &error) {
        if (alive) {
            show(Errors::userText(error));
        }
    }
    co_return false;
}

QCoro::Task<> RestaurantTableScreenState::splitSteps()
{
    const QString nothingToSplit = QStringLiteral("No saved order items available to split.");
    // Tested before any dialog opens; the stricter test for saved lines has to wait until the
    // order has been saved and reloaded.
    if (_cart.empty()) {
        show(nothingToSplit);
        co_return;
    }
    const QPointer<RestaurantTableScreenState> alive(this);
    auto preparing = pickTargetAndSave(QStringLiteral("Split Bill To Table"),
                                       QStringLiteral("Failed to save the order before splitting"));
    const std::optional<RestaurantTableLite> target = co_await std::move(preparing);
    if (!alive || !target) {
        co_return;
    }
    // Only a line with an invoice item id is known to the server and can be moved. Of three lines
    // where one has no id, the dialog gets two.
    std::vector<WaiterCartItem> savedLines;
    std::copy_if(_cart.begin(), _cart.end(), std::back_inserter(savedLines),
                 [](const WaiterCartItem &line) { return line.invoiceItemId.has_value(); });
    if (savedLines.empty()) {
        show(nothingToSplit);
        co_return;
    }
    auto *dialog = new SplitDialogState(target->name, std::move(savedLines), this);
    Q_EMIT splitRequested(dialog);
    auto answering = awaitAnswer(dialog);
    const bool shown = co_await std::move(answering);
    if (!shown) {
        co_return;
    }
    // The answer and the items are read together before the dialog goes; the items are used only
    // if the split was confirmed.
    const bool splitting = dialog->isSplit();
    Json split = Json::object();
    split["target_table_id"] = target->id;
    split["items"] = dialog->items();
    dialog->deleteLater();
    if (!splitting) {
        co_return;
    }
    // Confirming with no quantity chosen gives an empty list, which is stopped here instead of
    // being sent.
    if (split["items"].empty()) {
        show(QStringLiteral("Select at least one item quantity to split."));
        co_return;
    }
    // The source table goes as an argument, so the body names only the target and the items. The
    // body stays in this coroutine until the request has ended.
    auto sending = sendMove(_apiService.splitRestaurantBill(m_tableId, split), QStringLiteral("Split failed"),
                            QStringLiteral("Bill split completed."));
    const bool moved = co_await std::move(sending);
    // A failed move has already been reported by sendMove, so nothing is reloaded for it.
    if (alive && moved) {
        auto loading = _loadTableData();
        co_await std::move(loading);
    }
}

QCoro::Task<> RestaurantTableScreenState::mergeSteps()
{
    // The values are matched to TableMove by position, so two texts swapped here would still
    // compile. The last one, false, keeps the screen open.
    auto moving = moveTableSteps({QStringLiteral("Merge With Table"), QStringLiteral("Failed to save the order before merging"),
                                  &ApiService::mergeRestaurantTables, QStringLiteral("Merge failed"),
                                  QStringLiteral("Tables merged."), false});
    co_await std::move(moving);
}

QCoro::Task<> RestaurantTableScreenState::transferSteps()
{
    // Same path as a merge but for the texts, the request and the final true, which closes the
    // screen.
    auto moving = moveTableSteps({QStringLiteral("Transfer To Table"),
                                  QStringLiteral("Failed to save the order before transferring"),
                                  &ApiService::transferRestaurantTable, QStringLiteral("Transfer failed"),
                                  QStringLiteral("Table transferred."), true});
    co_await std::move(moving);
}

QCoro::Task<> RestaurantTableScreenState::moveTableSteps(TableMove move)
{
    const QPointer<RestaurantTableScreenState> alive(this);
    // The request is made only after this returns, so the server moves an order that already
    // includes the lines entered here.
    auto preparing = pickTargetAndSave(move.title, move.saveFailureText);
    const std::optional<RestaurantTableLite> target = co_await std::move(preparing);
    if (!alive || !target) {
        co_return;
    }
    // Through a local reference: after a resume, GCC 12's vptr check of a member-pointer call on
    // a member reads the caller's stale `this`.
    ApiService &api = _apiService;
    auto request = (api.*move.send)(moveBody(*target));
    auto sending = sendMove(std::move(request), move.refusalText, move.successText);
    const bool moved = co_await std::move(sending);
    if (!alive || !moved) {
        co_return;
    }
    // A merged table keeps its screen with the joined order; a transferred one has none left.
    if (move.closesScreen) {
        closeScreen();
    } else {
        auto loading = _loadTableData();
        co_await std::move(loading);
    }
}

Json RestaurantTableScreenState::moveBody(const RestaurantTableLite &target) const
{
    // Moving table 4 onto table 7 gives source_table_id 4 and target_table_id 7; reversed, the
    // wrong table would be emptied.
    Json body = Json::object();
    body["source_table_id"] = m_tableId;
    body["target_table_id"] = target.id;
    return body;
}
