// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

enum class ConnectionKind { Mobile, Wifi, Ethernet, Vpn, Bluetooth, Other, None };
using ConnectionKinds = QList<ConnectionKind>;

// The kinds of network connection the terminal has now ([None] when it has none),
// and a signal whenever they change.
class ConnectivityMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<ConnectionKinds> checkConnectivity() = 0;

Q_SIGNALS:
    void connectivityChanged(ConnectionKinds kinds);
};
