// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "json_compare.h"
#include "loopback_printer.h"
#include "services/backup_printers.h"
#include "services/local_kitchen_printer_service.h"
#include "waits.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Exercises the till's kitchen printing end to end over loopback sockets, along with the pure
// helpers beneath it: payload reading, Base64, backup printers and the host check. The socket
// tests follow one path: payload() builds JSON, printPayloads() runs it against LoopbackPrinter
// objects, and TestAwait::result() waits for the results. The test then compares those results,
// and afterwards the bytes the printers recorded. A failing payload is usually followed by a good
// one, to show that the run carries on. The test class holds no state, so the tests do not depend
// on their order.
Q_DECLARE_METATYPE(LoopbackPrinter::StatusAnswers)
Q_DECLARE_METATYPE(PrinterStatus)

namespace {

// Builds a well-formed job for a printer on 127.0.0.1. Tests that need a broken or redirected job
// overwrite single fields of the returned value. The bytes go in as Base64 because JSON strings
// cannot carry arbitrary binary data.
Json payload(const QString &department, quint16 port, const QByteArray &bytes)
{
    return {{"department", department.toStdString()},
            {"ip", "127.0.0.1"},
            {"port", port},
            {"data_base64", bytes.toBase64().toStdString()}};
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name without that ending. A failed QCOMPARE or QVERIFY returns from the slot at
// once, so later lines may rely on what earlier ones checked.
class TestLocalKitchenPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void payloadFields_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        // The port differs from the default of 9100, so a reader that ignored the field would fail
        // here. The same goes for the department, whose default is Kitchen.
        QTest::newRow("all given") << QByteArray(R"({"department":"Drinks","ip":"127.0.0.1","port":9101,"data_base64":"QQ=="})")
                                   << "Drinks" << "127.0.0.1" << 9101;
        QTest::newRow("port as text") << QByteArray(R"({"ip":"127.0.0.1","port":"9101"})") << "Kitchen" << "127.0.0.1" << 9101;
        QTest::newRow("no port") << QByteArray(R"({"ip":"127.0.0.1"})") << "Kitchen" << "127.0.0.1" << 9100;
        // Text that is no number falls back to 9100 instead of failing the payload. The missing ip
        // reads as an empty string, not as an error, at this stage.
        QTest::newRow("port not a number") << QByteArray(R"({"port":"nine"})") << "Kitchen" << "" << 9100;
        // A JSON null must count as a missing field. Asking the JSON library for a string from a
        // null would throw.
        QTest::newRow("nulls take the defaults") << QByteArray(R"({"department":null,"ip":null,"port":null})")
                                                 << "Kitchen" << "" << 9100;
    }
    void payloadFields()
    {
        // The local variable this declares hides the payload() helper for the rest of the slot.
        QFETCH(QByteArray, payload);
        QFETCH(QString, department);
        QFETCH(QString, ip);
        QFETCH(int, port);
        const auto fields = LocalKitchenPrinterService::readPayload(Json::parse(payload.toStdString()));
        QCOMPARE(fields.department, department);
        QCOMPARE(fields.ip, ip);
        // The port is carried as text until portOf() converts it, so 9101 and "9101" end in the
        // same number.
        QCOMPARE(LocalKitchenPrinterService::portOf(fields.portText), port);
    }

