// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/database/rows.h"

#include <QCoroTask>

class DatabaseWorker;

// The local copy of the catalogue: products and categories.
class CatalogueTables
{
public:
    explicit CatalogueTables(DatabaseWorker &worker);

    QCoro::Task<Rows> getProducts();
    QCoro::Task<> insertProduct(Json row);   // replaces a row with the same id
    QCoro::Task<> insertProducts(Rows rows); // one transaction: all rows or none
    // One transaction: adds the rows, and sets the columns they carry in rows with the same id.
    QCoro::Task<> updateProducts(Rows rows);
    // The writes to products asked for so far (see DatabaseHelper::productWrites).
    quint64 productWrites() const { return m_productWrites; }
    QCoro::Task<Rows> getCategories();
    QCoro::Task<> insertCategory(Json row);   // replaces a row with the same id
    QCoro::Task<> insertCategories(Rows rows); // one transaction: all rows or none

private:
    DatabaseWorker &m_worker;
    quint64 m_productWrites = 0;
};
