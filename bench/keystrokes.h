#pragma once

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <vector>

// The texts a search field holds while a query is typed character by character, then
// erased again with Backspace: "c", "ch", ... "chicken rice", "chicken ric", ... "".
QStringList typedThenErased(const QString &query);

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

// The median and the largest of some timings; 0 for none.
double median(std::vector<double> values);
double longest(const std::vector<double> &values);

// Milliseconds since start, to the microsecond.
inline double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}
