// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bill_arithmetic.h"

#include <QStringList>
#include <QTest>

using namespace BillArithmetic;

namespace {

// "1490 x2 6% svc": unit price in sen, quantity, tax rate (0% for exempt), "svc" when the line
// carries the service charge.
std::vector<Line> linesOf(const QStringList &texts)
{
    // The words are read by position, so price, quantity and rate must each be present and in that
    // order; only "svc" may be left out.
    std::vector<Line> lines;
    for (const QString &text : texts) {
        const QStringList parts = text.split(QLatin1Char(' '));
        Line line;
        line.unitPriceSen = parts.at(0).toLongLong();
        // Drops the "x" and keeps a sign, so "x-1" is a quantity of -1, which is how a refund is
        // written.
        line.quantity = parts.at(1).mid(1).toLongLong();
        // "6%" loses its last character and becomes 600 basis points. The cast truncates, which
        // changes nothing for the whole percentages used here.
        line.taxBasisPoints = int(parts.at(2).chopped(1).toDouble() * 100);
        line.carriesServiceCharge = parts.contains(QStringLiteral("svc"));
        lines.push_back(line);
    }
    return lines;
}

// "10%" or "250" (sen).
Discount discountOf(const QString &text)
{
    // "10%" gives 1000 basis points and "250" gives 250 sen. "0" is a fixed discount of nothing,
    // which is how the rows say that there is none.
    if (text.endsWith(QLatin1Char('%'))) {
        return {Discount::Kind::Percentage, 0, int(text.chopped(1).toDouble() * 100)};
    }
    return {Discount::Kind::Fixed, text.toLongLong(), 0};
}

// "6%: 1341 -> 80" per rate.
QStringList taxTexts(const std::vector<TaxLine> &taxes)
{
    // The texts keep the order of the bill's tax lines, so the comparison also pins the order of
    // the rates.
    QStringList texts;
    for (const TaxLine &tax : taxes) {
        texts << QStringLiteral("%1%: %2 -> %3").arg(tax.basisPoints / 100.0).arg(tax.baseSen).arg(tax.taxSen);
    }
    return texts;
}

} // namespace

