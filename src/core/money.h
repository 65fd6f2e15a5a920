#pragma once

#include <QString>
#include <QtGlobal>

// An amount in ringgit as shown to people: "RM 12.50".
QString formatMoney(double amount);

// Amounts that are compared or sent are held in whole sen (0.01 ringgit). Half a sen rounds
// up. Amounts beyond ten trillion ringgit either way are held at that bound.
qint64 toSen(double ringgit);
double toRinggit(qint64 sen);
