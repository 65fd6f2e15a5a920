// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "backoffice_process.h"
#include "output_capture.h"
#include "platform/pcsc_card_reader.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "services/hardware_service.h"
#include "waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

#include <winscard.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::optional<QString>)

// The PC/SC path against a real pcscd of the test's own (on a private socket) with vsmartcard's
// virtual reader, whose card is tests/support/vpcd_card.py; and the table order screen's
// "Scan NFC card" over it, against the built back office's card directory.
class TestPcscReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_socketPath = m_dir.filePath(QStringLiteral("pcscd.comm"));
        // The client library reads it once, at its first call.
        qputenv("PCSCLITE_CSOCK_NAME", QFile::encodeName(m_socketPath));
        m_cardPort = freePortPair();
        QVERIFY2(m_cardPort != 0, "no two free loopback ports side by side");
        QFile config(m_dir.filePath(QStringLiteral("readers/vpcd")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("readers")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // vpcd takes the card on this port (the first reader) and the next one (a second reader).
        config.write(QStringLiteral("FRIENDLYNAME \"Test VPCD\"\n"
                                    "DEVICENAME /dev/null:%1\n"
                                    "LIBPATH /usr/lib/pcsc/drivers/serial/libifdvpcd.so\n")
                         .arg(m_cardPort)
                         .toLatin1());
    }

    void init()
    {
        m_pcscd.setProcessChannelMode(QProcess::MergedChannels);
        m_pcscd.start(QStringLiteral(TALLYVANE_TEST_SUPPORT_DIR "/private_pcscd.py"),
                      {m_socketPath, m_dir.filePath(QStringLiteral("readers"))});
        QVERIFY2(m_pcscd.waitForStarted(TestWaits::BoundMs), qPrintable(m_pcscd.errorString()));
        QTRY_VERIFY2(QFile::exists(m_socketPath) || m_pcscd.state() == QProcess::NotRunning,
                     "pcscd did not open its socket");
        QVERIFY2(m_pcscd.state() == QProcess::Running, m_pcscd.readAll().constData());
        // pcscd answers on its socket before it has loaded the reader: a scan right away finds none.
        QTRY_VERIFY2(readerListed() || m_pcscd.state() == QProcess::NotRunning, "pcscd did not load the virtual reader");
        QVERIFY2(m_pcscd.state() == QProcess::Running, m_pcscd.readAll().constData());
    }

    void cleanup()
    {
        stop(m_card);
        stop(m_pcscd);
        QFile::remove(m_socketPath);
    }

    // cardUid empty: the card refuses the get-UID command.
    void scanWithACard_data()
    {
        QTest::addColumn<QString>("cardUid");
        QTest::addColumn<std::optional<QString>>("expectedUid");
        QTest::addColumn<QStringList>("expectedOutput");

        QTest::newRow("4-byte UID") << QStringLiteral("04A1B2C3") << std::optional(QStringLiteral("04A1B2C3"))
                                    << QStringList();
        QTest::newRow("7-byte UID, upper-cased")
            << QStringLiteral("04e2f3a4b5c680") << std::optional(QStringLiteral("04E2F3A4B5C680")) << QStringList();
        QTest::newRow("refused") << QString() << std::optional<QString>()
                                 << QStringList{QStringLiteral("NFC Error: Exception: The card refused to give its UID")};
    }

    void scanWithACard()
    {
        QFETCH(QString, cardUid);
        QFETCH(std::optional<QString>, expectedUid);
        QFETCH(QStringList, expectedOutput);
        startCard(cardUid);
        if (QTest::currentTestFailed()) {
            return;
        }
        // pcscd polls the virtual reader every 400 ms; the bound leaves it plenty.
        PcscCardReader reader(10s);
        HardwareService hardware(reader);
        OutputCapture output;

        const std::optional<QString> uid = TestAwait::result(hardware.readNfc());

        QCOMPARE(uid, expectedUid);
        QCOMPARE(output.lines(), expectedOutput);
    }

    void scanWithoutACardEndsAfterTheWait()
    {
        constexpr auto wait = 300ms;
        PcscCardReader reader(wait);
        HardwareService hardware(reader);
        OutputCapture output;
        QElapsedTimer elapsed;
        elapsed.start();

        const std::optional<QString> uid = TestAwait::result(hardware.readNfc());

        QVERIFY(!uid);
        QVERIFY2(std::chrono::milliseconds(elapsed.elapsed()) >= wait, QByteArray::number(elapsed.elapsed()));
        QCOMPARE(output.lines(), QStringList{QStringLiteral("NFC Error: Exception: No card was presented")});
    }

    void scanWithPcscdStoppedReportsNoService()
    {
        stop(m_pcscd);
        PcscCardReader reader(10s);
        HardwareService hardware(reader);
        OutputCapture output;
        QElapsedTimer elapsed;
        elapsed.start();

        const std::optional<QString> uid = TestAwait::result(hardware.readNfc());

        QVERIFY(!uid);
        // It does not wait for a card from a service that is not there.
        QVERIFY2(std::chrono::milliseconds(elapsed.elapsed()) < 5s, QByteArray::number(elapsed.elapsed()));
        QCOMPARE(output.lines(),
                 QStringList{QStringLiteral("NFC Error: Exception: No card reader service: Service not available.")});
    }

    // The card on the reader is one the back office knows: the screen's card field takes its
    // number.
    void tableScanLinksTheCardTheBackOfficeKnows()
    {
        const Json seeded = BackofficeProcess::seed().at("cards").at(2);
        const QString uid = QString::fromStdString(seeded.at("uid").get<std::string>());
        const QString number = QString::fromStdString(seeded.at("custom_number").get<std::string>());
        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        AppServices app;
        QVERIFY(TestAwait::result(app.auth->login(backoffice.apiUrl(), QStringLiteral("1001"), std::nullopt)));
        startCard(uid);
        if (QTest::currentTestFailed()) {
            return;
        }
        PcscCardReader reader(10s);
        HardwareService hardware(reader);
        RestaurantTableScreenState screen(*app.api, *app.pos, *app.database, *app.restaurantQueue, *app.display,
                                          app.navigator, hardware, LocalKitchenPrinterService::Limits{});
        QSignalSpy notices(&screen, &RestaurantTableScreenState::notice);

        TestAwait::result(screen.cards()->scanNfcCardTask());

        QCOMPARE(screen.cardNumberText(), number);
        QCOMPARE(texts(notices), (QStringList{QStringLiteral("Please scan the NFC card now."),
                                              QStringLiteral("NFC Scanned: ") + uid,
                                              QStringLiteral("Card linked via NFC.")}));
    }

    // Without a card within the wait, or without pcscd, the reader's error line is all: no
    // look-up, and the field keeps what was typed.
    void tableScanWithoutACardChangesNothing_data()
    {
        QTest::addColumn<bool>("pcscdRunning");
        QTest::addColumn<QString>("error");
        QTest::newRow("no card within the wait") << true << "NFC Error: Exception: No card was presented";
        QTest::newRow("pcscd stopped") << false << "NFC Error: Exception: No card reader service: Service not available.";
    }
    void tableScanWithoutACardChangesNothing()
    {
        QFETCH(bool, pcscdRunning);
        QFETCH(QString, error);
        if (!pcscdRunning) {
            stop(m_pcscd);
        }
        AppServices app;
        PcscCardReader reader(300ms);
        HardwareService hardware(reader);
        RestaurantTableScreenState screen(*app.api, *app.pos, *app.database, *app.restaurantQueue, *app.display,
                                          app.navigator, hardware, LocalKitchenPrinterService::Limits{});
        screen.setCardNumberText(QStringLiteral("typed before"));
        QSignalSpy notices(&screen, &RestaurantTableScreenState::notice);
        OutputCapture output;

        TestAwait::result(screen.cards()->scanNfcCardTask());

        QCOMPARE(output.lines(), QStringList{error});
        QCOMPARE(texts(notices), QStringList{QStringLiteral("Please scan the NFC card now.")});
        QCOMPARE(screen.cardNumberText(), QStringLiteral("typed before"));
        const QList<RecordedRequest> &requests = app.server.requests();
        QVERIFY(std::none_of(requests.begin(), requests.end(), [](const RecordedRequest &request) {
            return request.path.contains(QLatin1String("proximity"));
        }));
    }

private:
    // The emulated card on the virtual reader; an empty uid refuses the get-UID command.
    void startCard(const QString &uid)
    {
        QStringList cardArguments{QString::number(m_cardPort)};
        if (!uid.isEmpty()) {
            cardArguments << uid;
        }
        m_card.setProcessChannelMode(QProcess::ForwardedChannels);
        m_card.start(QStringLiteral(TALLYVANE_TEST_SUPPORT_DIR "/vpcd_card.py"), cardArguments);
        QVERIFY2(m_card.waitForStarted(TestWaits::BoundMs), qPrintable(m_card.errorString()));
    }

    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList list;
        for (const QList<QVariant> &signal : spy) {
            list << signal.at(0).toString();
        }
        return list;
    }

    // vpcd listens on the configured port and the one after it.
    // Below the range the kernel hands out for port 0 and outgoing connections, so that no test
    // running beside this one takes the pair while pcscd is restarted between test functions.
    static quint16 freePortPair()
    {
        QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
        const int ephemeralStart =
            range.open(QIODevice::ReadOnly) ? range.readAll().simplified().split(' ').value(0).toInt() : 32768;
        for (int attempt = 0; attempt < 200; ++attempt) {
            const auto port = quint16(QRandomGenerator::global()->bounded(10000, std::max(ephemeralStart, 10002) - 1));
            QTcpServer first;
            QTcpServer second;
            if (first.listen(QHostAddress::LocalHost, port) && second.listen(QHostAddress::LocalHost, port + 1)) {
                return port;
            }
        }
        return 0;
    }

    static bool readerListed()
    {
        SCARDCONTEXT context = 0;
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) {
            return false;
        }
        DWORD size = 0;
        const bool listed = SCardListReaders(context, nullptr, nullptr, &size) == SCARD_S_SUCCESS && size > 1;
        SCardReleaseContext(context);
        return listed;
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir m_dir;
    QString m_socketPath;
    quint16 m_cardPort = 0;
    QProcess m_pcscd;
    QProcess m_card;
};

QTEST_GUILESS_MAIN(TestPcscReader)
#include "test_pcsc_reader.moc"
