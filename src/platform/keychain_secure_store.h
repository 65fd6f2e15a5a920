// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/secure_store.h"

#include <chrono>

namespace QKeychain {
class Job;
}

// The platform keychain (Secret Service on Linux, Credential Manager on Windows).
// A keychain that does not answer within answerTimeout fails the operation instead of
// leaving the caller waiting forever. Never falls back to storing secrets in the clear.
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service,
                                 std::chrono::milliseconds answerTimeout = std::chrono::seconds(10));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    // Starts the job, waits for it within the time-out and throws on failure.
    // Returns false when the entry does not exist.
    QCoro::Task<bool> run(QKeychain::Job *job);

    QString m_service;
    std::chrono::milliseconds m_answerTimeout;
};
