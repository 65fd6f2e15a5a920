// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/product.h"
#include "models/row_list_model.h"

#include <QObject>

// The catalogue for list views, one row per product in the order read.
class ProductListModel : public RowListModel<Product>
{
    Q_OBJECT

public:
    // priceText: "RM 12.00".
    enum Role { ProductIdRole = Qt::UserRole + 1, NameRole, PriceRole, PriceTextRole, FirstFreeRole };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The product roles, for models whose rows hold a product.
    static QVariant productData(const Product &product, int role);
    static QHash<int, QByteArray> productRoleNames();

protected:
    qint64 keyOf(const Product &product) const override { return product.id; }
};
