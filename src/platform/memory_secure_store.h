// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/secure_store.h"

#include <QHash>

// Keeps the secrets in this process only; nothing reaches the disk.
// For demos and tests on machines without a keyring.
class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

protected:
    QHash<QString, QString> m_values;
};
