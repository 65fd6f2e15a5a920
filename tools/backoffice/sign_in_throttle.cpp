// SPDX-License-Identifier: GPL-3.0-or-later
#include "sign_in_throttle.h"

#include <algorithm>

namespace {

// Past this many keys, keys with no failure left in the window are dropped when one is added.
constexpr qsizetype kKeysBeforeSweep = 1000;
// What a try blocked only by checks under way is told to wait: about one check's time.
constexpr qint64 kWhileChecking = 1;

// Drops the entry once its count reaches zero, so the hash holds no key without a check under way.
void release(QHash<QString, int> &pending, const QString &key)
{
    if (--pending[key] <= 0) {
        pending.remove(key);
    }
}

} // namespace

SignInThrottle::SignInThrottle(Clock clock, SignInLimits limits)
    : m_clock(std::move(clock))
    , m_limits(limits)
{
}

// Works in three steps: old failures are pruned, a lockout still running decides alone, and
// otherwise failures and checks under way are held against the limit together.
qint64 SignInThrottle::wait(Failures &failures, Lockouts &lockouts, const Pending &pending, const QString &key,
                            int limit, qint64 now) const
{
    QList<qint64> times;
    if (auto found = failures.find(key); found != failures.end()) {
        const qint64 window = m_limits.window.count();
        // A failure exactly one window old is gone: with a window of 900 seconds, one at 1000
        // stops counting at 1900.
        found->removeIf([&](qint64 at) { return at <= now - window; });
        times = *found;
    }
    const Lockout lockout = lockouts.value(key);
    if (lockout.until > now) {
        return lockout.until - now;
    }
    // The strikes outlive the wait by one window. A failure in that time moves until forward, so
    // reaching this point means there was none.
    if (lockout.strikes > 0 && lockout.until + m_limits.window.count() <= now) {
        lockouts.remove(key);
    }
    // With a limit of 5, three failures and two checks under way make a sixth try wait.
    return times.size() + pending.value(key) >= limit ? kWhileChecking : 0;
}

void SignInThrottle::fail(Failures &failures, Lockouts &lockouts, const QString &key, int limit, qint64 now) const
{
    QList<qint64> &times = failures[key];
    times.append(now);
    // A key that already has a strike gets its next wait from a single failure, without reaching
    // the limit again.
    if (times.size() < limit && lockouts.value(key).strikes == 0) {
        return;
    }
    Lockout &lockout = lockouts[key];
    ++lockout.strikes;
    // With a window of 900 seconds, strike 2 waits 1800 and strike 3 waits 3600; from strike 8 on,
    // LongestWait caps it. The shift stops at 16 so that many strikes cannot overflow it.
    const qint64 window = m_limits.window.count();
    // The first wait lasts until the oldest of the failures leaves the window.
    const qint64 grown = window << std::min(lockout.strikes - 1, 16);
    // The first strike is reached with at least limit failures, so the index is not negative. With
    // 6 failures and a limit of 5 it is 1: once that one leaves, four remain.
    lockout.until = lockout.strikes == 1 ? times.at(times.size() - limit) + window
                                         : now + std::min<qint64>(grown, LongestWait.count());
}

QString SignInThrottle::pairKey(const QString &account, const QString &address)
{
    // The separator keeps "ab" with "c" apart from "a" with "bc".
    return account + QLatin1Char('\n') + address;
}

qint64 SignInThrottle::retryAfter(const QString &account, const QString &address)
{
    const qint64 now = m_clock().toSecsSinceEpoch();
    return std::max(wait(m_byAccount, m_accountLockouts, m_pendingByAccount, pairKey(account, address),
                         m_limits.perAccount, now),
                    wait(m_byAddress, m_addressLockouts, m_pendingByAddress, address, m_limits.perAddress, now));
}

bool SignInThrottle::busy() const
{
    return m_waiting >= m_limits.waitingChecks;
}

// Each call needs one end() with the same account and address, or the counts stay raised.
void SignInThrottle::begin(const QString &account, const QString &address)
{
    ++m_waiting;
    ++m_pendingByAccount[pairKey(account, address)];
    ++m_pendingByAddress[address];
}

void SignInThrottle::end(const QString &account, const QString &address, bool failed)
{
    --m_waiting;
    release(m_pendingByAccount, pairKey(account, address));
    release(m_pendingByAddress, address);
    if (failed) {
        const qint64 now = m_clock().toSecsSinceEpoch();
        forgetOld(m_byAccount, m_accountLockouts, now);
        forgetOld(m_byAddress, m_addressLockouts, now);
        fail(m_byAccount, m_accountLockouts, pairKey(account, address), m_limits.perAccount, now);
        fail(m_byAddress, m_addressLockouts, address, m_limits.perAddress, now);
    } else {
        forgive(account, address);
    }
}

void SignInThrottle::forgetOld(Failures &failures, Lockouts &lockouts, qint64 now) const
{
    if (failures.size() < kKeysBeforeSweep) {
        return;
    }
    const qint64 window = m_limits.window.count();
    failures.removeIf([&](Failures::iterator entry) { return entry.value().constLast() <= now - window; });
    lockouts.removeIf([&](Lockouts::iterator entry) { return entry->until + window <= now; });
}

void SignInThrottle::forgive(const QString &account, const QString &address)
{
    m_byAccount.remove(pairKey(account, address));
    // The strikes go with the lockout, so later failures count towards the full limit again.
    m_accountLockouts.remove(pairKey(account, address));
}
