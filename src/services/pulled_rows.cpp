// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/pulled_rows.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_text.h"

#include <optional>
#include <string_view>

namespace {

const Json &listOf(const Json &body, std::string_view key)
{
    const Json &list = jsonMember(body, key);
    if (!list.is_array()) {
        throw AppException(QStringLiteral("The server sent no list under \"%1\".").arg(QLatin1String(key)));
    }
    return list;
}

// A row of a local copy: an object with a numeric id. Anything else (a number, a text, an
// object without an id) would become a row under an id SQLite makes up, so the pull is refused
// whole and the copy stays as it was.
const Json &recordOf(const Json &element, const char *kind)
{
    if (!jsonMember(element, "id").is_number()) {
        throw AppException(QStringLiteral("The server sent a %1 without a numeric \"id\".").arg(QLatin1String(kind)));
    }
    return element;
}

std::optional<double> decimalOf(const Json &value)
{
    if (value.is_string()) {
        return parseDecimal(std::string_view(value.get_ref<const std::string &>()));
    }
    return parseDecimal(JsonText::text(value));
}

Json tableRow(const Json &element)
{
    const Json &table = recordOf(element, "table");
    const Json &floorId = jsonMember(table, "floor_id");
    const Json &grandTotal = jsonMember(table, "grand_total");
    Json total = nullptr;
    if (!grandTotal.is_null()) {
        if (const auto parsed = decimalOf(grandTotal)) {
            total = *parsed;
        }
    }
    return {{"id", jsonMember(table, "id")},
            {"name", jsonMember(table, "name")},
            {"capacity", jsonMember(table, "capacity")},
            {"status", jsonMember(table, "status")},
            {"floor_id", floorId.is_null() ? Json(1) : floorId},
            {"card_number", jsonMember(table, "card_number")},
            {"card_uid", jsonMember(table, "card_uid")},
            {"grand_total", total}};
}

} // namespace

namespace PulledRows {

Rows categories(const Json &body)
{
    Rows rows;
    for (const Json &element : listOf(body, "data")) {
        const Json &category = recordOf(element, "category");
        rows.push_back({{"id", jsonMember(category, "id")}, {"name", jsonMember(category, "name")}});
    }
    return rows;
}

Rows products(Json list)
{
    Rows rows;
    rows.reserve(list.size());
    for (Json &row : list) {
        recordOf(row, "product");
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows tables(const Json &body)
{
    Rows rows;
    for (const Json &table : listOf(body, "data")) {
        rows.push_back(tableRow(table));
    }
    return rows;
}

} // namespace PulledRows
