/*
 * Checks the commission rows written when a bill is paid: each staffed line gets one row per
 * person, with the line's performance and the commission from the best matching CommissionRule.
 * addStaff loads levels, staff and five numbered rules; staffedWalkIn builds a bill that touches
 * several rules, and commissionRows and describe turn LineCommission into one comparable string.
 * The tests cover paying in cash with and without a coupon, paying from a member's card, reopening
 * and paying again, and a refused insert that must leave the bill unpaid.
 */
#include "PosFixture.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "modification/BillReopening.h"

#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using namespace kirn::test::pos;
using kirn::test::TestEnvironment;

namespace {

// The name is built from the id, and the type defaults to "01", so only the care service (type 02)
// needs it passed.
PickedService service(const char *id, double price, const char *type = "01")
{
    return PickedService{QString::fromLatin1(id), QStringLiteral("服务") + QLatin1String(id), kirn::Money::fromYuan(price),
                         QString::fromLatin1(type), false};
}

// The staff of the shop and its rules: stylists of level 01 take 10 % of every service and 20 %
// when asked for, 8 % of card payments; level 02 (the director) 15 % of perms (0102); assistants
// ￥3.00 per unit of care (type 02).
void addStaff(TestEnvironment &env)
{
    // Three levels and one employee at each level.
    QVERIFY(env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师'),"
                     " ('02', '总监'), ('03', '助理')"));
    QVERIFY(env.exec("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID) VALUES"
                     " ('A01', '阿杰', '01'), ('D01', '陈总监', '02'), ('Z01', '小周', '03')"));
    // Rules are inserted in this order, so their ids are 1 to 5 as the trailing comments say; the
    // expected strings refer to them as #1 to #5.
    QVERIFY(env.exec("INSERT INTO CommissionRule (RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated, PayKind,"
                     " RuleMode, RuleValue) VALUES"
                     " ('all', NULL, '01', '主', NULL, NULL, 'percent', 10),"       // 1
                     " ('all', NULL, '01', '主', 1, NULL, 'percent', 20),"          // 2
                     " ('all', NULL, '01', '主', NULL, 'card', 'percent', 8),"      // 3
                     " ('service', '0102', '02', '主', NULL, NULL, 'percent', 15)," // 4
                     " ('type', '02', NULL, '助', NULL, NULL, 'unit', 3)"))          // 5
        ;
}

// One LineCommission row, with money turned into integer cents so the comparisons are exact.
struct Row
{
    QString line;
    QString employee;
    QString role;
    int designated;
    QString payKind;
    qint64 performanceCents;
    qint64 commissionCents;
    // The rule id, or 0 for a row that no rule matched, as for the assistant on the cut.
    int rule; // 0: none
};

// Ordered by line, then role, so each line's 主 row comes before its 助 row.
QList<Row> commissionRows(TestEnvironment &env, const QString &consumeId)
{
    QSqlQuery q(env.db());
    q.prepare("SELECT ServerconsumeID, EmployeeID, Role, Designated, PayKind, Performance, Commission, RuleID"
              " FROM LineCommission WHERE ConsumeID = ? ORDER BY ServerconsumeID, Role");
    q.addBindValue(consumeId);
    QList<Row> rows;
    // A failed query gives an empty list, which then fails the size and string comparisons.
    if (!q.exec())
        return rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                     q.value(4).toString(), qRound64(q.value(5).toDouble() * 100), qRound64(q.value(6).toDouble() * 100),
                     q.value(7).toInt()});
    return rows;
}

QString describe(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 #%8")
                   .arg(r.line.right(2), r.employee, r.role)
                   .arg(r.designated)
                   .arg(r.payKind)
                   .arg(r.performanceCents)
                   .arg(r.commissionCents)
                   .arg(r.rule);
    return out.join(QStringLiteral(" | "));
}

// A walk-in bill of a cut (0101, ￥50.00) by 阿杰, asked for, with 小周 assisting, a perm (0102,
// ￥80.00) by the director and a care (0201, 2 × ￥30.00) by 阿杰 with 小周.
std::optional<Bill> staffedWalkIn(TestEnvironment &env)
{
    std::optional<Bill> bill = Bill::openWalkIn(env.context());
    if (!bill || !bill->addLine(service("0101", 50)) || !bill->addLine(service("0102", 80))
        || !bill->addLine(service("0201", 30, "02")) || !bill->setQuantity(2, 2)
        || !bill->setStaff(0, "A01", "Z01", true) || !bill->setStaff(1, "D01", {}, false)
        || !bill->setStaff(2, "A01", "Z01", false))
        return std::nullopt;
    return bill;
}

// A walk-in bill paid at the till; a coupon only counts as part of the payment.
bool payWalkIn(AppContext &context, Bill &bill, double coupon = 0)
{
    Checkout checkout(context, bill);
    if (!checkout.prepare())
        return false;
    PaymentRequest r;
    // A coupon of 0 gives a zero Money, which is the same as paying without one.
    r.coupon = kirn::Money::fromYuan(coupon);
    return checkout.pay(r);
}

} // namespace

