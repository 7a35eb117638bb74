/*
 * Tests the front-desk Bill against a fresh TestEnvironment database: opening walk-in and member
 * bills, pricing and editing lines, saving, paying by cash or card, reopening and voiding. A Bill
 * writes its Consume header as soon as its totals change. Its ServerConsume lines stay cached
 * until saveAll or a payment writes them, so many tests read the tables directly to see which of
 * the two reached the database. verifyInvariant is the shared check that header money and service
 * money equal the sum of the line amounts, both in memory and in storage. Operator-facing failures
 * are observed through env.prompter, which collects the messages shown.
 */
#include "ExactMoney.h"
#include "TestEnvironment.h"
#include "bill/Bill.h"
#include "bill/BillRepository.h"
#include "bill/BillVoiding.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using kirn::test::TestEnvironment;

namespace {

// Builds a picked service whose name is a fixed prefix plus the id and whose type is always "T1".
// The special flag marks a special-price service; the pricing tests below show it keeps its list
// price on member bills.
PickedService service(const QString &id, double price, bool special = false)
{
    return PickedService{id, QStringLiteral("服务") + id, kirn::Money::fromYuan(price), QStringLiteral("T1"), special};
}

// Builds a member whose first discount figure is the one the tests vary; the other three stay
// fixed. A figure of 100 means no reduction, and 80 means paying 80 % of the list price, as the
// pricing rows show.
BillMember member(double serviceDiscount)
{
    return BillMember{QStringLiteral("张三"), MemberDiscounts{serviceDiscount, 90, 70, 50}};
}

// Counts one bill's lines as stored, bypassing the Bill's cache, so a test can tell lines already
// written from lines only held in memory.
int storedLineCount(const TestEnvironment &env, const QString &consumeId)
{
    return env.scalar("SELECT COUNT(*) FROM ServerConsume WHERE ConsumeID = ?", {consumeId}).toInt();
}

// Reads the header total as stored, which can differ from bill.header().money when a write was
// refused or a test planted a marker value.
double storedMoney(const TestEnvironment &env, const QString &consumeId)
{
    return env.scalar("SELECT ConsumeMoney FROM Consume WHERE ConsumeID = ?", {consumeId}).toDouble();
}

} // namespace

// Each test slot builds its own TestEnvironment, so no test sees another's bills, number counters
// or refused writes.
class TestBill : public QObject
{
    Q_OBJECT

private:
    // A walk-in or member bill opened in a fresh environment whose shop point is "07".
    static std::optional<Bill> openBill(TestEnvironment &env, bool walkIn, double memberDiscount = 100)
    {
        // Both values must be set before opening, because the new header row already carries them:
        // walkInBillFillsItsColumns reads back JMSID "07" and OperatorID "02" straight after
        // opening.
        env.context().parameters().pointId = QStringLiteral("07");
        env.context().loggedInOperator().powerGroupId = QStringLiteral("02");
        return walkIn ? Bill::openWalkIn(env.context())
                      : Bill::openForMember(env.context(), member(memberDiscount));
    }

    // Checks the rule every edit must keep: header money and service money equal the sum of the
    // line amounts, in memory and in the stored Consume row. QCOMPARE only returns from this
    // helper when it fails, so callers that keep looping must check QTest::currentTestFailed
    // themselves.
    static void verifyInvariant(const TestEnvironment &env, const Bill &bill)
    {
        kirn::Money sum;
        for (const BillLine &line : bill.lines())
            sum += line.amount;
        QCOMPARE(bill.header().money.cents(), sum.cents());
        QCOMPARE(bill.header().serverMoney.cents(), sum.cents());
        KIRN_COMPARE_EXACT(storedMoney(env, bill.header().consumeId), sum);
        KIRN_COMPARE_EXACT(env.scalar("SELECT ConsumeServerMoney FROM Consume WHERE ConsumeID = ?",
                                      {bill.header().consumeId}).toDouble(),
                           sum);
    }

private slots:
    // Runs once before all tests, since each of them needs a working database.
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    // The first bill of a fresh environment gets number ZD00000001. A walk-in header starts
    // unpaid, with zero amounts, no card and no end time. It has a discount of 100, cash as its
    // pay type and flag "0"; its begin date and time come from the environment clock.
    void walkInBillFillsItsColumns()
    {
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill);
        QCOMPARE(bill->header().consumeId, QStringLiteral("ZD00000001"));
        QSqlQuery q(env.db());
        // There is no WHERE clause, so the final !q.next() also proves that opening wrote exactly
        // one row.
        QVERIFY(q.exec("SELECT ConsumeName, CardID, ConsumeDate, ConsumeBeginTime, ConsumeEndTime,"
                       " ConsumeMoney, ConsumeServerMoney, ConsumeGoodsMoney, ConsumeDiscount,"
                       " PayTypeName, ConsumePayBoolean, Consumeflag, OperatorID, JMSID FROM Consume"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("散客"));
        QVERIFY(q.value(1).isNull());
        QCOMPARE(q.value(2).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("10:00:00"));
        QVERIFY(q.value(4).isNull());
        QCOMPARE(q.value(5).toDouble(), 0.0);
        QCOMPARE(q.value(6).toDouble(), 0.0);
        QCOMPARE(q.value(7).toDouble(), 0.0);
        QCOMPARE(q.value(8).toDouble(), 100.0);
        QCOMPARE(q.value(9).toString(), QStringLiteral("现金"));
        QCOMPARE(q.value(10).toInt(), 0);
        QCOMPARE(q.value(11).toString(), QStringLiteral("0"));
        QCOMPARE(q.value(12).toString(), QStringLiteral("02"));
        // The shop number of the desk, as on member bills.
        QCOMPARE(q.value(13).toString(), QStringLiteral("07"));
        QVERIFY(!q.next());
    }

