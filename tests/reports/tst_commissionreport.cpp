// The staff performance report's statements on a shop whose figures are worked out by hand
// (tests/reports/CommissionShop.h): every kind of rule, a coupon that does not lower the
// performance, a member discount spread over the lines to the cent, card and cash payments, a
// bill reopened and paid again with another stylist, one reopened and left open.

#include "CommissionShop.h"
#include "db/Database.h"
#include "queries/CommissionQueries.h"

#include <QSqlQuery>
#include <QtTest>

#include <cmath>

using namespace kirn;
using namespace kirn::reports;
using kirn::test::TestEnvironment;

Q_DECLARE_METATYPE(kirn::reports::DateRange)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Every row of a statement, each as "value|value|..." of the named fields; amounts (fields
// named in `money`) in cents.
QStringList rowsOf(TestEnvironment &env, const ReportQuery &statement, const QStringList &fields,
                   const QStringList &money = {})
{
    QSqlQuery q(env.db());
    if (!db::execBound(q, statement.sql, statement.values)) {
        qWarning() << q.lastError().text() << statement.sql;
        return {QStringLiteral("<failed>")};
    }
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (const QString &f : fields)
            values << (money.contains(f) ? QString::number(std::llround(q.value(f).toDouble() * 100))
                                         : q.value(f).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

const QStringList SummaryFields{"empid", "empname", "levelname", "sercount", "descount", "desrate", "cashperf",
                                "cardperf", "perf", "sercomm", "salecomm", "topupcomm", "totalcomm"};
const QStringList SummaryMoney{"cashperf", "cardperf", "perf", "sercomm", "salecomm", "topupcomm", "totalcomm"};

} // namespace

class TestCommissionReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    // Per employee, in cents: cash and card performance as the stylist, commission on lines, card
    // sales and top-ups. The staff in service show with nothing done; 老王, out of service and
    // idle, does not; 小美's sale and top-up without a recorded commission count for no one.
    void summaryPerEmployee_data()
    {
        QTest::addColumn<DateRange>("range");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("10th to 11th") << DateRange{"2026-12-10", "2026-12-11"} << QStringList{
            "A01|阿杰|发型师|5|1|20|16000|6667|22667|2634|2250|0|4884",
            "B01|小林|发型师|0|0|0|0|0|0|0|0|0|0",
            "D01|陈总监|总监|1|0|0|8000|0|8000|1200|500|0|1700",
            "Z01|小周|助理|2|0|0|0|0|0|600|0|400|1000"};
        QTest::newRow("the 12th") << DateRange{"2026-12-12", "2026-12-12"} << QStringList{
            "A01|阿杰|发型师|0|0|0|0|0|0|0|0|0|0",
            "B01|小林|发型师|0|0|0|0|0|0|0|0|0|0",
            "D01|陈总监|总监|1|0|0|8000|0|8000|1200|0|0|1200",
            "Z01|小周|助理|0|0|0|0|0|0|0|999|0|999"};
        QTest::newRow("the 10th") << DateRange{"2026-12-10", "2026-12-10"} << QStringList{
            "A01|阿杰|发型师|2|1|50|11000|0|11000|1600|1500|0|3100",
            "B01|小林|发型师|0|0|0|0|0|0|0|0|0|0",
            "D01|陈总监|总监|1|0|0|8000|0|8000|1200|500|0|1700",
            "Z01|小周|助理|2|0|0|0|0|0|600|0|0|600"};
    }
    void summaryPerEmployee()
    {
        QFETCH(DateRange, range);
        QFETCH(QStringList, rows);
        TestEnvironment env;
        test::commission::Bills bills;
        QVERIFY(test::commission::buildShop(env, &bills));
        QCOMPARE(rowsOf(env, commissionSummary(range), SummaryFields, SummaryMoney), rows);
    }

    // The performance of every stylist adds up to the paid bills' takings of the range, to the cent.
    void performanceAddsUpToTheTakings()
    {
        TestEnvironment env;
        test::commission::Bills bills;
        QVERIFY(test::commission::buildShop(env, &bills));
        const QStringList perf = rowsOf(env, commissionSummary({"2026-12-01", "2026-12-31"}), {"perf"}, {"perf"});
        qint64 sum = 0;
        for (const QString &cents : perf)
            sum += cents.toLongLong();
        // 190.00 + 66.67 + 50.00 + 80.00
        QCOMPARE(sum, qint64(38667));
        QCOMPARE(std::llround(env.scalar("SELECT SUM(consumemoney) FROM vw_paidbill WHERE consumedate BETWEEN ? AND ?",
                                         {"2026-12-01", "2026-12-31"}).toDouble() * 100),
                 38667LL);
    }

    // One row per line and person, stylist before assistant; one employee's rows alone.
    void detailRows_data()
    {
        QTest::addColumn<std::optional<QString>>("employee");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("everyone") << std::optional<QString>() << QStringList{
            "2026-12-10|one|A01|阿杰|服务0101|1|主|是|其他|5000|1000",
            "2026-12-10|one|Z01|小周|服务0101|1|助|是|其他|5000|0",
            "2026-12-10|one|D01|陈总监|服务0102|1|主|否|其他|8000|1200",
            "2026-12-10|one|A01|阿杰|服务0201|2|主|否|其他|6000|600",
            "2026-12-10|one|Z01|小周|服务0201|2|助|否|其他|6000|600",
            "2026-12-11|two|A01|阿杰|服务0101|1|主|否|卡付|4445|356",
            "2026-12-11|two|A01|阿杰|服务0103|1|主|否|卡付|2222|178",
            "2026-12-11|three|A01|阿杰|服务0101|1|主|否|其他|5000|500"};
        QTest::newRow("阿杰") << std::optional<QString>("A01") << QStringList{
            "2026-12-10|one|A01|阿杰|服务0101|1|主|是|其他|5000|1000",
            "2026-12-10|one|A01|阿杰|服务0201|2|主|否|其他|6000|600",
            "2026-12-11|two|A01|阿杰|服务0101|1|主|否|卡付|4445|356",
            "2026-12-11|two|A01|阿杰|服务0103|1|主|否|卡付|2222|178",
            "2026-12-11|three|A01|阿杰|服务0101|1|主|否|其他|5000|500"};
        QTest::newRow("小林, nothing") << std::optional<QString>("B01") << QStringList{};
    }
    void detailRows()
    {
        QFETCH(std::optional<QString>, employee);
        QFETCH(QStringList, rows);
        TestEnvironment env;
        test::commission::Bills bills;
        QVERIFY(test::commission::buildShop(env, &bills));
        QStringList actual = rowsOf(env, commissionDetail({"2026-12-10", "2026-12-11"}, employee),
                                    {"condate", "consumeid", "empid", "empname", "servername", "quantity", "role",
                                     "designated", "paykind", "performance", "commission"},
                                    {"performance", "commission"});
        // Bill numbers by their names in the fixture.
        for (QString &row : actual)
            row.replace(bills.one, "one").replace(bills.two, "two").replace(bills.three, "three");
        QCOMPARE(actual, rows);
    }
};

QTEST_MAIN(TestCommissionReport)
#include "tst_commissionreport.moc"
