// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_secure_store.h"

#include <QCoroSignal>

std::optional<QString> FakeSecureStore::stored(const QString &key) const
{
    // Keeps a missing key (nullopt) apart from a key stored with an empty value.
    const auto found = m_values.constFind(key);
    return found == m_values.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<std::optional<QString>> FakeSecureStore::read(QString key)
{
    m_readCounts[key] += 1;
    // Answered from what is stored now; a held answer arrives late, as a slow keychain's does.
    const std::optional<QString> value = stored(key);
    if (m_holdReads) {
        // One release() resumes every read held at that moment.
        co_await qCoro(this, &FakeSecureStore::released);
    }
    // Checked after the hold, so a failure set while a read waits still reaches that read.
    if (m_readFailure) {
        throw SecureStoreError(*m_readFailure);
    }
    co_return value;
}

QCoro::Task<> FakeSecureStore::write(QString key, QString value)
{
    if (key == m_failingWriteKey) {
        // Thrown before the key is noted, so writtenKeys() lists no refused write.
        throw SecureStoreError(QStringLiteral("write refused"));
    }
    m_writtenKeys << key;
    auto writing = MemorySecureStore::write(std::move(key), std::move(value));
    co_await std::move(writing);
}

QCoro::Task<> FakeSecureStore::remove(QString key)
{
    if (m_removeFailure) {
        throw SecureStoreError(*m_removeFailure);
    }
    // Noted before the key is moved away below, and even when nothing was stored under it.
    m_removedKeys << key;
    auto removing = MemorySecureStore::remove(std::move(key));
    co_await std::move(removing);
}
