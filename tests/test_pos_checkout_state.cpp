// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_services.h"
#include "await_task.h"
#include "core/json_text.h"
#include "core/money.h"
#include "json_compare.h"
#include "output_capture.h"
#include "screens/counter/checkout_dialog_state.h"
#include "screens/counter/pos_home_screen_state.h"
#include "waits.h"
#include "widgets/awaited_dialog_state.h"

#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The values are indexes into the dialog's discount type list, which shows Fixed before Percent.
// They go straight to setDiscountTypeIndex, so reordering that list would change what the data
// rows below test.
constexpr int Fixed = 0;
constexpr int Percent = 1;

// Builds the row that insertProduct takes, with sku as an explicit null and not a missing key.
Json productRow(qint64 id, const char *name, double price)
{
    return {{"id", id}, {"name", name}, {"sku", nullptr}, {"price", price}};
}

} // namespace

// The tests drive the checkout dialog's state and the counter's state directly, with no view. The
// usual path is to fill the cart, build a state object on it, call its setters as a cashier would,
// then compare the texts it offers, the messages sent to the customer display or the orders left
// in the database. All of them work on the one AppServices that init() makes, so the cart, the
// queue and the shift are shared within a test and never between two.
class TestPosCheckoutState : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppServices> m_app;

    // Valid only between init() and cleanup(), since m_app is null outside them.
    PosProvider &pos() { return *m_app->pos; }

    // "Soap:1.10:3": three units of one product.
    void fillCart(const QStringList &lines)
    {
        // Ids start again at 1 on each call, so a second call gives id 1 to its first product
        // whatever its name. The one test that fills twice does so after a sale has emptied the
        // cart.
        qint64 id = 0;
        for (const QString &line : lines) {
            // "Soap:1.10:3" splits into the name Soap, the price 1.1 and the count 3. A count that
            // is missing or unreadable becomes 0 through toInt(), and the line then adds nothing.
            const Product product{++id, line.section(':', 0, 0), line.section(':', 1, 1).toDouble()};
            // Units go in one by one, as taps would. Three units therefore mean three cart
            // changes, which a counter test below relies on.
            for (int unit = 0; unit < line.section(':', 2, 2).toInt(); ++unit) {
                pos().addToCart(product);
            }
        }
    }

    // This toggles, so call it once per test. The window is asked for after the toggle has
    // finished, and the window's list of calls is what the test reads afterwards.
    std::shared_ptr<FakeSecondaryWindow> openDisplay()
    {
        TestAwait::result(m_app->display->toggleCustomerDisplay());
        return m_app->windowHost.lastWindow();
    }

    // Keeps the syncCart calls in the order they were made. Each argument is a string that itself
    // holds JSON, so a comparison is on exact text, where the order of keys and 50.0 against 50
    // both matter.
    static QStringList cartMessages(const FakeSecondaryWindow &window)
    {
        QStringList messages;
        for (const auto &[name, argument] : window.calls) {
            if (name == QLatin1String("syncCart")) {
                messages << QString::fromStdString(argument.get<std::string>());
            }
        }
        return messages;
    }

    // Waits for the query to end. A test that holds the database busy has to release it before
    // calling this.
    Rows pendingOrders() { return TestAwait::result(m_app->database->getPendingOrders()); }

