// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/row_list_model.h"
#include "models/waiter_records.h"

#include <QColor>
#include <QObject>

// The list models of the table order screen, their roles being what a tile or line shows.

class WaiterCategoryModel : public RowListModel<WaiterCategory>
{
    Q_OBJECT

public:
    enum Role { CategoryIdRole = Qt::UserRole + 1, NameRole, ColourRole };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A category keeps its colour across loads and tills: it follows the id.
    static QColor colourOf(qint64 categoryId);

protected:
    qint64 keyOf(const WaiterCategory &category) const override { return category.id; }
};

class WaiterProductModel : public RowListModel<WaiterProduct>
{
    Q_OBJECT

public:
    enum Role { ProductIdRole = Qt::UserRole + 1, NameRole, PriceTextRole };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    qint64 keyOf(const WaiterProduct &product) const override { return product.id; }
};

class WaiterCartModel : public RowListModel<WaiterCartItem>
{
    Q_OBJECT

public:
    enum Role {
        LineKeyRole = Qt::UserRole + 1,
        NameRole,
        DetailRole,
        NoteTextRole,
        HasNoteRole,
        SentRole,
        QueuedRole,
        EditableRole,
        LineTotalTextRole,
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "RM 12.50 x 2", with " (sent)" for a sent line.
    static QString detailOf(const WaiterCartItem &line);
    // Price times quantity, "RM 7.00".
    static QString lineTotalOf(const WaiterCartItem &line);

protected:
    qint64 keyOf(const WaiterCartItem &line) const override { return line.lineKey; }
};
