// SPDX-License-Identifier: GPL-3.0-or-later
#include "request_fields.h"

#include "api_error.h"
#include "core/bounded_json.h"

#include <cmath>
#include <limits>

namespace {

// Turns the bytes of a request into JSON and its fields into checked values, throwing an ApiError
// with a message for the client when something does not fit. The typed readers look a field up
// through value(), where a missing field and an explicit null look the same. The stricter readers
// build on the looser ones: quantity() on integer(), number() on optionalNumber(), text() on
// optionalText(). RequestFields keeps a reference to the body, and list() returns one into it, so
// the body must outlive both.
[[noreturn]] void refuse(const char *key, const char *expected)
{
    throw ApiError(HttpStatus::Unprocessable,
                   QStringLiteral("The %1 field must be %2.").arg(QLatin1String(key), QLatin1String(expected)));
}

// The whole number value holds, if it holds one a qint64 can take.
std::optional<qint64> wholeNumber(const Json &value)
{
    // Tested before is_number_integer(), which is also true for unsigned values. Without this
    // branch 9223372036854775808, one past the largest qint64, would turn negative in the
    // conversion.
    if (value.is_number_unsigned()) {
        const auto number = value.get<Json::number_unsigned_t>();
        return number <= Json::number_unsigned_t(std::numeric_limits<qint64>::max()) ? std::optional(qint64(number))
                                                                                    : std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    // 2^63 is the first double past the largest qint64; converting it or more is undefined.
    constexpr double limit = 9223372036854775808.0;
    // Whatever is not a number becomes NAN, which differs from itself and so fails the next test.
    const double number = value.is_number_float() ? value.get<double>() : NAN;
    // 3.0 passes and 3.5 does not, since its truncation is 3. The lower bound is inclusive because
    // -2^63 is itself a qint64; infinity is caught by the range tests.
    if (std::trunc(number) != number || number >= limit || number < -limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

} // namespace

Json parseRequestBody(const QByteArray &bytes)
{
    // RequestFields accepts the null returned here, so a request without a body is refused only
    // once a field it needs is read.
    if (bytes.trimmed().isEmpty()) {
        return nullptr;
    }
    try {
        return parseBoundedJson(bytes.constData(), bytes.constData() + bytes.size(), true);
    } catch (const JsonTooDeep &) {
        throw ApiError(HttpStatus::BadRequest,
                       QStringLiteral("The request body is nested deeper than %1 levels.").arg(MaxJsonDepth));
    } catch (const Json::exception &) {
        throw ApiError(HttpStatus::BadRequest, QStringLiteral("The request body is not JSON."));
    }
}

QString searchText(const QString &given)
{
    // Trimmed before it is measured, so blanks around the text do not count towards the limit.
    const QString text = given.trimmed();
    if (text.size() > MaxSearchLength) {
        throw ApiError(HttpStatus::Unprocessable,
                       QStringLiteral("The search text must be at most %1 characters.").arg(MaxSearchLength));
    }
    return text;
}

RequestFields::RequestFields(const Json &body)
    : m_body(body)
{
    if (!body.is_null() && !body.is_object()) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The request body must be a JSON object."));
    }
}

const Json &RequestFields::value(const char *key) const
{
    return jsonMember(m_body, key);
}

bool RequestFields::has(const char *key) const
{
    // A value of the wrong type still counts as present; the typed reader refuses it later.
    return !value(key).is_null();
}

qint64 RequestFields::integer(const char *key, qint64 minimum) const
{
    const std::optional<qint64> number = wholeNumber(value(key));
    // A missing field arrives as null, holds no whole number and is refused here too. The two
    // wordings fit minimums of 0 and 1; another minimum would need its own.
    if (!number || *number < minimum) {
        refuse(key, minimum > 0 ? "a whole number of at least 1" : "a whole number, not negative");
    }
    return *number;
}

qint64 RequestFields::quantity(const char *key) const
{
    // The lower bound and the type are settled first, so the check below has just the upper bound
    // left: 9999 passes and 10000 does not.
    const qint64 number = integer(key, 1);
    if (number > MaxQuantity) {
        throw ApiError(HttpStatus::Unprocessable,
                       QStringLiteral("The %1 field must be at most %2.").arg(QLatin1String(key)).arg(MaxQuantity));
    }
    return number;
}

double RequestFields::number(const char *key, double minimum) const
{
    const auto parsed = optionalNumber(key, minimum);
    // Wrong types and ranges were already refused inside optionalNumber(); what is left is a
    // missing field.
    if (!parsed) {
        refuse(key, "a number, not negative");
    }
    return *parsed;
}

std::optional<double> RequestFields::optionalNumber(const char *key, double minimum) const
{
    const Json &field = value(key);
    if (field.is_null()) {
        return std::nullopt;
    }
    // The type test must come first, because get<double>() throws the JSON library's own exception
    // on a string or a list. Numbers written as text, such as "12.5", are refused.
    if (!field.is_number() || !std::isfinite(field.get<double>()) || field.get<double>() < minimum) {
        refuse(key, "a number, not negative");
    }
    if (field.get<double>() > MaxAmount) {
        // The 'f' format without decimals writes the limit in plain digits, as 1000000.
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The %1 field must be at most %2.")
                                                      .arg(QLatin1String(key))
                                                      .arg(MaxAmount, 0, 'f', 0));
    }
    return field.get<double>();
}

QString RequestFields::text(const char *key) const
{
    const auto given = optionalText(key);
    // The length limit was applied to the untrimmed text, so 999 letters and two blanks are
    // refused although 999 would remain.
    if (!given || given->trimmed().isEmpty()) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The %1 field is required.").arg(QLatin1String(key)));
    }
    return given->trimmed();
}

std::optional<QString> RequestFields::optionalText(const char *key) const
{
    const Json &field = value(key);
    if (field.is_null()) {
        return std::nullopt;
    }
    if (!field.is_string()) {
        refuse(key, "text");
    }
    QString text = QString::fromStdString(field.get<std::string>());
    // QString counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // counts as two.
    if (text.size() > MaxTextLength) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The %1 field must be at most %2 characters.")
                                                      .arg(QLatin1String(key))
                                                      .arg(MaxTextLength));
    }
    return text;
}

const Json &RequestFields::list(const char *key) const
{
    const Json &field = value(key);
    if (!field.is_array()) {
        refuse(key, "a list");
    }
    // Only the number of entries is limited here; what each entry holds is for the caller to
    // check.
    if (field.size() > MaxListLength) {
        throw ApiError(HttpStatus::Unprocessable, QStringLiteral("The %1 field must list at most %2 entries.")
                                                      .arg(QLatin1String(key))
                                                      .arg(MaxListLength));
    }
    return field;
}
