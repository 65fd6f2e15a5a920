// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/waiter_records.h"
#include "services/http_client.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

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
    // The server keeps line keys: the save names each line's change and the bill it was made
    // on (none: the table had no open bill then), and never replaces another terminal's lines.
    bool keyed = false;
    std::optional<qint64> invoiceId;
};

// Saves the lines (the step's key is the save's key with ":save"). To a server that keeps line
// keys the save names each line's change and its bill (KeyedOrderChanges); one whose bill was
// closed or moved meanwhile is refused (BillRefusal), never retried. To one that does not:
// when the table changed on another terminal (412), reads it again, merges these changes on
// top (TableOrderMerge), and saves that instead, a few times at most. While another terminal
// prints the table's tickets (409) it waits a moment and tries again, a few times at most.
// Without a version (a screen that opened offline, a row kept before rows held their lines
// whole) the table is read first, and merged unless the server keeps keys, so a save never
// replaces lines it has not seen, even on a server that sends no version (which then gets no
// If-Match). Before a rewritten save goes out, beforeSending may keep it
// (a queued order is rewritten, so a crash re-sends the same body under the same key).
// Completes with the reply of the save the server took, whose etag the kitchen steps name;
// throws as the API does, with the last refusal.
class TableOrderSaving
{
public:
    struct Saved
    {
        HttpReply reply;
        bool merged = false; // another terminal's changes were under these lines
        // The bill the lines landed on, which the kitchen steps name; only from a server that
        // keeps line keys.
        std::optional<qint64> invoiceId;
        // What the server says it kept of another terminal's changes to the same lines.
        QStringList notes;
    };
    using BeforeSending = std::function<QCoro::Task<>(const TableOrderSave &)>;

    static QCoro::Task<Saved> save(ApiService &api, TableOrderSave &order, BeforeSending beforeSending = {});

    // The table's details, read again: its lines, version and whether the server keeps keys.
    struct ServerLines
    {
        std::vector<WaiterCartItem> lines;
        QByteArray version;
        bool keyed = false;
    };
    static QCoro::Task<ServerLines> readServerLines(ApiService &api, qint64 tableId);
    // The order made on what the server holds now: its changes merged on top of the server's
    // lines, or, to a server that keeps keys, the same changes under the server's version.
    static void rebase(TableOrderSave &order, const ServerLines &server);
    // The body of the save: its items and, to a server that keeps keys, its bill and removals.
    static Json itemsOf(const TableOrderSave &order);
    static Json keyedPartOf(const TableOrderSave &order);
};
