// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/delay.h"
#include "core/json.h"
#include "models/local_kitchen_print_result.h"
#include "models/waiter_records.h"
#include "services/backup_printers.h"
#include "screens/table/table_order_dialogs.h"
#include "screens/table/table_session.h"
#include "services/database/kitchen_ticket_tables.h"
#include "services/table_bill_lookup.h"
#include "services/table_order_saving.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class DatabaseHelper;

// The hand-over of an order's new lines to the server: hold, or save, print the kitchen
// tickets on this terminal and confirm. A step that fails queues the order by that step, so
// a replay never saves or prints twice. Each runs on to its queueing when the screen closes.
class TableKitchenDispatch : public QObject
{
    Q_OBJECT

public:
    TableKitchenDispatch(TableParts parts, DatabaseHelper &database, QObject *parent = nullptr);

    // "To Kitchen" and "Hold". Each completes when it, its queueing or its cancellation is done.
    QCoro::Task<> sendToKitchen();
    QCoro::Task<> hold();

    // What the kitchen print step ended with; anyPrinted, when given, learns whether any
    // ticket reached a printer.
    enum class KitchenPrintOutcome { AllPrinted, SubmitWithoutPrint, Cancelled };
    QCoro::Task<KitchenPrintOutcome> printWithRetry(Json payloads, bool *anyPrinted = nullptr);

    // While another terminal sends the table's order, a send waits `pause` between tries,
    // `tries` times at most, then leaves the order to the queue.
    struct ClaimWaits
    {
        std::chrono::milliseconds pause{2000};
        int tries = 12;
        Delay delay = waitFor;
    };
    void setClaimWaits(ClaimWaits waits) { m_claimWaits = std::move(waits); }

    // Where tickets go when their department's printer fails and the user asks for it: these,
    // or those the loader gives, asked for when a print first fails (not each time a table opens).
    void setBackupPrinters(BackupPrinters backups) { m_backups = std::move(backups); }
    void loadBackupPrintersWith(std::function<BackupPrinters()> loader) { m_loadBackups = std::move(loader); }
    // The table's last kitchen tickets again, each under "REPRINT", when the server still holds
    // open the bill they were printed for; ignored while the gate is busy.
    QCoro::Task<> reprintLastTickets();
    // The table's bill is closed: its last tickets are no longer reprinted.
    void forgetLastTickets();

    // Said when a hold or send was merged onto another terminal's changes.
    static QString mergedNotice();
    // The notice followed by what the server said it kept of other terminals' changes.
    static QString withNotes(const QString &notice, const QStringList &notes);
    // Said while another terminal sends the table's order and this send waits for it.
    static QString claimedElsewhereNotice();

Q_SIGNALS:
    void notice(const QString &text);
    void printerErrorRequested(KitchenPrinterErrorDialogState *dialog);
    void messageRequested(MessageDialogState *dialog);

private:
    // A hold or kitchen send as the queue keeps it: the save as last sent (under the key its
    // online steps sent), and what a replay still owes, which follows the steps the server took.
    // Once saved, the save's version is the one the kitchen steps name.
    struct QueuedOrder
    {
        TableOrderSave save;
        const char *action = nullptr;
    };

    // The bill the kitchen steps of this save name: only to a server that keeps line keys.
    static std::optional<qint64> billOf(const TableOrderSave &save);
    // A hold or send refused because its bill was closed or moved, kept as a refused order;
    // completes with whether it was kept and what staff are told: what happened and where it
    // waits, or that it could not be kept.
    struct Refused
    {
        bool kept = false;
        QString told;
    };
    static QCoro::Task<Refused> keepRefused(RestaurantOrderQueue &queue, QueuedOrder order, QString reason);

    // The unsent lines a hold or send carries, and the row that would queue them.
    struct HandOver
    {
        std::vector<WaiterCartItem> lines;
        QueuedOrder order;
    };

    // The common start of a hold and a send: none when the gate is busy, or (with the
    // nothingNew notice) when no line is unsent; otherwise the screen is sending from here on.
    std::optional<HandOver> beginHandOver(const char *action, const QString &nothingNew);
    // Writes the queued row (throws when it cannot); its id. Nothing delivers it yet.
    static QCoro::Task<qint64> keepOwed(RestaurantOrderQueue &queue, const QueuedOrder &order);
    // Writes the queued row and starts its delivery; the error's text when writing failed.
    // Static: it runs on when the screen has closed meanwhile.
    static QCoro::Task<std::optional<QString>> queue(RestaurantOrderQueue &queue, QueuedOrder order);
    // The print step's printer error dialog; none when dismissed or the screen closed.
    QCoro::Task<std::optional<KitchenPrintAction>> showPrinterErrorDialog(std::vector<LocalKitchenPrintResult> failed,
                                                                          bool backupOffered);
    QCoro::Task<> showSuccessDialog(int lineCount, bool printingSkipped);
    // Where a ticket printed on a backup came out (by the order's own printer of that address,
    // else the address) and where it must go.
    static QString backupNotice(const LocalKitchenPrintResult &printed, const Json &ordered);

    const BackupPrinters &backups();
    // Why the kept tickets are not reprinted against the table's bill now, forgetting those
    // that can never be; none when they are.
    std::optional<QString> reprintRefusal(const KitchenTicketTables::Kept &kept, const TableBillLookup::Bill &bill);
    static QString closedBillNotice();

    // The tickets of the saved version: claimed for this terminal, or (from a server without
    // claims) only asked for.
    struct Tickets
    {
        Json payloads;
        bool claimed = false;
        std::chrono::milliseconds claimFor{0};
    };
    static QCoro::Task<Tickets> claimTickets(ApiService &api, TableOrderSave save);
    // Releases this terminal's claim; a release that fails leaves the claim to lapse.
    static QCoro::Task<> releaseClaim(ApiService &api, TableOrderSave save, bool printed);

    TableParts m_parts;
    DatabaseHelper &m_database;
    std::optional<BackupPrinters> m_backups;
    std::function<BackupPrinters()> m_loadBackups;
    ClaimWaits m_claimWaits;
};
