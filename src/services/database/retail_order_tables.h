// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/rows.h"

#include <QCoroTask>

#include <map>
#include <vector>

class DatabaseWorker;

// The retail sales queued for the server: orders and their order_items.
class RetailOrderTables
{
public:
    explicit RetailOrderTables(DatabaseWorker &worker);

    QCoro::Task<qint64> createOrder(Json order, Rows items);
    QCoro::Task<Rows> getPendingOrders();
    QCoro::Task<Rows> getOrderItems(qint64 localId);
    QCoro::Task<std::map<qint64, Rows>> getPendingOrderItems();
    QCoro::Task<> markOrdersSynced(std::vector<qint64> localIds);
    QCoro::Task<> markOrderRefused(qint64 localId, QString reason);
    // Refused sales, oldest first, each with its lines under "items".
    QCoro::Task<Rows> getRefusedOrders();
    // A refused sale pending again (its reason cleared), or set aside for good; a sale not
    // refused is left as it is.
    QCoro::Task<> requeueRefusedOrder(qint64 localId);
    QCoro::Task<> discardRefusedOrder(qint64 localId);

private:
    DatabaseWorker &m_worker;
};
