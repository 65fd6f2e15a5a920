// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

// Amounts are ringgit with two decimals; every stored or summed amount goes through here.
// A half sen rounds up, as on the terminals, so that a bill's figures agree to the sen with
// what the cashier was shown. 1.005 is held a hair below itself, so near the last place a
// half still counts as a half.
inline double roundMoney(double amount)
{
    const double sen = amount * 100.0;
    const double whole = std::floor(sen);
    const double slack = 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::abs(sen));
    return (sen - whole + slack >= 0.5 ? whole + 1 : whole) / 100.0;
}

// "RM 12.50"
inline QString ringgit(double amount)
{
    return QStringLiteral("RM ") + QString::number(amount, 'f', 2);
}
