// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/connectivity_monitor.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>

class QTimer;
class SyncService;

// Whether the till is online, and the automatic sync that follows it: a pass when the till
// comes online and one on every tick of the periodic timer while it is.
class ConnectivitySync : public QObject
{
    Q_OBJECT

public:
    ConnectivitySync(ConnectivityMonitor &connectivity, SyncService &sync, std::chrono::milliseconds autoSyncInterval,
                     QObject *parent = nullptr);

    bool isOnline() const { return m_isOnline; }

    // Starts following connectivity and the periodic sync; once per run, later calls do nothing.
    void start();
    // A session has just begun: a full sync without waiting, when online. The sync at start
    // ran before anybody signed in, so the server refused it the copies kept for offline use.
    void syncForNewSession();
    // A full sync now; announces syncFinished afterwards so that views of cached data redraw.
    QCoro::Task<> forceSync();

Q_SIGNALS:
    void onlineChanged();
    // A full sync finished: views of cached data may read it again.
    void syncFinished();

private:
    void setOnline(bool online);
    QCoro::Task<> readFirstConnectivity();
    void onConnectivityChanged(const ConnectionKinds &kinds);
    void syncWhenOnline();
    // Fire and forget: catches everything itself.
    QCoro::Task<> autoSyncInBackground();

    ConnectivityMonitor &m_connectivity;
    SyncService &m_sync;
    QTimer *m_autoSyncTimer;
    bool m_started = false;
    bool m_isOnline = true;
};
