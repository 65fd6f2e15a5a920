// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "backoffice_process.h"
#include "json_compare.h"
#include "output_capture.h"
#include "screens/floor/queued_orders_state.h"
#include "waits.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QString textOf(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// One sale at the counter: what goes into the cart and how it is paid.
struct Sale
{
    QList<QPair<qint64, int>> lines; // product id, units
    QString paymentMethod;
    QString discountType;
    double discountValue = 0;
    double tender = 0;
};

// A sale as the back office should book it, worked out from the seeded prices in whole sen.
struct ExpectedInvoice
{
    Json items; // [{"product_id", "quantity", "price"}], in cart order
    double subtotal = 0;
    double discount = 0;
    double grandTotal = 0;
};

} // namespace

// The counter's own path against the built back office: sales go through PosProvider's cart
// and local-first checkout, and reach the back office only through the sync engine.
class TestRetailE2e : public QObject
{
    Q_OBJECT

    Json m_seed;
    std::unique_ptr<BackofficeProcess> m_backoffice;
    std::unique_ptr<AppServices> m_app;

    QString cashierLogin() const
    {
        for (const Json &user : m_seed.at("users")) {
            if (user.at("role") == "cashier") {
                return textOf(user.at("staff_id"));
            }
        }
        return {};
    }

    // The seeded shop products (on a shelf without a kitchen department) with a price in sen
    // and stock to sell.
    QList<qint64> shopProducts() const
    {
        QList<qint64> shelves;
        for (const Json &category : m_seed.at("categories")) {
            if (!category.contains("department")) {
                shelves << category.at("id").get<qint64>();
            }
        }
        QList<qint64> ids;
        for (const Json &product : m_seed.at("products")) {
            const double sen = product.at("price").get<double>() * 100;
            if (shelves.contains(product.at("category_id").get<qint64>()) && std::lround(sen) % 10 != 0
                && product.at("stock_quantity").get<int>() > 0) {
                ids << product.at("id").get<qint64>();
            }
        }
        return ids;
    }

    double seededPrice(qint64 productId) const
    {
        for (const Json &product : m_seed.at("products")) {
            if (product.at("id") == productId) {
                return product.at("price").get<double>();
            }
        }
        return 0;
    }

    static double roundedSen(double ringgit) { return std::floor(ringgit * 100 + 0.5 + 1e-9) / 100; }

    ExpectedInvoice expected(const Sale &sale) const
    {
        ExpectedInvoice invoice;
        invoice.items = Json::array();
        for (const auto &[id, units] : sale.lines) {
            invoice.items.push_back({{"product_id", id}, {"quantity", units}, {"price", seededPrice(id)}});
            invoice.subtotal += units * seededPrice(id);
        }
        invoice.subtotal = roundedSen(invoice.subtotal);
        invoice.discount = roundedSen(sale.discountType == QLatin1String("percent")
                                          ? invoice.subtotal * sale.discountValue / 100
                                          : sale.discountValue);
        invoice.grandTotal = roundedSen(invoice.subtotal - invoice.discount);
        return invoice;
    }

    // Puts the sale into the cart from the catalogue the counter shows, and checks it out.
    void sell(const Sale &sale)
    {
        for (const auto &[id, units] : sale.lines) {
            const std::vector<Product> &catalogue = m_app->pos->products();
            const auto product = std::find_if(catalogue.begin(), catalogue.end(),
                                              [id = id](const Product &each) { return each.id == id; });
            QVERIFY2(product != catalogue.end(), qPrintable(QString::number(id)));
            for (int unit = 0; unit < units; ++unit) {
                m_app->pos->addToCart(*product);
            }
        }
        const std::optional<Json> result = TestAwait::result(
            m_app->pos->checkout(sale.discountType, std::nullopt, sale.paymentMethod, std::nullopt, false,
                                 sale.discountValue, sale.tender));
        QVERIFY(result);
        QCOMPARE(result->at("success"), Json(true));
        QVERIFY(m_app->pos->cart().empty());
    }

    Rows queuedOrders() { return TestAwait::result(m_app->database->getPendingOrders()); }

    // The back office as a manager's other terminal sees it, signed in.
    std::unique_ptr<ApiService> managerApi(FakeSecureStore &store)
    {
        auto api = std::make_unique<ApiService>(
            store, ApiConfig{.builtInBaseUrl = m_backoffice->apiUrl() + "/", .terminalId = QStringLiteral("manager")});
        TestAwait::result(api->waitInit());
        const HttpReply reply = TestAwait::result(
            api->login(QStringLiteral("manager@tallyvane.test"), QStringLiteral("Bistro-Demo-2024")));
        TestAwait::result(api->saveToken(textOf(reply.body.at("token"))));
        return api;
    }

