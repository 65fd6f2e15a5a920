// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/table_bill_actions.h"

#include "core/errors.h"
#include "core/money.h"
#include "navigation/navigator.h"
#include "providers/pos_provider.h"
#include "screens/table/table_busy_gate.h"
#include "screens/table/table_kitchen_dispatch.h"
#include "screens/table/table_order.h"
#include "screens/table/table_session.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/local_kitchen_printer_service.h"
#include "services/restaurant_order_queue.h"
#include "services/table_order_saving.h"

#include <QPointer>

#include <algorithm>

namespace {

// Runs the cashier's actions on one table's bill: settle, print a receipt, split, merge and
// transfer. They all end up in runBillAction, which holds the shared gate while the matching steps
// run; settle first asks about unsent lines outside it. Settling and moving go through
// saveBeforeBillAction, so that the version, total and line ids they use come from a fresh reload.
// The screen may close during any wait, so a QPointer taken beforehand tells whether members may
// still be touched. Refusals and failures reach the cashier as notices.
const QString kTableRoute = QStringLiteral("/restaurant/table");

// A failure without any reply (a time-out, a dropped connection): the server may have done it.
bool outcomeUnknown(const std::exception &error)
{
    // Only an HttpError without a status counts. A reply with status 409 is a known refusal and
    // gives false, and any other exception type makes the cast null, which gives false as well.
    const auto *http = dynamic_cast<const HttpError *>(&error);
    return http && !http->status();
}

// The first failed result's reason, if any payload did not print.
std::optional<QString> printFailure(const std::vector<LocalKitchenPrintResult> &results)
{
    // Only the first failure is named, even when several payloads failed. An empty result list
    // counts as no failure.
    const auto failed = std::find_if(results.begin(), results.end(),
                                     [](const LocalKitchenPrintResult &result) { return !result.success; });
    if (failed == results.end()) {
        return std::nullopt;
    }
    // The printer's own error text is preferred; without one, the department tells staff which
    // printer to look at.
    return failed->error.value_or(QStringLiteral("Printer %1 did not take the receipt.").arg(failed->department));
}

} // namespace

