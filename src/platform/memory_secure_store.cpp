// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_secure_store.h"

// Keeps values in a hash, and each operation completes without suspending; writing a key again
// replaces its value, and removing an absent one does nothing.
QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        co_return std::nullopt;
    }
    co_return *found;
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}
