// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/memory_secure_store.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

// An in-memory secure store whose failures and silences tests can script.
class FakeSecureStore : public QObject, public MemorySecureStore
{
    Q_OBJECT
public:
    void seed(const QString &key, const QString &value) { m_values.insert(key, value); }
    std::optional<QString> stored(const QString &key) const;

    void failReads(std::optional<QString> message) { m_readFailure = std::move(message); }
    void failRemoves(std::optional<QString> message) { m_removeFailure = std::move(message); }
    // Writes to key throw; other keys are written.
    void failWritesTo(const QString &key) { m_failingWriteKey = key; }
    // While held, reads wait until release() (or forever), then answer with the value stored
    // when they were made.
    void holdReads(bool hold) { m_holdReads = hold; }
    void release() { Q_EMIT released(); }

    int readCount(const QString &key) const { return m_readCounts.value(key); }
    const QStringList &removedKeys() const { return m_removedKeys; }
    // Keys in the order they were written.
    const QStringList &writtenKeys() const { return m_writtenKeys; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

Q_SIGNALS:
    void released();

private:
    std::optional<QString> m_readFailure;
    std::optional<QString> m_removeFailure;
    std::optional<QString> m_failingWriteKey;
    bool m_holdReads = false;
    QHash<QString, int> m_readCounts;
    QStringList m_removedKeys;
    QStringList m_writtenKeys;
};
