// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/table_order_models.h"

#include "core/money.h"
#include "core/theme.h"

#include <array>

// Supplies the tiles and order lines of the table screen to their views. A view asks data() for a
// row and a role and gets a raw field or text already formatted for display, and it finds the
// roles by the names from roleNames(). The static helpers work out colours and line texts from a
// record alone, with no state of the model.
QVariant WaiterCategoryModel::data(const QModelIndex &index, int role) const
{
    // Without a row the answer is an invalid QVariant, as it is for an unknown role.
    const WaiterCategory *category = rowAt(index);
    if (!category) {
        return {};
    }
    switch (role) {
    case CategoryIdRole:
        return category->id;
    case NameRole:
        return category->shownName();
    case ColourRole:
        return colourOf(category->id);
    default:
        return {};
    }
}

QHash<int, QByteArray> WaiterCategoryModel::roleNames() const
{
    // Delegates bind to these names at run time, so a renamed one breaks the view without a
    // compile error.
    return {{CategoryIdRole, "categoryId"}, {NameRole, "name"}, {ColourRole, "colour"}};
}

QColor WaiterCategoryModel::colourOf(qint64 categoryId)
{
    const auto &palette = Theme::categoryColours();
    // The second remainder brings negative ids into range: with 8 colours, id 10 gives slot 2, and
    // id -3 gives -3, then 5. The size is cast because an unsigned one would turn a negative id
    // into a huge number. The palette must not be empty.
    const auto slot = std::size_t(((categoryId % qint64(palette.size())) + qint64(palette.size())) % qint64(palette.size()));
    return palette[slot];
}

QVariant WaiterProductModel::data(const QModelIndex &index, int role) const
{
    const WaiterProduct *product = rowAt(index);
    if (!product) {
        return {};
    }
    switch (role) {
    case ProductIdRole:
        return product->id;
    case NameRole:
        return product->name;
    case PriceTextRole:
        return formatMoney(product->price);
    default:
        return {};
    }
}

QHash<int, QByteArray> WaiterProductModel::roleNames() const
{
    return {{ProductIdRole, "productId"}, {NameRole, "name"}, {PriceTextRole, "priceText"}};
}

QString WaiterCartModel::detailOf(const WaiterCartItem &line)
{
    QString detail = formatMoney(line.price) + QStringLiteral(" x ") + QString::number(line.quantity);
    // Queued is tested before sent, since a line can be both: it then reads "(queued for kitchen)"
    // and not "(sent)".
    if (line.queued) {
        detail += line.sent ? QStringLiteral(" (queued for kitchen)") : QStringLiteral(" (queued)");
    } else if (line.sent) {
        detail += QStringLiteral(" (sent)");
    }
    return detail;
}

QString WaiterCartModel::lineTotalOf(const WaiterCartItem &line)
{
    // Multiplied in sen, not ringgit: 3.50 becomes 350, times 2 is 700, shown as RM 7.00.
    return formatMoney(toRinggit(toSen(line.price) * line.quantity));
}

QVariant WaiterCartModel::data(const QModelIndex &index, int role) const
{
    const WaiterCartItem *line = rowAt(index);
    if (!line) {
        return {};
    }
    switch (role) {
    case LineKeyRole:
        return line->lineKey;
    case NameRole:
        return line->name;
    case DetailRole:
        return detailOf(*line);
    case NoteTextRole:
        // A line without a note gives empty text, with no "Note: " prefix left standing alone.
        return line->shownNote() ? QStringLiteral("Note: ") + *line->shownNote() : QString();
    case HasNoteRole:
        return line->shownNote().has_value();
    case SentRole:
        return line->sent;
    case QueuedRole:
        return line->queued;
    case EditableRole:
        return line->isEditable();
    case LineTotalTextRole:
        return lineTotalOf(*line);
    default:
        return {};
    }
}

QHash<int, QByteArray> WaiterCartModel::roleNames() const
{
    return {{LineKeyRole, "lineKey"}, {NameRole, "name"},     {DetailRole, "detail"},
            {NoteTextRole, "noteText"}, {HasNoteRole, "hasNote"}, {SentRole, "sent"},
            {QueuedRole, "queued"}, {EditableRole, "editable"}, {LineTotalTextRole, "lineTotalText"}};
}
