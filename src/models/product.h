// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QString>
#include <QtGlobal>

// A catalogue entry for sale.
struct Product
{
    qint64 id = 0;
    QString name;
    double price = 0.0; // unit price in ringgit

    // From a products row or a server product: "id" an integer, "name" a text, "sku" and
    // "image" a text or null (checked, not kept), "price" read from its text form as a
    // decimal (so 12.5 and "12.50" give the same price). Throws AppException otherwise.
    static Product fromJson(const Json &json);

    bool operator==(const Product &) const = default;
};

// One cart line; quantity is at least 1 while the line exists.
struct CartItem
{
    Product product;
    int quantity = 1;

    bool operator==(const CartItem &) const = default;
};
