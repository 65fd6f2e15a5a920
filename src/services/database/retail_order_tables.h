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

private:
    DatabaseWorker &m_worker;
};
