// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/waiter_records.h"
#include "widgets/awaited_dialog_state.h"

#include <QAbstractListModel>
#include <QStringList>

#include <optional>
#include <vector>

// The other table a split, merge or transfer goes to, picked from the tables the last load
// delivered. None is picked until the cashier taps one: a table chosen for them would move a
// bill where nobody meant it to go.
class TargetTableDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    // "name (status)" per candidate.
    Q_PROPERTY(QStringList entries READ entries CONSTANT)
    // Per candidate, for the floor-like grid: its name, and its state.
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(QStringList statuses READ statuses CONSTANT)
    // -1 until one is picked.
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE select NOTIFY selectedChanged)

public:
    // candidates: never empty.
    TargetTableDialogState(QString title, std::vector<RestaurantTableLite> candidates, QObject *parent = nullptr);

    const QStringList &entries() const { return m_entries; }
    const QStringList &names() const { return m_names; }
    const QStringList &statuses() const { return m_statuses; }
    int selectedIndex() const { return m_selectedIndex; }
    // Picks the first candidate with that entry's table id.
    void select(int index);
    // Ignored while none is picked.
    Q_INVOKABLE void confirm();
    // The table once confirmed; none when cancelled or dismissed.
    const std::optional<RestaurantTableLite> &chosen() const { return m_chosen; }

Q_SIGNALS:
    void selectedChanged();

private:
    std::vector<RestaurantTableLite> m_candidates;
    QStringList m_entries;
    QStringList m_names;
    QStringList m_statuses;
    int m_selectedIndex = -1;
    std::optional<RestaurantTableLite> m_chosen;
};

// "Split To <table>": how many units of each saved line move, each kept within 0 and the
// line's quantity, in the order of the lines.
class SplitDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QAbstractListModel *rows READ rows CONSTANT)

public:
    // lines: saved lines, each with its invoice line id.
    SplitDialogState(const QString &targetName, std::vector<WaiterCartItem> lines, QObject *parent = nullptr);

    QAbstractListModel *rows() { return &m_rows; }
    // The steppers, by row; a row that does not exist does nothing.
    Q_INVOKABLE void increase(int row) { m_rows.step(row, +1); }
    Q_INVOKABLE void decrease(int row) { m_rows.step(row, -1); }
    Q_INVOKABLE void split();
    bool isSplit() const { return m_split; }
    // The split request's items: {id, quantity} for every count above 0, in line order.
    Json items() const;

private:
    class Rows : public QAbstractListModel
    {
    public:
        enum Role { LabelRole = Qt::UserRole + 1, CountRole };

        explicit Rows(std::vector<WaiterCartItem> lines, QObject *parent);

        int rowCount(const QModelIndex &parent = {}) const override;
        QVariant data(const QModelIndex &index, int role) const override;
        QHash<int, QByteArray> roleNames() const override;

        void step(int row, int delta);
        const std::vector<WaiterCartItem> &lines() const { return m_lines; }
        const std::vector<int> &counts() const { return m_counts; }

    private:
        std::vector<WaiterCartItem> m_lines;
        std::vector<int> m_counts;
    };

    Rows m_rows;
    bool m_split = false;
};
