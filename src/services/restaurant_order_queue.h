// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/database_error.h"
#include "services/database/rows.h"
#include "services/database/sync_status.h"
#include "services/table_order_saving.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DatabaseHelper;

// What a queued table order still owes the server.
namespace PendingAction {
inline constexpr const char *Save = "save";          // hold the order
inline constexpr const char *Kitchen = "kitchen";    // hold it and send it to the kitchen
inline constexpr const char *KitchenOnly = "kitchen_only"; // save done, kitchen call still owed
inline constexpr const char *KitchenConfirm = "kitchen_confirm"; // printed here, the confirmation still owed
} // namespace PendingAction

// One queued table order: a hold or kitchen send made while the server did not answer, or a
// step of one still owed, read from its row once.
struct QueuedTableOrder
{
    qint64 id = 0;
    // Table, card, key and the version the kitchen steps name; its loaded and wanted lines
    // only when the row kept what a merge needs (mergeable).
    TableOrderSave save;
    bool mergeable = false;
    // The lines of the save's body as the row holds them; not an array when unreadable.
    Json lines;
    QString action;
    QString createdAt;
    int syncStatus = SyncStatus::Pending;
    QString refusal; // the server's reason, when refused
    // Refused because the bill it was made on was closed or moved: never put back as it was.
    bool billChanged = false;
};

// The restaurant queue (pending_restaurant_orders): the only owner of its rows. It keeps
// what is owed, lists it, puts a refused order back or sets it aside, and hands the sync engine
// the steps of a replay. Delivery itself is the sync engine's: it offers itself here, and
// the queue asks it to deliver when rows are queued or retried.
class RestaurantOrderQueue : public QObject
{
    Q_OBJECT
public:
    explicit RestaurantOrderQueue(DatabaseHelper &database, QObject *parent = nullptr);

    static RestaurantOrderQueue &instance();
    static void setInstance(RestaurantOrderQueue *queue);

    // Queues a hold or a kitchen step owed for this save; returns the row's id. The row keeps
    // the save's key (the one its online attempt sent).
    QCoro::Task<qint64> enqueue(const TableOrderSave &save, QString action);
    // Keeps a hold or send the server refused because its bill was closed or moved: refused at
    // once, for staff to add to the table's new bill or discard.
    QCoro::Task<qint64> keepRefused(const TableOrderSave &save, QString action, QString reason);
    // Pending, in the order queued; a row without a key (queued before rows carried one) gets
    // one first, stored before it is returned.
    QCoro::Task<std::vector<QueuedTableOrder>> pending();
    QCoro::Task<std::vector<QueuedTableOrder>> refused(); // in id order

    // Replay steps. Delivered: sync_status 1. Saved: the save of a "kitchen" row went through but
    // the kitchen call did not, so the next replay sends only the kitchen call, naming the
    // version the save made. Rewritten: the save as it is about to be sent again, merged.
    // Refused: with the server's reason; the row no longer holds its table back.
    QCoro::Task<> markDelivered(qint64 id);
    // Saved also names the bill the save landed on, which the kitchen steps name.
    QCoro::Task<> markSaved(qint64 id, QByteArray version, std::optional<qint64> invoiceId = std::nullopt);
    QCoro::Task<> rewriteSave(qint64 id, const TableOrderSave &save);
    enum class Refusal { Refused, BillChanged };
    QCoro::Task<> markRefused(qint64 id, QString reason, Refusal refusal = Refusal::Refused);

    // The orders not delivered: waiting ones, then refused ones, and the names of the products
    // in the local copy. Throws what the database throws.
    struct Undelivered
    {
        std::vector<QueuedTableOrder> orders;
        QHash<qint64, QString> productNames;
    };
    QCoro::Task<Undelivered> undelivered();
    // A refused order back in the queue as it is, and a delivery started; or set aside for
    // good, with what it was (description) in the log. Throw what the database throws.
    QCoro::Task<> retry(qint64 id);
    QCoro::Task<> discard(qint64 id, QString description);
    // A refused order's units, added on purpose to the bill the table holds now (or a new one):
    // a new row of new lines with the same action; the refused row is set aside, in the log.
    // Throws AppException when nothing of it is left to add.
    QCoro::Task<> addToNewBill(qint64 id);
    // The lines a refused order would add and take away, as it holds them; none when its
    // lines went to the server already (only a kitchen step of it was owed).
    static std::vector<WaiterCartItem> unitsToAdd(const QueuedTableOrder &order);
    static std::vector<WaiterCartItem> unitsToTake(const QueuedTableOrder &order);

    // Delivery by the sync engine that offered itself. True when none of this table's queued
    // orders is left pending; false without a sync engine. Never throws.
    QCoro::Task<bool> deliverFor(qint64 tableId);
    // Starts delivering the queue and returns at once.
    void deliverInBackground();
    struct Delivery
    {
        std::function<QCoro::Task<bool>(qint64)> forTable;
        std::function<void()> inBackground;
    };
    // Taken unless another engine that is still alive offered first.
    void offerDelivery(QObject *engine, Delivery delivery);

    // The rows as stored, for tests and tools that write or inspect rows as older builds did;
    // enqueueRow keeps the row's idempotency_key when it brings one, else gives it a new one.
    QCoro::Task<qint64> enqueueRow(Json row);
    QCoro::Task<Rows> pendingRows();
    QCoro::Task<Rows> refusedRows();
    // A refused row set aside for good (Discard).
    QCoro::Task<> discardRefused(qint64 id);

    // One row read.
    static QueuedTableOrder orderOf(const Json &row);

private:
    // The refused order of that id; none when it is no longer refused.
    QCoro::Task<std::optional<QueuedTableOrder>> refusedOrder(qint64 id);

    DatabaseHelper &m_database;
    QPointer<QObject> m_deliveryEngine;
    Delivery m_delivery;
};
