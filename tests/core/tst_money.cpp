/*
 * Checks the cent-based Money type and money::roundToCent with Qt Test. Each slot ending in _data
 * fills a table of named rows, and the slot with the same name minus the suffix runs once per row,
 * reading its columns with QFETCH. The tests cover rounding to the cent, conversion between yuan
 * doubles and integer cents, arithmetic, percentages, weighted splitting, text output and parsing
 * of typed input. Two helpers in an anonymous namespace compare doubles bit for bit and turn lists
 * of Money into plain cent vectors for QCOMPARE.
 */
#include "text/Money.h"

#include <QTest>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace kirn;

namespace {

// Exact comparison of doubles: QCOMPARE on doubles forgives the binary noise a rounding must
// remove, so these checks compare bit for bit.
bool identical(double a, double b)
{
    // The sign bit check separates 0.0 from -0.0, which == alone treats as equal. NaN is never
    // identical to anything, so non-finite results are checked elsewhere with isnan and isinf.
    return a == b && std::signbit(a) == std::signbit(b);
}

// Reduces a list of Money to plain cents so that a QCOMPARE on two vectors shows which integer
// differs.
std::vector<std::int64_t> centsOf(const std::vector<Money> &parts)
{
    std::vector<std::int64_t> out;
    for (const Money &m : parts)
        out.push_back(m.cents());
    return out;
}

} // namespace

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an amount in yuan and the exact double that roundToCent must return. 0.285
    // and 1.005 sit just below half a cent in binary yet must round up, and negative halves go
    // away from zero, so -0.285 gives -0.29. The last row expects 1.0e9 + 0.5 back unchanged.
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
        const double result = money::roundToCent(amount);
        // The message prints both values with 17 significant digits, enough to show a difference
        // in the last bit that default formatting would hide.
        QVERIFY2(identical(result, rounded),
                 qPrintable(QString::number(result, 'g', 17) + " != " + QString::number(rounded, 'g', 17)));
    }

    void sumsOfRoundedMovementsStayExact()
    {
        // A balance kept by adding rounded movements one at a time is exactly the hand-counted
        // number of cents: without the rounding the additions drift off the cent grid.
        double balance = 0;
        std::int64_t expectedCents = 0;
        for (int i = 0; i < 1000; ++i) {
            // Each movement is a whole number of cents. For i = 4 it is 4 * 10.1 - 1 * 3.33 =
            // 37.07, which matches 4 * 1010 - 333 = 3707 on the integer side.
            const double movement = money::roundToCent((i % 7) * 10.1 - (i % 3) * 3.33);
            balance = money::roundToCent(balance + movement);
            expectedCents += (i % 7) * 1010 - (i % 3) * 333;
        }
        // Pins the integer total, so a change to the loop can't hide by moving both sides
        // together.
        QCOMPARE(expectedCents, std::int64_t(2694303));
        QVERIFY(identical(balance, double(expectedCents) / 100.0));
        // Converting the final balance back must give the hand-counted integer exactly.
        QCOMPARE(Money::fromYuan(balance).cents(), expectedCents);
    }

    void nonFiniteValuesPassThrough()
    {
        QVERIFY(std::isnan(money::roundToCent(std::numeric_limits<double>::quiet_NaN())));
        QVERIFY(std::isinf(money::roundToCent(std::numeric_limits<double>::infinity())));
        // fromYuanChecked is only tested for truthiness. NaN, negative infinity and 1.0e300, far
        // beyond any int64 count of cents, all give an empty result, while the unchecked fromYuan
        // turns NaN into zero cents.
        QVERIFY(!Money::fromYuanChecked(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!Money::fromYuanChecked(-std::numeric_limits<double>::infinity()));
        QVERIFY(!Money::fromYuanChecked(1.0e300));
        QCOMPARE(Money::fromYuan(std::numeric_limits<double>::quiet_NaN()).cents(), std::int64_t(0));
    }

    // Each row pairs a yuan double with the cents fromYuan must give. The card limit of 1.0e7 yuan
    // becomes 1,000,000,000 cents.
    void fromAndToYuan_data()
    {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("column value") << 46.4 << qint64(4640);
        QTest::newRow("noise of a sum") << (0.1 + 0.2) << qint64(30);
        QTest::newRow("half a cent up") << 0.285 << qint64(29);
        QTest::newRow("negative half away from zero") << -0.285 << qint64(-29);
        QTest::newRow("debt") << -20.004 << qint64(-2000);
        QTest::newRow("card limit") << 1.0e7 << qint64(1000000000);
    }
    void fromAndToYuan()
    {
        QFETCH(double, yuan);
        QFETCH(qint64, cents);
        const Money m = Money::fromYuan(yuan);
        QCOMPARE(qint64(m.cents()), cents);
        QVERIFY(identical(m.toYuan(), double(cents) / 100.0));
        // Converting back and forth must be a fixed point: a value already on the cent grid comes
        // back bit for bit.
        QVERIFY(identical(Money::fromYuan(m.toYuan()).toYuan(), m.toYuan()));
    }

    void arithmetic()
    {
        const Money price = Money::fromCents(2000);
        QCOMPARE(price.times(3).cents(), std::int64_t(6000));
        QCOMPARE((price - Money::fromCents(2001)).cents(), std::int64_t(-1));
        QCOMPARE((-price).cents(), std::int64_t(-2000));
        // A default-constructed Money starts at zero cents, as both the ten 10-cent additions
        // totalling 100 and the comparison below require.
        Money total;
        for (int i = 0; i < 10; ++i)
            total += Money::fromCents(10);
        QCOMPARE(total, Money::fromCents(100));
        QVERIFY(Money::fromCents(1) > Money());
        QVERIFY(Money::fromCents(-1).isNegative());
        QCOMPARE(sumOf(std::vector<Money>{Money::fromCents(1), Money::fromCents(2)}), Money::fromCents(3));
    }

    // Each result is the amount's cents times percentage / 100, rounded half away from zero. 3800
    // at 85 gives 3230. 101 at 50 gives 50.5 and so 51, and -101 gives -51. 57 at 50 gives 28.5
    // and so 29. 9990 at 7.5 gives 749.25 and so 749. A NaN percentage yields zero cents.
    void percent_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<double>("percentage");
        QTest::addColumn<qint64>("result");
        QTest::newRow("full price") << qint64(3800) << 100.0 << qint64(3800);
        QTest::newRow("eight-five") << qint64(3800) << 85.0 << qint64(3230);
        QTest::newRow("half a cent away from zero") << qint64(150) << 33.3 << qint64(50);
        QTest::newRow("below half") << qint64(101) << 50.0 << qint64(51);
        QTest::newRow("negative half away from zero") << qint64(-101) << 50.0 << qint64(-51);
        QTest::newRow("binary just below half") << qint64(57) << 50.0 << qint64(29);
        QTest::newRow("commission 7.5 percent") << qint64(9990) << 7.5 << qint64(749);
        QTest::newRow("zero percent") << qint64(9990) << 0.0 << qint64(0);
        QTest::newRow("not a number") << qint64(9990) << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    }
    void percent()
    {
        QFETCH(qint64, cents);
        QFETCH(double, percentage);
        QFETCH(qint64, result);
        QCOMPARE(qint64(Money::fromCents(cents).percent(percentage).cents()), result);
    }

    // For a positive amount the rows expect each part to start as amount * weight / total weight
    // rounded down. The cents left over go one each to the largest fractional remainders, earliest
    // first on ties. For example, 100 over {1, 2} has exact shares 33.33 and 66.67 and floors 33
    // and 66, so the spare cent goes to the second part, giving 33 and 67. 99999 over ten equal
    // weights floors to 9999 each, and the nine spare cents go to the first nine parts. A negative
    // amount splits as its mirror.
    void split_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QList<qint64>>("weights");
        QTest::addColumn<QList<qint64>>("parts");
        QTest::newRow("three equal shares of 100.00") << qint64(10000) << QList<qint64>{1, 1, 1}
                                                      << QList<qint64>{3334, 3333, 3333};
        QTest::newRow("a coupon of 0.01 over three lines") << qint64(1) << QList<qint64>{3800, 2000, 1000}
                                                           << QList<qint64>{1, 0, 0};
        QTest::newRow("ten sessions of 999.99") << qint64(99999) << QList<qint64>(10, 1)
                                                << QList<qint64>{10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000, 9999};
        QTest::newRow("largest remainder, not the first") << qint64(100) << QList<qint64>{1, 2}
                                                          << QList<qint64>{33, 67};
        QTest::newRow("bill over its lines' money") << qint64(5185) << QList<qint64>{3800, 2300}
                                                    << QList<qint64>{3230, 1955};
        QTest::newRow("negative amount mirrors") << qint64(-10000) << QList<qint64>{1, 1, 1}
                                                 << QList<qint64>{-3334, -3333, -3333};
        // A zero total weight gives no shares to scale by, so the rows expect an even split with
        // the odd cent first. A negative weight receives nothing, and no weights give an empty
        // list.
        QTest::newRow("zero weights spread evenly") << qint64(5) << QList<qint64>{0, 0}
                                                    << QList<qint64>{3, 2};
        QTest::newRow("negative weight takes nothing") << qint64(100) << QList<qint64>{-5, 5}
                                                       << QList<qint64>{0, 100};
        QTest::newRow("no shares") << qint64(100) << QList<qint64>{} << QList<qint64>{};
    }
    void split()
    {
        QFETCH(qint64, amount);
        QFETCH(QList<qint64>, weights);
        QFETCH(QList<qint64>, parts);
        const std::vector<std::int64_t> w(weights.begin(), weights.end());
        const std::vector<Money> result = Money::fromCents(amount).split(w);
        QCOMPARE(centsOf(result), std::vector<std::int64_t>(parts.begin(), parts.end()));
        // An empty split has nothing to sum to the amount, so the total is only checked when parts
        // are expected.
        if (!parts.isEmpty())
            QCOMPARE(sumOf(result).cents(), std::int64_t(amount));
    }

    void splitAlwaysAddsUp()
    {
        // Awkward amounts over awkward weights: the parts add up to the cent, none is off its
        // exact share by a cent or more.
        for (std::int64_t amount : {1LL, 7LL, 99999LL, 123456789LL, -4711LL}) {
            for (const std::vector<std::int64_t> &weights :
                 {std::vector<std::int64_t>{1, 1, 1, 1, 1, 1, 1}, {3333, 3333, 3334}, {1, 999999999}, {17, 0, 23, 5}}) {
                const std::vector<Money> parts = Money::fromCents(amount).split(weights);
                QCOMPARE(sumOf(parts).cents(), amount);
                double total = 0;
                for (auto w : weights)
                    total += double(w);
                for (size_t i = 0; i < parts.size(); ++i)
                    QVERIFY(std::fabs(double(parts[i].cents()) - double(amount) * double(weights[i]) / total) < 1.0);
            }
        }
        // splitEvenly(3) on 100 cents must match weights {1, 1, 1}, with the odd cent going to the
        // first part.
        QCOMPARE(centsOf(Money::fromCents(100).splitEvenly(3)), (std::vector<std::int64_t>{34, 33, 33}));
    }

    // Plain text has a bare minus and no grouping. Display text puts the minus before the ￥ sign
    // and groups thousands with commas.
    void texts_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("display");
        QTest::newRow("whole") << qint64(100000) << "1000.00" << "￥1,000.00";
        QTest::newRow("dimes") << qint64(4640) << "46.40" << "￥46.40";
        QTest::newRow("cents") << qint64(5) << "0.05" << "￥0.05";
        QTest::newRow("negative") << qint64(-5) << "-0.05" << "-￥0.05";
        QTest::newRow("zero") << qint64(0) << "0.00" << "￥0.00";
        QTest::newRow("millions") << qint64(123456789) << "1234567.89" << "￥1,234,567.89";
    }
    void texts()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, plain);
        QFETCH(QString, display);
        QCOMPARE(Money::fromCents(cents).toPlainText(), plain);
        QCOMPARE(Money::fromCents(cents).toDisplayText(), display);
    }

    // The problem column holds a ParseProblem cast to int, and -1 marks rows that must parse.
    // Input is trimmed, may start with a point or a plus sign, and rounds half up to the cent, so
    // "12.345" gives 1235 and "0.005" gives 1. "-0" is accepted as zero, but "-0.01" is Negative.
    // Ten million yuan is allowed, and one cent more is TooLarge. Exponents, separators, a
    // currency sign, "nan" and a second point are all NotANumber.
    void parse_data()
    {
        using P = Money::ParseProblem;
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<int>("problem");
        const int none = -1;
        QTest::newRow("whole yuan") << "38" << qint64(3800) << none;
        QTest::newRow("two decimals") << " 46.40 " << qint64(4640) << none;
        QTest::newRow("point first") << ".5" << qint64(50) << none;
        QTest::newRow("rounded to the cent") << "12.345" << qint64(1235) << none;
        QTest::newRow("half a cent") << "0.005" << qint64(1) << none;
        QTest::newRow("the limit") << "10000000" << qint64(1000000000) << none;
        QTest::newRow("plus sign") << "+5" << qint64(500) << none;
        QTest::newRow("minus zero") << "-0" << qint64(0) << none;
        QTest::newRow("empty") << "  " << qint64(0) << int(P::Empty);
        QTest::newRow("beyond the limit") << "10000000.01" << qint64(0) << int(P::TooLarge);
        QTest::newRow("huge") << "9999999999999999999999" << qint64(0) << int(P::TooLarge);
        QTest::newRow("negative") << "-0.01" << qint64(0) << int(P::Negative);
        QTest::newRow("exponent") << "1e3" << qint64(0) << int(P::NotANumber);
        QTest::newRow("separator") << "1,000" << qint64(0) << int(P::NotANumber);
        QTest::newRow("currency sign") << "￥5" << qint64(0) << int(P::NotANumber);
        QTest::newRow("nan") << "nan" << qint64(0) << int(P::NotANumber);
        QTest::newRow("two points") << "1.2.3" << qint64(0) << int(P::NotANumber);
    }
    void parse()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QFETCH(int, problem);
        const Money::Parsed parsed = Money::parse(typed);
        // Each branch dereferences only the member the row expects to be set: value on success,
        // problem on failure.
        if (problem < 0) {
            QVERIFY(parsed.ok());
            QCOMPARE(qint64(parsed.value->cents()), cents);
        } else {
            QVERIFY(!parsed.ok());
            QCOMPARE(int(*parsed.problem), problem);
        }
    }
};

// Runs every private slot as a test without creating an application object. The moc include that
// follows supplies the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
