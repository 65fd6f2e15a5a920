// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "backoffice_process.h"
#include "screens/table/restaurant_table_screen_state.h"

#include <QTest>

#include <memory>

namespace {

// Runs a waiter's till against a live back office process, kills that process and checks that a
// table opened afterwards still shows the same menu. For each data row, init starts a fresh back
// office and logs a new till in, and cleanup drops both. The test takes its reference menu
// straight from the API, lets the till obtain it by sync or by showing the table, and compares
// again after the kill. The helpers reduce API rows and the till's products to sorted names, so
// both sides compare directly.
QString textOf(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// Sorting leaves the order of the products out of the comparison; a name that occurs twice still
// counts twice.
QStringList namesOf(const std::vector<WaiterProduct> &products)
{
    QStringList names;
    for (const WaiterProduct &product : products) {
        names << product.name;
    }
    names.sort();
    return names;
}

QStringList namesOf(const Json &products)
{
    QStringList names;
    for (const Json &product : products) {
        names << textOf(product.at("name"));
    }
    names.sort();
    return names;
}

} // namespace

// A waiter's till against the built back office: the menu it once had, from the sync's pull or
// from a table shown online, is the menu its tables show when the back office is gone.
class TestOfflineMenuE2e : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackofficeProcess> m_backoffice;
    // Declared after the back office, so it is destroyed first, the same order cleanup uses.
    std::unique_ptr<AppServices> m_app;

    // Opens a table as a new screen state and returns it once loading has finished. Id and name
    // are set before the load starts. The state is built on m_app's services, so it must be gone
    // before cleanup resets m_app.
    std::unique_ptr<RestaurantTableScreenState> openTable(qint64 id, const QString &name)
    {
        auto state = std::make_unique<RestaurantTableScreenState>(*m_app->api, *m_app->pos, *m_app->database,
                                                                  *m_app->restaurantQueue, *m_app->display,
                                                                  m_app->navigator, LocalKitchenPrinterService::Limits{});
        state->setTableId(id);
        state->setTableName(name);
        TestAwait::result(state->loadTableDataTask());
        return state;
    }

private Q_SLOTS:
    void init()
    {
        m_backoffice = std::make_unique<BackofficeProcess>();
        QVERIFY(m_backoffice->start());
        m_app = std::make_unique<AppServices>();
        const QString waiter = BackofficeProcess::staffIdOf("waiter");
        QVERIFY(!waiter.isEmpty());
        QVERIFY(TestAwait::result(m_app->auth->login(m_backoffice->apiUrl(), waiter, std::nullopt)));
    }

    void cleanup()
    {
        m_app.reset();
        m_backoffice.reset();
    }

    void waiterTableShowsTheMenuOffline_data()
    {
        QTest::addColumn<bool>("synced");     // the sync ran while the back office answered
        QTest::addColumn<bool>("shownOnline"); // the table was shown while it answered
        QTest::newRow("pulled by the sync") << true << false;
        QTest::newRow("shown once online, never synced") << false << true;
    }
    void waiterTableShowsTheMenuOffline()
    {
        QFETCH(bool, synced);
        QFETCH(bool, shownOnline);
        const Json table = TestAwait::result(m_app->api->getRestaurantTables()).body.at("data").at(0);
        const qint64 tableId = table.at("id").get<qint64>();
        const QString tableName = textOf(table.at("name"));
        const Json menu = TestAwait::result(m_app->api->getRestaurantTableDetails(tableId)).body.at("data");
        // An empty menu would let the later comparisons pass without showing anything.
        QVERIFY(!menu.at("products").empty());
        // Asking the API directly has stored no products, so whatever is shown offline must come
        // from the sync or from the online showing below.
        QVERIFY(TestAwait::result(m_app->database->getProducts()).empty());

        if (synced) {
            TestAwait::result(m_app->pos->forceSync());
            QVERIFY(!TestAwait::result(m_app->database->getProducts()).empty());
        }
        if (shownOnline) {
            // This state ends with the block, so the offline table is loaded by a new one and
            // cannot reuse products held in memory here.
            const auto online = openTable(tableId, tableName);
            QVERIFY(!online->hasError());
            QCOMPARE(namesOf(online->products()), namesOf(menu.at("products")));
        }
        // The reference menu and either route to it need a running back office, so the kill has to
        // follow them and precede the offline opening.
        m_backoffice->kill();

        const auto offline = openTable(tableId, tableName);
        QVERIFY2(!offline->hasError(), qPrintable(offline->errorMessage()));
        // Categories are compared by count only, products by name.
        QCOMPARE(offline->categories().size(), menu.at("categories").size());
        QCOMPARE(namesOf(offline->products()), namesOf(menu.at("products")));
    }
};

QTEST_MAIN(TestOfflineMenuE2e)
#include "test_offline_menu_e2e.moc"