private Q_SLOTS:
    // Runs before each test and before each data row too, so no row sees the cart or the queued
    // orders of the one before.
    void init()
    {
        m_app = std::make_unique<AppServices>();
        // Offline: the sales stay queued, and nothing runs in the background.
        m_app->connectivity.setKinds({ConnectionKind::None});
    }
    // The dialogs and counters are locals of the tests, so they are gone before the services they
    // refer to.
    void cleanup() { m_app.reset(); }

    // ---- the dialog's figures ----

    void opensWithAReceiptOverWhatsAppCashAndTheSubtotalTendered()
    {
        fillCart({"Soap:1.10:3"});
        CheckoutDialogState dialog(pos().retailCart());
        QCOMPARE(dialog.title(), QStringLiteral("Finalize Sale"));
        QVERIFY(dialog.needReceipt());
        QVERIFY(dialog.sendViaWhatsApp());
        QCOMPARE(dialog.paymentMethod(), QStringLiteral("cash"));
        QCOMPARE(dialog.discountType(), QStringLiteral("fixed"));
        QCOMPARE(dialog.discountText(), QString());
        // The tender is filled with exactly the subtotal, which is why the sale can be completed
        // at once without typing anything.
        QCOMPARE(dialog.tenderText(), QStringLiteral("3.30"));
        QCOMPARE(dialog.subtotalText(), QStringLiteral("RM 3.30"));
        QVERIFY(dialog.canComplete());
        QCOMPARE(dialog.paymentMethodNames(), (QStringList{"Cash", "TNG", "DuitNow"}));
        QCOMPARE(dialog.discountTypeNames(), (QStringList{"Fixed", "Percent"}));
    }

    // The last column is the expected refusal. An empty one means that the sale may go through,
    // and figures() derives two more checks from it.
    void figures_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("discountType");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("grandTotal");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");

        // 3 x 1.10 adds up to 3.3000000000000003 in binary: the sen say 330 either way.
        QTest::newRow("3 x 1.10 paid with 3.30")
            << QStringList{"Soap:1.10:3"} << Fixed << "" << "3.30" << "RM 3.30" << "RM 0.00" << "";
        // 10% of 50.00 is 5.00, leaving 45.00 to pay, and 50.00 received gives 5.00 back.
        QTest::newRow("10 percent of 50, 50 received")
            << QStringList{"Bag:50:1"} << Percent << "10" << "50" << "RM 45.00" << "RM 5.00" << "";
        QTest::newRow("exactly the grand total after a discount")
            << QStringList{"Bag:50:1"} << Percent << "10" << "45" << "RM 45.00" << "RM 0.00" << "";
        // The grand total stops at zero and does not go to -10.00, so the whole 50.00 shows as
        // change. The refusal is what keeps such a sale from being stored.
        QTest::newRow("fixed 60 of 50")
            << QStringList{"Bag:50:1"} << Fixed << "60" << "50" << "RM 0.00" << "RM 50.00"
            << "The discount cannot exceed the total of RM 50.00.";
        // The figures still follow the arithmetic: 50 less -5 is 55.00, and 60.00 received leaves
        // 5.00. Only the refusal marks the input as wrong.
        QTest::newRow("negative discount")
            << QStringList{"Bag:50:1"} << Fixed << "-5" << "60" << "RM 55.00" << "RM 5.00"
            << "The discount cannot be negative.";
        // 100.5% of 50.00 is 50.25, which is also more than the total, but the percentage has a
        // message of its own and that one is expected here.
        QTest::newRow("percent above 100")
            << QStringList{"Bag:50:1"} << Percent << "100.5" << "50" << "RM 0.00" << "RM 50.00"
            << "A percentage discount cannot exceed 100%.";
        // 329 sen against 330. The change stays at zero when the tender falls short and never
        // turns negative.
        QTest::newRow("tender a sen short")
            << QStringList{"Soap:1.10:3"} << Fixed << "" << "3.29" << "RM 3.30" << "RM 0.00"
            << "The amount tendered is below the grand total.";
        // The text counts as 0.00, which is below 3.30, so the refusal is the same as for a short
        // tender.
        QTest::newRow("unreadable tender pays nothing")
            << QStringList{"Soap:1.10:3"} << Fixed << "" << "three" << "RM 3.30" << "RM 0.00"
            << "The amount tendered is below the grand total.";
        // Unlike an unreadable tender this is not refused: nothing is taken off, and 50.00
        // received covers the full 50.00.
        QTest::newRow("unreadable discount counts as none")
            << QStringList{"Bag:50:1"} << Percent << "ten" << "50" << "RM 50.00" << "RM 0.00" << "";
    }
    void figures()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, discountType);
        QFETCH(QString, discount);
        QFETCH(QString, tender);
        QFETCH(QString, grandTotal);
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        fillCart(lines);
        // The cart has to be filled first, because the dialog fills in the tender from the
        // subtotal when it opens.
        CheckoutDialogState dialog(pos().retailCart());
        dialog.setDiscountTypeIndex(discountType);
        dialog.setDiscountText(discount);
        dialog.setTenderText(tender);

        QCOMPARE(dialog.grandTotalText(), grandTotal);
        QCOMPARE(dialog.changeText(), change);
        QCOMPARE(dialog.refusal(), refusal);
        QCOMPARE(dialog.canComplete(), refusal.isEmpty());
        // Called on refused rows as well, where it must do nothing. isProcessing() is read
        // straight after, without running the event loop, so an accepted sale has to be marked as
        // in progress before completeSale() returns.
        dialog.completeSale();
        QCOMPARE(dialog.isProcessing(), refusal.isEmpty());
    }

    // Each row is set on a cart of one 50.00 bag. For hidden rows the label and amount are left
    // empty and are not compared.
    void discountRow_data()
    {
        QTest::addColumn<int>("discountType");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::newRow("10 percent") << Percent << "10" << true << "Discount (10.0%):" << "- RM 5.00";
        // The label keeps one decimal, so 10 reads 10.0 and 12.5 stays as typed. The amount has
        // two: 12.5% of 50.00 is 6.25.
        QTest::newRow("12.5 percent") << Percent << "12.5" << true << "Discount (12.5%):" << "- RM 6.25";
        QTest::newRow("fixed") << Fixed << "5" << true << "Discount (5.0RM):" << "- RM 5.00";
        QTest::newRow("none") << Fixed << "" << false << "" << "";
        // The grand total does change for a negative discount, as figures() shows, yet no discount
        // row appears.
        QTest::newRow("negative") << Fixed << "-5" << false << "" << "";
        // 0.004 is 0.4 sen and rounds to 0, so there is nothing to show.
        QTest::newRow("under half a sen") << Fixed << "0.004" << false << "" << "";
    }
    void discountRow()
    {
        QFETCH(int, discountType);
        QFETCH(QString, discount);
        QFETCH(bool, shown);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        fillCart({"Bag:50:1"});
        CheckoutDialogState dialog(pos().retailCart());
        dialog.setDiscountTypeIndex(discountType);
        dialog.setDiscountText(discount);
        QCOMPARE(dialog.showsDiscount(), shown);
        if (shown) {
            QCOMPARE(dialog.discountLabel(), label);
            QCOMPARE(dialog.discountAmountText(), amount);
        }
    }

    // Every redraw shows the six figures on the customer display, the opening one included;
    // typing a phone number or an e-mail redraws nothing.
    void everyRedrawReachesTheCustomerDisplay()
    {
        const auto window = openDisplay();
        fillCart({"Bag:50:1"});
        // Drops whatever opening the display and filling the cart have sent, so the first message
        // kept is the dialog's opening one.
        window->calls.clear();
        CheckoutDialogState dialog(pos().retailCart());
        // The spy can only be attached to a finished object, so it misses the redraw made while
        // the dialog was being built. That is the one signal missing from the count at the end.
        QSignalSpy redrawn(&dialog, &CheckoutDialogState::figuresChanged);

        dialog.setDiscountTypeIndex(Percent);
        dialog.setDiscountText(QStringLiteral("10"));
        dialog.setTenderText(QStringLiteral("40"));
        dialog.setDiscountTypeIndex(Fixed);
        dialog.setDiscountText(QStringLiteral("60"));
        dialog.setPhoneText(QStringLiteral("0123"));
        dialog.setEmailText(QStringLiteral("a@b.my"));
        dialog.setNeedReceipt(false);

        const QString items = QStringLiteral(R"("items":[{"name":"Bag","quantity":1,"price":50.0}])");
        // Seven messages: one for the opening and one for each of the six setters that redraw. In
        // the last two, 60 off 50 leaves nothing to pay, so the change is the whole 40 tendered
        // although grandTotal shows 50.
        const QStringList expected{
            // Opened: the subtotal tendered.
            R"({%1,"total":50.0,"discount":0.0,"grandTotal":50.0,"tendered":50.0,"change":0.0})",
            // Percent with an empty value.
            R"({%1,"total":50.0,"discount":0.0,"grandTotal":50.0,"tendered":50.0,"change":0.0})",
            R"({%1,"total":50.0,"discount":5.0,"grandTotal":45.0,"tendered":50.0,"change":5.0})",
            // Short: no change.
            R"({%1,"total":50.0,"discount":5.0,"grandTotal":45.0,"tendered":40.0,"change":0.0})",
            // Fixed 10, then 60: nothing left to pay shows the subtotal.
            R"({%1,"total":50.0,"discount":10.0,"grandTotal":40.0,"tendered":40.0,"change":0.0})",
            R"({%1,"total":50.0,"discount":60.0,"grandTotal":50.0,"tendered":40.0,"change":40.0})",
            // The check box redraws too.
            R"({%1,"total":50.0,"discount":60.0,"grandTotal":50.0,"tendered":40.0,"change":40.0})",
        };
        QStringList filled;
        for (const QString &message : expected) {
            filled << message.arg(items);
        }
        QCOMPARE(cartMessages(*window), filled);
        // One less than the messages, for the opening redraw that came before the spy.
        QCOMPARE(redrawn.size(), filled.size() - 1);
    }

    // ---- Complete Sale ----

    void completeSaleStoresWhatTheDialogShows_data()
    {
        // send_receipt is 1 only when a receipt is wanted and WhatsApp is ticked. With no receipt
        // it is 0 even though the WhatsApp box stays ticked.
        QTest::addColumn<bool>("needReceipt");
        QTest::addColumn<bool>("whatsApp");
        QTest::addColumn<QString>("expected"); // phone, e-mail, send_receipt
        QTest::newRow("receipt over WhatsApp") << true << true << R"(["0123","a@b.my",1])";
        QTest::newRow("receipt, not over WhatsApp") << true << false << R"(["0123","a@b.my",0])";
        // The hidden fields keep their text, and none of it goes out.
        QTest::newRow("no receipt") << false << true << R"([null,null,0])";
    }
    void completeSaleStoresWhatTheDialogShows()
    {
        QFETCH(bool, needReceipt);
        QFETCH(bool, whatsApp);
        QFETCH(QString, expected);
        fillCart({"Soap:1.10:3"});
        CheckoutDialogState dialog(pos().retailCart());
        dialog.setPhoneText(QStringLiteral("0123"));
        dialog.setEmailText(QStringLiteral("a@b.my"));
        dialog.setSendViaWhatsApp(whatsApp);
        dialog.setNeedReceipt(needReceipt);
        // Index 2 is DuitNow in the list of names and is stored as "duitnow".
        dialog.setPaymentMethodIndex(2);
        dialog.setDiscountTypeIndex(Percent);
        dialog.setDiscountText(QStringLiteral("10"));
        // 5.004 is 500.4 sen and rounds to 500, stored as 5.0. It covers the sale: 3.30 less 10%
        // is 2.97.
        dialog.setTenderText(QStringLiteral("5.004"));

        dialog.completeSale();
        // The sale is stored in the background, so sale() is read only after finished() has
        // completed.
        TestAwait::result(dialog.finished());

        QVERIFY(dialog.sale().has_value());
        QCOMPARE(jsonMember(*dialog.sale(), "message"), Json("Order saved offline"));
        // Checked on the row without a receipt too: the text stays in the dialog while null goes
        // into the order.
        QCOMPARE(dialog.phoneText(), QStringLiteral("0123"));
        const Rows orders = pendingOrders();
        QCOMPARE(orders.size(), std::size_t(1));
        const Json &order = orders[0];
        // Dumped as text so that null, an empty string and 0 can't be mistaken for one another.
        QCOMPARE(JsonText::dump(Json::array({order["customer_phone"], order["email"], order["send_receipt"]})), expected);
        QCOMPARE(order["payment_method"], Json("duitnow"));
        QCOMPARE(order["discount_type"], Json("percent"));
        QCOMPARE(order["discount_value"], Json(10.0));
        // The tender in whole sen.
        QCOMPARE(order["tender_amount"], Json(5.0));
        QVERIFY(pos().cart().empty());
    }

    // The database is held busy, so the first checkout is still storing when the cashier
    // presses again and tries to leave.
    void secondPressWhileStoringIsIgnored()
    {
        fillCart({"Soap:1.10:3"});
        CheckoutDialogState dialog(pos().retailCart());
        QSemaphore release;
        // Blocks the database worker on the semaphore. The sale's own work queues up behind it,
        // and that gives the test time to act in between.
        m_app->database->postToWorkerForTesting([&release] { release.acquire(); });
        // A failing check returns from the test at once. Without this guard the worker would then
        // stay blocked on the semaphore.
        auto releaseOnExit = qScopeGuard([&release] { release.release(); });

        dialog.completeSale();
        QVERIFY(dialog.isProcessing());
        QVERIFY(!dialog.canComplete());
        dialog.completeSale();
        QVERIFY(!dialog.isFinished());

        release.release();
        releaseOnExit.dismiss();
        TestAwait::result(dialog.finished());
        QVERIFY(dialog.sale().has_value());
        // The second press must not have queued a second order once the database was free again.
        QCOMPARE(pendingOrders().size(), std::size_t(1));
        // Closing: still nothing more to press.
        QVERIFY(!dialog.canComplete());
    }

    void saleThatCannotBeStoredSaysWhyAndKeepsTheDialog()
    {
        // An ordinary file stands where the database's folder would need a parent directory, so
        // "plain/data" can't be created and storing fails.
        QFile plain(m_app->dataDir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        DatabaseHelper unusable(m_app->dataDir.filePath("plain/data"));
        RestaurantOrderQueue unusableQueue(unusable);
        // A separate provider with its own cart, tied to the unusable database. The rest of the
        // services are the test's usual ones.
        PosProvider brokenPos(*m_app->api, unusable, unusableQueue, *m_app->display, m_app->connectivity);
        brokenPos.addToCart({1, QStringLiteral("Soap"), 1.1});
        CheckoutDialogState dialog(brokenPos.retailCart());
        dialog.setTenderText(QStringLiteral("2"));
        OutputCapture output;
        QSignalSpy processing(&dialog, &CheckoutDialogState::processingChanged);

        dialog.completeSale();
        // The signal comes once when the sale starts and once when it has failed. Waiting for the
        // second means that the failure text is already set.
        QVERIFY(QTest::qWaitFor([&] { return processing.size() == 2; }, TestWaits::BoundMs));

        QVERIFY(!dialog.isFinished());
        QVERIFY(!dialog.isProcessing());
        QVERIFY(dialog.failure().startsWith("The sale could not be saved: "));
        // A longer text than the prefix alone: some reason has to follow it.
        QVERIFY(dialog.failure().size() > QStringLiteral("The sale could not be saved: ").size());
        QCOMPARE(dialog.tenderText(), QStringLiteral("2"));
        QVERIFY(dialog.canComplete());
        // Cart and tender are kept, so the cashier can press again without entering the sale anew.
        QCOMPARE(brokenPos.cart().size(), std::size_t(1));
        QVERIFY(output.joined().contains("Checkout error: "));
    }

    // ---- the counter ----

    void checkoutOpensTheDialogAndAfterTheSaleTheSuccessMessage()
    {
        PosHomeScreenState counter(pos(), *m_app->display, *m_app->auth, *m_app->restaurantQueue);
        QSignalSpy asked(&counter, &PosHomeScreenState::checkoutRequested);
        QSignalSpy succeeded(&counter, &PosHomeScreenState::saleSucceeded);
        QSignalSpy cartChanged(&counter, &PosHomeScreenState::cartChanged);

        // An empty cart has nothing to check out.
        QVERIFY(!counter.canCheckout());
        counter.checkout();
        QVERIFY(asked.isEmpty());

        fillCart({"Soap:1.10:3"});
        QVERIFY(counter.canCheckout());
        QCOMPARE(counter.totalText(), QStringLiteral("RM 3.30"));
        QCOMPARE(cartChanged.size(), 3);
        counter.checkout();
        counter.checkout(); // the dialog is open already
        QCOMPARE(asked.size(), 1);
        // The signal carries the dialog's state as its first argument, so this is the very object
        // that the counter is waiting on.
        auto *dialog = asked.at(0).at(0).value<CheckoutDialogState *>();
        QVERIFY(dialog);
        dialog->setTenderText(QStringLiteral("5"));
        // Attached before the sale, since the paid signal has already been sent by the time the
        // success message is asked for.
        QSignalSpy paid(&counter, &PosHomeScreenState::paid);
        QSignalSpy started(&counter, &PosHomeScreenState::orderStarted);

        dialog->completeSale();
        QVERIFY(QTest::qWaitFor([&] { return succeeded.size() == 1; }, TestWaits::BoundMs));
        // The change, for the till's banner.
        QCOMPARE(paid.size(), 1);
        // 5.00 tendered for 3.30 gives 1.70 back.
        QCOMPARE(paid[0], (QVariantList{QStringLiteral("Sale Successful!"), QStringLiteral("RM 1.70")}));
        auto *success = succeeded.at(0).at(0).value<MessageDialogState *>();
        QCOMPARE(success->title(), QStringLiteral("Sale Successful!"));
        QCOMPARE(success->text(), QStringLiteral("Order saved offline"));
        QVERIFY(!counter.canCheckout());
        QCOMPARE(counter.totalText(), QStringLiteral("RM 0.00"));
        success->dismiss();

        // The next sale opens a fresh dialog.
        fillCart({"Bag:50:1"});
        counter.checkout();
        QCOMPARE(asked.size(), 2);
        // The tender is the new subtotal and not the 5 typed for the sale before.
        QCOMPARE(asked.at(1).at(0).value<CheckoutDialogState *>()->tenderText(), QStringLiteral("50.00"));
        // A tile tapped starts the next order: the change is no longer shown.
        QVERIFY(started.isEmpty());
        counter.addProductAt(0);
        QCOMPARE(started.size(), 1);
    }

    void cancelledCheckoutKeepsTheCart()
    {
        PosHomeScreenState counter(pos(), *m_app->display, *m_app->auth, *m_app->restaurantQueue);
        QSignalSpy asked(&counter, &PosHomeScreenState::checkoutRequested);
        QSignalSpy succeeded(&counter, &PosHomeScreenState::saleSucceeded);
        fillCart({"Bag:50:1"});
        counter.checkout();
        asked.at(0).at(0).value<CheckoutDialogState *>()->dismiss();
        // The dialog may be asked for again once the first has gone.
        QVERIFY(QTest::qWaitFor([&] {
            // Asking while the first dialog is still closing has no effect, so the call is
            // repeated. The wait ends on the call that gets through, which leaves exactly two
            // requests.
            counter.checkout();
            return asked.size() == 2;
        }, TestWaits::BoundMs));
        QVERIFY(succeeded.isEmpty());
        QCOMPARE(pos().cart().size(), std::size_t(1));
        QVERIFY(pendingOrders().empty());
    }

    // The overlay is gone by the time the day opens: the counter itself reloads the catalogue.
    void openingTheShiftRefreshesTheCatalogue()
    {
        // Written straight to the database, so the provider doesn't know of it until something
        // makes it load the catalogue.
        TestAwait::result(m_app->database->insertProduct(productRow(1, "Green tea", 3.5)));
        PosHomeScreenState counter(pos(), *m_app->display, *m_app->auth, *m_app->restaurantQueue);
        // The shift is closed first so that opening it is a real change, made while the counter
        // exists to notice it.
        m_app->setShift(false);
        QVERIFY(pos().products().empty());
        m_app->setShift(true);
        QVERIFY(QTest::qWaitFor([&] { return pos().products().size() == 1; }, TestWaits::BoundMs));
    }

    void searchFiltersLocallyAndClearRefreshesEverything()
    {
        TestAwait::result(m_app->database->insertProduct(productRow(1, "Green tea", 3.5)));
        TestAwait::result(m_app->database->insertProduct(productRow(2, "Cake", 12.0)));
        // Online, unlike the other tests, so that a request to the server would be seen. The 503
        // makes each one fail, and the products shown come from the local database.
        m_app->connectivity.setKinds({ConnectionKind::Ethernet});
        m_app->server.setDefaultReply({.status = 503});
        PosHomeScreenState counter(pos(), *m_app->display, *m_app->auth, *m_app->restaurantQueue);
        QSignalSpy loading(&pos(), &PosProvider::loadingChanged);

        counter.setSearchText(QStringLiteral("tea"));
        QVERIFY(QTest::qWaitFor([&] { return pos().products().size() == 1; }, TestWaits::BoundMs));
        QVERIFY(loading.isEmpty());
        QVERIFY(m_app->server.requests().isEmpty());

        // Refresh keeps the filter but asks the server too.
        counter.refresh();
        // One load changes the flag twice, on and off, so a count of two means that the load has
        // ended.
        QVERIFY(QTest::qWaitFor([&] { return loading.size() == 2; }, TestWaits::BoundMs));
        QCOMPARE(pos().products().size(), std::size_t(1));
        QCOMPARE(m_app->server.requests().size(), 1);

        counter.clearSearch();
        QCOMPARE(counter.searchText(), QString());
        // Two more changes for the second load. With the filter gone both products are back, and
        // the server has been asked once more.
        QVERIFY(QTest::qWaitFor([&] { return loading.size() == 4; }, TestWaits::BoundMs));
        QCOMPARE(pos().products().size(), std::size_t(2));
        QCOMPARE(m_app->server.requests().size(), 2);
    }
};

// Supplies main(). The .moc file is included below because the class with Q_OBJECT is declared in
// this .cpp file.
QTEST_MAIN(TestPosCheckoutState)
#include "test_pos_checkout_state.moc"
