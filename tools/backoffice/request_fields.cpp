#include "request_fields.h"

#include "api_error.h"

#include <cmath>

namespace {

[[noreturn]] void refuse(const char *key, const char *expected)
{
    throw ApiError(HttpStatus::Unprocessable,
                   QStringLiteral("The %1 field must be %2.").arg(QLatin1String(key), QLatin1String(expected)));
}

bool isWholeNumber(const Json &value)
{
    if (value.is_number_integer()) {
        return true;
    }
    return value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>();
}

} // namespace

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
    return !value(key).is_null();
}

qint64 RequestFields::integer(const char *key, qint64 minimum) const
{
    const Json &field = value(key);
    if (!isWholeNumber(field) || field.get<double>() < static_cast<double>(minimum)) {
        refuse(key, minimum > 0 ? "a whole number of at least 1" : "a whole number, not negative");
    }
    return static_cast<qint64>(field.get<double>());
}

double RequestFields::number(const char *key, double minimum) const
{
    const auto parsed = optionalNumber(key, minimum);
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
    if (!field.is_number() || !std::isfinite(field.get<double>()) || field.get<double>() < minimum) {
        refuse(key, "a number, not negative");
    }
    return field.get<double>();
}

QString RequestFields::text(const char *key) const
{
    const auto given = optionalText(key);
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
    return QString::fromStdString(field.get<std::string>());
}

const Json &RequestFields::list(const char *key) const
{
    const Json &field = value(key);
    if (!field.is_array()) {
        refuse(key, "a list");
    }
    return field;
}
