#pragma once

#include <QString>

// Salted PBKDF2-HMAC-SHA256 password hashes, stored as
// "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>".
class PasswordHasher
{
public:
    QString hash(const QString &password) const;
    // False for a wrong password and for a stored text that is not such a hash.
    bool verify(const QString &password, const QString &stored) const;

private:
    static constexpr int kIterations = 100000;
};
