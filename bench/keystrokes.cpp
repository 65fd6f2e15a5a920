#include "keystrokes.h"

#include <algorithm>
#include <cstdio>

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double longest(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

QStringList typedThenErased(const QString &query)
{
    QStringList texts;
    for (qsizetype length = 1; length <= query.size(); ++length) {
        texts << query.left(length);
    }
    for (qsizetype length = query.size() - 1; length >= 0; --length) {
        texts << query.left(length);
    }
    return texts;
}

RowChangeCounter::RowChangeCounter(QAbstractItemModel *model)
{
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removed += last - first + 1; });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { changed += to.row() - from.row() + 1; });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { ++resets; });
}

void KeystrokeTimes::add(bool erasing, double milliseconds)
{
    (erasing ? m_erasing : m_typing).push_back(milliseconds);
}

void KeystrokeTimes::print(const char *title, const RowChangeCounter &rows) const
{
    std::printf("%s\n", title);
    std::printf("  typing:   %zu keystrokes, median %.3f ms, longest %.3f ms\n", m_typing.size(), median(m_typing),
                longest(m_typing));
    std::printf("  erasing:  %zu keystrokes, median %.3f ms, longest %.3f ms\n", m_erasing.size(), median(m_erasing),
                longest(m_erasing));
    std::printf("  rows removed %lld, inserted %lld, changed %lld; resets %lld\n", static_cast<long long>(rows.removed),
                static_cast<long long>(rows.inserted), static_cast<long long>(rows.changed),
                static_cast<long long>(rows.resets));
}
