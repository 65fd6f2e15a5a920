// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/records/record_texts.h"

#include "core/decimal.h"
#include "core/json_text.h"
#include "core/money.h"

#include <cmath>
#include <limits>

namespace RecordTexts {

QString textOr(const Json &record, const char *key, const QString &fallback)
{
    const Json &value = jsonMember(record, key);
    // An empty string from the server is a value, so it is returned as it is and not replaced by
    // the fallback.
    return value.is_null() ? fallback : JsonText::text(value);
}

std::optional<double> numberOf(const Json &record, const char *key)
{
    const Json &value = jsonMember(record, key);
    // A number sent as a string, such as "12", gives nothing here, though textOr() still shows its
    // text.
    if (!value.is_number()) {
        return std::nullopt;
    }
    return value.get<double>();
}

QString moneyOf(const Json &record, const char *key)
{
    return formatMoney(numberOf(record, key).value_or(0.0));
}

QString clientNameOf(const Json &record)
{
    return textOr(jsonMember(record, "client"), "name", QStringLiteral("Walk-in"));
}

std::optional<int> parseWholeNumber(const QString &text)
{
    const std::optional<double> value = parseDecimal(text);
    // Refuses 12.5 by its fraction and 3000000000 by its size. The range check must come before
    // the cast, as converting a double outside int's range is undefined.
    if (!value || std::floor(*value) != *value || std::abs(*value) > double(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return int(*value);
}

} // namespace RecordTexts
