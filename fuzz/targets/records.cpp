// SPDX-License-Identifier: GPL-3.0-or-later
// Every record's fromJson (and the bill of table details, and the pulls' rows), as a server reply hands it over (parsed as the HTTP client parses it):
// the input as one object, or each element of a list.
#include "core/errors.h"
#include "core/json_text.h"
#include "core/bounded_json.h"
#include "fuzz_target.h"
#include "models/product.h"
#include "models/table_floor.h"
#include "models/waiter_records.h"
#include "services/pulled_rows.h"
#include "models/keyed_order_changes.h"
#include "models/table_details.h"

namespace {

template<typename Record>
void read(const Json &json)
{
    try {
        Record::fromJson(json);
    } catch (const AppException &) {
    }
}

void readEach(const Json &json)
{
    read<Product>(json);
    read<RestaurantTableFloor>(json);
    read<WaiterCategory>(json);
    read<WaiterProduct>(json);
    read<RestaurantTableLite>(json);
    try {
        TableDetails::invoiceIdOf(json);
    } catch (const AppException &) {
    }
    TableDetails::keepsLineKeys(json);
    try {
        const WaiterCartItem line = WaiterCartItem::fromJson(json);
        JsonText::dump(line.toOrderLine());
        line.shownNote();
    } catch (const AppException &) {
    }
}

// A list of cart lines as the table's details bring them, and a keyed save made on them: every
// line one more, the first removed.
void keyedSave(const Json &json)
{
    try {
        const std::vector<WaiterCartItem> loaded = WaiterCartItem::fromCartLines(json);
        std::vector<WaiterCartItem> wanted(loaded.begin() + (loaded.empty() ? 0 : 1), loaded.end());
        for (WaiterCartItem &line : wanted) {
            line.quantity = line.quantity < WaiterCartItem::MaxQuantity ? line.quantity + 1 : line.quantity;
        }
        JsonText::dump(KeyedOrderChanges::items(loaded, wanted));
        JsonText::dump(KeyedOrderChanges::removed(loaded, wanted));
        KeyedOrderChanges::additions(loaded, wanted);
        KeyedOrderChanges::reductions(loaded, wanted);
    } catch (const AppException &) {
    }
}

// A pull's list reply, whole: refused or made into rows.
void pull(const Json &json)
{
    try {
        PulledRows::categories(json);
        PulledRows::tables(json);
        if (json.is_array()) {
            PulledRows::products(json);
        }
    } catch (const AppException &) {
    }
}

} // namespace

TALLYVANE_FUZZ_TARGET(records)
{
    const Json json = parseBoundedJson(input.constData(), input.constData() + input.size());
    if (json.is_discarded()) {
        return;
    }
    readEach(json);
    pull(json);
    keyedSave(json);
    keyedSave(jsonMember(jsonMember(json, "data"), "cart"));
    if (json.is_array()) {
        for (const Json &element : json) {
            readEach(element);
        }
    }
}
