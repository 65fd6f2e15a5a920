#include "core/money.h"

QString formatMoney(double amount)
{
    return QStringLiteral("RM ") + QString::number(amount, 'f', 2);
}
