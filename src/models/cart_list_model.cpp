#include "models/cart_list_model.h"

QVariant CartListModel::data(const QModelIndex &index, int role) const
{
    const CartItem *line = rowAt(index);
    if (!line) {
        return {};
    }
    return role == QuantityRole ? QVariant(line->quantity) : ProductListModel::productData(line->product, role);
}

QHash<int, QByteArray> CartListModel::roleNames() const
{
    QHash<int, QByteArray> names = ProductListModel::productRoleNames();
    names.insert(QuantityRole, "quantity");
    return names;
}
