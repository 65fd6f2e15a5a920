// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/connectivity_sync.h"

#include "services/sync_service.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Follows the connection state and starts automatic syncs from it; a report with no kinds, or with
// nothing but None, counts as offline. The first reading and the later change reports both go
// through setOnline, which signals only real changes. Timer ticks, new sessions and the first
// reading sync through syncWhenOnline, while a return from offline starts its sync in the change
// handler.
bool anyConnection(const ConnectionKinds &kinds)
{
    return std::any_of(kinds.begin(), kinds.end(), [](ConnectionKind kind) { return kind != ConnectionKind::None; });
}

} // namespace

ConnectivitySync::ConnectivitySync(ConnectivityMonitor &connectivity, SyncService &sync,
                                   std::chrono::milliseconds autoSyncInterval, QObject *parent)
    : QObject(parent)
    , m_connectivity(connectivity)
    , m_sync(sync)
    , m_autoSyncTimer(new QTimer(this))
{
    m_autoSyncTimer->setObjectName(QStringLiteral("autoSyncTimer"));
    m_autoSyncTimer->setInterval(autoSyncInterval);
    connect(m_autoSyncTimer, &QTimer::timeout, this, &ConnectivitySync::syncWhenOnline);
}

void ConnectivitySync::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    readFirstConnectivity();
    connect(&m_connectivity, &ConnectivityMonitor::connectivityChanged, this, &ConnectivitySync::onConnectivityChanged);
    m_autoSyncTimer->start();
}

// start does not wait for this task, so errors have to end here.
QCoro::Task<> ConnectivitySync::readFirstConnectivity()
{
    const QPointer<ConnectivitySync> self(this);
    try {
        auto checking = m_connectivity.checkConnectivity();
        const ConnectionKinds kinds = co_await std::move(checking);
        if (!self) {
            co_return;
        }
        setOnline(anyConnection(kinds));
        // m_isOnline starts as true, so a till that is online from the beginning sees no change
        // above; this call gives it its first sync.
        syncWhenOnline();
    } catch (...) {
        // The next change report sets the state.
    }
}

void ConnectivitySync::onConnectivityChanged(const ConnectionKinds &kinds)
{
    const bool online = anyConnection(kinds);
    // Must be worked out before setOnline overwrites the old state. Moving from one kind of
    // connection to another keeps the till online and starts nothing here.
    const bool cameOnline = online && !m_isOnline;
    setOnline(online);
    if (cameOnline) {
        // A full sync gives way to a step already running (a catalogue pull, say); the queues
        // do not wait for the next tick for that.
        if (m_sync.isSyncing()) {
            m_sync.startPushes();
        }
        autoSyncInBackground();
    }
}

void ConnectivitySync::setOnline(bool online)
{
    if (online != m_isOnline) {
        m_isOnline = online;
        Q_EMIT onlineChanged();
    }
}

void ConnectivitySync::syncWhenOnline()
{
    if (m_isOnline) {
        autoSyncInBackground();
    }
}

// No member is touched after the wait, so no QPointer check is needed.
QCoro::Task<> ConnectivitySync::autoSyncInBackground()
{
    try {
        co_await m_sync.runAutoSync();
    } catch (...) {
        // Background work: what failed stays queued for the next pass.
    }
}

void ConnectivitySync::syncForNewSession()
{
    syncWhenOnline();
}

QCoro::Task<> ConnectivitySync::forceSync()
{
    const QPointer<ConnectivitySync> self(this);
    // An exception from the sync passes to the caller, and syncFinished is then not announced.
    co_await m_sync.runAutoSync();
    if (self) {
        Q_EMIT syncFinished();
    }
}
