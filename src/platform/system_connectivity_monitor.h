// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/connectivity_monitor.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>

#include <chrono>

// Connectivity from the operating system: QNetworkInformation where a backend loads
// (NetworkManager, glib, Windows). When the backend cannot name the medium (glib without
// NetworkManager) or no backend loads, the up and running network interfaces tell the kinds,
// looked at again every pollInterval because interfaces announce nothing.
class SystemConnectivityMonitor : public ConnectivityMonitor
{
    Q_OBJECT
public:
    // What of a network interface decides the kind of connection it gives.
    struct InterfaceState
    {
        QNetworkInterface::InterfaceFlags flags;
        QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
        bool hasAddress = false;
    };
    using InterfaceStates = QList<InterfaceState>;

    explicit SystemConnectivityMonitor(std::chrono::milliseconds pollInterval = std::chrono::seconds(5),
                                       QObject *parent = nullptr);

    QCoro::Task<ConnectionKinds> checkConnectivity() override;

    // The backend's answer; an unknown medium is read from the interfaces.
    static ConnectionKinds kindsFromInformation(QNetworkInformation::Reachability reachability,
                                                QNetworkInformation::TransportMedium medium,
                                                const InterfaceStates &interfaces);
    // The kinds of the usable interfaces (up, running, not loopback, with an address), in
    // ConnectionKind order, or [None].
    static ConnectionKinds kindsFromInterfaces(const InterfaceStates &interfaces);
    static ConnectionKind kindOfInterface(QNetworkInterface::InterfaceType type);

private:
    ConnectionKinds currentKinds() const;
    static InterfaceStates systemInterfaces();
    void publishIfChanged();

    QNetworkInformation *m_information = nullptr;
    QTimer m_poll;
    ConnectionKinds m_lastKinds;
};
