// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_connectivity_monitor.h"

#include <algorithm>

// Reports connection kinds from one of two sources: Qt's network information when a backend loads
// and knows the reachability at construction, otherwise the list of interfaces. The constructor
// settles that choice for the object's lifetime, and currentKinds() follows it. Backend signals
// and the poll timer both lead to publishIfChanged(), which compares with m_lastKinds and emits on
// a difference. checkConnectivity() reads the current state afresh and leaves that record alone.
SystemConnectivityMonitor::SystemConnectivityMonitor(std::chrono::milliseconds pollInterval, QObject *parent)
    : ConnectivityMonitor(parent)
{
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        m_information = QNetworkInformation::instance();
    }
    if (m_information && m_information->reachability() != QNetworkInformation::Reachability::Unknown) {
        connect(m_information, &QNetworkInformation::reachabilityChanged, this,
                &SystemConnectivityMonitor::publishIfChanged);
        connect(m_information, &QNetworkInformation::transportMediumChanged, this,
                &SystemConnectivityMonitor::publishIfChanged);
    } else {
        // A backend that cannot tell (no NetworkManager on the bus) is no better than none.
        m_information = nullptr;
    }
    // Polling can run beside the backend's signals: the backend still decides the reachability,
    // while the medium it cannot name has to be read off the interfaces.
    if (!m_information || !m_information->supports(QNetworkInformation::Feature::TransportMedium)) {
        // The interfaces give the kinds, and they announce no change.
        m_poll.setInterval(pollInterval);
        connect(&m_poll, &QTimer::timeout, this, &SystemConnectivityMonitor::publishIfChanged);
        m_poll.start();
    }
    // Recorded without a signal, so the first change is measured against the state at
    // construction.
    m_lastKinds = currentKinds();
}

QCoro::Task<ConnectionKinds> SystemConnectivityMonitor::checkConnectivity()
{
    co_return currentKinds();
}

ConnectionKinds SystemConnectivityMonitor::currentKinds() const
{
    if (m_information) {
        return kindsFromInformation(m_information->reachability(), m_information->transportMedium(),
                                    systemInterfaces());
    }
    return kindsFromInterfaces(systemInterfaces());
}

void SystemConnectivityMonitor::publishIfChanged()
{
    const ConnectionKinds kinds = currentKinds();
    if (kinds != m_lastKinds) {
        // Stored before the signal, so a slot that leads back here finds the new value and does
        // not cause a second emission.
        m_lastKinds = kinds;
        Q_EMIT connectivityChanged(kinds);
    }
}

ConnectionKinds SystemConnectivityMonitor::kindsFromInformation(QNetworkInformation::Reachability reachability,
                                                                QNetworkInformation::TransportMedium medium,
                                                                const InterfaceStates &interfaces)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    // Reachability outranks the medium: Disconnected with Ethernet gives None. Local and Site pass
    // this check, so a network without internet access still counts as a connection.
    if (reachability == Reachability::Disconnected || reachability == Reachability::Unknown) {
        return {ConnectionKind::None};
    }
    switch (medium) {
    case Medium::Ethernet:
        return {ConnectionKind::Ethernet};
    case Medium::WiFi:
        return {ConnectionKind::Wifi};
    case Medium::Cellular:
        return {ConnectionKind::Mobile};
    case Medium::Bluetooth:
        return {ConnectionKind::Bluetooth};
    case Medium::Unknown:
        break;
    }
    return kindsFromInterfaces(interfaces);
}

ConnectionKind SystemConnectivityMonitor::kindOfInterface(QNetworkInterface::InterfaceType type)
{
    using Type = QNetworkInterface::InterfaceType;
    switch (type) {
    case Type::Ethernet:
        return ConnectionKind::Ethernet;
    case Type::Wifi:
        return ConnectionKind::Wifi;
    // Modems: PPP is how most of them connect, Phonet a phone's own modem, 802.16 WiMAX.
    case Type::Ppp:
    case Type::Phonet:
    case Type::Ieee80216:
        return ConnectionKind::Mobile;
    case Type::Virtual:
        return ConnectionKind::Vpn;
    default:
        return ConnectionKind::Other;
    }
}

ConnectionKinds SystemConnectivityMonitor::kindsFromInterfaces(const InterfaceStates &interfaces)
{
    ConnectionKinds kinds;
    for (const InterfaceState &interface : interfaces) {
        const bool usable = interface.flags.testFlag(QNetworkInterface::IsUp)
                            && interface.flags.testFlag(QNetworkInterface::IsRunning)
                            && !interface.flags.testFlag(QNetworkInterface::IsLoopBack) && interface.hasAddress;
        if (!usable) {
            continue;
        }
        const ConnectionKind kind = kindOfInterface(interface.type);
        // Two usable Ethernet cards give a single Ethernet entry.
        if (!kinds.contains(kind)) {
            kinds << kind;
        }
    }
    // The list is compared element by element in publishIfChanged(). Without a fixed order, the
    // same two interfaces listed the other way round by the system would be announced as a change.
    std::sort(kinds.begin(), kinds.end());
    // None is added after the loop, so it stands alone and never beside a real kind.
    if (kinds.isEmpty()) {
        kinds << ConnectionKind::None;
    }
    return kinds;
}

SystemConnectivityMonitor::InterfaceStates SystemConnectivityMonitor::systemInterfaces()
{
    InterfaceStates states;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        states << InterfaceState{interface.flags(), interface.type(), !interface.addressEntries().isEmpty()};
    }
    return states;
}
