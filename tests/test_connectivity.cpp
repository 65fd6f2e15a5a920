// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "platform/system_connectivity_monitor.h"

#include <QTest>

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;
using Interfaces = SystemConnectivityMonitor::InterfaceStates;

namespace {

// Builds an interface that counts as connected: up, running and holding an address. Rows in
// fromInterfaces_data leave out the running flag or the address to show that each is needed.
SystemConnectivityMonitor::InterfaceState up(QNetworkInterface::InterfaceType type)
{
    return {.flags = QNetworkInterface::IsUp | QNetworkInterface::IsRunning, .type = type, .hasAddress = true};
}

// Has the same running state and address as up(), so only its being loopback can be the reason it
// is left out.
SystemConnectivityMonitor::InterfaceState loopback()
{
    return {.flags = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::IsLoopBack,
            .type = QNetworkInterface::Loopback,
            .hasAddress = true};
}

} // namespace

// Checks how network state is turned into ConnectionKinds. The three mapping functions are called
// on the class with made-up values, so those rows give the same answer on any machine; only the
// last slot creates a monitor and asks the real system.
class TestConnectivity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromNetworkInformation_data()
    {
        QTest::addColumn<Reachability>("reachability");
        QTest::addColumn<Medium>("medium");
        // The interfaces matter only when the medium is Unknown; a named medium or a Disconnected
        // reachability settles the result without them.
        QTest::addColumn<Interfaces>("interfaces");
        QTest::addColumn<ConnectionKinds>("expected");
        const Interfaces wiredUp{up(QNetworkInterface::Ethernet)};
        QTest::newRow("online ethernet") << Reachability::Online << Medium::Ethernet << Interfaces{} << ConnectionKinds{ConnectionKind::Ethernet};
        // Ethernet is up in the list, yet Wifi alone is expected: the interfaces are not merged
        // into a medium that is already named.
        QTest::newRow("named medium wins") << Reachability::Site << Medium::WiFi << wiredUp << ConnectionKinds{ConnectionKind::Wifi};
        QTest::newRow("local cellular") << Reachability::Local << Medium::Cellular << Interfaces{} << ConnectionKinds{ConnectionKind::Mobile};
        QTest::newRow("bluetooth") << Reachability::Online << Medium::Bluetooth << wiredUp << ConnectionKinds{ConnectionKind::Bluetooth};
        QTest::newRow("unknown medium, ethernet up") << Reachability::Online << Medium::Unknown << (Interfaces{loopback(), up(QNetworkInterface::Ethernet)}) << ConnectionKinds{ConnectionKind::Ethernet};
        QTest::newRow("unknown medium, wifi up") << Reachability::Site << Medium::Unknown << Interfaces{up(QNetworkInterface::Wifi)} << ConnectionKinds{ConnectionKind::Wifi};
        // Being Online doesn't guarantee a kind: with no medium named and only loopback present,
        // the answer is None.
        QTest::newRow("unknown medium, loopback only") << Reachability::Online << Medium::Unknown << Interfaces{loopback()} << ConnectionKinds{ConnectionKind::None};
        // Disconnected outranks both the named medium and an Ethernet interface that is up.
        QTest::newRow("disconnected") << Reachability::Disconnected << Medium::Ethernet << wiredUp << ConnectionKinds{ConnectionKind::None};
        QTest::newRow("disconnected, medium unknown") << Reachability::Disconnected << Medium::Unknown << wiredUp << ConnectionKinds{ConnectionKind::None};
    }
    void fromNetworkInformation()
    {
        QFETCH(Reachability, reachability);
        QFETCH(Medium, medium);
        QFETCH(Interfaces, interfaces);
        QFETCH(ConnectionKinds, expected);
        QCOMPARE(SystemConnectivityMonitor::kindsFromInformation(reachability, medium, interfaces), expected);
    }

    void fromInterfaces_data()
    {
        using Flag = QNetworkInterface::InterfaceFlag;
        QTest::addColumn<Interfaces>("interfaces");
        QTest::addColumn<ConnectionKinds>("expected");
        QTest::newRow("nothing") << Interfaces{} << ConnectionKinds{ConnectionKind::None};
        QTest::newRow("loopback only") << Interfaces{loopback()} << ConnectionKinds{ConnectionKind::None};
        QTest::newRow("ethernet up") << Interfaces{loopback(), up(QNetworkInterface::Ethernet)} << ConnectionKinds{ConnectionKind::Ethernet};
        // IsUp without IsRunning is an enabled interface with no working link, so an address alone
        // doesn't make it count.
        QTest::newRow("ethernet up, cable out")
            << Interfaces{{.flags = Flag::IsUp, .type = QNetworkInterface::Ethernet, .hasAddress = true}}
            << ConnectionKinds{ConnectionKind::None};
        QTest::newRow("ethernet without address")
            << Interfaces{{.flags = Flag::IsUp | Flag::IsRunning, .type = QNetworkInterface::Ethernet}}
            << ConnectionKinds{ConnectionKind::None};
        // Three usable interfaces give two kinds, as a kind is reported once however many
        // interfaces share it.
        QTest::newRow("wifi and two ethernet")
            << Interfaces{up(QNetworkInterface::Ethernet), up(QNetworkInterface::Wifi), up(QNetworkInterface::Ethernet)}
            << ConnectionKinds{ConnectionKind::Wifi, ConnectionKind::Ethernet};
        // The tunnel adds Vpn beside the Wifi that carries it; neither hides the other.
        QTest::newRow("tunnel over wifi") << Interfaces{up(QNetworkInterface::Virtual), up(QNetworkInterface::Wifi)}
                                          << ConnectionKinds{ConnectionKind::Wifi, ConnectionKind::Vpn};
        // A virtual interface counts by itself, unlike loopback, which gives None.
        QTest::newRow("tunnel alone") << Interfaces{up(QNetworkInterface::Virtual)} << ConnectionKinds{ConnectionKind::Vpn};
    }
    void fromInterfaces()
    {
        QFETCH(Interfaces, interfaces);
        QFETCH(ConnectionKinds, expected);
        QCOMPARE(SystemConnectivityMonitor::kindsFromInterfaces(interfaces), expected);
    }

    void fromInterfaceType_data()
    {
        QTest::addColumn<QNetworkInterface::InterfaceType>("type");
        QTest::addColumn<ConnectionKind>("expected");
        QTest::newRow("ethernet") << QNetworkInterface::Ethernet << ConnectionKind::Ethernet;
        QTest::newRow("wifi") << QNetworkInterface::Wifi << ConnectionKind::Wifi;
        QTest::newRow("tunnel") << QNetworkInterface::Virtual << ConnectionKind::Vpn;
        // Ppp, Phonet and Ieee80216 all map to Mobile, so the kind doesn't tell which sort of
        // modem is in use.
        QTest::newRow("ppp modem") << QNetworkInterface::Ppp << ConnectionKind::Mobile;
        QTest::newRow("phone modem") << QNetworkInterface::Phonet << ConnectionKind::Mobile;
        QTest::newRow("wimax") << QNetworkInterface::Ieee80216 << ConnectionKind::Mobile;
        // Types with no kind of their own, Unknown included, become Other and not None, since None
        // means that no connection was found.
        QTest::newRow("low-rate wireless") << QNetworkInterface::Ieee802154 << ConnectionKind::Other;
        QTest::newRow("firewire") << QNetworkInterface::Ieee1394 << ConnectionKind::Other;
        QTest::newRow("unknown") << QNetworkInterface::Unknown << ConnectionKind::Other;
    }
    void fromInterfaceType()
    {
        QFETCH(QNetworkInterface::InterfaceType, type);
        QFETCH(ConnectionKind, expected);
        QCOMPARE(SystemConnectivityMonitor::kindOfInterface(type), expected);
    }

    // The network of the machine running this can't be known, so the slot checks only rules that
    // hold everywhere, online or offline.
    void machineAnswersWithAtLeastOneKind()
    {
        SystemConnectivityMonitor monitor;
        // checkConnectivity hands back a task, so its result has to be awaited before the kinds
        // can be checked.
        const ConnectionKinds kinds = TestAwait::result(monitor.checkConnectivity());
        QVERIFY(!kinds.isEmpty());
        // None must stand alone: {None} and {Wifi} pass, while {None, Wifi} fails. An offline
        // machine therefore reports None and not an empty result.
        QVERIFY(!kinds.contains(ConnectionKind::None) || kinds.size() == 1);
    }
};

// Starts a QCoreApplication without a GUI, so the test needs no display. The moc include after it
// is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestConnectivity)
#include "test_connectivity.moc"