class TestLineCommission : public QObject
{
    Q_OBJECT

private slots:
    // Each line's performance is its share of the bill; each person's commission comes from the
    // rule that fits best. A coupon is a way of paying: it lowers neither.
    void paidBillFixesPerformanceAndCommission_data()
    {
        QTest::addColumn<double>("coupon");
        QTest::newRow("cash") << 0.0;
        QTest::newRow("with a coupon") << 40.0;
    }
    // Cut: designated 20 % of 50.00 = 10.00, and the assistant matches no rule. Perm: 15 % of
    // 80.00 = 12.00. Care: 10 % of 60.00 = 6.00, and the assistant gets 3.00 × 2 units = 6.00. The
    // coupon doesn't change any of these.
    void paidBillFixesPerformanceAndCommission()
    {
        QFETCH(double, coupon);
        TestEnvironment env;
        addShop(env);
        addStaff(env);
        std::optional<Bill> bill = staffedWalkIn(env);
        QVERIFY(bill);
        QVERIFY(payWalkIn(env.context(), *bill, coupon));
        const QList<Row> rows = commissionRows(env, bill->header().consumeId);
        QCOMPARE(describe(rows), QStringLiteral("01 A01 主 1 other 5000 1000 #2 | 01 Z01 助 1 other 5000 0 #0 | "
                                                "02 D01 主 0 other 8000 1200 #4 | "
                                                "03 A01 主 0 other 6000 600 #1 | 03 Z01 助 0 other 6000 600 #5"));
    }

    // A member paying from the card: the card rule of the stylist's level, the performance at
    // what the card was charged (a member discount spread over the lines to the cent).
    void cardPaymentCountsAsCard()
    {
        TestEnvironment env;
        addShop(env);
        addStaff(env);
        QString error;
        const auto member = MemberRepository(env.db()).findByCard(QString::fromLatin1(WellOff.card),
                                                                  MemberRepository::Usable::InUseOnly, &error);
        QVERIFY(member);
        std::optional<Bill> bill = Bill::openForMember(env.context(), member->billMember());
        // Services worth 50.00 + 25.00 = 75.00 before the member discount.
        QVERIFY(bill && bill->addLine(service("0101", 50)) && bill->addLine(service("0103", 25)));
        QVERIFY(bill->setStaff(0, "A01", {}, false) && bill->setStaff(1, "A01", {}, false));
        bill->setPayTypeName(QStringLiteral("卡付"));
        QVERIFY(bill->saveHeader());
        Checkout checkout(env.context(), *bill);
        QVERIFY(checkout.prepare());
        PaymentRequest r;
        r.password = members::password::storedForm(QString::fromLatin1(WellOff.password));
        // The card is charged 66.67 and shared by list price: 6667 × 50/75 ≈ 4444.67, giving 4445,
        // and 6667 × 25/75 ≈ 2222.33, giving 2222, which add up to 6667.
        r.amountAfterDiscount = kirn::Money::fromCents(6667);
        QVERIFY(checkout.pay(r));
        // The card rule, 8 %: 4445 × 0.08 = 355.6, giving 356, and 2222 × 0.08 = 177.76, giving
        // 178.
        QCOMPARE(describe(commissionRows(env, bill->header().consumeId)),
                 QStringLiteral("01 A01 主 0 card 4445 356 #3 | 02 A01 主 0 card 2222 178 #3"));
    }

    // Reopening takes the rows in its own transaction; paying again fixes them anew.
    void reopeningUndoesAndPayingAgainRedoes()
    {
        TestEnvironment env;
        addShop(env);
        addStaff(env);
        std::optional<Bill> bill = staffedWalkIn(env);
        QVERIFY(bill && payWalkIn(env.context(), *bill));
        const QString id = bill->header().consumeId;
        QCOMPARE(commissionRows(env, id).size(), 5);
        // Reopening deletes every row for the bill before any line changes.
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        QCOMPARE(commissionRows(env, id).size(), 0);
        // The perm goes to a level 01 stylist, not asked for and paid in cash, so rule 1 gives 10
        // % of 80.00 = 8.00.
        QVERIFY(bill->setStaff(1, "A01", {}, false));
        QVERIFY(payWalkIn(env.context(), *bill));
        const QList<Row> again = commissionRows(env, id);
        QCOMPARE(again.size(), 5);
        // With the rows sorted by line and role, index 2 is the perm's 主 row.
        QCOMPARE(again[2].employee, QStringLiteral("A01"));
        QCOMPARE(again[2].commissionCents, qint64(800));
    }

    // Lines without staff give no rows; a refused commission row leaves the bill unpaid.
    void noStaffNoRowsAndAFailedRowPaysNothing()
    {
        TestEnvironment env;
        addShop(env);
        addStaff(env);
        std::optional<Bill> plain = Bill::openWalkIn(env.context());
        QVERIFY(plain && plain->addLine(service("0101", 50)));
        QVERIFY(payWalkIn(env.context(), *plain));
        // A line with no staff writes no rows, but the bill is still paid.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM LineCommission").toInt(), 0);

        std::optional<Bill> bill = staffedWalkIn(env);
        QVERIFY(bill);
        // Makes inserts into LineCommission fail, so the payment's transaction fails on the
        // commission step.
        QVERIFY(env.refuseWrites("INSERT", "LineCommission"));
        env.prompter.messages.clear();
        QVERIFY(!payWalkIn(env.context(), *bill));
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume WHERE ConsumeID = ?", {bill->header().consumeId}).toInt(), 0);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM LineCommission").toInt(), 0);
        // The failure is shown to the operator as a message.
        QVERIFY(!env.prompter.messages.isEmpty());
    }
};

QTEST_MAIN(TestLineCommission)
#include "tst_linecommission.moc"
