// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "output_capture.h"
#include "platform/pcsc_card_reader.h"
#include "services/hardware_service.h"

#include <QTest>

// The real PC/SC path on a machine without a card on a reader (no service, no reader, or a
// reader left empty): the scan ends, tells why, and gives no UID.
class TestHardwareService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanWithoutACardGivesNothing()
    {
        PcscCardReader reader(std::chrono::milliseconds(200));
        HardwareService hardware(reader);
        OutputCapture output;

        const std::optional<QString> uid = TestAwait::result(hardware.readNfc());

        QVERIFY(!uid);
        QCOMPARE(output.lines().size(), 1);
        QVERIFY2(output.lines().first().startsWith(QStringLiteral("NFC Error: Exception: ")), qPrintable(output.joined()));
    }
};

QTEST_GUILESS_MAIN(TestHardwareService)
#include "test_hardware_service.moc"
