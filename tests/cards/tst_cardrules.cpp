/*
 * Checks the pure money, points and date rules used by the card windows, with no widget or
 * database. parseAmount and parsePoints turn typed text into a value, or into a message naming the
 * field. isDateText accepts only real dates in one format. The top-up rules split a payment
 * between an existing debt and the balance, in whole cents.
 */
#include "ExactMoney.h"
#include "windows/CardMoneyRules.h"

#include <QtTest>

using namespace kirn::cards;
using kirn::Money;

class TestCardRules : public QObject
{
    Q_OBJECT

private slots:
    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("blankRefused");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("whole yuan") << "800" << true << 800.0 << "";
        QTest::newRow("blanks around") << "  120.5 " << true << 120.5 << "";
        // 12.345 gives 12.35, so a half cent rounds up.
        QTest::newRow("rounded to the cent") << "12.345" << true << 12.35 << "";
        QTest::newRow("leading point") << ".5" << true << 0.5 << "";
        // Blank::IsZero reads an empty box as 0, while Blank::Refused reports it; a single blank
        // counts as empty.
        QTest::newRow("empty box is 0 where allowed") << "" << false << 0.0 << "";
        QTest::newRow("empty box refused where required") << " " << true << 0.0 << "卡售价不能为空";
        // Only plain digits with one optional point are accepted. Letters, exponents, inf, nan and
        // thousands separators are refused, with the typed text quoted.
        QTest::newRow("letters") << "12a" << true << 0.0 << "卡售价“12a”不是有效的金额，请重新输入";
        QTest::newRow("exponent") << "1e3" << true << 0.0 << "卡售价“1e3”不是有效的金额，请重新输入";
        QTest::newRow("infinity") << "inf" << true << 0.0 << "卡售价“inf”不是有效的金额，请重新输入";
        QTest::newRow("not a number") << "nan" << true << 0.0 << "卡售价“nan”不是有效的金额，请重新输入";
        QTest::newRow("thousands separator") << "1,000" << true << 0.0 << "卡售价“1,000”不是有效的金额，请重新输入";
        QTest::newRow("negative") << "-5" << true << 0.0 << "卡售价不能为负数";
        // −0.001 rounds to zero and is accepted instead of being reported as negative.
        QTest::newRow("negative zero is zero") << "-0.001" << true << 0.0 << "";
        // 10000000 is the highest amount accepted. One cent more is refused, and so is a number
        // past the 64-bit range.
        QTest::newRow("largest a card holds") << "10000000" << true << 1.0e7 << "";
        QTest::newRow("beyond the card") << "10000000.01" << true << 0.0 << "卡售价不能超过10000000元";
        QTest::newRow("far beyond the card") << "99999999999999999999" << true << 0.0 << "卡售价不能超过10000000元";
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, blankRefused);
        QFETCH(double, value);
        QFETCH(QString, problem);
        const rules::AmountInput amount =
            rules::parseAmount(QStringLiteral("卡售价"), typed, blankRefused ? rules::Blank::Refused : rules::Blank::IsZero);
        QCOMPARE(amount.problem, problem);
        QCOMPARE(amount.ok(), problem.isEmpty());
        // The value is 0 whenever a problem is reported.
        KIRN_COMPARE_EXACT(amount.value, value);
        // Whatever the input, the value is never negative.
        QVERIFY(!amount.value.isNegative());
    }

    void points_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("zero") << "0" << 0 << "";
        QTest::newRow("empty is none") << "" << 0 << "";
        QTest::newRow("blanks around") << " 50 " << 50 << "";
        // Points are whole numbers only; a fraction is refused like letters.
        QTest::newRow("fraction") << "1.5" << 0 << "积分“1.5”不是有效的整数，请重新输入";
        QTest::newRow("letters") << "十" << 0 << "积分“十”不是有效的整数，请重新输入";
        QTest::newRow("negative") << "-1" << 0 << "积分不能为负数";
        // 10000001 is one above the limit.
        QTest::newRow("too many") << "10000001" << 0 << "积分不能超过10000000";
        // A number too large for an integer is reported as not an integer, not as too many.
        QTest::newRow("beyond a whole number") << "99999999999999999999" << 0 << "积分“99999999999999999999”不是有效的整数，请重新输入";
    }
    void points()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(QString, problem);
        const rules::PointsInput points = rules::parsePoints(QStringLiteral("积分"), typed);
        QCOMPARE(points.problem, problem);
        QCOMPARE(points.value, value);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("day") << "2026-12-12" << true;
        QTest::newRow("leap day") << "2024-02-29" << true;
        // The date must exist in the calendar, so the 29th of February is accepted only in a leap
        // year.
        QTest::newRow("no leap day") << "2026-02-29" << false;
        // Month and day need two digits, and the separators must be hyphens.
        QTest::newRow("without leading zeros") << "2026-1-5" << false;
        QTest::newRow("slashes") << "2026/12/12" << false;
        QTest::newRow("empty") << "" << false;
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(rules::isDateText(text), valid);
    }

    // A debt is settled from the money paid in and the reward before anything else.
    void debtAfterTopUp_data()
    {
        // In cents.
        QTest::addColumn<qint64>("owed");
        QTest::addColumn<qint64>("net");
        QTest::addColumn<qint64>("reward");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<qint64>("settled");
        // 300 owed, with 200 net plus 50 reward paying 250 of it: 50 stays owed and 250 is
        // settled.
        QTest::newRow("debt 300, 200 with reward 50 leaves 50") << 300'00LL << 200'00LL << 50'00LL << 50'00LL << 250'00LL;
        QTest::newRow("debt 100, 200 settles it") << 100'00LL << 200'00LL << 0LL << 0LL << 100'00LL;
        // Paying exactly the debt clears it completely.
        QTest::newRow("exactly the debt") << 250'00LL << 200'00LL << 50'00LL << 0LL << 250'00LL;
        QTest::newRow("no debt stays none") << 0LL << 200'00LL << 0LL << 0LL << 0LL;
        // A negative owed amount is a credit: it is left as it is, and nothing counts as settled.
        QTest::newRow("credit stays as it is") << -5'00LL << 200'00LL << 0LL << -5'00LL << 0LL;
        // 100.30 owed with 0.10 + 0.10 paid leaves 100.10 owed, and 0.20 is settled.
        QTest::newRow("cents") << 100'30LL << 10LL << 10LL << 100'10LL << 20LL;
    }
    void debtAfterTopUp()
    {
        QFETCH(qint64, owed);
        QFETCH(qint64, net);
        QFETCH(qint64, reward);
        QFETCH(qint64, after);
        QFETCH(qint64, settled);
        // Money::fromCents builds exact values, so both results are compared in whole cents.
        const auto cents = Money::fromCents;
        QCOMPARE(rules::owedAfterTopUp(cents(owed), cents(net), cents(reward)).cents(), after);
        QCOMPARE(rules::debtSettled(cents(owed), cents(net), cents(reward)).cents(), settled);
    }

    void balanceAfterTopUpIsToTheCent()
    {
        const auto yuan = kirn::test::yuan;
        // 500 + 200 + 50.
        KIRN_COMPARE_EXACT(rules::balanceAfterTopUp(yuan(500), yuan(200), yuan(50)), 750.0);
        // 0.1 + 0.2 is 0.30000000000000004 in binary.
        KIRN_COMPARE_EXACT(rules::balanceAfterTopUp(yuan(0.1), yuan(0.2), Money()), 0.3);
        // 801.5 + 100.1 + 0.2 must give exactly 901.8.
        KIRN_COMPARE_EXACT(rules::balanceAfterTopUp(yuan(801.5), yuan(100.1), yuan(0.2)), 901.8);
    }
};

// No application object is created, since these rules need no widgets.
QTEST_APPLESS_MAIN(TestCardRules)
#include "tst_cardrules.moc"
