// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "database_error_of.h"
#include "database_file.h"
#include "json_compare.h"
#include "services/restaurant_order_queue.h"
#include "fake_secure_store.h"
#include "services/api_service.h"
#include "services/database_helper.h"
#include "services/restaurant_order_queue.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>
#include <variant>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {


// Renders one column of each row as JSON text, in the order the rows were read, so a test checks
// both membership and order with one comparison. Numbers come out bare, so id 1 gives "1", while a
// string value would keep its JSON quotes. The lookup uses at(), so a row without the key throws
// instead of being skipped.
QStringList ids(const Rows &rows, const char *key = "id")
{
    QStringList result;
    for (const Json &row : rows) {
        result << QString::fromStdString(row.at(key).dump());
    }
    return result;
}

// Builds a product that sets each column except stock_level, which therefore reads back as null
// unless a test adds it. The image is an explicit null, so both ways of having no value are
// covered.
Json product(int id, const char *name, const char *sku, double price = 1.5)
{
    return Json{{"id", id}, {"name", name}, {"sku", sku}, {"price", price}, {"image", nullptr},
                {"category_id", 7}, {"updated_at", "2026-01-02T03:04:05.006"}};
}

// The keys stand in the same order as the columns of restaurant_tables.
// insertTableTwiceKeepsOneRowWithSecondValues compares the dumped text of such an object with a
// row read back, so changing the order here would fail that test even with equal values.
Json table(int id, const char *name, const char *status = "available")
{
    return Json{{"id", id},        {"name", name},           {"capacity", 4},
                {"status", status}, {"floor_id", 1},          {"card_number", nullptr},
                {"card_uid", nullptr}, {"grand_total", nullptr}};
}

// An order row with fixed values apart from its total. It sets send_receipt to 1, the opposite of
// the column default, so a row that reads back 0 must have been filled by the schema.
Json orderRow(double total)
{
    return Json{{"total", total},          {"payment_method", "cash"}, {"tender_amount", 50.0},
                {"customer_phone", nullptr}, {"email", nullptr},         {"send_receipt", 1},
                {"discount_type", "fixed"},  {"discount_value", 0.0},    {"created_at", "2026-01-02T10:00:00.000"},
                {"sync_status", 0}};
}

// The items are JSON text inside a JSON object, because the column is TEXT and the queue is
// expected to give that text back unchanged. pendingRestaurantOrders spells out the stored row
// literally, so a new value here has to be repeated there.
Json pendingRow(int tableId, const char *action)
{
    return Json{{"table_id", tableId},
                {"items_json", "[{\"product_id\":3,\"quantity\":2,\"price\":4.5,\"note\":null}]"},
                {"card_number", nullptr},
                {"action", action},
                {"created_at", "2026-01-02T10:00:00.125"},
                {"sync_status", 0}};
}

// The idempotency key a row was read with; empty when it has none.
QString keyOf(const Json &row)
{
    // A key that is absent, null or not a string gives an empty QString. QUuid::fromString turns
    // that into a null id, so tests that require a valid key fail on it instead of throwing.
    const auto key = row.find("idempotency_key");
    return key != row.end() && key->is_string() ? QString::fromStdString(key->get<std::string>()) : QString();
}

// Queues one row in the named queue ("orders" or "pending_restaurant_orders"); returns its id.
qint64 queueOne(DatabaseHelper &db, const QString &queue)
{
    // The retail branch also stores one item with the order. The restaurant branch builds a queue
    // object on the spot, and the result is awaited before the function returns, so the local
    // object outlives the work it started.
    if (queue == QLatin1String("orders")) {
        return TestAwait::result(db.createOrder(orderRow(4.0), Rows{Json{{"product_id", 3}, {"quantity", 1}, {"price", 4.0}}}));
    }
    RestaurantOrderQueue restaurant(db);
    return TestAwait::result(restaurant.enqueueRow(pendingRow(5, PendingAction::Kitchen)));
}

// The pending rows of the named queue, as the sync engine reads them.
Rows pendingIn(DatabaseHelper &db, const QString &queue)
{
    // Uses the same two names as queueOne, so a data-driven test can write and read either queue
    // without knowing which one it has. Any name other than "orders" means the restaurant queue.
    if (queue == QLatin1String("orders")) {
        return TestAwait::result(db.getPendingOrders());
    }
    RestaurantOrderQueue restaurant(db);
    return TestAwait::result(restaurant.pendingRows());
}

// Shared data rows for tests that must hold for both queues. The values double as SQL table names,
// since some tests put them straight into a query, so they must stay equal to the names in the
// schema.
void addQueueRows()
{
    QTest::addColumn<QString>("queue");
    QTest::newRow("retail orders") << "orders";
    QTest::newRow("restaurant orders") << "pending_restaurant_orders";
}

// The two queues name their primary key differently: orders uses local_id and the restaurant table
// uses id. Queries built from the queue name need this to find a single row.
QString idColumnOf(const QString &queue)
{
    return queue == QLatin1String("orders") ? QStringLiteral("local_id") : QStringLiteral("id");
}

// Reads the products, and once answered reads them again.
QCoro::Task<Rows> readTwice(DatabaseHelper &db)
{
    // The second read is asked for only when the first has answered, from inside the resumed
    // coroutine. callerAskingAgainWhileTheHelperGoesIsRefused uses this to place a new request at
    // the moment the helper is being destroyed.
    auto first = db.getProducts();
    co_await std::move(first);
    auto second = db.getProducts();
    co_return co_await std::move(second);
}

} // namespace

// Exercises the local database through its public tasks and checks the outcome twice: through the
// helper's own reads, and through inspect(), which looks at the file directly. Qt Test calls
// init() and cleanup() around each test function and each of its data rows, so every run starts
// with an empty directory and a helper that has not opened its file yet. Tests that need an older
// file rely on that and write it before the first database call.
class TestDatabaseHelper : public QObject
{
    Q_OBJECT

private:
    // Declared first so that it is destroyed last. The helper keeps its file inside this
    // directory, and the restaurant queue is built over the helper, so the three have to go in
    // reverse order of declaration.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseHelper> m_db;
    std::unique_ptr<RestaurantOrderQueue> m_restaurant;
    // Remembers which helper m_restaurant was built over. It is only compared with the current
    // address and never dereferenced, because the helper it points at may already be gone.
    const DatabaseHelper *m_restaurantDatabase = nullptr;

    // A table's kept tickets as payloads and bill (0 for none), comparable at once.
    std::pair<Json, qint64> kept(qint64 tableId)
    {
        // Reads through the helper and hands on to the static overload, which also builds the
        // expected side of a comparison. Both sides are thus normalised alike: payloads [] with no
        // bill becomes the pair [] and 0.
        const KitchenTicketTables::Kept tickets = TestAwait::result(m_db->getKitchenTickets(tableId));
        return kept(tickets.payloads, tickets.invoiceId);
    }
    static std::pair<Json, qint64> kept(Json payloads, std::optional<qint64> invoiceId)
    {
        // A bill number of 0 would look the same as no bill, so the tests use real numbers such as
        // 71 and 72 where the bill matters.
        return {std::move(payloads), invoiceId.value_or(0)};
    }

    // The restaurant queue over the database open now (a test may open the file again).
    RestaurantOrderQueue &restaurantQueue()
    {
        // Rebuilds the queue when there is none yet or when m_db now points at another helper.
        // Without the address check, a test that reopens the file would go on using a queue tied
        // to the destroyed helper.
        if (!m_restaurant || m_restaurantDatabase != m_db.get()) {
            m_restaurant = std::make_unique<RestaurantOrderQueue>(*m_db);
            m_restaurantDatabase = m_db.get();
        }
        return *m_restaurant;
    }

private Q_SLOTS:
    void init()
    {
        // Constructing the helper does not create the file, so a test can still put a prepared
        // database at filePath() before the first operation opens it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = std::make_unique<DatabaseHelper>(m_dir->path());
    }

    void cleanup()
    {
        // The queue goes first because it refers to the helper. The helper goes before the
        // directory so that its connection is closed when the directory and the database file in
        // it are removed.
        m_restaurant.reset();
        m_db.reset();
        m_dir.reset();
    }

