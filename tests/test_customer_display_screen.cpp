#include "screens/customer_display_screen_state.h"

#include <QTest>

class TestCustomerDisplayScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void businessName_data()
    {
        QTest::addColumn<QVariant>("companyName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("company name") << QVariant("Kedai Kopi Aroma") << "Kedai Kopi Aroma";
        QTest::newRow("absent") << QVariant() << "Tallyvane POS";
        QTest::newRow("empty is a name the server sent") << QVariant("") << "";
    }
    void businessName()
    {
        QFETCH(QVariant, companyName);
        QFETCH(QString, expected);
        CustomerDisplayStart start;
        if (companyName.isValid()) {
            start.companyName = companyName.toString();
        }
        QCOMPARE(CustomerDisplayScreenState(start).businessName(), expected);
    }

    void targetNeedsAllFourEdges_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("hasTarget");
        QTest::newRow("all four") << -1 << true;
        QTest::newRow("no x") << 0 << false;
        QTest::newRow("no y") << 1 << false;
        QTest::newRow("no width") << 2 << false;
        QTest::newRow("no height") << 3 << false;
    }
    void targetNeedsAllFourEdges()
    {
        QFETCH(int, missing);
        QFETCH(bool, hasTarget);
        CustomerDisplayStart start{.targetX = 1920.0, .targetY = 0.0, .targetW = 1920.0, .targetH = 1080.0};
        std::optional<double> *edges[] = {&start.targetX, &start.targetY, &start.targetW, &start.targetH};
        if (missing >= 0) {
            edges[missing]->reset();
        }
        QCOMPARE(CustomerDisplayScreenState(start).hasTarget(), hasTarget);
    }
};

QTEST_GUILESS_MAIN(TestCustomerDisplayScreen)
#include "test_customer_display_screen.moc"
