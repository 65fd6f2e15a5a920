// SPDX-License-Identifier: GPL-3.0-or-later
#include "sign_in_throttle.h"

#include <algorithm>

namespace {

// Past this many keys, keys with no failure left in the window are dropped when one is added.
constexpr qsizetype kKeysBeforeSweep = 1000;
// What a try blocked only by checks under way is told to wait: about one check's time.
constexpr qint64 kWhileChecking = 1;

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

qint64 SignInThrottle::wait(Failures &failures, const Pending &pending, const QString &key, int limit,
                            qint64 now) const
{
    QList<qint64> times;
    if (auto found = failures.find(key); found != failures.end()) {
        const qint64 window = m_limits.window.count();
        found->removeIf([&](qint64 at) { return at <= now - window; });
        times = *found;
    }
    if (times.size() >= limit) {
        return times.at(times.size() - limit) + m_limits.window.count() - now;
    }
    return times.size() + pending.value(key) >= limit ? kWhileChecking : 0;
}

QString SignInThrottle::pairKey(const QString &account, const QString &address)
{
    return account + QLatin1Char('\n') + address;
}

qint64 SignInThrottle::retryAfter(const QString &account, const QString &address)
{
    const qint64 now = m_clock().toSecsSinceEpoch();
    return std::max(wait(m_byAccount, m_pendingByAccount, pairKey(account, address), m_limits.perAccount, now),
                    wait(m_byAddress, m_pendingByAddress, address, m_limits.perAddress, now));
}

bool SignInThrottle::busy() const
{
    return m_waiting >= m_limits.waitingChecks;
}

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
        forgetOld(m_byAccount, now);
        forgetOld(m_byAddress, now);
        m_byAccount[pairKey(account, address)].append(now);
        m_byAddress[address].append(now);
    } else {
        forgive(account, address);
    }
}

void SignInThrottle::forgetOld(Failures &failures, qint64 now) const
{
    if (failures.size() < kKeysBeforeSweep) {
        return;
    }
    const qint64 window = m_limits.window.count();
    failures.removeIf([&](Failures::iterator entry) { return entry.value().constLast() <= now - window; });
}

void SignInThrottle::forgive(const QString &account, const QString &address)
{
    m_byAccount.remove(pairKey(account, address));
}
