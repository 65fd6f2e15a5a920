// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/json_text.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <string>

namespace JsonText {

namespace {

// Scientific notation from to_chars pads the exponent ("1e-07"); drop the padding.
std::string trimExponent(std::string text)
{
    const auto e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    // For "1e-07" this starts at the sign, steps past it and erases the first 0, which leaves
    // "1e-7".
    std::size_t digits = e + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
        ++digits;
    }
    // The last digit is kept even when it is 0, so the exponent never ends up empty.
    while (digits + 1 < text.size() && text[digits] == '0') {
        text.erase(digits, 1);
    }
    return text;
}

} // namespace

QString number(double value)
{
    // std::to_chars would spell these values "nan" and "inf", so they are handled before it is
    // reached.
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Zero is named apart because it lies below 1e-6 and would otherwise come out in scientific
    // form. The limits also keep the fixed form short enough for the buffer: at most 21 digits
    // before the point, or about 22 after it.
    const bool fixed = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string out(buffer, result.ptr);
    if (fixed) {
        // std::to_chars writes 1920.0 as "1920"; the added ".0" keeps a whole double distinct from
        // an integer in text().
        if (out.find('.') == std::string::npos) {
            out += ".0";
        }
    } else {
        out = trimExponent(out);
    }
    return QString::fromStdString(out);
}

QString text(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        // Read as quint64 so that values above the qint64 maximum keep their digits.
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return number(value.get<double>());
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::array: {
        QStringList parts;
        for (const auto &element : value) {
            parts << text(element);
        }
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
        QStringList parts;
        for (const auto &[key, element] : value.items()) {
            // Entries follow the object's own key order. Neither keys nor texts are quoted or
            // escaped, so this form is not JSON that can be parsed back; dump() gives that.
            parts << QString::fromStdString(key) + QStringLiteral(": ") + text(element);
        }
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    // Binary and discarded values have no text form and give a null QString.
    return QString();
}

bool isTrue(const Json &value)
{
    // The type is tested first because get<bool>() throws on a value that is not a boolean.
    return value.is_boolean() && value.get<bool>();
}

QString dump(const Json &value)
{
    // With replace, bytes that are not valid UTF-8 become U+FFFD; the default handler would throw
    // on them.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace JsonText
