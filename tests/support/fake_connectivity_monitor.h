// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/connectivity_monitor.h"

// Connectivity a test sets by hand; setKinds announces the change.
class FakeConnectivityMonitor : public ConnectivityMonitor
{
    Q_OBJECT
public:
    explicit FakeConnectivityMonitor(ConnectionKinds kinds = {ConnectionKind::Wifi})
        : m_kinds(std::move(kinds))
    {
    }

    void setKinds(ConnectionKinds kinds)
    {
        m_kinds = kinds;
        Q_EMIT connectivityChanged(kinds);
    }
    int checks() const { return m_checks; }

    QCoro::Task<ConnectionKinds> checkConnectivity() override
    {
        ++m_checks;
        // A copy: QCoro 0.8 moves from a co_returned non-const lvalue, even a member.
        co_return ConnectionKinds(m_kinds);
    }

private:
    ConnectionKinds m_kinds;
    int m_checks = 0;
};
