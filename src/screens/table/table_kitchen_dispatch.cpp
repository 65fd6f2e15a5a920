// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/table_kitchen_dispatch.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "providers/pos_provider.h"
#include "screens/table/table_busy_gate.h"
#include "screens/table/table_order.h"
#include "screens/table/table_session.h"
#include "services/api_service.h"
#include "services/bill_refusal.h"
#include "services/database_helper.h"
#include "services/kitchen_claim_renewal.h"
#include "services/local_kitchen_printer_service.h"
#include "services/print_marks.h"
#include "services/restaurant_order_queue.h"
#include "services/table_bill_lookup.h"

#include <QPointer>

#include <algorithm>

namespace {

// Carries a table's unsent lines to the kitchen, or only holds them on the server, and reprints
// the last tickets. A send runs in a fixed order: earlier queued rows, save, claim, print,
// confirmation. Its order.action moves on along the way, so a row left in the queue names the
// steps still owed. beginHandOver raises the shared gate and the method that called it lowers it
// at its end. The screen can close during a wait, so the coroutines keep what they need in locals
// and test a QPointer before using members again.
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

// Kept for a reprint, with the bill the server now holds open on the table (the one these
// tickets were printed for); a failure to keep them is only logged.
QCoro::Task<> keepForReprint(ApiService &api, DatabaseHelper &database, qint64 tableId, Json payloads)
{
    try {
        auto asking = TableBillLookup::current(api, tableId);
        const TableBillLookup::Bill bill = co_await std::move(asking);
        // The bill's id is stored beside the tickets because reprintRefusal later compares it with
        // the bill then open.
        auto keeping = database.keepKitchenTickets(tableId, std::move(payloads), bill.invoiceId);
        co_await std::move(keeping);
    } catch (const std::exception &error) {
        // Swallowed here because sendToKitchen awaits this between printing and confirming: an
        // exception passing through would skip the confirmation request.
        Diagnostics::print(QStringLiteral("Kitchen tickets not kept for a reprint: ") + Errors::userText(error));
    }
}

// Runs on by itself: the screen may close the moment its table is settled.
QCoro::Task<> forgetTickets(DatabaseHelper &database, qint64 tableId)
{
    try {
        auto forgetting = database.forgetKitchenTickets(tableId);
        co_await std::move(forgetting);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Kitchen tickets of a closed table not forgotten: ") + Errors::userText(error));
    }
}

} // namespace

