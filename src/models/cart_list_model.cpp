// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/cart_list_model.h"

#include "core/json_text.h"

namespace {

// Feeds cart lines to list views: data answers the cart's own two roles and hands the rest to the
// product model, and roleNames extends the product's names the same way, so a role added to one
// must be added to the other.
QString detailOf(const CartItem &line)
{
    // The unit price unrounded, in its shortest form: 12 shows as 12.0 and 12.5 as 12.5.
    return QStringLiteral("RM ") + JsonText::number(line.product.price) + QStringLiteral(" x ")
        + QString::number(line.quantity);
}

} // namespace

QVariant CartListModel::data(const QModelIndex &index, int role) const
{
    const CartItem *line = rowAt(index);
    // An index that rowAt finds no line for gives an invalid QVariant.
    if (!line) {
        return {};
    }
    switch (role) {
    case QuantityRole:
        return line->quantity;
    case DetailRole:
        return detailOf(*line);
    default:
        return ProductListModel::productData(line->product, role);
    }
}

QHash<int, QByteArray> CartListModel::roleNames() const
{
    QHash<int, QByteArray> names = ProductListModel::productRoleNames();
    names.insert(QuantityRole, "quantity");
    names.insert(DetailRole, "detail");
    return names;
}