    void memberBillFillsItsColumns()
    {
        // Opening a walk-in first makes this member bill the second one, ZD00000002. The 65-second
        // advance shows the begin time is taken at opening: 10:00:00 plus 65 s gives 10:01:05.
        // Unlike a walk-in, a member header has a null discount, the card pay type and flag "1",
        // and it still has no card id.
        TestEnvironment env;
        QVERIFY(openBill(env, true));
        env.clock.advanceSeconds(65);
        std::optional<Bill> bill = openBill(env, false, 80);
        QVERIFY(bill);
        QCOMPARE(bill->header().consumeId, QStringLiteral("ZD00000002"));
        QSqlQuery q(env.db());
        q.prepare("SELECT ConsumeName, ConsumeBeginTime, ConsumeMoney, ConsumeDiscount, PayTypeName,"
                  " ConsumePayBoolean, Consumeflag, OperatorID, JMSID, CardID FROM Consume WHERE ConsumeID = ?");
        q.addBindValue(bill->header().consumeId);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("10:01:05"));
        QCOMPARE(q.value(2).toDouble(), 0.0);
        QVERIFY2(q.value(3).isNull(), "a member bill leaves its discount empty until paid");
        QCOMPARE(q.value(4).toString(), QStringLiteral("卡付"));
        QCOMPARE(q.value(5).toInt(), 0);
        QCOMPARE(q.value(6).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("02"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("07"));
        QVERIFY(q.value(9).isNull());
    }

    // Shops of a chain share one database and its one parameter row: a desk with its own shop
    // number writes that number on its bills, walk-in bills too, and on every line, whatever the
    // row says.
    void deskShopNumberGoesOnBillsAndLines()
    {
        TestEnvironment env;
        env.context().configuration().pointId = QStringLiteral("B2");
        // The configured point takes effect through reloadParameters, which the next line confirms
        // before any bill is opened.
        env.context().reloadParameters();
        QCOMPARE(env.context().parameters().pointId, QStringLiteral("B2"));
        std::optional<Bill> member = Bill::openForMember(env.context(), BillMember{QStringLiteral("张三"), {}});
        std::optional<Bill> walkIn = Bill::openWalkIn(env.context());
        QVERIFY(member && walkIn);
        QVERIFY(member->addLine(service("S01", 100)) && walkIn->addLine(service("S02", 50)));
        QVERIFY(member->saveAll() && walkIn->saveAll());
        QCOMPARE(env.scalar("SELECT JMSID FROM Consume WHERE ConsumeID = ?", {member->header().consumeId}).toString(),
                 QStringLiteral("B2"));
        QCOMPARE(env.scalar("SELECT JMSID FROM Consume WHERE ConsumeID = ?", {walkIn->header().consumeId}).toString(),
                 QStringLiteral("B2"));
        // One line was saved per bill, so a count of 2 shows that every line took the desk's
        // number too, not only the headers.
        QCOMPARE(env.scalar("SELECT count(*) FROM ServerConsume WHERE JMSID = 'B2'").toInt(), 2);
        // Without a number of its own the desk takes the shop's.
        env.context().configuration().pointId.clear();
        env.context().reloadParameters();
        // "01" is the point held in the test database's shared parameter row.
        QCOMPARE(env.context().parameters().pointId, QStringLiteral("01"));
    }

    // With DJBH.XFLSD set to 99999999, opening must fail. The operator gets exactly one message,
    // and no Consume row is left behind.
    void noBillWithoutNumber()
    {
        TestEnvironment env;
        QVERIFY(env.exec("UPDATE DJBH SET XFLSD = 99999999"));
        QVERIFY(!openBill(env, true));
        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM Consume").toInt(), 0);
    }

