// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/product.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_text.h"

namespace {

// Turns one JSON record into a Product, testing the type of a member before converting it. A
// failed test goes to reject, whose AppException gives the key, the expected form and the value
// found. The first failure ends the reading, so a caller gets a complete Product or none.
[[noreturn]] void reject(std::string_view key, const char *expected, const Json &value)
{
    throw AppException(QStringLiteral("Product \"%1\" must be %2, not %3")
                           .arg(QLatin1String(key), QLatin1String(expected), JsonText::dump(value)));
}

void requireTextOrNull(const Json &json, std::string_view key)
{
    const Json &value = jsonMember(json, key);
    if (!value.is_null() && !value.is_string()) {
        reject(key, "a text or null", value);
    }
}

} // namespace

Product Product::fromJson(const Json &json)
{
    const Json &id = jsonMember(json, "id");
    if (!id.is_number_integer()) {
        reject("id", "an integer", id);
    }
    const Json &name = jsonMember(json, "name");
    if (!name.is_string()) {
        reject("name", "a text", name);
    }
    // ProductSearch reads "sku" again from the same row and, after this check, has only a text and
    // null to tell apart.
    requireTextOrNull(json, "sku");
    requireTextOrNull(json, "image");
    const Json &price = jsonMember(json, "price");
    const std::optional<double> parsed = parseDecimal(JsonText::text(price));
    if (!parsed) {
        reject("price", "a decimal number", price);
    }
    // reject does not return, so parsed holds a value here.
    return {id.get<qint64>(), QString::fromStdString(name.get<std::string>()), *parsed};
}
