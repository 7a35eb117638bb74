// Commission on the bills' goods lines: the bill's amount spread over the service and goods lines
// alike, each goods line's seller paid by the goods rules, and the commission detail naming the
// goods. The bills are written straight into the tables, as the front desk leaves them when paid.
//
// Staff: A01 阿杰 (发型师, 01), S01 小美 (销售, 02). Goods: G101 洗发水 and G102 护发素 (type G1),
// G201 发蜡 (type G2). Rules, by number:
//   1 every service, 发型师, 主     10 %
//   2 every goods                    5 %
//   3 goods type G1                  8 %
//   4 goods G101                    12 %
//   5 goods G201                   ￥2.00 per unit
//   6 service "G102"                40 %   (a service rule naming a goods' code: never for goods)
//
// bill  lines (money; stylist or seller)                                           amount
// ZD1   FW 0101 100 A01; CP G101 2 x 30 S01; CP G102 30 S01; CP G201 3 x 15 A01   199.99
// ZD2   FW 0101 50 (nobody); CP G201 20 S01                                         70.00
// ZD3   FW 0101 40 A01; CP G102 10 (nobody)                                         50.00
// ZD4   CP G101 30 (nobody)                                                         30.00

#include "ReportTestSupport.h"
#include "ShopInvariants.h"
#include "commission/CommissionBook.h"
#include "db/Database.h"
#include "queries/CommissionQueries.h"

#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

namespace {

struct Line
{
    const char *id;
    const char *item;
    const char *name;
    int quantity;
    double money;
    const char *person; // stylist or seller; nullptr for nobody
};

struct PaidBill
{
    const char *id;
    double amount;
    std::vector<Line> lines; // "FW..." service lines, "CP..." goods lines
};

const PaidBill Bills[] = {
    {"ZD00000001", 199.99,
     {{"FW00000001", "0101", "洗剪吹", 1, 100, "A01"},
      {"CP00000001", "G101", "洗发水", 2, 60, "S01"},
      {"CP00000002", "G102", "护发素", 1, 30, "S01"},
      {"CP00000003", "G201", "发蜡", 3, 45, "A01"}}},
    {"ZD00000002", 70, {{"FW00000002", "0101", "洗剪吹", 1, 50, nullptr}, {"CP00000004", "G201", "发蜡", 1, 20, "S01"}}},
    {"ZD00000003", 50, {{"FW00000003", "0101", "洗剪吹", 1, 40, "A01"}, {"CP00000005", "G102", "护发素", 1, 10, nullptr}}},
    {"ZD00000004", 30, {{"CP00000006", "G101", "洗发水", 1, 30, nullptr}}},
};

QVariant textOrNull(const char *text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant(QMetaType::fromType<QString>());
}

void addShop(TestEnvironment &env)
{
    QVERIFY(env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师'), ('02', '销售')"));
    QVERIFY(env.exec("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID) VALUES"
                     " ('A01', '阿杰', '01'), ('S01', '小美', '02')"));
    QVERIFY(env.exec("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES ('01', '剪发')"));
    QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice) VALUES ('0101', '洗剪吹', '01', 50)"));
    QVERIFY(env.exec("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName) VALUES ('G1', '洗护'), ('G2', '造型')"));
    QVERIFY(env.exec("INSERT INTO Goods (GoodsID, GoodsName, GoodsTypeID, GoodsPrice) VALUES"
                     " ('G101', '洗发水', 'G1', 30), ('G102', '护发素', 'G1', 30), ('G201', '发蜡', 'G2', 15)"));
    QVERIFY(env.exec("INSERT INTO CommissionRule (RuleTarget, TargetCode, EmployeeLevelID, RuleRole, RuleMode, RuleValue)"
                     " VALUES ('all', NULL, '01', '主', 'percent', 10),"
                     " ('allgoods', NULL, NULL, NULL, 'percent', 5),"
                     " ('goodstype', 'G1', NULL, NULL, 'percent', 8),"
                     " ('goods', 'G101', NULL, NULL, 'percent', 12),"
                     " ('goods', 'G201', NULL, NULL, 'unit', 2),"
                     " ('service', 'G102', NULL, NULL, 'percent', 40)"));
    for (const PaidBill &bill : Bills) {
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumeDate, ConsumeMoney, PayTypeName, ConsumePayBoolean)"
                         " VALUES (?, '2026-12-10 10:00:00', ?, '现金', 1)",
                         {QString::fromLatin1(bill.id), bill.amount}));
        for (const Line &line : bill.lines) {
            const QString id = QString::fromLatin1(line.id);
            const bool goods = id.startsWith(QLatin1String("CP"));
            QVERIFY(env.exec(goods ? QStringLiteral("INSERT INTO GoodsConsume (GoodsconsumeID, ConsumeID, GoodsID, GoodsName,"
                                                    " GoodsNumber, GoodsSailPrice, Goodsmoney, EmployeeID)"
                                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                                   : QStringLiteral("INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, ServerID, ServerName,"
                                                    " ServerNumber, ServerSailPrcie, Servermoney, EmployeeID)"
                                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {id, QString::fromLatin1(bill.id), QString::fromLatin1(line.item), QString::fromUtf8(line.name),
                              line.quantity, line.money / line.quantity, line.money, textOrNull(line.person)}));
        }
    }
}

