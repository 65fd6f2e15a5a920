// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// One table on the restaurant floor.
struct RestaurantTableFloor
{
    qint64 id = 0;
    QString name;
    qint64 capacity = 0;
    QString status;                      // "occupied", "dirty", "reserved", "available", ...
    std::optional<double> grandTotal;    // total of the open order; none without one
    std::optional<QString> cardNumber;   // customer card bound to the open order
    std::optional<QString> cardUid;

    // From a server table or a restaurant_tables row. "id" must be a number and "capacity" a
    // number or null (both cut to whole numbers); other values are taken in their text form,
    // with "" for a null name, "available" for a null status, and no total when "grand_total"
    // is null or not a decimal. Throws AppException for a wrong id or capacity.
    static RestaurantTableFloor fromJson(const Json &json);

    bool operator==(const RestaurantTableFloor &) const = default;
};
