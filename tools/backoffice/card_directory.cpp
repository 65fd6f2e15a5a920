#include "card_directory.h"

#include "backoffice_database.h"

namespace {

const QString kSelectCard =
    QStringLiteral("SELECT id, uid, custom_number, holder_name AS name FROM proximity_cards ");

} // namespace

CardDirectory::CardDirectory(const BackofficeDatabase &database)
    : m_database(database)
{
}

ApiReply CardDirectory::found(const QString &column, const QString &value) const
{
    auto card = m_database.selectOne(kSelectCard + QStringLiteral("WHERE %1 = ? COLLATE NOCASE").arg(column),
                                     {value.trimmed()});
    if (!card) {
        throw ApiError(HttpStatus::NotFound, QStringLiteral("Card not found."));
    }
    return {HttpStatus::Ok, Json{{"success", true}, {"data", std::move(*card)}}};
}

ApiReply CardDirectory::byUid(const QString &uid) const
{
    return found(QStringLiteral("uid"), uid);
}

ApiReply CardDirectory::byNumber(const QString &number) const
{
    return found(QStringLiteral("custom_number"), number);
}

ApiReply CardDirectory::search(const QString &query) const
{
    const QString text = query.trimmed();
    Json cards = Json::array();
    for (Json &card : m_database.select(
             kSelectCard + QStringLiteral("WHERE instr(lower(custom_number), lower(?)) > 0 OR instr(lower(uid), "
                                          "lower(?)) > 0 OR instr(lower(COALESCE(holder_name, '')), lower(?)) > 0 "
                                          "ORDER BY id"),
             {text, text, text})) {
        cards.push_back(std::move(card));
    }
    return {HttpStatus::Ok, Json{{"success", true}, {"data", cards}}};
}
