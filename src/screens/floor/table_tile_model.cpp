// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/floor/table_tile_model.h"

#include "core/money.h"
#include "core/theme.h"

QVariant TableTileModel::data(const QModelIndex &index, int role) const
{
    const RestaurantTableFloor *table = rowAt(index);
    if (!table) {
        return {};
    }
    switch (role) {
    case TableIdRole:
        return table->id;
    case NameRole:
    case Qt::DisplayRole:
        return table->name;
    case StatusTextRole:
        return table->status.toUpper();
    case StatusColourRole:
        return statusColour(table->status);
    case HasCardRole:
        return table->cardNumber.has_value();
    case CardNumberRole:
        return table->cardNumber.value_or(QString());
    case CapacityTextRole:
        return QStringLiteral("Capacity: %1 pax").arg(table->capacity);
    case TotalTextRole:
        // A total of zero is still a total; only a missing one reads as no order.
        return table->grandTotal ? formatMoney(*table->grandTotal) : QStringLiteral("No active order");
    case BillNoteRole:
        return m_fromLocalCopy ? QStringLiteral("Bill may be out of date") : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> TableTileModel::roleNames() const
{
    return {{TableIdRole, "tableId"},           {NameRole, "name"},
            {StatusTextRole, "statusText"},     {StatusColourRole, "statusColour"},
            {HasCardRole, "hasCard"},           {CardNumberRole, "cardNumber"},
            {CapacityTextRole, "capacityText"}, {TotalTextRole, "totalText"},
            {BillNoteRole, "billNote"}};
}

void TableTileModel::setFromLocalCopy(bool fromLocalCopy)
{
    if (fromLocalCopy == m_fromLocalCopy) {
        return;
    }
    m_fromLocalCopy = fromLocalCopy;
    // An empty model has no first or last index to name, and rows added later read the new flag
    // anyway.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {BillNoteRole});
    }
}

QColor TableTileModel::statusColour(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("occupied")) {
        return Theme::danger();
    }
    if (lower == QLatin1String("dirty")) {
        return Theme::warning();
    }
    if (lower == QLatin1String("reserved")) {
        return Theme::info();
    }
    return Theme::success();
}
