// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "screens/records/record_card_model.h"
#include "screens/records/record_dialogs.h"
#include "services/http_client.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class ApiService;

// Where the clients, suppliers, products and quotes screens differ: their texts, how a record
// is shown and edited, and the server calls behind them. One entry per kind, in all().
struct RecordScreenKind
{
    QString word;     // permission word and route: "clients"
    QString title;    // app bar: "Clients"
    QString singular; // in titles and notices: "Client"
    QString searchHint; // empty: the screen has no search field
    QString emptyText;
    QString loadErrorPrefix;
    QString deleteTitle;
    QString deleteText;
    QString createTitle;
    QString editTitle;
    bool detailsAsFields = false;        // read-only fields rather than label and value pairs
    bool deleteKeepsDetailsOpen = false; // the confirmation opens over the details
    // The reply key of the list is the word.
    std::function<QString(const Json &record)> detailsTitle;
    std::function<RecordCard(const Json &record, std::size_t position)> card;
    std::function<std::vector<RecordDetail>(const Json &record)> details;
    // The form's fields: empty ones to create (no record), filled from the record to edit.
    std::function<std::vector<RecordFormField>(const Json *record)> form;
    std::function<QCoro::Task<HttpReply>(ApiService &api, QString search)> fetch;
    // Creates (no id) or updates the record from the form's texts. Throws RecordInputRefusal,
    // before anything is sent, for texts that cannot be sent.
    std::function<QCoro::Task<HttpReply>(ApiService &api, std::optional<Json> id, QStringList texts)> write;
    std::function<QCoro::Task<HttpReply>(ApiService &api, Json id)> remove;

    static const std::vector<RecordScreenKind> &all();
    // The kind with this word, or null.
    static const RecordScreenKind *named(const QString &word);
};
