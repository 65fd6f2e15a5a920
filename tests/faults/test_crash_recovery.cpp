// SPDX-License-Identifier: GPL-3.0-or-later
// The till killed at random moments while it sells or sends to the kitchen: no acknowledged sale
// or send may be lost or booked twice, and the local database must stay sound.
//
// A driver process (till_driver) works against the built back office through a proxy that loses
// some replies; this test kills it with SIGKILL after a seeded random number of acknowledged
// sales or sends plus a few milliseconds, so kills land in checkouts, saves, prints, SQLite
// commits and sync pushes, and starts it again on the same data folder. In the end the driver
// delivers the queue with every reply passing, and the back office's invoices, lines and
// kitchen tickets are compared with the driver's journal.
//
// A third form runs three drivers on one table at once, each holding, sending and changing
// lines, and kills one of them at a time. A fourth does the same with identical lines followed
// by key, while a cashier's terminal in this process settles, splits, merges and transfers the
// table's bill.
//
// TALLYVANE_FAULT_SALES (50), TALLYVANE_FAULT_KILLS (10), TALLYVANE_FAULT_SENDS (20),
// TALLYVANE_FAULT_SEND_KILLS (5), TALLYVANE_FAULT_TABLE_OPS (15 per till),
// TALLYVANE_FAULT_TABLE_KILLS (6), TALLYVANE_FAULT_FOUR_OPS (15 per till),
// TALLYVANE_FAULT_FOUR_KILLS (3), TALLYVANE_FAULT_FOUR_MOVES (4) and TALLYVANE_FAULT_SEED
// (random, printed) set the run; bench/faults runs the long form.

#include "backoffice_process.h"
#include "version_read.h"
#include "core/errors.h"
#include "database_file.h"
#include "fault_run.h"
#include "lossy_proxy.h"
#include "platform/memory_secure_store.h"
#include "screens/floor/queued_orders_state.h"
#include "services/api_service.h"
#include "services/restaurant_order_queue.h"
#include "small_disk.h"
#include "waits.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <functional>
#include <numeric>
#include <random>

using namespace std::chrono_literals;

namespace {

// The head of a ticket whose lines went to a printer before and were never confirmed.
const QString kRepeatMark = QStringLiteral("POSSIBLE REPEAT - check with the kitchen\n");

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
                const QByteArray line = m_process.readLine();
                if (line.startsWith("ack ")) {
                    ++m_acknowledged;
                } else if (!line.startsWith("attempt ")) {
                    std::fputs(line.constData(), stderr); // the till's own diagnostics
                }
            }
        });
        m_process.start(QStringLiteral(TILL_DRIVER_EXECUTABLE), arguments);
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

// What one run of kills left: the driver's journal, the back office's data and the till's.
struct CrashRun
{
    Journal journal;
    int kills = 0;
    LossyProxy::Counts replies;
};

// Something the test does itself while the tills work, once they acknowledged `after`
// operations in all and it is `ready`. `act` is told whether any till still works, and returns
// false when it must be tried again; the interludes left when the tills are done are acted on
// then, ready or not.
struct Interlude
{
    int after = 0;
    std::function<bool()> ready;
    std::function<bool(bool tillsWorking)> act;
};

// What a fourth terminal does to the tills' table while they work.
enum class BillMove { Settle, Split, Merge, Transfer };

// A cashier's terminal in the test's own process, talking to the back office directly.
struct CashierTerminal
{
    CashierTerminal(const QString &apiUrl, const QString &login)
        : api(store, ApiConfig{.builtInBaseUrl = apiUrl + QStringLiteral("/"), .terminalId = QStringLiteral("cashier-terminal")})
        , login(login)
    {
        TestAwait::result(api.waitInit());
        signIn();
    }

    // The tills restarted after kills sign in as the same cashier, and the back office keeps a
    // user's newest tokens only: this terminal signs in again before each move, as its cashier
    // would when asked.
    void signIn()
    {
        const HttpReply reply = TestAwait::result(api.login(login, std::nullopt));
        TestAwait::result(api.saveToken(QString::fromStdString(reply.body.at("token").get<std::string>())));
    }

    MemorySecureStore store;
    ApiService api;
    QString login;
};

class TestCrashRecovery : public QObject
{
    Q_OBJECT

    Json m_seed;
    std::unique_ptr<BackofficeProcess> m_backoffice;
    std::unique_ptr<QTemporaryDir> m_terminal;

    QString tillDatabase() const { return m_terminal->filePath(QStringLiteral("data/pos_offline.db")); }

    // Runs the driver with these further arguments until it acknowledged `count` numbers, killing
    // it `kills` times at seeded moments, then drains its queue with every reply passing.
    static constexpr LossyProxy::Odds LossyNetwork{.drop = 0.1, .delay = 0.05, .reset = 0.05};

    CrashRun killWhileWorking(const QStringList &work, int count, int kills, quint32 seed,
                              LossyProxy::Odds odds = LossyNetwork)
    {
        CrashRun run;
        std::mt19937 random(seed);
        const quint16 backofficePort = QUrl(m_backoffice->serverUrl()).port();
        // Replies held past the driver's 400 ms limit count as lost, as a 15 s wait would.
        LossyProxy proxy(backofficePort, seed, odds, 600ms);
        if (!proxy.listen()) {
            QTest::qFail("the proxy cannot listen", __FILE__, __LINE__);
            return run;
        }
        const QString journalPath = m_terminal->filePath(QStringLiteral("journal.txt"));
        const QStringList common{QStringLiteral("--api"), proxy.url(QStringLiteral("/api")), QStringLiteral("--login"),
                                 FaultRun::cashierLogin(m_seed), QStringLiteral("--data"),
                                 m_terminal->filePath(QStringLiteral("data")), QStringLiteral("--timeout-ms"),
                                 QStringLiteral("400")};
        const QStringList working = common + work
            + QStringList{QStringLiteral("--journal"), journalPath, QStringLiteral("--sales"), QString::number(count)};

        // Between kills the driver does on average a quarter of an even share of the work (it
        // goes on until the kill lands, a sale takes a few milliseconds), so that every kill
        // comes before the last one; the extra delay places the kill anywhere in a sale or send.
        std::uniform_int_distribution<int> doneBeforeKill(0, std::max(1, count / std::max(1, 2 * kills)));
        std::uniform_int_distribution<int> extraMilliseconds(0, 4);
        while (run.kills < kills) {
            Driver driver(working);
            const int wanted = doneBeforeKill(random);
            const int extra = extraMilliseconds(random);
            if (!QTest::qWaitFor([&] { return driver.acknowledged() >= wanted || !driver.running(); }, 60000)) {
                QTest::qFail("the driver made no progress", __FILE__, __LINE__);
                return run;
            }
            if (!driver.running()) {
                if (driver.finish(0) != 0) {
                    QTest::qFail("the driver failed", __FILE__, __LINE__);
                    return run;
                }
                break; // everything is acknowledged already
            }
            QTest::qWait(extra); // the kill's moment is random: any point of what runs next
            driver.kill();
            ++run.kills;
        }

        Driver lastRun(working);
        if (lastRun.finish(120000) != 0) {
            QTest::qFail("the last run of the driver failed", __FILE__, __LINE__);
            return run;
        }
        proxy.heal();
        Driver drain(common + QStringList{QStringLiteral("--drain")});
        if (drain.finish(120000) != 0) {
            QTest::qFail("the queue was not delivered", __FILE__, __LINE__);
            return run;
        }
        run.journal = readJournal(journalPath);
        run.replies = proxy.counts();
        return run;
    }