bool recordBill(TestEnvironment &env, const QString &consumeId, bool remove = false)
{
    QSqlDatabase db = env.db();
    QString error;
    if (!db.transaction())
        return false;
    const bool ok = remove ? staff::CommissionBook::removeBill(db, consumeId, &error)
                           : staff::CommissionBook::recordBill(db, consumeId, &error);
    if (!ok) {
        qWarning() << error;
        db.rollback();
        return false;
    }
    return db.commit();
}

// line employee role designated paykind performance commission #rule, in cents.
QStringList commissionRows(TestEnvironment &env, const QString &consumeId)
{
    QSqlQuery q(env.db());
    QStringList rows;
    if (!db::execBound(q, QStringLiteral("SELECT ServerconsumeID, EmployeeID, Role, Designated, PayKind, Performance,"
                                         " Commission, RuleID FROM LineCommission WHERE ConsumeID = ?"
                                         " ORDER BY ServerconsumeID, Role"),
                       {consumeId}))
        return {QStringLiteral("<failed>")};
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 #%8")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                    .arg(q.value(3).toInt())
                    .arg(q.value(4).toString())
                    .arg(std::llround(q.value(5).toDouble() * 100))
                    .arg(std::llround(q.value(6).toDouble() * 100))
                    .arg(q.value(7).isNull() ? QStringLiteral("-") : q.value(7).toString());
    return rows;
}

} // namespace

