// SPDX-License-Identifier: GPL-3.0-or-later
#include "keystrokes.h"

#include <algorithm>
#include <array>
#include <cstdio>

// Times a search on each text a query passes through while it is typed and erased, and prints the
// timings beside the row changes a model reported. timeKeystrokes takes its texts from
// typedThenErased and files each time under typing or erasing; print reduces both lists with
// median and longest. RowChangeCounter gathers its totals separately, from its construction on, so
// it has to be connected before the searches it should count.
double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    // The vector is this function's own copy, so the caller's timings keep their recorded order.
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // Four values give middle 2, so elements 1 and 2 are averaged; five also give 2, the median
    // itself.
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
    // Starts one short of the full query, which typing has already added: "abc" gives a, ab, abc,
    // ab, a and the empty text. An empty query starts at -1 and adds nothing.
    for (qsizetype length = query.size() - 1; length >= 0; --length) {
        texts << query.left(length);
    }
    return texts;
}

RowChangeCounter::RowChangeCounter(QAbstractItemModel *model)
{
    // Both ends are included: rows 2 to 4 add 4 - 2 + 1 = 3.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removed += last - first + 1; });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    // Counts rows per signal, whatever the columns, so a row reported twice counts twice.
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

std::vector<std::string> dishNames(std::size_t count)
{
    const std::array<const char *, 15> styles{"Spicy", "Crispy", "Grilled", "Fried", "Steamed", "Iced", "Hot", "Sweet",
                                              "Sour", "Garlic", "Butter", "Honey", "Black Pepper", "Curry", "Smoked"};
    const std::array<const char *, 10> mains{"Chicken", "Beef", "Lamb", "Fish", "Prawn",
                                             "Tofu", "Squid", "Duck", "Egg", "Vegetable"};
    const std::array<const char *, 14> dishes{"Rice", "Noodles", "Soup", "Burger", "Wrap", "Salad", "Satay",
                                              "Curry Puff", "Fried Rice", "Kuey Teow", "Laksa", "Tea", "Coffee", "Milo"};
    const std::array<const char *, 5> portions{"Small", "Regular", "Large", "Family", "Set"};
    std::vector<std::string> names;
    for (const char *style : styles) {
        for (const char *main : mains) {
            for (const char *dish : dishes) {
                for (const char *portion : portions) {
                    // Checked before adding, so a count of 0 gives an empty list. Portion varies
                    // fastest, and the style changes only every 700 names (10 x 14 x 5).
                    if (names.size() == count) {
                        return names;
                    }
                    names.push_back(std::string(style) + " " + main + " " + dish + " (" + portion + ")");
                }
            }
        }
    }
    return names;
}

KeystrokeTimes timeKeystrokes(const QString &query, int rounds, const std::function<void(const QString &)> &search)
{
    KeystrokeTimes times;
    const QStringList texts = typedThenErased(query);
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            search(texts[i]);
            // The first query.size() texts are the typed ones: for "abc", indexes 0 to 2 are
            // typing and 3 to 5 erasing. Work that search leaves for after its return is not
            // timed.
            times.add(i >= query.size(), elapsedMs(timer));
        }
    }
    return times;
}
