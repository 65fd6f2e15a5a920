// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/errors.h"
#include "core/json_text.h"
#include "services/catalogue_reader.h"

#include <QTest>

// Feeds catalogue replies to CatalogueReader::read as JSON text. Each slot whose name ends in
// _data fills a table, and Qt Test runs the slot of the same name without that ending once per
// row. Some replies must be read, with absent values turned into null or 0.0, some must throw
// AppException, and some are sized around the product limit. The "NOW" passed in comes back as
// updated_at, so results don't depend on the clock.
class TestCatalogueReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // The text "12.50" becomes the number 12.5, and product_category_id comes out as
        // category_id.
        QTest::newRow("full product, text price")
            << R"({"success":true,"data":[{"id":1,"name":"Latte","sku":"LAT","price":"12.50","image":"a.jpg","product_category_id":3}]})"
            << R"({"success":true,"data":[{"id":1,"name":"Latte","sku":"LAT","price":12.5,"image":"a.jpg","category_id":3,"updated_at":"NOW"}]})";
        QTest::newRow("number prices")
            << R"({"success":true,"data":[{"id":1,"price":4},{"id":2,"price":2.25}]})"
            << R"({"success":true,"data":[{"id":1,"name":null,"sku":null,"price":4.0,"image":null,"category_id":null,"updated_at":"NOW"},)"
               R"({"id":2,"name":null,"sku":null,"price":2.25,"image":null,"category_id":null,"updated_at":"NOW"}]})";
        // An unusable price gives 0.0 and keeps its product, even when it is an object; an object
        // as name makes the whole read throw instead.
        QTest::newRow("prices that are no number")
            << R"({"success":true,"data":[{"id":1,"price":"ask"},{"id":2,"price":null},{"id":3},{"id":4,"price":{"amount":5}}]})"
            << R"({"success":true,"data":[{"id":1,"name":null,"sku":null,"price":0.0,"image":null,"category_id":null,"updated_at":"NOW"},)"
               R"({"id":2,"name":null,"sku":null,"price":0.0,"image":null,"category_id":null,"updated_at":"NOW"},)"
               R"({"id":3,"name":null,"sku":null,"price":0.0,"image":null,"category_id":null,"updated_at":"NOW"},)"
               R"({"id":4,"name":null,"sku":null,"price":0.0,"image":null,"category_id":null,"updated_at":"NOW"}]})";
        // The data inside meta, the id 9 inside tags and the name "x" inside extra must not reach
        // the product, which keeps id 5 and "Tea".
        QTest::newRow("unknown keys skipped at any depth")
            << R"({"message":"ok","meta":{"data":[1]},"success":true,"data":[{"tags":["a",{"id":9}],"id":5,"extra":{"name":"x"},"name":"Tea"}],"more":[]})"
            << R"({"success":true,"data":[{"id":5,"name":"Tea","sku":null,"price":0.0,"image":null,"category_id":null,"updated_at":"NOW"}]})";
        QTest::newRow("success kept as received") << R"({"success":"true","data":[]})" << R"({"success":"true","data":[]})";
        // Without a list the data key is left out, not written as an empty list.
        QTest::newRow("no data") << R"({"success":false,"message":"Denied"})" << R"({"success":false})";
        QTest::newRow("data not a list") << R"({"success":true,"data":{"id":1}})" << R"({"success":true})";
        QTest::newRow("not an object at all") << R"([1,2])" << R"({"success":null})";
    }
    void rows()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        // Comparing dumped text makes key order and number form count too, such as 4.0 against 4.
        QCOMPARE(JsonText::dump(CatalogueReader::read(reply.toUtf8(), "NOW")), expected);
    }

    void unreadableCatalogues_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("not JSON") << R"({"success":true,"data":[{"id":1,)";
        // One bad entry fails the whole reply, although the product before it is readable.
        QTest::newRow("number in the list") << R"({"success":true,"data":[{"id":1},7]})";
        QTest::newRow("list in the list") << R"({"success":true,"data":[[1]]})";
        QTest::newRow("structured name") << R"({"success":true,"data":[{"id":1,"name":{"en":"Tea"}}]})";
    }
    void unreadableCatalogues()
    {
        QFETCH(QString, reply);
        QVERIFY_THROWS_EXCEPTION(AppException, CatalogueReader::read(reply.toUtf8(), "NOW"));
    }

    // Empty objects make the most rows of the fewest bytes: the rows are bounded by their number.
    void productsUpToTheirBound_data()
    {
        QTest::addColumn<int>("products");
        QTest::newRow("at the bound") << int(CatalogueReader::MaxProducts);
        QTest::newRow("one past it") << int(CatalogueReader::MaxProducts) + 1;
    }
    void productsUpToTheirBound()
    {
        QFETCH(int, products);
        QByteArray reply = R"({"success":true,"data":[)";
        // Two products give "{},{},"; the last comma is then overwritten to close the list as
        // "{},{}]". This needs at least one product, or the opening bracket would be overwritten.
        reply += QByteArray("{},").repeated(products);
        reply.back() = ']';
        reply += '}';
        if (products > int(CatalogueReader::MaxProducts)) {
            QVERIFY_THROWS_EXCEPTION(AppException, CatalogueReader::read(reply, "NOW"));
        } else {
            QCOMPARE(CatalogueReader::read(reply, "NOW")["data"].size(), std::size_t(products));
        }
    }
};

QTEST_GUILESS_MAIN(TestCatalogueReader)
#include "test_catalogue_reader.moc"
