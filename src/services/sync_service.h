#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class ApiService;
class ConnectivityMonitor;
class DatabaseHelper;

// Moves data between the local database and the server: pushes the queued retail and
// restaurant orders, pulls menu categories, the catalogue and the floor. Never reports
// anything; failed work stays queued for the next pass.
class SyncService : public QObject
{
    Q_OBJECT
public:
    SyncService(ApiService &api, DatabaseHelper &database, ConnectivityMonitor &connectivity,
                QObject *parent = nullptr);

    // A step (push or pull) is running.
    bool isSyncing() const { return m_runningSteps > 0; }

    QCoro::Task<bool> isOnline();
    QCoro::Task<> runAutoSync();
    QCoro::Task<> syncOrders();
    QCoro::Task<> syncRestaurantOrders();
    QCoro::Task<bool> syncCategories();
    QCoro::Task<bool> syncProducts();
    QCoro::Task<bool> syncTables();

private:
    class RunningStep;

    QCoro::Task<> deliverOrder(Json order);
    QCoro::Task<> replayRestaurantOrder(qint64 id, qint64 tableId, QString action, Json items,
                                        std::optional<QString> cardNumber, QString rowKey);

    ApiService &m_api;
    DatabaseHelper &m_database;
    ConnectivityMonitor &m_connectivity;
    // Steps running now. A pull may run beside a push, so each step counts itself in and out
    // and never ends another's.
    int m_runningSteps = 0;
};
