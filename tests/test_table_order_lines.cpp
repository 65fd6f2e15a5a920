// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "screens/table/table_busy_gate.h"
#include "screens/table/table_order.h"

#include <QSignalSpy>
#include <QTest>

namespace {

WaiterCartItem line(qint64 productId, const char *name, int quantity, bool sent)
{
    WaiterCartItem item;
    item.productId = productId;
    item.name = QString::fromLatin1(name);
    item.price = 5.0;
    item.quantity = quantity;
    item.sent = sent;
    return item;
}

} // namespace

// The order of a table on its own, under the busy gate it shares with the kitchen
// hand-over and the bill actions.
class TestTableOrderLines : public QObject
{
    Q_OBJECT

    AppServices m_app;

private Q_SLOTS:
    // Both kinds of busy (a hold or send, a bill action) keep every edit off the lines.
    void editsWaitForEitherKindOfBusy_data()
    {
        QTest::addColumn<bool>("sending");
        QTest::newRow("hold or send") << true;
        QTest::newRow("bill action") << false;
    }

    void editsWaitForEitherKindOfBusy()
    {
        QFETCH(bool, sending);
        TableBusyGate gate;
        TableOrder order(gate, *m_app.display);
        order.replace({line(1, "Teh Tarik", 2, false)}, std::nullopt);
        const qint64 key = order.lines().front().lineKey;
        QSignalSpy comments(&order, &TableOrder::itemCommentRequested);
        QSignalSpy changes(&order, &TableOrder::changed);
        sending ? gate.setSending(true) : gate.setProcessing(true);

        order.changeQuantity(key, +1);
        order.changeQuantity(key, -2);
        order.removeLine(key);
        TestAwait::result(order.editNote(key));

        QCOMPARE(changes.size(), 0);
        QCOMPARE(comments.size(), 0);
        QCOMPARE(order.lines().size(), std::size_t(1));
        QCOMPARE(order.lines().front().quantity, 2);

        sending ? gate.setSending(false) : gate.setProcessing(false);
        order.changeQuantity(key, +1);
        QCOMPARE(order.lines().front().quantity, 3);
    }

    // An order refused because its bill closed took its lines: even when the screen cannot be
    // read again, none of them goes a second time with the next hold.
    void linesOfARefusedOrderAreNotHandedOverAgain()
    {
        TableBusyGate gate;
        TableOrder order(gate, *m_app.display);
        WaiterCartItem held = line(1, "Teh Tarik", 1, false);
        held.invoiceItemId = 7;
        order.replace({held}, 77);
        order.changeQuantity(order.lines().front().lineKey, +1);
        TestAwait::result(order.add({.id = 2, .name = QStringLiteral("Kopi O"), .price = 2.8, .productCategoryId = {}}));
        const std::vector<WaiterCartItem> handedOver = order.unsentLines();
        QCOMPARE(handedOver.size(), std::size_t(2));

        order.markRefused(handedOver);

        QCOMPARE(order.lines().size(), std::size_t(1));
        QCOMPARE(order.unsentLines(), order.loadedUnsentLines());
        QVERIFY(!order.hasRemovals());
    }

    // A bill holds so many lines: the next new line is refused on the till, with why, before
    // the back office would refuse the whole bill; more of a line already there still goes.
    void aFullBillTakesNoNewLine()
    {
        TableBusyGate gate;
        TableOrder order(gate, *m_app.display);
        std::vector<WaiterCartItem> lines;
        for (std::size_t i = 0; i < WaiterCartItem::MaxLinesPerBill; ++i) {
            lines.push_back(line(qint64(i) + 1, "Teh Tarik", 1, true));
        }
        lines.front().sent = false;
        order.replace(lines, 77);
        QSignalSpy notices(&order, &TableOrder::notice);

        TestAwait::result(order.add({.id = 9000, .name = QStringLiteral("Kopi O"), .price = 2.8, .productCategoryId = {}}));
        TestAwait::result(order.add({.id = 1, .name = QStringLiteral("Teh Tarik"), .price = 5.0, .productCategoryId = {}}));

        QCOMPARE(order.lines().size(), WaiterCartItem::MaxLinesPerBill);
        QCOMPARE(order.lines().front().quantity, 2);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.at(0).at(0).toString().contains(QStringLiteral("500 lines")), qPrintable(notices.at(0).at(0).toString()));
    }

    // Lines handed over before a reload are not those the reload shows: marking them sent
    // leaves the reloaded lines as the server sent them, and their old keys edit nothing.
    void linesFromBeforeAReloadTouchNothing()
    {
        TableBusyGate gate;
        TableOrder order(gate, *m_app.display);
        order.replace({line(1, "Teh Tarik", 1, false)}, std::nullopt);
        const std::vector<WaiterCartItem> handedOver = order.unsentLines();
        order.replace({line(1, "Teh Tarik", 1, false), line(2, "Roti Canai", 1, false)}, 77);

        order.markSent(handedOver);
        order.changeQuantity(handedOver.front().lineKey, +1);
        order.removeLine(handedOver.front().lineKey);

        QCOMPARE(order.unsentLines().size(), std::size_t(2));
        QCOMPARE(order.lines().front().quantity, 1);
        QVERIFY(order.lines().front().lineKey != handedOver.front().lineKey);
        QCOMPARE(order.invoiceId(), std::optional<qint64>(77));
    }
};

QTEST_MAIN(TestTableOrderLines)
#include "test_table_order_lines.moc"