// Checks the bill as a whole and then the two rounding rules it rests on. The rows are written in
// a short text form that linesOf() and discountOf() turn into the input of reckon(), and amounts
// are whole sen throughout.
class TestBillArithmetic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row can be followed by hand: subtotal less discount, plus service charge, plus the tax
    // of each rate gives the total, and the rounding leads from there to the payable amount.
    void billFollowsItsSteps_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("serviceCharge"); // basis points
        QTest::addColumn<int>("serviceChargeTax");
        QTest::addColumn<bool>("cash");
        // subtotal, discount, service charge, total, rounding, payable
        QTest::addColumn<QList<qint64>>("figures");
        QTest::addColumn<QStringList>("taxes");

        // 1490 + 350 = 1840, the service charge is 184 and the tax of 110.4 becomes 110. The total
        // of 2134 goes up to 2135.
        QTest::newRow("dine-in in cash: 4 sen up to 5")
            << QStringList{"1490 x1 6% svc", "350 x1 6% svc"} << "0" << 1000 << 0 << true
            << QList<qint64>{1840, 0, 184, 2134, 1, 2135} << QStringList{"6%: 1840 -> 110"};
        QTest::newRow("the same by card: no rounding")
            << QStringList{"1490 x1 6% svc", "350 x1 6% svc"} << "0" << 1000 << 0 << false
            << QList<qint64>{1840, 0, 184, 2134, 0, 2134} << QStringList{"6%: 1840 -> 110"};
        // The discount of 249 splits into 149 and 100, leaving 1341 and 900. The service charge is
        // 10% of 2241, so 224, and only the 1341 is taxed: 80.46 becomes 80.
        QTest::newRow("10% off, an exempt line")
            << QStringList{"1490 x1 6% svc", "1000 x1 0% svc"} << "10%" << 1000 << 0 << true
            << QList<qint64>{2490, 249, 224, 2545, 0, 2545} << QStringList{"6%: 1341 -> 80"};
        // Only the first line carries the service charge, so it is 149 and not 449. Each rate is
        // rounded on its own: 89 + 240 = 329 of tax.
        QTest::newRow("mixed 6% and 8%, 8 sen up")
            << QStringList{"1490 x1 6% svc", "3000 x1 8%"} << "0" << 1000 << 0 << true
            << QList<qint64>{4490, 0, 149, 4968, 2, 4970} << QStringList{"6%: 1490 -> 89", "8%: 3000 -> 240"};
        QTest::newRow("takeaway: no service charge, 9 sen up")
            << QStringList{"1490 x1 6% svc"} << "0" << 0 << 0 << true
            << QList<qint64>{1490, 0, 0, 1579, 1, 1580} << QStringList{"6%: 1490 -> 89"};
        // The charge of 100 is taxed at 6% as well and joins the base of that rate: 1000 + 100 =
        // 1100, with a tax of 66.
        QTest::newRow("a taxed service charge, 6 sen down to 5")
            << QStringList{"1000 x1 6% svc"} << "0" << 1000 << 600 << true
            << QList<qint64>{1000, 0, 100, 1166, -1, 1165} << QStringList{"6%: 1100 -> 66"};
        // The discount stops at 1490, and the rate keeps its tax line even though its base is now
        // 0.
        QTest::newRow("a fixed discount over the subtotal takes it all")
            << QStringList{"1490 x1 6% svc"} << "5000" << 1000 << 0 << true
            << QList<qint64>{1490, 1490, 0, 0, 0, 0} << QStringList{"6%: 0 -> 0"};
        QTest::newRow("a percentage over 100 takes it all")
            << QStringList{"1490 x1 6% svc"} << "250%" << 1000 << 0 << false
            << QList<qint64>{1490, 1490, 0, 0, 0, 0} << QStringList{"6%: 0 -> 0"};
        // The odd sen of a shared discount goes to the line with the largest remainder (here
        // the first of three alike), and so to that line's rate.
        QTest::newRow("the odd sen of a discount")
            << QStringList{"100 x1 6%", "100 x1 8%", "100 x1 0%"} << "1" << 0 << 0 << true
            << QList<qint64>{300, 1, 0, 313, 2, 315} << QStringList{"6%: 99 -> 6", "8%: 100 -> 8"};
        // Every figure is the sale's with its sign turned: -89.4 becomes -89, and -1728 goes away
        // from zero to -1730.
        QTest::newRow("a refund mirrors its sale")
            << QStringList{"1490 x-1 6% svc"} << "0" << 1000 << 0 << true
            << QList<qint64>{-1490, 0, -149, -1728, -2, -1730} << QStringList{"6%: -1490 -> -89"};
        // -1490 less -149 leaves -1341, the service charge is -134 and the tax -80, which makes
        // -1555.
        QTest::newRow("a refund's discount is bounded alike")
            << QStringList{"1490 x-1 6% svc"} << "10%" << 1000 << 0 << false
            << QList<qint64>{-1490, -149, -134, -1555, 0, -1555} << QStringList{"6%: -1341 -> -80"};
    }
    void billFollowsItsSteps()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, discount);
        QFETCH(int, serviceCharge);
        QFETCH(int, serviceChargeTax);
        QFETCH(bool, cash);
        QFETCH(QList<qint64>, figures);

        // Only Tender::Cash rounds to 5 sen; with Tender::Exact the payable amount equals the
        // total.
        const Bill bill = reckon(linesOf(lines), discountOf(discount), {serviceCharge, serviceChargeTax},
                                 cash ? Tender::Cash : Tender::Exact);

        // The order here must match the comment on the "figures" column, since the lists are
        // compared by position.
        const QList<qint64> reckoned{bill.subtotalSen, bill.discountSen, bill.serviceChargeSen,
                                     bill.totalSen,    bill.roundingSen,  bill.payableSen};
        QCOMPARE(reckoned, figures);
        QTEST(taxTexts(bill.taxes), "taxes");
    }

    void cashRoundsEachLastDigit_data()
    {
        QTest::addColumn<qint64>("sen");
        QTest::addColumn<qint64>("rounded");
        // Indexed by the last digit: 0 to 2 go down to 0, 3 to 7 go to 5, and 8 and 9 go up to the
        // next ten.
        const qint64 expected[] = {1230, 1230, 1230, 1235, 1235, 1235, 1235, 1235, 1240, 1240};
        for (qint64 digit = 0; digit < 10; ++digit) {
            QTest::addRow("12.3%lld", digit) << 1230 + digit << expected[digit];
            // The negative twin of each row expects the same distance from zero, so a refund gives
            // back exactly what its sale took.
            QTest::addRow("-12.3%lld", digit) << -(1230 + digit) << -expected[digit];
        }
    }
    void cashRoundsEachLastDigit()
    {
        QFETCH(qint64, sen);
        QTEST(qint64(cashRounded(sen)), "rounded");
    }

    // 10% of 25 is 2.5 and becomes 3, 10% of 24 is 2.4 and becomes 2, and 10% of -25 becomes -3.
    void percentRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<qint64>("sen");
        QTest::addColumn<int>("basisPoints");
        QTest::addColumn<qint64>("result");
        QTest::newRow("half a sen up") << qint64(25) << 1000 << qint64(3);
        QTest::newRow("just under half down") << qint64(24) << 1000 << qint64(2);
        QTest::newRow("a refund's half a sen away from zero") << qint64(-25) << 1000 << qint64(-3);
        // The plain product, 4e18 times 800, is far above the 64-bit limit of about 9.2e18
        // although the result fits, so percentOf() must not multiply in 64 bits.
        QTest::newRow("no overflow on a large amount") << qint64(4'000'000'000'000'000'000) << 800
                                                       << qint64(320'000'000'000'000'000);
    }
    void percentRoundsHalfAwayFromZero()
    {
        QFETCH(qint64, sen);
        QFETCH(int, basisPoints);
        QTEST(qint64(percentOf(sen, basisPoints)), "result");
    }
};

// Pure arithmetic needs no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestBillArithmetic)
#include "test_bill_arithmetic.moc"
