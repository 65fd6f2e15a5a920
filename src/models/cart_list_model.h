// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/product.h"
#include "models/product_list_model.h"
#include "models/row_list_model.h"

#include <QObject>

// The cart for list views, one row per line: the product's roles, the quantity and the line's
// detail. A line is known by its product.
class CartListModel : public RowListModel<CartItem>
{
    Q_OBJECT

public:
    // detail: the unit price as priced, then the quantity ("RM 12.0 x 2").
    enum Role { QuantityRole = ProductListModel::FirstFreeRole, DetailRole };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    qint64 keyOf(const CartItem &line) const override { return line.product.id; }
};