class TestGoodsCommission : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    // ZD1: 199.99 over 100, 60, 30 and 45 gives 85.10, 51.06, 25.53 and 38.30 (the cent left
    // over to the largest remainder); the goods rule before its type's, the type's before every
    // goods', the amount per unit, and never the service rule naming G102. ZD2: the seller alone
    // on a bill earns. ZD3: the service line keeps only its share beside an unsold goods line.
    // ZD4: a bill of goods nobody sold has no rows.
    void goodsLinesEarnTheirSellersCommission_data()
    {
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("service and goods") << "ZD00000001" << QStringList{
            "CP00000001 S01 主 0 other 5106 613 #4", "CP00000002 S01 主 0 other 2553 204 #3",
            "CP00000003 A01 主 0 other 3830 600 #5", "FW00000001 A01 主 0 other 8510 851 #1"};
        QTest::newRow("only the seller") << "ZD00000002" << QStringList{"CP00000004 S01 主 0 other 2000 200 #5"};
        QTest::newRow("goods line without a seller") << "ZD00000003" << QStringList{"FW00000003 A01 主 0 other 4000 400 #1"};
        QTest::newRow("nobody") << "ZD00000004" << QStringList{};
    }
    void goodsLinesEarnTheirSellersCommission()
    {
        QFETCH(QString, bill);
        QFETCH(QStringList, rows);
        TestEnvironment env;
        addShop(env);
        QVERIFY(recordBill(env, bill));
        QCOMPARE(commissionRows(env, bill), rows);
        // Recorded again, the rows are the same, not doubled.
        QVERIFY(recordBill(env, bill));
        QCOMPARE(commissionRows(env, bill), rows);
        QVERIFY(recordBill(env, bill, true));
        QCOMPARE(commissionRows(env, bill), QStringList());
    }

    // Every line staffed: the performance adds up to the bill's amount to the cent, and the
    // rows of all bills agree with their lines.
    void performanceAddsUpOverServiceAndGoods()
    {
        TestEnvironment env;
        addShop(env);
        for (const PaidBill &bill : Bills)
            QVERIFY(recordBill(env, QString::fromLatin1(bill.id)));
        QCOMPARE(env.scalar("SELECT round(sum(Performance) * 100) FROM LineCommission WHERE ConsumeID = 'ZD00000001'").toLongLong(),
                 19999LL);
        QCOMPARE(test::invariants::commission(env.db()), QStringList());
        // The check itself sees a goods row that names someone other than the seller.
        QVERIFY(env.exec("UPDATE LineCommission SET EmployeeID = 'A01' WHERE ServerconsumeID = 'CP00000001'"));
        QCOMPARE(test::invariants::commission(env.db()).size(), 1);
    }

    // In the summary a seller's goods lines count in his performance and commission but not as
    // lines served, nor against his designated rate.
    void summaryCountsServiceLinesOnly()
    {
        TestEnvironment env;
        addShop(env);
        for (const PaidBill &bill : Bills)
            QVERIFY(recordBill(env, QString::fromLatin1(bill.id)));
        // 阿杰 was asked for on ZD3's cut.
        QVERIFY(env.exec("UPDATE LineCommission SET Designated = 1 WHERE ServerconsumeID = 'FW00000003'"));
        const QStringList rows = test::statementRows(env, reports::commissionSummary({"2026-12-10", "2026-12-10"}),
                                                     {"empid", "sercount", "descount", "desrate", "perf", "sercomm"},
                                                     {"perf", "sercomm"});
        QCOMPARE(rows, (QStringList{"A01|2|1|50|16340|1851", "S01|0|0|0|9659|1017"}));
    }

    // The detail names the goods of a goods line and its quantity, beside the service lines.
    void detailNamesTheGoods()
    {
        TestEnvironment env;
        addShop(env);
        for (const PaidBill &bill : Bills)
            QVERIFY(recordBill(env, QString::fromLatin1(bill.id)));
        const QStringList rows = test::statementRows(
            env, reports::commissionDetail({"2026-12-10", "2026-12-10"}, std::nullopt),
            {"consumeid", "empid", "empname", "servername", "quantity", "role", "designated", "paykind", "performance",
             "commission"},
            {"performance", "commission"});
        QCOMPARE(rows, (QStringList{"ZD00000001|S01|小美|洗发水|2|主|否|其他|5106|613",
                                    "ZD00000001|S01|小美|护发素|1|主|否|其他|2553|204",
                                    "ZD00000001|A01|阿杰|发蜡|3|主|否|其他|3830|600",
                                    "ZD00000001|A01|阿杰|洗剪吹|1|主|否|其他|8510|851",
                                    "ZD00000002|S01|小美|发蜡|1|主|否|其他|2000|200",
                                    "ZD00000003|A01|阿杰|洗剪吹|1|主|否|其他|4000|400"}));
    }
};

QTEST_MAIN(TestGoodsCommission)
#include "tst_goodscommission.moc"
