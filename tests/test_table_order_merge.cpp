// SPDX-License-Identifier: GPL-3.0-or-later
#include "cart_line_text.h"
#include "models/table_order_merge.h"

#include <QTest>

using namespace CartLineText;

// Another terminal saved the table after this one loaded it: what this one saves instead.
class TestTableOrderMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A line with the same # tag in several columns is one line seen at different moments: as this
    // terminal loaded it, as it wants it, and as the server holds it now. The expected column
    // carries no tags, so a row checks names, quantities and order.
    void ownChangesGoOnTopOfTheServersLines_data()
    {
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QStringList>("server");
        QTest::addColumn<QStringList>("saved");

        // This terminal's own new line comes out ahead of the server's, although nothing was
        // loaded here. Nasi was never seen by this terminal, so its absence from the second list
        // is no removal.
        QTest::newRow("another terminal held lines on a table this one saw empty")
            << QStringList{} << QStringList{"Kway x1"} << QStringList{"Nasi x2 #1"}
            << QStringList{"Kway x1", "Nasi x2"};
        QTest::newRow("nothing changed here but a new line")
            << QStringList{"Nasi x2 #1"} << QStringList{"Kway x1", "Nasi x2 #1"} << QStringList{"Nasi x2 #1", "Teh x1 #2"}
            << QStringList{"Kway x1", "Nasi x2", "Teh x1"};
        QTest::newRow("both changed one line: this later save wins")
            << QStringList{"Nasi x2 #1"} << QStringList{"Nasi x5 #1"} << QStringList{"Nasi x3 #1"}
            << QStringList{"Nasi x5"};
        QTest::newRow("changed there only: theirs stays")
            << QStringList{"Nasi x2 #1"} << QStringList{"Nasi x2 #1"} << QStringList{"Nasi x3 #1"}
            << QStringList{"Nasi x3"};
        QTest::newRow("removed here")
            << QStringList{"Nasi x2 #1", "Teh x1 #2"} << QStringList{"Teh x1 #2"} << QStringList{"Nasi x2 #1", "Teh x1 #2"}
            << QStringList{"Teh x1"};
        QTest::newRow("removed there and untouched here: stays removed")
            << QStringList{"Nasi x2 #1"} << QStringList{"Nasi x2 #1"} << QStringList{} << QStringList{};
        QTest::newRow("removed there but changed here: comes back")
            << QStringList{"Nasi x2 #1"} << QStringList{"Nasi x4 #1"} << QStringList{} << QStringList{"Nasi x4"};
        // The kitchen already has 2 and this terminal wants 3, so 3 - 2 = 1 unit is left to save.
        QTest::newRow("sent there, more wanted here: just the extra units")
            << QStringList{"Nasi x2 #1"} << QStringList{"Nasi x3 #1"} << QStringList{"Nasi x2 #1 sent"}
            << QStringList{"Nasi x1"};
        // The extra is counted from the loaded quantity, not from the server's: 3 wanted - 2
        // loaded = 1. Counting from the 4 sent there would give -1 and lose the unit added here.
        QTest::newRow("sent there with more: the units added here go on top")
            << QStringList{"Nasi x2 #1"} << QStringList{"Nasi x3 #1"} << QStringList{"Nasi x4 #1 sent"}
            << QStringList{"Nasi x1"};
        // Going from 2 to 1 adds nothing, and a sent unit cannot be taken back, so no line is
        // saved.
        QTest::newRow("sent there, fewer wanted here: the kitchen has it")
            << QStringList{"Nasi x2 #1"} << QStringList{"Nasi x1 #1"} << QStringList{"Nasi x2 #1 sent"} << QStringList{};
        QTest::newRow("sent lines are never saved")
            << QStringList{} << QStringList{"Kway x1"} << QStringList{"Nasi x2 #1 sent", "Teh x1 #2"}
            << QStringList{"Kway x1", "Teh x1"};
    }
    void ownChangesGoOnTopOfTheServersLines()
    {
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, mine);
        QFETCH(QStringList, server);
        QFETCH(QStringList, saved);
        QCOMPARE(describe(TableOrderMerge::merged(lines(loaded), lines(mine), lines(server))), saved);
    }

    // A comment written here is a change of its own, kept like a quantity.
    void aChangedCommentIsKept()
    {
        WaiterCartItem mine = line(QStringLiteral("Nasi x2 #1"));
        mine.note = QStringLiteral("no chilli");
        // The quantity is 2 in all three lists, so the comment alone must mark the line as
        // changed. Without that, the server's line would win and "no chilli" would be lost. Teh,
        // unknown here, makes the second saved line.
        const auto saved = TableOrderMerge::merged(lines({"Nasi x2 #1"}), {mine}, lines({"Nasi x2 #1", "Teh x1 #2"}));
        QCOMPARE(saved.size(), 2u);
        QCOMPARE(saved.at(0).note, std::optional<QString>(QStringLiteral("no chilli")));
    }
};

// The merge works on plain values, so this test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestTableOrderMerge)
#include "test_table_order_merge.moc"
