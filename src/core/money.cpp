// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/money.h"

#include "core/decimal.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

QString formatMoney(double amount)
{
    return QStringLiteral("RM ") + QString::number(amount, 'f', 2);
}

qint64 toSen(double ringgit)
{
    if (std::isnan(ringgit)) {
        return 0;
    }
    // Far inside what a qint64 holds, so the conversion below is always defined.
    constexpr double bound = 1e15;
    const double sen = std::clamp(ringgit * 100, -bound, bound);
    const double whole = std::floor(sen);
    // 1.005 is stored a hair below itself, and so is its product by 100: within a few units
    // of the last place, a half still counts as a half.
    const double slack = 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::abs(sen));
    return static_cast<qint64>(sen - whole + slack >= 0.5 ? whole + 1 : whole);
}

double toRinggit(qint64 sen)
{
    return static_cast<double>(sen) / 100;
}

std::optional<double> parseAmount(const QString &text)
{
    static const QRegularExpression amount(
        QStringLiteral(R"(^(?:(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d*)?|\.\d+)$)"));
    const QString trimmed = text.trimmed();
    if (!amount.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    return parseDecimal(QString(trimmed).remove(QLatin1Char(',')));
}

QList<qint64> roundTendersAbove(qint64 totalSen)
{
    QList<qint64> amounts;
    if (totalSen <= 0) {
        return amounts;
    }
    // Each step divides the next, so the amounts come in rising order; equal ones show once.
    for (const qint64 step : {1'000, 5'000, 10'000}) {
        const qint64 next = (totalSen / step + 1) * step;
        if (amounts.isEmpty() || amounts.last() != next) {
            amounts.append(next);
        }
    }
    return amounts;
}
