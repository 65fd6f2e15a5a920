// SPDX-License-Identifier: GPL-3.0-or-later
// The till against a real HTTP peer nobody here wrote: nginx as a reverse proxy in front of the
// built back office, with gzip (hence chunked replies) and keep-alive connections it closes after
// a few requests. Then the back office goes down and nginx answers with its own 502 page.

#include "app_services.h"
#include "await_task.h"
#include "backoffice_process.h"
#include "fault_run.h"
#include "nginx_process.h"
#include "screens/table/restaurant_table_screen_state.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Drives the till's own services and its table screen through nginx, once with the back office up
// and once while it is down and then back. Each test gets a fresh chain of back office, nginx,
// till and table screen, built in that order by init() and taken down in reverse by cleanup(), so
// counts start anew. The seed products are looked up once and shared. Outcomes are read on three
// sides: the till's local queues, the back office's database and printed tickets, and nginx's
// access log.
class TestNginxPeer : public QObject
{
    Q_OBJECT

    Json m_seed;
    // Both are set once in initTestCase() and only read afterwards, while the pointers below are
    // replaced for every test.
    FaultRun::Dish m_shopProduct;
    FaultRun::Dish m_dish;
    std::unique_ptr<BackofficeProcess> m_backoffice;
    std::unique_ptr<NginxProcess> m_nginx;
    std::unique_ptr<AppServices> m_app;
    std::unique_ptr<RestaurantTableScreenState> m_table;
    QString m_tableName;

    // Highest invoice id before the test sells anything; invoicesOf() counts from there.
    qint64 m_seededInvoices = 0;

    // How many invoices book the sale of that number.
    int invoicesOf(int sale) const
    {
        // Gives 0 for a sale that was never booked, so comparing with 1 catches both a loss and a
        // repeat.
        return FaultRun::bookedSales(m_backoffice->dataDirectory(), m_seededInvoices).invoicesOfSale.value(sale);
    }

    void sell(int number)
    {
        // Sells the till's own copy of the product, so the catalogue must have been fetched first,
        // as init() does. A failed check in this helper is recorded but returns only from sell(),
        // not from the calling test.
        const std::vector<Product> &catalogue = m_app->pos->products();
        const auto product = std::find_if(catalogue.begin(), catalogue.end(),
                                          [this](const Product &each) { return each.id == m_shopProduct.id; });
        QVERIFY(product != catalogue.end());
        m_app->pos->addToCart(*product);
        // The tag carries the sale's number into the invoice, which is how invoicesOf() finds it
        // again. The sale may still be in the local queue when this returns.
        const std::optional<Json> result = TestAwait::result(m_app->pos->checkout(
            QStringLiteral("fixed"), std::nullopt, QStringLiteral("Cash"), FaultRun::saleTag(number), false, 0, product->price));
        QVERIFY(result);
    }

    int pendingSales() { return int(TestAwait::result(m_app->database->getPendingOrders()).size()); }
    int pendingSends() { return int(TestAwait::result(m_app->restaurantQueue->pendingRows()).size()); }

