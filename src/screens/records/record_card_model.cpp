// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/records/record_card_model.h"

#include "core/theme.h"

#include <QVariantList>
#include <QVariantMap>

qint64 RecordCard::keyOf(const Json &record, std::size_t position)
{
    const Json &id = jsonMember(record, "id");
    if (id.is_number_integer()) {
        return id.get<qint64>();
    }
    // Position 0 gives -1 and position 3 gives -4; the extra 1 keeps the first record off id 0.
    // Such a key belongs to the place in the list, so it changes when the record moves. A text id
    // such as "7" also ends up here.
    return -1 - qint64(position);
}

QVariant RecordCardModel::data(const QModelIndex &index, int role) const
{
    const RecordCard *card = rowAt(index);
    if (!card) {
        return {};
    }
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return card->title;
    case BadgeRole:
        return card->badge;
    case BadgeIconRole:
        return card->badgeIcon;
    case BadgeColourRole:
        // The delegate gets a valid colour even when the card has none.
        return card->badgeColour.isValid() ? card->badgeColour : Theme::transparent();
    case LinesRole: {
        // QML can't read the plain struct, so each line becomes a map whose keys the delegate
        // looks up.
        QVariantList lines;
        for (const RecordCardLine &line : card->lines) {
            lines.append(QVariantMap{{QStringLiteral("icon"), line.icon},
                                     {QStringLiteral("text"), line.text},
                                     {QStringLiteral("colour"), line.colour},
                                     {QStringLiteral("bold"), line.bold}});
        }
        return lines;
    }
    case TrailingRole:
        return card->trailing;
    case TrailingNoteRole:
        return card->trailingNote;
    default:
        return {};
    }
}

// A new role needs its name here as well as a case in data(), or QML delegates can't reach it.
QHash<int, QByteArray> RecordCardModel::roleNames() const
{
    return {{TitleRole, "title"},          {BadgeRole, "badge"},       {BadgeIconRole, "badgeIcon"},
            {BadgeColourRole, "badgeColour"}, {LinesRole, "lines"},    {TrailingRole, "trailing"},
            {TrailingNoteRole, "trailingNote"}};
}
