#include "text/Money.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace kirn;

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void roundToCent_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");
        QTest::newRow("already cents") << 12.34 << 12.34;
        QTest::newRow("sum noise of a balance") << 901.800000000001 << 901.8;
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << 0.3;
        QTest::newRow("half up, binary just below") << 0.285 << 0.29;
        QTest::newRow("half up 1.005") << 1.005 << 1.01;
        QTest::newRow("below half") << 2.344 << 2.34;
        QTest::newRow("negative half away from zero") << -0.285 << -0.29;
        QTest::newRow("negative debt") << -20.004 << -20.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("large shop total") << 12345678.905 << 12345678.91;
        QTest::newRow("beyond the precise range") << 1.0e9 + 0.5 << 1.0e9 + 0.5;
    }
    void roundToCent()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        QCOMPARE(money::roundToCent(amount), rounded);
    }

    void sumsOfRoundedMovementsStayExact()
    {
        // A balance kept by adding rounded movements one at a time equals the rounded sum.
        double balance = 0;
        double total = 0;
        for (int i = 0; i < 1000; ++i) {
            const double movement = money::roundToCent((i % 7) * 10.1 - (i % 3) * 3.33);
            balance = money::roundToCent(balance + movement);
            total += movement;
        }
        QVERIFY(money::sameCents(balance, total));
        QCOMPARE(balance, money::roundToCent(total));
    }

    void nonFiniteValuesPassThrough()
    {
        QVERIFY(std::isnan(money::roundToCent(std::numeric_limits<double>::quiet_NaN())));
        QVERIFY(std::isinf(money::roundToCent(std::numeric_limits<double>::infinity())));
    }
};

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
