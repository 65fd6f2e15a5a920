// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/sale_figures.h"

#include "core/money.h"

#include <algorithm>

// Works out the figures of a sale in sen, then tests the entry and keeps the first reason to
// refuse it. The figures are filled in for a refused sale too. The rules shape the figures, while
// the discount tests look at what was asked.
ReckonedSale reckonSale(const SaleEntry &entry, const SaleRules &rules)
{
    const bool percentage = entry.discountKind == DiscountKind::Percentage;
    const double value = entry.discountValue;
    ReckonedSale sale;
    SaleFigures &figures = sale.figures;
    figures.total = entry.totalSen;
    // 10 % of 1999 sen is RM 1.999, which becomes 200 sen.
    const qint64 asked = percentage ? toSen(toRinggit(figures.total) * value / 100) : toSen(value);
    // std::clamp needs a total of at least 0. With a total of 1000, an asked 1500 is held to 1000.
    figures.discount = rules.holdDiscountWithinTotal ? std::clamp<qint64>(asked, 0, figures.total) : asked;
    figures.grandTotal = std::max<qint64>(figures.total - figures.discount, 0);
    if (entry.tendered) {
        figures.tendered = toSen(*entry.tendered);
    } else {
        figures.tendered = rules.unreadableTenderPaysGrandTotal ? figures.grandTotal : 0;
    }
    figures.change = std::max<qint64>(figures.tendered - figures.grandTotal, 0);

    if (value < 0) {
        sale.refusal = QStringLiteral("The discount cannot be negative.");
    } else if (percentage && value > 100) {
        // Tested on the percentage itself, since 101 % of 10 sen still rounds to 10 sen.
        sale.refusal = QStringLiteral("A percentage discount cannot exceed 100%.");
    } else if (!percentage && asked > figures.total) {
        sale.refusal = QStringLiteral("The discount cannot exceed the total of %1.").arg(formatMoney(toRinggit(figures.total)));
    } else if (figures.tendered < figures.grandTotal) {
        sale.refusal = QStringLiteral("The amount tendered is below the grand total.");
    }
    return sale;
}
