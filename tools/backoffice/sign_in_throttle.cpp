#include "sign_in_throttle.h"

#include <algorithm>

namespace {

// Past this many keys, keys with no failure left in the window are dropped when one is added.
constexpr qsizetype kKeysBeforeSweep = 1000;

} // namespace

SignInThrottle::SignInThrottle(Clock clock, SignInLimits limits)
    : m_clock(std::move(clock))
    , m_limits(limits)
{
}

qint64 SignInThrottle::wait(Failures &failures, const QString &key, int limit, qint64 now) const
{
    auto found = failures.find(key);
    if (found == failures.end()) {
        return 0;
    }
    QList<qint64> &times = found.value();
    const qint64 window = m_limits.window.count();
    times.removeIf([&](qint64 at) { return at <= now - window; });
    if (times.size() < limit) {
        return 0;
    }
    return times.at(times.size() - limit) + window - now;
}

qint64 SignInThrottle::retryAfter(const QString &account, const QString &address)
{
    const qint64 now = m_clock().toSecsSinceEpoch();
    return std::max(wait(m_byAccount, account, m_limits.perAccount, now),
                    wait(m_byAddress, address, m_limits.perAddress, now));
}

void SignInThrottle::forgetOld(Failures &failures, qint64 now) const
{
    if (failures.size() < kKeysBeforeSweep) {
        return;
    }
    const qint64 window = m_limits.window.count();
    failures.removeIf([&](Failures::iterator entry) { return entry.value().constLast() <= now - window; });
}

void SignInThrottle::recordFailure(const QString &account, const QString &address)
{
    const qint64 now = m_clock().toSecsSinceEpoch();
    forgetOld(m_byAccount, now);
    forgetOld(m_byAddress, now);
    m_byAccount[account].append(now);
    m_byAddress[address].append(now);
}

void SignInThrottle::recordSuccess(const QString &account)
{
    m_byAccount.remove(account);
}
