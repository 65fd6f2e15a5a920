// The till killed at random moments while it sells: no acknowledged sale may be lost or booked
// twice, and the local database must stay sound.
//
// A driver process (sale_driver) sells against the built back office through a proxy that loses
// some replies; this test kills it with SIGKILL after a seeded random number of acknowledged
// sales plus a few milliseconds, so kills land in checkouts, SQLite commits and sync pushes, and
// starts it again on the same data folder. In the end the driver delivers the queue with every
// reply passing, and the back office's invoices are compared with the driver's journal.
//
// TALLYVANE_FAULT_SALES (50), TALLYVANE_FAULT_KILLS (10) and TALLYVANE_FAULT_SEED (random,
// printed) set the run; bench/faults runs the long form.

#include "backoffice_process.h"
#include "database_file.h"
#include "fault_run.h"
#include "lossy_proxy.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace std::chrono_literals;

namespace {

int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Sale numbers by what the journal says happened to them.
struct Journal
{
    QSet<int> attempted;
    QSet<int> acknowledged;
};

Journal readJournal(const QString &path)
{
    Journal journal;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().trimmed().split(' ');
            if (words.size() == 2) {
                (words.at(0) == "ack" ? journal.acknowledged : journal.attempted) << words.at(1).toInt();
            }
        }
    }
    return journal;
}

// One run of the driver; its output goes to the test's output, its acknowledgements are counted.
class Driver : public QObject
{
    Q_OBJECT
public:
    explicit Driver(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
            while (m_process.canReadLine()) {
                if (m_process.readLine().startsWith("ack ")) {
                    ++m_acknowledged;
                }
            }
        });
        m_process.start(QStringLiteral(SALE_DRIVER_EXECUTABLE), arguments);
    }

    int acknowledged() const { return m_acknowledged; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // The exit status, or -1 when it did not end in time or crashed.
    int finish(int timeoutMs)
    {
        // Waits with the event loop running: the proxy between the driver and the back office
        // lives in this process.
        const bool ended = QTest::qWaitFor([this] { return !running(); }, timeoutMs);
        if (!ended || m_process.exitStatus() != QProcess::NormalExit) {
            m_process.kill();
            m_process.waitForFinished(10000);
            return -1;
        }
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    int m_acknowledged = 0;
};

} // namespace

class TestCrashRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedTillLosesNoSaleAndBooksNoneTwice()
    {
        const int sales = setting("TALLYVANE_FAULT_SALES", 50);
        const int kills = setting("TALLYVANE_FAULT_KILLS", 10);
        const quint32 seed = FaultRun::seed();
        qInfo("seed %u (TALLYVANE_FAULT_SEED=%u replays the choices), %d sales, %d kills", seed, seed, sales, kills);
        std::mt19937 random(seed);

        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        const qint64 seededInvoices = FaultRun::lastInvoiceId(backoffice.dataDirectory());
        const quint16 backofficePort = QUrl(backoffice.serverUrl()).port();
        // Replies held past the driver's 400 ms limit count as lost, as a 15 s wait would.
        LossyProxy proxy(backofficePort, seed, {.drop = 0.1, .delay = 0.05, .reset = 0.05}, 600ms);
        QVERIFY(proxy.listen());

        QTemporaryDir terminal;
        const QString journalPath = terminal.filePath(QStringLiteral("journal.txt"));
        const QStringList common{QStringLiteral("--api"), proxy.url(QStringLiteral("/api")), QStringLiteral("--login"),
                                 FaultRun::cashierLogin(BackofficeProcess::seed()), QStringLiteral("--data"),
                                 terminal.filePath(QStringLiteral("data")), QStringLiteral("--timeout-ms"),
                                 QStringLiteral("400")};
        const QStringList selling = common + QStringList{QStringLiteral("--journal"), journalPath,
                                                         QStringLiteral("--sales"), QString::number(sales)};

        // Between kills the driver makes on average a quarter of an even share of the sales (it
        // goes on selling until the kill lands, a sale takes a few milliseconds), so that every
        // kill comes before the last sale; the extra delay places the kill anywhere in a sale.
        std::uniform_int_distribution<int> salesBeforeKill(0, std::max(1, sales / std::max(1, 2 * kills)));
        std::uniform_int_distribution<int> extraMilliseconds(0, 4);
        int killsDone = 0;
        while (killsDone < kills) {
            Driver driver(selling);
            const int wanted = salesBeforeKill(random);
            const int extra = extraMilliseconds(random);
            QVERIFY2(QTest::qWaitFor([&] { return driver.acknowledged() >= wanted || !driver.running(); }, 60000),
                     "the driver made no progress");
            if (!driver.running()) {
                QCOMPARE(driver.finish(0), 0);
                break; // every sale is acknowledged already
            }
            QTest::qWait(extra); // the kill's moment is random: any point of what runs next
            driver.kill();
            ++killsDone;
        }

        Driver lastRun(selling);
        QCOMPARE(lastRun.finish(120000), 0);
        proxy.heal();
        Driver drain(common + QStringList{QStringLiteral("--drain")});
        QCOMPARE(drain.finish(120000), 0);
        backoffice.kill();

        const Journal journal = readJournal(journalPath);
        const FaultRun::Booked booked = FaultRun::bookedSales(backoffice.dataDirectory(), seededInvoices);
        int duplicates = 0;
        int unknown = booked.untagged;
        for (auto each = booked.invoicesOfSale.cbegin(); each != booked.invoicesOfSale.cend(); ++each) {
            duplicates += each.value() - 1;
            unknown += journal.attempted.contains(each.key()) ? 0 : 1;
        }
        int lost = 0;
        for (int number : journal.acknowledged) {
            lost += booked.invoicesOfSale.contains(number) ? 0 : 1;
        }
        const int bookedUnacknowledged = static_cast<int>(booked.invoicesOfSale.size()) - static_cast<int>(journal.acknowledged.size()) + lost;
        qInfo("sales acknowledged %lld, attempted %lld, kills %d, invoices %d, duplicates %d, lost %d, "
              "booked without acknowledgement %d, invoices of no sale %d, replies dropped %d "
              "(lost %d, held %d, reset %d, passed %d)",
              journal.acknowledged.size(), journal.attempted.size(), killsDone, booked.invoices, duplicates, lost,
              bookedUnacknowledged, unknown, proxy.counts().lost(), proxy.counts().dropped, proxy.counts().delayed,
              proxy.counts().reset, proxy.counts().passed);

        QCOMPARE(journal.acknowledged.size(), sales);
        QCOMPARE(duplicates, 0);
        QCOMPARE(lost, 0);
        QCOMPARE(unknown, 0);
        const QString tillDatabase = terminal.filePath(QStringLiteral("data/pos_offline.db"));
        QCOMPARE(inspect(tillDatabase, QStringLiteral("PRAGMA integrity_check")).at(0).at(0).toString(), QStringLiteral("ok"));
        QCOMPARE(inspect(tillDatabase, QStringLiteral("SELECT COUNT(*) FROM orders WHERE sync_status = 0")).at(0).at(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCrashRecovery)
#include "test_crash_recovery.moc"
