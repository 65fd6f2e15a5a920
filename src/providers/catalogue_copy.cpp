// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/catalogue_copy.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "providers/loading_flag.h"
#include "services/database_helper.h"
#include "services/sync_service.h"

#include <QPointer>

#include <utility>

// Keeps an in-memory copy of the local products for searching, and turns database rows into the
// menu and floor records used offline, or menu records back into rows. fetchProducts records the
// search text, shows the local rows through showLocalProducts, then pulls from the server and
// shows them again. The two share the search text, the read counter and the cached copy, whose age
// is judged by the database's product write count. Coroutines that touch members after waiting on
// a write, a pull or a shown list first check a QPointer, as the object may have been destroyed
// meanwhile.
CatalogueCopy::CatalogueCopy(DatabaseHelper &database, SyncService &sync, LoadingFlag &loading, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_sync(sync)
    , m_loading(loading)
    , m_products(this)
{
}

QCoro::Task<> CatalogueCopy::showLocalProducts()
{
    const QPointer<CatalogueCopy> self(this);
    // Numbered before any suspension. If reads 1 and 2 overlap, read 1 later finds the counter at
    // 2 and leaves the list alone, whichever of them finishes last.
    const quint64 read = ++m_productReadsStarted;
    // While the counts match, the coroutine reaches its end without suspending, so a search only
    // filters the copy in memory.
    if (!m_catalogue || m_catalogueWrites != m_database.productWrites()) {
        // Counted before the read: a write asked for while it runs makes this copy old at once.
        const quint64 writes = m_database.productWrites();
        auto reading = m_database.getProducts();
        const Rows rows = co_await std::move(reading);
        if (!self) {
            co_return;
        }
        // Stored even if a newer read has started, because the count kept with it exposes an old
        // copy. If the count was 4 before the read and is 5 now, the next call sees the mismatch
        // and reads the table again.
        m_catalogue = ProductSearch(rows);
        m_catalogueWrites = writes;
    }
    if (read == m_productReadsStarted) {
        m_products.replaceRows(m_catalogue->matching(m_productSearch));
    }
}

QCoro::Task<> CatalogueCopy::fetchProducts(std::optional<QString> search, bool isSearch)
{
    const QPointer<CatalogueCopy> self(this);
    // Set before the first wait, so a fetch still waiting for its pull filters by this text when
    // it shows the list again.
    m_productSearch = std::move(search);
    if (!isSearch) {
        m_loading.set(true);
    }
    try {
        // The local list comes first, so the screen has products while the server is asked. If
        // this read throws, the pull is skipped too.
        auto showing = showLocalProducts();
        co_await std::move(showing);
        if (!self) {
            co_return;
        }
        if (!isSearch) {
            auto pulling = m_sync.syncProducts();
            const bool pulled = co_await std::move(pulling);
            if (!self) {
                co_return;
            }
            // After a refused or failed pull the list shown above simply stays.
            if (pulled) {
                // With the text typed since, if any.
                auto reshowing = showLocalProducts();
                co_await std::move(reshowing);
                if (!self) {
                    co_return;
                }
            }
        }
    } catch (const std::exception &error) {
        if (!self) {
            co_return;
        }
        Diagnostics::print(QStringLiteral("Error fetching products: ") + QString::fromUtf8(error.what()));
    }
    // Reached after a success, a pull that returned false and a caught error alike, so the busy
    // sign does not stick. The early returns skip it because the flag is reached through an object
    // that no longer exists.
    if (!isSearch) {
        m_loading.set(false);
    }
}

QCoro::Task<Json> CatalogueCopy::loadTableMenuOffline()
{
    auto readingCategories = m_database.getCategories();
    const Rows categories = co_await std::move(readingCategories);
    auto readingProducts = m_database.getProducts();
    const Rows products = co_await std::move(readingProducts);

    // Both arrays exist from the start, so empty tables give empty lists and not missing keys.
    Json menu = {{"categories", Json::array()}, {"products", Json::array()}};
    for (const Json &category : categories) {
        menu["categories"].push_back({{"id", jsonMember(category, "id")}, {"name", jsonMember(category, "name")}});
    }
    for (const Json &product : products) {
        const Json &price = jsonMember(product, "price");
        // A null price, or one held as text such as "12.50", ends the whole load with an
        // exception; the caller never gets a menu with some products left out.
        if (!price.is_number()) {
            throw AppException(QStringLiteral("Product %1 has no price.").arg(JsonText::text(jsonMember(product, "id"))));
        }
        menu["products"].push_back({{"id", jsonMember(product, "id")},
                                    {"name", jsonMember(product, "name")},
                                    {"price", price.get<double>()},
                                    {"image", jsonMember(product, "image")},
                                    {"product_category_id", jsonMember(product, "category_id")}});
    }
    co_return menu;
}

QCoro::Task<> CatalogueCopy::keepTableMenu(std::vector<WaiterCategory> categories,
                                           std::vector<WaiterProduct> products)
{
    Rows categoryRows;
    for (const WaiterCategory &category : categories) {
        categoryRows.push_back({{"id", category.id}, {"name", category.name.toStdString()}});
    }
    // Taken once, so all products of one menu carry the same time.
    const std::string updatedAt = isoNow().toStdString();
    Rows productRows;
    for (const WaiterProduct &product : products) {
        // A product without a category gets a JSON null as its category_id.
        productRows.push_back({{"id", product.id},
                               {"name", product.name.toStdString()},
                               {"price", product.price},
                               {"category_id", product.productCategoryId ? Json(*product.productCategoryId) : Json()},
                               {"updated_at", updatedAt}});
    }
    const QPointer<CatalogueCopy> self(this);
    // Waited for before the products are written: if this throws, the products are left untouched.
    auto keepingCategories = m_database.insertCategories(std::move(categoryRows));
    co_await std::move(keepingCategories);
    // At exit the database answers while it goes, after this copy has gone.
    if (!self) {
        co_return;
    }
    auto keepingProducts = m_database.updateProducts(std::move(productRows));
    co_await std::move(keepingProducts);
}

// Only locals are used after the wait. Tables keep the order of the rows, no rows give an empty
// vector, and an exception from reading or converting a row reaches the caller.
QCoro::Task<std::vector<RestaurantTableFloor>> CatalogueCopy::loadTablesOffline()
{
    auto reading = m_database.getTables();
    const Rows rows = co_await std::move(reading);
    std::vector<RestaurantTableFloor> tables;
    tables.reserve(rows.size());
    for (const Json &row : rows) {
        tables.push_back(RestaurantTableFloor::fromJson(row));
    }
    co_return tables;
}
