// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "models/row_list_model.h"
#include "widgets/awaited_dialog_state.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class ApiService;

// One proximity card of the back office's card directory, as a search lists it.
struct ProximityCard
{
    qint64 id = 0;
    std::optional<QString> customNumber;
    std::optional<QString> uid;
    // Fields absent or null stay empty; id 0 when there is none.
    static ProximityCard fromJson(const Json &card);
    bool operator==(const ProximityCard &) const = default;
};

// The cards a search found, as the search dialog lists them.
class ProximityCardModel : public RowListModel<ProximityCard>
{
    Q_OBJECT

public:
    enum Role { CustomNumberRole = Qt::UserRole + 1, UidTextRole };

    using RowListModel::RowListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    qint64 keyOf(const ProximityCard &card) const override { return card.id; }
};

// "Search Proximity Card": cards by name, number or UID; the one chosen goes to the card field.
class CardSearchDialogState : public AwaitedDialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the operation that asks")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY searchChanged)
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchChanged)
    Q_PROPERTY(QAbstractListModel *results READ results CONSTANT)
    // "No cards found.": a search for this query came back empty.
    Q_PROPERTY(bool showsNoCards READ showsNoCards NOTIFY searchChanged)

public:
    CardSearchDialogState(ApiService &api, QObject *parent = nullptr);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    bool isSearching() const { return m_searching; }
    ProximityCardModel *results() { return &m_results; }
    const std::vector<ProximityCard> &cards() const { return m_results.rows(); }
    bool showsNoCards() const;

    // The trimmed query to the server; a blank one sends nothing. Of searches that overlap,
    // the newest sets the list; one that fails or is refused keeps the list shown.
    Q_INVOKABLE void search();
    QCoro::Task<> searchTask();
    // The card of that row: its number (empty when it has none) is the answer.
    Q_INVOKABLE void choose(int row);
    // The chosen card's number; none when closed without a choice.
    const std::optional<QString> &chosenNumber() const { return m_chosenNumber; }

Q_SIGNALS:
    // The query, whether a search runs, and whether "No cards found." shows.
    void searchChanged();

private:
    ApiService &m_api;
    QString m_query;
    ProximityCardModel m_results;
    bool m_searching = false;
    // Counts the searches started: only the newest may set the list.
    quint64 m_searchesStarted = 0;
    std::optional<QString> m_chosenNumber;
};
