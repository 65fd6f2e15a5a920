// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "screens/records/record_card_model.h"
#include "screens/records/record_dialogs.h"
#include "services/http_client.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <functional>
#include <optional>

class ApiService;

// What the back-office list screens share: the search text, the list loaded from the server
// with its cards, the loading flag, and one write at a time. Each change of the search text
// loads at once; of overlapping loads only the newest started sets the list or reports a
// failure, and the list stays loading until that one has answered. The screens' dialogs go to
// the view through the signals here.
class RecordListState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // A save, create or delete is under way: their buttons wait.
    Q_PROPERTY(bool isWriting READ isWriting NOTIFY writingChanged)
    Q_PROPERTY(QAbstractListModel *cards READ cardModel CONSTANT)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY permissionsChanged)
    // The user may see this list; without it the screen shows no list and asks nothing.
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY permissionsChanged)

public:
    const QString &searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString &text);
    bool isLoading() const { return m_loadsRunning > 0; }
    bool isWriting() const { return m_isWriting; }
    RecordCardModel *cardModel() { return &m_cards; }
    // The records of the last list reply that carried the list, as received.
    const Json &records() const { return m_records; }
    // The create button, as the user's rights allow it.
    virtual bool canCreate() const = 0;
    virtual bool hasAccess() const = 0;

    // The refresh button and the first frame: a load without waiting.
    Q_INVOKABLE void refresh();
    // Never throws: a failure becomes the load failure notice. Nothing is asked without access.
    QCoro::Task<> load();

Q_SIGNALS:
    void searchQueryChanged();
    void loadingChanged();
    void writingChanged();
    void notice(const QString &text, int msec, const QColor &colour);
    void permissionsChanged();
    void detailsRequested(RecordDetailsDialogState *dialog);
    void formRequested(RecordFormDialogState *dialog);

protected:
    RecordListState(ApiService &api, QObject *parent);

    virtual QCoro::Task<HttpReply> fetch(QString search) = 0;
    // The reply key the list comes under: "clients".
    virtual std::string listKey() const = 0;
    // "Error loading clients: ".
    virtual QString loadErrorPrefix() const = 0;
    virtual RecordCard cardFor(const Json &record, std::size_t position) const = 0;

    // The record behind a card, or null for an index out of range.
    const Json &recordAt(int index) const;
    void showNotice(const QString &text);
    // Shows a record's details until the dialog closes; a Delete that keeps it open calls
    // deleting with it. The choice that closed it; none as well when the screen went meanwhile.
    QCoro::Task<std::optional<RecordDetailsDialogState::Action>>
    runDetails(RecordDetailsDialogState *dialog, std::function<void(QPointer<RecordDetailsDialogState>)> deleting);
    // One write at a time: request is made only once no other write runs (a task starts when
    // made). A failure becomes a notice: a RecordInputRefusal's own text, any other error
    // failurePrefix and what went wrong. True once the server took the write; false when another
    // write ran, when it failed, and when the screen went meanwhile, which the caller then must
    // not touch.
    QCoro::Task<bool> runWrite(std::function<QCoro::Task<HttpReply>()> request, QString failurePrefix);
    // A new list of cards from the records, as the record kind shows them.
    void redrawCards();

    ApiService &_apiService;

private:
    QString _searchQuery;
    Json m_records = Json::array();
    RecordCardModel m_cards;
    quint64 m_loadsStarted = 0;
    int m_loadsRunning = 0;
    bool m_isWriting = false;
};