TableKitchenDispatch::TableKitchenDispatch(TableParts parts, DatabaseHelper &database, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_database(database)
{
}

// Writes the order to the queue under its present stage; the row id it returns is what
// sendToKitchen later hands to markDelivered.
QCoro::Task<qint64> TableKitchenDispatch::keepOwed(RestaurantOrderQueue &queue, const QueuedOrder &order)
{
    return queue.enqueue(order.save, QString::fromLatin1(order.action));
}

// Gives the bill only for a save with line keys; without them the claim and the confirmation go
// out with no bill, even if invoiceId is set.
std::optional<qint64> TableKitchenDispatch::billOf(const TableOrderSave &save)
{
    return save.keyed ? save.invoiceId : std::nullopt;
}

// Stores an order whose bill was closed or moved as refused, with the reason. A failure to store
// it is returned, not thrown: callers show told either way and mark the lines refused only if kept
// is true.
QCoro::Task<TableKitchenDispatch::Refused> TableKitchenDispatch::keepRefused(RestaurantOrderQueue &queue, QueuedOrder order,
                                                                           QString reason)
{
    try {
        auto keeping = queue.keepRefused(order.save, QString::fromLatin1(order.action), reason);
        co_await std::move(keeping);
    } catch (const std::exception &error) {
        co_return Refused{.kept = false, .told = QStringLiteral("Critical Fallback Error: ") + Errors::userText(error)};
    }
    co_return Refused{.kept = true, .told = tr("%1 Nothing was added to it. The order waits under the queued orders on the floor: add it to the "
                 "table's new bill or discard it.")
                                              .arg(reason)};
}

// Returns none once the row is written, or the text to show if the write failed. Delivery starts
// only after a successful write, and its result is not part of the answer.
QCoro::Task<std::optional<QString>> TableKitchenDispatch::queue(RestaurantOrderQueue &queue, QueuedOrder order)
{
    try {
        auto writing = keepOwed(queue, order);
        co_await std::move(writing);
    } catch (const std::exception &error) {
        co_return DatabaseError::orderNotSavedText(error);
    }
    // Delivered as soon as the server takes it; nobody waits for that here.
    queue.deliverInBackground();
    co_return std::nullopt;
}

const BackupPrinters &TableKitchenDispatch::backups()
{
    // Loaded at first need and then reused. Without a loader the set is empty, so no backup is
    // offered.
    if (!m_backups) {
        m_backups = m_loadBackups ? m_loadBackups() : BackupPrinters{};
    }
    return *m_backups;
}

QString TableKitchenDispatch::claimedElsewhereNotice()
{
    return tr("Another terminal is sending this table's order. It will go out in a moment.");
}

// Asks for the tickets of the saved version together with the claim to print them. The result also
// tells whether there is a claim to renew and release, and how long it holds. HTTP errors other
// than 404 are thrown on, and the loop in sendToKitchen decides whether to try again.
QCoro::Task<TableKitchenDispatch::Tickets> TableKitchenDispatch::claimTickets(ApiService &api, TableOrderSave save)
{
    const QByteArray version = save.version.value_or(QByteArray());
    try {
        // The suffix gives the claim a key apart from the save's: key k asks under k:claim, and
        // each new try of the same order repeats it.
        auto claiming = api.claimRestaurantKitchen(save.tableId, version, save.idempotencyKey + QStringLiteral(":claim"),
                                                   billOf(save));
        const HttpReply reply = co_await std::move(claiming);
        const Json &seconds = jsonMember(jsonMember(reply.body, "claim"), "seconds");
        const Json &payloads = jsonMember(reply.body, "print_payloads");
        // Either part is enough. With seconds at 30 the tickets are claimed for 30 seconds; with
        // an array but no seconds they count as unclaimed, so the caller neither renews nor
        // releases anything.
        if (reply.succeeded() && (seconds.is_number_integer() || payloads.is_array())) {
            co_return Tickets{.payloads = payloads,
                              .claimed = seconds.is_number_integer(),
                              .claimFor = std::chrono::seconds(seconds.is_number_integer() ? seconds.get<qint64>() : 0)};
        }
    } catch (const HttpError &error) {
        // Only a server that does not know the call is asked the old way: one that took the claim
        // but whose reply was lost must not have its tickets printed unclaimed (409 while it holds
        // them, and the claim is asked for again under its key).
        if (error.status() != 404) {
            throw;
        }
    }
    // A server without claims: the tickets are only asked for, as before them.
    auto asking = api.getRestaurantKitchenPayloads(save.tableId, version);
    const HttpReply reply = co_await std::move(asking);
    if (!reply.succeeded()) {
        throw AppException(QStringLiteral("The server sent no kitchen tickets."));
    }
    const Json &payloads = jsonMember(reply.body, "print_payloads");
    co_return Tickets{.payloads = payloads.is_null() ? Json::array() : payloads};
}

// Here printed says whether at least one ticket came out before the send stopped. A failure is
// only logged, since the pause goes on the same way without it.
QCoro::Task<> TableKitchenDispatch::releaseClaim(ApiService &api, TableOrderSave save, bool printed)
{
    try {
        auto releasing = api.releaseRestaurantKitchen(save.tableId, save.version.value_or(QByteArray()), printed);
        co_await std::move(releasing);
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Kitchen claim not released: ") + Errors::userText(error));
    }
}

QString TableKitchenDispatch::withNotes(const QString &notice, const QStringList &notes)
{
    QStringList parts{notice};
    parts.append(notes);
    // Empty parts go before the join, so an empty notice with notes A and B gives "A B" without a
    // leading space.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

QString TableKitchenDispatch::mergedNotice()
{
    return QStringLiteral("This table was changed on another terminal: your items were added to its order.");
}

// The common start of a send and a hold: checks that something is to go, raises the gate and
// freezes the lines into an order. On none the caller must stop, and the gate is as it was. On a
// hand-over the caller must lower the gate.
std::optional<TableKitchenDispatch::HandOver> TableKitchenDispatch::beginHandOver(const char *action,
                                                                               const QString &nothingNew)
{
    if (m_parts.gate.isBusy()) {
        return std::nullopt;
    }
    std::vector<WaiterCartItem> lines = m_parts.order.unsentLines();
    // Removals alone are worth a hold but give a kitchen send nothing to do. The string_view makes
    // this a comparison of text, not of pointers.
    if (lines.empty() && !(std::string_view(action) == PendingAction::Save && m_parts.order.hasRemovals())) {
        Q_EMIT notice(nothingNew);
        return std::nullopt;
    }
    // No wait lies between the isBusy check and this, so two taps cannot both get through.
    m_parts.gate.setSending(true);
    // Version, bill and lines are those on screen now. The idempotency key is made once here and
    // stays with the order through retries and into the queue, so a repeat can be recognised.
    QueuedOrder order{{.tableId = m_parts.table.tableId(),
                       .loaded = m_parts.order.loadedUnsentLines(),
                       .lines = lines,
                       .cardNumber = m_parts.table.cardNumber(),
                       .idempotencyKey = DatabaseHelper::newIdempotencyKey(),
                       .version = m_parts.order.version(),
                       .keyed = m_parts.order.keepsLineKeys(),
                       .invoiceId = m_parts.order.invoiceId()},
                      action};
    return HandOver{std::move(lines), std::move(order)};
}

// Sends the unsent lines in stages, with order.action recording how far it got: Kitchen until
// saved, KitchenOnly until printed, KitchenConfirm from then on. When a step fails, the queue
// takes the order at the stage reached, so a replay does only what is left. A changed bill and a
// cancelled print are the exceptions: the first is kept as refused, the second leaves the lines
// saved with no row queued.
QCoro::Task<> TableKitchenDispatch::sendToKitchen()
{
    std::optional<HandOver> handOver = beginHandOver(PendingAction::Kitchen, QStringLiteral("No new items to send."));
    if (!handOver) {
        co_return;
    }
    // What the send needs once the screen may be gone.
    const QPointer<TableKitchenDispatch> alive(this);
    ApiService &api = m_parts.api;
    RestaurantOrderQueue &restaurantQueue = m_parts.queue;
    DatabaseHelper &database = m_database;
    const std::vector<WaiterCartItem> lines = std::move(handOver->lines);
    QueuedOrder order = std::move(handOver->order);

    bool queued = false;
    bool merged = false;
    bool claimedElsewhere = false; // the last refusal was another terminal's send of this table
    std::optional<qint64> confirmOwed; // the kept row of a confirmation still owed
    std::optional<QString> billRefusal; // the bill was closed or moved on another terminal
    const ClaimWaits waits = m_claimWaits;
    try {
        // Rows of this table still queued go first: the server must see its orders in order.
        auto pushing = restaurantQueue.deliverFor(order.save.tableId);
        const bool earlierDelivered = co_await std::move(pushing);
        // Thrown so that the handlers below queue this order behind the earlier ones instead of
        // letting it overtake them.
        if (!earlierDelivered) {
            throw AppException(QStringLiteral("Earlier orders of this table are still queued."));
        }
        // While another terminal sends this table's order, its saves and claims are refused (409):
        // this send waits for it, a while at most.
        std::optional<TableOrderSaving::Saved> saved;
        std::optional<Tickets> tickets;
        // Ends with tickets in hand or by an exception. With waits.tries at 3, refusals 1 and 2
        // each lead to a pause and the third is thrown on, which queues the order.
        for (int tries = 1; !tickets; ++tries) {
            claimedElsewhere = false;
            try {
                // A save that went through outlives a refused claim, so the next round asks only
                // for the claim and does not save again.
                if (!saved) {
                    auto saving = TableOrderSaving::save(api, order.save);
                    saved = co_await std::move(saving);
                    if (!saved->reply.succeeded()) {
                        throw AppException(QStringLiteral("The server did not save the order."));
                    }
                    merged = saved->merged;
                    // Saved: from here on a replay must not save again, and the kitchen steps take
                    // just the lines of this save's version, on the bill it landed on.
                    order.action = PendingAction::KitchenOnly;
                    order.save.version = saved->reply.etag;
                    order.save.invoiceId = saved->invoiceId;
                }
                auto claiming = claimTickets(api, order.save);
                tickets = co_await std::move(claiming);
            } catch (const HttpError &error) {
                // A 409 about a closed or moved bill does not go away by waiting, so it is thrown
                // on at once.
                claimedElsewhere = error.status() == 409 && !BillRefusal::isBillChanged(error);
                if (!claimedElsewhere || tries >= waits.tries) {
                    throw;
                }
            }
            if (!tickets) {
                if (alive && tries == 1) {
                    Q_EMIT notice(claimedElsewhereNotice());
                }
                auto pausing = waits.delay(waits.pause);
                co_await std::move(pausing);
            }
        }
        claimedElsewhere = false;
        const Json &payloads = tickets->payloads;
        // Null passes the first test but counts as empty, so null, an empty list and a value of
        // another type all end here. The order is saved by now, so the queued row asks for the
        // kitchen steps alone.
        if ((!payloads.is_null() && !payloads.is_array()) || payloads.empty()) {
            throw AppException(QStringLiteral("The server sent no kitchen tickets."));
        }
        std::unique_ptr<KitchenClaimRenewal> renewal;
        if (tickets->claimed) {
            // Lives through the printing, dialogs included, until it is reset after the
            // confirmation or before a release; an exception destroys it as the scope ends.
            renewal = std::make_unique<KitchenClaimRenewal>(api, order.save.tableId, saved->reply.etag, tickets->claimFor);
        }
        bool anyPrinted = false;
        auto printing = printWithRetry(payloads, &anyPrinted);
        const KitchenPrintOutcome outcome = co_await std::move(printing);
        if (outcome == KitchenPrintOutcome::Cancelled) {
            renewal.reset();
            if (tickets->claimed) {
                // So that this terminal's next send, or another's, goes out at once.
                auto releasing = releaseClaim(api, order.save, anyPrinted);
                co_await std::move(releasing);
            }
            if (alive) {
                Q_EMIT notice(QStringLiteral("Kitchen sending paused. Retry once printer is available."));
                // Saved, as a hold saves them: reloaded, the next send carries them under the
                // server's ids and version instead of adding them again.
                m_parts.order.markHeld(lines);
                auto loading = m_parts.table.reload();
                co_await std::move(loading);
            }
            if (alive) {
                m_parts.gate.setSending(false);
            }
            co_return;
        }
        // Printed: a replay owes only the confirmation. The row is kept before it is asked
        // for, so a till stopped here confirms when it starts again instead of printing twice.
        order.action = PendingAction::KitchenConfirm;
        // Submitting without print comes this way too: the cashier accepted the missing tickets,
        // and they are confirmed like printed ones.
        auto keeping = keepOwed(restaurantQueue, order);
        confirmOwed = co_await std::move(keeping);
        auto keepingTickets = keepForReprint(api, database, order.save.tableId, payloads);
        co_await std::move(keepingTickets);
        auto confirming = api.confirmRestaurantKitchenSent(
            order.save.tableId, order.save.idempotencyKey + QStringLiteral(":confirm"), saved->reply.etag, billOf(order.save));
        const HttpReply confirmed = co_await std::move(confirming);
        renewal.reset();
        if (!confirmed.succeeded()) {
            throw AppException(QStringLiteral("The server did not confirm the kitchen tickets."));
        }
        // Settles the row kept above, so that the queue does not owe the same confirmation again.
        auto settling = restaurantQueue.markDelivered(*confirmOwed);
        co_await std::move(settling);
        if (alive) {
            // Sent, whatever the reload brings: a reload that fails keeps the shown lines, and
            // unsent ones would go again.
            m_parts.order.markSent(lines);
            auto loading = m_parts.table.reload();
            co_await std::move(loading);
        }
        if (alive && (merged || !saved->notes.isEmpty())) {
            Q_EMIT notice(withNotes(merged ? mergedNotice() : QString(), saved->notes));
        }
        if (alive) {
            // The gate stays raised until this dialog is closed, since it is lowered only at the
            // end of the method.
            auto telling = showSuccessDialog(int(lines.size()), outcome == KitchenPrintOutcome::SubmitWithoutPrint);
            co_await std::move(telling);
        }
    } catch (const HttpError &error) {
        // Once confirmOwed is set the printing is over and its row is in the queue, so a changed
        // bill must not store the order a second time as refused.
        if (BillRefusal::isBillChanged(error) && !confirmOwed) {
            billRefusal = Errors::userText(error);
        } else {
            Diagnostics::print(QStringLiteral("Kitchen send queued: ") + Errors::userText(error));
            queued = true;
        }
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Kitchen send queued: ") + Errors::userText(error));
        queued = true;
    }
    // C++ allows no co_await in a catch handler, so the handlers above only note the outcome and
    // the waiting work is done from here on.
    if (billRefusal) {
        auto keeping = keepRefused(restaurantQueue, order, *billRefusal);
        const Refused refused = co_await std::move(keeping);
        if (alive) {
            Q_EMIT notice(refused.told);
            if (refused.kept) {
                m_parts.order.markRefused(lines);
            }
            auto loading = m_parts.table.reload();
            co_await std::move(loading);
        }
    }
    if (queued) {
        std::optional<QString> failure;
        // The confirmation's row exists already; queueing the order here as well would make a
        // second one.
        if (confirmOwed) {
            restaurantQueue.deliverInBackground();
        } else {
            auto writing = queue(restaurantQueue, order);
            failure = co_await std::move(writing);
        }
        if (alive) {
            if (failure) {
                Q_EMIT notice(*failure);
            } else {
                // Not offline: the queue sends it once the other terminal is done.
                Q_EMIT notice(claimedElsewhere ? claimedElsewhereNotice()
                                               : QStringLiteral("Offline: Order queued for kitchen. It will sync automatically."));
                m_parts.order.markQueued(lines, true);
            }
        }
    }
    if (alive) {
        m_parts.gate.setSending(false);
    }
}

// Saves the lines without any kitchen step and ends in one of three ways: refused because the bill
// changed, held on the server, or queued for later. All three share the reload and the lowering of
// the gate at the end; only a failed queue write or a closed screen leaves earlier.
QCoro::Task<> TableKitchenDispatch::hold()
{
    std::optional<HandOver> handOver = beginHandOver(PendingAction::Save, QStringLiteral("No new items to hold."));
    if (!handOver) {
        co_return;
    }
    const QPointer<TableKitchenDispatch> alive(this);
    ApiService &api = m_parts.api;
    RestaurantOrderQueue &restaurantQueue = m_parts.queue;
    QueuedOrder order = std::move(handOver->order);

    bool held = false;
    bool merged = false;
    QStringList notes;
    std::optional<QString> billRefusal;
    try {
        auto pushing = restaurantQueue.deliverFor(order.save.tableId);
        const bool earlierDelivered = co_await std::move(pushing);
        // If earlier rows could not be delivered the save is not tried: held stays false and this
        // order joins the queue after them.
        if (earlierDelivered) {
            auto saving = TableOrderSaving::save(api, order.save);
            const TableOrderSaving::Saved saved = co_await std::move(saving);
            // A reply without success does not throw; held stays false and the order is queued
            // like one that got no answer.
            held = saved.reply.succeeded();
            merged = saved.merged;
            notes = saved.notes;
        }
    } catch (const HttpError &error) {
        if (BillRefusal::isBillChanged(error)) {
            billRefusal = Errors::userText(error);
        } else {
            Diagnostics::print(QStringLiteral("Hold queued: ") + Errors::userText(error));
        }
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Hold queued: ") + Errors::userText(error));
    }
    if (billRefusal) {
        auto keeping = keepRefused(restaurantQueue, order, *billRefusal);
        const Refused refused = co_await std::move(keeping);
        if (!alive) {
            co_return;
        }
        Q_EMIT notice(refused.told);
        if (refused.kept) {
            m_parts.order.markRefused(handOver->lines);
        }
    } else if (held) {
        if (!alive) {
            co_return;
        }
        Q_EMIT notice(withNotes(merged ? mergedNotice() : QStringLiteral("Order held successfully."), notes));
        m_parts.order.markHeld(handOver->lines);
    } else {
        auto writing = queue(restaurantQueue, order);
        const std::optional<QString> failure = co_await std::move(writing);
        if (!alive) {
            co_return;
        }
        if (failure) {
            // Kept on screen unsent, and not reloaded: a reload from the local copy would drop
            // them and say something else.
            Q_EMIT notice(*failure);
            m_parts.gate.setSending(false);
            co_return;
        }
        Q_EMIT notice(QStringLiteral("Offline: Order held locally. It will sync automatically."));
        // The flag is false here and true in sendToKitchen, as a held order owes the kitchen
        // nothing yet.
        m_parts.order.markQueued(handOver->lines, false);
    }
    auto loading = m_parts.table.reload();
    co_await std::move(loading);
    if (alive) {
        m_parts.gate.setSending(false);
    }
}

// Prints in rounds until no ticket fails or the cashier decides otherwise, asking after each round
// with failures. If the screen closed meanwhile, the running round still finishes, but failures
// then count as cancelled because nobody is left to ask. A given anyPrinted must stay valid until
// the task ends; the caller's local does, as the caller waits.
QCoro::Task<TableKitchenDispatch::KitchenPrintOutcome> TableKitchenDispatch::printWithRetry(Json payloads,
                                                                                           bool *anyPrinted)
{
    const QPointer<TableKitchenDispatch> alive(this);
    // The printer outlives a screen closed while it prints.
    const std::shared_ptr<LocalKitchenPrinterService> printer = m_parts.printer;
    // The printers of this order by address, to name a backup that is one of them.
    const Json ordered = payloads;
    Json current = std::move(payloads);
    // Which of current go to their department's backup printer already.
    std::vector<bool> onBackup(current.size(), false);
    while (true) {
        auto printing = printer->printPayloads(current);
        const std::vector<LocalKitchenPrintResult> results = co_await std::move(printing);
        if (const std::optional<QString> paperLow = paperLowNotice(results); paperLow && alive) {
            Q_EMIT notice(*paperLow);
        }
        for (const LocalKitchenPrintResult &result : results) {
            const bool backedUp = result.index >= 0 && std::size_t(result.index) < onBackup.size()
                                  && onBackup[std::size_t(result.index)];
            if (result.success && backedUp && alive) {
                Q_EMIT notice(backupNotice(result, ordered));
            }
        }
        std::vector<LocalKitchenPrintResult> failed;
        std::copy_if(results.begin(), results.end(), std::back_inserter(failed),
                     [](const LocalKitchenPrintResult &result) { return !result.success; });
        // Fewer failures than results means something came out: 3 results with 2 failures set it.
        // It is not set back here, so tickets of an earlier round still count after a cancel. A
        // reprint passes no pointer.
        if (anyPrinted && failed.size() < results.size()) {
            *anyPrinted = true;
        }
        if (failed.empty()) {
            co_return KitchenPrintOutcome::AllPrinted;
        }
        if (!alive) {
            co_return KitchenPrintOutcome::Cancelled;
        }
        // Results name positions in current; a backup is not backed up again.
        failed.erase(std::remove_if(failed.begin(), failed.end(),
                                    [&](const LocalKitchenPrintResult &result) {
                                        // Dropped because current and onBackup are read at this
                                        // index below without another check.
                                        return result.index < 0 || std::size_t(result.index) >= current.size();
                                    }),
                     failed.end());
        // One failed ticket that is not on a backup yet, and whose department has one, is enough
        // for the offer.
        const bool backupOffered = std::any_of(failed.begin(), failed.end(), [&](const LocalKitchenPrintResult &result) {
            return !onBackup[std::size_t(result.index)] && backups().find(result.department);
        });
        auto asking = showPrinterErrorDialog(failed, backupOffered);
        const std::optional<KitchenPrintAction> action = co_await std::move(asking);
        if (!alive || !action || *action == KitchenPrintAction::Cancel) {
            co_return KitchenPrintOutcome::Cancelled;
        }
        if (*action == KitchenPrintAction::SubmitAnyway) {
            co_return KitchenPrintOutcome::SubmitWithoutPrint;
        }
        // Only what failed goes again, in its order; on a backup printer where asked and set.
        Json retry = Json::array();
        std::vector<bool> retryOnBackup;
        for (const LocalKitchenPrintResult &result : failed) {
            // Taken from current, so a ticket redirected in an earlier round keeps its backup
            // address on a plain retry.
            Json payload = current[std::size_t(result.index)];
            bool backup = onBackup[std::size_t(result.index)];
            if (*action == KitchenPrintAction::PrintOnBackup && !backup) {
                // A department without a backup gets none here, and its ticket tries its own
                // printer once more.
                if (std::optional<Json> redirected = backups().redirect(payload)) {
                    payload = std::move(*redirected);
                    backup = true;
                }
            }
            retry.push_back(std::move(payload));
            retryOnBackup.push_back(backup);
        }
        // Both lists change together, since positions count anew: of tickets 0, 1 and 2 with only
        // 2 failed, that one is position 0 in the next round.
        current = std::move(retry);
        onBackup = std::move(retryOnBackup);
    }
}

// Names the printer by the other department that uses it in this order: a Bar ticket that came out
// at the Grill ticket's address and port reads as printed on the Grill printer, to be taken to the
// Bar. Entries of the ticket's own department, in any letter case, are passed over; with no match
// the address is given.
QString TableKitchenDispatch::backupNotice(const LocalKitchenPrintResult &printed, const Json &ordered)
{
    for (const Json &payload : ordered) {
        const LocalKitchenPrinterService::Payload fields = LocalKitchenPrinterService::readPayload(payload);
        if (fields.ip == printed.ip && LocalKitchenPrinterService::portOf(fields.portText) == printed.port
            && fields.department.compare(printed.department, Qt::CaseInsensitive) != 0) {
            return tr("Printed on the %1 printer: take it to the %2.").arg(fields.department, printed.department);
        }
    }
    return tr("Printed on the backup printer at %1: take it to the %2.").arg(printed.ip, printed.department);
}

// The view answers through the dialog object, and this waits until that is finished. None means
// the screen closed or no action was chosen; printWithRetry takes both as a cancel.
QCoro::Task<std::optional<KitchenPrintAction>> TableKitchenDispatch::showPrinterErrorDialog(
    std::vector<LocalKitchenPrintResult> failed, bool backupOffered)
{
    const QPointer<TableKitchenDispatch> alive(this);
    auto *dialog = new KitchenPrinterErrorDialogState(
        failed, backupOffered ? KitchenPrinterErrorDialogState::Backup::Offered : KitchenPrinterErrorDialogState::Backup::NotOffered,
        this);
    Q_EMIT printerErrorRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    // The dialog is a child of this object and is gone with it, so it must not be read.
    if (!alive) {
        co_return std::nullopt;
    }
    const std::optional<KitchenPrintAction> action = dialog->action();
    dialog->deleteLater();
    co_return action;
}

QCoro::Task<> TableKitchenDispatch::showSuccessDialog(int lineCount, bool printingSkipped)
{
    const QPointer<TableKitchenDispatch> alive(this);
    auto *dialog = new MessageDialogState(QStringLiteral("Done Sent"), kitchenSuccessText(lineCount, printingSkipped), this);
    Q_EMIT messageRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (alive) {
        dialog->deleteLater();
    }
}

// Prints the kept tickets again without saving, claiming or confirming anything. It raises the
// processing side of the gate, and each later exit with the screen still open lowers it.
QCoro::Task<> TableKitchenDispatch::reprintLastTickets()
{
    if (m_parts.gate.isBusy()) {
        co_return;
    }
    const QPointer<TableKitchenDispatch> alive(this);
    ApiService &api = m_parts.api;
    const qint64 tableId = m_parts.table.tableId();
    m_parts.gate.setProcessing(true);
    KitchenTicketTables::Kept kept;
    try {
        auto reading = m_database.getKitchenTickets(tableId);
        kept = co_await std::move(reading);
    } catch (const std::exception &error) {
        // After a failed read kept stays empty, so the cashier gets the same notice as with no
        // tickets.
        Diagnostics::print(QStringLiteral("Kitchen tickets not read for a reprint: ") + Errors::userText(error));
    }
    if (!alive) {
        co_return;
    }
    if (kept.payloads.empty()) {
        Q_EMIT notice(QStringLiteral("No kitchen ticket of this table to reprint."));
        m_parts.gate.setProcessing(false);
        co_return;
    }
    // Another terminal may have settled, split, merged or moved the bill since: the tickets
    // come again only for the bill the server holds open now.
    auto asking = TableBillLookup::current(api, tableId);
    const TableBillLookup::Bill bill = co_await std::move(asking);
    if (!alive) {
        co_return;
    }
    const std::optional<QString> refusal = reprintRefusal(kept, bill);
    if (refusal) {
        Q_EMIT notice(*refusal);
        m_parts.gate.setProcessing(false);
        co_return;
    }
    // So that the kitchen never cooks it twice.
    Json marked = Json::array();
    for (const Json &ticket : kept.payloads) {
        marked.push_back(PrintMarks::withFirstLine(ticket, QStringLiteral("REPRINT")));
    }
    auto printing = printWithRetry(std::move(marked));
    const KitchenPrintOutcome outcome = co_await std::move(printing);
    if (alive) {
        // Submitting without print and cancelling both read as not fully reprinted.
        Q_EMIT notice(outcome == KitchenPrintOutcome::AllPrinted ? QStringLiteral("Kitchen tickets reprinted.")
                                                                 : QStringLiteral("Not every kitchen ticket was reprinted."));
        m_parts.gate.setProcessing(false);
    }
}

// Decides whether the kept tickets may come out again: none allows it, a text is the notice that
// stops it. It also acts: refused tickets are forgotten on the way, except when the server gave no
// answer, because a later try may still find their bill open.
std::optional<QString> TableKitchenDispatch::reprintRefusal(const KitchenTicketTables::Kept &kept,
                                                            const TableBillLookup::Bill &bill)
{
    using Answer = TableBillLookup::Bill::Answer;
    switch (bill.answer) {
    case Answer::NoAnswer:
        // Kept: they may still be this bill's once the server answers.
        return tr("The table's open bill could not be read from the server, so these tickets cannot be checked: "
                  "nothing was reprinted.");
    case Answer::NotSaid:
        // A server that names no bill: a table without one was closed, here or on another
        // terminal, and its tickets are another party's.
        if (!m_parts.order.isActive()) {
            forgetLastTickets();
            return QStringLiteral("No kitchen ticket of this table to reprint.");
        }
        // The order on screen is active and the server names no bill to compare, so the tickets
        // are let through.
        return std::nullopt;
    case Answer::Open:
        // Tickets kept for bill 41 pass while 41 is open; with bill 42 open they belong to another
        // bill and are forgotten.
        if (kept.invoiceId == bill.invoiceId) {
            return std::nullopt;
        }
        forgetLastTickets();
        // Kept by an older build, which did not note the bill: they may be anybody's.
        if (!kept.invoiceId) {
            return tr("These tickets were kept without their bill and cannot be checked: nothing was reprinted.");
        }
        return closedBillNotice();
    case Answer::NoBill:
        forgetLastTickets();
        return closedBillNotice();
    }
    return std::nullopt;
}

QString TableKitchenDispatch::closedBillNotice()
{
    return tr("These tickets were for a bill that is closed or moved: nothing was reprinted.");
}

// Starts the removal without waiting for it. The task gets the database and the table's id as
// arguments and nothing of this object, so it can finish after the screen has closed.
void TableKitchenDispatch::forgetLastTickets()
{
    forgetTickets(m_database, m_parts.table.tableId());
}
