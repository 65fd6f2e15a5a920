// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/table/card_search_dialog_state.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "services/api_service.h"

#include <QPointer>

namespace {

// Null gives no value, while an empty text stays a value of its own.
std::optional<QString> optionalText(const Json &value)
{
    return value.is_null() ? std::nullopt : std::optional<QString>(JsonText::text(value));
}

} // namespace

ProximityCard ProximityCard::fromJson(const Json &card)
{
    const Json &id = jsonMember(card, "id");
    // Only a JSON integer counts as an id: 7 gives 7, but the text "7" gives 0.
    return {id.is_number_integer() ? id.get<qint64>() : 0, optionalText(jsonMember(card, "custom_number")),
            optionalText(jsonMember(card, "uid"))};
}

QVariant ProximityCardModel::data(const QModelIndex &index, int role) const
{
    const ProximityCard *card = rowAt(index);
    if (!card) {
        return {};
    }
    switch (role) {
    case CustomNumberRole:
        return card->customNumber.value_or(QStringLiteral("Unknown"));
    case UidTextRole:
        return QStringLiteral("UID: ") + card->uid.value_or(QStringLiteral("-"));
    default:
        return {};
    }
}

QHash<int, QByteArray> ProximityCardModel::roleNames() const
{
    return {{CustomNumberRole, "customNumber"}, {UidTextRole, "uidText"}};
}

CardSearchDialogState::CardSearchDialogState(ApiService &api, QObject *parent)
    : AwaitedDialogState(QStringLiteral("Search Proximity Card"), parent)
    , m_api(api)
    , m_results(this)
{
}

void CardSearchDialogState::setQuery(const QString &query)
{
    if (query != m_query) {
        m_query = query;
        Q_EMIT searchChanged();
    }
}

bool CardSearchDialogState::showsNoCards() const
{
    // A blank query rules the message out, so a dialog just opened shows a plain empty list.
    return m_results.rowCount() == 0 && !isSearching() && !m_query.trimmed().isEmpty();
}

void CardSearchDialogState::search()
{
    searchTask();
}

QCoro::Task<> CardSearchDialogState::searchTask()
{
    const QString query = m_query.trimmed();
    if (query.isEmpty()) {
        co_return;
    }
    const QPointer<CardSearchDialogState> alive(this);
    // Each search keeps its own number. If search 1 is still waiting when search 2 starts, the
    // counter stands at 2, and the late reply of 1 no longer matches.
    const quint64 search = ++m_searchesStarted;
    m_searching = true;
    Q_EMIT searchChanged();
    // No value means the search failed or was refused, and the old rows stay. An empty vector
    // means the server found nothing, and the rows are cleared.
    std::optional<std::vector<ProximityCard>> found;
    try {
        auto asking = m_api.searchCards(query);
        const HttpReply reply = co_await std::move(asking);
        const Json &data = jsonMember(reply.body, "data");
        if (JsonText::isTrue(jsonMember(reply.body, "success")) && data.is_array()) {
            std::vector<ProximityCard> cards;
            for (const Json &card : data) {
                cards.push_back(ProximityCard::fromJson(card));
            }
            found = std::move(cards);
        }
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Card search error: ") + Errors::userText(error));
    }
    // A newer search owns the list and the spinner.
    if (!alive || search != m_searchesStarted) {
        co_return;
    }
    if (found) {
        // The rows change before the searching flag drops, so the one signal below lets
        // showsNoCards see both in their final state.
        m_results.replaceRows(std::move(*found));
    }
    m_searching = false;
    Q_EMIT searchChanged();
}

void CardSearchDialogState::choose(int row)
{
    // The sign is tested before the cast, since -1 as std::size_t would be a huge number.
    if (isFinished() || row < 0 || std::size_t(row) >= cards().size()) {
        return;
    }
    // A card without a number still stores an empty text, which keeps this choice apart from
    // closing without one. It is stored before finish() so that it is there once the dialog counts
    // as done.
    m_chosenNumber = cards()[std::size_t(row)].customNumber.value_or(QString());
    finish();
}
