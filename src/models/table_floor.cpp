// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/table_floor.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/whole_number.h"

namespace {

// Reads a floor table with two degrees of strictness. The id and capacity go through wholeNumber,
// which throws for a value it cannot use; the other members go through optionalText, which keeps
// null apart from a text so that fromJson can pick a default or leave the field empty.
qint64 wholeNumber(const Json &value, std::string_view key)
{
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    // 4.7 is cut to 4. A float too large for an integer falls through to the throw, as does a text
    // such as "4".
    if (const std::optional<qint64> number = value.is_number_float() ? truncatedToInteger(value.get<double>()) : std::nullopt) {
        return *number;
    }
    throw AppException(QStringLiteral("Table \"%1\" must be a number that fits an integer, not %2")
                           .arg(QLatin1String(key), JsonText::dump(value)));
}

std::optional<QString> optionalText(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    return JsonText::text(value);
}

} // namespace

RestaurantTableFloor RestaurantTableFloor::fromJson(const Json &json)
{
    RestaurantTableFloor table;
    table.id = wholeNumber(jsonMember(json, "id"), "id");
    table.name = optionalText(jsonMember(json, "name")).value_or(QString());
    const Json &capacity = jsonMember(json, "capacity");
    // Null is caught first because wholeNumber would throw for it, as it does for a null id.
    table.capacity = capacity.is_null() ? 0 : wholeNumber(capacity, "capacity");
    // An empty status is not null, so it stays empty.
    table.status = optionalText(jsonMember(json, "status")).value_or(QStringLiteral("available"));
    if (const std::optional<QString> total = optionalText(jsonMember(json, "grand_total"))) {
        table.grandTotal = parseDecimal(*total);
    }
    table.cardNumber = optionalText(jsonMember(json, "card_number"));
    table.cardUid = optionalText(jsonMember(json, "card_uid"));
    return table;
}
