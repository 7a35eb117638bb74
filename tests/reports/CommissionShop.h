#pragma once

// A small shop with staff, commission rules and three days of staffed bills paid through the
// front desk's own operations, for the tests of the staff performance report.
//
// Staff: A01 阿杰 and B01 小林 (发型师, 01), D01 陈总监 (总监, 02), Z01 小周 (助理, 03), X01 老王
// (发型师, out of service, nothing done). Rules, by number:
//   1 every service, 发型师, 主                 10 %
//   2 every service, 发型师, 主, 指定            20 %
//   3 every service, 发型师, 主, card payment     8 %
//   4 service 0102 (烫发), 总监, 主              15 %
//   5 service type 02 (护理), every level, 助   ￥3.00 per unit
//
// bill   day         paid by            lines (money; stylist, assistant, 指定)
// one    2026-12-10  cash, coupon 40    洗剪吹 50 A01+Z01 指定; 烫发 80 D01; 深层护理 2 x 30 A01+Z01
// two    2026-12-11  card 66.67 of 75   洗剪吹 50 A01; 刘海修剪 25 A01 (performance 44.45, 22.22)
// three  2026-12-11  cash               洗剪吹 50: paid by D01+Z01, reopened, paid again by A01
// four   2026-12-11  (reopened, open)   深层护理 30 A01
// five   2026-12-12  cash               烫发 80 D01
// Card sales: 2026-12-10 A01 15.00 and D01 5.00; 2026-12-11 A01 7.50; 2026-12-12 Z01 9.99;
// 2026-12-10 a sale by 小美 with no commission recorded. Top-ups: 2026-12-11 Z01 4.00;
// 2026-12-10 one by 小美 with no commission recorded.

#include "../frontdesk/PosFixture.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "modification/BillReopening.h"

namespace kirn::test::commission {

struct Bills
{
    QString one, two, three, four, five;
};

inline frontdesk::PickedService service(const char *id, double price, const char *type = "01")
{
    return frontdesk::PickedService{QString::fromLatin1(id), QStringLiteral("服务") + QLatin1String(id), Money::fromYuan(price),
                                    QString::fromLatin1(type), false};
}

inline void addStaffAndRules(TestEnvironment &env)
{
    QVERIFY(env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师'),"
                     " ('02', '总监'), ('03', '助理')"));
    QVERIFY(env.exec("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID, EmployeeActive) VALUES"
                     " ('A01', '阿杰', '01', 1), ('B01', '小林', '01', 1), ('D01', '陈总监', '02', 1),"
                     " ('Z01', '小周', '03', 1), ('X01', '老王', '01', 0)"));
    QVERIFY(env.exec("INSERT INTO CommissionRule (RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated, PayKind,"
                     " RuleMode, RuleValue) VALUES"
                     " ('all', NULL, '01', '主', NULL, NULL, 'percent', 10),"
                     " ('all', NULL, '01', '主', 1, NULL, 'percent', 20),"
                     " ('all', NULL, '01', '主', NULL, 'card', 'percent', 8),"
                     " ('service', '0102', '02', '主', NULL, NULL, 'percent', 15),"
                     " ('type', '02', NULL, '助', NULL, NULL, 'unit', 3)"));
}

inline bool payCash(AppContext &context, frontdesk::Bill &bill, double coupon = 0)
{
    frontdesk::Checkout checkout(context, bill);
    if (!checkout.prepare())
        return false;
    frontdesk::PaymentRequest r;
    r.coupon = kirn::Money::fromYuan(coupon);
    return checkout.pay(r);
}

inline void at(TestEnvironment &env, int day)
{
    env.clock.set(QDateTime(QDate(2026, 12, day), QTime(10, 0)));
}

// The shop above; false (after a failed check) when any step did not go through.
inline bool buildShop(TestEnvironment &env, Bills *bills)
{
    using frontdesk::Bill;
    pos::addShop(env);
    addStaffAndRules(env);
    if (QTest::currentTestFailed())
        return false;
    AppContext &context = env.context();

    at(env, 10);
    std::optional<Bill> one = Bill::openWalkIn(context);
    if (!one || !one->addLine(service("0101", 50)) || !one->addLine(service("0102", 80))
        || !one->addLine(service("0201", 30, "02")) || !one->setQuantity(2, 2) || !one->setStaff(0, "A01", "Z01", true)
        || !one->setStaff(1, "D01", {}, false) || !one->setStaff(2, "A01", "Z01", false) || !payCash(context, *one, 40))
        return false;
    bills->one = one->header().consumeId;

    at(env, 11);
    QString error;
    const auto member = frontdesk::MemberRepository(env.db()).findByCard(QString::fromLatin1(pos::WellOff.card),
                                                                         frontdesk::MemberRepository::Usable::InUseOnly, &error);
    if (!member)
        return false;
    std::optional<Bill> two = Bill::openForMember(context, member->billMember());
    if (!two || !two->addLine(service("0101", 50)) || !two->addLine(service("0103", 25))
        || !two->setStaff(0, "A01", {}, false) || !two->setStaff(1, "A01", {}, false))
        return false;
    two->setPayTypeName(QStringLiteral("卡付"));
    if (!two->saveHeader())
        return false;
    {
        frontdesk::Checkout checkout(context, *two);
        if (!checkout.prepare())
            return false;
        frontdesk::PaymentRequest r;
        r.password = members::password::storedForm(QString::fromLatin1(pos::WellOff.password));
        r.amountAfterDiscount = kirn::Money::fromCents(6667);
        if (!checkout.pay(r))
            return false;
    }
    bills->two = two->header().consumeId;

    std::optional<Bill> three = Bill::openWalkIn(context);
    if (!three || !three->addLine(service("0101", 50)) || !three->setStaff(0, "D01", "Z01", false)
        || !payCash(context, *three) || !frontdesk::reopenPaidBill(context, *three, QString::fromUtf8(pos::ModifierName))
        || !three->setStaff(0, "A01", {}, false) || !payCash(context, *three))
        return false;
    bills->three = three->header().consumeId;

    std::optional<Bill> four = Bill::openWalkIn(context);
    if (!four || !four->addLine(service("0201", 30, "02")) || !four->setStaff(0, "A01", {}, false)
        || !payCash(context, *four) || !frontdesk::reopenPaidBill(context, *four, QString::fromUtf8(pos::ModifierName)))
        return false;
    bills->four = four->header().consumeId;

    at(env, 12);
    std::optional<Bill> five = Bill::openWalkIn(context);
    if (!five || !five->addLine(service("0102", 80)) || !five->setStaff(0, "D01", {}, false) || !payCash(context, *five))
        return false;
    bills->five = five->header().consumeId;

    return env.exec("INSERT INTO CardSailer (SailCardID, CardID, Sailcarddate, paytype, Sailer1, Sailer2, Expound1, Expound2)"
                    " VALUES ('SK1', '0001', '2026-12-10', '现金', 'A01', 'D01', 15, 5),"
                    " ('SK2', '0002', '2026-12-11', '现金', 'A01', NULL, 7.5, NULL),"
                    " ('SK3', '0003', '2026-12-12', '现金', 'Z01', NULL, 9.99, NULL),"
                    " ('SK4', '0004', '2026-12-10', '现金', '小美', NULL, NULL, NULL)")
        && env.exec("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate, Card_AddReduceMoney, paytype,"
                    " sailer1, expound1) VALUES ('CZ1', '0001', '2026-12-11', 100, '现金', 'Z01', 4),"
                    " ('CZ2', '0002', '2026-12-10', 50, '现金', '小美', NULL)");
}

} // namespace kirn::test::commission
