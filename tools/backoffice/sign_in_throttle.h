// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>

// How many failed sign-ins an account from one address, and an address, may have in the window;
// and how many password checks may wait at once.
struct SignInLimits
{
    int perAccount = 5;
    // A terminal is shared by the staff of a shift, who mistype too.
    int perAddress = 20;
    std::chrono::seconds window = std::chrono::minutes(15);
    // Checks run two at a time: more waiting would only be answered after many seconds.
    int waitingChecks = 8;
};

// Counts failed sign-ins per account and address, and per address, over a sliding window. Once
// either has had its limit of failures in the window, further tries wait until the oldest of
// them leaves it. Until a window has passed without a failure since the last wait ended, each
// further failure makes one again, twice as long as the last (twice the window, four times, up
// to LongestWait): a guesser gets one try per wait, and ever fewer. An account is counted per address so that a stranger's guesses cannot
// lock its owner out at the till. Checks still under way count as failures until they end, so that guesses sent
// all at once cannot pass together. Held in memory: a restart forgets, which only the owner of
// the server can do.
class SignInThrottle
{
public:
    static constexpr std::chrono::seconds LongestWait = std::chrono::hours(24);

    explicit SignInThrottle(Clock clock, SignInLimits limits = {});

    // Seconds until a sign-in to this account from this address may be tried; 0: now.
    qint64 retryAfter(const QString &account, const QString &address);
    // Whether as many password checks wait as may.
    bool busy() const;
    // A password check for the account from the address starts, and ends.
    void begin(const QString &account, const QString &address);
    void end(const QString &account, const QString &address, bool failed);
    // The account's own failures from the address are forgiven; the address's are not, or a
    // guesser who knows one login could wipe them.
    void forgive(const QString &account, const QString &address);

private:
    using Failures = QHash<QString, QList<qint64>>; // key -> times in seconds, oldest first
    using Pending = QHash<QString, int>;
    struct Lockout
    {
        qint64 until = 0; // seconds since the epoch
        int strikes = 0;  // waits since the key last had a window without failures
    };
    using Lockouts = QHash<QString, Lockout>;

    qint64 wait(Failures &failures, Lockouts &lockouts, const Pending &pending, const QString &key, int limit,
                qint64 now) const;
    void fail(Failures &failures, Lockouts &lockouts, const QString &key, int limit, qint64 now) const;
    void forgetOld(Failures &failures, Lockouts &lockouts, qint64 now) const;
    static QString pairKey(const QString &account, const QString &address);

    Clock m_clock;
    SignInLimits m_limits;
    Failures m_byAccount;
    Failures m_byAddress;
    Lockouts m_accountLockouts;
    Lockouts m_addressLockouts;
    Pending m_pendingByAccount;
    Pending m_pendingByAddress;
    int m_waiting = 0;
};
