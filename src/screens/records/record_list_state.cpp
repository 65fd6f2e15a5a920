// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/records/record_list_state.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "screens/records/record_texts.h"
#include "services/api_service.h"

#include <QPointer>

// Loads a list for the screens built on it, keeps the records with the cards drawn from them, and
// runs their dialogs and writes. A changed search text or a refresh leads to load(), which awaits
// the derived screen's fetch(), stores the list found under listKey() and has cardFor() draw each
// record. Each coroutine here holds a QPointer to the screen and checks it after waiting, before
// it touches a member again, because the screen can be destroyed meanwhile.
RecordListState::RecordListState(ApiService &api, QObject *parent)
    : QObject(parent)
    , _apiService(api)
    , m_cards(this)
{
}

void RecordListState::setSearchQuery(const QString &text)
{
    if (text == _searchQuery) {
        return;
    }
    _searchQuery = text;
    Q_EMIT searchQueryChanged();
    refresh();
}

void RecordListState::refresh()
{
    load();
}

QCoro::Task<> RecordListState::load()
{
    if (!hasAccess()) {
        co_return;
    }
    QPointer<RecordListState> alive(this);
    // The number tells the newest load from those it overtook. If "a" starts load 1 and "ab" load
    // 2, a late reply to 1 finds 1 != 2 and is dropped.
    const quint64 number = ++m_loadsStarted;
    ++m_loadsRunning;
    if (m_loadsRunning == 1) {
        Q_EMIT loadingChanged();
    }
    std::optional<QString> failure;
    try {
        auto fetching = fetch(_searchQuery);
        const HttpReply reply = co_await std::move(fetching);
        if (!alive) {
            co_return;
        }
        const Json &list = jsonMember(reply.body, listKey());
        if (number == m_loadsStarted && list.is_array()) {
            m_records = list;
            redrawCards();
        }
    } catch (const std::exception &error) {
        failure = Errors::userText(error);
    }
    if (!alive) {
        co_return;
    }
    if (failure && number == m_loadsStarted) {
        showNotice(loadErrorPrefix() + *failure);
    }
    // Overtaken and failed loads count down too, so with two running the flag falls once, after
    // the second has ended.
    --m_loadsRunning;
    if (m_loadsRunning == 0) {
        Q_EMIT loadingChanged();
    }
}

void RecordListState::redrawCards()
{
    std::vector<RecordCard> cards;
    cards.reserve(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        cards.push_back(cardFor(m_records[i], i));
    }
    m_cards.replaceRows(std::move(cards));
}

const Json &RecordListState::recordAt(int index) const
{
    // Static, so the returned reference outlives the call. A reference to a real record holds
    // until the next load replaces m_records.
    static const Json none;
    if (index < 0 || std::size_t(index) >= m_records.size()) {
        return none;
    }
    return m_records[std::size_t(index)];
}

void RecordListState::showNotice(const QString &text)
{
    Q_EMIT notice(text, 0, QColor());
}

QCoro::Task<std::optional<RecordDetailsDialogState::Action>>
RecordListState::runDetails(RecordDetailsDialogState *dialog,
                            std::function<void(QPointer<RecordDetailsDialogState>)> deleting)
{
    QPointer<RecordListState> alive(this);
    QPointer<RecordDetailsDialogState> details(dialog);
    connect(dialog, &RecordDetailsDialogState::deleteRequested, this, [deleting, details] { deleting(details); });
    Q_EMIT detailsRequested(dialog);
    auto answering = dialog->finished();
    co_await std::move(answering);
    if (!alive) {
        co_return std::nullopt;
    }
    const std::optional<RecordDetailsDialogState::Action> action = dialog->action();
    dialog->deleteLater();
    co_return action;
}

QCoro::Task<bool> RecordListState::runWrite(std::function<QCoro::Task<HttpReply>()> request, QString failurePrefix)
{
    if (m_isWriting) {
        co_return false;
    }
    QPointer<RecordListState> alive(this);
    m_isWriting = true;
    Q_EMIT writingChanged();
    std::optional<QString> failure;
    try {
        // Called inside the try because a request may throw before it returns a task, as the
        // record kinds' write functions do for refused input.
        auto writing = request();
        co_await std::move(writing);
    } catch (const RecordInputRefusal &refusal) {
        failure = refusal.text();
    } catch (const std::exception &error) {
        failure = failurePrefix + Errors::userText(error);
    }
    if (!alive) {
        co_return false;
    }
    m_isWriting = false;
    Q_EMIT writingChanged();
    if (failure) {
        showNotice(*failure);
        co_return false;
    }
    co_return true;
}
