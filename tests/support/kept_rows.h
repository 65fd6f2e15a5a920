// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "core/json_text.h"
#include "models/waiter_records.h"

// A restaurant queue row as the till keeps one: beside its body's items, its lines whole
// (merge_json) and the version of the table they were made on, so its replay sends them at once.
// A row as older builds kept it (items alone) is read against the table and merged first.
inline Json keptRestaurantRow(Json row, const char *version = "\"1\"")
{
    const Json items = Json::parse(row.at("items_json").get<std::string>(), nullptr, false);
    const Json merge = {{"loaded", Json::array()},
                        {"lines", WaiterCartItem::toCartLines(WaiterCartItem::fromOrderLines(items))}};
    row["merge_json"] = JsonText::dump(merge).toStdString();
    row["table_version"] = version;
    return row;
}
