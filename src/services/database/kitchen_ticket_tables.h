// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QCoroTask>

#include <optional>

class DatabaseWorker;

// The kitchen tickets a table was last sent (the payloads as the server laid them out), kept
// for a reprint in place of those before, with the server's bill they were printed for.
class KitchenTicketTables
{
public:
    struct Kept
    {
        Json payloads = Json::array(); // an empty list when there are none
        std::optional<qint64> invoiceId; // none when the bill was not known, or not kept yet
    };

    explicit KitchenTicketTables(DatabaseWorker &worker);

    QCoro::Task<> keepKitchenTickets(qint64 tableId, Json payloads, std::optional<qint64> invoiceId);
    QCoro::Task<Kept> getKitchenTickets(qint64 tableId);
    QCoro::Task<> forgetKitchenTickets(qint64 tableId);

private:
    DatabaseWorker &m_worker;
};
