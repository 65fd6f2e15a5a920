// SPDX-License-Identifier: GPL-3.0-or-later
// Queued sales and kitchen sends replayed through a network that loses almost a third of the
// back office's replies after the back office did the work: every sale must be booked once,
// every kitchen send saved once and printed once.

#include "await_task.h"
#include "backoffice_process.h"
#include "core/iso_time.h"
#include "core/json_text.h"
#include "fault_run.h"
#include "fault_till.h"
#include "lossy_proxy.h"
#include "waits.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Runs one long scenario: a till queues sales and kitchen sends locally, then repeats sync passes
// through the lossy proxy until both queues are empty. Only then does the test judge the outcome,
// and it does so behind the network, in the back office's own database and its directory of
// printed tickets. Each item can be recognised there: a sale by its number, a kitchen send by its
// table and quantity. Repeats and gaps therefore show up per item as well as in the totals.
constexpr int Sales = 200;
constexpr int TablesSentTo = 10;
constexpr int SendsPerTable = 5; // 50 kitchen sends
constexpr int SyncPasses = 200;

} // namespace

class TestLostReplies : public QObject
{
    Q_OBJECT

    Json m_seed;

    // A kitchen send queued by the table screen: save this line, then the kitchen call.
    void queueKitchenSend(RestaurantOrderQueue &restaurantQueue, qint64 tableId, const FaultRun::Dish &dish, int quantity)
    {
        // The quantity doubles as the send's identity. Each table gets quantities 1 to 5 once, so
        // the bill and ticket checks can tell one send from another.
        Json line = Json::object();
        line["product_id"] = dish.id;
        line["quantity"] = quantity;
        line["price"] = dish.price;
        line["note"] = nullptr;
        Json row = Json::object();
        row["table_id"] = tableId;
        // items_json holds the list as JSON text inside a string, not as a nested array. The list
        // is always a single line here.
        row["items_json"] = JsonText::dump(Json::array({line})).toStdString();
        row["card_number"] = nullptr;
        row["action"] = "kitchen";
        row["created_at"] = isoNow().toStdString();
        row["sync_status"] = 0;
        // Waiting for each insert before the next keeps the queue in the order of the calls.
        TestAwait::result(restaurantQueue.enqueueRow(std::move(row)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip the test function, so the product lookups there
        // can count on an object.
        m_seed = BackofficeProcess::seed();
        QVERIFY(m_seed.is_object());
    }

    void everySaleAndKitchenSendIsBookedOnce()
    {
        const quint32 seed = FaultRun::seed();
        qInfo("seed %u (TALLYVANE_FAULT_SEED replays the choices)", seed);
        const FaultRun::Dish shopProduct = FaultRun::firstProductOf(m_seed, std::nullopt);
        const FaultRun::Dish dish = FaultRun::firstProductOf(m_seed, QStringLiteral("Kitchen"));
        QVERIFY(shopProduct.id != 0 && dish.id != 0);

        BackofficeProcess backoffice;
        QVERIFY(backoffice.start());
        QVERIFY(backoffice.openShift());
        // Taken before the first sale. Later checks look only at invoices with a higher id, so
        // whatever the seed data contains is not counted.
        const qint64 seededInvoices = FaultRun::lastInvoiceId(backoffice.dataDirectory());
        const QString database = FaultRun::backofficeDatabase(backoffice.dataDirectory());
        QList<QPair<qint64, QString>> tables;
        // Read straight from the database file, not through the proxy, so this setup cannot lose a
        // reply. The names are kept because tickets show a name, not an id.
        for (const QVariantList &row : inspect(database, QStringLiteral("SELECT id, name FROM restaurant_tables WHERE status = 'available' ORDER BY id LIMIT %1").arg(TablesSentTo))) {
            tables.append({row.at(0).toLongLong(), row.at(1).toString()});
        }
        QCOMPARE(tables.size(), TablesSentTo);
        // 30 % of replies never reach the till: closed before the reply, reset, or held past
        // the till's limit (300 ms here, 15 s at the counter).
        LossyProxy proxy(QUrl(backoffice.serverUrl()).port(), seed, {.drop = 0.15, .delay = 0.05, .reset = 0.10}, 600ms);
        QVERIFY(proxy.listen());
        // Declared before the till so that it is destroyed after it: the directory outlives the
        // objects working in it.
        QTemporaryDir data;
        FaultTill till(proxy.url(QStringLiteral("/api")), data.path(), 300ms);
        TestAwait::result(till.api.waitInit());
        bool signedIn = false;
        // The login passes through the lossy proxy too, so a single try may fail through no fault
        // of the till.
        for (int attempt = 0; attempt < 20 && !signedIn; ++attempt) {
            signedIn = TestAwait::result(till.auth.login(proxy.url(QStringLiteral("/api")),
                                                         FaultRun::cashierLogin(m_seed), std::nullopt));
        }
        QVERIFY(signedIn);

        // The numbers 1 to 200 are the ones looked up again in the booked invoices.
        for (int number = 1; number <= Sales; ++number) {
            FaultRun::queueSale(till.database, number, shopProduct);
        }
        // Interleaved across tables, as a busy floor queues them; a table's sends keep their order.
        for (int quantity = 1; quantity <= SendsPerTable; ++quantity) {
            for (const auto &[tableId, name] : tables) {
                queueKitchenSend(till.restaurantQueue, tableId, dish, quantity);
            }
        }

        // Declared outside the loop because the value is judged afterwards. The break skips the
        // increment, so queues emptied by the first pass leave 0 and the log prints 1. Running out
        // of passes leaves exactly SyncPasses, which the check below rejects.
        int passes = 0;
        for (; passes < SyncPasses; ++passes) {
            FaultRun::syncWhenIdle(till.pos);
            // Both queues are read after the same pass, and the loop ends only when neither has
            // anything left.
            const bool salesLeft = !TestAwait::result(till.database.getPendingOrders()).empty();
            const bool sendsLeft = !TestAwait::result(till.restaurantQueue.pendingRows()).empty();
            if (!salesLeft && !sendsLeft) {
                break;
            }
        }
        const LossyProxy::Counts counts = proxy.counts();
        qInfo("%d sync passes; replies lost %d of %d (closed %d, held %d, reset %d)", passes + 1, counts.lost(),
              counts.lost() + counts.passed, counts.dropped, counts.delayed, counts.reset);
        QVERIFY2(passes < SyncPasses, "the queue was never delivered");
        // Without a lost reply the run would prove nothing about repeats, however clean the counts
        // below were.
        QVERIFY(counts.lost() > 0);

        // Every sale booked exactly once.
        const FaultRun::Booked booked = FaultRun::bookedSales(backoffice.dataDirectory(), seededInvoices);
        // The total catches surplus invoices and the loop below catches gaps. A sale booked twice
        // while another is missing still totals 200, but the loop then finds a 2 and a 0.
        QCOMPARE(booked.invoices, Sales);
        QCOMPARE(booked.untagged, 0);
        for (int number = 1; number <= Sales; ++number) {
            QCOMPARE(booked.invoicesOfSale.value(number), 1);
        }

        // Each table's bill holds each send's line once, sent.
        for (const auto &[tableId, name] : tables) {
            QList<int> quantities;
            for (const QVariantList &row : inspect(database, QStringLiteral(
                    "SELECT invoice_items.quantity, invoice_items.sent FROM invoice_items "
                    "JOIN invoices ON invoices.id = invoice_items.invoice_id WHERE invoices.table_id = %1 AND invoices.id > %2")
                                                               .arg(tableId)
                                                               .arg(seededInvoices))) {
                // A line that reached the bill without being marked as sent fails here, before its
                // quantity is considered.
                QCOMPARE(row.at(1).toInt(), 1);
                quantities << row.at(0).toInt();
            }
            // The query sets no order, so the list is sorted before comparing. A send saved twice
            // would give 1, 2, 2, 3, 4, 5, and two sends merged into one line would give a sum.
            // The expected list is written out, so it must change along with SendsPerTable.
            std::sort(quantities.begin(), quantities.end());
            QCOMPARE(quantities, (QList<int>{1, 2, 3, 4, 5}));
        }

        // And one ticket per send: "Table <name>" with "<quantity> x <dish>".
        static const QRegularExpression ticketOf(QStringLiteral("Table (\\S+)[\\s\\S]*\\b(\\d+) x "));
        const QDir printed = backoffice.printedDirectory();
        QHash<QString, int> tickets; // "<table>/<quantity>" -> tickets
        // Waits for the files, since printing may finish after the queues are empty. The total of
        // 50 also rules out extra tickets before any is read.
        QTRY_COMPARE(printed.entryList({QStringLiteral("*.txt")}, QDir::Files).size(), TablesSentTo * SendsPerTable);
        for (const QString &name : printed.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            QFile file(printed.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(text.contains(dish.name), qPrintable(text));
            // The first group stops at whitespace, so table names must be single words. The greedy
            // middle part runs on to the last "<number> x ", and the word boundary keeps that
            // number whole: "12 x " yields 12, not 2.
            const auto match = ticketOf.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            // A missing key starts at 0, so the value is the number of tickets seen for that table
            // and quantity.
            ++tickets[match.captured(1) + QLatin1Char('/') + match.captured(2)];
        }
        for (const auto &[tableId, name] : tables) {
            for (int quantity = 1; quantity <= SendsPerTable; ++quantity) {
                // With 50 files in all and 50 keys that must each be 1, no ticket is missing,
                // doubled or left over.
                QCOMPARE(tickets.value(name + QLatin1Char('/') + QString::number(quantity)), 1);
            }
        }
    }
};

// Runs the test with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLostReplies)
#include "test_lost_replies.moc"
