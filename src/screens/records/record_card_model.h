// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/row_list_model.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <vector>

// One line under a card's title: an optional icon (a name of the Icons singleton), the text,
// and how it is drawn.
struct RecordCardLine
{
    QString icon;
    QString text;
    QColor colour;
    bool bold = false;

    bool operator==(const RecordCardLine &) const = default;
};

// What a back-office record's card shows: a round badge (a letter, or an icon), the title,
// the lines under it and the figures at its right end.
struct RecordCard
{
    qint64 key = 0;
    QString title;
    QString badge;
    QString badgeIcon; // drawn instead of the letter when set
    QColor badgeColour;
    std::vector<RecordCardLine> lines;
    QString trailing;
    QString trailingNote; // in red under the figure, when set

    bool operator==(const RecordCard &) const = default;

    // The key of the record at position in its list: its integer "id", or a key of its own
    // (negative, so that it meets no id) when it has none.
    static qint64 keyOf(const Json &record, std::size_t position);
};

// The cards of a back-office list, one row per record in the order received.
class RecordCardModel : public RowListModel<RecordCard>
{
    Q_OBJECT

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        BadgeRole,
        BadgeIconRole,
        BadgeColourRole,
        LinesRole,
        TrailingRole,
        TrailingNoteRole,
    };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    qint64 keyOf(const RecordCard &card) const override { return card.key; }
};
