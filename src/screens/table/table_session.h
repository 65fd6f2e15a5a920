// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/waiter_records.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ApiService;
class LocalKitchenPrinterService;
class PosProvider;
class RestaurantOrderQueue;
class TableBusyGate;
class TableOrder;

// What the kitchen dispatch and the bill actions ask of the table screen they serve: which
// table, the card sent with its orders, the other tables, and a reload of what the server holds.
class TableSession
{
public:
    virtual qint64 tableId() const = 0;
    // The trimmed card field; none when empty.
    virtual std::optional<QString> cardNumber() const = 0;
    // The other tables the last load delivered, this one among them.
    virtual const std::vector<RestaurantTableLite> &floorTables() const = 0;
    // Menu, order and tables again; whether the server's details were shown.
    virtual QCoro::Task<bool> reload() = 0;

protected:
    ~TableSession() = default;
};

// What the kitchen dispatch and the bill actions both work with.
struct TableParts
{
    TableSession &table;
    TableOrder &order;
    TableBusyGate &gate;
    ApiService &api;
    PosProvider &pos;
    RestaurantOrderQueue &queue;
    // Shared with a print run, which may outlive the screen.
    std::shared_ptr<LocalKitchenPrinterService> printer;
};
