#pragma once

#include "api_reply.h"
#include "staff_user.h"

#include <QByteArray>

#include <optional>

class BackofficeDatabase;
class PasswordHasher;

// Signs staff in and out. An e-mail login needs its password; a staff ID alone signs in a
// member of staff who has no password. Each login issues a new random bearer token; only
// its SHA-256 is stored, and logging out revokes it.
class AuthService
{
public:
    AuthService(BackofficeDatabase &database, const PasswordHasher &hasher);

    ApiReply login(const Json &body);
    ApiReply logout(const QByteArray &token);
    std::optional<StaffUser> userForToken(const QByteArray &token) const;

private:
    std::optional<Json> userRow(const QString &login) const;
    StaffUser userFromRow(const Json &row) const;

    BackofficeDatabase &m_database;
    const PasswordHasher &m_hasher;
};
