// SPDX-License-Identifier: GPL-3.0-or-later
// Loads a table's menu of 10,000 products, all in one category, into the table order
// screen's state from a loopback server, opens that category, then types a search into it
// character by character and erases it again, several times over, and prints the median
// and longest keystroke: the filter and the product model's row changes together.
// One category holding the whole menu is the hardest case: every product is matched on every
// keystroke, and every product the search drops or brings back is a row of the model.
#include "app_services.h"
#include "await_task.h"
#include "keystrokes.h"
#include "screens/table/restaurant_table_screen_state.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kProducts = 10000;
constexpr qint64 kTable = 1;
constexpr qint64 kCategory = 1;
constexpr int kRounds = 10;
const QString kQuery = QStringLiteral("chicken rice");

// One category holding them all: every keystroke filters all of them.
Json tableDetails()
{
    Json products = Json::array();
    const std::vector<std::string> names = dishNames(kProducts);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int id = int(i) + 1;
        products.push_back({{"id", id}, {"name", names[i]}, {"price", 5.5 + id % 40}, {"product_category_id", kCategory}});
    }
    // The category's own name matches no typed prefix, or it would keep every product.
    const Json categories = Json::array({{{"id", kCategory}, {"name", "Menu"}}});
    return {{"success", true},
            {"data",
             {{"categories", categories},
              {"products", std::move(products)},
              {"cart", Json::array()},
              {"invoice_id", nullptr},
              {"floor_tables", Json::array()}}}};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppServices services;
    RestaurantTableScreenState state(*services.api, *services.pos, *services.database, *services.restaurantQueue,
                                     *services.display, services.navigator,
                                     LocalKitchenPrinterService::Limits{});
    state.setTableId(kTable);
    state.setTableName(QStringLiteral("T1"));
    services.server.enqueue({.body = tableDetails()});
    TestAwait::result(state.loadTableDataTask());
    state.selectCategory(kCategory);
    if (state.hasError() || state.productModel()->rowCount() != kProducts) {
        std::fprintf(stderr, "the menu did not load\n");
        return 1;
    }

    RowChangeCounter rows(state.productModel());
    const KeystrokeTimes times =
        timeKeystrokes(kQuery, kRounds, [&state](const QString &text) { state.setSearchQuery(text); });
    std::printf("products: %d in one category, query \"%s\", %d rounds\n", kProducts, qPrintable(kQuery), kRounds);
    times.print("menu search keystroke (filter + product model):", rows);
    return 0;
}
