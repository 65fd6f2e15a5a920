#include "await_task.h"
#include "platform/system_connectivity_monitor.h"

#include <QTest>

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

class TestConnectivity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromNetworkInformation_data()
    {
        QTest::addColumn<Reachability>("reachability");
        QTest::addColumn<Medium>("medium");
        QTest::addColumn<ConnectionKinds>("expected");
        QTest::newRow("online ethernet") << Reachability::Online << Medium::Ethernet << ConnectionKinds{ConnectionKind::Ethernet};
        QTest::newRow("site wifi") << Reachability::Site << Medium::WiFi << ConnectionKinds{ConnectionKind::Wifi};
        QTest::newRow("local cellular") << Reachability::Local << Medium::Cellular << ConnectionKinds{ConnectionKind::Mobile};
        QTest::newRow("bluetooth") << Reachability::Online << Medium::Bluetooth << ConnectionKinds{ConnectionKind::Bluetooth};
        QTest::newRow("unknown medium") << Reachability::Online << Medium::Unknown << ConnectionKinds{ConnectionKind::Other};
        QTest::newRow("disconnected") << Reachability::Disconnected << Medium::Ethernet << ConnectionKinds{ConnectionKind::None};
    }
    void fromNetworkInformation()
    {
        QFETCH(Reachability, reachability);
        QFETCH(Medium, medium);
        QFETCH(ConnectionKinds, expected);
        QCOMPARE(SystemConnectivityMonitor::kindsFromInformation(reachability, medium), expected);
    }

    void fromInterfaceType_data()
    {
        QTest::addColumn<QNetworkInterface::InterfaceType>("type");
        QTest::addColumn<ConnectionKind>("expected");
        QTest::newRow("ethernet") << QNetworkInterface::Ethernet << ConnectionKind::Ethernet;
        QTest::newRow("wifi") << QNetworkInterface::Wifi << ConnectionKind::Wifi;
        QTest::newRow("tunnel") << QNetworkInterface::Virtual << ConnectionKind::Vpn;
        QTest::newRow("ppp") << QNetworkInterface::Ppp << ConnectionKind::Vpn;
        QTest::newRow("wimax") << QNetworkInterface::Ieee80216 << ConnectionKind::Mobile;
        QTest::newRow("firewire") << QNetworkInterface::Ieee1394 << ConnectionKind::Other;
    }
    void fromInterfaceType()
    {
        QFETCH(QNetworkInterface::InterfaceType, type);
        QFETCH(ConnectionKind, expected);
        QCOMPARE(SystemConnectivityMonitor::kindOfInterface(type), expected);
    }

    void machineAnswersWithAtLeastOneKind()
    {
        SystemConnectivityMonitor monitor;
        const ConnectionKinds kinds = TestAwait::result(monitor.checkConnectivity());
        QVERIFY(!kinds.isEmpty());
        QVERIFY(!kinds.contains(ConnectionKind::None) || kinds.size() == 1);
    }
};

QTEST_GUILESS_MAIN(TestConnectivity)
#include "test_connectivity.moc"
