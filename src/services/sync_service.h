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
    // installationId makes the idempotency keys of replayed writes unique to this terminal.
    SyncService(ApiService &api, DatabaseHelper &database, ConnectivityMonitor &connectivity,
                QString installationId, QObject *parent = nullptr);

    bool isSyncing() const { return _isSyncing; }

    QCoro::Task<bool> isOnline();
    QCoro::Task<> runAutoSync();
    QCoro::Task<> syncOrders();
    QCoro::Task<> syncRestaurantOrders();
    QCoro::Task<bool> syncCategories();
    QCoro::Task<bool> syncProducts();
    QCoro::Task<bool> syncTables();

private:
    class SyncingFlag;

    QString idempotencyKey(const char *table, qint64 rowId, const char *step) const;
    QCoro::Task<> deliverOrder(Json order);
    QCoro::Task<> replayRestaurantOrder(qint64 id, qint64 tableId, QString action, Json items,
                                        std::optional<QString> cardNumber);

    ApiService &m_api;
    DatabaseHelper &m_database;
    ConnectivityMonitor &m_connectivity;
    QString m_installationId;
    bool _isSyncing = false;
};
