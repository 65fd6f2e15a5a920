// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "api_reply.h"
#include "clock.h"
#include "sign_in_throttle.h"
#include "staff_user.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <optional>

class BackofficeDatabase;
class PasswordHasher;

// Signs staff in and out. An e-mail login needs its password; a staff ID alone signs in a
// member of staff who has no password. Each login issues a new random bearer token; only
// its SHA-256 is stored, and logging out revokes it, as does a working day without use or a
// week since it was issued; a member of staff holds at most MaxTokensPerUser, the oldest going
// first. Failed sign-ins are throttled per account and address and per address, with growing
// waits (429 with the seconds to wait), and with as many password checks waiting as may, a sign-in that needs one
// is answered 429 at once. Passwords are checked on threads of their own, never the server's, and a refused
// sign-in checks one hash of the same cost whether the account exists or not, so neither
// the server's pace nor the time taken tells who has an account.
class AuthService
{
public:
    static constexpr std::chrono::seconds IdleLimit = std::chrono::hours(12);
    static constexpr std::chrono::seconds Lifetime = std::chrono::hours(7 * 24);
    // More than the tills one member of staff signs in on.
    static constexpr int MaxTokensPerUser = 20;

    AuthService(BackofficeDatabase &database, const PasswordHasher &hasher, Clock clock = systemClock,
                SignInLimits limits = {});
    ~AuthService();

    // The reply once the password is checked; a body without a login refuses at once (throws).
    QFuture<ApiReply> login(const Json &body, const QString &clientAddress);
    ApiReply logout(const QByteArray &token);
    // The token's member of staff, if the token is known and has been used within IdleLimit.
    std::optional<StaffUser> userForToken(const QByteArray &token);

private:
    std::optional<Json> userRow(const QString &login) const;
    StaffUser userFromRow(const Json &row) const;
    ApiReply signedIn(const Json &row);

    BackofficeDatabase &m_database;
    const PasswordHasher &m_hasher;
    Clock m_clock;
    SignInThrottle m_throttle;
    // What a refused sign-in checks when the account has no hash of its own.
    QString m_standInHash;
    QThreadPool m_hashing;
    // The server's thread, where the answers are put together.
    QObject m_serverThread;
};