    Json invoices() { return TestAwait::result(m_app->api->getInvoices(QString())).body.at("invoices"); }

    // The retail invoices booked since the list `before` was read.
    Json newRetailInvoices(const Json &before)
    {
        Json found = Json::array();
        for (const Json &invoice : invoices()) {
            const bool known = std::any_of(before.begin(), before.end(),
                                           [&](const Json &old) { return old.at("id") == invoice.at("id"); });
            if (!known && invoice.at("source") == "retail") {
                found.push_back(invoice);
            }
        }
        return found;
    }

    // Exactly one of the invoices books this sale: its lines, payment method and discount.
    void verifyBookedOnce(const Json &booked, const Sale &sale)
    {
        const auto matches = [&](const Json &invoice) { return invoice.at("payment_method") == sale.paymentMethod.toStdString(); };
        QCOMPARE(std::count_if(booked.begin(), booked.end(), matches), 1);
        const Json &invoice = *std::find_if(booked.begin(), booked.end(), matches);
        const ExpectedInvoice figures = expected(sale);

        Json lines = Json::array();
        for (const Json &item : invoice.at("items")) {
            lines.push_back({{"product_id", item.at("product_id")}, {"quantity", item.at("quantity")}, {"price", item.at("price")}});
        }
        QCOMPARE(lines, figures.items);
        QCOMPARE(invoice.at("status"), Json("Paid"));
        QCOMPARE(invoice.at("discount_type"), Json(sale.discountType.toStdString()));
        QCOMPARE(invoice.at("discount_input").get<double>(), sale.discountValue);
        QCOMPARE(invoice.at("total_amount").get<double>(), figures.subtotal);
        QCOMPARE(invoice.at("discount_value").get<double>(), figures.discount);
        QCOMPARE(invoice.at("grand_total").get<double>(), figures.grandTotal);
        QCOMPARE(invoice.at("tender_amount").get<double>(), sale.tender);
        QCOMPARE(invoice.at("change_amount").get<double>(), roundedSen(sale.tender - figures.grandTotal));
    }

    // The terminal going down and up again: the counter's state and its database are made anew
    // on the same data folder, as at start; the sign-in (token in the store) outlives it.
    void restartTerminal()
    {
        m_app->pos.reset();
        m_app->restaurantQueue.reset();
        m_app->database.reset();
        m_app->database = std::make_unique<DatabaseHelper>(m_app->dataDir.path());
        m_app->restaurantQueue = std::make_unique<RestaurantOrderQueue>(*m_app->database);
        m_app->pos = std::make_unique<PosProvider>(*m_app->api, *m_app->database, *m_app->restaurantQueue,
                                                   *m_app->display, m_app->connectivity);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_seed = BackofficeProcess::seed();
        QVERIFY(m_seed.is_object());
        QVERIFY(shopProducts().size() >= 6);
    }

    void init()
    {
        m_backoffice = std::make_unique<BackofficeProcess>();
        QVERIFY(m_backoffice->start());
        QVERIFY(m_backoffice->openShift());
        m_app = std::make_unique<AppServices>(TerminalHome::Kind::Retail);
        // Signing in points the terminal at the back office, as the sign-in screen does.
        QVERIFY(TestAwait::result(m_app->auth->login(m_backoffice->apiUrl(), cashierLogin(), std::nullopt)));
        // The counter's catalogue, pulled from the back office into the local database.
        TestAwait::result(m_app->pos->fetchProducts());
        QCOMPARE(m_app->pos->products().size(), m_seed.at("products").size());
    }

    void cleanup()
    {
        m_app.reset();
        m_backoffice.reset();
    }

    // Sales made while the back office is down stay queued through a restart of the terminal;
    // once it is back, one sync books each as one invoice, and another books nothing more.
    void salesQueuedWhileTheBackOfficeIsDownAreBookedOnceAfterARestart()
    {
        const QList<qint64> shop = shopProducts();
        QList<Sale> sales = {
            {{{shop[0], 2}, {shop[1], 3}}, QStringLiteral("cash"), QStringLiteral("fixed"), 1.50, 100.0},
            {{{shop[2], 1}, {shop[3], 2}}, QStringLiteral("tng"), QStringLiteral("percent"), 12.5, 0.0},
            {{{shop[4], 1}, {shop[5], 1}}, QStringLiteral("duitnow"), QStringLiteral("fixed"), 0.0, 0.0},
        };
        // E-wallets are paid to the sen.
        for (Sale &sale : sales) {
            if (sale.tender == 0) {
                sale.tender = expected(sale).grandTotal;
            }
        }
        const Json before = invoices();
        m_backoffice->kill();

        const OutputCapture output;
        for (const Sale &sale : sales) {
            sell(sale);
        }
        // Each checkout's own delivery attempt finds nobody there.
        QTRY_COMPARE(output.lines().count(QStringLiteral("Immediate sync attempt finished.")), 3);
        QCOMPARE(queuedOrders().size(), 3u);

        restartTerminal();
        QCOMPARE(queuedOrders().size(), 3u);

        QVERIFY(m_backoffice->restart());
        TestAwait::result(m_app->pos->forceSync());

        QCOMPARE(queuedOrders().size(), 0u);
        const Json booked = newRetailInvoices(before);
        QCOMPARE(booked.size(), 3u);
        for (const Sale &sale : sales) {
            verifyBookedOnce(booked, sale);
        }

        TestAwait::result(m_app->pos->forceSync());
        QCOMPARE(newRetailInvoices(before), booked);
    }

