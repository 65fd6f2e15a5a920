// SPDX-License-Identifier: GPL-3.0-or-later
#include "card_directory.h"

#include "backoffice_database.h"

namespace {

// The cards' columns, the holder's name null for staff who may not see the clients.
QString selectCard(const StaffUser &user)
{
    // The permission check sits where the SQL is built, so each lookup here refuses before its
    // query runs.
    user.requirePermission(QStringLiteral("view_restaurant_pos"));
    // Choosing the column inside the SQL keeps a hidden name from being read at all; the row still
    // has a name key, holding null.
    const QString holder = user.holds(QStringLiteral("view_clients")) ? QStringLiteral("holder_name") : QStringLiteral("NULL");
    return QStringLiteral("SELECT id, uid, custom_number, %1 AS name FROM proximity_cards ").arg(holder);
}

} // namespace

CardDirectory::CardDirectory(const BackofficeDatabase &database)
    : m_database(database)
{
}

ApiReply CardDirectory::found(const StaffUser &user, const QString &column, const QString &value) const
{
    // A column name cannot be bound, so it is spliced into the text and must be a fixed name from
    // this class; the user's value is bound. SQLite's NOCASE folds ASCII letters only.
    auto card = m_database.selectOne(selectCard(user) + QStringLiteral("WHERE %1 = ? COLLATE NOCASE").arg(column),
                                     {value.trimmed()});
    if (!card) {
        throw ApiError(HttpStatus::NotFound, QStringLiteral("Card not found."));
    }
    return {HttpStatus::Ok, Json{{"success", true}, {"data", std::move(*card)}}};
}

ApiReply CardDirectory::byUid(const StaffUser &user, const QString &uid) const
{
    return found(user, QStringLiteral("uid"), uid);
}

ApiReply CardDirectory::byNumber(const StaffUser &user, const QString &number) const
{
    return found(user, QStringLiteral("custom_number"), number);
}

ApiReply CardDirectory::search(const StaffUser &user, const QString &query) const
{
    const QString text = query.trimmed();
    // "name" is the holder's name where this user may see it, and null (matching nothing) otherwise.
    Json cards = Json::array();
    // instr takes % and _ in the query as plain characters, which LIKE would not. A blank query
    // matches every card, since the COALESCE leaves text to search even for a null name.
    for (Json &card : m_database.select(
             QStringLiteral("SELECT * FROM (%1) WHERE instr(lower(custom_number), lower(?)) > 0 OR "
                            "instr(lower(uid), lower(?)) > 0 OR instr(lower(COALESCE(name, '')), lower(?)) > 0 "
                            "ORDER BY id")
                 .arg(selectCard(user)),
             {text, text, text})) {
        cards.push_back(std::move(card));
    }
    return {HttpStatus::Ok, Json{{"success", true}, {"data", cards}}};
}