    // Three tills (A, B and C) work on one table at once through one lossy proxy, each until
    // it acknowledged `count` operations; one of them at a time is killed, `kills` times in all,
    // and the interludes (in the order of their `after`) run as they fall due. Returns each
    // till's journal.
    QHash<QString, Journal> killAmongTills(const QStringList &work, int count, int kills, quint32 seed, CrashRun &run,
                                           const std::vector<Interlude> &interludes = {})
    {
        QHash<QString, Journal> journals;
        std::mt19937 random(seed);
        LossyProxy proxy(QUrl(m_backoffice->serverUrl()).port(), seed, LossyNetwork, 600ms);
        if (!proxy.listen()) {
            QTest::qFail("the proxy cannot listen", __FILE__, __LINE__);
            return journals;
        }
        const QStringList tills{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        const auto common = [&](const QString &till) {
            return QStringList{QStringLiteral("--api"), proxy.url(QStringLiteral("/api")), QStringLiteral("--login"),
                               FaultRun::cashierLogin(m_seed), QStringLiteral("--data"),
                               m_terminal->filePath(till + QStringLiteral("/data")), QStringLiteral("--timeout-ms"),
                               QStringLiteral("400")};
        };
        const auto journalOf = [&](const QString &till) { return m_terminal->filePath(till + QStringLiteral("-journal.txt")); };
        const auto working = [&](const QString &till) {
            return common(till) + work
                + QStringList{QStringLiteral("--till"), till, QStringLiteral("--seed"), QString::number(seed),
                              QStringLiteral("--journal"), journalOf(till), QStringLiteral("--sales"), QString::number(count)};
        };
        std::vector<std::unique_ptr<Driver>> drivers;
        for (const QString &till : tills) {
            drivers.push_back(std::make_unique<Driver>(working(till)));
        }
        const auto acknowledged = [&] {
            int total = 0;
            for (const auto &driver : drivers) {
                total += driver->acknowledged();
            }
            return total;
        };
        const auto anyRunning = [&] {
            return std::any_of(drivers.begin(), drivers.end(), [](const auto &driver) { return driver->running(); });
        };
        int acknowledgedByKilled = 0;
        std::size_t nextInterlude = 0;
        const auto interludeDue = [&] {
            return nextInterlude < interludes.size() && acknowledgedByKilled + acknowledged() >= interludes[nextInterlude].after
                && interludes[nextInterlude].ready();
        };
        // Until `done`, doing the interludes that fall due meanwhile; false when it did not come.
        const auto waitDoingInterludes = [&](const std::function<bool()> &done, int timeoutMs) {
            while (QTest::qWaitFor([&] { return interludeDue() || done(); }, timeoutMs)) {
                if (!interludeDue()) {
                    return true;
                }
                nextInterlude += interludes[nextInterlude].act(true) ? 1 : 0;
            }
            return false;
        };
        std::uniform_int_distribution<int> victimOf(0, int(tills.size()) - 1);
        std::uniform_int_distribution<int> doneBeforeKill(0, std::max(1, int(tills.size()) * count / std::max(1, 2 * kills)));
        std::uniform_int_distribution<int> extraMilliseconds(0, 4);
        while (run.kills < kills) {
            const int victim = victimOf(random);
            const int wanted = acknowledged() + doneBeforeKill(random);
            const int extra = extraMilliseconds(random);
            if (!waitDoingInterludes([&] { return acknowledged() >= wanted || !drivers[victim]->running(); }, 60000)) {
                QTest::qFail("the tills made no progress", __FILE__, __LINE__);
                return journals;
            }
            if (!drivers[victim]->running()) {
                if (drivers[victim]->finish(0) != 0) {
                    QTest::qFail("a till failed", __FILE__, __LINE__);
                    return journals;
                }
                if (!anyRunning()) {
                    break; // every till is done
                }
                continue;
            }
            QTest::qWait(extra); // the kill's moment is random: any point of what runs next
            drivers[victim]->kill();
            ++run.kills;
            acknowledgedByKilled += drivers[victim]->acknowledged();
            drivers[victim] = std::make_unique<Driver>(working(tills.at(victim)));
        }
        if (!waitDoingInterludes([&] { return nextInterlude == interludes.size() || !anyRunning(); }, 240000)) {
            QTest::qFail("the tills made no progress", __FILE__, __LINE__);
            return journals;
        }
        while (nextInterlude < interludes.size()) {
            nextInterlude += interludes[nextInterlude].act(false) ? 1 : 0;
        }
        for (auto &driver : drivers) {
            if (driver->finish(240000) != 0) {
                QTest::qFail("the last run of a till failed", __FILE__, __LINE__);
                return journals;
            }
        }
        proxy.heal();
        // A killed till's claim holds the table's kitchen until it lapses: the queues wait for it.
        const QString database = FaultRun::backofficeDatabase(m_backoffice->dataDirectory());
        if (!QTest::qWaitFor([&] { return liveKitchenClaims(database) == 0; }, TestWaits::BoundMs)) {
            QTest::qFail("a kitchen claim never lapsed", __FILE__, __LINE__);
            return journals;
        }
        for (const QString &till : tills) {
            Driver drain(common(till) + QStringList{QStringLiteral("--drain")});
            if (drain.finish(120000) != 0) {
                QTest::qFail("a till's queue was not delivered", __FILE__, __LINE__);
                return journals;
            }
            journals.insert(till, readJournal(journalOf(till)));
        }
        run.replies = proxy.counts();
        return journals;
    }

    // Tables whose kitchen a terminal holds now.
    static int liveKitchenClaims(const QString &database)
    {
        return inspect(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_tables WHERE kitchen_claim_until > %1")
                                     .arg(QDateTime::currentSecsSinceEpoch()))
            .at(0)
            .at(0)
            .toInt();
    }

    // Units on the table's open bill, in all or on its largest line.
    static int openUnits(const QString &database, qint64 tableId, const char *of = "SUM")
    {
        return inspect(database, QStringLiteral("SELECT COALESCE(%1(invoice_items.quantity), 0) FROM invoice_items "
                                                "JOIN invoices ON invoices.id = invoice_items.invoice_id "
                                                "WHERE invoices.table_id = %2 AND invoices.issued = 0")
                                     .arg(QLatin1String(of))
                                     .arg(tableId))
            .at(0)
            .at(0)
            .toInt();
    }

    // Whether the cashier can move the table's bill now: it has lines, no terminal holds the
    // kitchen, and, for a split while the tills work, a line of more than one unit to take some of.
    bool movable(BillMove move, qint64 tableId, bool tillsWorking) const
    {
        const QString database = FaultRun::backofficeDatabase(m_backoffice->dataDirectory());
        return openUnits(database, tableId) > 0 && liveKitchenClaims(database) == 0
            && (move != BillMove::Split || !tillsWorking || openUnits(database, tableId, "MAX") > 1);
    }

    // The cashier settles the table's bill, splits some units of its largest line to the other
    // table, merges it into the other table (given a drink first) or transfers it there, then
    // settles the other table so that it is free again.
    struct MoveOutcome
    {
        bool moved = false;
        bool refused = false; // a till claimed, saved or emptied the table in between: try again
        bool partOfALine = false; // a split that left some units of the line
        std::optional<QString> failure;
    };
    MoveOutcome moveBill(ApiService &api, BillMove move, qint64 tableId, qint64 otherId, const FaultRun::Dish &drink)
    {
        MoveOutcome outcome;
        const QString database = FaultRun::backofficeDatabase(m_backoffice->dataDirectory());
        const Json settlement = {{"payment_method", "cash"}, {"discount_type", "fixed"}, {"discount_amount", 0}};
        const Json tables = {{"source_table_id", tableId}, {"target_table_id", otherId}};
        try {
            if (move == BillMove::Merge && openUnits(database, otherId) == 0) {
                const Json drinkLine = Json::array({{{"product_id", drink.id}, {"quantity", 1}, {"price", drink.price}, {"note", nullptr}}});
                // As a till does: with the version of the table it read.
                const QByteArray read = TestAwait::result(api.getRestaurantTableDetails(otherId)).etag;
                TestAwait::result(api.saveRestaurantOrder(otherId, drinkLine, std::nullopt, DatabaseHelper::newIdempotencyKey(), read));
            }
            switch (move) {
            case BillMove::Settle:
                TestAwait::result(api.checkoutRestaurantTable(tableId, settlement, versionRead(api, tableId)));
                break;
            case BillMove::Split: {
                const Json cart = TestAwait::result(api.getRestaurantTableDetails(tableId)).body.at("data").at("cart");
                const auto largest = std::max_element(cart.begin(), cart.end(), [](const Json &a, const Json &b) {
                    return a.at("quantity").get<int>() < b.at("quantity").get<int>();
                });
                if (largest == cart.end()) {
                    outcome.refused = true; // emptied since
                    return outcome;
                }
                const int units = largest->at("quantity").get<int>();
                const Json split = {{"target_table_id", otherId},
                                    {"items", Json::array({{{"id", largest->at("invoice_item_id")}, {"quantity", std::max(1, units / 2)}}})}};
                TestAwait::result(api.splitRestaurantBill(tableId, split, versionRead(api, tableId)));
                outcome.partOfALine = units > 1;
                break;
            }
            case BillMove::Merge:
                TestAwait::result(api.mergeRestaurantTables(tables, versionRead(api, tables)));
                break;
            case BillMove::Transfer:
                TestAwait::result(api.transferRestaurantTable(tables, versionRead(api, tables)));
                break;
            }
            outcome.moved = true;
            if (move != BillMove::Settle) {
                TestAwait::result(api.checkoutRestaurantTable(otherId, settlement, versionRead(api, otherId)));
            }
        } catch (const HttpError &error) {
            // As a cashier meets them: another terminal busy with the table, or changing it since
            // it was read; tried again later.
            outcome.refused = !outcome.moved && (error.status() == 409 || error.status() == 412 || error.status() == 422);
            if (!outcome.refused) {
                outcome.failure = QString::fromUtf8(error.what());
            }
        } catch (const std::exception &error) {
            outcome.failure = QString::fromUtf8(error.what());
        }
        return outcome;
    }

    void verifyTillDatabase() { verifyTillDatabase(tillDatabase()); }

    static void verifyTillDatabase(const QString &path)
    {
        QCOMPARE(inspect(path, QStringLiteral("PRAGMA integrity_check")).at(0).at(0).toString(), QStringLiteral("ok"));
        QCOMPARE(inspect(path, QStringLiteral("SELECT COUNT(*) FROM orders WHERE sync_status = 0")).at(0).at(0).toInt(), 0);
        QCOMPARE(inspect(path, QStringLiteral("SELECT COUNT(*) FROM pending_restaurant_orders WHERE sync_status = 0")).at(0).at(0).toInt(), 0);
    }

    static QString replyFigures(const LossyProxy::Counts &counts)
    {
        return QStringLiteral("replies dropped %1 (lost %2, held %3, reset %4, passed %5)")
            .arg(counts.lost())
            .arg(counts.dropped)
            .arg(counts.delayed)
            .arg(counts.reset)
            .arg(counts.passed);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_seed = BackofficeProcess::seed();
        QVERIFY(m_seed.is_object());
    }

    void init()
    {
        m_backoffice = std::make_unique<BackofficeProcess>();
        // A killed till's claim on a table's kitchen lapses within the drain.
        QVERIFY(m_backoffice->start({QStringLiteral("--kitchen-claim-seconds"), QStringLiteral("2")}));
        QVERIFY(m_backoffice->openShift());
        m_terminal = std::make_unique<QTemporaryDir>();
    }

    void cleanup()
    {
        m_backoffice.reset();
        m_terminal.reset();
    }

    // Against a back office that ignores Idempotency-Key (behind a network that loses nothing),
    // a sale in flight when the till is killed may be booked again by the replay: at most one
    // sale per kill, since each is marked delivered as soon as its reply comes.
    void killedTillLosesNoSaleAndBooksNoneTwice_data()
    {
        QTest::addColumn<bool>("keysIgnored");
        QTest::newRow("back office honouring Idempotency-Key") << false;
        QTest::newRow("back office ignoring Idempotency-Key") << true;
    }
    void killedTillLosesNoSaleAndBooksNoneTwice()
    {
        QFETCH(bool, keysIgnored);
        if (keysIgnored) {
            // A back office of its own: its port, once let go, could be taken by a test beside it.
            m_backoffice = std::make_unique<BackofficeProcess>();
            QVERIFY(m_backoffice->start({QStringLiteral("--ignore-idempotency-keys")}));
            QVERIFY(m_backoffice->openShift());
        }
        const int sales = setting("TALLYVANE_FAULT_SALES", 50);
        const int kills = setting("TALLYVANE_FAULT_KILLS", 10);
        const quint32 seed = FaultRun::seed();
        qInfo("seed %u (TALLYVANE_FAULT_SEED=%u replays the choices), %d sales, %d kills", seed, seed, sales, kills);
        const qint64 seededInvoices = FaultRun::lastInvoiceId(m_backoffice->dataDirectory());

        // Without keys a lost reply books its sale again as surely as a kill: only kills here.
        const CrashRun run = killWhileWorking({}, sales, kills, seed, keysIgnored ? LossyProxy::Odds{} : LossyNetwork);
        if (QTest::currentTestFailed()) {
            return;
        }
        m_backoffice->kill();

        const FaultRun::Booked booked = FaultRun::bookedSales(m_backoffice->dataDirectory(), seededInvoices);
        int duplicates = 0;
        int unknown = booked.untagged;
        for (auto each = booked.invoicesOfSale.cbegin(); each != booked.invoicesOfSale.cend(); ++each) {
            duplicates += each.value() - 1;
            unknown += run.journal.attempted.contains(each.key()) ? 0 : 1;
        }
        int lost = 0;
        for (int number : run.journal.acknowledged) {
            lost += booked.invoicesOfSale.contains(number) ? 0 : 1;
        }
        const int bookedUnacknowledged = static_cast<int>(booked.invoicesOfSale.size()) - static_cast<int>(run.journal.acknowledged.size()) + lost;
        qInfo("sales acknowledged %lld, attempted %lld, kills %d, invoices %d, duplicates %d, lost %d, "
              "booked without acknowledgement %d, invoices of no sale %d, %s",
              run.journal.acknowledged.size(), run.journal.attempted.size(), run.kills, booked.invoices, duplicates, lost,
              bookedUnacknowledged, unknown, qPrintable(replyFigures(run.replies)));

        QCOMPARE(run.journal.acknowledged.size(), sales);
        if (keysIgnored) {
            QVERIFY2(duplicates <= run.kills, qPrintable(QStringLiteral("%1 duplicates from %2 kills").arg(duplicates).arg(run.kills)));
        } else {
            QCOMPARE(duplicates, 0);
        }
        QCOMPARE(lost, 0);
        QCOMPARE(unknown, 0);
        verifyTillDatabase();
    }

    // The till's disk fills up while it sells behind a lossy network: a sale it can store
    // neither on the server nor locally is refused (the driver stops there), and once there is
    // room again every acknowledged sale is booked, none twice.
    void fullDiskLosesNoAcknowledgedSale()
    {
        SmallDisk disk(m_terminal->filePath(QStringLiteral("data")), 2048);
        if (!disk.mounted()) {
            QSKIP(qPrintable(SmallDisk::whyNot()));
        }
        const int sales = setting("TALLYVANE_FAULT_SALES", 50);
        const quint32 seed = FaultRun::seed();
        qInfo("seed %u (TALLYVANE_FAULT_SEED=%u replays the choices), %d sales", seed, seed, sales);
        const qint64 seededInvoices = FaultRun::lastInvoiceId(m_backoffice->dataDirectory());
        LossyProxy proxy(QUrl(m_backoffice->serverUrl()).port(), seed, LossyNetwork, 600ms);
        QVERIFY(proxy.listen());
        const QString journalPath = m_terminal->filePath(QStringLiteral("journal.txt"));
        const QStringList common{QStringLiteral("--api"), proxy.url(QStringLiteral("/api")), QStringLiteral("--login"),
                                 FaultRun::cashierLogin(m_seed), QStringLiteral("--data"),
                                 m_terminal->filePath(QStringLiteral("data")), QStringLiteral("--timeout-ms"),
                                 QStringLiteral("400")};
        const QStringList working =
            common + QStringList{QStringLiteral("--journal"), journalPath, QStringLiteral("--sales"), QString::number(sales)};

        {
            Driver filling(working);
            QVERIFY(QTest::qWaitFor([&] { return filling.acknowledged() >= sales / 3 || !filling.running(); }, 60000));
            QVERIFY(disk.fill());
            // Stops at the first sale it cannot keep, or ends having sold them all.
            QVERIFY(filling.finish(120000) >= 0);
        }
        disk.makeRoom();
        Driver rest(working);
        QCOMPARE(rest.finish(120000), 0);
        proxy.heal();
        Driver drain(common + QStringList{QStringLiteral("--drain")});
        QCOMPARE(drain.finish(120000), 0);
        m_backoffice->kill();

        const Journal journal = readJournal(journalPath);
        const FaultRun::Booked booked = FaultRun::bookedSales(m_backoffice->dataDirectory(), seededInvoices);
        QCOMPARE(journal.acknowledged.size(), sales);
        for (int number : journal.acknowledged) {
            QVERIFY2(booked.invoicesOfSale.value(number) == 1,
                     qPrintable(QStringLiteral("sale %1 booked %2 times").arg(number).arg(booked.invoicesOfSale.value(number))));
        }
        verifyTillDatabase();
    }

    // Each acknowledged send is one sent line on the table's bill and one line on a kitchen
    // ticket, and on more only under the repeat mark (a print whose confirmation never came);
    // a send killed before its acknowledgement is at most one line.
    void killedTillSendsEachKitchenLineOnce()
    {
        const int sends = setting("TALLYVANE_FAULT_SENDS", 20);
        const int kills = setting("TALLYVANE_FAULT_SEND_KILLS", 5);
        const quint32 seed = FaultRun::seed();
        qInfo("seed %u (TALLYVANE_FAULT_SEED=%u replays the choices), %d kitchen sends, %d kills", seed, seed, sends, kills);
        const FaultRun::Dish dish = FaultRun::firstProductOf(m_seed, QStringLiteral("Kitchen"));
        const QString database = FaultRun::backofficeDatabase(m_backoffice->dataDirectory());
        const auto tables = inspect(database, QStringLiteral("SELECT id FROM restaurant_tables WHERE status = 'available' ORDER BY id LIMIT 1"));
        QVERIFY(dish.id != 0 && !tables.empty());
        const qint64 tableId = tables.at(0).at(0).toLongLong();

        const CrashRun run = killWhileWorking({QStringLiteral("--table"), QString::number(tableId), QStringLiteral("--dish"),
                                               QString::number(dish.id)},
                                              sends, kills, seed);
        if (QTest::currentTestFailed()) {
            return;
        }

        static const QRegularExpression tag(QStringLiteral("^K(\\d+)$"));
        QHash<int, int> linesOfSend;
        QHash<int, int> sentLinesOfSend;
        int unknown = 0;
        for (const QVariantList &row : inspect(database, QStringLiteral(
                 "SELECT invoice_items.note, invoice_items.sent FROM invoice_items "
                 "JOIN invoices ON invoices.id = invoice_items.invoice_id WHERE invoices.table_id = %1").arg(tableId))) {
            const auto match = tag.match(row.at(0).toString());
            const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
            if (!run.journal.attempted.contains(number)) {
                ++unknown;
                continue;
            }
            ++linesOfSend[number];
            sentLinesOfSend[number] += row.at(1).toInt();
        }
        // A ticket is written once its printer has read to the end of the connection.
        static const QRegularExpression ticketLine(QStringLiteral("Note: K(\\d+)\\b"));
        QHash<int, int> ticketsOfSend;
        // A line whose print was never confirmed may print again, but only under the mark.
        QHash<int, int> markedRepeatsOfSend;
        const auto countTickets = [&] {
            ticketsOfSend.clear();
            markedRepeatsOfSend.clear();
            const QDir printed = m_backoffice->printedDirectory();
            for (const QString &name : printed.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
                QFile file(printed.filePath(name));
                if (file.open(QIODevice::ReadOnly)) {
                    const QString text = QString::fromUtf8(file.readAll());
                    QHash<int, int> &counted = text.startsWith(kRepeatMark) ? markedRepeatsOfSend : ticketsOfSend;
                    for (const auto &match : ticketLine.globalMatch(text)) {
                        ++counted[match.captured(1).toInt()];
                    }
                }
            }
            return std::all_of(run.journal.acknowledged.begin(), run.journal.acknowledged.end(), [&](int number) {
                return ticketsOfSend.value(number) + markedRepeatsOfSend.value(number) > 0;
            });
        };
        static_cast<void>(QTest::qWaitFor(countTickets, TestWaits::BoundMs)); // what is missing is counted below
        m_backoffice->kill();

        int duplicateLines = 0;
        int lostLines = 0;
        int unsentLines = 0;
        int duplicateTickets = 0;
        int missingTickets = 0;
        int unacknowledgedReprints = 0;
        QStringList twice; // which sends, for the replay of a failed seed
        for (int number : run.journal.attempted) {
            const bool acknowledged = run.journal.acknowledged.contains(number);
            if (linesOfSend.value(number) > 1 || ticketsOfSend.value(number) > 1) {
                twice << QStringLiteral("%1%2: %3 lines, %4 tickets")
                             .arg(FaultRun::sendTag(number), acknowledged ? QString() : QStringLiteral(" (killed)"))
                             .arg(linesOfSend.value(number))
                             .arg(ticketsOfSend.value(number));
            }
            duplicateLines += std::max(0, linesOfSend.value(number) - 1);
            if (acknowledged) {
                lostLines += linesOfSend.value(number) == 0 ? 1 : 0;
                unsentLines += linesOfSend.value(number) - sentLinesOfSend.value(number);
                missingTickets += ticketsOfSend.value(number) + markedRepeatsOfSend.value(number) == 0 ? 1 : 0;
                duplicateTickets += std::max(0, ticketsOfSend.value(number) - 1);
            } else {
                // Killed between its print and the server's confirmation, a send prints again.
                unacknowledgedReprints += std::max(0, ticketsOfSend.value(number) - 1);
            }
        }
        qInfo("kitchen sends acknowledged %lld, attempted %lld, kills %d, duplicate lines %d, lost lines %d, "
              "acknowledged lines unsent %d, tickets missing %d, tickets twice %d, reprints of killed sends %d, "
              "repeats under the mark %d, lines of no send %d, %s",
              run.journal.acknowledged.size(), run.journal.attempted.size(), run.kills, duplicateLines, lostLines,
              unsentLines, missingTickets, duplicateTickets, unacknowledgedReprints,
              std::accumulate(markedRepeatsOfSend.begin(), markedRepeatsOfSend.end(), 0), unknown,
              qPrintable(replyFigures(run.replies)));
        if (!twice.isEmpty()) {
            qInfo("more than once: %s", qPrintable(twice.join(QStringLiteral("; "))));
        }

        QCOMPARE(run.journal.acknowledged.size(), sends);
        QCOMPARE(duplicateLines, 0);
        QCOMPARE(lostLines, 0);
        QCOMPARE(unsentLines, 0);
        QCOMPARE(missingTickets, 0);
        QCOMPARE(duplicateTickets, 0);
        QCOMPARE(unknown, 0);
        verifyTillDatabase();
    }

    // Every acknowledged operation's line is on the table, with no more units than it was given
    // (one, and one for each edit of it; an edit of a line the kitchen had adds a line of the
    // extra unit). Fewer only when an edit was made on a screen that did not show an earlier,
    // still queued edit of the same line: the later save wins, and that is counted. Every sent
    // line is on one ticket, unless the first came from a send killed before it was confirmed;
    // tickets under the repeat mark come on top.
    void threeTillsOnOneTableLoseNoLineAndPrintNoneTwice()
    {
        const int operations = setting("TALLYVANE_FAULT_TABLE_OPS", 15);
        const int kills = setting("TALLYVANE_FAULT_TABLE_KILLS", 6);
        const quint32 seed = FaultRun::seed();
        qInfo("seed %u (TALLYVANE_FAULT_SEED=%u replays the choices), 3 tills, %d operations each, %d kills", seed, seed,
              operations, kills);
        const FaultRun::Dish dish = FaultRun::firstProductOf(m_seed, QStringLiteral("Kitchen"));
        const QString database = FaultRun::backofficeDatabase(m_backoffice->dataDirectory());
        const auto tables = inspect(database, QStringLiteral("SELECT id FROM restaurant_tables WHERE status = 'available' ORDER BY id LIMIT 1"));
        QVERIFY(dish.id != 0 && !tables.empty());
        const qint64 tableId = tables.at(0).at(0).toLongLong();

        CrashRun run;
        const QHash<QString, Journal> journals = killAmongTills(
            {QStringLiteral("--table"), QString::number(tableId), QStringLiteral("--dish"), QString::number(dish.id)},
            operations, kills, seed, run);
        if (QTest::currentTestFailed()) {
            return;
        }
        QSet<QString> attempted;
        QSet<QString> acknowledged;
        QSet<QString> killedSends; // sends that were never acknowledged
        QHash<QString, FaultRun::TableOperation> operationOf;
        for (auto till = journals.cbegin(); till != journals.cend(); ++till) {
            for (int number : till.value().attempted) {
                const QString tag = FaultRun::tillTag(till.key(), number);
                attempted << tag;
                operationOf.insert(tag, FaultRun::tableOperation(seed, number));
                if (till.value().acknowledged.contains(number)) {
                    acknowledged << tag;
                } else if (operationOf.value(tag) == FaultRun::TableOperation::Send) {
                    killedSends << tag;
                }
            }
        }
        // The units each line should have: one, and one more for each edit of it that was
        // acknowledged, perhaps for one that was not.
        QHash<QString, int> ackedEdits;
        QHash<QString, int> killedEdits;
        for (auto till = journals.cbegin(); till != journals.cend(); ++till) {
            QFile journal(m_terminal->filePath(till.key() + QStringLiteral("-journal.txt")));
            QVERIFY(journal.open(QIODevice::ReadOnly));
            while (!journal.atEnd()) {
                const QList<QByteArray> words = journal.readLine().trimmed().split(' ');
                if (words.size() == 3 && words.at(0) == "target") {
                    const bool acked = till.value().acknowledged.contains(words.at(1).toInt());
                    ++(acked ? ackedEdits : killedEdits)[QString::fromUtf8(words.at(2))];
                }
            }
        }

        static const QRegularExpression tagged(QStringLiteral("^([ABC]\\d+)$"));
        QHash<QString, int> unitsOf;
        QHash<QString, int> sentLinesOf;
        int unknown = 0;
        for (const QVariantList &row : inspect(database, QStringLiteral(
                 "SELECT invoice_items.note, invoice_items.sent, invoice_items.quantity FROM invoice_items "
                 "JOIN invoices ON invoices.id = invoice_items.invoice_id WHERE invoices.table_id = %1").arg(tableId))) {
            const auto match = tagged.match(row.at(0).toString());
            if (!match.hasMatch() || !attempted.contains(match.captured(1))) {
                ++unknown;
                continue;
            }
            unitsOf[match.captured(1)] += row.at(2).toInt();
            sentLinesOf[match.captured(1)] += row.at(1).toInt();
        }
        static const QRegularExpression ticketNote(QStringLiteral("Note: ([ABC]\\d+)\\b"));
        QList<QStringList> tickets; // the notes on each ticket
        QList<QStringList> markedTickets; // the same, of the tickets under the repeat mark
        const auto linesOn = [](const QList<QStringList> &printed, const QString &tag) {
            return std::accumulate(printed.begin(), printed.end(), 0,
                                   [&](int sum, const QStringList &t) { return sum + int(t.count(tag)); });
        };
        const auto readTickets = [&] {
            tickets.clear();
            markedTickets.clear();
            const QDir printed = m_backoffice->printedDirectory();
            for (const QString &name : printed.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
                QFile file(printed.filePath(name));
                QStringList notes;
                bool marked = false;
                if (file.open(QIODevice::ReadOnly)) {
                    const QString text = QString::fromUtf8(file.readAll());
                    marked = text.startsWith(kRepeatMark);
                    for (const auto &match : ticketNote.globalMatch(text)) {
                        notes << match.captured(1);
                    }
                }
                (marked ? markedTickets : tickets) << notes;
            }
            // Done once every sent line is on a ticket.
            return std::all_of(sentLinesOf.keyBegin(), sentLinesOf.keyEnd(), [&](const QString &tag) {
                return linesOn(tickets, tag) + linesOn(markedTickets, tag) >= sentLinesOf.value(tag);
            });
        };
        static_cast<void>(QTest::qWaitFor(readTickets, TestWaits::BoundMs)); // what is missing is counted below
        m_backoffice->kill();

        int duplicateUnits = 0;
        int lostLines = 0;
        int overriddenEdits = 0;
        int unsentSends = 0;
        int missingTickets = 0;
        int printedTwice = 0;
        int reprintsAfterKills = 0;
        QStringList wrong; // for the replay of a failed seed
        static const char *const kinds[] = {"hold", "send", "edit and hold"};
        for (const QString &tag : attempted) {
            const int units = unitsOf.value(tag);
            const int fewest = acknowledged.contains(tag) ? 1 : 0;
            const int most = units > 0 ? 1 + ackedEdits.value(tag) + killedEdits.value(tag) : 0;
            int printedLines = 0;
            // A send killed between its print and its confirmation leaves its lines to be printed again.
            bool excused = false;
            for (const QStringList &ticket : tickets) {
                if (ticket.contains(tag)) {
                    printedLines += int(ticket.count(tag));
                    excused = excused || std::any_of(ticket.begin(), ticket.end(),
                                                     [&](const QString &other) { return killedSends.contains(other); });
                }
            }
            const int sentLines = sentLinesOf.value(tag);
            duplicateUnits += std::max(0, units - most);
            lostLines += std::max(0, fewest - units);
            if (units > 0) {
                overriddenEdits += std::max(0, 1 + ackedEdits.value(tag) - units);
            }
            if (acknowledged.contains(tag) && operationOf.value(tag) == FaultRun::TableOperation::Send && sentLines == 0) {
                ++unsentSends;
            }
            const int markedLines = linesOn(markedTickets, tag);
            missingTickets += std::max(0, sentLines - printedLines - markedLines);
            (excused ? reprintsAfterKills : printedTwice) += std::max(0, printedLines - sentLines);
            if (units < fewest || units > most || printedLines + markedLines < sentLines
                || (printedLines > sentLines && !excused)) {
                wrong << QStringLiteral("%1 (%2%3): %4 units (%5 to %6), %7 sent lines, printed %8 times")
                             .arg(tag, QLatin1String(kinds[int(operationOf.value(tag))]),
                                  acknowledged.contains(tag) ? QString() : QStringLiteral(", killed"))
                             .arg(units)
                             .arg(fewest)
                             .arg(most)
                             .arg(sentLines)
                             .arg(printedLines);
            }
        }
        qInfo("table operations acknowledged %lld, attempted %lld, kills %d, units twice %d, lines lost %d, "
              "edits a later save won over %d, acknowledged sends unsent %d, tickets missing %d, lines printed twice %d, "
              "reprints after killed sends %d, lines of no operation %d, %s",
              acknowledged.size(), attempted.size(), run.kills, duplicateUnits, lostLines, overriddenEdits, unsentSends,
              missingTickets, printedTwice, reprintsAfterKills, unknown, qPrintable(replyFigures(run.replies)));
        if (!wrong.isEmpty()) {
            qInfo("wrong: %s", qPrintable(wrong.join(QStringLiteral("; "))));
        }

        QCOMPARE(acknowledged.size(), 3 * operations);
        QCOMPARE(duplicateUnits, 0);
        QCOMPARE(lostLines, 0);
        QCOMPARE(unsentSends, 0);
        QCOMPARE(missingTickets, 0);
        QCOMPARE(printedTwice, 0);
        QCOMPARE(unknown, 0);
        for (const QString &till : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            verifyTillDatabase(m_terminal->filePath(till + QStringLiteral("/data/pos_offline.db")));
        }
    }

    // Three tills add identical lines (one dish, one comment) to one table, following their own
    // by key, while a fourth terminal settles, splits, merges and transfers the table's bill.
    // Every unit a till acknowledged is on exactly one bill or in a refused order it lists (one
    // of a killed operation may be either, or lost with the till); no line is on two bills and
    // no refused unit on a bill too; every sent unit is printed, once unmarked at most, any
    // repeat under the mark. The kitchen claim lasts as long as in real use.
    void fourTerminalsKeepEveryUnitOnOneBill()
    {
        const int operations = setting("TALLYVANE_FAULT_FOUR_OPS", 15);
        const int kills = setting("TALLYVANE_FAULT_FOUR_KILLS", 3);
        const int moves = setting("TALLYVANE_FAULT_FOUR_MOVES", 4);
        const quint32 seed = FaultRun::seed();
        qInfo("seed %u (TALLYVANE_FAULT_SEED=%u replays the choices), 3 tills, %d operations each, %d kills, "
              "%d moves by a fourth terminal",
              seed, seed, operations, kills, moves);
        m_backoffice = std::make_unique<BackofficeProcess>();
        QVERIFY(m_backoffice->start());
        QVERIFY(m_backoffice->openShift());
        const FaultRun::Dish dish = FaultRun::firstProductOf(m_seed, QStringLiteral("Kitchen"));
        const FaultRun::Dish drink = FaultRun::firstProductOf(m_seed, QStringLiteral("Drinks"));
        const QString database = FaultRun::backofficeDatabase(m_backoffice->dataDirectory());
        const auto tables = inspect(database, QStringLiteral("SELECT id FROM restaurant_tables WHERE status = 'available' ORDER BY id LIMIT 4"));
        QVERIFY(dish.id != 0 && drink.id != 0 && tables.size() == 4);
        const qint64 tableId = tables.at(0).at(0).toLongLong();
        QList<qint64> others;
        for (qsizetype i = 1; i < tables.size(); ++i) {
            others << tables.at(i).at(0).toLongLong();
        }
        const qint64 seededInvoices = FaultRun::lastInvoiceId(m_backoffice->dataDirectory());
        const QString comment = QStringLiteral("kurang manis");
        CashierTerminal cashier(m_backoffice->apiUrl(), FaultRun::cashierLogin(m_seed));

        // Each kind in turn, in a seeded order, spread over the first three quarters of the run: a
        // move waits while a till holds the kitchen, and the tills should still work after it.
        std::mt19937 random(seed ^ 0x5bd1e995u);
        std::vector<BillMove> plan;
        while (int(plan.size()) < moves) {
            std::array kinds{BillMove::Settle, BillMove::Split, BillMove::Merge, BillMove::Transfer};
            std::shuffle(kinds.begin(), kinds.end(), random);
            plan.insert(plan.end(), kinds.begin(), kinds.begin() + std::min<int>(int(kinds.size()), moves - int(plan.size())));
        }
        static const char *const moveNames[] = {"settled", "split", "merged", "transferred"};
        QHash<BillMove, int> movesDone;
        int partSplits = 0;
        int movesSkipped = 0; // left when the tills were done, on an empty table
        QStringList moveFailures;
        std::vector<Interlude> interludes;
        for (int i = 0; i < moves; ++i) {
            const auto act = [&, i](bool tillsWorking) {
                cashier.signIn();
                MoveOutcome outcome;
                if (tillsWorking) {
                    outcome = moveBill(cashier.api, plan[i], tableId, others.at(i % others.size()), drink);
                } else {
                    // The tills are done: once a killed till's claim lapsed, whatever they left.
                    const QString claims = FaultRun::backofficeDatabase(m_backoffice->dataDirectory());
                    static_cast<void>(QTest::qWaitFor([&] { return liveKitchenClaims(claims) == 0; }, TestWaits::BoundMs));
                    for (int attempt = 0; attempt < 20 && (attempt == 0 || outcome.refused); ++attempt) {
                        if (!movable(plan[i], tableId, false)) {
                            outcome = {};
                            break;
                        }
                        outcome = moveBill(cashier.api, plan[i], tableId, others.at(i % others.size()), drink);
                    }
                }
                if (outcome.refused && tillsWorking) {
                    return false;
                }
                if (outcome.failure || outcome.refused) {
                    moveFailures << QStringLiteral("%1: %2").arg(QLatin1String(moveNames[int(plan[i])]),
                                                                 outcome.failure.value_or(QStringLiteral("refused each time")));
                } else if (!outcome.moved) {
                    ++movesSkipped;
                } else {
                    ++movesDone[plan[i]];
                    partSplits += plan[i] == BillMove::Split && outcome.partOfALine ? 1 : 0;
                }
                return true;
            };
            interludes.push_back({.after = (i + 1) * 3 * 3 * operations / (4 * (moves + 1)),
                                  .ready = [this, &plan, i, tableId] { return movable(plan[i], tableId, true); },
                                  .act = act});
        }

        CrashRun run;
        const QHash<QString, Journal> journals = killAmongTills(
            {QStringLiteral("--table"), QString::number(tableId), QStringLiteral("--dish"), QString::number(dish.id),
             QStringLiteral("--comment"), comment},
            operations, kills, seed, run, interludes);
        if (QTest::currentTestFailed()) {
            return;
        }

        // The units each till acknowledged, and those of operations killed before their end, by
        // the keys the journals name.
        int acknowledgedUnits = 0;
        int killedUnits = 0;
        int acknowledgedOperations = 0;
        QSet<QString> acknowledgedKeys;
        // Per key, for the replay of a failed seed: units acknowledged, of killed operations,
        // refused, billed.
        QHash<QString, std::array<int, 4>> unitsOfKey;
        for (auto till = journals.cbegin(); till != journals.cend(); ++till) {
            acknowledgedOperations += int(till.value().acknowledged.size());
            QFile journal(m_terminal->filePath(till.key() + QStringLiteral("-journal.txt")));
            QVERIFY(journal.open(QIODevice::ReadOnly));
            while (!journal.atEnd()) {
                const QList<QByteArray> words = journal.readLine().trimmed().split(' ');
                if (words.size() != 3 || (words.at(0) != "key" && words.at(0) != "target")) {
                    continue;
                }
                const bool acknowledged = till.value().acknowledged.contains(words.at(1).toInt());
                ++(acknowledged ? acknowledgedUnits : killedUnits);
                ++unitsOfKey[QString::fromUtf8(words.at(2))][acknowledged ? 0 : 1];
                if (acknowledged && words.at(0) == "key") {
                    acknowledgedKeys << QString::fromUtf8(words.at(2));
                }
            }
        }

        // The refused orders each till keeps, and how it lists them.
        int refusedRows = 0;
        int refusedUnits = 0;
        int otherRefusals = 0;
        int unreadableRows = 0;
        QSet<QString> refusedNewKeys; // lines a refused order would add anew
        QHash<QString, int> refusedOrdersOfKey;
        for (const QString &till : journals.keys()) {
            DatabaseHelper tillDatabase(m_terminal->filePath(till + QStringLiteral("/data")));
            RestaurantOrderQueue queue(tillDatabase);
            int refusedHere = 0;
            for (const QueuedTableOrder &order : TestAwait::result(queue.refused())) {
                if (!order.billChanged) {
                    ++otherRefusals;
                    continue;
                }
                ++refusedHere;
                QSet<QString> loaded;
                for (const WaiterCartItem &line : order.save.loaded) {
                    loaded << line.lineUuid;
                }
                for (const WaiterCartItem &unit : RestaurantOrderQueue::unitsToAdd(order)) {
                    if (unit.productId == dish.id) {
                        refusedUnits += unit.quantity;
                        unitsOfKey[unit.lineUuid][2] += unit.quantity;
                    }
                    ++refusedOrdersOfKey[unit.lineUuid];
                    if (!loaded.contains(unit.lineUuid)) {
                        refusedNewKeys << unit.lineUuid;
                    }
                }
            }
            QueuedOrdersState listed(queue, nullptr, [](qint64) { return QString(); });
            TestAwait::result(listed.reloadTask());
            int listedRefused = 0;
            for (const QueuedOrderRow &row : listed.orders()->rows()) {
                if (row.billChanged) {
                    ++listedRefused;
                    unreadableRows += row.addable && !row.linesText.contains(dish.name) ? 1 : 0;
                }
            }
            unreadableRows += std::max(0, refusedHere - listedRefused);
            refusedRows += refusedHere;
        }

        // The bills of the table and the tables it was moved to: issued or open.
        const QString tableList = QStringLiteral("%1, %2").arg(tableId).arg(
            std::accumulate(others.begin() + 1, others.end(), QString::number(others.front()),
                            [](const QString &list, qint64 id) { return list + QStringLiteral(", ") + QString::number(id); }));
        const QString billLines = QStringLiteral("FROM invoice_items JOIN invoices ON invoices.id = invoice_items.invoice_id "
                                                 "WHERE invoices.id > %1 AND invoices.table_id IN (%2) AND invoice_items.product_id = %3")
                                      .arg(seededInvoices)
                                      .arg(tableList)
                                      .arg(dish.id);
        const auto figure = [&](const QString &select) { return inspect(database, select + QLatin1Char(' ') + billLines).at(0).at(0).toInt(); };
        const int billedUnits = figure(QStringLiteral("SELECT COALESCE(SUM(invoice_items.quantity), 0)"));
        const int sentUnits = figure(QStringLiteral("SELECT COALESCE(SUM(invoice_items.quantity * invoice_items.sent), 0)"));
        const int keysOnTwoBills = inspect(database, QStringLiteral("SELECT COUNT(*) FROM (SELECT line_uuid FROM invoice_items "
                                                                    "WHERE line_uuid IS NOT NULL GROUP BY line_uuid "
                                                                    "HAVING COUNT(DISTINCT invoice_id) > 1)"))
                                       .at(0)
                                       .at(0)
                                       .toInt();
        QSet<QString> billedKeys;
        for (const QVariantList &row : inspect(database, QStringLiteral("SELECT invoice_items.line_uuid, invoice_items.quantity ") + billLines)) {
            billedKeys << row.at(0).toString();
            unitsOfKey[row.at(0).toString()][3] += row.at(1).toInt();
        }
        const int refusedAndBilled = int(QSet<QString>(refusedNewKeys).intersect(billedKeys).size());
        QStringList linesLost;
        for (const QString &key : acknowledgedKeys) {
            if (!billedKeys.contains(key) && !refusedNewKeys.contains(key)) {
                linesLost << key;
            }
        }

        // Units of the dish on each ticket, unmarked or under the repeat mark.
        static const QRegularExpression ticketLine(QStringLiteral("(\\d+) x %1").arg(QRegularExpression::escape(dish.name)));
        int printedUnits = 0;
        int markedUnits = 0;
        const auto readTickets = [&] {
            printedUnits = 0;
            markedUnits = 0;
            const QDir printed = m_backoffice->printedDirectory();
            for (const QString &name : printed.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
                QFile file(printed.filePath(name));
                if (file.open(QIODevice::ReadOnly)) {
                    const QString text = QString::fromUtf8(file.readAll());
                    int &counted = text.startsWith(kRepeatMark) ? markedUnits : printedUnits;
                    for (const auto &match : ticketLine.globalMatch(text)) {
                        counted += match.captured(1).toInt();
                    }
                }
            }
            return printedUnits + markedUnits >= sentUnits;
        };
        static_cast<void>(QTest::qWaitFor(readTickets, TestWaits::BoundMs)); // what is missing is counted below
        m_backoffice->kill();

        const int unitsLost = std::max(0, acknowledgedUnits - billedUnits - refusedUnits);
        // A till's line never has more units billed and refused than the till gave it (a split or
        // an edit of a sent line puts units on a line of a new key, counted in the sum only).
        int unitsOfKeysTwice = 0;
        // Of those, on lines that more than one refused order names, or that one names as new
        // although they are billed: handed over again after an order took them.
        int unitsRefusedAgain = 0;
        QStringList keysTwice;
        for (auto key = unitsOfKey.cbegin(); key != unitsOfKey.cend(); ++key) {
            const auto &[acked, killed, refused, billed] = key.value();
            const int over = acked + killed > 0 ? std::max(0, billed + refused - acked - killed) : 0;
            unitsOfKeysTwice += over;
            const bool handedOverAgain = refusedOrdersOfKey.value(key.key()) > 1
                || (refusedNewKeys.contains(key.key()) && billed > 0);
            unitsRefusedAgain += handedOverAgain ? over : 0;
            if (over > 0) {
                keysTwice << QStringLiteral("%1: acknowledged %2, killed %3, refused %4, billed %5")
                                 .arg(key.key())
                                 .arg(acked)
                                 .arg(killed)
                                 .arg(refused)
                                 .arg(billed);
            }
        }
        const int unitsTwice = std::max(unitsOfKeysTwice, billedUnits + refusedUnits - acknowledgedUnits - killedUnits);
        qInfo("operations acknowledged %d, kills %d, moves by the fourth terminal: settled %d, split %d (%d of part of a "
              "line), merged %d, transferred %d, skipped %d; units billed %d + refused %d vs acknowledged %d (+ %d of killed "
              "operations); units lost %d, units twice %d (refused again %d), lines lost %lld, lines on two bills %d, refused units on a "
              "bill %d; refused rows %d (%d unreadable, %d refused otherwise); units sent %d, printed unmarked %d "
              "(twice %d), repeats under the mark %d; %s",
              acknowledgedOperations, run.kills, movesDone.value(BillMove::Settle), movesDone.value(BillMove::Split),
              partSplits, movesDone.value(BillMove::Merge), movesDone.value(BillMove::Transfer), movesSkipped, billedUnits,
              refusedUnits, acknowledgedUnits, killedUnits, unitsLost, unitsTwice, unitsRefusedAgain, linesLost.size(), keysOnTwoBills,
              refusedAndBilled, refusedRows, unreadableRows, otherRefusals, sentUnits, printedUnits,
              std::max(0, printedUnits - sentUnits), markedUnits, qPrintable(replyFigures(run.replies)));
        if (!keysTwice.isEmpty()) {
            qInfo("lines with more units than their till gave them: %s", qPrintable(keysTwice.join(QStringLiteral("; "))));
        }
        if (!moveFailures.isEmpty() || !linesLost.isEmpty()) {
            qInfo("moves that failed: %s; lines lost: %s", qPrintable(moveFailures.join(QStringLiteral("; "))),
                  qPrintable(linesLost.join(QStringLiteral(", "))));
        }

        QCOMPARE(acknowledgedOperations, 3 * operations);
        QCOMPARE(moveFailures, QStringList());
        QCOMPARE(unitsLost, 0);
        QCOMPARE(linesLost, QStringList());
        QCOMPARE(keysOnTwoBills, 0);
        if (unitsRefusedAgain > 0 && unitsTwice <= unitsRefusedAgain) {
            QEXPECT_FAIL("",
                         "The till hands a line over again as new after an order took it: after a send whose save "
                         "went through and whose kitchen step was queued, or after an order refused because its bill "
                         "changed. A refused order then lists units already billed or refused before, and adding it "
                         "to the table's new bill bills them twice.",
                         Continue);
        }
        QCOMPARE(unitsTwice, 0);
        QCOMPARE(unreadableRows, 0);
        QCOMPARE(otherRefusals, 0);
        QVERIFY2(printedUnits + markedUnits >= sentUnits, "a sent unit was never printed");
        QVERIFY2(printedUnits <= sentUnits, "a sent unit was printed twice without the repeat mark");
        for (const QString &till : journals.keys()) {
            verifyTillDatabase(m_terminal->filePath(till + QStringLiteral("/data/pos_offline.db")));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashRecovery)
#include "test_crash_recovery.moc"
