// SPDX-License-Identifier: GPL-3.0-or-later
#include "cart_line_text.h"
#include "core/json_text.h"
#include "models/keyed_order_changes.h"

#include <QTest>

using namespace CartLineText;

namespace {

// "uuid quantity[ base N]" of each keyed item; a key made up by the save reads "new".
QStringList describeItems(const Json &items, const QStringList &knownKeys)
{
    QStringList texts;
    for (const Json &item : items) {
        // A key the save makes up cannot be predicted, so one that is not in knownKeys is printed
        // as "new" to keep the expected text fixed.
        const QString uuid = JsonText::text(item.at("line_uuid"));
        QString text = QStringLiteral("%1 %2").arg(knownKeys.contains(uuid) ? uuid : QStringLiteral("new"))
                           .arg(item.at("quantity").get<int>());
        // Only a line that was already loaded has a base quantity. Going from 1 to 2 on line a
        // reads "a 2 base 1", a line just added reads "b 1".
        if (item.contains("base_quantity")) {
            text += QStringLiteral(" base %1").arg(item.at("base_quantity").get<int>());
        }
        texts << text;
    }
    return texts;
}

} // namespace

// A till's changes named line by line, for a server that applies them to the lines' keys.
class TestKeyedOrderChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row holds the lines as loaded and as wanted, then four results: the items to send, the
    // lines removed, the units added and the units taken away. A line is written as dish, quantity
    // and "@" with its key, then its comment in quotes if it has one.
    void changesNameEachLine_data()
    {
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("taken");

        // The item carries the new total with the old one as its base (2, base 1), while the
        // additions hold only the difference, 1.
        QTest::newRow("one more of a loaded line")
            << QStringList{"Teh x1 @a"} << QStringList{"Teh x2 @a"} << QStringList{"a 2 base 1"} << QStringList{}
            << QStringList{"Teh x1"} << QStringList{};
        // The unchanged Teh appears in none of the four results, although its position in the list
        // has moved.
        QTest::newRow("a new line beside an unchanged one")
            << QStringList{"Teh x1 @a"} << QStringList{"Kopi x1 @b", "Teh x1 @a"}
            << QStringList{"b 1"} << QStringList{} << QStringList{"Kopi x1"} << QStringList{};
        QTest::newRow("a loaded line removed")
            << QStringList{"Teh x2 @a", "Kopi x1 @b"} << QStringList{"Kopi x1 @b"} << QStringList{}
            << QStringList{"a 2"} << QStringList{} << QStringList{"Teh x2"};
        // From 3 to 1 the line still exists, so it is sent as an item and not as removed; the
        // reductions hold the 2 units that went.
        QTest::newRow("fewer of a loaded line")
            << QStringList{"Teh x3 @a"} << QStringList{"Teh x1 @a"} << QStringList{"a 1 base 3"} << QStringList{}
            << QStringList{} << QStringList{"Teh x2"};
        // Two tills' identical lines stay two lines: each is named by its own key.
        QTest::newRow("same dish and comment, other key")
            << QStringList{"Teh x1 @a \"kurang\""} << QStringList{"Teh x1 @b \"kurang\"", "Teh x1 @a \"kurang\""}
            << QStringList{"b 1"} << QStringList{} << QStringList{"Teh x1"} << QStringList{};
        // A line stored before keys cannot be named: only the units added go, as a new line.
        QTest::newRow("keyless loaded line grown")
            << QStringList{"Teh x1 #7"} << QStringList{"Teh x3 #7"} << QStringList{"new 2"} << QStringList{}
            << QStringList{"Teh x2"} << QStringList{};
        QTest::newRow("keyless loaded line unchanged")
            << QStringList{"Teh x1 #7"} << QStringList{"Teh x1 #7"} << QStringList{} << QStringList{} << QStringList{}
            << QStringList{};
        // With nothing loaded there is nothing to compare with: the full quantity counts as added
        // and no base is sent.
        QTest::newRow("offline view: every line new")
            << QStringList{} << QStringList{"Satay x2 @c"} << QStringList{"c 2"} << QStringList{}
            << QStringList{"Satay x2"} << QStringList{};
    }
    void changesNameEachLine()
    {
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, wanted);
        // Holds every key used in the rows. A row with a further key must add it here, or
        // describeItems prints that key as "new".
        const QStringList keys{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        const std::vector<WaiterCartItem> before = lines(loaded);
        const std::vector<WaiterCartItem> after = lines(wanted);

        const Json items = KeyedOrderChanges::items(before, after);
        QTEST(describeItems(items, keys), "items");
        QStringList removed;
        for (const Json &gone : KeyedOrderChanges::removed(before, after)) {
            removed << QStringLiteral("%1 %2").arg(JsonText::text(gone.at("line_uuid"))).arg(gone.at("base_quantity").get<int>());
        }
        QTEST(removed, "removed");
        QTEST(describe(KeyedOrderChanges::additions(before, after)), "added");
        QTEST(describe(KeyedOrderChanges::reductions(before, after)), "taken");
        // The order-line keys come first, in their order, so a server without keys reads them alike.
        for (const Json &item : items) {
            // This holds only if Json keeps the order of insertion: sorted by name, "line_uuid"
            // would come before "product_id". The note is the fourth key.
            QCOMPARE(item.begin().key(), std::string("product_id"));
            QCOMPARE(std::next(item.begin(), 3).key(), std::string("note"));
        }
    }

    void aChangedCommentCarriesWhatWasShown()
    {
        // Key and quantity are the same on both sides, so the comment alone must be enough to
        // produce an item, with the old text in base_note.
        const Json items = KeyedOrderChanges::items(lines({"Teh x1 @a \"panas\""}), lines({"Teh x1 @a \"ais\""}));
        // Comes before the indexing below, since a failed QCOMPARE leaves the function.
        QCOMPARE(items.size(), std::size_t(1));
        QCOMPARE(JsonText::text(items[0].at("note")), QStringLiteral("ais"));
        QCOMPARE(JsonText::text(items[0].at("base_note")), QStringLiteral("panas"));
    }
};

QTEST_GUILESS_MAIN(TestKeyedOrderChanges)
#include "test_keyed_order_changes.moc"
