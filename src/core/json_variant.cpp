// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/json_variant.h"

#include <QVariantList>
#include <QVariantMap>

#include <limits>

// Copies a JSON tree into nested QVariants, calling itself once per element, so the stack grows
// with the nesting. QVariantMap sorts by key, so the key order of a JSON object does not survive
// the conversion.
QVariant jsonToVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        // The parser keeps positive integers unsigned; readers expect one integer type.
        const quint64 number = value.get<quint64>();
        // A parsed 5 becomes a qint64, while 9223372036854775808, one above the qint64 maximum,
        // stays a quint64 instead of turning negative.
        return number <= quint64(std::numeric_limits<qint64>::max()) ? QVariant(qint64(number)) : QVariant(number);
    }
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case Json::value_t::array: {
        QVariantList list;
        for (const Json &element : value) {
            list.append(jsonToVariant(element));
        }
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (const auto &[key, element] : value.items()) {
            map.insert(QString::fromStdString(key), jsonToVariant(element));
        }
        return map;
    }
    // Null, binary and discarded values end here.
    default:
        return {};
    }
}
