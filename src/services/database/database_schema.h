// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/table_def.h"

class QSqlDatabase;

// The tables of pos_offline.db, by name.
namespace DatabaseTables {
extern const TableDef Products;
extern const TableDef Orders;
extern const TableDef OrderItems;
extern const TableDef Shifts;
extern const TableDef Categories;
extern const TableDef RestaurantTables;
extern const TableDef Floors;
extern const TableDef PendingRestaurantOrders;
extern const TableDef KitchenTickets;
} // namespace DatabaseTables

// Creation of a new file and the upgrade of one written by an earlier build.
class DatabaseSchema
{
public:
    static constexpr int Version = 1;

    // Creates the schema of a new file (user_version 0), or adds the tables and columns an
    // older file lacks; throws DatabaseError.
    static void prepare(QSqlDatabase &db);

private:
    static void create(QSqlDatabase &db);
    static void addMissing(QSqlDatabase &db);
};
