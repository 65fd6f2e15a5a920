// SPDX-License-Identifier: GPL-3.0-or-later
// Loads a floor of 2,000 tables into the floor screen's state, then types a search into it
// character by character and erases it again, several times over, and prints the median
// cost of a keystroke: the filter and the tile model's row changes together.
#include "app_services.h"
#include "await_task.h"
#include "keystrokes.h"
#include "screens/floor/restaurant_screen_state.h"

#include <QCoreApplication>

#include <array>
#include <cstdio>

namespace {

constexpr int kTables = 2000;
constexpr int kRounds = 10;
const QString kQuery = QStringLiteral("garden 12");

Json floor()
{
    const std::array<const char *, 8> zones{"Hall", "Patio", "Terrace", "VIP", "Bar", "Garden", "Rooftop", "Lounge"};
    const std::array<const char *, 4> statuses{"available", "occupied", "reserved", "dirty"};
    Json tables = Json::array();
    for (int i = 0; i < kTables; ++i) {
        const bool occupied = i % 4 == 1;
        Json table = Json::object();
        table["id"] = i + 1;
        table["name"] = std::string(zones[std::size_t(i % 8)]) + " " + std::to_string(i / 8 + 1);
        table["capacity"] = 2 + i % 6;
        table["status"] = statuses[std::size_t(i % 4)];
        table["card_number"] = occupied ? Json("C-" + std::to_string(1000 + i)) : Json();
        table["card_uid"] = occupied ? Json(QByteArray::number(0x04A1B2C3D4LL + i, 16).toUpper().toStdString()) : Json();
        table["grand_total"] = occupied ? Json(12.5 + i % 90) : Json();
        tables.push_back(std::move(table));
    }
    return {{"success", true}, {"data", std::move(tables)}};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppServices services;
    RestaurantScreenState state(*services.api, *services.pos, *services.restaurantQueue, *services.display,
                                *services.hardware, services.navigator);
    services.server.enqueue({.body = floor()});
    TestAwait::result(state.loadTablesTask());
    if (state.tables().size() != std::size_t(kTables)) {
        std::fprintf(stderr, "the floor did not load\n");
        return 1;
    }

    RowChangeCounter rows(state.tileModel());
    const KeystrokeTimes times =
        timeKeystrokes(kQuery, kRounds, [&state](const QString &text) { state.setSearchQuery(text); });
    std::printf("tables: %d, query \"%s\", %d rounds\n", kTables, qPrintable(kQuery), kRounds);
    times.print("floor filter keystroke (filter + tile model):", rows);
    return 0;
}
