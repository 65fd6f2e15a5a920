// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// The texts a search field holds while a query is typed character by character, then
// erased again with Backspace: "c", "ch", ... "chicken rice", "chicken ric", ... "".
QStringList typedThenErased(const QString &query);

// Dish names from 15 styles x 10 mains x 14 dishes x 5 portions ("Spicy Chicken Rice (Small)"),
// the first count of them (10,500 at most).
std::vector<std::string> dishNames(std::size_t count);

// Counts the rows a list model reports removed, inserted and changed, and its resets.
class RowChangeCounter : public QObject
{
public:
    explicit RowChangeCounter(QAbstractItemModel *model);

    qint64 removed = 0;
    qint64 inserted = 0;
    qint64 changed = 0;
    qint64 resets = 0;
};

// The time each keystroke took, in milliseconds, split into typing and erasing.
class KeystrokeTimes
{
public:
    void add(bool erasing, double milliseconds);
    // Median and longest keystroke of each half, and the rows the model changed.
    void print(const char *title, const RowChangeCounter &rows) const;

private:
    std::vector<double> m_typing;
    std::vector<double> m_erasing;
};

// Types query key by key and erases it again, rounds times, timing each call of search with
// the field's text.
KeystrokeTimes timeKeystrokes(const QString &query, int rounds, const std::function<void(const QString &)> &search);

// The median and the largest of some timings; 0 for none.
double median(std::vector<double> values);
double longest(const std::vector<double> &values);

// Milliseconds since start, to the microsecond.
inline double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}