    // Online, the checkout's own delivery books the sale; no further sync is needed.
    void saleMadeOnlineIsBookedByItsOwnDelivery()
    {
        const QList<qint64> shop = shopProducts();
        const Sale sale{{{shop[1], 4}, {shop[4], 1}}, QStringLiteral("cash"), QStringLiteral("percent"), 5, 50.0};
        const Json before = invoices();

        sell(sale);

        QTRY_VERIFY(queuedOrders().empty());
        const Json booked = newRetailInvoices(before);
        QCOMPARE(booked.size(), 1u);
        verifyBookedOnce(booked, sale);
    }

    // A sale of a product deleted on the server meanwhile: refused for good (422), kept refused,
    // listed with its product's name beside the table orders; Retry once the product is back
    // books it once.
    void saleOfADeletedProductIsRefusedListedAndRetriedOnceRestored()
    {
        // The highest id: the product made again below takes it once more.
        const Json product = *std::max_element(m_seed.at("products").begin(), m_seed.at("products").end(),
                                               [](const Json &a, const Json &b) { return a.at("id") < b.at("id"); });
        const qint64 id = product.at("id").get<qint64>();
        const QString name = textOf(product.at("name"));
        const double price = product.at("price").get<double>();
        FakeSecureStore managerStore;
        const auto manager = managerApi(managerStore);
        QVERIFY(TestAwait::result(manager->deleteProduct(id)).succeeded());
        const Json before = invoices();
        const Sale sale{{{id, 2}}, QStringLiteral("cash"), QStringLiteral("fixed"), 0, 50.0};

        sell(sale);

        QTRY_COMPARE(m_app->pos->refusedSaleCount(), 1);
        QVERIFY(queuedOrders().empty());
        QueuedOrdersState listed(*m_app->restaurantQueue, &m_app->pos->refusedSales(), [](qint64) { return QString(); });
        TestAwait::result(listed.reloadTask());
        QCOMPARE(listed.refusedCount(), 1);
        const QModelIndex row = listed.orders()->index(0);
        QCOMPARE(row.data(QueuedOrderModel::TableNameRole).toString(), QStringLiteral("Counter sale"));
        QCOMPARE(row.data(QueuedOrderModel::LinesTextRole).toString(), QStringLiteral("2 x ") + name);
        QCOMPARE(row.data(QueuedOrderModel::ReasonRole).toString(), QStringLiteral("Refused: %1 does not exist.").arg(name));
        QVERIFY(row.data(QueuedOrderModel::SaleRole).toBool());
        // Refused is refused: another sync sends nothing.
        TestAwait::result(m_app->pos->forceSync());
        QCOMPARE(newRetailInvoices(before).size(), 0u);

        const HttpReply restored = TestAwait::result(
            manager->createProduct(name, textOf(product.at("sku")), price, product.at("stock_quantity").get<int>()));
        QCOMPARE(restored.body.at("data").at("id").get<qint64>(), id);
        TestAwait::result(listed.retryTask(row.data(QueuedOrderModel::OrderIdRole).toLongLong(), true));

        QTRY_COMPARE(newRetailInvoices(before).size(), 1u);
        QTRY_VERIFY(queuedOrders().empty());
        QCOMPARE(listed.refusedCount(), 0);
        QCOMPARE(m_app->pos->refusedSaleCount(), 0);
        TestAwait::result(m_app->pos->forceSync());
        const Json booked = newRetailInvoices(before);
        QCOMPARE(booked.size(), 1u);
        QCOMPARE(booked[0].at("items").size(), 1u);
        QCOMPARE(booked[0].at("items")[0].at("product_id").get<qint64>(), id);
        QCOMPARE(booked[0].at("items")[0].at("quantity").get<int>(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRetailE2e)
#include "test_retail_e2e.moc"
