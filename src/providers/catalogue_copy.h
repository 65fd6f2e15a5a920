// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/product.h"
#include "models/product_list_model.h"
#include "models/product_search.h"
#include "models/table_floor.h"
#include "models/waiter_records.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class DatabaseHelper;
class LoadingFlag;
class SyncService;

// The till's copy of the catalogue: the product list the selling screens search, refreshed
// from the server, and the offline menu and floor read from the local database.
class CatalogueCopy : public QObject
{
    Q_OBJECT

public:
    CatalogueCopy(DatabaseHelper &database, SyncService &sync, LoadingFlag &loading, QObject *parent = nullptr);

    const std::vector<Product> &products() const { return m_products.rows(); }
    ProductListModel *productModel() { return &m_products; }

    // Reloads the products from the local database; unless isSearch, then pulls the catalogue
    // from the server and, when that worked, reloads them again. Never throws. Every read
    // filters by the newest call's search text, and only the newest read started sets the
    // list: a slow refresh never brings back the list of a text the cashier has typed over.
    QCoro::Task<> fetchProducts(std::optional<QString> search = std::nullopt, bool isSearch = false);

    // {"categories": [...], "products": [...]} from the local copy of the menu.
    QCoro::Task<Json> loadTableMenuOffline();
    // Keeps a menu the server sent with a table in the local copy, so the table shows it
    // offline even where the catalogue pull is refused (a waiter on an older server). A
    // product's other columns (SKU, image) stay as the pull left them. Throws what the writes
    // throw.
    QCoro::Task<> keepTableMenu(std::vector<WaiterCategory> categories, std::vector<WaiterProduct> products);
    QCoro::Task<std::vector<RestaurantTableFloor>> loadTablesOffline();

private:
    // Shows the products matching the newest search text unless a later read has started
    // meanwhile. They come from the copy of the local products while no write has been asked
    // for since it was read, else from a new read of the table. Throws what the read throws.
    QCoro::Task<> showLocalProducts();

    DatabaseHelper &m_database;
    SyncService &m_sync;
    LoadingFlag &m_loading;
    ProductListModel m_products;
    // The search text of the newest fetchProducts, and the number of product reads started.
    std::optional<QString> m_productSearch;
    quint64 m_productReadsStarted = 0;
    // The local products as last read whole, and the database's product write count then.
    std::optional<ProductSearch> m_catalogue;
    quint64 m_catalogueWrites = 0;
};
