// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/table_order_saving.h"

#include "core/delay.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/json_text.h"
#include "models/keyed_order_changes.h"
#include "models/table_details.h"
#include "models/table_order_merge.h"
#include "services/bill_refusal.h"
#include "services/api_service.h"

#include <algorithm>

namespace {

// Saves a table's order to the server and, when the table has changed there meanwhile, rebuilds
// the order on the server's present lines and sends it again. An order with neither a version nor
// line keys first reads the table, so that it has something to build on. Each rebuild changes the
// caller's order in place and is handed to the optional callback before it is sent. A busy kitchen
// is waited out with the same body, while other errors go to the caller.
constexpr int MaxMerges = 3;
// A table whose tickets another terminal is printing takes no save for a moment (409).
constexpr int MaxWaitsForTheKitchen = 4;
// Four pauses of 250 ms add up to at most one second of waiting in a whole save.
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

// Throws AppException when the reply failed or holds no cart array, so a broken reply is never
// merged as an empty table.
QCoro::Task<TableOrderSaving::ServerLines> TableOrderSaving::readServerLines(ApiService &api, qint64 tableId)
{
    auto asking = api.getRestaurantTableDetails(tableId);
    const HttpReply reply = co_await std::move(asking);
    if (!reply.succeeded()) {
        throw AppException(reply.messageOr(QStringLiteral("The server did not send the table.")));
    }
    const Json &data = jsonMember(reply.body, "data");
    const Json &cart = jsonMember(data, "cart");
    if (!cart.is_array()) {
        throw AppException(QStringLiteral("The table's details hold no list of lines."));
    }
    co_return ServerLines{WaiterCartItem::fromCartLines(cart), reply.etag, TableDetails::keepsLineKeys(data)};
}

// Moves the order onto the server's state. Once keyed it stays keyed, and its lines only gain
// missing names; an unkeyed order is merged, and its baseline and key are replaced as well.
void TableOrderSaving::rebase(TableOrderSave &order, const ServerLines &server)
{
    order.keyed = order.keyed || server.keyed;
    if (order.keyed) {
        // Named from here on under keys kept with the save, so a save sent again names the same lines.
        for (WaiterCartItem &line : order.lines) {
            // A line that already has a uuid or an invoice item id keeps it; a fresh uuid would
            // make it a different line.
            if (line.lineUuid.isEmpty() && !line.invoiceItemId) {
                line.lineUuid = WaiterCartItem::newLineUuid();
            }
        }
    } else {
        // The merge needs the old baseline, so it must run before loaded is overwritten on the
        // next line.
        std::vector<WaiterCartItem> lines = TableOrderMerge::merged(order.loaded, order.lines, server.lines);
        order.loaded = unsentOf(server.lines);
        order.lines = std::move(lines);
    }
    // A merged body is another request, under a key of its own; a keyed one is the same whatever
    // the version, so a save that reached the server before is known by its key.
    if (!order.keyed) {
        // Cutting at the first '~' keeps suffixes from piling up: "k1~5" rebased on the etag "6"
        // in quotes becomes "k1~6", not "k1~5~6".
        order.idempotencyKey = order.idempotencyKey.section(QLatin1Char('~'), 0, 0) + QLatin1Char('~') +
                               QString::fromLatin1(server.version).remove(QLatin1Char('"'));
    }
    order.version = server.version;
}

// A keyed order sends items worked out against loaded, an unkeyed one its full list of lines.
Json TableOrderSaving::itemsOf(const TableOrderSave &order)
{
    return order.keyed ? KeyedOrderChanges::items(order.loaded, order.lines) : WaiterCartItem::toOrderLines(order.lines);
}

Json TableOrderSaving::keyedPartOf(const TableOrderSave &order)
{
    if (!order.keyed) {
        return nullptr;
    }
    return {{"invoice_id", order.invoiceId ? Json(*order.invoiceId) : Json(nullptr)},
            {"removed", KeyedOrderChanges::removed(order.loaded, order.lines)}};
}

QCoro::Task<TableOrderSaving::Saved> TableOrderSaving::save(ApiService &api, TableOrderSave &order,
                                                           BeforeSending beforeSending)
{
    bool merged = false;
    if (!order.version && !order.keyed) {
        auto reading = readServerLines(api, order.tableId);
        const ServerLines server = co_await std::move(reading);
        const std::vector<WaiterCartItem> before = order.lines;
        rebase(order, server);
        merged = !order.keyed && order.lines != before;
        // Awaited before the request leaves, so if keeping the order throws, nothing is sent.
        if (beforeSending) {
            auto keeping = beforeSending(order);
            co_await std::move(keeping);
        }
    }
    int waits = 0;
    for (int attempt = 0;;) {
        // The handler only sets this flag, because C++ allows no co_await inside a catch block;
        // the pause and the re-read come after it.
        bool busy = false;
        try {
            auto saving = api.saveRestaurantOrder(order.tableId, itemsOf(order), order.cardNumber,
                                                  order.idempotencyKey + QStringLiteral(":save"),
                                                  order.version.value_or(QByteArray()), keyedPartOf(order));
            HttpReply reply = co_await std::move(saving);
            Saved saved{std::move(reply), merged, std::nullopt, {}};
            if (order.keyed) {
                const Json &invoice = jsonMember(saved.reply.body, "invoice_id");
                if (invoice.is_number_integer()) {
                    saved.invoiceId = invoice.get<qint64>();
                }
                const Json &notes = jsonMember(saved.reply.body, "notes");
                for (const Json &note : notes.is_array() ? notes : Json::array()) {
                    if (note.is_string()) {
                        saved.notes.append(JsonText::text(note));
                    }
                }
            }
            co_return saved;
        } catch (const HttpError &error) {
            // A 409 that means the bill changed is not waited out, since pausing would not bring
            // the bill back; it is rethrown below.
            busy = kitchenBusy(error) && !BillRefusal::isBillChanged(error) && waits < MaxWaitsForTheKitchen;
            // With attempt counting from 0, three version refusals each lead to a rebase and the
            // fourth is thrown. Waits do not use up attempts.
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
        const ServerLines server = co_await std::move(reading);
        // From here the changes are made on what the server holds now.
        rebase(order, server);
        merged = merged || !order.keyed;
        if (beforeSending) {
            auto keeping = beforeSending(order);
            co_await std::move(keeping);
        }
    }
}
