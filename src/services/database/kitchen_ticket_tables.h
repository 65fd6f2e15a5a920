// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QCoroTask>

class DatabaseWorker;

// The kitchen tickets a table was last sent (the payloads as the server laid them out), kept
// for a reprint in place of those before.
class KitchenTicketTables
{
public:
    explicit KitchenTicketTables(DatabaseWorker &worker);

    QCoro::Task<> keepKitchenTickets(qint64 tableId, Json payloads);
    QCoro::Task<Json> getKitchenTickets(qint64 tableId); // an empty list when there are none
    QCoro::Task<> forgetKitchenTickets(qint64 tableId);

private:
    DatabaseWorker &m_worker;
};
