// SPDX-License-Identifier: GPL-3.0-or-later
#include "await_task.h"
#include "core/money.h"
#include "json_compare.h"
#include "screens/table/settle_dialog_state.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Positions in the discount type dropdown, as setDiscountTypeIndex() takes them. They must stay in
// step with the order of discountTypeNames().
constexpr int Fixed = 0;
constexpr int Percentage = 1;

} // namespace

// Figures in QCOMPARE failure messages.
char *toString(const SettleFigures &figures)
{
    // QTest frees the returned text with delete[], so it has to be a copy made by qstrdup and not
    // a pointer into the temporary byte array.
    return qstrdup(QStringLiteral("T %1, D %2, G %3, A %4, C %5")
                       .arg(figures.total).arg(figures.discount).arg(figures.grandTotal)
                       .arg(figures.tendered).arg(figures.change)
                       .toUtf8().constData());
}

// Checks the settle dialog's state without any widgets. Each test builds its own dialog from an
// order total in ringgit, sets the inputs as a user would and reads the figures, which are whole
// sen: RM 51.50 is 5150. The same figures decide whether settling is allowed, what the refusal
// says and what the settlement body holds. A dialog finishes either by an accepted settle() or by
// dismiss().
class TestSettleDialogState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithCashNoDiscountAndTheTotalTendered()
    {
        // 0.1, 0.2 and 51.2 have no exact binary form; the opened dialog must still show 5150 sen.
        // The figures are listed as total, discount, grand total, tendered and change.
        SettleDialogState dialog(0.1 + 0.2 + 51.2);
        QCOMPARE(dialog.title(), QStringLiteral("Settle Bill"));
        QCOMPARE(dialog.paymentMethod(), QStringLiteral("cash"));
        QCOMPARE(dialog.discountType(), QStringLiteral("fixed"));
        QCOMPARE(dialog.discountText(), QStringLiteral("0"));
        QCOMPARE(dialog.tenderText(), QStringLiteral("51.50"));
        QCOMPARE(dialog.figures(), (SettleFigures{5150, 0, 5150, 5150, 0}));
        QCOMPARE(dialog.grandTotalText(), QStringLiteral("RM 51.50"));
        QVERIFY(dialog.canSettle());
    }

    void figures_data()
    {
        QTest::addColumn<double>("orderTotal");
        QTest::addColumn<int>("discountType");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tender");
        // QTest compares the type of each cell with that of its column, so the sen values in the
        // rows need the ll suffix.
        QTest::addColumn<qint64>("discountSen");
        QTest::addColumn<qint64>("grandTotalSen");
        QTest::addColumn<qint64>("tenderedSen");
        QTest::addColumn<qint64>("changeSen");
        QTest::addColumn<bool>("allowed");

        // Half a sen rounds up, also where binary fractions fall a hair below the half.
        QTest::newRow("10% of 10.05 is 1.005, rounded up")
            << 10.05 << Percentage << "10" << "" << 101ll << 904ll << 904ll << 0ll << true;
        // 12.5% of 1005 sen is 125.625, which becomes 126, and 1005 - 126 = 879. The empty tender
        // counts as the grand total, so there is no change.
        QTest::newRow("12.5% of 10.05 is 1.25625")
            << 10.05 << Percentage << "12.5" << "" << 126ll << 879ll << 879ll << 0ll << true;
        QTest::newRow("fixed 0.005 is a sen") << 10.0 << Fixed << "0.005" << "" << 1ll << 999ll << 999ll << 0ll << true;
        QTest::newRow("fixed 0.0049 is none") << 10.0 << Fixed << "0.0049" << "" << 0ll << 1000ll << 1000ll << 0ll << true;
        // The double nearest to 1.005 lies slightly below it, so multiplying by 100 and rounding
        // plainly could give 100 instead of 101.
        QTest::newRow("fixed 1.005 rounds up") << 10.0 << Fixed << "1.005" << "" << 101ll << 899ll << 899ll << 0ll << true;
        // The tender of 10.005 becomes 1001 sen and the grand total 904, so the change is 97.
        // Subtracting first, 10.005 - 9.045, would give 96.
        QTest::newRow("change from the rounded figures")
            << 10.05 << Percentage << "10" << "10.005" << 101ll << 904ll << 1001ll << 97ll << true;
        // 4.995 is 499.5 sen and rounds to 500. The comparison uses the rounded tender, so it is
        // enough.
        QTest::newRow("tender rounding up to the grand total")
            << 5.0 << Fixed << "0" << "4.995" << 0ll << 500ll << 500ll << 0ll << true;
        QTest::newRow("tender rounding down to the grand total")
            << 5.0 << Fixed << "0" << "5.004" << 0ll << 500ll << 500ll << 0ll << true;

        QTest::newRow("10% of 100") << 100.0 << Percentage << "10" << "100" << 1000ll << 9000ll << 10000ll << 1000ll << true;
        QTest::newRow("100% leaves nothing to pay") << 100.0 << Percentage << "100" << "0" << 10000ll << 0ll << 0ll << 0ll << true;
        // 150% would be 15000 sen. The figure stops at the total of 10000, so the grand total
        // never goes below 0, but the input is still refused.
        QTest::newRow("150% is limited to the total and refused")
            << 100.0 << Percentage << "150" << "" << 10000ll << 0ll << 0ll << 0ll << false;
        QTest::newRow("fixed discount of the whole total") << 50.0 << Fixed << "50" << "0" << 5000ll << 0ll << 0ll << 0ll << true;
        QTest::newRow("fixed 60 on 50 is limited to the total and refused")
            << 50.0 << Fixed << "60" << "" << 5000ll << 0ll << 0ll << 0ll << false;
        // 5000.4 sen rounds to 5000, which equals the total and is accepted. In the next row
        // 5000.5 rounds to 5001, one sen over, and is refused.
        QTest::newRow("fixed under half a sen over the total") << 50.0 << Fixed << "50.004" << "" << 5000ll << 0ll << 0ll << 0ll << true;
        QTest::newRow("fixed half a sen over the total") << 50.0 << Fixed << "50.005" << "" << 5000ll << 0ll << 0ll << 0ll << false;
        // Counted as 0 in the figures but still refused, unlike an unreadable text, which also
        // counts as 0 and is accepted.
        QTest::newRow("negative fixed counts as none and is refused")
            << 100.0 << Fixed << "-5" << "" << 0ll << 10000ll << 10000ll << 0ll << false;
        QTest::newRow("negative percentage counts as none and is refused")
            << 100.0 << Percentage << "-10" << "" << 0ll << 10000ll << 10000ll << 0ll << false;
        QTest::newRow("unreadable discount counts as none") << 100.0 << Fixed << "ten" << "" << 0ll << 10000ll << 10000ll << 0ll << true;
        QTest::newRow("blanks around the texts") << 100.0 << Percentage << " 10 " << " 95 " << 1000ll << 9000ll << 9500ll << 500ll << true;

        // A short tender is shown as it is, 2000 sen, while the change stays at 0 and does not
        // turn negative.
        QTest::newRow("tender below the grand total is refused")
            << 35.0 << Fixed << "0" << "20" << 0ll << 3500ll << 2000ll << 0ll << false;
        QTest::newRow("tender a sen short is refused") << 35.0 << Fixed << "0" << "34.99" << 0ll << 3500ll << 3499ll << 0ll << false;
        QTest::newRow("tender equal to the grand total") << 35.0 << Fixed << "0" << "35" << 0ll << 3500ll << 3500ll << 0ll << true;
        // A negative tender is kept in the figures and not raised to 0; it is refused for being
        // below the grand total.
        QTest::newRow("negative tender is refused") << 35.0 << Fixed << "0" << "-40" << 0ll << 3500ll << -4000ll << 0ll << false;
        // 3500 less the discount of 500 leaves 3000, and the unreadable tender takes that value,
        // not the order total.
        QTest::newRow("unreadable tender counts as the grand total")
            << 35.0 << Fixed << "5" << "abc" << 500ll << 3000ll << 3000ll << 0ll << true;
    }
    void figures()
    {
        QFETCH(double, orderTotal);
        QFETCH(int, discountType);
        QFETCH(QString, discount);
        QFETCH(QString, tender);
        QFETCH(qint64, discountSen);
        QFETCH(qint64, grandTotalSen);
        QFETCH(qint64, tenderedSen);
        QFETCH(qint64, changeSen);
        QFETCH(bool, allowed);

        SettleDialogState dialog(orderTotal);
        // The tender is set last, replacing the text the dialog opened with. An empty tender cell
        // thus tests an empty field, not the opening amount.
        dialog.setDiscountTypeIndex(discountType);
        dialog.setDiscountText(discount);
        dialog.setTenderText(tender);

        const SettleFigures &figures = dialog.figures();
        QCOMPARE(figures.discount, discountSen);
        QCOMPARE(figures.grandTotal, grandTotalSen);
        QCOMPARE(figures.tendered, tenderedSen);
        QCOMPARE(figures.change, changeSen);
        QCOMPARE(dialog.grandTotalText(), formatMoney(grandTotalSen / 100.0));
        // One expected value covers all the ways to ask: canSettle(), an empty refusal and the
        // result of settle() must agree, and a refused settle() leaves the dialog neither settled
        // nor finished.
        QCOMPARE(dialog.canSettle(), allowed);
        QCOMPARE(dialog.refusal().isEmpty(), allowed);
        QCOMPARE(dialog.settle(), allowed);
        QCOMPARE(dialog.isSettled(), allowed);
        QCOMPARE(dialog.isFinished(), allowed);
    }

    void refusalSaysWhy_data()
    {
        QTest::addColumn<int>("discountType");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("refusal");
        // Each row has one fault only. In the discount rows the tender is empty and counts as the
        // grand total, so a short tender cannot be the reason given.
        QTest::newRow("negative") << Fixed << "-1" << "" << "The discount cannot be negative.";
        QTest::newRow("over 100%") << Percentage << "101" << "" << "A percentage discount cannot exceed 100%.";
        // 5001 sen against a total of 5000: a single sen over is enough, and the message names the
        // total.
        QTest::newRow("over the total") << Fixed << "50.01" << "" << "The discount cannot exceed the total of RM 50.00.";
        QTest::newRow("short tender") << Fixed << "0" << "49.99" << "The amount tendered is below the grand total.";
    }
    void refusalSaysWhy()
    {
        QFETCH(int, discountType);
        QFETCH(QString, discount);
        QFETCH(QString, tender);
        QFETCH(QString, refusal);
        SettleDialogState dialog(50.0);
        dialog.setDiscountTypeIndex(discountType);
        dialog.setDiscountText(discount);
        dialog.setTenderText(tender);
        QCOMPARE(dialog.refusal(), refusal);
    }

    void refusedSettleKeepsTheDialogOpenUntilFixed()
    {
        SettleDialogState dialog(35.0);
        dialog.setTenderText(QStringLiteral("20"));
        // A refused settle() changes nothing for good: the same dialog accepts a corrected tender,
        // and 5000 - 3500 leaves 1500 sen of change.
        QVERIFY(!dialog.settle());
        QVERIFY(!dialog.isFinished());
        dialog.setTenderText(QStringLiteral("50"));
        QVERIFY(dialog.refusal().isEmpty());
        QVERIFY(dialog.settle());
        // Waiting only after the dialog has finished must work too; the task ends although nothing
        // further happens.
        TestAwait::result(dialog.finished());
        QVERIFY(dialog.isSettled());
        QCOMPARE(dialog.figures().change, 1500ll);
    }

    void dismissedDialogIsNotSettled()
    {
        SettleDialogState dialog(35.0);
        dialog.dismiss();
        TestAwait::result(dialog.finished());
        QVERIFY(!dialog.isSettled());
        // The inputs as opened would be enough to settle, but once dismissed the dialog can no
        // longer become settled.
        QVERIFY(!dialog.settle());
    }

    void paymentMethods_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("method");
        // The index ties together the label on screen and the value sent. The two are not
        // derivable from each other by one plain rule: E-Wallet is sent as ewallet, Bank Transfer
        // as bank_transfer.
        QTest::newRow("cash") << 0 << "Cash" << "cash";
        QTest::newRow("card") << 1 << "Card" << "card";
        QTest::newRow("e-wallet") << 2 << "E-Wallet" << "ewallet";
        QTest::newRow("bank transfer") << 3 << "Bank Transfer" << "bank_transfer";
    }
    void paymentMethods()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, method);
        SettleDialogState dialog(10.0);
        QCOMPARE(dialog.paymentMethodNames().at(index), name);
        dialog.setPaymentMethodIndex(index);
        QCOMPARE(dialog.paymentMethod(), method);
        // The body can be read without settling first.
        QCOMPARE(dialog.settlement()["payment_method"], Json(method.toStdString()));
    }

    void choicesOutsideTheDropdownsAreIgnored()
    {
        SettleDialogState dialog(10.0);
        // Both choices are moved off the first entry, so a fallback to index 0 would show. The spy
        // is created after these calls and counts only the ignored ones.
        dialog.setPaymentMethodIndex(1);
        dialog.setDiscountTypeIndex(Percentage);
        QSignalSpy figures(&dialog, &SettleDialogState::figuresChanged);
        // -1 is what a Qt combo box reports when nothing is selected; 4 is the first index after
        // the four payment methods and also past the two discount types.
        for (const int index : {-1, 4}) {
            dialog.setPaymentMethodIndex(index);
            dialog.setDiscountTypeIndex(index);
        }
        QCOMPARE(dialog.paymentMethod(), QStringLiteral("card"));
        QCOMPARE(dialog.discountType(), QStringLiteral("percentage"));
        QCOMPARE(dialog.discountTypeNames(), (QStringList{"Fixed (RM)", "Percentage (%)"}));
        QCOMPARE(figures.count(), 0);
    }

    void quickCashFollowsTheGrandTotal_data()
    {
        QTest::addColumn<double>("orderTotal");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("tender");
        QTest::newRow("next round amounts")
            << 43.3 << "0" << QStringList{"Exact", "RM 50.00", "RM 100.00"} << 1 << "50.00";
        // 43.30 less 3.30 is 40.00, and Exact fills in that reduced amount, not the order total.
        QTest::newRow("exact after a discount")
            << 43.3 << "3.3" << QStringList{"Exact", "RM 50.00", "RM 100.00"} << 0 << "40.00";
        // 52.00 would be more than the RM 50.00 note; after the discount 47.00 is due, so RM 50.00
        // is offered.
        QTest::newRow("a discount moves them")
            << 52.0 << "5" << QStringList{"Exact", "RM 50.00", "RM 100.00"} << 2 << "100.00";
        // With a grand total of 0 there is no round amount to offer, but Exact remains and fills
        // in 0.00.
        QTest::newRow("nothing to pay") << 10.0 << "10" << QStringList{"Exact"} << 0 << "0.00";
        // 3 is one past the last of the three labels, so the tender keeps the 43.30 it opened
        // with.
        QTest::newRow("index outside is ignored")
            << 43.3 << "0" << QStringList{"Exact", "RM 50.00", "RM 100.00"} << 3 << "43.30";
    }
    void quickCashFollowsTheGrandTotal()
    {
        QFETCH(double, orderTotal);
        QFETCH(QString, discount);
        QFETCH(QStringList, labels);
        QFETCH(int, chosen);
        QFETCH(QString, tender);

        SettleDialogState dialog(orderTotal);
        dialog.setDiscountText(discount);
        QCOMPARE(dialog.quickCashLabels(), labels);
        dialog.chooseQuickCash(chosen);
        QCOMPARE(dialog.tenderText(), tender);
        // No offered amount is below the grand total, so a quick choice can be settled at once.
        QVERIFY(dialog.canSettle());
    }

    void everyInputChangeRedrawsWithTheFigures()
    {
        SettleDialogState dialog(100.0);
        QSignalSpy inputs(&dialog, &SettleDialogState::inputChanged);
        QSignalSpy figures(&dialog, &SettleDialogState::figuresChanged);

        // The payment method has no effect on the amounts, yet figuresChanged is emitted;
        // listeners may rely on it for any input change.
        dialog.setPaymentMethodIndex(2);
        QCOMPARE(figures.count(), 1);
        QCOMPARE(dialog.figures(), (SettleFigures{10000, 0, 10000, 10000, 0}));
        // The tender keeps its opening 100.00 when the discount changes, so the discount shows up
        // as change: 10000 - 9900 = 100.
        dialog.setDiscountText(QStringLiteral("1"));
        QCOMPARE(figures.count(), 2);
        QCOMPARE(dialog.figures(), (SettleFigures{10000, 100, 9900, 10000, 100}));
        // 1% of RM 100 is the same 100 sen as RM 1, so the figures stay equal and the signal still
        // has to come.
        dialog.setDiscountTypeIndex(Percentage);
        QCOMPARE(figures.count(), 3);
        QCOMPARE(dialog.figures(), (SettleFigures{10000, 100, 9900, 10000, 100}));
        dialog.setDiscountText(QStringLiteral("10"));
        QCOMPARE(figures.count(), 4);
        QCOMPARE(dialog.figures(), (SettleFigures{10000, 1000, 9000, 10000, 1000}));
        // 20000 tendered less 9000 due gives 11000 sen of change.
        dialog.setTenderText(QStringLiteral("200"));
        QCOMPARE(figures.count(), 5);
        QCOMPARE(dialog.figures(), (SettleFigures{10000, 1000, 9000, 20000, 11000}));
        QCOMPARE(inputs.count(), 5);

        // The same value again is no change.
        dialog.setTenderText(QStringLiteral("200"));
        dialog.setDiscountTypeIndex(Percentage);
        QCOMPARE(figures.count(), 5);
        QCOMPARE(inputs.count(), 5);
    }

    void settlementBody_data()
    {
        QTest::addColumn<double>("orderTotal");
        QTest::addColumn<int>("paymentMethod");
        QTest::addColumn<int>("discountType");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tender");
        // The expected bodies do not have their keys in alphabetical order, so a JSON type that
        // sorts them would fail. Amounts are written as decimals, 10.0 and not 10.
        QTest::addColumn<QString>("body");
        QTest::newRow("10% of 100, tender as opened")
            << 100.0 << 0 << Percentage << "10" << "100.00"
            << R"({"payment_method":"cash","discount_type":"percentage","discount_amount":10.0,"grand_total":90.0,"tender_amount":100.0})";
        // The discount goes out as typed, 1.005, while the grand total comes from the rounded
        // figures: 1000 - 101 = 899 sen, sent as 8.99.
        QTest::newRow("discount as typed, figures in sen")
            << 10.0 << 1 << Fixed << "1.005" << "20"
            << R"({"payment_method":"card","discount_type":"fixed","discount_amount":1.005,"grand_total":8.99,"tender_amount":20.0})";
        // 10% of 1005 sen is rounded to 101, leaving 904. The unreadable tender is replaced by
        // that amount, so both fields carry 9.04.
        QTest::newRow("unreadable tender sends the grand total")
            << 10.05 << 2 << Percentage << "10" << "cash"
            << R"({"payment_method":"ewallet","discount_type":"percentage","discount_amount":10.0,"grand_total":9.04,"tender_amount":9.04})";
        QTest::newRow("empty discount sends 0")
            << 42.5 << 3 << Fixed << "" << "50"
            << R"({"payment_method":"bank_transfer","discount_type":"fixed","discount_amount":0.0,"grand_total":42.5,"tender_amount":50.0})";
    }
    void settlementBody()
    {
        QFETCH(double, orderTotal);
        QFETCH(int, paymentMethod);
        QFETCH(int, discountType);
        QFETCH(QString, discount);
        QFETCH(QString, tender);
        QFETCH(QString, body);
        SettleDialogState dialog(orderTotal);
        dialog.setPaymentMethodIndex(paymentMethod);
        dialog.setDiscountTypeIndex(discountType);
        dialog.setDiscountText(discount);
        dialog.setTenderText(tender);
        // The text form: key order and values as they go on the wire.
        QCOMPARE(QString::fromStdString(dialog.settlement().dump()), body);
    }
};

// Creates the application object and runs the private slots as tests; a slot ending in _data
// supplies the rows for the one it is named after.
QTEST_MAIN(TestSettleDialogState)
#include "test_settle_dialog_state.moc"
