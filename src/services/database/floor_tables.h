// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/rows.h"

#include <QCoroTask>

class DatabaseWorker;

// The local copy of the floor: restaurant_tables and floors.
class FloorTables
{
public:
    explicit FloorTables(DatabaseWorker &worker);

    QCoro::Task<Rows> getTables();
    QCoro::Task<> insertTable(Json row); // replaces a row with the same id
    QCoro::Task<> clearTables();         // restaurant_tables, then floors
    // clearTables and the inserts in one transaction: on failure the old floor stays whole,
    // and no other operation ever sees an empty floor in between.
    QCoro::Task<> replaceTables(Rows rows);

private:
    DatabaseWorker &m_worker;
};