    // ---- file and schema ----

    void newFileGetsTheSchemaInOrder()
    {
        // The file name is fixed here on purpose: a helper that looked for another name would
        // leave the data of an existing installation behind.
        QCOMPARE(m_db->filePath(), QDir(m_dir->path()).filePath(QStringLiteral("pos_offline.db")));
        QVERIFY(!QFile::exists(m_db->filePath())); // opened on first use only
        TestAwait::result(m_db->database());
        QVERIFY(QFile::exists(m_db->filePath()));
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("PRAGMA user_version")).toInt(), 1);

        QStringList tables;
        // Rows of sqlite_master come back in the order the tables were created. Names starting
        // with sqlite_ are left out because SQLite adds its own sqlite_sequence table as soon as a
        // table uses AUTOINCREMENT.
        for (const auto &row : inspect(m_db->filePath(),
                                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                      "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))) {
            tables << row.value(0).toString();
        }
        QCOMPARE(tables, QStringList({"products", "orders", "order_items", "shifts", "categories",
                                      "restaurant_tables", "floors", "pending_restaurant_orders", "kitchen_tickets"}));
    }

    void columnsTypesAndDefaults_data()
    {
        QTest::addColumn<QString>("table");
        // The parts are joined in the order the test builds them: name, type, then " =" with the
        // default, then " pk". A column with default 0 is therefore written "send_receipt INTEGER
        // =0".
        QTest::addColumn<QStringList>("columns"); // name type [default] [pk]
        QTest::newRow("products") << "products"
                                  << QStringList{"id INTEGER pk", "name TEXT", "sku TEXT", "price REAL",
                                                 "image TEXT", "category_id INTEGER", "stock_level INTEGER",
                                                 "updated_at TEXT"};
        // The list is compared as a whole, so the position of a column counts as well as its name.
        // Rows are read back in column order, and other tests compare them as text.
        QTest::newRow("orders") << "orders"
                                << QStringList{"local_id INTEGER pk", "total REAL", "payment_method TEXT",
                                               "tender_amount REAL", "customer_phone TEXT", "email TEXT",
                                               "send_receipt INTEGER =0", "discount_type TEXT",
                                               "discount_value REAL", "created_at TEXT",
                                               "sync_status INTEGER =0", "synced_at TEXT",
                                               "idempotency_key TEXT", "refusal TEXT"};
        QTest::newRow("order_items") << "order_items"
                                     << QStringList{"id INTEGER pk", "order_local_id INTEGER",
                                                    "product_id INTEGER", "quantity INTEGER", "price REAL"};
        QTest::newRow("shifts") << "shifts"
                                << QStringList{"local_id INTEGER pk", "opening_cash REAL", "closing_cash REAL",
                                               "status TEXT", "opened_at TEXT", "closed_at TEXT", "note TEXT",
                                               "sync_status INTEGER =0"};
        QTest::newRow("categories") << "categories" << QStringList{"id INTEGER pk", "name TEXT"};
        QTest::newRow("restaurant_tables")
            << "restaurant_tables"
            << QStringList{"id INTEGER pk", "name TEXT", "capacity INTEGER", "status TEXT", "floor_id INTEGER",
                           "card_number TEXT", "card_uid TEXT", "grand_total REAL"};
        QTest::newRow("floors") << "floors" << QStringList{"id INTEGER pk", "name TEXT"};
        // keyed and bill_changed default to 0 like sync_status, so a row queued without them reads
        // as 0 and not as null. The full row text in pendingRestaurantOrders depends on these
        // defaults.
        QTest::newRow("pending_restaurant_orders")
            << "pending_restaurant_orders"
            << QStringList{"id INTEGER pk", "table_id INTEGER", "items_json TEXT", "card_number TEXT",
                           "action TEXT", "created_at TEXT", "sync_status INTEGER =0",
                           "idempotency_key TEXT", "refusal TEXT", "table_version TEXT", "merge_json TEXT",
                           "keyed INTEGER =0", "invoice_id INTEGER", "bill_changed INTEGER =0"};
        // The table's id is itself the primary key, so there can be at most one row for each
        // restaurant table. This is what makes a later send take the place of the earlier one.
        QTest::newRow("kitchen_tickets") << "kitchen_tickets"
                                         << QStringList{"table_id INTEGER pk", "payloads_json TEXT", "sent_at TEXT",
                                                        "invoice_id INTEGER"};
    }
    void columnsTypesAndDefaults()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // Opens the file and creates the schema. Without it there would be nothing to inspect,
        // since the helper opens its file only on first use.
        TestAwait::result(m_db->database());
        QStringList actual;
        // cid, name, type, notnull, dflt_value, pk
        for (const auto &row : inspect(m_db->filePath(), QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            QString text = row.value(1).toString() + QLatin1Char(' ') + row.value(2).toString();
            // SQLite reports a null default for a column that declares none, so the "=" part
            // appears only where the schema really has a DEFAULT clause.
            if (!row.value(4).isNull()) {
                text += QStringLiteral(" =") + row.value(4).toString();
            }
            // The pk value is the column's place within the primary key, counted from 1, and 0 for
            // columns outside it. With single-column keys, 1 marks the key itself.
            if (row.value(5).toInt() == 1) {
                text += QStringLiteral(" pk");
            }
            actual << text;
        }
        QCOMPARE(actual, columns);
    }

    void autoincrementAndForeignKeyClause()
    {
        TestAwait::result(m_db->database());
        const QString path = m_db->filePath();
        for (const char *name : {"orders", "order_items", "shifts", "pending_restaurant_orders"}) {
            const QString sql = inspectValue(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'")
                                                       .arg(QLatin1String(name)))
                                    .toString();
            QVERIFY2(sql.contains(QStringLiteral("PRIMARY KEY AUTOINCREMENT")), qPrintable(sql));
        }
        // id, seq, table, from, to, on_update, on_delete, match
        const auto keys = inspect(path, QStringLiteral("PRAGMA foreign_key_list(order_items)"));
        // Exactly one foreign key is expected, from order_items.order_local_id to orders.local_id
        // with ON DELETE CASCADE. Only the declaration is checked here; no order is deleted to see
        // the cascade act.
        QCOMPARE(int(keys.size()), 1);
        QCOMPARE(keys[0].value(2).toString(), QStringLiteral("orders"));
        QCOMPARE(keys[0].value(3).toString(), QStringLiteral("order_local_id"));
        QCOMPARE(keys[0].value(4).toString(), QStringLiteral("local_id"));
        QCOMPARE(keys[0].value(6).toString(), QStringLiteral("CASCADE"));
    }

    // Uses a dropped table as a marker. After the file is closed and shifts removed, a second
    // helper opens it; the product must still be there, user_version must still be 1, and shifts
    // must stay absent.
    void reopenKeepsDataWithoutRunningCreation()
    {
        TestAwait::result(m_db->insertProduct(product(1, "Nasi Lemak", "NL-1")));
        const QString path = m_db->filePath();
        // Closes the helper's connection before the table is dropped from outside, so the next
        // helper meets the changed file as a fresh start would.
        m_db.reset();

        // Were creation to run again, "shifts" would come back (and the other CREATE TABLEs fail).
        inspect(path, QStringLiteral("DROP TABLE shifts"));

        m_db = std::make_unique<DatabaseHelper>(m_dir->path());
        TestAwait::result(m_db->database());
        QCOMPARE(ids(TestAwait::result(m_db->getProducts())), QStringList{"1"});
        QCOMPARE(inspectValue(path, QStringLiteral("PRAGMA user_version")).toInt(), 1);
        QCOMPARE(inspectValue(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'shifts'")).toInt(), 0);
    }

    void databaseCanBeCalledRepeatedly()
    {
        // Only the first call has to open the file. The later one must succeed as well without
        // creating anything again, which would fail on the existing tables.
        TestAwait::result(m_db->database());
        TestAwait::result(m_db->database());
        QCOMPARE(TestAwait::result(m_db->getProducts()).size(), std::size_t(0));
    }

    // ---- products ----

    void productsRoundTripWithColumnsInOrder()
    {
        TestAwait::result(m_db->insertProduct(product(5, "Teh Tarik", "TT-5", 3.0)));
        const Rows rows = TestAwait::result(m_db->getProducts());
        QCOMPARE(rows.size(), std::size_t(1));
        // Lists stock_level as null although product() never set it, because a read returns each
        // column of the table. Comparing dumped text also pins the key order to the column order.
        const Json expected = Json{{"id", 5},        {"name", "Teh Tarik"},      {"sku", "TT-5"},
                                   {"price", 3.0},   {"image", nullptr},         {"category_id", 7},
                                   {"stock_level", nullptr}, {"updated_at", "2026-01-02T03:04:05.006"}};
        QCOMPARE(QString::fromStdString(rows[0].dump()), QString::fromStdString(expected.dump()));
        QVERIFY(rows[0]["price"].is_number_float());  // REAL column: 3.0, not 3
        QVERIFY(rows[0]["id"].is_number_integer());
    }

    // The second insert has the same id, so it replaces the row instead of failing on the primary
    // key or adding another. One row must be left, with the second name and the price 9.25.
    void insertProductReplacesSameId()
    {
        TestAwait::result(m_db->insertProduct(product(1, "Old", "A")));
        TestAwait::result(m_db->insertProduct(product(1, "New", "B", 9.25)));
        const Rows rows = TestAwait::result(m_db->getProducts());
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0]["name"].get<std::string>(), std::string("New"));
        QCOMPARE(rows[0]["price"].get<double>(), 9.25);
    }

    void insertProductsManyWithDifferingKeys()
    {
        Rows rows;
        // Each third row has only an id and a name, so neighbouring rows cannot all share one
        // column list. Row 3 (index 2) must come back with a null sku and row 4 (index 3) with
        // "SKU", which shows that no value slipped over from a neighbour of another shape.
        for (int i = 1; i <= 2000; ++i) {
            if (i % 3 == 0) {
                rows.push_back(Json{{"id", i}, {"name", "only name"}}); // another key set
            } else {
                rows.push_back(product(i, "Item", "SKU"));
            }
        }
        TestAwait::result(m_db->insertProducts(std::move(rows)));
        const Rows stored = TestAwait::result(m_db->getProducts());
        QCOMPARE(stored.size(), std::size_t(2000));
        QCOMPARE(stored[2]["id"].get<int>(), 3);
        QVERIFY(stored[2]["sku"].is_null());
        QCOMPARE(stored[3]["sku"].get<std::string>(), std::string("SKU"));
    }

    // The menu a table showed updates what it carries and keeps the rest of a pulled row; more
    // rows than one statement takes, so that batches meet rows of their own.
    void updateProductsKeepsTheColumnsTheyLack()
    {
        // This row has values in columns the menu rows below do not mention: sku, image,
        // stock_level and updated_at. They must survive the update, which a plain replace of the
        // row would turn into nulls.
        Json pulled = product(1, "Old name", "SKU-1", 4.0);
        pulled["image"] = "dish.png";
        pulled["stock_level"] = 7;
        TestAwait::result(m_db->insertProducts(Rows{pulled, product(2, "Untouched", "SKU-2")}));
        Rows menu;
        // Gives the odd ids 1 to 39, which is 20 rows. Id 1 exists already and is updated, the
        // others are new, and id 2 is never named and must not change.
        for (int id = 1; id <= 40; id += 2) {
            menu.push_back(Json{{"id", id}, {"name", "Menu"}, {"price", 5.5}, {"category_id", 3}});
        }
        menu.push_back(Json{{"id", 1}, {"name", "Renamed"}}); // no price: the one before stays

        TestAwait::result(m_db->updateProducts(std::move(menu)));

        const Rows stored = TestAwait::result(m_db->getProducts());
        // The 20 odd ids plus product 2 make 21 rows; the extra menu row for id 1 adds none.
        // Product 1 takes its name from that last row and its price 5.5 and category 3 from the
        // earlier menu row, so rows with the same id apply in order.
        QCOMPARE(stored.size(), std::size_t(21));
        QCOMPARE(stored[0], (Json{{"id", 1}, {"name", "Renamed"}, {"sku", "SKU-1"}, {"price", 5.5}, {"image", "dish.png"},
                                  {"category_id", 3}, {"stock_level", 7}, {"updated_at", pulled.at("updated_at")}}));
        QCOMPARE(stored[1]["name"], Json("Untouched"));
        QCOMPARE(stored[1]["sku"], Json("SKU-2"));
        QCOMPARE(stored[2]["name"], Json("Menu"));
        QVERIFY(stored[2]["sku"].is_null());
    }

    void insertProductsIsAllOrNothing_data()
    {
        // Each row carries a fragment of the message expected with it. The cases fail for
        // different reasons: a value the key column cannot hold, a column that does not exist, a
        // list where a single value belongs, and a row that is no object at all.
        QTest::addColumn<QString>("badRow");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("text in the integer key") << "{\"id\":\"abc\",\"name\":\"x\"}" << "datatype mismatch";
        QTest::newRow("key that is not a column") << "{\"id\":77,\"colour\":\"red\"}" << "no column named colour";
        QTest::newRow("list value") << "{\"id\":77,\"name\":[\"a\"]}" << "datatype mismatch";
        QTest::newRow("not an object") << "[1,2]" << "JSON object";
    }
    void insertProductsIsAllOrNothing()
    {
        QFETCH(QString, badRow);
        QFETCH(QString, messagePart);
        TestAwait::result(m_db->insertProduct(product(1, "Kept", "K")));
        Rows rows;
        // Ids 2 to 500 are 499 good rows, and the bad one goes in at index 250, after ids 2 to
        // 251. Good rows therefore stand on both sides of the failure, and a batch that kept its
        // first half would be noticed.
        for (int i = 2; i <= 500; ++i) {
            rows.push_back(product(i, "New", "N"));
        }
        rows.insert(rows.begin() + 250, Json::parse(badRow.toStdString()));
        const auto error = errorOf(m_db->insertProducts(std::move(rows)));
        QVERIFY(error.has_value());
        QVERIFY2(error->message().contains(messagePart), qPrintable(error->message()));
        // The error gives the same text through the standard exception interface and through
        // message(), so a handler that only knows std::exception still reports the full reason.
        QCOMPARE(QString::fromUtf8(error->what()), error->message());
        const Rows stored = TestAwait::result(m_db->getProducts());
        QCOMPARE(ids(stored), QStringList{"1"});
        QCOMPARE(stored[0]["name"].get<std::string>(), std::string("Kept"));
    }

    void valuesTakeTheColumnAffinity_data()
    {
        // Runs the same two rows through the single insert and through the batch insert. Both must
        // convert values alike, or the stored type would depend on which method happened to write
        // the row.
        QTest::addColumn<bool>("batch");
        QTest::newRow("one row") << false;
        QTest::newRow("batch") << true;
    }
    void valuesTakeTheColumnAffinity()
    {
        QFETCH(bool, batch);
        Json row = Json::object();
        row["id"] = 1;
        row["name"] = "";                               // empty text stays text, not null
        row["sku"] = "Teh \xE2\x98\x95 'O' \"ais\" %_"; // UTF-8, quotes, wildcards
        row["price"] = "12.5";                          // numeric text into REAL
        row["image"] = nullptr;
        row["category_id"] = "42";                      // numeric text into INTEGER
        row["stock_level"] = 3.0;                       // whole real into INTEGER
        row["updated_at"] = 123;                        // number into TEXT
        // Differs from the first row only in id, name and updated_at. Here updated_at is the real
        // 2.5, which a TEXT column has to store as "2.5"; the whole number in the first row
        // becomes "123".
        Json second = row;
        second["id"] = 2;
        second["name"] = "x";
        second["updated_at"] = 2.5;
        if (batch) {
            TestAwait::result(m_db->insertProducts(Rows{row, second}));
        } else {
            TestAwait::result(m_db->insertProduct(row));
            TestAwait::result(m_db->insertProduct(second));
        }
        const Rows stored = TestAwait::result(m_db->getProducts());
        QCOMPARE(stored.size(), std::size_t(2));
        // Shows the conversions side by side: the text "12.5" becomes the number 12.5, the text
        // "42" becomes 42, the real 3.0 becomes 3, and the number 123 becomes text. The empty name
        // stays "" and the null image stays null.
        const QString expected = QString::fromUtf8(
            "{\"id\":1,\"name\":\"\",\"sku\":\"Teh \xE2\x98\x95 'O' \\\"ais\\\" %_\",\"price\":12.5,\"image\":null,"
            "\"category_id\":42,\"stock_level\":3,\"updated_at\":\"123\"}");
        QCOMPARE(QString::fromStdString(stored[0].dump()), expected);
        QCOMPARE(QString::fromStdString(stored[1]["updated_at"].dump()), QStringLiteral("\"2.5\""));
        // Asks SQLite for the storage class of each value. Reading through the helper alone could
        // hide a wrong type if the conversion happened on the way out and not in the file.
        const auto types = inspect(m_db->filePath(), QStringLiteral("SELECT typeof(name), typeof(sku), typeof(price), "
                                                                    "typeof(image), typeof(category_id), "
                                                                    "typeof(stock_level), typeof(updated_at) "
                                                                    "FROM products WHERE id = 1"));
        QCOMPARE(types.at(0), QVariantList({"text", "text", "real", "null", "integer", "integer", "text"}));
    }

    void boolBecomesInteger()
    {
        // SQLite has no boolean type, so true has to arrive in the INTEGER column as 1.
        TestAwait::result(m_db->insertProduct(Json{{"id", 1}, {"stock_level", true}}));
        QCOMPARE(TestAwait::result(m_db->getProducts())[0]["stock_level"].get<int>(), 1);
    }

    void singleInsertErrors()
    {
        // Each call must fail on its own: an object where a single value belongs, text as the
        // integer key, and names that are not columns of the table in question. The final read
        // finds no products, so the refused inserts left nothing behind.
        QVERIFY(errorOf(m_db->insertProduct(Json{{"id", 1}, {"name", Json{{"a", 1}}}})).has_value());
        QVERIFY(errorOf(m_db->insertProduct(Json{{"id", "one"}})).has_value());
        QVERIFY(errorOf(m_db->insertCategory(Json{{"id", 1}, {"title", "x"}})).has_value());
        QVERIFY(errorOf(m_db->insertTable(Json{{"id", 1}, {"seats", 4}})).has_value());
        QVERIFY(errorOf(restaurantQueue().enqueueRow(Json{{"table", 1}})).has_value());
        // The connection is still usable afterwards.
        QCOMPARE(TestAwait::result(m_db->getProducts()).size(), std::size_t(0));
    }

    // ---- categories ----

    void categories()
    {
        TestAwait::result(m_db->insertCategory(Json{{"id", 2}, {"name", "Drinks"}}));
        // The batch adds id 1 and replaces id 2, so "Drinks" turns into "Beverages" and the list
        // has two rows in id order.
        TestAwait::result(m_db->insertCategories(Rows{Json{{"id", 1}, {"name", "Food"}}, Json{{"id", 2}, {"name", "Beverages"}}}));
        const Rows rows = TestAwait::result(m_db->getCategories());
        const QString expected = QString::fromUtf8("[{\"id\":1,\"name\":\"Food\"},{\"id\":2,\"name\":\"Beverages\"}]");
        QCOMPARE(QString::fromStdString(Json(rows).dump()), expected);
        // The valid "Desserts" row comes before the bad one and must be undone with it, so the
        // count stays at 2.
        const auto error = errorOf(m_db->insertCategories(Rows{Json{{"id", 3}, {"name", "Desserts"}}, Json{{"id", "x"}}}));
        QVERIFY(error.has_value());
        QCOMPARE(TestAwait::result(m_db->getCategories()).size(), std::size_t(2));
    }

    // ---- floor ----

    void insertTableTwiceKeepsOneRowWithSecondValues()
    {
        TestAwait::result(m_db->insertTable(table(4, "T4", "available")));
        // Changes the nullable card_number and grand_total as well as the name and status, so the
        // check covers values that go from null to set. card_uid stays null in both versions.
        Json second = table(4, "Table Four", "occupied");
        second["card_number"] = "C-77";
        second["grand_total"] = 42.5;
        TestAwait::result(m_db->insertTable(second));
        const Rows rows = TestAwait::result(m_db->getTables());
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(rows[0].dump()), QString::fromStdString(second.dump()));
    }

    void clearTablesEmptiesTablesAndFloors()
    {
        TestAwait::result(m_db->insertTable(table(1, "T1")));
        // Puts the floor into the file over a connection of its own, so that clearing has
        // something to remove from floors as well as from restaurant_tables.
        inspect(m_db->filePath(), QStringLiteral("INSERT INTO floors (id, name) VALUES (1, 'Main')"));
        TestAwait::result(m_db->clearTables());
        QCOMPARE(TestAwait::result(m_db->getTables()).size(), std::size_t(0));
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("SELECT count(*) FROM floors")).toInt(), 0);
    }

    void replaceTablesReplacesTheWholeFloor()
    {
        TestAwait::result(m_db->insertTable(table(1, "T1")));
        TestAwait::result(m_db->insertTable(table(2, "T2")));
        inspect(m_db->filePath(), QStringLiteral("INSERT INTO floors (id, name) VALUES (1, 'Main')"));
        // Table 1 is not in the new list and must vanish, table 2 is in both and takes its new
        // values, and table 3 is added. They come back ordered by id, 2 then 3, although they were
        // given the other way round.
        TestAwait::result(m_db->replaceTables(Rows{table(3, "T3"), table(2, "T2 new", "occupied")}));
        const Rows rows = TestAwait::result(m_db->getTables());
        QCOMPARE(ids(rows), QStringList({"2", "3"}));
        QCOMPARE(rows[0]["name"].get<std::string>(), std::string("T2 new"));
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("SELECT count(*) FROM floors")).toInt(), 0);

        // An empty list is a valid floor and not a request to do nothing: it removes all the
        // tables.
        TestAwait::result(m_db->replaceTables(Rows{}));
        QCOMPARE(TestAwait::result(m_db->getTables()).size(), std::size_t(0));
    }

    void replaceTablesFailingHalfWayKeepsTheOldFloor()
    {
        TestAwait::result(m_db->replaceTables(Rows{table(1, "T1"), table(2, "T2")}));
        inspect(m_db->filePath(), QStringLiteral("INSERT INTO floors (id, name) VALUES (1, 'Main')"));
        const Json before = Json(TestAwait::result(m_db->getTables()));

        Json bad = table(9, "bad");
        bad["id"] = "nine";
        // Two good tables precede the bad one and another follows it. Since replacing also removes
        // the old rows, a failure must bring those back too; the unchanged dump and the floors
        // count of 1 show that the removal and the inserts form one unit.
        const auto error = errorOf(m_db->replaceTables(Rows{table(3, "T3"), table(4, "T4"), bad, table(5, "T5")}));
        QVERIFY(error.has_value());
        QCOMPARE(QString::fromStdString(Json(TestAwait::result(m_db->getTables())).dump()), QString::fromStdString(before.dump()));
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("SELECT count(*) FROM floors")).toInt(), 1);

        // An unknown key half way fails the same way.
        Json unknown = table(6, "T6");
        unknown["waiter"] = "Ali";
        QVERIFY(errorOf(m_db->replaceTables(Rows{table(3, "T3"), unknown})).has_value());
        QCOMPARE(QString::fromStdString(Json(TestAwait::result(m_db->getTables())).dump()), QString::fromStdString(before.dump()));
    }

    void readerQueuedBehindReplaceSeesTheNewFloor()
    {
        TestAwait::result(m_db->replaceTables(Rows{table(1, "T1"), table(2, "T2")}));
        // Neither task is awaited before the other is started, and the later one is awaited first.
        // The read must still see tables 7 and 8, never the old floor or an empty one in between.
        auto replacing = m_db->replaceTables(Rows{table(7, "T7"), table(8, "T8")});
        auto reading = m_db->getTables(); // called while the replacement is in flight
        QCOMPARE(ids(TestAwait::result(std::move(reading))), QStringList({"7", "8"}));
        TestAwait::result(std::move(replacing));
    }

    // ---- retail orders ----

    void createOrderWithTwoItems()
    {
        // The total matches the items: 2 at 4.5 plus 1 at 3.5 gives 12.5. The returned id is the
        // order's local_id, which the items must carry in order_local_id.
        const qint64 localId = TestAwait::result(m_db->createOrder(
            orderRow(12.5), Rows{Json{{"product_id", 3}, {"quantity", 2}, {"price", 4.5}},
                                 Json{{"product_id", 8}, {"quantity", 1}, {"price", 3.5}}}));
        QVERIFY(localId > 0);

        const Rows orders = TestAwait::result(m_db->getPendingOrders());
        QCOMPARE(orders.size(), std::size_t(1));
        QCOMPARE(orders[0]["local_id"].get<qint64>(), localId);
        QCOMPARE(orders[0]["total"].get<double>(), 12.5);
        QCOMPARE(orders[0]["payment_method"].get<std::string>(), std::string("cash"));
        QVERIFY(orders[0]["synced_at"].is_null());

        const Rows items = TestAwait::result(m_db->getOrderItems(localId));
        QCOMPARE(items.size(), std::size_t(2));
        const QString firstItem =
            QString::fromUtf8("{\"id\":1,\"order_local_id\":%1,\"product_id\":3,\"quantity\":2,\"price\":4.5}").arg(localId);
        const QString secondItem =
            QString::fromUtf8("{\"id\":2,\"order_local_id\":%1,\"product_id\":8,\"quantity\":1,\"price\":3.5}").arg(localId);
        QCOMPARE(QString::fromStdString(items[0].dump()), firstItem);
        QCOMPARE(QString::fromStdString(items[1].dump()), secondItem);

        // An order with a single column and no items is accepted. It gets the next id, has an
        // empty item list, and leaves the two items of the first order where they are.
        const qint64 second = TestAwait::result(m_db->createOrder(Json{{"total", 1.0}}, Rows{}));
        QCOMPARE(second, localId + 1);
        QCOMPARE(TestAwait::result(m_db->getOrderItems(second)).size(), std::size_t(0));
        QCOMPARE(TestAwait::result(m_db->getOrderItems(localId)).size(), std::size_t(2));
        // Defaults of a sparse row.
        const Rows pending = TestAwait::result(m_db->getPendingOrders());
        QCOMPARE(pending.size(), std::size_t(2));
        // Row 1 is the sparse order. It never named send_receipt or sync_status, so both zeros
        // come from the column defaults, and the 0 in sync_status is what makes it count as
        // pending.
        QCOMPARE(pending[1]["send_receipt"].get<int>(), 0);
        QCOMPARE(pending[1]["sync_status"].get<int>(), 0);
    }

    void createOrderRejectedItemLeavesNoOrder_data()
    {
        // The bad item is always the second one. By then the order and a good item have been
        // accepted, so each case needs real work to be undone and not only an early refusal.
        QTest::addColumn<QString>("badItem");
        QTest::newRow("key that is not a column") << "{\"product_id\":8,\"quantity\":1,\"price\":3.5,\"note\":\"x\"}";
        QTest::newRow("value the database rejects") << "{\"product_id\":8,\"quantity\":[1],\"price\":3.5}";
        QTest::newRow("not an object") << "\"item\"";
    }
    void createOrderRejectedItemLeavesNoOrder()
    {
        QFETCH(QString, badItem);
        const auto error = errorOf(m_db->createOrder(
            orderRow(8.0), Rows{Json{{"product_id", 3}, {"quantity", 1}, {"price", 4.5}},
                                Json::parse(badItem.toStdString())}));
        QVERIFY(error.has_value());
        QVERIFY(!error->message().isEmpty());
        QCOMPARE(TestAwait::result(m_db->getPendingOrders()).size(), std::size_t(0));
        // Counts both tables directly in the file. getPendingOrders() could not show an item left
        // behind without its order.
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("SELECT count(*) FROM orders")).toInt(), 0);
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("SELECT count(*) FROM order_items")).toInt(), 0);
    }

    void createOrderRejectsAnOrderKeyThatIsNotAColumn()
    {
        Json order = orderRow(1.0);
        // An order given with a key that has no column is refused as a whole; the key is not
        // silently dropped, even though its value here is just an empty list.
        order["cart"] = Json::array();
        QVERIFY(errorOf(m_db->createOrder(order, Rows{})).has_value());
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("SELECT count(*) FROM orders")).toInt(), 0);
    }

    void markOrdersSynced()
    {
        const qint64 first = TestAwait::result(m_db->createOrder(orderRow(1.0), Rows{}));
        const qint64 second = TestAwait::result(m_db->createOrder(orderRow(2.0), Rows{}));
        const qint64 third = TestAwait::result(m_db->createOrder(orderRow(3.0), Rows{}));
        // Marks the first and third of three orders, so an update covering the whole range between
        // the ids would wrongly take the second one along.
        TestAwait::result(m_db->markOrdersSynced({first, third}));

        const Rows pending = TestAwait::result(m_db->getPendingOrders());
        QCOMPARE(ids(pending, "local_id"), QStringList{QString::number(second)});

        const auto rows = inspect(m_db->filePath(), QStringLiteral("SELECT sync_status, synced_at FROM orders "
                                                                   "WHERE local_id IN (%1, %2)").arg(first).arg(third));
        QCOMPARE(int(rows.size()), 2);
        // Accepts three or six digits after the seconds and no time zone suffix, the same shape as
        // the created_at values used in these tests.
        static const QRegularExpression iso(QString::fromUtf8("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$"));
        for (const QVariantList &row : rows) {
            QCOMPARE(row.value(0).toInt(), 1);
            QVERIFY2(iso.match(row.value(1).toString()).hasMatch(), qPrintable(row.value(1).toString()));
        }
    }

    // ---- queued restaurant orders ----

    void pendingRestaurantOrders()
    {
        // Pins the action names as text because they are stored in the file. Changing a constant
        // would leave rows queued earlier with an action that no longer equals it.
        QCOMPARE(QString::fromLatin1(PendingAction::Save), QStringLiteral("save"));
        QCOMPARE(QString::fromLatin1(PendingAction::Kitchen), QStringLiteral("kitchen"));
        QCOMPARE(QString::fromLatin1(PendingAction::KitchenOnly), QStringLiteral("kitchen_only"));
        QCOMPARE(QString::fromLatin1(PendingAction::KitchenConfirm), QStringLiteral("kitchen_confirm"));

        const qint64 first = TestAwait::result(restaurantQueue().enqueueRow(pendingRow(5, PendingAction::Save)));
        Json kitchen = pendingRow(6, PendingAction::Kitchen);
        kitchen["card_number"] = "CARD-1";
        const qint64 second = TestAwait::result(restaurantQueue().enqueueRow(kitchen));
        QCOMPARE(second, first + 1);

        Rows rows = TestAwait::result(restaurantQueue().pendingRows());
        QCOMPARE(rows.size(), std::size_t(2));
        // The key is generated anew for each row, so it is only checked for being a valid UUID and
        // then erased; otherwise the literal text below could never match.
        QVERIFY(!QUuid::fromString(keyOf(rows[1])).isNull());
        rows[1].erase("idempotency_key");
        const QString expectedRow = QString::fromUtf8("{\"id\":%1,\"table_id\":6,\"items_json\":\"[{\\\"product_id\\\":3,\\\"quantity\\\":2,\\\"price\\\":4.5,\\\"note\\\":null}]\",\"card_number\":\"CARD-1\",\"action\":\"kitchen\",\"created_at\":\"2026-01-02T10:00:00.125\",\"sync_status\":0,\"refusal\":null,\"table_version\":null,\"merge_json\":null,\"keyed\":0,\"invoice_id\":null,\"bill_changed\":0}").arg(second);
        QCOMPARE(QString::fromStdString(rows[1].dump()), expectedRow);

        // A delivered row leaves the pending list but is not deleted: the file still has it, with
        // sync_status 1.
        TestAwait::result(restaurantQueue().markDelivered(first));
        rows = TestAwait::result(restaurantQueue().pendingRows());
        QCOMPARE(ids(rows), QStringList{QString::number(second)});
        QCOMPARE(inspectValue(m_db->filePath(),
                              QStringLiteral("SELECT sync_status FROM pending_restaurant_orders WHERE id = %1").arg(first))
                     .toInt(),
                 1);
    }

    void markPendingRestaurantOrderSaved()
    {
        const qint64 id = TestAwait::result(restaurantQueue().enqueueRow(pendingRow(6, PendingAction::Kitchen)));
        const qint64 other = TestAwait::result(restaurantQueue().enqueueRow(pendingRow(7, PendingAction::Kitchen)));
        // The quotes are part of the version text and have to be stored as they are. Saving does
        // only half of a kitchen row's work, so the action changes from "kitchen" to
        // "kitchen_only" and the row stays pending; a retry then does not save the order again.
        TestAwait::result(restaurantQueue().markSaved(id, QByteArrayLiteral("\"41\"")));

        const Rows rows = TestAwait::result(restaurantQueue().pendingRows());
        QCOMPARE(rows.size(), std::size_t(2)); // still owed: the kitchen call
        QCOMPARE(rows[0]["id"].get<qint64>(), id);
        QCOMPARE(rows[0]["action"].get<std::string>(), std::string(PendingAction::KitchenOnly));
        // The kitchen call names the version the save made.
        QCOMPARE(rows[0]["table_version"].get<std::string>(), std::string("\"41\""));
        QCOMPARE(rows[0]["sync_status"].get<int>(), 0);
        // The second row is there to show that only the named row changes.
        QCOMPARE(rows[1]["id"].get<qint64>(), other);
        QCOMPARE(rows[1]["action"].get<std::string>(), std::string(PendingAction::Kitchen));

        TestAwait::result(restaurantQueue().markDelivered(id));
        QCOMPARE(ids(TestAwait::result(restaurantQueue().pendingRows())), QStringList{QString::number(other)});
    }

    // ---- idempotency keys of queued rows ----

    void everyQueuedRowHasAKeyOfItsOwn_data() { addQueueRows(); }
    void everyQueuedRowHasAKeyOfItsOwn()
    {
        QFETCH(QString, queue);
        // A second file, as after pos_offline.db was recreated or on a terminal cloned from
        // the same image: its first row has the same id as this file's first row.
        QTemporaryDir otherDir;
        // Declared after its directory so that it is destroyed first and has closed its file when
        // the directory is removed.
        DatabaseHelper other(otherDir.path());
        // Equal ids in two separate files are what the test needs: a key derived from the row id
        // would then be equal as well. Two rows here and one there must give three different keys.
        QCOMPARE(queueOne(*m_db, queue), queueOne(other, queue));
        queueOne(*m_db, queue);

        const Rows here = pendingIn(*m_db, queue);
        const Rows there = pendingIn(other, queue);
        QCOMPARE(here.size(), std::size_t(2));
        const QStringList keys{keyOf(here[0]), keyOf(here[1]), keyOf(there[0])};
        for (const QString &key : keys) {
            QVERIFY2(!QUuid::fromString(key).isNull(), qPrintable(key));
        }
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 3);
    }

    void keyIsStoredWithTheRowAndKeptOnReopening_data() { addQueueRows(); }
    void keyIsStoredWithTheRowAndKeptOnReopening()
    {
        QFETCH(QString, queue);
        const qint64 id = queueOne(*m_db, queue);
        // In the file from the moment the row is queued.
        const QString key = inspectValue(m_db->filePath(), QStringLiteral("SELECT idempotency_key FROM %1 WHERE %2 = %3")
                                                               .arg(queue, idColumnOf(queue))
                                                               .arg(id))
                                .toString();
        QVERIFY(!QUuid::fromString(key).isNull());
        QCOMPARE(keyOf(pendingIn(*m_db, queue).at(0)), key);
        // Reopens the file with a new helper. The key must be the stored one, because a row that
        // changed its key after a restart would no longer be recognised as the same order.
        m_db = std::make_unique<DatabaseHelper>(m_dir->path());
        QCOMPARE(keyOf(pendingIn(*m_db, queue).at(0)), key);
    }

    void legacyFileGainsTheKeyColumnAndItsRowsAKeyEach_data() { addQueueRows(); }
    void legacyFileGainsTheKeyColumnAndItsRowsAKeyEach()
    {
        QFETCH(QString, queue);
        // Has to come before the first use of m_db, which opens the file; pendingIn() below is
        // what makes the helper open this older one and bring it up to date.
        writeLegacyDatabase(m_db->filePath());
        const Rows rows = pendingIn(*m_db, queue);
        QCOMPARE(rows.size(), std::size_t(1));
        const QString key = keyOf(rows[0]);
        QVERIFY2(!QUuid::fromString(key).isNull(), qPrintable(key));
        // Given once and stored: read again, and after reopening, the row has the same key.
        QCOMPARE(keyOf(pendingIn(*m_db, queue).at(0)), key);
        m_db = std::make_unique<DatabaseHelper>(m_dir->path());
        QCOMPARE(keyOf(pendingIn(*m_db, queue).at(0)), key);
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("SELECT idempotency_key FROM %1").arg(queue)).toString(), key);
        // Nothing else of the file changed meaning.
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("PRAGMA user_version")).toInt(), 1);
        // The row's own values must pass through the upgrade unchanged: it is still pending and
        // keeps the time it was queued, which differs between the two queues.
        QCOMPARE(rows[0].at("sync_status").get<int>(), 0);
        QCOMPARE(QString::fromStdString(rows[0].at("created_at").get<std::string>()),
                 queue == "orders" ? "2026-11-30T18:00:00.000" : "2026-11-30T18:05:00.000");
        // New rows of the old file get keys of their own.
        queueOne(*m_db, queue);
        const Rows both = pendingIn(*m_db, queue);
        QCOMPARE(both.size(), std::size_t(2));
        QVERIFY(!keyOf(both[1]).isEmpty());
        QVERIFY(keyOf(both[1]) != key);
    }

    // ---- last kitchen tickets ----

    // Also on a file written before they were kept (the table comes on open), and on one
    // written before they carried their bill (the column comes).
    void kitchenTicketsAreTheLastOfEachTableUntilForgotten_data()
    {
        // Names how old the file is. "no tickets" writes only the older database, and "no bills"
        // adds a tickets table without the bill column on top of it, which is why the test writes
        // the older database for both.
        QTest::addColumn<QString>("file");
        QTest::newRow("new file") << "new";
        QTest::newRow("file before kitchen tickets") << "no tickets";
        QTest::newRow("file before their bills") << "no bills";
    }
    void kitchenTicketsAreTheLastOfEachTableUntilForgotten()
    {
        QFETCH(QString, file);
        if (file != QStringLiteral("new")) {
            writeLegacyDatabase(m_db->filePath());
        }
        if (file == QStringLiteral("no bills")) {
            writeKitchenTicketsWithoutBills(m_db->filePath());
        }
        // Two tickets for one table, against one in the later send. If sends were added together
        // and not replaced, table 4 would end up with three.
        const Json first = Json::array({{{"department", "Kitchen"}, {"ip", "127.0.0.1"}, {"data_base64", "QQ=="}},
                                        {{"department", "Bar"}, {"ip", "::1"}, {"data_base64", "Qg=="}}});
        const Json second = Json::array({{{"department", "Kitchen"}, {"ip", "127.0.0.1"}, {"data_base64", "Qw=="}}});
        const Json other = Json::array({{{"department", "Bar"}, {"ip", "::1"}, {"data_base64", "RA=="}}});
        // A table nothing was kept for is no error: it reads as an empty list without a bill, the
        // same as after forgetting.
        QCOMPARE(kept(4), kept(Json::array(), std::nullopt));
        TestAwait::result(m_db->keepKitchenTickets(4, first, 71));
        // Table 5 is kept without a bill and is not touched again, so it shows that replacing and
        // forgetting table 4 leave other tables alone.
        TestAwait::result(m_db->keepKitchenTickets(5, other, std::nullopt));
        QCOMPARE(kept(4), kept(first, 71));
        TestAwait::result(m_db->keepKitchenTickets(4, second, 72));
        // Kept across a restart, the later send in place of the earlier.
        m_db = std::make_unique<DatabaseHelper>(m_dir->path());
        QCOMPARE(kept(4), kept(second, 72));

        TestAwait::result(m_db->forgetKitchenTickets(4));
        QCOMPARE(kept(4), kept(Json::array(), std::nullopt));
        QCOMPARE(kept(5), kept(other, std::nullopt));
        // The older file brings one pending restaurant order with it. Adding the tickets table or
        // its column must not lose that row.
        if (file != QStringLiteral("new")) {
            QCOMPARE(TestAwait::result(restaurantQueue().pendingRows()).size(), std::size_t(1));
        }
    }

    // Tickets a terminal kept before they carried their bill open and read back without one.
    void ticketsKeptBeforeTheirBillReadBackWithoutOne()
    {
        writeLegacyDatabase(m_db->filePath());
        writeKitchenTicketsWithoutBills(m_db->filePath());

        QCOMPARE(kept(9), kept(Json::array({{{"department", "Kitchen"}, {"data_base64", "Sw=="}}}), std::nullopt));
        // Counts 1 only if the column exists and is declared INTEGER, so the upgraded file has the
        // same type as a new one.
        QCOMPARE(inspectValue(m_db->filePath(),
                              QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('kitchen_tickets') "
                                             "WHERE name = 'invoice_id' AND type = 'INTEGER'"))
                     .toInt(),
                 1);
    }

    // ---- refused restaurant rows ----

    // Also on a file written before refusals were kept: the column comes on open.
    void refusedRowLeavesTheQueueKeepsItsReasonAndCanComeBack_data()
    {
        QTest::addColumn<bool>("legacyFile");
        QTest::newRow("new file") << false;
        QTest::newRow("older file") << true;
    }
    void refusedRowLeavesTheQueueKeepsItsReasonAndCanComeBack()
    {
        QFETCH(bool, legacyFile);
        if (legacyFile) {
            writeLegacyDatabase(m_db->filePath());
        }
        // Both rows belong to table 6, so whatever happens to the refused one has to go by row id
        // and not by table.
        const qint64 refused = TestAwait::result(restaurantQueue().enqueueRow(pendingRow(6, PendingAction::Save)));
        const qint64 other = TestAwait::result(restaurantQueue().enqueueRow(pendingRow(6, PendingAction::Save)));
        // A local version that returns the ids as integers, so the lists compare directly with the
        // qint64 ids the queue hands out and removeOne() can take one of them.
        const auto ids = [](const Rows &rows) {
            QList<qint64> list;
            for (const Json &row : rows) {
                list << row.at("id").get<qint64>();
            }
            return list;
        };
        // Later lists are compared with this one and not with fixed ids, because the older file
        // already has a pending row of its own and would add one to the list.
        const QList<qint64> before = ids(TestAwait::result(restaurantQueue().pendingRows()));

        TestAwait::result(restaurantQueue().markRefused(refused, QStringLiteral("Product 8 does not exist.")));

        // The expected list is the earlier one without the refused id, so the check also covers
        // the order of the rows that remain.
        QList<qint64> expected = before;
        expected.removeOne(refused);
        QCOMPARE(ids(TestAwait::result(restaurantQueue().pendingRows())), expected);
        const Rows listed = TestAwait::result(restaurantQueue().refusedRows());
        QCOMPARE(ids(listed), QList<qint64>{refused});
        QCOMPARE(listed[0].at("refusal").get<std::string>(), std::string("Product 8 does not exist."));
        QCOMPARE(listed[0].at("items_json"), pendingRow(6, PendingAction::Save).at("items_json"));

        // Retried as it was, in its place.
        TestAwait::result(restaurantQueue().retry(refused));
        const Rows pending = TestAwait::result(restaurantQueue().pendingRows());
        QCOMPARE(ids(pending), before);
        // The row is looked up by id, since its position depends on whether the file had rows
        // before. Its refusal must be null again, or it would still look refused after the retry.
        const auto back = std::find_if(pending.begin(), pending.end(),
                                       [refused](const Json &row) { return row.at("id").get<qint64>() == refused; });
        QVERIFY(back != pending.end());
        QCOMPARE(back->at("items_json"), pendingRow(6, PendingAction::Save).at("items_json"));
        QVERIFY(back->at("refusal").is_null());
        QVERIFY(TestAwait::result(restaurantQueue().refusedRows()).empty());
        // Only a refused row can be discarded: a pending one stays in the queue.
        TestAwait::result(restaurantQueue().discardRefused(other));
        QCOMPARE(ids(TestAwait::result(restaurantQueue().pendingRows())), before);

        // Refuses the row a second time, since the retry made it pending again, and then discards
        // it. It must be gone from both lists while its record stays in the file with the
        // discarded status.
        TestAwait::result(restaurantQueue().markRefused(refused, QStringLiteral("Gone.")));
        TestAwait::result(restaurantQueue().discardRefused(refused));
        QCOMPARE(ids(TestAwait::result(restaurantQueue().pendingRows())), expected);
        QVERIFY(TestAwait::result(restaurantQueue().refusedRows()).empty());
        // Kept as a record.
        QCOMPARE(inspectValue(m_db->filePath(),
                              QStringLiteral("SELECT sync_status FROM pending_restaurant_orders WHERE id = %1").arg(refused))
                     .toInt(),
                 SyncStatus::Discarded);
    }

    // ---- failures of the file ----

    void unwritableLocationGivesDatabaseError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("database file is a directory") << "file-is-directory";
        QTest::newRow("directory below a plain file") << "below-file";
        QTest::newRow("read-only directory") << "read-only";
        QTest::newRow("file that is not a database") << "garbage";
    }
    void unwritableLocationGivesDatabaseError()
    {
        QFETCH(QString, kind);
        QString directory;
        // Creates a directory with the database's own name, so opening it as a file has to fail
        // even though the path exists and can be written to.
        if (kind == QLatin1String("file-is-directory")) {
            directory = m_dir->filePath(QStringLiteral("data"));
            QVERIFY(QDir().mkpath(QDir(directory).filePath(QStringLiteral("pos_offline.db"))));
        } else if (kind == QLatin1String("below-file")) {
            // The parent of the wanted directory is an ordinary file, so the directory cannot be
            // created and the failure comes before SQLite is involved.
            QFile file(m_dir->filePath(QStringLiteral("plain")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            directory = m_dir->filePath(QStringLiteral("plain/data"));
        } else if (kind == QLatin1String("garbage")) {
            // The file opens like any other, but its content is not an SQLite database. This
            // failure appears only when SQLite first reads it, so opening must include such a read
            // to report it.
            directory = m_dir->filePath(QStringLiteral("garbage"));
            QVERIFY(QDir().mkpath(directory));
            QFile file(QDir(directory).filePath(QStringLiteral("pos_offline.db")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
            file.close();
        } else {
#ifdef Q_OS_UNIX
            // Root may write to a directory whatever its permission bits say, so the expected
            // failure would not occur.
            if (::geteuid() == 0) {
                QSKIP("file permissions do not bind root");
            }
#else
            QSKIP("read-only directories are a POSIX permission test");
#endif
            directory = m_dir->filePath(QStringLiteral("locked"));
            QVERIFY(QDir().mkpath(directory));
            // Read and execute without write: the directory can be entered, but no database file
            // can be created in it.
            QVERIFY(QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }

        // A separate helper on the prepared directory. m_db is left unused, so its own file plays
        // no part in the result.
        DatabaseHelper helper(directory);
        auto error = errorOf(helper.database());
        QVERIFY(error.has_value());
        QVERIFY(!error->message().isEmpty());
        // Every operation reports it, and the opening is tried again each time.
        QVERIFY(errorOf(helper.getProducts()).has_value());
        QVERIFY(errorOf(helper.insertProduct(product(1, "x", "y"))).has_value());
        QVERIFY(errorOf(helper.createOrder(orderRow(1.0), Rows{})).has_value());
        RestaurantOrderQueue restaurant(helper);
        QVERIFY(errorOf(restaurant.pendingRows()).has_value());

        if (kind == QLatin1String("read-only")) {
            // Gives the write permission back while the same helper is still alive. The insert
            // then succeeds, which shows that the earlier failure was not remembered; the
            // directory can also be cleaned up again.
            QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            TestAwait::result(helper.insertProduct(product(1, "x", "y")));
            QCOMPARE(TestAwait::result(helper.getProducts()).size(), std::size_t(1));
        }
    }

    void missingDirectoryIsCreated()
    {
        // None of the three levels exists beforehand, so the helper has to create the whole path
        // and not just the last directory.
        const QString directory = m_dir->filePath(QStringLiteral("a/b/c"));
        DatabaseHelper helper(directory);
        TestAwait::result(helper.database());
        QVERIFY(QFile::exists(QDir(directory).filePath(QStringLiteral("pos_offline.db"))));
    }

    // ---- threading ----

    void workRunsOnOneWorkerThread()
    {
        QThread *first = nullptr;
        QThread *second = nullptr;
        QSemaphore done;
        m_db->postToWorkerForTesting([&] { first = QThread::currentThread(); done.release(); });
        TestAwait::result(m_db->insertProduct(product(1, "x", "y")));
        m_db->postToWorkerForTesting([&] { second = QThread::currentThread(); done.release(); });
        // Waits for both releases, for at most 60 seconds. The two pointers are written on the
        // worker, and only after acquiring both may this thread read them.
        QVERIFY(done.tryAcquire(2, 60000));
        QVERIFY(first != nullptr);
        QVERIFY(first != QThread::currentThread());
        QCOMPARE(first, second);
    }

    // Its answer is ready by then; a wake-up left to an event loop that may never run again
    // (at exit) would keep the caller's coroutine for good.
    void callerWaitingWhenTheHelperGoesGetsItsAnswer()
    {
        TestAwait::result(m_db->insertProduct(product(1, "x", "y")));
        // The gate is shared, so the function waiting on the worker keeps the semaphore alive by
        // itself. While the worker is held, the read that follows can only wait in the queue,
        // which makes the state at the next check certain.
        auto gate = std::make_shared<QSemaphore>();
        m_db->postToWorkerForTesting([gate] { gate->acquire(); }); // hold the worker
        const auto outcome = TestAwait::start(m_db->getProducts());
        QVERIFY(!outcome->done);

        // The worker is released just before the helper is destroyed. No event loop is run between
        // the reset and the checks, so the answer must have been delivered during the destruction
        // itself.
        gate->release();
        m_db.reset();
        QVERIFY(outcome->done);
        QVERIFY(!outcome->error);
        QCOMPARE(outcome->value->size(), std::size_t(1));
    }

    void callerAskingAgainWhileTheHelperGoesIsRefused()
    {
        auto gate = std::make_shared<QSemaphore>();
        m_db->postToWorkerForTesting([gate] { gate->acquire(); }); // hold the worker
        // The first read is already queued and gets its answer. The coroutine then resumes during
        // the destruction and asks again, and that request must fail at once, since a caller left
        // waiting for a closed database would never finish.
        const auto outcome = TestAwait::start(readTwice(*m_db));

        gate->release();
        m_db.reset();
        QVERIFY(outcome->done);
        QVERIFY(outcome->error);
        try {
            // Only DatabaseError is caught. Any other exception type leaves the test function and
            // fails it, so the kind of error is checked along with its text.
            std::rethrow_exception(outcome->error);
        } catch (const DatabaseError &error) {
            QCOMPARE(error.message(), QStringLiteral("The local database is closed."));
        }
    }

    void uiThreadRunsWhileAnOperationIsPending()
    {
        TestAwait::result(m_db->insertProduct(product(1, "x", "y")));
        auto gate = std::make_shared<QSemaphore>();
        m_db->postToWorkerForTesting([gate] { gate->acquire(); }); // hold the worker
        // QVERIFY and QCOMPARE return from the function when they fail. Without this guard the
        // worker would stay blocked on the gate, and cleanup() would then wait for it without end
        // while destroying the helper.
        auto releaseOnFailure = qScopeGuard([gate] { gate->release(); });

        auto task = m_db->getProducts();
        QVERIFY(!task.isReady()); // the call returned without waiting for the database

        // The event loop keeps turning while the operation is pending.
        int ticks = 0;
        QEventLoop loop;
        QTimer timer;
        // A timer with interval 0 fires once on each pass of the event loop. Five ticks mean the
        // loop really turned while the worker was held, and the task must still be unfinished
        // afterwards.
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            if (++ticks == 5) {
                loop.quit();
            }
        });
        timer.start(0);
        loop.exec();
        timer.stop();
        QCOMPARE(ticks, 5);
        QVERIFY(!task.isReady());

        // From here the gate is released by hand, so the guard is switched off to avoid a second
        // release.
        releaseOnFailure.dismiss();
        gate->release();
        QCOMPARE(ids(TestAwait::result(std::move(task))), QStringList{"1"});
    }

    void operationsRunInCallOrder()
    {
        // All three are started before any is awaited, and the read is awaited first. It must find
        // one row named "second", which holds only if the worker takes the operations in the order
        // of the calls.
        auto a = m_db->insertProduct(product(1, "first", "s"));
        auto b = m_db->insertProduct(product(1, "second", "s"));
        auto c = m_db->getProducts();
        const Rows rows = TestAwait::result(std::move(c));
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0]["name"].get<std::string>(), std::string("second"));
        TestAwait::result(std::move(a));
        TestAwait::result(std::move(b));
    }

    void destructorFinishesQueuedWork()
    {
        // The task is kept and awaited only after the helper is gone, so its result must not
        // depend on the helper still existing. Reopening the file then shows that both rows were
        // really written.
        auto pending = m_db->insertProducts(Rows{product(1, "a", "s"), product(2, "b", "s")});
        m_db.reset(); // waits for the queued insert and closes the connection
        TestAwait::result(std::move(pending));
        m_db = std::make_unique<DatabaseHelper>(m_dir->path());
        QCOMPARE(TestAwait::result(m_db->getProducts()).size(), std::size_t(2));
    }

    void instanceAccessor()
    {
        // The instance is a plain pointer to a helper owned elsewhere, so a replaced helper has to
        // be registered again. It is set to null at the end because cleanup() destroys the helper
        // right after.
        DatabaseHelper::setInstance(m_db.get());
        QCOMPARE(&DatabaseHelper::instance(), m_db.get());
        m_db.reset();
        m_db = std::make_unique<DatabaseHelper>(m_dir->path());
        DatabaseHelper::setInstance(m_db.get());
        QCOMPARE(&DatabaseHelper::instance(), m_db.get());
        DatabaseHelper::setInstance(nullptr);
    }

    void committedWriteIsInTheFileWhenTheTaskReturns()
    {
        // The file is examined while the helper is still open. A journal or a -wal file at this
        // point would mean that part of the committed state lay outside the main file.
        TestAwait::result(m_db->insertProducts(Rows{product(1, "a", "s"), product(2, "b", "s")}));
        // Rollback journal: a finished commit leaves no journal behind, and the rows are in
        // the database file itself, as another connection sees them.
        QVERIFY(!QFile::exists(m_db->filePath() + QStringLiteral("-journal")));
        QVERIFY(!QFile::exists(m_db->filePath() + QStringLiteral("-wal")));
        QCOMPARE(inspectValue(m_db->filePath(), QStringLiteral("SELECT count(*) FROM products")).toInt(), 2);
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop that timers and awaited tasks
// need without a display. The moc output is included after it because the Q_OBJECT class is
// declared in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseHelper)
#include "test_database_helper.moc"
