// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QtGlobal>

#include <utility>
#include <vector>

// A list model over rows that each carry a unique key. A new list replaces the old one as
// the row-level changes between them, so that a view redraws only what changed: rows whose
// key went away are removed, rows with a new key inserted, and kept rows whose content
// differs reported changed. Subclasses give the key, the roles and their data.
template<typename Row>
class RowListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_done.size() + m_pending.size() - m_nextPending);
    }

    // The rows as they stand between updates.
    const std::vector<Row> &rows() const { return m_done; }

    // Applies rows as removals, insertions and changes, each a run of neighbouring rows.
    // Kept rows that changed their order relative to each other, or keys that repeat,
    // reset the model instead.
    void replaceRows(std::vector<Row> rows)
    {
        QHash<qint64, qsizetype> newPositions;
        newPositions.reserve(qsizetype(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            newPositions.insert(keyOf(rows[i]), qsizetype(i));
        }
        QHash<qint64, qsizetype> oldPositions;
        oldPositions.reserve(qsizetype(m_done.size()));
        for (std::size_t i = 0; i < m_done.size(); ++i) {
            oldPositions.insert(keyOf(m_done[i]), qsizetype(i));
        }
        if (std::size_t(newPositions.size()) != rows.size() || std::size_t(oldPositions.size()) != m_done.size()
            || !keptInOrder(newPositions)) {
            beginResetModel();
            m_done = std::move(rows);
            endResetModel();
            return;
        }

        // Front to back: the view's rows are m_done (final) followed by what is left of the
        // old rows in m_pending, so every signal sees the rows as it describes them.
        m_pending = std::exchange(m_done, {});
        m_done.reserve(rows.size());
        m_nextPending = 0;
        std::size_t next = 0;
        while (m_nextPending < m_pending.size() || next < rows.size()) {
            if (m_nextPending < m_pending.size() && !newPositions.contains(keyOf(m_pending[m_nextPending]))) {
                removeGoneRun(newPositions);
            } else if (next < rows.size() && !oldPositions.contains(keyOf(rows[next]))) {
                next = insertNewRun(rows, next, oldPositions);
            } else {
                next = takeKeptRun(rows, next, newPositions, oldPositions);
            }
        }
        m_pending.clear();
        m_nextPending = 0;
    }

protected:
    virtual qint64 keyOf(const Row &row) const = 0;

    // The row behind a valid index of this model, or nothing.
    const Row *rowAt(const QModelIndex &index) const
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return nullptr;
        }
        const std::size_t row = std::size_t(index.row());
        return row < m_done.size() ? &m_done[row] : &m_pending[m_nextPending + row - m_done.size()];
    }

private:
    // Whether the rows kept from the old list come in the same order in the new one.
    bool keptInOrder(const QHash<qint64, qsizetype> &newPositions) const
    {
        qsizetype last = -1;
        for (const Row &row : m_done) {
            const auto found = newPositions.constFind(keyOf(row));
            if (found != newPositions.cend()) {
                if (*found < last) {
                    return false;
                }
                last = *found;
            }
        }
        return true;
    }

    void removeGoneRun(const QHash<qint64, qsizetype> &newPositions)
    {
        std::size_t end = m_nextPending;
        while (end < m_pending.size() && !newPositions.contains(keyOf(m_pending[end]))) {
            ++end;
        }
        const int first = int(m_done.size());
        beginRemoveRows({}, first, first + int(end - m_nextPending) - 1);
        m_nextPending = end;
        endRemoveRows();
    }

    std::size_t insertNewRun(std::vector<Row> &rows, std::size_t next, const QHash<qint64, qsizetype> &oldPositions)
    {
        std::size_t end = next;
        while (end < rows.size() && !oldPositions.contains(keyOf(rows[end]))) {
            ++end;
        }
        const int first = int(m_done.size());
        beginInsertRows({}, first, first + int(end - next) - 1);
        for (std::size_t i = next; i < end; ++i) {
            m_done.push_back(std::move(rows[i]));
        }
        endInsertRows();
        return end;
    }

    // Kept rows up to the next removal or insertion; one dataChanged for each run that differs.
    std::size_t takeKeptRun(std::vector<Row> &rows, std::size_t next, const QHash<qint64, qsizetype> &newPositions,
                            const QHash<qint64, qsizetype> &oldPositions)
    {
        int changedFrom = -1;
        const auto reportChanged = [this, &changedFrom] {
            if (changedFrom >= 0) {
                Q_EMIT dataChanged(index(changedFrom), index(int(m_done.size()) - 1));
                changedFrom = -1;
            }
        };
        while (m_nextPending < m_pending.size() && next < rows.size()
               && newPositions.contains(keyOf(m_pending[m_nextPending])) && oldPositions.contains(keyOf(rows[next]))) {
            const bool differs = !(m_pending[m_nextPending] == rows[next]);
            if (!differs) {
                reportChanged();
            } else if (changedFrom < 0) {
                changedFrom = int(m_done.size());
            }
            m_done.push_back(std::move(rows[next]));
            ++m_nextPending;
            ++next;
        }
        reportChanged();
        return next;
    }

    std::vector<Row> m_done;
    // While an update runs: the old rows, of which those from m_nextPending on are still shown.
    std::vector<Row> m_pending;
    std::size_t m_nextPending = 0;
};
