// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the local catalogue with 10,000 products, shows them all, then types a search
// character by character through PosProvider's search and erases it again, several times
// over, and prints the median cost of a keystroke: the search of the products read from the
// database and the product model's row changes together.
#include "app_services.h"
#include "await_task.h"
#include "keystrokes.h"

#include <QCoreApplication>

#include <cstdio>
#include <limits>

namespace {

constexpr int kRounds = 5;
const QString kQuery = QStringLiteral("chicken rice");

// Every dish name: 10,500 products.
Rows catalogue()
{
    Rows rows;
    const std::vector<std::string> names = dishNames(std::numeric_limits<std::size_t>::max());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int id = int(i) + 1;
        Json row = Json::object();
        row["id"] = id;
        row["name"] = names[i];
        row["sku"] = "SKU-" + std::to_string(100000 + id);
        row["price"] = 5.5 + id % 40;
        row["image"] = nullptr;
        row["category_id"] = id % 12;
        rows.push_back(std::move(row));
    }
    return rows;
}

QCoro::Task<> typeQueries(PosProvider *pos, KeystrokeTimes *times)
{
    const QStringList texts = typedThenErased(kQuery);
    for (int round = 0; round < kRounds; ++round) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            auto searching = pos->fetchProducts(texts[i], true);
            co_await std::move(searching);
            times->add(i >= kQuery.size(), elapsedMs(timer));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppServices services;
    Rows rows = catalogue();
    const std::size_t products = rows.size();
    TestAwait::result(services.database->insertProducts(std::move(rows)));
    // The counter shows the whole catalogue before the first keystroke.
    TestAwait::result(services.pos->fetchProducts(std::nullopt, true));
    if (services.pos->products().size() != products) {
        std::fprintf(stderr, "the catalogue did not load\n");
        return 1;
    }

    RowChangeCounter changes(services.pos->productModel());
    KeystrokeTimes times;
    // In the application's own event loop: a test's polling wait would add its naps to the
    // hop back from the database thread.
    auto typing = typeQueries(services.pos.get(), &times);
    // Keystrokes that need no database read are done before the loop would start.
    if (!typing.isReady()) {
        QCoro::connect(std::move(typing), &app, [&app] { app.quit(); });
        app.exec();
    }
    std::printf("products: %zu, query \"%s\", %d rounds\n", products, qPrintable(kQuery), kRounds);
    times.print("product search keystroke (search of the local products + product model):", changes);
    return 0;
}
