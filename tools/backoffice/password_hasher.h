// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Salted PBKDF2-HMAC-SHA256 password hashes, stored as
// "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>".
// verify is safe to call from any thread.
class PasswordHasher
{
public:
    virtual ~PasswordHasher() = default;

    QString hash(const QString &password) const;
    // False for a wrong password and for a stored text that is not such a hash.
    virtual bool verify(const QString &password, const QString &stored) const;

private:
    static constexpr int kIterations = 100000;
};
