// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/product_list_model.h"

#include "core/money.h"

// Answers a view's requests for product rows: data finds the row through rowAt and passes it to
// the static productData, which other models can call for a product inside their own rows. An
// index without a row gives an invalid QVariant.
QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    const Product *product = rowAt(index);
    return product ? productData(*product, role) : QVariant();
}

QHash<int, QByteArray> ProductListModel::roleNames() const
{
    return productRoleNames();
}

QVariant ProductListModel::productData(const Product &product, int role)
{
    switch (role) {
    case ProductIdRole:
        return product.id;
    case NameRole:
    case Qt::DisplayRole:
        return product.name;
    case PriceRole:
        return product.price;
    case PriceTextRole:
        return formatMoney(product.price);
    // Roles from FirstFreeRole on end here, so a model that adds some must answer them itself.
    default:
        return {};
    }
}

// A role left out here has no name for a QML delegate to use.
QHash<int, QByteArray> ProductListModel::productRoleNames()
{
    // "id" cannot name a property in QML.
    return {{ProductIdRole, "productId"}, {NameRole, "name"}, {PriceRole, "price"}, {PriceTextRole, "priceText"}};
}