    // Rows trace the discount given to a new line. A walk-in stays at 100. A member at 80 pays 50
    // × 80 % = 40. A special service ignores the member discount and keeps 100, so it costs 50. A
    // member at 100 pays the list price of 35.
    void newLinePricing_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<double>("memberDiscount");
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<bool>("special");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("salePrice");
        QTest::newRow("walk-in 100") << true << 100.0 << 100.0 << false << 100.0 << 100.0;
        QTest::newRow("member 80 on 50") << false << 80.0 << 50.0 << false << 80.0 << 40.0;
        QTest::newRow("member special 50") << false << 80.0 << 50.0 << true << 100.0 << 50.0;
        QTest::newRow("member without discount") << false << 100.0 << 35.0 << false << 100.0 << 35.0;
    }
    // A new line starts at quantity 1 with amount equal to its sale price, and both header totals
    // follow in memory at once.
    void newLinePricing()
    {
        QFETCH(bool, walkIn);
        QFETCH(double, memberDiscount);
        QFETCH(double, listPrice);
        QFETCH(bool, special);
        QFETCH(double, discount);
        QFETCH(double, salePrice);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, walkIn, memberDiscount);
        QVERIFY(bill);
        QVERIFY(bill->addLine(service("S01", listPrice, special)));
        QCOMPARE(bill->lineCount(), 1);
        const BillLine &line = bill->line(0);
        QCOMPARE(line.quantity, 1);
        KIRN_COMPARE_EXACT(line.listPrice, listPrice);
        QCOMPARE(line.discount, discount);
        KIRN_COMPARE_EXACT(line.salePrice, salePrice);
        KIRN_COMPARE_EXACT(line.amount, salePrice);
        KIRN_COMPARE_EXACT(bill->header().money, salePrice);
        KIRN_COMPARE_EXACT(bill->header().serverMoney, salePrice);
        // The header reaches the database at once, the line only when the bill is saved.
        QCOMPARE(storedMoney(env, bill->header().consumeId), salePrice);
        QCOMPARE(storedLineCount(env, bill->header().consumeId), 0);
        // hasUnwrittenLines is the flag that saveAll clears, as newLineCopiesTheService checks.
        QVERIFY(bill->hasUnwrittenLines());
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // setMemberDiscounts on a walk-in bill has no effect on new lines: the discount stays 100, and
    // a list price of 100 gives an amount of 100.
    void walkInIgnoresMemberDiscount()
    {
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        bill->setMemberDiscounts(MemberDiscounts{70, 70, 70, 70});
        QVERIFY(bill->addLine(service("S01", 100)));
        QCOMPARE(bill->line(0).discount, 100.0);
        KIRN_COMPARE_EXACT(bill->header().money, 100.0);
    }

    // After saveAll the line row copies the service's id, type and name. It gets the first line
    // number, FW00000001, plus the bill's date and shop point, and it stores list price 50,
    // discount 80, and 40 as both sale price and amount.
    void newLineCopiesTheService()
    {
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, false, 80);
        QVERIFY(bill->addLine(service("S07", 50)));
        QVERIFY(bill->saveAll());
        QSqlQuery q(env.db());
        QVERIFY(q.exec("SELECT ServerconsumeID, ConsumeID, ServerID, SerTypeID, ServerName, ServerconDATE,"
                       " ServerPrice, ServerNumber, discount, ServerSailPrcie, Servermoney, JMSID"
                       " FROM ServerConsume"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("FW00000001"));
        QCOMPARE(q.value(1).toString(), bill->header().consumeId);
        QCOMPARE(q.value(2).toString(), QStringLiteral("S07"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("T1"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("服务S07"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(q.value(6).toDouble(), 50.0);
        QCOMPARE(q.value(7).toInt(), 1);
        QCOMPARE(q.value(8).toDouble(), 80.0);
        QCOMPARE(q.value(9).toDouble(), 40.0);
        QCOMPARE(q.value(10).toDouble(), 40.0);
        QCOMPARE(q.value(11).toString(), QStringLiteral("07"));
        QVERIFY(!q.next());
        QVERIFY(!bill->hasUnwrittenLines());
    }

    // The normal line gives 50 × 80 % = 40 and the special line stays at 50, so 90 is stored in
    // the header as soon as the lines are added.
    void memberBillWithSpecialPriceLine()
    {
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, false, 80);
        QVERIFY(bill->addLine(service("S01", 50)));
        QVERIFY(bill->addLine(service("S02", 50, true)));
        KIRN_COMPARE_EXACT(bill->line(0).amount, 40.0);
        KIRN_COMPARE_EXACT(bill->line(1).amount, 50.0);
        QCOMPARE(storedMoney(env, bill->header().consumeId), 90.0);
        // Checkout's amount after discount must not take the 80 % a second time.
        QCOMPARE(bill->memberDiscountedAmount().cents(), 9000);
    }

    void lineEdits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("storedListPrice");
        QTest::newRow("quantity 0 stores 1") << "quantity" << 0.0 << 100.0 << 1 << 100.0 << 100.0 << 100.0 << 100.0;
        QTest::newRow("quantity 3") << "quantity" << 3.0 << 100.0 << 3 << 100.0 << 100.0 << 300.0 << 100.0;
        QTest::newRow("discount 85 on 60") << "discount" << 85.0 << 60.0 << 1 << 85.0 << 51.0 << 51.0 << 60.0;
        QTest::newRow("sale price 51 on 60") << "salePrice" << 51.0 << 60.0 << 1 << 85.0 << 51.0 << 51.0 << 60.0;
        QTest::newRow("sale price 169 on 200") << "salePrice" << 169.0 << 200.0 << 1 << 85.0 << 169.0 << 169.0 << 200.0;
        QTest::newRow("sale price above list") << "salePrice" << 120.0 << 100.0 << 1 << 120.0 << 120.0 << 120.0 << 100.0;
        QTest::newRow("list price recomputes nothing") << "listPrice" << 80.0 << 100.0 << 1 << 100.0 << 100.0 << 100.0 << 80.0;
    }
    void lineEdits()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(double, listPrice);
        QFETCH(int, quantity);
        QFETCH(double, discount);
        QFETCH(double, salePrice);
        QFETCH(double, amount);
        QFETCH(double, storedListPrice);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        // The line at index 0 is there so the test can see that an edit touches only its own row.
        QVERIFY(bill->addLine(service("S00", 10)));
        QVERIFY(bill->addLine(service("S01", listPrice)));
        bool done = false;
        if (field == "quantity")
            done = bill->setQuantity(1, int(value));
        else if (field == "discount")
            done = bill->setDiscount(1, value);
        else if (field == "salePrice")
            done = bill->setSalePrice(1, kirn::Money::fromYuan(value));
        else
            done = bill->setListPrice(1, kirn::Money::fromYuan(value));
        QVERIFY(done);
        const BillLine &line = bill->line(1);
        QCOMPARE(line.quantity, quantity);
        QCOMPARE(line.discount, discount);
        KIRN_COMPARE_EXACT(line.salePrice, salePrice);
        KIRN_COMPARE_EXACT(line.amount, amount);
        KIRN_COMPARE_EXACT(line.listPrice, storedListPrice);
        // The untouched first line keeps its 10, so an edit cannot spill onto a neighbouring row.
        KIRN_COMPARE_EXACT(bill->line(0).amount, 10.0);
        verifyInvariant(env, *bill);
        KIRN_COMPARE_EXACT(bill->header().money, 10 + amount);
        // The edited figures are what the database gets.
        QVERIFY(bill->saveAll());
        // Reloading after saveAll shows that every stored field matches memory, including a
        // discount derived from a typed sale price.
        std::optional<Bill> stored = Bill::load(env.context(), bill->header().consumeId);
        QVERIFY(stored);
        QCOMPARE(stored->lines(), bill->lines());
    }

    // A sale price on a line whose list price is 0 has no discount to derive from (25 / 0).
    // setSalePrice therefore refuses with the update-error message and leaves the lines, the
    // totals and the stored header alone.
    void salePriceWithoutListPriceChangesNothing()
    {
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill->addLine(service("S01", 0)));
        QVERIFY(bill->addLine(service("S02", 30)));
        const QString id = bill->header().consumeId;
        // A marker in the stored header shows whether anything was written.
        QVERIFY(env.exec("UPDATE Consume SET ConsumeMoney = 999 WHERE ConsumeID = ?", {id}));
        const QList<BillLine> before = bill->lines();
        const BillHeader header = bill->header();
        // fromCents(25'00) is 25.00 yuan.
        QVERIFY(!bill->setSalePrice(0, kirn::Money::fromCents(25'00)));
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("数据更新出错！")});
        QCOMPARE(bill->lines(), before);
        KIRN_COMPARE_EXACT(bill->header().money, header.money);
        QCOMPARE(storedMoney(env, id), 999.0);
    }

    // A typed discount stays within 0 to 100; the bounds themselves are accepted.
    void discountOutsideItsBoundsChangesNothing_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("lineAmount"); // of the line of 60 once accepted
        // lineAmount only matters for accepted rows: a discount of 0 makes the line of 60 free,
        // and 100 keeps it at 60. NaN fails any range comparison, and the row expects it to be
        // refused like the out-of-range values.
        QTest::newRow("0 is free") << 0.0 << true << 0.0;
        QTest::newRow("100 is full price") << 100.0 << true << 60.0;
        QTest::newRow("above 100") << 150.0 << false << 60.0;
        QTest::newRow("just above 100") << 100.5 << false << 60.0;
        QTest::newRow("negative") << -5.0 << false << 60.0;
        QTest::newRow("not a number") << qQNaN() << false << 60.0;
    }
    // A refused discount leaves memory and the stored header unchanged and produces exactly the
    // bounds message. An accepted one prompts nothing, and the invariant holds in both cases.
    void discountOutsideItsBoundsChangesNothing()
    {
        QFETCH(double, discount);
        QFETCH(bool, accepted);
        QFETCH(double, lineAmount);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill->addLine(service("S01", 60)));
        const QList<BillLine> before = bill->lines();
        const kirn::Money money = bill->header().money;
        QCOMPARE(bill->setDiscount(0, discount), accepted);
        if (accepted) {
            QVERIFY(env.prompter.messages.isEmpty());
            KIRN_COMPARE_EXACT(bill->line(0).amount, lineAmount);
        } else {
            QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("折扣只能在0到100之间（100表示不打折）!")});
            QCOMPARE(bill->lines(), before);
            KIRN_COMPARE_EXACT(bill->header().money, money);
            KIRN_COMPARE_EXACT(storedMoney(env, bill->header().consumeId), money);
        }
        verifyInvariant(env, *bill);
    }

    // Each row is an operation that has to write the header, run while updates of Consume are
    // refused. Only the first line of the prompt is compared. The add operation's text has no
    // final exclamation mark, unlike the others.
    void failedHeaderSaveIsReported_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << "add" << "数据更新出错";
        QTest::newRow("quantity") << "quantity" << "数据更新出错！";
        QTest::newRow("discount") << "discount" << "数据更新出错！";
        QTest::newRow("sale price") << "salePrice" << "数据更新出错！";
        QTest::newRow("delete") << "delete" << "删除服务消费记录出错！";
    }
    void failedHeaderSaveIsReported()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill->addLine(service("S01", 100)));
        // The opening INSERT and the first addLine have already written the header with 100. From
        // here every UPDATE of Consume is refused until allowWrites.
        QVERIFY(env.refuseWrites("UPDATE", "Consume"));
        bool done = true;
        if (operation == "add")
            done = bill->addLine(service("S02", 50));
        else if (operation == "quantity")
            done = bill->setQuantity(0, 2);
        else if (operation == "discount")
            done = bill->setDiscount(0, 50);
        else if (operation == "salePrice")
            done = bill->setSalePrice(0, kirn::Money::fromCents(50'00));
        else
            done = bill->removeLine(0);
        QVERIFY(!done);
        QCOMPARE(env.prompter.messages.size(), 1);
        // The operator's message first, the database's reason below it.
        QCOMPARE(env.prompter.lastText().section(QLatin1Char('\n'), 0, 0), message);
        // The stored total stays at the 100 written before the refusal, whichever operation was
        // tried.
        QCOMPARE(storedMoney(env, bill->header().consumeId), 100.0);
        // Lines and totals still agree in memory; the next save brings the database along.
        QVERIFY(env.allowWrites());
        QVERIFY(bill->saveAll());
        verifyInvariant(env, *bill);
    }

    void deleteLines()
    {
        // On an empty bill, removeLine refuses with its own message. After that, S01 and S02 are
        // saved and S03 stays only in the cache.
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(!bill->removeLine(0));
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("无可删除的记录！")});
        QVERIFY(bill->addLine(service("S01", 100)));
        QVERIFY(bill->addLine(service("S02", 60)));
        QVERIFY(bill->saveAll());
        QVERIFY(bill->addLine(service("S03", 30)));
        // One stored line and one never written are removed.
        QVERIFY(bill->removeLine(2));
        // Index 2 is removed first; removing index 0 first would shift S03 down to index 1.
        QVERIFY(bill->removeLine(0));
        verifyInvariant(env, *bill);
        // Removing a stored line changes only memory: both stored rows stay until saveAll deletes
        // S01. That leaves S02 alone and the header at 60.
        QCOMPARE(storedLineCount(env, bill->header().consumeId), 2);
        QVERIFY(bill->saveAll());
        QCOMPARE(storedLineCount(env, bill->header().consumeId), 1);
        QCOMPARE(env.scalar("SELECT ServerID FROM ServerConsume").toString(), QStringLiteral("S02"));
        QCOMPARE(storedMoney(env, bill->header().consumeId), 60.0);
    }

    // Once the bill is paid, removeLine fails without a prompt, and addLine and setQuantity fail
    // too. The line stays at quantity 1 and the single stored row is unchanged. The prompter is
    // cleared after payment so that only the removal's prompts are counted.
    void paidBillTakesNoLineChanges()
    {
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill->addLine(service("S01", 100)));
        QVERIFY(bill->payInCash(kirn::Money()));
        env.prompter.clear();
        QVERIFY(!bill->removeLine(0));
        QVERIFY2(env.prompter.messages.isEmpty(), "deleting from a paid bill does nothing");
        QVERIFY(!bill->addLine(service("S02", 10)));
        QVERIFY(!bill->setQuantity(0, 2));
        QCOMPARE(bill->lineCount(), 1);
        QCOMPARE(bill->line(0).quantity, 1);
        QCOMPARE(storedLineCount(env, bill->header().consumeId), 1);
    }

    void failedSaveKeepsLinesCached_data()
    {
        // Either a statement that makes the save fail, or the table and write the database refuses.
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("unblock");
        QTest::addColumn<QString>("refusedEvent");
        QTest::addColumn<QString>("refusedTable");
        // FW00000003 is the number the pending S03 line will get. A row with that number under
        // another bill makes the line insert collide, and unblock deletes that row again.
        QTest::newRow("duplicate line number")
            << "INSERT INTO ServerConsume (ServerconsumeID, ConsumeID) VALUES ('FW00000003', 'ZD99999999')"
            << "DELETE FROM ServerConsume WHERE ConsumeID = 'ZD99999999'" << QString() << QString();
        QTest::newRow("line update refused") << QString() << QString() << "UPDATE" << "ServerConsume";
        QTest::newRow("line delete refused") << QString() << QString() << "DELETE" << "ServerConsume";
        QTest::newRow("header refused") << QString() << QString() << "UPDATE" << "Consume";
    }
    // Three different kinds of pending change are made at once: a quantity change, a removal and
    // an addition. After a failed save, the cache and the unwritten flag must be as before. The
    // stored rows must be those of the last successful save, so a retry can redo everything.
    void failedSaveKeepsLinesCached()
    {
        QFETCH(QString, block);
        QFETCH(QString, unblock);
        QFETCH(QString, refusedEvent);
        QFETCH(QString, refusedTable);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill->addLine(service("S01", 100)));
        QVERIFY(bill->addLine(service("S02", 50)));
        QVERIFY(bill->saveAll());
        // Pending: S01 quantity 2, S02 deleted, S03 (FW00000003) added.
        QVERIFY(bill->setQuantity(0, 2));
        QVERIFY(bill->removeLine(1));
        QVERIFY(bill->addLine(service("S03", 30)));
        const QString id = bill->header().consumeId;
        const QList<BillLine> cached = bill->lines();

        // Either the colliding row is planted, or the database is told to refuse the named kind of
        // write on the named table.
        QVERIFY(refusedEvent.isEmpty() ? env.exec(block) : env.refuseWrites(refusedEvent, refusedTable));
        QVERIFY(!bill->saveAll());
        QCOMPARE(env.prompter.messages.size(), 1);
        QVERIFY(bill->hasUnwrittenLines());
        QCOMPARE(bill->lines(), cached);
        // Nothing of the transaction stayed: the stored lines are those of the last save.
        QCOMPARE(env.scalar("SELECT ServerNumber FROM ServerConsume WHERE ServerID = 'S01'").toInt(), 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM ServerConsume WHERE ServerID = 'S02'").toInt(), 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM ServerConsume WHERE ServerID = 'S03'").toInt(), 0);

        QVERIFY(refusedEvent.isEmpty() ? env.exec(unblock) : env.allowWrites());
        QVERIFY(bill->saveAll());
        QVERIFY(!bill->hasUnwrittenLines());
        std::optional<Bill> stored = Bill::load(env.context(), id);
        QVERIFY(stored);
        QCOMPARE(stored->lines(), cached);
        // 100 × 2 for S01 plus 30 for S03 gives 230, with S02 gone.
        KIRN_COMPARE_EXACT(stored->header().money, 230.0);
    }

    // The expected figures match the amount divided by the sum of list prices, times 100, with
    // quantities left out of the list sum. So 160 / 160 gives 100, quantity 2 on a list of 100
    // gives 200 / 100 → 200, and member lines of 80 + 40 over 150 give 80. A member bill whose
    // list prices sum to 0 keeps its null discount.
    void overallDiscountAtPayment_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<QList<double>>("listPrices");
        QTest::addColumn<int>("lastQuantity");
        QTest::addColumn<QVariant>("discount");
        QTest::newRow("100 and 60 keep 100") << true << QList<double>{100, 60} << 1 << QVariant(100.0);
        QTest::newRow("100 twice gives 200") << true << QList<double>{100} << 2 << QVariant(200.0);
        QTest::newRow("member at 80") << false << QList<double>{100, 50} << 1 << QVariant(80.0);
        QTest::newRow("member special keeps empty") << false << QList<double>{0} << 1 << QVariant();
    }
    // recordOverallDiscount runs before payInCash writes the header, so the stored ConsumeDiscount
    // is what it computed. The QVariant column lets a null expectation be told apart from a
    // number.
    void overallDiscountAtPayment()
    {
        QFETCH(bool, walkIn);
        QFETCH(QList<double>, listPrices);
        QFETCH(int, lastQuantity);
        QFETCH(QVariant, discount);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, walkIn, 80);
        // Every line uses id "S", so the lines differ only by price.
        for (double price : listPrices)
            QVERIFY(bill->addLine(service("S", price)));
        QVERIFY(bill->setQuantity(bill->lineCount() - 1, lastQuantity));
        bill->recordOverallDiscount();
        QVERIFY(bill->payInCash(kirn::Money()));
        const QVariant stored = env.scalar("SELECT ConsumeDiscount FROM Consume");
        QCOMPARE(stored.isNull(), discount.isNull());
        if (!discount.isNull())
            QCOMPARE(stored.toDouble(), discount.toDouble());
    }

    // The walk-in's only list price is set to 0, so there is no list sum to divide by, and the
    // bill keeps the discount of 100 it was opened with. Payment then stores 100 and marks the
    // bill paid.
    void paymentWithListSumZeroKeepsDiscount()
    {
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill->addLine(service("S01", 100)));
        QVERIFY(bill->setListPrice(0, kirn::Money()));
        bill->recordOverallDiscount();
        QCOMPARE(bill->header().discount, std::optional<double>(100));
        QVERIFY(bill->payInCash(kirn::Money()));
        QCOMPARE(env.scalar("SELECT ConsumeDiscount FROM Consume").toDouble(), 100.0);
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume").toInt(), 1);
    }

    // The coupon is stored as ConsumeTicket, and cash is what remains of the amount of 100: 100 −
    // 20 = 80 and 100 − 100 = 0.
    void cashPayment_data()
    {
        QTest::addColumn<double>("coupon");
        QTest::addColumn<double>("ticket");
        QTest::addColumn<double>("cash");
        QTest::newRow("no coupon") << 0.0 << 0.0 << 100.0;
        QTest::newRow("coupon 20") << 20.0 << 20.0 << 80.0;
        QTest::newRow("coupon equal to the amount") << 100.0 << 100.0 << 0.0;
    }
    void cashPayment()
    {
        QFETCH(double, coupon);
        QFETCH(double, ticket);
        QFETCH(double, cash);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill->addLine(service("S01", 100)));
        // The clock moves 600 s before payment, so the stored end time is ten minutes after the
        // begin time.
        env.clock.advanceSeconds(600);
        QVERIFY(bill->payInCash(kirn::Money::fromYuan(coupon)));
        QVERIFY(bill->isPaid());
        QVERIFY(!bill->hasUnwrittenLines());
        QSqlQuery q(env.db());
        QVERIFY(q.exec("SELECT ConsumeTicket, ConsumeCash, ConsumeEndTime, ConsumePayBoolean, ConsumeMoney"
                       " FROM Consume") && q.next());
        QCOMPARE(q.value(0).toDouble(), ticket);
        QCOMPARE(q.value(1).toDouble(), cash);
        QCOMPARE(q.value(2).toString(), QStringLiteral("10:10:00"));
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toDouble(), 100.0);
        // Payment writes the cached line as well, and ConsumeMoney stays at the full 100 even when
        // a coupon covers part of it.
        QCOMPARE(storedLineCount(env, bill->header().consumeId), 1);
    }

    void cardPaymentWritesItsExtrasInTheSameTransaction()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberRemainSuM)"
                         " VALUES ('M1', '张三', 'C001', 200)"));
        std::optional<Bill> bill = openBill(env, false, 80);
        QVERIFY(bill->addLine(service("S01", 100)));
        // The debit callback gets the bill's database handle and runs inside the payment's
        // transaction. On failure it must fill *error and return false. At 80 %, the line of 100
        // gives service money 80, while the card amount of 75 becomes ConsumeMoney with no cash,
        // and the balance drops from 200 to 125.
        const auto debit = [](QSqlDatabase &db, QString *error) {
            QSqlQuery q(db);
            q.prepare("UPDATE Member SET MemberRemainSuM = MemberRemainSuM - ? WHERE MemberID = 'M1'");
            q.addBindValue(75.0);
            // The comma expression assigns the error text and then yields false, so a failed exec
            // reports "member".
            return q.exec() || (*error = QStringLiteral("member"), false);
        };
        QVERIFY(bill->payByCard(QStringLiteral("C001"), kirn::Money::fromYuan(75), debit));
        QSqlQuery q(env.db());
        QVERIFY(q.exec("SELECT CardID, ConsumeMoney, ConsumeCash, ConsumePayBoolean, ConsumeServerMoney"
                       " FROM Consume") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("C001"));
        QCOMPARE(q.value(1).toDouble(), 75.0);
        QCOMPARE(q.value(2).toDouble(), 0.0);
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toDouble(), 80.0);
        QCOMPARE(env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), 125.0);
    }

    void failedPaymentLeavesTheBillOpen_data()
    {
        // Two ways to fail: the header update that marks the bill paid is refused, or the extra
        // callback fails after setting its error.
        QTest::addColumn<bool>("extraFails");
        QTest::newRow("header refused") << false;
        QTest::newRow("member write fails") << true;
    }
    void failedPaymentLeavesTheBillOpen()
    {
        QFETCH(bool, extraFails);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, false, 100);
        QVERIFY(bill->addLine(service("S01", 100)));
        if (!extraFails)
            QVERIFY(env.refuseWrites("UPDATE", "Consume", "NEW.ConsumePayBoolean = 1"));
        const auto member = [extraFails](QSqlDatabase &, QString *error) {
            if (extraFails)
                *error = QStringLiteral("member row refused");
            return !extraFails;
        };
        // After the failure, memory is back in its unpaid state. Money is the line's 100 rather
        // than the 60 charged, there is no card id, and the lines are still cached with none
        // stored.
        QVERIFY(!bill->payByCard(QStringLiteral("C001"), kirn::Money::fromYuan(60), member));
        QCOMPARE(env.prompter.messages.size(), 1);
        QVERIFY(!bill->isPaid());
        KIRN_COMPARE_EXACT(bill->header().money, 100.0);
        QVERIFY(bill->header().cardId.isEmpty());
        QVERIFY(bill->hasUnwrittenLines());
        QCOMPARE(storedLineCount(env, bill->header().consumeId), 0);
        // Closing the window later must not carry the failed payment into the database.
        QVERIFY(bill->saveAll());
        // saveAll writes an unpaid header with money 100 and a null CardID, so nothing of the
        // failed payment survives.
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume").toInt(), 0);
        QCOMPARE(storedMoney(env, bill->header().consumeId), 100.0);
        QVERIFY(env.scalar("SELECT CardID FROM Consume").isNull());
    }

    void reopenedBillTakesChangesAgain()
    {
        // A paid bill loaded from the database knows it is paid. reopen clears the stored paid
        // flag, after which edits are accepted again and the totals stay consistent.
        TestEnvironment env;
        std::optional<Bill> paid = openBill(env, true);
        QVERIFY(paid->addLine(service("S01", 100)));
        QVERIFY(paid->payInCash(kirn::Money()));
        std::optional<Bill> bill = Bill::load(env.context(), paid->header().consumeId);
        QVERIFY(bill && bill->isPaid());
        QVERIFY(bill->reopen());
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume").toInt(), 0);
        QVERIFY(bill->setQuantity(0, 2));
        verifyInvariant(env, *bill);
    }

    // "作废": an open bill that will never be paid goes with its lines, stored and cached, and the
    // log entry names the operator, all in one transaction.
    void voidingAnOpenBill()
    {
        TestEnvironment env;
        // The bill to void has one stored line and one cached line. A second bill with its own
        // stored line shows that the delete is limited to one ConsumeID.
        std::optional<Bill> bill = openBill(env, false);
        QVERIFY(bill->addLine(service("S01", 100)));
        QVERIFY(bill->saveAll());
        QVERIFY(bill->addLine(service("S02", 60)));
        const QString id = bill->header().consumeId;
        std::optional<Bill> other = openBill(env, true);
        QVERIFY(other->addLine(service("S03", 30)));
        QVERIFY(other->saveAll());
        QVERIFY(voidOpenBill(env.context(), *bill, QStringLiteral("小美")));
        QVERIFY(env.prompter.messages.isEmpty());
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM Consume WHERE ConsumeID = ?", {id}).toInt(), 0);
        QCOMPARE(storedLineCount(env, id), 0);
        // The expected text joins the log's columns with "|"; the memo ends with the voided bill's
        // number.
        QCOMPARE(env.rowText("SELECT logtype, logoperator, logdate, logtime, logmemo FROM logrecord"),
                 QStringLiteral("作废单据|小美|2026-12-12|10:00:00|作废收银单据号：ZD00000001"));
        // The other bill is untouched.
        QCOMPARE(storedLineCount(env, other->header().consumeId), 1);
        QCOMPARE(storedMoney(env, other->header().consumeId), 30.0);
    }

    // A paid bill is never voided: refused before anything happens when the bill knows it is paid,
    // and inside the transaction when another desk paid it meanwhile; a log entry that cannot be
    // written keeps the bill as well.
    void voidingLeavesPaidBillsAndFailuresAlone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("paid here") << "paid" << "此单据已结帐，不能作废！";
        QTest::newRow("paid by another desk") << "paid meanwhile" << "单据作废出错，单据未作废！\n单据 ZD00000001 已结账或已不存在";
        QTest::newRow("log refused") << "log refused" << "单据作废出错，单据未作废！";
    }
    void voidingLeavesPaidBillsAndFailuresAlone()
    {
        // In "paid", the Bill itself refuses before any transaction, so only the short message
        // appears. In "paid meanwhile", the flag is set behind the Bill's back and found inside
        // the transaction, and the message gains a line naming the bill. In "log refused", the log
        // INSERT fails and the transaction is rolled back. Every case leaves the header, its line
        // and an empty log.
        QFETCH(QString, how);
        QFETCH(QString, message);
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        QVERIFY(bill->addLine(service("S01", 100)));
        QVERIFY(bill->saveAll());
        const QString id = bill->header().consumeId;
        if (how == QLatin1String("paid"))
            QVERIFY(bill->payInCash(kirn::Money()));
        if (how == QLatin1String("paid meanwhile"))
            QVERIFY(env.exec("UPDATE Consume SET ConsumePayBoolean = 1 WHERE ConsumeID = ?", {id}));
        if (how == QLatin1String("log refused"))
            QVERIFY(env.refuseWrites("INSERT", "logrecord"));
        QVERIFY(!voidOpenBill(env.context(), *bill, QStringLiteral("小美")));
        QCOMPARE(env.prompter.messages.size(), 1);
        // startsWith allows the database's reason below the operator's message; the full text is
        // shown if the check fails.
        QVERIFY2(env.prompter.texts().first().startsWith(message), qPrintable(env.prompter.texts().first()));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM Consume WHERE ConsumeID = ?", {id}).toInt(), 1);
        QCOMPARE(storedLineCount(env, id), 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM logrecord").toInt(), 0);
    }

    // saveHeader writes the header on its own. The manual number is stored upper-cased and cut to
    // ten characters, so "ab12cd34ef56" becomes "AB12CD34EF", and the pay type name is stored as
    // given.
    void manualNumberIsUpperCaseAndShort()
    {
        TestEnvironment env;
        std::optional<Bill> bill = openBill(env, true);
        bill->setManualNumber(QStringLiteral("ab12cd34ef56"));
        bill->setPayTypeName(QStringLiteral("银联"));
        QVERIFY(bill->saveHeader());
        QCOMPARE(env.scalar("SELECT ConsumeManID FROM Consume").toString(), QStringLiteral("AB12CD34EF"));
        QCOMPARE(env.scalar("SELECT PayTypeName FROM Consume").toString(), QStringLiteral("银联"));
    }

    void headerEqualsLinesAfterRandomChanges_data()
    {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds make each random run repeatable, so a failure can be replayed from its row
        // name.
        for (quint32 seed : {1u, 7u, 42u, 2026u, 90210u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void headerEqualsLinesAfterRandomChanges()
    {
        QFETCH(quint32, seed);
        TestEnvironment env;
        QRandomGenerator random(seed);
        // The seed's first draw decides between a walk-in and a member bill at 85.
        std::optional<Bill> bill = openBill(env, random.bounded(2) == 0, 85);
        const QList<double> prices{0, 12.5, 38, 60, 100, 168.8};
        for (int step = 0; step < 80; ++step) {
            const int rows = bill->lineCount();
            const int row = rows > 0 ? int(random.bounded(rows)) : 0;
            const double price = prices.at(int(random.bounded(int(prices.size()))));
            // With no rows, bounded(1) always yields 0, so an empty bill only gets lines added.
            // Otherwise cases 0 and 7 add lines, and case 0 makes about one in three special. Case
            // 1 sets a quantity of 0 to 3, case 2 a discount of 0 to 100, case 3 a sale price of 0
            // to 149 % of a listed price, case 4 a list price, case 5 removes a line and case 6
            // saves.
            switch (random.bounded(rows > 0 ? 8 : 1)) {
            case 0: bill->addLine(service(QString::number(step), price, random.bounded(3) == 0)); break;
            case 1: bill->setQuantity(row, int(random.bounded(4))); break;
            case 2: bill->setDiscount(row, double(random.bounded(101))); break;
            case 3: bill->setSalePrice(row, kirn::Money::fromYuan(price * random.bounded(150) / 100.0)); break;
            case 4: bill->setListPrice(row, kirn::Money::fromYuan(price)); break;
            case 5: bill->removeLine(row); break;
            case 6: QVERIFY(bill->saveAll()); break;
            default: bill->addLine(service(QString::number(step), price)); break;
            }
            verifyInvariant(env, *bill);
            // verifyInvariant's failures only leave the helper, so the loop checks for failure
            // itself and stops, naming the step.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
        }
        // Only refusals (sale price on a line without list price) may have been reported.
        for (const QString &text : env.prompter.texts())
            QCOMPARE(text, QStringLiteral("数据更新出错！"));
        // A final save and reload must give back the same lines and total as memory after all the
        // random changes.
        QVERIFY(bill->saveAll());
        std::optional<Bill> stored = Bill::load(env.context(), bill->header().consumeId);
        QVERIFY(stored);
        QCOMPARE(stored->lines(), bill->lines());
        KIRN_COMPARE_EXACT(stored->header().money, bill->header().money);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application object. The moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBill)
#include "tst_bill.moc"
