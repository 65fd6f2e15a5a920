// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// An amount in ringgit as shown to people: "RM 12.50".
QString formatMoney(double amount);

// Amounts that are compared or sent are held in whole sen (0.01 ringgit). Half a sen rounds
// up. Amounts beyond ten trillion ringgit either way are held at that bound.
qint64 toSen(double ringgit);
double toRinggit(qint64 sen);

// An amount of money as people type it: digits with an optional decimal part, the thousands
// optionally separated by commas in groups of three ("1,234.50"), blanks around it ignored.
// Nothing for any other text (empty, negative, letters, misplaced commas).
std::optional<double> parseAmount(const QString &text);

// The round amounts a customer is likely to hand over for a total, in sen: the next whole
// RM 10, RM 50 and RM 100 above it, each once, smallest first (RM 50 and RM 100 for RM 43.30).
// None when there is nothing to pay.
QList<qint64> roundTendersAbove(qint64 totalSen);
