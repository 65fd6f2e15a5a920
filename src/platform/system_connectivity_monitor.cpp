#include "platform/system_connectivity_monitor.h"

#include <algorithm>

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
        m_poll.setInterval(pollInterval);
        connect(&m_poll, &QTimer::timeout, this, &SystemConnectivityMonitor::publishIfChanged);
        m_poll.start();
    }
    m_lastKinds = currentKinds();
}

QCoro::Task<ConnectionKinds> SystemConnectivityMonitor::checkConnectivity()
{
    co_return currentKinds();
}

ConnectionKinds SystemConnectivityMonitor::currentKinds() const
{
    if (m_information) {
        return kindsFromInformation(m_information->reachability(), m_information->transportMedium());
    }
    return kindsFromInterfaces();
}

void SystemConnectivityMonitor::publishIfChanged()
{
    const ConnectionKinds kinds = currentKinds();
    if (kinds != m_lastKinds) {
        m_lastKinds = kinds;
        Q_EMIT connectivityChanged(kinds);
    }
}

ConnectionKinds SystemConnectivityMonitor::kindsFromInformation(QNetworkInformation::Reachability reachability,
                                                                QNetworkInformation::TransportMedium medium)
{
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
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
    return {ConnectionKind::Other};
}

ConnectionKind SystemConnectivityMonitor::kindOfInterface(QNetworkInterface::InterfaceType type)
{
    using Type = QNetworkInterface::InterfaceType;
    switch (type) {
    case Type::Ethernet:
        return ConnectionKind::Ethernet;
    case Type::Wifi:
        return ConnectionKind::Wifi;
    case Type::Phonet:
    case Type::Ieee80216:
        return ConnectionKind::Mobile;
    case Type::Ppp:
    case Type::Virtual:
        return ConnectionKind::Vpn;
    default:
        return ConnectionKind::Other;
    }
}

ConnectionKinds SystemConnectivityMonitor::kindsFromInterfaces()
{
    ConnectionKinds kinds;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        const bool usable = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
                            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty();
        if (!usable) {
            continue;
        }
        const ConnectionKind kind = kindOfInterface(interface.type());
        if (!kinds.contains(kind)) {
            kinds << kind;
        }
    }
    std::sort(kinds.begin(), kinds.end());
    if (kinds.isEmpty()) {
        kinds << ConnectionKind::None;
    }
    return kinds;
}
