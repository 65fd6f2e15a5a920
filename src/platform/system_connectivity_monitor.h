#pragma once

#include "platform/connectivity_monitor.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>

#include <chrono>

// Connectivity from the operating system: QNetworkInformation where a backend loads
// (NetworkManager, Windows), else the up and running network interfaces, looked at again
// every pollInterval because interfaces announce nothing.
class SystemConnectivityMonitor : public ConnectivityMonitor
{
    Q_OBJECT
public:
    explicit SystemConnectivityMonitor(std::chrono::milliseconds pollInterval = std::chrono::seconds(5),
                                       QObject *parent = nullptr);

    QCoro::Task<ConnectionKinds> checkConnectivity() override;

    static ConnectionKinds kindsFromInformation(QNetworkInformation::Reachability reachability,
                                                QNetworkInformation::TransportMedium medium);
    static ConnectionKind kindOfInterface(QNetworkInterface::InterfaceType type);

private:
    ConnectionKinds currentKinds() const;
    static ConnectionKinds kindsFromInterfaces();
    void publishIfChanged();

    QNetworkInformation *m_information = nullptr;
    QTimer m_poll;
    ConnectionKinds m_lastKinds;
};