    void base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("standard") << "G0BBQj8+" << true << QByteArray("\x1b@AB?>");
        // The last character is the URL-safe alphabet's '-' where the row above has '+'. Both
        // stand for the value 62, so the two rows must give the same six bytes.
        QTest::newRow("url-safe") << "G0BBQj8-" << true << QByteArray("\x1b@AB?>");
        // Three characters carry 18 bits: two whole bytes and two spare bits, so "QUI" is complete
        // without its '='.
        QTest::newRow("padding left out") << "QUI" << true << QByteArray("AB");
        QTest::newRow("padded") << "QUI=" << true << QByteArray("AB");
        QTest::newRow("not Base64") << "**not base64**" << false << QByteArray();
    }
    void base64()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QByteArray, bytes);
        // An empty optional means the text was refused, which keeps bad input distinct from a
        // valid text that decodes to no bytes.
        const std::optional<QByteArray> decoded = LocalKitchenPrinterService::decodeBase64(text);
        QCOMPARE(decoded.has_value(), valid);
        // The optional may be dereferenced only when it holds a value; the invalid row stops at
        // the has_value() check.
        if (valid) {
            QCOMPARE(*decoded, bytes);
        }
    }

    // Each payload has a connection of its own, in order, whatever became of the one before.
    void everyPayloadGetsOneResultInOrder()
    {
        LoopbackPrinter kitchen;
        LoopbackPrinter drinks;
        // The Dessert job cannot be printed and stands between good ones, so the run has to get
        // past a failure. Kitchen appears twice, with another printer's job in between.
        const Json payloads = Json::array({payload("Kitchen", kitchen.port(), "first ticket"),
                                           {{"department", "Dessert"}, {"ip", ""}, {"data_base64", "QQ=="}},
                                           payload("Drinks", drinks.port(), "second ticket"),
                                           payload("Kitchen", kitchen.port(), "third ticket")});
        LocalKitchenPrinterService service;
        const auto results = TestAwait::result(service.printPayloads(payloads));

        QCOMPARE(results.size(), 4u);
        // The index is the payload's position in the array sent, and results come back in that
        // same order, failures included.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(results[std::size_t(i)].index, i);
        }
        QVERIFY(results[0].success);
        // Success leaves the error unset, not set to an empty string.
        QCOMPARE(results[0].error, std::nullopt);
        QVERIFY(!results[1].success);
        QCOMPARE(results[1].department, "Dessert");
        QCOMPARE(results[1].error, std::optional<QString>("Missing printer IP or payload data."));
        QVERIFY(results[2].success);
        QVERIFY(results[3].success);
        // Two entries, not one joined text, show that the two kitchen jobs came over separate
        // connections. QTRY_COMPARE keeps processing events while it waits, since a printer may
        // record a job after the service has reported it.
        QTRY_COMPARE(kitchen.jobs, (QList<QByteArray>{"first ticket", "third ticket"}));
        QTRY_COMPARE(drinks.jobs, QList<QByteArray>{"second ticket"});
    }

    void failuresAreResults_data()
    {
        // The value is a key that the test body compares, not a label. A new fault needs its own
        // branch there, or the payload stays valid and the row fails.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error"); // empty: whatever the socket layer says
        QTest::newRow("refused") << "refused" << "";
        QTest::newRow("invalid Base64") << "base64" << "The print data is not valid Base64.";
        QTest::newRow("port out of range") << "port" << "Printer port 70000 is out of range (1-65535).";
        QTest::newRow("not an object") << "object" << "The print job is not an object.";
    }
    void failuresAreResults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        LoopbackPrinter printer;
        // For "refused" the job itself is sound and just the port has nobody listening. The other
        // faults start from a working printer, so a byte sent by mistake would be recorded.
        Json failing = payload("Drinks", fault == "refused" ? closedLoopbackPort() : printer.port(), "ticket");
        if (fault == "base64") {
            failing["data_base64"] = "%%%";
        } else if (fault == "port") {
            failing["port"] = 70000;
        } else if (fault == "object") {
            // This replaces the whole payload with a JSON string, so there is no department,
            // address or port left to read from it.
            failing = "Drinks";
        }
        const Json payloads = Json::array({failing, payload("Kitchen", printer.port(), "next")});
        LocalKitchenPrinterService service;
        const auto results = TestAwait::result(service.printPayloads(payloads));

        QCOMPARE(results.size(), 2u);
        QVERIFY(!results[0].success);
        // The text of a refused connection comes from the socket layer and varies by system, so
        // for that row it need only be present.
        QVERIFY(results[0].error && !results[0].error->isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(*results[0].error, error);
        }
        // The result must still say which printer failed, so staff can tell whose ticket is
        // missing.
        if (fault == "refused") {
            QCOMPARE(results[0].department, "Drinks");
            QCOMPARE(results[0].ip, "127.0.0.1");
        }
        // The job after the fault goes to the same printer and must still print.
        QVERIFY(results[1].success);
        // Nothing but the next payload reached the printer: no garbage on paper.
        QTRY_COMPARE(printer.jobs, QList<QByteArray>{"next"});
    }

    // A refusing printer fails its payload at once: the till must not sit out the connect limit
    // for a printer that already said no.
    void refusedConnectionFailsWithoutWaitingForTheLimit()
    {
        // With limits of five minutes, a service that sat one out could not be mistaken for one
        // that fails promptly.
        LocalKitchenPrinterService service(LocalKitchenPrinterService::Limits{std::chrono::minutes(5), std::chrono::minutes(5)});
        // Json::array states that a list is meant. A plain brace list around one JSON value may be
        // taken as a copy of that value instead of an array holding it.
        const Json payloads = Json::array({payload("Drinks", closedLoopbackPort(), "ticket")});
        const auto results = TestAwait::result(service.printPayloads(payloads));
        QCOMPARE(results.size(), 1u);
        QVERIFY(!results[0].success);
    }

    // A printer that accepts and never reads fails its payload within the limit; the till
    // goes on with the next one, unless the run has taken its time by then.
    void stalledPrinterIsThatPayloadsFailure_data()
    {
        // The transfer limit is 300 ms in both rows. A run of 30000 ms has time left after the
        // stalled job, while a run of 300 ms has none, so the second payload fails without being
        // tried.
        QTest::addColumn<int>("runMs");
        QTest::addColumn<std::optional<QString>>("nextError");
        QTest::newRow("time left for the next") << 30000 << std::optional<QString>();
        QTest::newRow("the run's time used up")
            << 300 << std::optional<QString>("Not printed: the print jobs before it took the 0.3 s allowed.");
    }
    void stalledPrinterIsThatPayloadsFailure()
    {
        QFETCH(int, runMs);
        QFETCH(std::optional<QString>, nextError);
        QTcpServer stalled;
        // No port is given, so the system picks a free one; serverPort() is valid only after this
        // call.
        stalled.listen(QHostAddress::LocalHost);
        stalled.pauseAccepting(); // the system completes connections; nobody reads them
        LoopbackPrinter kitchen;
        // The job must be larger than the socket buffers on both ends can hold. A small one would
        // fit into them and look sent although nobody read it.
        const QByteArray large(32 * 1024 * 1024, 'x');
        const Json payloads = Json::array({payload("Drinks", stalled.serverPort(), large),
                                           payload("Kitchen", kitchen.port(), "next")});
        // The size limit equals the large job's size, which still counts as within the limit, so
        // the job fails for stalling and not for its length. The connect limit can be generous
        // because the system accepts the connection by itself.
        LocalKitchenPrinterService service({.connect = std::chrono::seconds(3),
                                            .transfer = std::chrono::milliseconds(300),
                                            .run = std::chrono::milliseconds(runMs),
                                            .jobBytes = large.size()});
        const auto results = TestAwait::result(service.printPayloads(payloads));

        QCOMPARE(results.size(), 2u);
        QVERIFY(!results[0].success);
        QCOMPARE(results[0].error, std::optional<QString>("The printer stopped taking data."));
        // The second payload's outcome follows from the row: no expected error means it printed.
        QCOMPARE(results[1].success, !nextError.has_value());
        QCOMPARE(results[1].error, nextError);
    }

    // The printer's status before its job: a cause keeps the job back, with the department in
    // the error; a printer that does not answer, answers late or answers garbage still prints.
    void statusBeforeTheJob_data()
    {
        using Answers = LoopbackPrinter::StatusAnswers;
        // Table columns need types known to Qt's meta-type system, which is what the
        // Q_DECLARE_METATYPE lines at the top of the file provide for the two printer types.
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<bool>("answersInTime");
        QTest::addColumn<PrinterStatus>("status");
        QTest::addColumn<std::optional<QString>>("error");
        // An empty optional is the expected error of each row whose job prints.
        const std::optional<QString> printed;
        QTest::newRow("ready") << Answers::ready() << true << PrinterStatus::Ready << printed;
        // A warning, not a cause: the status is reported in the result and the job still prints.
        QTest::newRow("paper low") << Answers::paperLow() << true << PrinterStatus::PaperLow << printed;
        QTest::newRow("paper out") << Answers::paperOut() << true << PrinterStatus::PaperOut
                                   << std::optional<QString>("Drinks: out of paper");
        QTest::newRow("cover open") << Answers::coverOpen() << true << PrinterStatus::CoverOpen
                                    << std::optional<QString>("Drinks: cover open");
        // The three strings are the replies to the three status requests, in order. This first
        // reply, 0x1a, is also the one in the offline row below, where 0x12 stands in the online
        // rows.
        QTest::newRow("error") << Answers{"\x1a", "\x52", "\x12"} << true << PrinterStatus::Error
                               << std::optional<QString>("Drinks: printer error");
        // The printer says it is offline but neither later reply gives a reason. With no cause to
        // show to staff, the status is Unknown and the job is sent.
        QTest::newRow("offline, no cause") << Answers{"\x1a", "\x12", "\x12"} << true << PrinterStatus::Unknown
                                           << printed;
        // The second reply differs from 0x12 by the bit 0x04. Since the first reply says the
        // printer is online, that bit alone must not hold the job back.
        QTest::newRow("online, stray cover bit") << Answers{"\x12", "\x16", "\x12"} << true << PrinterStatus::Ready
                                                 << printed;
        // Unlike the cover bit above, the paper reply counts even when the printer is online: the
        // job is held.
        QTest::newRow("online, paper end sensor") << Answers{"\x12", "\x12", "\x72"} << true
                                                  << PrinterStatus::PaperOut
                                                  << std::optional<QString>("Drinks: out of paper");
        QTest::newRow("garbage") << Answers::garbage() << false << PrinterStatus::Unknown << printed;
        QTest::newRow("silent") << Answers::silent() << false << PrinterStatus::Unknown << printed;
        // These replies would hold the job if they were heeded. They are delayed by BoundMs while
        // the test body waits 200 ms, so the row shows that the till does not wait for them.
        Answers late = Answers::paperOut();
        late.delay = std::chrono::milliseconds(TestWaits::BoundMs);
        QTest::newRow("late") << late << false << PrinterStatus::Unknown << printed;
    }
    void statusBeforeTheJob()
    {
        QFETCH(LoopbackPrinter::StatusAnswers, answers);
        QFETCH(bool, answersInTime);
        QFETCH(PrinterStatus, status);
        QFETCH(std::optional<QString>, error);
        LoopbackPrinter drinks(0, answers);
        LoopbackPrinter kitchen;
        // Replies that come are always in time, however slow the machine; for a printer that
        // gives none the till waits a moment only.
        const auto statusWait = answersInTime ? std::chrono::milliseconds(TestWaits::BoundMs)
                                              : std::chrono::milliseconds(200);
        // Naming one limit leaves the others at their defaults.
        LocalKitchenPrinterService service({.statusWait = statusWait});
        const Json payloads = Json::array({payload("Drinks", drinks.port(), "ticket"), payload("Kitchen", kitchen.port(), "next")});
        const auto results = TestAwait::result(service.printPayloads(payloads));

        QCOMPARE(results.size(), 2u);
        // The status is compared for printed jobs too, as it is reported whether or not it stopped
        // the job.
        QCOMPARE(results[0].status, status);
        QCOMPARE(results[0].error, error);
        // A held job is a failure, and success never comes with an error text.
        QCOMPARE(results[0].success, !error.has_value());
        // A job kept back leaves the printer without a byte of it.
        QTRY_COMPARE(drinks.jobs, QList<QByteArray>{error ? QByteArray() : QByteArray("ticket")});
        // A printer that answers is asked three times. After a silent, late or unusable first
        // reply the service asks no more, so a dead printer costs one wait and not three.
        QCOMPARE(drinks.statusRequests, answersInTime ? 3 : 1);
        // The other printer is unaffected by a job held back before it, and its own status is read
        // afresh.
        QVERIFY(results[1].success);
        QCOMPARE(results[1].status, PrinterStatus::Ready);
        QTRY_COMPARE(kitchen.jobs, QList<QByteArray>{"next"});
    }

    void backupPrinterAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::addColumn<int>("port");
        // The blanks at both ends must be trimmed, as the text is typed by hand.
        QTest::newRow("address and port") << " 127.0.0.1:9101 " << "127.0.0.1" << 9101;
        QTest::newRow("address alone") << "localhost" << "localhost" << 9100;
        // Brackets mark where an IPv6 address ends, so 9102 can be told from another group of the
        // address.
        QTest::newRow("v6 with port") << "[::1]:9102" << "::1" << 9102;
        // Without brackets the colons belong to the address, and the port is the default 9100.
        QTest::newRow("v6 alone") << "::1" << "::1" << 9100;
        QTest::newRow("empty") << "" << "" << 0;
        QTest::newRow("port alone") << ":9100" << "" << 0;
        // An unusable port refuses the whole entry. It does not fall back to 9100, which could
        // send tickets to the wrong device.
        QTest::newRow("port out of range") << "127.0.0.1:70000" << "" << 0;
        QTest::newRow("port not a number") << "127.0.0.1:abc" << "" << 0;
        QTest::newRow("v6 unclosed") << "[::1:9100" << "" << 0;
    }
    void backupPrinterAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, port);
        const std::optional<BackupPrinters::Printer> printer = BackupPrinters::parse(text);
        // The row's empty address stands for "refused"; its port of 0 is then never compared.
        QCOMPARE(printer.has_value(), !address.isEmpty());
        if (printer) {
            QCOMPARE(printer->address, address);
            QCOMPARE(printer->port, port);
        }
    }

    // Named in the settings file as staff name the department, found in any case; the rest
    // of the payload stays as the server sent it.
    void backupPrintersFromTheSettingsFile()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("settings.ini"));
        {
            // The inner scope matters: QSettings writes its pending changes when destroyed, so the
            // file is complete before BackupPrinters reads it.
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(QStringLiteral("backup_printers/Hot Kitchen"), QStringLiteral("127.0.0.1:9105"));
            // This entry does not parse as an address. It must leave Bar without a backup and not
            // spoil the entry for Hot Kitchen.
            settings.setValue(QStringLiteral("backup_printers/Bar"), QStringLiteral("not:a:port:"));
        }
        const BackupPrinters backups = BackupPrinters::fromSettingsFile(file);
        // The department differs in case from the settings key. "copies" is a field the redirect
        // has no use for, there to show that unknown fields survive.
        const Json original = {{"department", "hot kitchen"}, {"ip", "::1"}, {"port", 9100}, {"data_base64", "SzE="}, {"copies", 2}};
        const std::optional<Json> redirected = backups.redirect(original);
        QVERIFY(redirected);
        QCOMPARE((*redirected)["ip"], Json("127.0.0.1"));
        QCOMPARE((*redirected)["port"], Json(9105));
        QCOMPARE((*redirected)["department"], Json("hot kitchen"));
        QCOMPARE((*redirected)["copies"], Json(2));
        // The job gets a heading that names the department it was meant for, followed by the
        // original bytes "K1". The literal's length of 30 is 5 leading bytes, 23 of text with its
        // newline, and 2 more. The zero byte is added separately, and the literal is split before
        // each E because E would be read as part of the hex escape.
        QCOMPARE(LocalKitchenPrinterService::decodeBase64(QString::fromStdString((*redirected)["data_base64"].get<std::string>())),
                 std::optional<QByteArray>(QByteArray("\x1b@\x1b" "E\x01Meant for: hot kitchen\n\x1b" "E", 30) + QByteArray(1, '\0') + "K1"));
        // No redirect is offered for an unusable entry, nor for a payload that names no
        // department.
        QVERIFY(!backups.redirect({{"department", "Bar"}, {"ip", "::1"}, {"data_base64", "QjE="}}));
        QVERIFY(!backups.redirect({{"ip", "::1"}, {"data_base64", "QjE="}}));
    }

    // A faulty server cannot hold the till: past the job count each payload is reported, unsent.
    void jobsPastTheCountAreNotPrinted()
    {
        LoopbackPrinter kitchen;
        Json payloads = Json::array();
        for (int job = 0; job < 4; ++job) {
            // The jobs are numbered and otherwise alike, so the fourth can fail for nothing but
            // its place in the list.
            payloads.push_back(payload("Kitchen", kitchen.port(), "ticket " + QByteArray::number(job)));
        }
        LocalKitchenPrinterService service({.jobs = 3});
        const auto results = TestAwait::result(service.printPayloads(payloads));
        QCOMPARE(results.size(), 4u);
        QVERIFY(results[0].success && results[1].success && results[2].success);
        QVERIFY(!results[3].success);
        QCOMPARE(results[3].index, 3);
        // The unsent payload is still read far enough to report its printer, so staff can see
        // which ticket is missing.
        QCOMPARE(results[3].port, int(kitchen.port()));
        QCOMPARE(results[3].error, std::optional<QString>("Not printed: the server sent more than 3 print jobs at once."));
        // Three recorded jobs confirm that the fourth was not sent in spite of its error.
        QTRY_COMPARE(kitchen.jobs.size(), 3);
    }

    void jobLargerThanTheLimitIsNotSent_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("sent");
        // The limit counts decoded bytes, not Base64 text. Both 4096 and 4097 bytes encode to 1366
        // groups of four, 5464 characters, so a check on the text length could not tell these two
        // rows apart.
        QTest::newRow("at the limit") << 4096 << true;
        QTest::newRow("a byte over") << 4097 << false;
    }
    void jobLargerThanTheLimitIsNotSent()
    {
        QFETCH(int, bytes);
        QFETCH(bool, sent);
        LoopbackPrinter kitchen;
        LocalKitchenPrinterService service({.jobBytes = 4096});
        const auto results =
            TestAwait::result(service.printPayloads(Json::array({payload("Kitchen", kitchen.port(), QByteArray(bytes, 'x'))})));
        QCOMPARE(results.at(0).success, sent);
        if (sent) {
            QTRY_COMPARE(kitchen.jobs, QList<QByteArray>{QByteArray(bytes, 'x')});
        } else {
            // The message gives the limit in units of 1024 bytes: 4096 becomes 4 KB.
            QCOMPARE(results.at(0).error, std::optional<QString>("Not printed: the print job is larger than 4 KB."));
        }
    }
    // Printers of the premises are on this machine or a local network; anything else only when
    // the settings list it. Every address a name has must pass.
    void printerAddresses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("printed");
        const QStringList none;
        // For a literal address the host and its one found address are the same text, and nothing
        // is listed, so these rows test the built-in ranges alone.
        const auto row = [&](const char *name, const QString &address, bool printed) {
            QTest::newRow(name) << address << QStringList{address} << none << printed;
        };
        row("loopback", "127.0.0.1", true);
        row("loopback, any of 127/8", "127.255.0.3", true);
        row("10/8", "10.1.2.3", true);
        // A /12 fixes the top four bits of the second number, so the range runs from 172.16 to
        // 172.31. The next three rows hold its last address and the neighbours on either side.
        row("172.16/12, first", "172.16.0.1", true);
        row("172.16/12, last", "172.31.255.255", true);
        row("just below 172.16/12", "172.15.255.255", false);
        row("just above 172.16/12", "172.32.0.1", false);
        row("192.168/16", "192.168.1.40", true);
        row("next to 192.168/16", "192.169.0.1", false);
        row("link-local", "169.254.10.1", true);
        row("public", "8.8.8.8", false);
        // The unspecified address is refused even though connecting to it can reach this machine.
        row("unspecified, reaching this machine", "0.0.0.0", false);
        row("broadcast", "255.255.255.255", false);
        row("multicast", "224.0.0.1", false);
        row("IPv6 loopback", "::1", true);
        row("IPv6 unspecified", "::", false);
        row("fe80::/10", "fe80::1", true);
        // A /10 leaves six bits of the first group free, so fe80 to febf are inside and fec0 in
        // the next row is the first outside.
        row("fe80::/10, last block", "febf::1", true);
        row("site-local is not link-local", "fec0::1", false);
        row("scoped link-local", "fe80::1%lo", true);
        row("fc00::/7", "fc00::1", true);
        // A /7 covers both fc and fd as the leading byte; fe00 is just past it.
        row("fd00::/8 in fc00::/7", "fd12:3456::1", true);
        row("next to fc00::/7", "fe00::1", false);
        row("global IPv6", "2001:db8::1", false);
        // An IPv4 address in its IPv6-mapped form is judged as the IPv4 address inside it, so the
        // mapping neither opens nor closes a range.
        row("mapped private IPv4", "::ffff:10.0.0.5", true);
        row("mapped public IPv4", "::ffff:8.8.8.8", false);
        // One list may mix names and addresses, and blanks around an entry are ignored.
        QTest::newRow("listed address") << "203.0.113.7" << QStringList{"203.0.113.7"}
                                        << QStringList{"printers.example.com", " 203.0.113.7 "} << true;
        QTest::newRow("listed mapped address") << "::ffff:203.0.113.7" << QStringList{"::ffff:203.0.113.7"}
                                               << QStringList{"203.0.113.7"} << true;
        QTest::newRow("in a listed subnet") << "203.0.113.9" << QStringList{"203.0.113.9"}
                                            << QStringList{"203.0.113.0/24"} << true;
        QTest::newRow("outside the listed subnet") << "198.51.100.1" << QStringList{"198.51.100.1"}
                                                   << QStringList{"203.0.113.0/24"} << false;
        QTest::newRow("name on the local network") << "kitchen.lan" << QStringList{"192.168.1.40", "fd00::40"} << none
                                                   << true;
        // One address outside is enough to refuse the name, since a connection might use that one.
        QTest::newRow("name with one address elsewhere") << "kitchen.lan" << QStringList{"192.168.1.40", "8.8.8.8"}
                                                         << none << false;
        // A listed name passes with a public address, so listing a name vouches for wherever it
        // leads.
        QTest::newRow("listed name, any case") << "Printers.Example.com" << QStringList{"8.8.8.8"}
                                               << QStringList{"printers.example.com"} << true;
        QTest::newRow("a listed name lists no other") << "other.example.com" << QStringList{"8.8.8.8"}
                                                      << QStringList{"printers.example.com"} << false;
        // An entry that is an address vouches for that address alone, so a name leading to a
        // different one is refused.
        QTest::newRow("a listed address is no name") << "cafe.example.com" << QStringList{"8.8.4.4"}
                                                     << QStringList{"8.8.8.8"} << false;
    }
    void printerAddresses()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, listed);
        QFETCH(bool, printed);
        QList<QHostAddress> found;
        for (const QString &address : addresses) {
            found << QHostAddress(address);
            // Guards the table itself: a mistyped address would become a null QHostAddress, and
            // the row would then test something else.
            QVERIFY(!found.last().isNull());
        }
        // The addresses are handed in, so the rule is tested without a name lookup or a socket.
        const std::optional<QString> refusal = PrinterHosts(listed).refusal(host, found);
        QCOMPARE(!refusal.has_value(), printed);
        if (refusal) {
            // The message quotes the host as the payload gave it, not the address behind it, so it
            // can be matched with the printer's setup.
            QVERIFY2(refusal->startsWith(QStringLiteral("Not printed: ") + host), qPrintable(*refusal));
            QVERIFY(refusal->endsWith(QStringLiteral(
                "is not on the local network; a printer elsewhere must be listed under printers/allowed_hosts in settings.ini.")));
        }
    }

    // 0.0.0.0 reaches this machine, so a fault would show on the printer here; nothing else
    // leaves it either way. The refusal is the payload's result, and the next payload prints.
    void refusedPrinterIsReportedAndNeverConnected_data()
    {
        QTest::addColumn<QString>("listed"); // the settings file's [printers] group
        QTest::addColumn<bool>("printed");
        QTest::newRow("not listed") << QString() << false;
        // The value is a comma-separated list as typed by hand, with a blank after the comma. The
        // address that matters comes second, so reading just the first entry would fail.
        QTest::newRow("listed with others") << "allowed_hosts=203.0.113.7, 0.0.0.0" << true;
        QTest::newRow("another address listed") << "allowed_hosts=203.0.113.7" << false;
    }
    void refusedPrinterIsReportedAndNeverConnected()
    {
        QFETCH(QString, listed);
        QFETCH(bool, printed);
        QTemporaryDir dir;
        const QString settingsFile = dir.filePath("settings.ini");
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is written as raw text, so the reader is tested on what staff would type and
        // not on what QSettings would write. The first row leaves an empty group.
        file.write("[printers]\n" + listed.toUtf8() + "\n");
        // Closing flushes the text to disk before fromSettingsFile() reads it.
        file.close();
        LoopbackPrinter printer;
        Json refused = payload("Bar", printer.port(), "refused");
        refused["ip"] = "0.0.0.0";
        // Both jobs go to the same printer under different addresses, so a connection made despite
        // the refusal would show in its records.
        const Json payloads = Json::array({refused, payload("Kitchen", printer.port(), "next")});
        LocalKitchenPrinterService service({.hosts = PrinterHosts::fromSettingsFile(settingsFile)});

        const auto results = TestAwait::result(service.printPayloads(payloads));

        QCOMPARE(results.size(), 2u);
        QVERIFY2(results[0].success == printed, qPrintable(results[0].error.value_or(QString())));
        QCOMPARE(results[0].department, "Bar");
        QCOMPARE(results[0].ip, "0.0.0.0");
        if (!printed) {
            QCOMPARE(results[0].error,
                     std::optional<QString>("Not printed: 0.0.0.0 is not on the local network; a printer elsewhere "
                                            "must be listed under printers/allowed_hosts in settings.ini."));
        }
        QVERIFY(results[1].success);
        const QList<QByteArray> jobs = printed ? QList<QByteArray>{"refused", "next"} : QList<QByteArray>{"next"};
        QTRY_COMPARE(printer.jobs, jobs);
        // Three requests go with each printed job: 6 when both print, 3 when the first is refused.
        // A refused printer is thus not even asked for its status.
        QCOMPARE(printer.statusRequests, 3 * int(jobs.size()));
    }

    // A name is looked up, and the address it gave is the one printed to.
    void printerByNameOnThisMachine()
    {
        LoopbackPrinter printer;
        Json named = payload("Kitchen", printer.port(), "ticket");
        // Unlike the address rule's test, this goes through a real lookup, and the result must be
        // on the local network to be printed to.
        named["ip"] = "localhost";
        LocalKitchenPrinterService service;
        const auto results = TestAwait::result(service.printPayloads(Json::array({named})));
        QCOMPARE(results.size(), 1u);
        QVERIFY2(results[0].success, qPrintable(results[0].error.value_or(QString())));
        QTRY_COMPARE(printer.jobs, QList<QByteArray>{"ticket"});
    }
};

// Supplies a main() with a QCoreApplication, whose event handling the sockets need, without
// requiring a display. The .moc include after it is needed because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocalKitchenPrinter)
#include "test_local_kitchen_printer.moc"