    // The tickets printed for this test's table.
    int tickets() const
    {
        // A file counts if it opens and contains the dish's name; the table is not compared. That
        // is enough because each test has its own back office and sends from one table only.
        int found = 0;
        const QDir printed = m_backoffice->printedDirectory();
        for (const QString &name : printed.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
            QFile file(printed.filePath(name));
            found += file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(m_dish.name) ? 1 : 0;
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_seed = BackofficeProcess::seed();
        m_shopProduct = FaultRun::firstProductOf(m_seed, std::nullopt);
        m_dish = FaultRun::firstProductOf(m_seed, QStringLiteral("Kitchen"));
        QVERIFY(m_shopProduct.id != 0 && m_dish.id != 0);
    }

    void init()
    {
        // The order matters: nginx needs the back office's port, and the till signs in through
        // nginx's address.
        m_backoffice = std::make_unique<BackofficeProcess>();
        QVERIFY(m_backoffice->start());
        QVERIFY(m_backoffice->openShift());
        m_seededInvoices = FaultRun::lastInvoiceId(m_backoffice->dataDirectory());
        m_nginx = std::make_unique<NginxProcess>();
        QVERIFY2(m_nginx->start(QUrl(m_backoffice->serverUrl()).port()), qPrintable(m_nginx->error()));
        m_app = std::make_unique<AppServices>();
        QVERIFY(TestAwait::result(m_app->auth->login(m_nginx->apiUrl(), FaultRun::cashierLogin(m_seed), std::nullopt)));
        TestAwait::result(m_app->pos->fetchProducts());
        // The whole catalogue must have arrived through nginx, since sell() searches it for the
        // shop product.
        QCOMPARE(m_app->pos->products().size(), m_seed.at("products").size());

        // Read directly from the back office's database. At least one table must be available, as
        // the first row is taken straight away.
        const QVariantList table = inspect(FaultRun::backofficeDatabase(m_backoffice->dataDirectory()), QStringLiteral("SELECT id, name FROM restaurant_tables WHERE status = 'available' ORDER BY id LIMIT 1")).at(0);
        m_tableName = table.at(1).toString();
        // The screen works on services owned by m_app, so m_app has to outlive it.
        m_table = std::make_unique<RestaurantTableScreenState>(*m_app->api, *m_app->pos, *m_app->database,
                                                               *m_app->restaurantQueue, *m_app->display,
                                                               m_app->navigator, LocalKitchenPrinterService::Limits{});
        m_table->setTableId(table.at(0).toLongLong());
        m_table->setTableName(m_tableName);
        // The table's data is loaded before any product is added, and a failed load ends the setup
        // here.
        TestAwait::result(m_table->loadTableDataTask());
        QVERIFY(!m_table->hasError());
        // The success dialog after a send is answered at once.
        connect(m_table.get(), &RestaurantTableScreenState::messageRequested, this,
                [](MessageDialogState *dialog) { dialog->dismiss(); }, Qt::QueuedConnection);
    }

    void cleanup()
    {
        // Users go before what they use: the screen before its services, the till before nginx,
        // nginx before the back office.
        m_table.reset();
        m_app.reset();
        m_nginx.reset();
        m_backoffice.reset();
    }

    void syncCheckoutAndKitchenSendPassThroughNginx()
    {
        sell(1);
        // No sync is started here; the test waits for the sale to leave the queue by itself.
        QTRY_COMPARE(pendingSales(), 0);
        m_table->addProduct(m_dish.id);
        TestAwait::result(m_table->saveAndSendToKitchen());
        // Checked without waiting: with the back office up, the send must leave nothing queued
        // once the task is done.
        QCOMPARE(pendingSends(), 0);
        // One more pass after everything was delivered. It must not book the sale or print the
        // ticket a second time, which the counts below confirm.
        FaultRun::syncWhenIdle(*m_app->pos);

        QCOMPARE(invoicesOf(1), 1);
        QTRY_COMPARE(tickets(), 1);
        // The replies really came gzipped and chunked, and nginx closed connections at its limit.
        const QStringList log = m_nginx->accessLog();
        QVERIFY2(log.filter(QStringLiteral("\"gzip\" \"chunked\"")).size() > 0, qPrintable(log.join('\n')));
        // The leading space and the end anchor compare the whole last field. For a limit of 5, a
        // line ending in " 5" matches and one ending in " 15" does not.
        QVERIFY2(log.filter(QRegularExpression(QStringLiteral(" %1$").arg(NginxProcess::KeepaliveRequests))).size() > 0,
                 qPrintable(log.join('\n')));
    }

    void badGatewayIsToldPlainlyAndQueuedWorkIsDeliveredOnceBack()
    {
        // Only the back office stops. nginx keeps listening, so the till receives a proper HTTP
        // answer instead of a refused connection.
        m_backoffice->kill();

        // Asked by a person: nginx's HTML page becomes a plain sentence.
        QVERIFY(!TestAwait::result(m_app->pos->openShift(100)));
        QCOMPARE(m_app->pos->message().value_or(QString()), QStringLiteral("The server answered with status 502."));
        // A failed request must also clear the loading state, not just report its message.
        QVERIFY(!m_app->pos->isLoading());

        // The counter's sale is kept, and the kitchen send queued with a plain notice.
        sell(2);
        // The spy has to exist before the send, or the notice would be missed.
        QSignalSpy notices(m_table.get(), &RestaurantTableScreenState::notice);
        m_table->addProduct(m_dish.id);
        TestAwait::result(m_table->saveAndSendToKitchen());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Offline: Order queued for kitchen. It will sync automatically."));
        // A sync pass against the 502 page must neither drop the queued work nor take it for
        // delivered, so one sale and one send remain.
        FaultRun::syncWhenIdle(*m_app->pos);
        QCOMPARE(pendingSales(), 1);
        QCOMPARE(pendingSends(), 1);
        // Confirms that the failures above came from nginx's 502 answers and not from some other
        // fault.
        QVERIFY(m_nginx->accessLog().filter(QStringLiteral("502 ")).size() > 0);

        // nginx is not started again and still forwards to the port it was given in init(), so the
        // back office must come back on that same port.
        QVERIFY(m_backoffice->restart());
        // One pass has to deliver both queues, since the checks below do not wait.
        FaultRun::syncWhenIdle(*m_app->pos);
        QCOMPARE(pendingSales(), 0);
        QCOMPARE(pendingSends(), 0);
        QCOMPARE(invoicesOf(2), 1);
        // The earlier failed attempts must not have left extra tickets. Printing may trail the
        // delivery, hence the wait.
        QTRY_COMPARE(tickets(), 1);
    }
};

QTEST_MAIN(TestNginxPeer)
#include "test_nginx_peer.moc"
