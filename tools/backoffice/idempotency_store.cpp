// SPDX-License-Identifier: GPL-3.0-or-later
#include "idempotency_store.h"

#include "backoffice_database.h"

#include <QCryptographicHash>
#include <QDateTime>

// Keeps replies in the idempotency_keys table, so that a repeated request can be given its earlier
// reply. fingerprint() reduces a request to a hash, remember() stores that beside the reply, and
// find() hands both back. find() does not compare fingerprints: telling a true repeat from a key
// reused for another request is left to the caller.
IdempotencyStore::IdempotencyStore(BackofficeDatabase &database)
    : m_database(database)
{
}

QByteArray IdempotencyStore::fingerprint(const QByteArray &method, const QString &path, const QByteArray &body)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The space and the newline mark where method and path end; without them, different parts that
    // join to the same bytes would share a hash.
    hash.addData(method + ' ' + path.toUtf8() + '\n');
    hash.addData(body);
    return hash.result().toHex();
}

std::optional<IdempotencyStore::Entry> IdempotencyStore::find(qint64 userId, const QString &key) const
{
    const auto row = m_database.selectOne(
        QStringLiteral("SELECT fingerprint, status, reply, etag FROM idempotency_keys WHERE user_id = ? AND key = ?"),
        {userId, key});
    // The lookup takes user and key together, so a key used by someone else does not match here.
    if (!row) {
        return std::nullopt;
    }
    ApiReply reply{static_cast<int>(row->at("status").get<qint64>()), Json::parse(row->at("reply").get<std::string>())};
    // The version the write made, which the writer's next steps name.
    reply.etag = qText(row->at("etag")).toLatin1();
    return Entry{row->at("fingerprint").get<std::string>().c_str(), std::move(reply)};
}

void IdempotencyStore::remember(qint64 userId, const QString &key, const QByteArray &fingerprint,
                                const ApiReply &reply)
{
    m_database.execute(QStringLiteral("INSERT INTO idempotency_keys(user_id, key, fingerprint, status, reply, "
                                      "created_at, etag) VALUES(?, ?, ?, ?, ?, ?, ?)"),
                       {userId, key, QString::fromLatin1(fingerprint), reply.status, QString::fromStdString(reply.body.dump()),
                        QDateTime::currentDateTime().toString(Qt::ISODate),
                        reply.etag.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(reply.etag))});
}
