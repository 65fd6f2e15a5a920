// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/waiter_records.h"
#include "services/http_client.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ApiService;

// One save of a table's unsent lines, with what it needs to be merged when another terminal
// changed the table first. A queued order keeps it as it was last sent.
struct TableOrderSave
{
    qint64 tableId = 0;
    // The unsent lines of the load these changes were made on, and the lines wanted now.
    std::vector<WaiterCartItem> loaded;
    std::vector<WaiterCartItem> lines;
    std::optional<QString> cardNumber;
    // Of this very body: a merge makes another body, and so another key.
    QString idempotencyKey;
    // The table's version as loaded (If-Match): empty when the server gives none, none when
    // the lines were not made on a load from the server.
    std::optional<QByteArray> version;

};

// Saves the lines (the step's key is the save's key with ":save"). When the table changed on
// another terminal (412), reads it again, merges these changes on top (TableOrderMerge), and
// saves that instead, a few times at most; while another terminal prints the table's tickets
// (409) it waits a moment and tries again, a few times at most. Without a version (a screen that opened offline)
// the table is read and merged first, so a save never replaces lines it has not seen; a server
// that sends no version gets the lines as they are. Before a merged save goes out, beforeSending may
// keep it (a queued order is rewritten, so a crash re-sends the same body under the same key).
// Completes with the reply of the save the server took, whose etag the kitchen steps name;
// throws as the API does, with the last refusal.
class TableOrderSaving
{
public:
    struct Saved
    {
        HttpReply reply;
        bool merged = false; // another terminal's changes were under these lines
    };
    using BeforeSending = std::function<QCoro::Task<>(const TableOrderSave &)>;

    static QCoro::Task<Saved> save(ApiService &api, TableOrderSave &order, BeforeSending beforeSending = {});
    // The order's changes on top of the server's lines of that version.
    static void rebase(TableOrderSave &order, const std::vector<WaiterCartItem> &server, const QByteArray &version);
    // The cart lines and version of the table's details, read again.
    static QCoro::Task<std::pair<std::vector<WaiterCartItem>, QByteArray>> readServerLines(ApiService &api,
                                                                                          qint64 tableId);
};
