// SPDX-License-Identifier: GPL-3.0-or-later
#include "model_journal.h"

namespace {

// Both ends are included, as in Qt's row signals: one inserted row 2 reads "insert 2-2".
QString range(const char *what, int first, int last)
{
    return QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last);
}

} // namespace

// Looks the role's number up by its name; a name the model does not have gives -1 and trips the
// assertion. The mirror is filled before connecting, so the first signal is applied to the rows as
// they stood.
ModelJournal::ModelJournal(QAbstractItemModel *model, const QByteArray &role)
    : m_model(model)
    , m_role(model->roleNames().key(role, -1))
{
    Q_ASSERT(m_role >= 0);
    reload();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        entries << range("insert", first, last);
        // The model already holds the new rows when this signal comes. Going upwards puts each
        // value at its final index.
        for (int row = first; row <= last; ++row) {
            mirror.insert(row, valueAt(row));
        }
        compare();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        entries << range("remove", first, last);
        // The last row is included: removing 2-3 takes 2 values.
        mirror.remove(first, last - first + 1);
        compare();
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        entries << range("change", from.row(), to.row());
        for (int row = from.row(); row <= to.row(); ++row) {
            mirror[row] = valueAt(row);
        }
        compare();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        entries << QStringLiteral("reset");
        reload();
    });
    // Moves, like resets and layout changes, reload the mirror instead of checking it, so they
    // never add "out of step".
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] {
        entries << QStringLiteral("move");
        reload();
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        entries << QStringLiteral("layout");
        reload();
    });
}

QStringList ModelJournal::contents() const
{
    QStringList values;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        values << valueAt(row);
    }
    return values;
}

QString ModelJournal::valueAt(int row) const
{
    return m_model->data(m_model->index(row, 0), m_role).toString();
}

void ModelJournal::reload()
{
    mirror = contents();
}

void ModelJournal::compare()
{
    // This also catches rows that changed without a signal. The mirror is not repaired here, so
    // the entry can repeat until a reload.
    if (mirror != contents()) {
        entries << QStringLiteral("out of step");
    }
}
