// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/table_move_dialogs.h"

#include <algorithm>

// Holds the answers of two awaited dialogs: the table to go to, and how many units of each line
// move. The entries, names and statuses are built in step with the candidates, so one index
// addresses them all. Picking and stepping only change state; confirm() and split() record the
// answer and then finish the dialog, after which chosen(), or isSplit() and items(), can be read.
TargetTableDialogState::TargetTableDialogState(QString title, std::vector<RestaurantTableLite> candidates, QObject *parent)
    : AwaitedDialogState(std::move(title), parent)
    , m_candidates(std::move(candidates))
{
    for (const RestaurantTableLite &table : m_candidates) {
        m_entries << QStringLiteral("%1 (%2)").arg(table.name, table.status);
        m_names << table.name;
        m_statuses << table.status;
    }
}

void TargetTableDialogState::select(int index)
{
    // An index outside the list, -1 included, leaves the earlier pick in place: a pick can be
    // changed but not cleared.
    if (index < 0 || std::size_t(index) >= m_candidates.size()) {
        return;
    }
    // Tables are told apart by id: an entry repeating an id stands for the first table with it.
    const qint64 id = m_candidates[std::size_t(index)].id;
    const auto first = std::find_if(m_candidates.begin(), m_candidates.end(),
                                    [id](const RestaurantTableLite &table) { return table.id == id; });
    // With ids 5, 7, 5, tapping index 2 selects index 0. The search cannot miss, since the id came
    // from this list.
    m_selectedIndex = int(first - m_candidates.begin());
    Q_EMIT selectedChanged();
}

void TargetTableDialogState::confirm()
{
    if (isFinished() || m_selectedIndex < 0) {
        return;
    }
    // Set before finish(), so the answer is there when the waiting code goes on.
    m_chosen = m_candidates[std::size_t(m_selectedIndex)];
    finish();
}

SplitDialogState::SplitDialogState(const QString &targetName, std::vector<WaiterCartItem> lines, QObject *parent)
    : AwaitedDialogState(QStringLiteral("Split To ") + targetName, parent)
    , m_rows(std::move(lines), this)
{
}

void SplitDialogState::split()
{
    if (isFinished()) {
        return;
    }
    m_split = true;
    finish();
}

Json SplitDialogState::items() const
{
    // Lines left at 0 are omitted: counts 0, 2, 1 give two items, and an untouched dialog gives an
    // empty array.
    Json items = Json::array();
    for (std::size_t row = 0; row < m_rows.lines().size(); ++row) {
        const int count = m_rows.counts()[row];
        if (count > 0) {
            items.push_back({{"id", m_rows.lines()[row].invoiceItemId.value_or(0)}, {"quantity", count}});
        }
    }
    return items;
}

// m_counts takes its size from the member m_lines, not from the moved-from parameter of another
// name, so m_lines must stay declared before it.
SplitDialogState::Rows::Rows(std::vector<WaiterCartItem> lines, QObject *parent)
    : QAbstractListModel(parent)
    , m_lines(std::move(lines))
    , m_counts(m_lines.size(), 0)
{
}

int SplitDialogState::Rows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant SplitDialogState::Rows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const auto row = std::size_t(index.row());
    switch (role) {
    case LabelRole:
        return QStringLiteral("%1 (max %2)").arg(m_lines[row].name).arg(m_lines[row].quantity);
    case CountRole:
        return m_counts[row];
    default:
        return {};
    }
}

QHash<int, QByteArray> SplitDialogState::Rows::roleNames() const
{
    return {{LabelRole, "label"}, {CountRole, "count"}};
}

void SplitDialogState::Rows::step(int row, int delta)
{
    if (row < 0 || std::size_t(row) >= m_lines.size()) {
        return;
    }
    int &count = m_counts[std::size_t(row)];
    // With quantity 3 and count 3, +1 is clamped back to 3 and nothing is emitted. The inner max
    // keeps the upper bound at 0 or more, because std::clamp is undefined when its bounds cross.
    const int stepped = std::clamp(count + delta, 0, std::max(m_lines[std::size_t(row)].quantity, 0));
    if (stepped != count) {
        count = stepped;
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed, {CountRole});
    }
}
