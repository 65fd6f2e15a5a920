// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/table_order_saving.h"

#include "core/delay.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/json_text.h"
#include "models/table_order_merge.h"
#include "services/api_service.h"

#include <algorithm>

namespace {

constexpr int MaxMerges = 3;
// A table whose tickets another terminal is printing takes no save for a moment (409).
constexpr int MaxWaitsForTheKitchen = 4;
constexpr std::chrono::milliseconds KitchenPause(250);

std::vector<WaiterCartItem> unsentOf(const std::vector<WaiterCartItem> &lines)
{
    std::vector<WaiterCartItem> unsent;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(unsent), [](const WaiterCartItem &line) { return !line.sent; });
    return unsent;
}

bool versionRefused(const HttpError &error)
{
    return error.status() == 412;
}

bool kitchenBusy(const HttpError &error)
{
    return error.status() == 409;
}

} // namespace

QCoro::Task<std::pair<std::vector<WaiterCartItem>, QByteArray>> TableOrderSaving::readServerLines(ApiService &api,
                                                                                                  qint64 tableId)
{
    auto asking = api.getRestaurantTableDetails(tableId);
    const HttpReply reply = co_await std::move(asking);
    if (!reply.succeeded()) {
        throw AppException(reply.messageOr(QStringLiteral("The server did not send the table.")));
    }
    const Json &cart = jsonMember(jsonMember(reply.body, "data"), "cart");
    if (!cart.is_array()) {
        throw AppException(QStringLiteral("The table's details hold no list of lines."));
    }
    co_return std::pair{WaiterCartItem::fromCartLines(cart), reply.etag};
}

void TableOrderSaving::rebase(TableOrderSave &order, const std::vector<WaiterCartItem> &server,
                              const QByteArray &version)
{
    std::vector<WaiterCartItem> lines = TableOrderMerge::merged(order.loaded, order.lines, server);
    order.loaded = unsentOf(server);
    order.lines = std::move(lines);
    order.idempotencyKey = order.idempotencyKey.section(QLatin1Char('~'), 0, 0) + QLatin1Char('~') +
                           QString::fromLatin1(version).remove(QLatin1Char('"'));
    order.version = version;
}

QCoro::Task<TableOrderSaving::Saved> TableOrderSaving::save(ApiService &api, TableOrderSave &order,
                                                           BeforeSending beforeSending)
{
    bool merged = false;
    if (!order.version) {
        auto reading = readServerLines(api, order.tableId);
        const auto [server, version] = co_await std::move(reading);
        if (!version.isEmpty()) {
            const std::vector<WaiterCartItem> before = order.lines;
            rebase(order, server, version);
            merged = order.lines != before;
            if (beforeSending) {
                auto keeping = beforeSending(order);
                co_await std::move(keeping);
            }
        }
    }
    int waits = 0;
    for (int attempt = 0;;) {
        bool busy = false;
        try {
            auto saving = api.saveRestaurantOrder(order.tableId, WaiterCartItem::toOrderLines(order.lines),
                                                  order.cardNumber, order.idempotencyKey + QStringLiteral(":save"),
                                                  order.version.value_or(QByteArray()));
            HttpReply reply = co_await std::move(saving);
            co_return Saved{std::move(reply), merged};
        } catch (const HttpError &error) {
            busy = kitchenBusy(error) && waits < MaxWaitsForTheKitchen;
            if (!busy && (!versionRefused(error) || attempt == MaxMerges)) {
                throw;
            }
        }
        if (busy) {
            ++waits;
            co_await waitFor(KitchenPause);
            continue;
        }
        ++attempt;
        auto reading = readServerLines(api, order.tableId);
        const auto [server, version] = co_await std::move(reading);
        // From here the changes are made on what the server holds now.
        rebase(order, server, version);
        merged = true;
        if (beforeSending) {
            auto keeping = beforeSending(order);
            co_await std::move(keeping);
        }
    }
}
