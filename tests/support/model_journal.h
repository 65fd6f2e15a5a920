// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

// Writes down a list model's row signals in order: "insert 2-3", "remove 0-0", "change 1-1",
// "reset", "move", "layout". Beside them it keeps a mirror of one role that it updates from
// each signal by reading the model at that moment, as a view does. After each signal the
// whole model is read again and compared with the mirror; a signal that did not describe the
// rows as they stood is followed by the entry "out of step".
class ModelJournal : public QObject
{
public:
    explicit ModelJournal(QAbstractItemModel *model, const QByteArray &role = "name");

    QStringList entries;
    QStringList mirror;

    // What the model holds now, read afresh.
    QStringList contents() const;

private:
    QString valueAt(int row) const;
    void reload();
    void compare();

    QAbstractItemModel *m_model;
    int m_role;
};