// The navigator and the kitchen hand-over are held by reference, so both must outlive this object.
TableBillActions::TableBillActions(TableParts parts, Navigator &navigator, TableKitchenDispatch &kitchen,
                                   QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_navigator(navigator)
    , m_kitchen(kitchen)
{
}

// The view's way in by name. The returned tasks are dropped on purpose: a QCoro task starts at
// once and runs on without its handle. An action name that matches none of these does nothing.
void TableBillActions::choose(const QString &action)
{
    if (action == QLatin1String("settle")) {
        settle();
    } else if (action == QLatin1String("print_receipt")) {
        printReceipt();
    } else if (action == QLatin1String("split")) {
        split();
    } else if (action == QLatin1String("merge")) {
        merge();
    } else if (action == QLatin1String("transfer")) {
        transfer();
    }
}

// Two stages: the question about unsent lines, then the settlement under the gate. The gate is
// free between them, so runBillAction checks it again, and a settlement is dropped if something
// else took it meanwhile.
QCoro::Task<> TableBillActions::settle()
{
    if (m_parts.gate.isBusy()) {
        co_return;
    }
    const QPointer<TableBillActions> alive(this);
    // Asked outside the bill action's gate: the kitchen send takes the gate itself.
    auto asking = settleUnsent();
    const bool settling = co_await std::move(asking);
    if (!alive || !settling) {
        co_return;
    }
    auto running = runBillAction(&TableBillActions::settleSteps);
    co_await std::move(running);
}

// Answers whether to go on to the settlement. With no never-sent lines it says yes without asking.
QCoro::Task<bool> TableBillActions::settleUnsent()
{
    const int unsent = m_parts.order.neverSentCount();
    if (unsent == 0) {
        co_return true;
    }
    const QPointer<TableBillActions> alive(this);
    auto *dialog = new UnsentLinesDialogState(unsent, this);
    Q_EMIT unsentLinesRequested(dialog);
    auto answering = awaitAnswer(dialog);
    const bool shown = co_await std::move(answering);
    if (!shown) {
        co_return false;
    }
    const std::optional<UnsentLinesDialogState::Choice> choice = dialog->choice();
    dialog->deleteLater();
    // Three outcomes meet here. Closing the dialog leaves no choice, so has_value() is false and
    // settling stops; a choice other than SendAndSettle goes on without sending; SendAndSettle
    // continues below, where the count must have dropped to 0. If 3 lines were unsent and 1 still
    // is after the send, the bill is not settled.
    if (choice != UnsentLinesDialogState::Choice::SendAndSettle) {
        co_return choice.has_value();
    }
    auto sending = m_kitchen.sendToKitchen();
    co_await std::move(sending);
    // A send that did not go through (cancelled at the printer, refused) said why; what is
    // still uncooked is not billed behind the cashier's back.
    co_return alive && m_parts.order.neverSentCount() == 0;
}

QCoro::Task<> TableBillActions::printReceipt()
{
    auto running = runBillAction(&TableBillActions::printReceiptSteps);
    co_await std::move(running);
}

QCoro::Task<> TableBillActions::split()
{
    auto running = runBillAction(&TableBillActions::splitSteps);
    co_await std::move(running);
}

QCoro::Task<> TableBillActions::merge()
{
    auto running = runBillAction(&TableBillActions::mergeSteps);
    co_await std::move(running);
}

QCoro::Task<> TableBillActions::transfer()
{
    auto running = runBillAction(&TableBillActions::transferSteps);
    co_await std::move(running);
}

// Takes the steps as a member pointer so that the gate is taken and released in one place. A press
// while the gate is busy is dropped silently, not queued.
QCoro::Task<> TableBillActions::runBillAction(QCoro::Task<> (TableBillActions::*steps)())
{
    if (m_parts.gate.isBusy()) {
        co_return;
    }
    const QPointer<TableBillActions> alive(this);
    // Held from the first step to the last, dialogs included: a second press never settles
    // or moves twice.
    m_parts.gate.setProcessing(true);
    auto running = (this->*steps)();
    co_await std::move(running);
    // The steps may have closed the screen, and the gate is reached through this object, so it is
    // released only if the object still exists.
    if (alive) {
        m_parts.gate.setProcessing(false);
    }
}

// False means this object is gone, not that the cashier cancelled. The callers' dialogs are its
// children and are destroyed with it, so after false the dialog pointer must not be touched.
// Whether the dialog was confirmed or dismissed is read from the dialog itself.
QCoro::Task<bool> TableBillActions::awaitAnswer(AwaitedDialogState *dialog)
{
    const QPointer<TableBillActions> alive(this);
    auto answering = dialog->finished();
    co_await std::move(answering);
    co_return bool(alive);
}

// The cashier may have moved to another screen during a wait; popping without this check would
// close that one instead.
void TableBillActions::closeScreen()
{
    if (m_navigator.currentRoute() == kTableRoute) {
        m_navigator.pop();
    }
}

// Brings server and screen into step before a bill is settled or moved, in a fixed order: deliver
// the table's queued orders, save the unsent lines, reload. True only when all of it went through
// and the screen is still there. failureText is used when the server refuses the save without a
// message of its own.
QCoro::Task<bool> TableBillActions::saveBeforeBillAction(QString failureText)
{
    const QPointer<TableBillActions> alive(this);
    RestaurantOrderQueue &restaurantQueue = m_parts.queue;
    ApiService &api = m_parts.api;
    const qint64 table = m_parts.table.tableId();
    // Taken before the first wait and used twice: as the lines sent and as the lines marked held
    // afterwards. Both must be the same list, not the order as it stands when the reply comes.
    const std::vector<WaiterCartItem> handed = m_parts.order.unsentLines();
    TableOrderSave order{table,
                         m_parts.order.loadedUnsentLines(),
                         handed,
                         m_parts.table.cardNumber(),
                         DatabaseHelper::newIdempotencyKey(),
                         m_parts.order.version()};
    // Filled in the handler and shown after it, once the screen is known to exist; empty means
    // nothing failed.
    QString failure;
    try {
        // Queued lines replayed after a settlement or a move would land on the wrong bill.
        auto pushing = restaurantQueue.deliverFor(table);
        const bool earlierDelivered = co_await std::move(pushing);
        if (!alive) {
            co_return false;
        }
        if (!earlierDelivered) {
            Q_EMIT notice(
                QStringLiteral("Orders of this table are still queued for the server. Try again once they are sent."));
            co_return false;
        }
        // With nothing unsent the save is skipped, but the reload below still runs.
        if (!order.lines.empty()) {
            // Merged onto what another terminal saved meanwhile; the reload below shows it all.
            auto saving = TableOrderSaving::save(api, order);
            const TableOrderSaving::Saved saved = co_await std::move(saving);
            // Thrown so that a refusal takes the same path as a connection failure and ends in the
            // one "Auto-save failed" notice.
            if (!saved.reply.succeeded()) {
                throw AppException(saved.reply.messageOr(failureText));
            }
            // Marked before the reload, because the reload can fail although the save has already
            // gone through.
            if (alive) {
                m_parts.order.markHeld(handed);
            }
        }
    } catch (const std::exception &error) {
        failure = Errors::userText(error);
    }
    if (!alive) {
        co_return false;
    }
    if (!failure.isEmpty()) {
        Q_EMIT notice(QStringLiteral("Auto-save failed: ") + failure);
        co_return false;
    }
    // Always, saved or not: another terminal may have changed the table since this screen
    // read it, and the dialog's total and line ids must be the server's.
    auto loading = m_parts.table.reload();
    const bool loaded = co_await std::move(loading);
    if (!alive) {
        co_return false;
    }
    // The lines may be saved by now, yet the action still stops: without a fresh read its total
    // and version could be out of date.
    if (!loaded) {
        Q_EMIT notice(QStringLiteral("The table could not be read from the server. Try again."));
    }
    co_return loaded;
}

// Saves and reloads, asks for payment, checks out, then reloads, prints the receipt and closes the
// screen. Once the server has accepted the checkout, a failed print no longer undoes anything; it
// only changes the notice.
QCoro::Task<> TableBillActions::settleSteps()
{
    if (!m_parts.order.isActive()) {
        Q_EMIT notice(QStringLiteral("No active order to settle."));
        co_return;
    }
    const QPointer<TableBillActions> alive(this);
    auto saving = saveBeforeBillAction(QStringLiteral("Failed to auto-save order before settlement"));
    const bool saved = co_await std::move(saving);
    if (!alive || !saved) {
        co_return;
    }
    // Settled on another terminal since this screen read it.
    if (!m_parts.order.isActive()) {
        Q_EMIT notice(QStringLiteral("No active order to settle."));
        co_return;
    }

    // Created only after the reload, so the total offered for payment is the one just read from
    // the server.
    auto *dialog = new SettleDialogState(m_parts.order.total(), this);
    const auto mirror = [this, dialog] {
        m_parts.order.showOnDisplay(dialog->figures());
    };
    connect(dialog, &SettleDialogState::figuresChanged, this, mirror);
    // The signal reports later changes only, so the opening figures are put on the customer
    // display by hand.
    mirror();
    Q_EMIT settleRequested(dialog);
    auto answering = awaitAnswer(dialog);
    const bool shown = co_await std::move(answering);
    if (!shown) {
        co_return;
    }
    const bool settling = dialog->isSettled();
    // Copied out along with the request body, because deleteLater destroys the dialog at a later
    // turn of the event loop, while the figures are still needed after the checkout for the change
    // and the paid display.
    const SettleFigures figures = dialog->figures();
    Json settlement = dialog->settlement();
    dialog->deleteLater();
    // Named to a server that keeps line keys: a bill moved or settled meanwhile is refused.
    if (m_parts.order.keepsLineKeys() && m_parts.order.invoiceId()) {
        settlement["invoice_id"] = *m_parts.order.invoiceId();
    }
    if (!settling) {
        co_return;
    }

    // A shared handle of its own keeps the printer service alive if the screen closes while the
    // receipt prints.
    const std::shared_ptr<LocalKitchenPrinterService> printer = m_parts.printer;
    // Carries the finding out of the handler, since C++ does not allow co_await inside a catch
    // block and the reload has to wait.
    bool outcomeLost = false;
    try {
        // The version last loaded goes along with the request; an empty byte array stands for
        // having none.
        auto checkingOut =
            m_parts.api.checkoutRestaurantTable(m_parts.table.tableId(), settlement, m_parts.order.version().value_or(QByteArray()));
        const HttpReply reply = co_await std::move(checkingOut);
        if (!reply.succeeded()) {
            throw AppException(reply.messageOr(QStringLiteral("Failed to settle bill")));
        }
        if (!alive) {
            co_return;
        }
        Q_EMIT tableFreed();
        const QString settled = reply.messageOr(QStringLiteral("Bill settled."));
        Q_EMIT notice(settled);
        Q_EMIT paid(settled, formatMoney(toRinggit(figures.change)));
        // The result is ignored: the payment is already taken, so a failed reload must not keep
        // the receipt from printing.
        auto loading = m_parts.table.reload();
        co_await std::move(loading);
        if (!alive) {
            co_return;
        }
        m_parts.order.showPaidOnDisplay(figures);
        const Json &receipt = jsonMember(reply.body, "receipt_payload");
        // Without a receipt payload, printing is skipped and the screen simply closes.
        if (!receipt.is_null()) {
            auto printing = printer->printPayloads(Json::array({receipt}));
            const std::vector<LocalKitchenPrintResult> results = co_await std::move(printing);
            if (!alive) {
                co_return;
            }
            // Settled all the same; the cashier must know there is no receipt to hand over.
            if (const std::optional<QString> failure = printFailure(results)) {
                Q_EMIT notice(QStringLiteral("Bill settled, but the receipt did not print: ") + *failure);
            } else if (const std::optional<QString> paperLow = paperLowNotice(results)) {
                // Low paper is mentioned only when the receipt did print; a failure takes
                // precedence.
                Q_EMIT notice(*paperLow);
            }
        }
        closeScreen();
        co_return;
    } catch (const std::exception &error) {
        if (alive) {
            Q_EMIT notice(Errors::userText(error));
            // A refusal such as "already settled" arrives as a reply and leaves this false; a
            // time-out sets it, and the table is read again below.
            outcomeLost = outcomeUnknown(error);
        }
    }
    // The server may have settled before its reply was lost: Settle is offered again only for
    // what the server now holds.
    if (alive && outcomeLost) {
        auto loading = m_parts.table.reload();
        co_await std::move(loading);
    }
}

// Prints the receipt as the server returns it. Unlike settling and moving, it does not save first,
// so this screen's unsent lines are not sent beforehand.
QCoro::Task<> TableBillActions::printReceiptSteps()
{
    const QPointer<TableBillActions> alive(this);
    const std::shared_ptr<LocalKitchenPrinterService> printer = m_parts.printer;
    try {
        auto asking = m_parts.api.getReceiptPayload(m_parts.table.tableId());
        const HttpReply reply = co_await std::move(asking);
        const Json &receipt = jsonMember(reply.body, "receipt_payload");
        if (!reply.succeeded() || receipt.is_null()) {
            if (alive) {
                Q_EMIT notice(QStringLiteral("Failed to get receipt payload."));
            }
            co_return;
        }
        // Printing goes ahead even if the screen has closed since the request; only the notices
        // depend on it.
        auto printing = printer->printPayloads(Json::array({receipt}));
        const std::vector<LocalKitchenPrintResult> results = co_await std::move(printing);
        if (alive) {
            const std::optional<QString> failure = printFailure(results);
            const std::optional<QString> paperLow = paperLowNotice(results);
            Q_EMIT notice(failure      ? QStringLiteral("Print failed: ") + *failure
                          : paperLow ? QStringLiteral("Printing receipt... ") + *paperLow
                                     : QStringLiteral("Printing receipt..."));
        }
    } catch (const std::exception &error) {
        if (alive) {
            Q_EMIT notice(QStringLiteral("Print failed: ") + Errors::userText(error));
        }
    }
}

// Gives nothing when there is no other table, when the cashier picks none or when the screen
// closes. With tables 1, 2 and 3 on the floor and this one being 2, the dialog offers 1 and 3. The
// candidates are copies, so a reload that replaces the floor list cannot disturb the open dialog.
QCoro::Task<std::optional<RestaurantTableLite>> TableBillActions::pickTargetTable(QString title)
{
    std::vector<RestaurantTableLite> candidates;
    const std::vector<RestaurantTableLite> &tables = m_parts.table.floorTables();
    std::copy_if(tables.begin(), tables.end(), std::back_inserter(candidates),
                 [this](const RestaurantTableLite &table) { return table.id != m_parts.table.tableId(); });
    if (candidates.empty()) {
        Q_EMIT notice(QStringLiteral("No other table available."));
        co_return std::nullopt;
    }
    auto *dialog = new TargetTableDialogState(std::move(title), std::move(candidates), this);
    Q_EMIT targetTableRequested(dialog);
    auto answering = awaitAnswer(dialog);
    const bool shown = co_await std::move(answering);
    if (!shown) {
        co_return std::nullopt;
    }
    const std::optional<RestaurantTableLite> chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

// Picks first and saves second, so backing out of the dialog sends nothing to the server.
QCoro::Task<std::optional<RestaurantTableLite>> TableBillActions::pickTargetAndSave(QString title,
                                                                                              QString saveFailureText)
{
    const QPointer<TableBillActions> alive(this);
    auto picking = pickTargetTable(std::move(title));
    const std::optional<RestaurantTableLite> target = co_await std::move(picking);
    if (!alive || !target) {
        co_return std::nullopt;
    }
    auto saving = saveBeforeBillAction(std::move(saveFailureText));
    const bool saved = co_await std::move(saving);
    if (!alive || !saved) {
        co_return std::nullopt;
    }
    co_return target;
}

// Waits for a request the caller has already started and reports its outcome. The texts are taken
// by value because they must last across the wait. True needs both an accepted move and a living
// screen, so false does not prove that the server moved nothing.
QCoro::Task<bool> TableBillActions::sendMove(QCoro::Task<HttpReply> request, QString refusalText,
                                                       QString successText)
{
    const QPointer<TableBillActions> alive(this);
    try {
        const HttpReply reply = co_await std::move(request);
        if (!reply.succeeded()) {
            throw AppException(reply.messageOr(refusalText));
        }
        if (!alive) {
            co_return false;
        }
        Q_EMIT notice(reply.messageOr(successText));
        co_return true;
    } catch (const std::exception &error) {
        if (alive) {
            Q_EMIT notice(Errors::userText(error));
        }
    }
    co_return false;
}

QCoro::Task<> TableBillActions::splitSteps()
{
    const QString nothingToSplit = QStringLiteral("No saved order items available to split.");
    // A quick check before a table is asked for; the lines are checked again after the save and
    // reload.
    if (m_parts.order.lines().empty()) {
        Q_EMIT notice(nothingToSplit);
        co_return;
    }
    const QPointer<TableBillActions> alive(this);
    auto preparing = pickTargetAndSave(QStringLiteral("Split Bill To Table"),
                                       QStringLiteral("Failed to save the order before splitting"));
    const std::optional<RestaurantTableLite> target = co_await std::move(preparing);
    if (!alive || !target) {
        co_return;
    }
    std::vector<WaiterCartItem> savedLines;
    const std::vector<WaiterCartItem> &lines = m_parts.order.lines();
    // Only lines with a server-side item id can be split off. The filter runs after the reload, so
    // lines saved a moment ago already have theirs.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(savedLines),
                 [](const WaiterCartItem &line) { return line.invoiceItemId.has_value(); });
    if (savedLines.empty()) {
        Q_EMIT notice(nothingToSplit);
        co_return;
    }
    auto *dialog = new SplitDialogState(target->name, std::move(savedLines), this);
    Q_EMIT splitRequested(dialog);
    auto answering = awaitAnswer(dialog);
    const bool shown = co_await std::move(answering);
    if (!shown) {
        co_return;
    }
    const bool splitting = dialog->isSplit();
    Json split = Json::object();
    split["target_table_id"] = target->id;
    split["items"] = dialog->items();
    dialog->deleteLater();
    if (!splitting) {
        co_return;
    }
    // Confirming with no quantities chosen is caught here, before any request goes out.
    if (split["items"].empty()) {
        Q_EMIT notice(QStringLiteral("Select at least one item quantity to split."));
        co_return;
    }
    auto sending = sendMove(m_parts.api.splitRestaurantBill(m_parts.table.tableId(), split, m_parts.order.version().value_or(QByteArray())),
                            QStringLiteral("Split failed"), QStringLiteral("Bill split completed."));
    const bool moved = co_await std::move(sending);
    // The rest of the bill stays on this table, so the screen is reloaded and stays open, and the
    // table is not reported as freed.
    if (alive && moved) {
        auto loading = m_parts.table.reload();
        co_await std::move(loading);
    }
}

// Differs from a transfer in the request, the texts and what follows: the target's screen is
// opened.
QCoro::Task<> TableBillActions::mergeSteps()
{
    auto moving = moveTableSteps({QStringLiteral("Merge With Table"), QStringLiteral("Failed to save the order before merging"),
                                  &ApiService::mergeRestaurantTables, QStringLiteral("Merge failed"),
                                  QStringLiteral("Tables merged."), TableMove::After::OpensTarget});
    co_await std::move(moving);
}

QCoro::Task<> TableBillActions::transferSteps()
{
    auto moving = moveTableSteps({QStringLiteral("Transfer To Table"),
                                  QStringLiteral("Failed to save the order before transferring"),
                                  &ApiService::transferRestaurantTable, QStringLiteral("Transfer failed"),
                                  QStringLiteral("Table transferred."), TableMove::After::ClosesScreen});
    co_await std::move(moving);
}

// The shared course of merge and transfer: pick a target, save, send, then leave this table. The
// move carries the texts, the request to call and what to do afterwards.
QCoro::Task<> TableBillActions::moveTableSteps(TableMove move)
{
    const QPointer<TableBillActions> alive(this);
    auto preparing = pickTargetAndSave(move.title, move.saveFailureText);
    const std::optional<RestaurantTableLite> target = co_await std::move(preparing);
    if (!alive || !target) {
        co_return;
    }
    // Through a local reference: after a resume, GCC 12's vptr check of a member-pointer call on
    // a member reads the caller's stale `this`.
    ApiService &api = m_parts.api;
    // Built only now, after the save and reload, so that it carries the version they left behind.
    auto request = (api.*move.send)(moveBody(*target), m_parts.order.version().value_or(QByteArray()));
    auto sending = sendMove(std::move(request), move.refusalText, move.successText);
    const bool moved = co_await std::move(sending);
    if (!alive || !moved) {
        co_return;
    }
    // A transferred table has no order left; a merged one's order is on the target now, whose
    // screen staff go on with.
    Q_EMIT tableFreed();
    // The old screen is popped before the target's is pushed, so going back does not lead to the
    // emptied table. If another screen is on top, navigation is left alone and this one is only
    // reloaded.
    if (move.after == TableMove::After::OpensTarget && m_navigator.currentRoute() == kTableRoute) {
        m_navigator.pop();
        m_navigator.push(kTableRoute, {{QStringLiteral("tableId"), target->id}, {QStringLiteral("tableName"), target->name}});
    } else if (move.after == TableMove::After::OpensTarget) {
        auto loading = m_parts.table.reload();
        co_await std::move(loading);
    } else {
        closeScreen();
    }
}

// This table is always the source: moving table 4 to table 9 sends source 4 and target 9.
Json TableBillActions::moveBody(const RestaurantTableLite &target) const
{
    Json body = Json::object();
    body["source_table_id"] = m_parts.table.tableId();
    body["target_table_id"] = target.id;
    return body;
}
