// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "services/http_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ApiService;
class ConnectivityMonitor;
class DatabaseHelper;
class RestaurantOrderQueue;
struct QueuedTableOrder;

// Moves data between the local database and the server: pushes the queued retail and
// restaurant orders, pulls menu categories, the catalogue and the floor. Never reports
// anything; failed work stays queued for the next pass, but a restaurant row the server refuses
// for good is marked refused (with its reason) and holds its table back no longer.
class SyncService : public QObject
{
    Q_OBJECT
public:
    // Offers itself to the queue as the engine that delivers it (see RestaurantOrderQueue).
    SyncService(ApiService &api, DatabaseHelper &database, RestaurantOrderQueue &queue,
                ConnectivityMonitor &connectivity, QObject *parent = nullptr);

    // A step (push or pull) is running.
    bool isSyncing() const { return m_runningSteps > 0; }

    QCoro::Task<bool> isOnline();
    QCoro::Task<> runAutoSync();
    QCoro::Task<> syncOrders();
    QCoro::Task<> syncRestaurantOrders();
    // Replays the pending rows of one table, oldest first. True when none of that table's rows
    // remain pending afterwards; false when some do: a replay failed, the terminal is offline, or
    // another restaurant push is replaying them now (this one then sends nothing). Never throws.
    QCoro::Task<bool> pushRestaurantOrdersFor(qint64 tableId);
    // Start a push of the restaurant queue, or of both queues, and return at once. A push
    // already running goes over its queue once more when it ends, so rows queued just now are
    // not left for the next full sync. Both go whenever the server answers again after not
    // answering.
    void startRestaurantPush();
    void startPushes();
    QCoro::Task<bool> syncCategories();
    QCoro::Task<bool> syncProducts();
    QCoro::Task<bool> syncTables();

Q_SIGNALS:
    // A pass over the restaurant queue delivered or refused orders: fewer of them wait.
    void restaurantOrdersReplayed();
    // A retail sale was refused for good: it is kept refused, no longer sent.
    void retailOrderRefused();

private:
    class RunningStep;

    // One queue's push: one pass at a time, and one more over the whole queue when a pass is
    // asked for meanwhile.
    struct Push
    {
        QCoro::Task<> (SyncService::*wholeQueue)();
        bool running = false;
        bool wanted = false;
    };
    using PushPass = std::function<QCoro::Task<>(const RunningStep *step)>;
    // Online and unless that push is running: one pass under its claim, then the one asked
    // for meanwhile. Never throws.
    QCoro::Task<> push(Push *claim, PushPass pass);
    void startPush(Push &claim);
    QCoro::Task<> pushOrders(const RunningStep *step);

    // A pull runs only online and counts as a running step; any failure means nothing pulled.
    // The step says whether the service went while the pull waited.
    using PullStep = QCoro::Task<bool> (SyncService::*)(const RunningStep *step);
    QCoro::Task<bool> pull(PullStep pullStep);
    QCoro::Task<bool> pullCategories(const RunningStep *step);
    QCoro::Task<bool> pullProducts(const RunningStep *step);
    QCoro::Task<bool> pullTables(const RunningStep *step);

    // True when the server booked the sale; a sale refused for good is marked refused. Never throws.
    QCoro::Task<bool> deliverOrder(Json order, std::vector<Json> lines);
    // Replays the pending rows (of one table, or all), under the restaurant push's claim.
    QCoro::Task<> pushRestaurantQueue(std::optional<qint64> onlyTable);
    QCoro::Task<> replayRestaurantRows(std::optional<qint64> onlyTable);
    enum class ReplayOutcome {
        Delivered,
        Pending,      // tried again later; the table's later rows wait behind it
        Refused,      // marked refused: it will never succeed, and holds nothing back
        SignInNeeded, // the server wants another sign-in: the pass ends
    };
    QCoro::Task<ReplayOutcome> replayRestaurantOrder(QueuedTableOrder order);
    // A row's save step: merged onto the table's other changes when it has what a merge needs,
    // else its items as they are. The reply of the save the server took, and the row's key as
    // it is now (a merge gives it another).
    // The reply of the save the server took, the key it went under and, from a server that
    // keeps line keys, the bill the lines landed on.
    struct ReplayedSave
    {
        HttpReply reply;
        QString key;
        std::optional<qint64> invoiceId;
    };
    QCoro::Task<ReplayedSave> replaySave(QueuedTableOrder order);

    ApiService &m_api;
    DatabaseHelper &m_database;
    RestaurantOrderQueue &m_queue;
    ConnectivityMonitor &m_connectivity;
    // Steps running now. A pull may run beside a push, so each step counts itself in and out
    // and never ends another's.
    int m_runningSteps = 0;
    // One push per queue at a time, so no row is sent twice at once.
    Push m_ordersPush{&SyncService::syncOrders};
    Push m_restaurantPush{&SyncService::syncRestaurantOrders};
};
