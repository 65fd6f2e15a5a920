// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors.h"
#include "model_journal.h"
#include "models/product.h"
#include "models/product_list_model.h"
#include "models/product_search.h"
#include "models/table_floor.h"

#include <QTest>

#include <optional>
#include <vector>

// Checks three things: how product and table rows are read from JSON, how the product search
// filters a catalogue, and how the product list model reports a replaced list. Test functions with
// a partner ending in _data run once for each row that partner adds, fetching the columns by name.
// The small helpers build products from compact text and reduce results to lists of ids or names,
// so a failure prints something readable. The metatype declarations let std::optional values serve
// as data columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// "1:Tea,2:Cake": id and name of each product.
std::vector<Product> productsOf(const QString &list)
{
    std::vector<Product> products;
    // Splitting an empty string would still give one empty item, which would become a product with
    // id 0 and no name.
    if (list.isEmpty()) {
        return products;
    }
    for (const QString &item : list.split(QLatin1Char(','))) {
        // Only the first colon separates, so a name may itself contain colons. "2:Cake" gives id 2
        // and name "Cake". The price is the same for every product, so only ids and names can make
        // two lists differ.
        products.push_back({item.section(QLatin1Char(':'), 0, 0).toLongLong(), item.section(QLatin1Char(':'), 1), 1.0});
    }
    return products;
}

QStringList idsOf(const std::vector<Product> &products)
{
    QStringList ids;
    for (const Product &product : products) {
        ids << QString::number(product.id);
    }
    return ids;
}

// The SKU is passed as JSON rather than text so that a row can also carry null for a product
// without one.
Json productRow(int id, const char *name, Json sku)
{
    return Json{{"id", id}, {"name", name}, {"sku", std::move(sku)}, {"price", 1.5}, {"image", nullptr}};
}

QStringList namesOf(const std::vector<Product> &products)
{
    QStringList names;
    for (const Product &product : products) {
        names << product.name;
    }
    return names;
}

} // namespace

class TestModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The counter's search: name or SKU containing the text, whatever the case; the text is
    // taken as typed (no wildcards), and the catalogue's order is kept.
    void productSearch_data()
    {
        QTest::addColumn<bool>("hasSearch");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"1", "2", "3", "4", "5", "6"};
        // The search text is unused here: hasSearch turns it into nullopt, which must give the
        // same full list as the empty text in the next row.
        QTest::newRow("absent") << false << QString() << all;
        QTest::newRow("empty") << true << QString() << all;
        QTest::newRow("name part") << true << "nasi" << QStringList{"1"};
        QTest::newRow("name other case") << true << "NASI LEMAK" << QStringList{"1"};
        QTest::newRow("sku any case") << true << "MG-0" << QStringList{"4"};
        // Matches through the SKUs NL-001, TT-002 and mg-004; no name contains "00".
        QTest::newRow("name or sku") << true << "00" << QStringList{"1", "2", "4"};
        QTest::newRow("no match") << true << "pizza" << QStringList{};
        QTest::newRow("percent is a percent") << true << "%" << QStringList{"6"};
        // As a one-character wildcard the underscore would match the blank in "Nasi Lemak" and
        // find product 1, so an empty result proves it is taken literally.
        QTest::newRow("underscore is an underscore") << true << "i_L" << QStringList{};
        QTest::newRow("quote is plain text") << true << "'" << QStringList{"3"};
        // Needs case folding of É to é, which a comparison folding only ASCII letters would miss.
        QTest::newRow("case beyond ASCII") << true << "CAFÉ" << QStringList{"5"};
        // Product 5 has a null SKU, so the search has to cope with that and still match by name.
        QTest::newRow("no SKU") << true << "kopi" << QStringList{"5"};
    }
    void productSearch()
    {
        QFETCH(bool, hasSearch);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const ProductSearch catalogue({productRow(1, "Nasi Lemak", "NL-001"), productRow(2, "Teh Tarik", "TT-002"),
                                       productRow(3, "Roti 'Canai'", "RC-3"), productRow(4, "Mee Goreng", "mg-004"),
                                       productRow(5, "Kopi Café", nullptr), productRow(6, "Soda 50% less sugar", "SD-6")});
        const auto text = hasSearch ? std::optional<QString>(search) : std::nullopt;
        QCOMPARE(idsOf(catalogue.matching(text)), expected);
    }

    void productSearchRefusesAnUnreadableRow()
    {
        // The constructor itself has to throw: one row with a number for a name refuses the whole
        // catalogue, although the row before it is sound.
        QVERIFY_THROWS_EXCEPTION(AppException, ProductSearch({productRow(1, "Tea", "T-1"), Json{{"id", 2}, {"name", 3}}}));
    }

    void productFromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("price");
        QTest::newRow("stored row") << R"({"id":7,"name":"Tea","sku":"T-1","price":3.5,"image":null,"category_id":2})" << 3.5;
        // A price may arrive as text; "3.50" has to read as 3.5, and in the next row the blanks
        // around 12 are ignored.
        QTest::newRow("price as text") << R"({"id":7,"name":"Tea","price":"3.50"})" << 3.5;
        QTest::newRow("price text with blanks") << R"({"id":7,"name":"Tea","price":" 12 "})" << 12.0;
        QTest::newRow("integer price") << R"({"id":7,"name":"Tea","price":4})" << 4.0;
        QTest::newRow("sku and image absent") << R"({"id":7,"name":"Tea","price":0.1})" << 0.1;
        QTest::newRow("image a text") << R"({"id":7,"name":"Tea","image":"tea.png","price":1.25})" << 1.25;
    }
    void productFromJson()
    {
        QFETCH(QString, json);
        QFETCH(double, price);
        const Product product = Product::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(product.id, qint64(7));
        QCOMPARE(product.name, QStringLiteral("Tea"));
        QCOMPARE(product.price, price);
    }

    void productRejects_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("id as text") << R"({"id":"7","name":"Tea","price":1})";
        // The value is whole, yet the JSON type counts: 7.0 is parsed as a floating-point number
        // and refused. Table ids are laxer, see tableFromJson_data.
        QTest::newRow("id a double") << R"({"id":7.0,"name":"Tea","price":1})";
        QTest::newRow("id missing") << R"({"name":"Tea","price":1})";
        QTest::newRow("name null") << R"({"id":7,"name":null,"price":1})";
        QTest::newRow("name a number") << R"({"id":7,"name":5,"price":1})";
        QTest::newRow("sku a number") << R"({"id":7,"name":"Tea","sku":12,"price":1})";
        QTest::newRow("image a map") << R"({"id":7,"name":"Tea","image":{},"price":1})";
        QTest::newRow("price null") << R"({"id":7,"name":"Tea","price":null})";
        QTest::newRow("price missing") << R"({"id":7,"name":"Tea"})";
        // A decimal comma does not make a number. The text must be refused, not read as 12 or
        // 1250.
        QTest::newRow("price not a number") << R"({"id":7,"name":"Tea","price":"12,50"})";
        QTest::newRow("price a boolean") << R"({"id":7,"name":"Tea","price":true})";
        // Still valid JSON, so parsing succeeds and the refusal has to come from fromJson. That
        // holds for all rows here.
        QTest::newRow("not an object") << R"([7,"Tea",1])";
    }
    void productRejects()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(AppException, Product::fromJson(Json::parse(json.toStdString())));
    }

    void tableFromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<double>>("grandTotal");
        QTest::addColumn<std::optional<QString>>("cardNumber");
        QTest::addColumn<std::optional<QString>>("cardUid");
        QTest::newRow("server table, total as text")
            << R"({"id":3,"name":"T3","capacity":4,"status":"occupied","grand_total":"45.50","card_number":"C-9","card_uid":"04A1"})"
            << qint64(3) << "T3" << qint64(4) << "occupied" << std::optional<double>(45.5)
            << std::optional<QString>("C-9") << std::optional<QString>("04A1");
        // The numeric card number becomes the text "1234", while the null UID stays without a
        // value instead of becoming an empty text.
        QTest::newRow("stored row, total a number, numeric card")
            << R"({"id":3,"name":"T3","capacity":4,"status":"dirty","floor_id":1,"card_number":1234,"card_uid":null,"grand_total":12.0})"
            << qint64(3) << "T3" << qint64(4) << "dirty" << std::optional<double>(12.0)
            << std::optional<QString>("1234") << std::optional<QString>();
        // Only the id is required. Null gives an empty name, capacity 0, status "available" and no
        // total, and the next row expects the same when the keys are absent.
        QTest::newRow("nulls take the defaults")
            << R"({"id":5,"name":null,"capacity":null,"status":null,"grand_total":null})"
            << qint64(5) << "" << qint64(0) << "available" << std::optional<double>()
            << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("keys absent") << R"({"id":5})" << qint64(5) << "" << qint64(0) << "available"
                                     << std::optional<double>() << std::optional<QString>() << std::optional<QString>();
        // The fraction is dropped, not rounded: 6.9 gives 6 and 2.5 gives 2.
        QTest::newRow("doubles cut to whole numbers")
            << R"({"id":6.9,"capacity":2.5})" << qint64(6) << "" << qint64(2) << "available"
            << std::optional<double>() << std::optional<QString>() << std::optional<QString>();
        // Unlike a product's price, a total that cannot be read does not refuse the row; it is
        // just left without a value.
        QTest::newRow("unparsable total is no total")
            << R"({"id":1,"grand_total":"n/a"})" << qint64(1) << "" << qint64(0) << "available"
            << std::optional<double>() << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("numeric name in text form")
            << R"({"id":1,"name":12})" << qint64(1) << "12" << qint64(0) << "available"
            << std::optional<double>() << std::optional<QString>() << std::optional<QString>();
    }
    void tableFromJson()
    {
        QFETCH(QString, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(qint64, capacity);
        QFETCH(QString, status);
        QFETCH(std::optional<double>, grandTotal);
        QFETCH(std::optional<QString>, cardNumber);
        QFETCH(std::optional<QString>, cardUid);
        const RestaurantTableFloor table = RestaurantTableFloor::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(table.id, id);
        QCOMPARE(table.name, name);
        QCOMPARE(table.capacity, capacity);
        QCOMPARE(table.status, status);
        // Comparing optionals also compares presence, so a missing total does not equal a total of
        // 0.
        QCOMPARE(table.grandTotal, grandTotal);
        QCOMPARE(table.cardNumber, cardNumber);
        QCOMPARE(table.cardUid, cardUid);
    }

    void tableRejects_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("id missing") << R"({"name":"T1"})";
        QTest::newRow("id as text") << R"({"id":"1"})";
        QTest::newRow("capacity as text") << R"({"id":1,"capacity":"4"})";
        // A qint64 ends near 9.2e18, and converting a larger double to it is undefined in C++, so
        // the range has to be tested before the fraction is cut. The next row covers the negative
        // end.
        QTest::newRow("id beyond any integer") << R"({"id":1e300})";
        QTest::newRow("capacity beyond any integer") << R"({"id":1,"capacity":-1e200})";
    }
    void tableRejects()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(AppException, RestaurantTableFloor::fromJson(Json::parse(json.toStdString())));
    }

    // ---- list models: a new list arrives as row-level changes ----

    void rowChanges_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Each entry is a kind of change with its first and last row, counted from 0 in the list
        // as it stands when that change is made.
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("first fill") << "" << "1:A,2:B" << QStringList{"insert 0-1"};
        // Removing B at row 1 leaves A, C, D, E, so D, at first row 3, is removed as row 2.
        QTest::newRow("narrowed, gaps apart") << "1:A,2:B,3:C,4:D,5:E" << "1:A,3:C,5:E"
                                              << QStringList{"remove 1-1", "remove 2-2"};
        // B goes in at row 1, giving A, B, C, E; D then belongs at row 3.
        QTest::newRow("widened again") << "1:A,3:C,5:E" << "1:A,2:B,3:C,4:D,5:E"
                                       << QStringList{"insert 1-1", "insert 3-3"};
        QTest::newRow("neighbours go in one run") << "1:A,2:B,3:C,4:D" << "1:A,4:D" << QStringList{"remove 1-2"};
        QTest::newRow("all swapped for others") << "1:A,2:B" << "3:C,4:D"
                                                << QStringList{"remove 0-1", "insert 0-1"};
        // A different id is a different product, so the old row goes and a new one comes. A change
        // entry is only for a row that keeps its id.
        QTest::newRow("one replaced in the middle") << "1:A,2:B,3:C" << "1:A,9:Z,3:C"
                                                    << QStringList{"remove 1-1", "insert 1-1"};
        QTest::newRow("kept rows with new content") << "1:A,2:B,3:C,4:D" << "1:A,2:b,3:c,4:D"
                                                    << QStringList{"change 1-2"};
        // Product 2 moves from row 1 to row 2 through the insertion, and its change is reported at
        // the new position.
        QTest::newRow("changes either side of an insertion") << "1:A,2:B" << "1:a,5:E,2:b"
                                                             << QStringList{"change 0-0", "insert 1-1", "change 2-2"};
        QTest::newRow("emptied") << "1:A,2:B" << "" << QStringList{"remove 0-1"};
        QTest::newRow("nothing changed") << "1:A,2:B" << "1:A,2:B" << QStringList{};
        // All three ids survive but their relative order differs, which is reported as a reset
        // rather than as row moves.
        QTest::newRow("kept rows in another order reset") << "1:A,2:B,3:C" << "3:C,1:A,2:B" << QStringList{"reset"};
        // With id 1 on two rows, the id no longer identifies a single row to match old against
        // new.
        QTest::newRow("a key twice resets") << "1:A" << "1:A,1:B" << QStringList{"reset"};
    }
    void rowChanges()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, entries);
        ProductListModel model;
        model.replaceRows(productsOf(before));
        // Attached after the first fill, so the journal holds only what the second replaceRows
        // emits.
        ModelJournal journal(&model);

        model.replaceRows(productsOf(after));

        QCOMPARE(journal.entries, entries);
        // The rows must equal the requested list however the change was signalled, a reset
        // included.
        QCOMPARE(namesOf(model.rows()), namesOf(productsOf(after)));
        // What a view built from the signals matches the model.
        QCOMPARE(journal.mirror, journal.contents());
        QCOMPARE(journal.contents(), namesOf(productsOf(after)));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
