// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/sale_figures.h"
#include "models/waiter_records.h"
#include "screens/table/table_order_dialogs.h"
#include "screens/table/table_order_models.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class DisplayService;
class TableBusyGate;

// The order of one table and its edits: the lines as the last load brought them plus those
// added here, newest first, each under a key of this screen; the invoice they are on; the
// mirror on the customer display. Edits are refused while the gate is busy, since the lines
// are on their way.
class TableOrder : public QObject
{
    Q_OBJECT

public:
    TableOrder(TableBusyGate &gate, DisplayService &display, QObject *parent = nullptr);

    const std::vector<WaiterCartItem> &lines() const { return m_lines; }
    WaiterCartModel *model() { return &m_model; }
    const std::optional<qint64> &invoiceId() const { return m_invoiceId; }
    double total() const;
    QString totalText() const;
    // A bill to act on: an invoice on the server or lines here.
    bool isActive() const { return m_invoiceId.has_value() || !m_lines.empty(); }
    // Lines neither on the server nor queued: they live only in this screen.
    int unsavedCount() const;
    // Items (by quantity) of lines that never went to the kitchen, held or queued ones included.
    int neverSentCount() const;
    // Lines unsent on this terminal, in order.
    std::vector<WaiterCartItem> unsentLines() const;
    // A line of the last load was removed here: a hold has that to save even with no line left.
    bool hasRemovals() const;

    // What a load from the server brought, at that version of the table (empty when the server
    // sends none), and whether that server keeps line keys; every line gets a new key.
    void replace(std::vector<WaiterCartItem> lines, std::optional<qint64> invoiceId, QByteArray version = {},
                 bool keyed = false);
    bool keepsLineKeys() const { return m_keyed; }
    // The version and the unsent lines of the last load: what this screen's changes were made on.
    // No version until the server's lines were loaded.
    const std::optional<QByteArray> &version() const { return m_version; }
    const std::vector<WaiterCartItem> &loadedUnsentLines() const { return m_loadedUnsent; }
    // The lines this terminal's queue holds for the table, in place of those shown before; one
    // the server holds already under its key is not shown twice.
    void showQueued(std::vector<WaiterCartItem> lines);
    // These lines, where still shown, as gone to the kitchen.
    void markSent(const std::vector<WaiterCartItem> &lines);
    // These lines, where still shown, as saved by a hold: the new ones are held until a load
    // brings them back with their ids, so that a hold after a failed reload does not add them
    // a second time.
    void markHeld(const std::vector<WaiterCartItem> &lines);
    // These lines, where still shown, as taken by a refused order (its bill was closed or moved):
    // the new ones leave the screen and the server's are what later changes are made on, so
    // that nothing of the refused order is handed over a second time.
    void markRefused(const std::vector<WaiterCartItem> &lines);
    // These lines, where still shown, as handed to the queue: the new ones are queued (and so
    // never handed over again, which would add them twice), the server's are sent when the
    // queue owes the kitchen.
    void markQueued(const std::vector<WaiterCartItem> &lines, bool forKitchen);

    // One unit more of a product, or the price entry for one without a price.
    QCoro::Task<> add(WaiterProduct product);
    // By the line's key; a key no longer in the order does nothing. Never above
    // WaiterCartItem::MaxQuantity, as taps are not.
    void changeQuantity(qint64 lineKey, int delta);
    void removeLine(qint64 lineKey);
    QCoro::Task<> editNote(qint64 lineKey);

    // The order to the customer display, with the settlement's figures while one is open.
    void showOnDisplay(const SaleFigures &figures = {});
    // The settlement just taken: the change on the display, kept there when the screen closes.
    void showPaidOnDisplay(const SaleFigures &figures);
    // The screen closes: the display drops the order unless it shows the payment.
    void leaveDisplay();

Q_SIGNALS:
    // The lines or the total.
    void changed();
    void notice(const QString &text);
    void priceEntryRequested(PriceEntryDialogState *dialog);
    void itemCommentRequested(ItemCommentDialogState *dialog);

private:
    QCoro::Task<> promptPriceEntry(WaiterProduct product);
    void edited();
    // A line above the most the back office takes: the notice, and nothing changes.
    void refuseQuantity();
    // The bill holds as many lines as one can: the notice, and no line is added.
    bool isFull();
    std::vector<WaiterCartItem>::iterator lineWithKey(qint64 lineKey);
    // The server's lines among them as handed over become what this screen's later changes are
    // made on, so that a later hand-over carries only what changed since; those gone to the
    // kitchen leave it (they are no longer this screen's to remove).
    void handedOver(const std::vector<WaiterCartItem> &lines, bool toKitchen);
    // The line under that key unless the gate is busy or the line is sent (then with the
    // refusal as a notice); the end otherwise.
    std::vector<WaiterCartItem>::iterator editableLine(qint64 lineKey, const QString &sentRefusal);
    qint64 nextLineKey() { return ++m_lineKeys; }

    TableBusyGate &m_gate;
    DisplayService &m_display;
    std::vector<WaiterCartItem> m_lines;
    std::optional<qint64> m_invoiceId;
    std::optional<QByteArray> m_version;
    bool m_keyed = false;
    std::vector<WaiterCartItem> m_loadedUnsent;
    bool m_paidShown = false;
    qint64 m_lineKeys = 0;
    WaiterCartModel m_model;
};
