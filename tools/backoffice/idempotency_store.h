// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"

#include <QByteArray>
#include <QString>

#include <optional>

class BackofficeDatabase;

// The first successful reply to each Idempotency-Key of each member of staff, with a
// fingerprint of the request (method, path and body) that earned it.
class IdempotencyStore
{
public:
    struct Entry
    {
        QByteArray fingerprint;
        ApiReply reply;
    };

    explicit IdempotencyStore(BackofficeDatabase &database);

    static QByteArray fingerprint(const QByteArray &method, const QString &path, const QByteArray &body);

    std::optional<Entry> find(qint64 userId, const QString &key) const;
    void remember(qint64 userId, const QString &key, const QByteArray &fingerprint, const ApiReply &reply);

private:
    BackofficeDatabase &m_database;
};
