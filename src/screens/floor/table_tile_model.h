// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/row_list_model.h"
#include "models/table_floor.h"

#include <QColor>
#include <QObject>

// The floor's tiles, one row per table shown, with the texts and colours a tile draws.
class TableTileModel : public RowListModel<RestaurantTableFloor>
{
    Q_OBJECT

public:
    enum Role {
        TableIdRole = Qt::UserRole + 1,
        NameRole,
        StatusTextRole,
        StatusColourRole,
        HasCardRole,
        CardNumberRole,
        CapacityTextRole,
        TotalTextRole,
        BillNoteRole,
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Red, orange, blue or green by status, in any letter case.
    static QColor statusColour(const QString &status);

    // Tables read from the till's own copy: each tile says its bill may be out of date.
    void setFromLocalCopy(bool fromLocalCopy);

protected:
    qint64 keyOf(const RestaurantTableFloor &table) const override { return table.id; }

private:
    bool m_fromLocalCopy = false;
};
