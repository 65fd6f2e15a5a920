// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/waiter_records.h"

#include <QStringList>

#include <vector>

// Order lines written as text in tests: "name xquantity" then, in any order, "#id" (the
// server's line), "@key" (its line key), "sent" and "\"note\"" (one word). Dish 1 at 5.00.
namespace CartLineText {

inline WaiterCartItem line(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    WaiterCartItem item;
    item.name = parts.at(0);
    item.productId = 1;
    item.price = 5;
    item.quantity = parts.at(1).mid(1).toInt();
    item.note = QString();
    for (const QString &part : parts.mid(2)) {
        if (part == QLatin1String("sent")) {
            item.sent = true;
        } else if (part.startsWith(QLatin1Char('#'))) {
            item.invoiceItemId = part.mid(1).toLongLong();
        } else if (part.startsWith(QLatin1Char('@'))) {
            item.lineUuid = part.mid(1);
        } else if (part.startsWith(QLatin1Char('"'))) {
            item.note = part.mid(1, part.size() - 2);
        }
    }
    return item;
}

inline std::vector<WaiterCartItem> lines(const QStringList &texts)
{
    std::vector<WaiterCartItem> items;
    for (const QString &text : texts) {
        items.push_back(line(text));
    }
    return items;
}

// "name xquantity" of each line, in order.
inline QStringList describe(const std::vector<WaiterCartItem> &items)
{
    QStringList texts;
    for (const WaiterCartItem &item : items) {
        texts << QStringLiteral("%1 x%2").arg(item.name).arg(item.quantity);
    }
    return texts;
}

} // namespace CartLineText
