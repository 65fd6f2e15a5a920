// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/waiter_records.h"
#include "screens/table/settle_dialog_state.h"
#include "screens/table/table_move_dialogs.h"
#include "screens/table/table_session.h"
#include "screens/table/unsent_lines_dialog_state.h"
#include "services/http_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class ApiService;
class Navigator;
class TableKitchenDispatch;

// The cashier's bill actions of a table: settle, receipt reprint, split, merge and transfer.
// Online only: nothing of them is queued. Each holds the busy gate from its first step to
// its last, dialogs included, and starts from what the server has: this table's queued rows
// delivered and its unsent lines saved first.
class TableBillActions : public QObject
{
    Q_OBJECT

public:
    // Settle sends the never-sent items through kitchen first when the cashier asks for it.
    TableBillActions(TableParts parts, Navigator &navigator, TableKitchenDispatch &kitchen, QObject *parent = nullptr);

    // A choice of the cashier menu ("print_receipt", "settle", "split", "merge", "transfer"),
    // or the "Settle" button. Ignored while the gate is busy.
    void choose(const QString &action);
    QCoro::Task<> settle();
    QCoro::Task<> printReceipt();
    QCoro::Task<> split();
    QCoro::Task<> merge();
    QCoro::Task<> transfer();
    // One of the other tables the last load delivered; none when there is none or the
    // cashier cancelled.
    QCoro::Task<std::optional<RestaurantTableLite>> pickTargetTable(QString title);

Q_SIGNALS:
    void notice(const QString &text);
    // The table's bill is closed here (settled, or the order transferred away).
    void tableFreed();
    // A settlement taken: what the server said and the change due.
    void paid(const QString &heading, const QString &changeText);
    // Dialogs the actions wait for; the view opens the matching one.
    void settleRequested(SettleDialogState *dialog);
    void unsentLinesRequested(UnsentLinesDialogState *dialog);
    void targetTableRequested(TargetTableDialogState *dialog);
    void splitRequested(SplitDialogState *dialog);

private:
    // Before a bill action: this table's queued rows delivered and the unsent lines saved,
    // then the order reloaded, so the action sees what the server has. False (with its
    // notice) when that failed; the action then stops.
    QCoro::Task<bool> saveBeforeBillAction(QString failureText);
    // Awaits a dialog asked of the view; false when the screen closed meanwhile.
    QCoro::Task<bool> awaitAnswer(AwaitedDialogState *dialog);
    // Runs a bill action's steps under the busy gate.
    QCoro::Task<> runBillAction(QCoro::Task<> (TableBillActions::*steps)());
    // Before settling a bill with items the kitchen never had: asks, and sends them when told
    // to; whether the settlement goes on.
    QCoro::Task<bool> settleUnsent();
    QCoro::Task<> settleSteps();
    QCoro::Task<> printReceiptSteps();
    QCoro::Task<> splitSteps();
    QCoro::Task<> mergeSteps();
    QCoro::Task<> transferSteps();
    // A move's target, then this table's orders delivered and its unsent lines saved; none
    // when any of it stops the move.
    QCoro::Task<std::optional<RestaurantTableLite>> pickTargetAndSave(QString title, QString saveFailureText);
    // Sends a split, merge or transfer and shows the reply's message (else successText) or the
    // failure's text; whether it was done, the screen still shown.
    QCoro::Task<bool> sendMove(QCoro::Task<HttpReply> request, QString refusalText, QString successText);
    // The merge and transfer body: this table to the target.
    Json moveBody(const RestaurantTableLite &target) const;
    // A merge or a transfer: what differs between them.
    struct TableMove
    {
        QString title;
        QString saveFailureText;
        QCoro::Task<HttpReply> (ApiService::*send)(Json body, QByteArray version);
        QString refusalText;
        QString successText;
        // What the screen does once moved: closes, or gives way to the target's screen.
        enum class After { ClosesScreen, OpensTarget };
        After after = After::ClosesScreen;
    };
    QCoro::Task<> moveTableSteps(TableMove move);
    // Back to the floor, which reloads.
    void closeScreen();

    TableParts m_parts;
    Navigator &m_navigator;
    TableKitchenDispatch &m_kitchen;
};
