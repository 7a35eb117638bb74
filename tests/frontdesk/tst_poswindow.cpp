/*
 * Drives the front-desk POS window the way a cashier would and checks what each action leaves on
 * screen, in the prompter's messages, on printed pages and in the database. Each test builds a
 * fresh TestEnvironment, fills it with addShop, opens a Tfmpos_tem over its context and steers it
 * through a PosDriver; PosScreen bundles the three for most tests. Answers to questions are queued
 * on env.prompter before the action that asks them, and dialogs that a click opens are filled in
 * by handlers registered with onNextDialog beforehand. Stored results are read back with small SQL
 * helpers, so a test sees both the window's cached bill and what has been written.
 */
#include "CardTestRig.h"
#include "ExactMoney.h"
#include "PosDriver.h"
#include "login/AdministratorAccount.h"
#include "pos/MemberPanel.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

using namespace kirn;
using namespace kirn::frontdesk;
using namespace kirn::test::pos;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;

namespace {

// Reads one column of a bill's Consume header. The column name is spliced into the SQL text and
// only the id is bound, so callers pass literal column names.
QVariant billValue(TestEnvironment &env, const QString &id, const char *column)
{
    return env.scalar(QStringLiteral("SELECT %1 FROM Consume WHERE ConsumeID = ?").arg(QLatin1String(column)), {id});
}

// Counts only lines already written to ServerConsume; lines the window still holds in its cache do
// not count, which is how the tests tell cached lines from stored ones.
int storedLines(TestEnvironment &env, const QString &id)
{
    return env.scalar("SELECT COUNT(*) FROM ServerConsume WHERE ConsumeID = ?", {id}).toInt();
}

// The two refusals differ in wording between opening a bill and a lookup; the prompter's texts are
// compared exactly, line break included.
const QString NoMemberForBill = QStringLiteral("没有此会员!\r\n或者是该会员卡已经挂失！不能使用！");
const QString NoMemberForLookup = QStringLiteral("没有此卡号的会员！\r\n或者是该会员卡已经挂失！不能使用！");
const QString LowBalanceText = QStringLiteral("你卡余额已不多，请及时充值！");
const QString PrintQuestion = QStringLiteral("打印收款单据吗？");
const QString NoCardGiven = QStringLiteral("请先刷卡或输入会员卡号");

// The names a hint puts in 『』 or 【】.
QStringList namedInHints(const QString &text)
{
    // Either opening bracket starts a name and either closing bracket ends it, so "按『收款』" yields
    // "收款". Kept static so the pattern is compiled once.
    static const QRegularExpression quoted(QStringLiteral("[『【]([^』】]+)[』】]"));
    QStringList names;
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// A caption as the operator reads it: without the accelerator mark and its letter, without a
// closing colon.
QString readCaption(QString text)
{
    // Anchored at the end: "收款(&Q)" and "1散客开单&S" both lose their last letter mark; any other '&'
    // is then dropped, and trailing colons, full-width or ASCII, are chopped one at a time.
    static const QRegularExpression accelerator(QStringLiteral("\\(?&[A-Za-z]\\)?$"));
    text.remove(accelerator);
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QStringLiteral("：")) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// The front-desk window over the small shop of these tests, shown and ready to drive.
struct PosScreen
{
    // The comma expression fills the shop before the window is built. This works because env is
    // declared before window and pos, and members are constructed in declaration order; reordering
    // the fields would build the window over an empty environment.
    PosScreen()
        : window((addShop(env), env.context()))
        , pos(window)
    {
        // Shown so that focus, clicks and modal dialogs behave as on a real desk.
        window.show();
    }

    TestEnvironment env;
    Tfmpos_tem window;
    PosDriver pos;
};

} // namespace

// Each slot builds its own screen and environment, so no state carries from one test to the next.
class TestPosWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensWithoutBillsOnANewDay()
    {
        PosScreen screen;
        // References into the screen's members, not copies; the window and driver stay owned by
        // screen.
        auto &[env, window, pos] = screen;
        QCOMPARE(window.objectName(), QStringLiteral("Tfmpos_tem"));
        QCOMPARE(window.windowTitle(), QStringLiteral("前台POS"));
        // Only the older bills of the fixture exist: today has none.
        QCOMPARE(pos.billCount(), 0);
        // Without any bill of today the window has no current bill at all.
        QVERIFY(!window.currentBill());
        // QVERIFY2 names the button that failed.
        for (const char *name : {"bntpay", "bntADDserver", "bntDELserver", "SPT_reprt"})
            QVERIFY2(!pos.enabled(name), name);
        QVERIFY(pos.enabled("SpeedButton10"));
        QVERIFY(pos.find<QLineEdit>("dbedtmanid")->isReadOnly());
        // The raw captions keep their accelerator marks; the hint test strips them with
        // readCaption.
        QCOMPARE(pos.button("SpeedButton10")->text(), QStringLiteral("1散客开单&S"));
        QCOMPARE(pos.button("bntpay")->text(), QStringLiteral("收款(&Q)"));
        QCOMPARE(pos.find<QTabWidget>("PageControl1")->tabText(0), QStringLiteral("服务消费 "));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // A walk-in customer pays a bill of 50 with a coupon of 50: no cash changes hands.
    void walkInBillPaidWithACoupon()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        QCOMPARE(pos.billCount(), 1);
        const QString id = pos.currentBillId();
        // The expected id follows from the bills already in the test shop, so changing that setup
        // changes this number.
        QCOMPARE(id, QStringLiteral("ZD00000011"));
        QCOMPARE(pos.find<QComboBox>("dbpaytype")->currentText(), QStringLiteral("现金"));
        QVERIFY(!pos.find<QLineEdit>("dbedtmanid")->isReadOnly());
        QVERIFY(pos.enabled("bntpay") && pos.enabled("bntADDserver") && !pos.enabled("SPT_reprt"));
        pos.addService(QStringLiteral("0101"));
        QCOMPARE(pos.lines()->rowCountOfResult(), 1);
        // The footer of the amount column sums the lines in the yuan format: one line of 0101
        // gives ￥50.00.
        QCOMPARE(pos.lines()->footerText(pos.lines()->columnOf("Servermoney")), QStringLiteral("￥50.00"));
        // The bills list shows the new total at once, before any payment.
        KIRN_COMPARE_EXACT(pos.bills()->value(0, QStringLiteral("ConsumeMoney")).toDouble(), 50.0);

        // The only question asked is the receipt question; Cancel declines it, which is why no
        // page is printed below.
        env.prompter.queue(PromptAnswer::Cancel); // no receipt
        // The first Settlement field is the coupon, the second the money received, as
        // walkInChange's rows show; here the coupon covers the whole 50.
        const PosDriver::Seen seen = pos.pay(Settlement{50.0, {}, {}, false, false, {}, false});
        QCOMPARE(seen.dialogClass, QStringLiteral("Tfm_sk"));
        QVERIFY(seen.walkInPage && !seen.memberPage);
        // With the coupon covering the bill nothing is received.
        KIRN_COMPARE_EXACT(seen.received, 0.0);
        QCOMPARE(env.prompter.texts(), QStringList{PrintQuestion});
        QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("收银提示"));
        QCOMPARE(billValue(env, id, "ConsumePayBoolean").toInt(), 1);
        KIRN_COMPARE_EXACT(billValue(env, id, "ConsumeCash").toDouble(), 0.0);
        // The coupon is stored apart from cash: cash 0, ticket 50.
        KIRN_COMPARE_EXACT(billValue(env, id, "ConsumeTicket").toDouble(), 50.0);
        QCOMPARE(storedLines(env, id), 1);
        // A paid bill is closed for changes; its receipt can be printed again.
        for (const char *name : {"bntpay", "bntADDserver", "bntDELserver"})
            QVERIFY2(!pos.enabled(name), name);
        QVERIFY(pos.enabled("SPT_reprt"));
        QVERIFY(!pos.lines()->isEnabled());
        QVERIFY(pos.find<QLineEdit>("dbedtmanid")->isReadOnly());
        // The declined receipt question leaves the page output empty.
        QVERIFY(env.pageOutput.pages.isEmpty());
    }

    void walkInChange_data()
    {
        QTest::addColumn<double>("coupon");
        QTest::addColumn<double>("received");
        QTest::addColumn<QString>("change");
        // 0102 costs 80: 100 received gives 100 − 80 = 20 back.
        QTest::newRow("100 for 80") << 0.0 << 100.0 << "￥20.00";
        // 50 received is short of 80, so the change box stays blank rather than negative.
        QTest::newRow("too little shows no change") << 0.0 << 50.0 << "";
        // The coupon lowers what is due to 80 − 30 = 50; 60 received gives 10 back.
        QTest::newRow("coupon 30, 60 received") << 30.0 << 60.0 << "￥10.00";
    }
    void walkInChange()
    {
        QFETCH(double, coupon);
        QFETCH(double, received);
        QFETCH(QString, change);
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        pos.addService(QStringLiteral("0102"));
        env.prompter.queue(PromptAnswer::Cancel);
        const PosDriver::Seen seen = pos.pay(Settlement{coupon, received, {}, false, false, {}, false});
        QCOMPARE(seen.change, change);
        // Received and change are only shown.
        KIRN_COMPARE_CENTS(billValue(env, pos.currentBillId(), "ConsumeCash").toDouble(), 80.0 - coupon);
    }

    // 王芳 (card 0002, discount 90, balance 500) pays a bill of 80 at 90 % = 72 from her card.
    void memberCardPayment_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::addColumn<bool>("button");
        QTest::addColumn<double>("overwrite");
        QTest::addColumn<double>("charged");
        // Enter in the password box replaces the typed 60 with the discounted bill amount, 80 × 90
        // % = 72.
        QTest::newRow("Enter recomputes the amount after discount") << true << false << 60.0 << 72.0;
        // The password button accepts the password but leaves the overwritten 60, so the card
        // falls to 440.
        QTest::newRow("the password button keeps the typed amount") << false << true << 60.0 << 60.0;
        // An overwrite of 0 means none is set, so the amount charged is the bill's own 72.
        QTest::newRow("no Enter: the bill amount, password checked at confirmation") << false << false << 0.0 << 72.0;
    }
    void memberCardPayment()
    {
        QFETCH(bool, enter);
        QFETCH(bool, button);
        QFETCH(double, overwrite);
        QFETCH(double, charged);
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openMember(QStringLiteral("0002"));
        QCOMPARE(pos.find<QComboBox>("dbpaytype")->currentText(), QStringLiteral("卡付"));
        QCOMPARE(pos.text("MemberCardID"), QStringLiteral("0002"));
        pos.addService(QStringLiteral("0102"));
        // The discount is applied when the line is added, not at checkout: 80 at 90 % is 72.
        KIRN_COMPARE_EXACT(window.currentBill()->line(0).amount, 72.0);
        Settlement s;
        s.password = QStringLiteral("222");
        s.enterInPassword = enter;
        s.passwordButton = button;
        // overwrite is set only for a positive row value, so the third row leaves the dialog's
        // amount untouched.
        if (overwrite > 0)
            s.overwrite = overwrite;
        env.prompter.queue(PromptAnswer::Cancel);
        const PosDriver::Seen seen = pos.pay(s);
        QVERIFY(seen.memberPage && !seen.walkInPage);
        KIRN_COMPARE_EXACT(seen.discounted, charged);
        // The discount and balance boxes are read back only in rows where the password was
        // accepted inside the dialog.
        if (enter || button) {
            QCOMPARE(seen.serviceDiscount, QStringLiteral("90"));
            QCOMPARE(seen.balance, QStringLiteral("￥500.00"));
        }
        QCOMPARE(env.prompter.texts(), QStringList{PrintQuestion});
        const QString id = pos.currentBillId();
        KIRN_COMPARE_EXACT(billValue(env, id, "ConsumeMoney").toDouble(), charged);
        QCOMPARE(billValue(env, id, "CardID").toString(), QStringLiteral("0002"));
        // The balance falls by what was charged: 500 − 72 = 428, or 500 − 60 = 440 in the button
        // row.
        KIRN_COMPARE_CENTS(figures(env, "0002").remainSum, 500 - charged);
        // The panel shows the balance as it fell.
        QCOMPARE(pos.text("MemberRemainSuM"), test::yuanText(500 - charged));
        verifyBalanceOfRecord(env, "0002");
    }

    void wrongPasswordIsRefusedAtConfirmation()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openMember(QStringLiteral("0002"));
        pos.addService(QStringLiteral("0101"));
        const MemberFigures before = figures(env, "0002");
        Settlement s;
        s.password = QStringLiteral("111"); // the other 王芳's password
        s.enterInPassword = true;
        // Nothing is queued: the only prompts are the two notices, and the payment never reaches
        // the receipt question.
        const PosDriver::Seen seen = pos.pay(s);
        // The wrong password is gone from the box, which waits for the right one.
        QVERIFY(seen.passwordLeft.isEmpty());
        QVERIFY(seen.passwordFocused);
        // Once in the dialog (it stays open), once more at confirmation, which stops the payment.
        QCOMPARE(env.prompter.texts(), (QStringList{"验证码不对", "验证码不对"}));
        // MemberFigures is compared as a whole, so no figure of the card may move.
        QCOMPARE(figures(env, "0002"), before);
        QVERIFY(!window.currentBill()->isPaid());
        // The refused bill stays open and editable.
        QVERIFY(pos.enabled("bntpay") && pos.enabled("bntADDserver"));
    }

    void cancelledCheckoutLeavesTheBillOpen()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        pos.addService(QStringLiteral("0101"));
        Settlement s;
        s.cancel = true;
        pos.pay(s);
        QVERIFY(env.prompter.messages.isEmpty());
        QCOMPARE(billValue(env, pos.currentBillId(), "ConsumePayBoolean").toInt(), 0);
        QVERIFY(pos.enabled("bntpay") && pos.enabled("bntADDserver") && pos.lines()->isEnabled());
        pos.addService(QStringLiteral("0102"));
        QCOMPARE(window.currentBill()->lineCount(), 2);
        KIRN_COMPARE_EXACT(billValue(env, pos.currentBillId(), "ConsumeMoney").toDouble(), 130.0);
    }

    void lostCardIsRefusedByLookupAndBill()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        // A lookup of a lost card shows nothing in the member panel.
        pos.lookUp(QStringLiteral("0003"));
        QCOMPARE(env.prompter.texts(), QStringList{NoMemberForLookup});
        QVERIFY(pos.text("MemberName").isEmpty());
        env.prompter.clear();
        // Opening a bill on the lost card is refused with the bill wording and creates no bill.
        pos.openMember(QStringLiteral("0003"));
        QCOMPARE(env.prompter.texts(), QStringList{NoMemberForBill});
        QCOMPARE(pos.billCount(), 0);
        env.prompter.clear();
        // A number nobody has gets the same text as a lost card.
        pos.openMember(QStringLiteral("9999"));
        QCOMPARE(env.prompter.texts(), QStringList{NoMemberForBill});
        // Neither refusal wrote a bill header.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM Consume WHERE ConsumeDate = '2026-12-12'").toInt(), 0);
    }

    // The lookup brings balance and totals in line with the card's movements and reminds of debts
    // and a low balance; a member bill is opened in spite of the reminder.
    void lookupRefreshesAndReminds()
    {
        TestEnvironment env;
        addShop(env);
        // Stored figures gone astray: the lookup recomputes them.
        QVERIFY(env.exec("UPDATE Member SET MemberRemainSuM = 77, MemberConsumeAllMoney = 3 WHERE MemberCardID = '0004'"));
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        pos.lookUp(QStringLiteral("0004"));
        // The debt reminder comes before the low-balance one; the list compare checks this order.
        QCOMPARE(env.prompter.texts(), (QStringList{QStringLiteral("你欠本店金额为：￥12.50"), LowBalanceText}));
        QCOMPARE(pos.text("MemberName"), QStringLiteral("张伟"));
        // The stored 77 is replaced by the recomputed balance of 5.00.
        QCOMPARE(pos.text("MemberRemainSuM"), QStringLiteral("￥5.00"));
        KIRN_COMPARE_EXACT(figures(env, "0004").remainSum, 5.0);
        // His one paid bill, of 95 from the card, is his consumption.
        KIRN_COMPARE_EXACT(figures(env, "0004").consumeAllMoney, 95.0);
        KIRN_COMPARE_EXACT(figures(env, "0004").serverConsumeMoney, 95.0);
        QCOMPARE(figures(env, "0004").consumeCount, 1);
        QVERIFY(!window.memberPanel()->photoShown());
        env.prompter.clear();
        pos.openMember(QStringLiteral("0004"));
        // Opening the bill repeats only the low-balance reminder, not the debt.
        QCOMPARE(env.prompter.texts(), QStringList{LowBalanceText});
        // The reminder does not stop the bill from being opened.
        QCOMPARE(pos.billCount(), 1);
        QCOMPARE(window.currentBill()->header().consumeName, QStringLiteral("张伟"));
    }

    void lookupReadsTheCardInTheReader()
    {
        TestEnvironment env;
        addShop(env);
        // The rig puts card 0005 in the reader, so the window's card layer has a card to read.
        CardTestRig rig(env);
        cards::CardIssue issue;
        issue.cardNumber = QStringLiteral("0005");
        issue.balance = test::yuan(1000);
        issue.blankPsc = QStringLiteral("2B2B2B");
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issue));
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        // The card in the reader wins over the typed 0001.
        pos.lookUp(QStringLiteral("0001"));
        QCOMPARE(pos.text("edtICID"), QStringLiteral("0005"));
        QCOMPARE(pos.text("MemberName"), QStringLiteral("赵敏"));
        // Without a card the typed number counts, after the reader's message.
        QVERIFY(rig.store().remove());
        pos.lookUp(QStringLiteral("0001"));
        QCOMPARE(env.prompter.texts(), QStringList{"没有检测到IC卡，请插卡卡！"});
        QCOMPARE(pos.text("MemberCardID"), QStringLiteral("0001"));
    }

    void filtersNarrowTodaysBills_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("count");
        // The test builds one paid walk-in bill, one open walk-in bill and one open member bill;
        // each row's count is taken from these three.
        QTest::newRow("全部") << "全部" << 3;
        QTest::newRow("已结") << "已结" << 1;
        QTest::newRow("未结") << "未结" << 2;
        QTest::newRow("会员") << "会员" << 1;
        QTest::newRow("散客") << "散客" << 2;
    }
    void filtersNarrowTodaysBills()
    {
        QFETCH(QString, item);
        QFETCH(int, count);
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        pos.addService(QStringLiteral("0101"));
        env.prompter.queue(PromptAnswer::Cancel);
        // Settlement{} pays the whole amount in cash; Cancel declines the receipt.
        pos.pay(Settlement{});
        pos.openWalkIn();
        pos.openMember(QStringLiteral("0002"));
        pos.filter(item);
        QCOMPARE(pos.billCount(), count);
        QStringList names;
        for (int row = 0; row < pos.billCount(); ++row)
            names << pos.bills()->value(row, QStringLiteral("ConsumeName")).toString();
        if (item == QStringLiteral("会员"))
            QCOMPARE(names, QStringList{"王芳"});
        if (item == QStringLiteral("散客"))
            QCOMPARE(names, (QStringList{"散客", "散客"}));
        // Footer column 1 shows how many bills the filter left.
        QCOMPARE(pos.bills()->footerText(1), QString::number(count));
    }

    // Two members called 王芳: each bill shows and charges the member it was opened for.
    void namesakesKeepTheirOwnBills()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openMember(QStringLiteral("0001"));
        const QString first = pos.currentBillId();
        pos.addService(QStringLiteral("0101"));
        pos.openMember(QStringLiteral("0002"));
        const QString second = pos.currentBillId();
        pos.addService(QStringLiteral("0101"));
        // Prices follow each member's own discount: 100 % and 90 %.
        KIRN_COMPARE_EXACT(window.currentBill()->line(0).amount, 45.0);
        pos.selectBill(first);
        QCOMPARE(pos.text("MemberCardID"), QStringLiteral("0001"));
        // Selecting the first bill brings back its own member, with a balance of 30.
        QCOMPARE(pos.text("MemberRemainSuM"), QStringLiteral("￥30.00"));
        KIRN_COMPARE_EXACT(window.currentBill()->line(0).amount, 50.0);
        pos.selectBill(second);
        QCOMPARE(pos.text("MemberCardID"), QStringLiteral("0002"));
        Settlement s;
        s.password = QStringLiteral("222");
        env.prompter.queue(PromptAnswer::Cancel);
        // 0002 pays 45 from her card: 500 − 45 = 455.
        pos.pay(s);
        pos.selectBill(first);
        s.password = QStringLiteral("111");
        // 0001 owes 50 against a balance of 30; Ok goes on and leaves 30 − 50 = −20.
        env.prompter.queue(PromptAnswer::Ok);     // balance short: go on
        env.prompter.queue(PromptAnswer::Cancel); // no receipt
        pos.pay(s);
        KIRN_COMPARE_EXACT(figures(env, "0001").remainSum, -20.0);
        KIRN_COMPARE_EXACT(figures(env, "0002").remainSum, 455.0);
        verifyBalanceOfRecord(env, "0001");
        verifyBalanceOfRecord(env, "0002");
        // Scrolling to a walk-in bill blanks the panel.
        pos.openWalkIn();
        QVERIFY(pos.text("MemberName").isEmpty());
    }

    void linesAreEditedInTheGrid()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        pos.addService(QStringLiteral("0101"));
        pos.addService(QStringLiteral("0201"));
        DataGrid *grid = pos.lines();
        QAbstractItemModel *model = grid->model();
        const int quantity = grid->columnOf("ServerNumber");
        const int discount = grid->columnOf("discount");
        const int sale = grid->columnOf("ServerSailPrcie");
        const int list = grid->columnOf("ServerPrice");
        // A quantity of 0 is taken by the model but the line keeps 1.
        QVERIFY(model->setData(model->index(0, quantity), 0));
        QCOMPARE(window.currentBill()->line(0).quantity, 1);
        QVERIFY(model->setData(model->index(0, quantity), 3));
        // The second line is 0201 at ￥30.00: a discount of 85 gives 30 × 85 % = ￥25.50.
        QVERIFY(model->setData(model->index(1, discount), 85));
        // The grid edits the discount within its bounds.
        QVERIFY(qobject_cast<DiscountDelegate *>(grid->itemDelegateForColumn(discount)));
        QCOMPARE(grid->displayText(1, sale), QStringLiteral("￥25.50"));
        // A sale price of 42.5 on a list price of 50 sets the discount back to 85, and three of
        // them make 42.5 × 3 = 127.5.
        QVERIFY(model->setData(model->index(0, sale), 42.5));
        QCOMPARE(window.currentBill()->line(0).discount, 85.0);
        KIRN_COMPARE_EXACT(window.currentBill()->line(0).amount, 127.5);
        // The list price is edited only after a double-click on its column.
        QVERIFY(!(model->flags(model->index(0, list)) & Qt::ItemIsEditable));
        QVERIFY(!model->setData(model->index(0, list), 70));
        const QRect cell = grid->visualRect(model->index(0, list));
        // As with a real mouse: press and release, then the double-click on the same cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(model->flags(model->index(0, list)) & Qt::ItemIsEditable);
        QVERIFY(model->setData(model->index(0, list), 70));
        // Changing the list price to 70 keeps the sale price, so the amount stays 127.5.
        KIRN_COMPARE_EXACT(window.currentBill()->line(0).amount, 127.5);
        // Header, list and footer follow every change.
        const QString id = pos.currentBillId();
        // 127.5 + 25.5 = 153 in the header, the bills list and the footer alike.
        KIRN_COMPARE_EXACT(billValue(env, id, "ConsumeMoney").toDouble(), 153.0);
        KIRN_COMPARE_EXACT(pos.bills()->value(0, QStringLiteral("ConsumeMoney")).toDouble(), 153.0);
        QCOMPARE(grid->footerText(grid->columnOf("Servermoney")), QStringLiteral("￥153.00"));
        QCOMPARE(env.prompter.messages.size(), 0);
        // The lines wait in the cache until the window closes.
        QCOMPARE(storedLines(env, id), 0);
        // Closing the window writes the cached lines, with the edited quantity and list price.
        window.close();
        QCOMPARE(storedLines(env, id), 2);
        QCOMPARE(env.scalar("SELECT ServerNumber FROM ServerConsume WHERE ServerID = '0101'").toInt(), 3);
        KIRN_COMPARE_EXACT(env.scalar("SELECT ServerPrice FROM ServerConsume WHERE ServerID = '0101'").toDouble(), 70.0);
    }

    void deletingLines()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        // With no line to delete the window says so instead of acting.
        pos.click("bntDELserver");
        QCOMPARE(env.prompter.texts(), QStringList{"无可删除的记录！"});
        env.prompter.clear();
        pos.addService(QStringLiteral("0101"));
        pos.addService(QStringLiteral("0102"));
        // Row 0 is 0101, so 0102 at 80 remains.
        pos.lines()->setCurrentRow(0);
        pos.click("bntDELserver");
        QCOMPARE(window.currentBill()->lineCount(), 1);
        QCOMPARE(window.currentBill()->line(0).serverId, QStringLiteral("0102"));
        KIRN_COMPARE_EXACT(billValue(env, pos.currentBillId(), "ConsumeMoney").toDouble(), 80.0);
        env.prompter.queue(PromptAnswer::Cancel);
        pos.pay(Settlement{});
        // A paid bill keeps its lines.
        pos.button("bntDELserver")->click();
        QCOMPARE(window.currentBill()->lineCount(), 1);
        QCOMPARE(storedLines(env, pos.currentBillId()), 1);
    }

    void switchingBillsWritesTheCachedLines()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        const QString first = pos.currentBillId();
        pos.addService(QStringLiteral("0101"));
        // Opening another bill writes the first bill's cached line.
        pos.openWalkIn();
        QCOMPARE(storedLines(env, first), 1);
        // Selecting the first bill again loads its line back and shows its id.
        pos.selectBill(first);
        QCOMPARE(window.currentBill()->lineCount(), 1);
        QCOMPARE(pos.text("dbtextconsumeid"), first);
    }

    void receiptIsPrintedOnRequest()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openMember(QStringLiteral("0002"));
        pos.addService(QStringLiteral("0102"));
        Settlement s;
        s.password = QStringLiteral("222");
        pos.pay(s); // the receipt question answered OK
        // With no answer queued the receipt question is accepted and one page is printed.
        QCOMPARE(env.pageOutput.pages.size(), 1);
        const QStringList texts = test::textsOf(env.pageOutput.lastPage());
        // The receipt shows the balance after payment: 500 − 72 = 428.
        QVERIFY2(texts.contains(QStringLiteral("卡内余额:￥428.00")), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("卡号:0002")));
        QVERIFY(texts.contains(QStringLiteral("应付金额:￥72.00")));
        QVERIFY(texts.contains(QStringLiteral("顾客姓名:王芳")));
        // Reprint asks first.
        env.prompter.clear();
        // Cancel at the reprint question prints nothing more.
        env.prompter.queue(PromptAnswer::Cancel);
        pos.click("SPT_reprt");
        QCOMPARE(env.prompter.messages.last().caption, QStringLiteral("打印提示！"));
        QCOMPARE(env.prompter.texts(), QStringList{"确定要重新打印此消费单据吗?"});
        QCOMPARE(env.pageOutput.pages.size(), 1);
        // Asked again with nothing queued, the reprint goes ahead and adds a second page.
        pos.click("SPT_reprt");
        QCOMPARE(env.pageOutput.pages.size(), 2);
    }

    // "2会员开单" with the card box empty reads the card in the reader; with no card and an empty
    // box it asks for one, once; a typed number counts whatever the reader holds.
    void memberBillTakesTheCardInTheReader()
    {
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        cards::CardIssue issue;
        issue.cardNumber = QStringLiteral("0005");
        issue.balance = test::yuan(1000);
        issue.blankPsc = QStringLiteral("2B2B2B");
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issue));
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        QVERIFY(pos.text("edtICID").isEmpty());
        // SpeedButton3 is the "2会员开单" button; with the box empty it takes card 0005 from the
        // reader without any message.
        pos.click("SpeedButton3");
        QVERIFY2(env.prompter.messages.isEmpty(), qPrintable(env.prompter.texts().join('|')));
        QCOMPARE(pos.billCount(), 1);
        QCOMPARE(window.currentBill()->header().consumeName, QStringLiteral("赵敏"));
        QCOMPARE(window.currentBill()->header().memberCard, QStringLiteral("0005"));
        // A typed number counts even while the reader still holds 0005.
        pos.openMember(QStringLiteral("0002"));
        QCOMPARE(window.currentBill()->header().memberCard, QStringLiteral("0002"));
        QVERIFY(rig.store().remove());
        pos.find<QLineEdit>("edtICID")->clear();
        // No card and an empty box: one request for a card, and the bill count stays at 2.
        pos.click("SpeedButton3");
        QCOMPARE(env.prompter.texts(), QStringList{NoCardGiven});
        QCOMPARE(pos.billCount(), 2);
    }

    // Without the card layer an empty box has no card to read.
    void memberBillWithoutCardLayerNeedsANumber()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        // A box of blanks counts as empty.
        pos.openMember(QStringLiteral("   "));
        QCOMPARE(env.prompter.texts(), QStringList{NoCardGiven});
        QCOMPARE(pos.billCount(), 0);
    }

    // "取消服务" takes the current line only: with none chosen (the bill just shown again) it
    // does nothing.
    void cancellingAServiceNeedsACurrentLine()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        const QString first = pos.currentBillId();
        pos.addService(QStringLiteral("0101"));
        pos.addService(QStringLiteral("0102"));
        pos.openWalkIn();
        pos.selectBill(first);
        // Selecting the bill again leaves no current line.
        QCOMPARE(pos.lines()->currentRow(), -1);
        // With no current line the click removes nothing and says nothing.
        pos.click("bntDELserver");
        QCOMPARE(window.currentBill()->lineCount(), 2);
        KIRN_COMPARE_EXACT(billValue(env, first, "ConsumeMoney").toDouble(), 130.0);
        QVERIFY(env.prompter.messages.isEmpty());
        // Row 1 is 0102 at 80, so 0101 at 50 remains.
        pos.lines()->setCurrentRow(1);
        pos.click("bntDELserver");
        QCOMPARE(window.currentBill()->lineCount(), 1);
        QCOMPARE(window.currentBill()->line(0).serverId, QStringLiteral("0101"));
        KIRN_COMPARE_EXACT(billValue(env, first, "ConsumeMoney").toDouble(), 50.0);
    }

    // "作废" asks first (No is the default and keeps the bill), then removes the open bill with
    // its lines and logs it with the operator; a paid bill offers no voiding.
    void voidingAnOpenBill()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        const QString kept = pos.currentBillId();
        pos.openMember(QStringLiteral("0002"));
        const QString id = pos.currentBillId();
        pos.addService(QStringLiteral("0101"));
        QVERIFY(pos.enabled("bntvoid"));
        // No keeps the bill and its line.
        env.prompter.queue(PromptAnswer::No);
        pos.click("bntvoid");
        QCOMPARE(env.prompter.messages.size(), 1);
        // The question is asked with No as its default answer.
        QCOMPARE(env.prompter.messages.first().defaultAnswer, PromptAnswer::No);
        // The question names the bill it would void.
        QVERIFY2(env.prompter.lastText().contains(id), qPrintable(env.prompter.lastText()));
        QCOMPARE(pos.billCount(), 2);
        QCOMPARE(window.currentBill()->lineCount(), 1);
        env.prompter.clear();
        // Yes removes the bill, its lines and its header.
        env.prompter.queue(PromptAnswer::Yes);
        pos.click("bntvoid");
        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(pos.billCount(), 1);
        // The kept walk-in bill becomes current.
        QCOMPARE(pos.currentBillId(), kept);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM Consume WHERE ConsumeID = ?", {id}).toInt(), 0);
        QCOMPARE(storedLines(env, id), 0);
        // rowText joins the log row's columns with '|': type, operator and memo with the voided
        // id.
        QCOMPARE(env.rowText("SELECT logtype, logoperator, logmemo FROM logrecord"),
                 QStringLiteral("作废单据|小美|作废收银单据号：") + id);
        // The member's figures are untouched by a bill that was never paid.
        KIRN_COMPARE_EXACT(figures(env, "0002").remainSum, 500.0);
        // The kept walk-in bill is paid, and a paid bill no longer offers voiding.
        pos.addService(QStringLiteral("0101"));
        env.prompter.queue(PromptAnswer::Cancel);
        pos.pay(Settlement{});
        QVERIFY(window.currentBill()->isPaid());
        QVERIFY(!pos.enabled("bntvoid"));
    }

    // After a cash payment the change stays up in large type until another bill is shown.
    void changeIsShownLarge()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        pos.openWalkIn();
        const QString paid = pos.currentBillId();
        pos.addService(QStringLiteral("0102"));
        env.prompter.queue(PromptAnswer::Cancel);
        // 100 received for 80 due leaves 20.
        pos.pay(Settlement{0.0, 100.0, {}, false, false, {}, false});
        auto *change = pos.find<QLabel>("lblchange");
        QCOMPARE(change->text(), QStringLiteral("找零：￥20.00"));
        // Large means at least 16 points and bold.
        QVERIFY(change->font().pointSize() >= 16 && change->font().bold());
        pos.openWalkIn();
        // Opening another bill clears the change, and selecting the paid bill again does not bring
        // it back.
        QVERIFY(change->text().isEmpty());
        pos.selectBill(paid);
        QVERIFY(change->text().isEmpty());
        // A card payment hands nothing back.
        pos.openMember(QStringLiteral("0002"));
        pos.addService(QStringLiteral("0101"));
        Settlement s;
        s.password = QStringLiteral("222");
        env.prompter.queue(PromptAnswer::Cancel);
        pos.pay(s);
        QVERIFY(window.currentBill()->isPaid());
        QVERIFY(change->text().isEmpty());
    }

    // The step lines and hints name buttons and boxes the window has, as they are captioned.
    void hintsNameTheRealControls_data()
    {
        QTest::addColumn<bool>("frontDesk");
        QTest::newRow("front desk") << true;
        QTest::newRow("bill modification") << false;
    }
    void hintsNameTheRealControls()
    {
        QFETCH(bool, frontDesk);
        TestEnvironment env;
        addShop(env);
        // Both the front desk and the bill modification window are PosWindows, so one check serves
        // both.
        std::unique_ptr<PosWindow> window;
        if (frontDesk)
            window = std::make_unique<Tfmpos_tem>(env.context());
        else
            window = std::make_unique<Tfmpos_temedit>(env.context());
        // Captions of every button and label, read as readCaption gives them, form the set a hint
        // may name.
        QSet<QString> captions;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            captions << readCaption(b->text());
        for (QLabel *l : window->findChildren<QLabel *>())
            captions << readCaption(l->text());
        QStringList named;
        // Only labels are searched for hints, and each bracketed name must be one of the captions.
        for (QLabel *l : window->findChildren<QLabel *>())
            named += namedInHints(l->text());
        // A lower bound, so the test cannot pass with the hints gone: at least 10 names on the
        // front desk, 3 on the modification window.
        QVERIFY(named.size() >= (frontDesk ? 10 : 3));
        for (const QString &name : std::as_const(named))
            QVERIFY2(captions.contains(name), qPrintable(name));
        if (frontDesk)
            for (const QString &name : {QStringLiteral("收款"), QStringLiteral("添加服务"), QStringLiteral("2会员开单")})
                QVERIFY2(named.contains(name), qPrintable(name));
        // Discounts are percentages from 0 to 100.
        for (QLabel *l : window->findChildren<QLabel *>())
            QVERIFY2(!l->text().contains(QStringLiteral("0.xx")), qPrintable(l->text()));
    }

    // Only an operator whose group holds "单据修改" confirms a change of paid bills; the cashier's
    // own password no longer does.
    void modificationNeedsTheRight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        // The manager's operator holds the right and is accepted with his own password.
        QTest::newRow("manager") << ModifierName << ModifierPassword << true << QString();
        // The cashier's right password is still refused, for lack of the right.
        QTest::newRow("cashier, right password") << CashierName << CashierPassword << false
                                                 << "该操作员没有“单据修改”权限，你无权修改单据";
        QTest::newRow("manager, wrong password") << ModifierName << "4321" << false << "密码有误，你无权修改单据";
        // 小李 is the operator added below in group '09', which holds no "单据修改" right.
        QTest::newRow("operator without group") << "小李" << "2222" << false << "该操作员没有“单据修改”权限，你无权修改单据";
    }
    void modificationNeedsTheRight()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        TestEnvironment env;
        addShop(env);
        QVERIFY(env.exec("INSERT INTO Operator (OperatorID, OperatorLoginName, OperatorPassword, OperatorPowerGroupID)"
                         " VALUES ('000003', '小李', ?, '09')",
                         {gbk::storedPasswordForm(QStringLiteral("2222"))}));
        // The handler fills and confirms the dialog that authorise opens next; it is registered
        // before the call that shows it.
        onNextDialog<Tfmconedt>([name, password](Tfmconedt &dialog) {
            dialog.findChild<QComboBox *>(QStringLiteral("cmbname"))->setCurrentText(name);
            QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("Edit2")), password);
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        // authorise returns the confirming name, or nothing when refused.
        const std::optional<QString> confirmed = Tfmconedt::authorise(env.context());
        QCOMPARE(confirmed.has_value(), accepted);
        if (accepted)
            QCOMPARE(*confirmed, name);
        // A refusal shows exactly one message; an acceptance shows none.
        QCOMPARE(env.prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void modificationNeedsTheOperatorsPassword()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        onNextDialog<Tfmconedt>([](Tfmconedt &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("单据修改认证!"));
            auto *names = dialog.findChild<QComboBox *>(QStringLiteral("cmbname"));
            // The name list holds two operators.
            QCOMPARE(names->count(), 2);
            names->setCurrentText(QString::fromUtf8(ModifierName));
            // 4321 is not the manager's password.
            QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("Edit2")), QStringLiteral("4321"));
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        pos.click("spedit");
        QCOMPARE(env.prompter.texts(), QStringList{"密码有误，你无权修改单据"});
        // The refusal leaves the front desk open.
        QVERIFY(window.isVisible());
    }

    // A member's haircut paid in cash counts for him as service consumption, and the lookup at
    // the front desk recomputes exactly the figures checkout left.
    void tillPaymentThenLookUpKeepsTheFigures()
    {
        PosScreen screen;
        auto &[env, window, pos] = screen;
        // The lookup before the bill brings the figures up to date, so any later change comes from
        // the payment.
        pos.lookUp(QStringLiteral("0005"));
        pos.openMember(QStringLiteral("0005"));
        pos.addService(QStringLiteral("0101"));
        auto *payType = window.findChild<QComboBox *>(QStringLiteral("dbpaytype"));
        // Cash is chosen over the card, so the balance stays at 1000 while the 50 still counts as
        // service consumption.
        payType->setCurrentIndex(payType->findText(QStringLiteral("现金")));
        env.prompter.queue(PromptAnswer::Cancel);
        pos.pay(Settlement{});
        QVERIFY(window.currentBill()->isPaid());
        const MemberFigures paid = figures(env, "0005");
        KIRN_COMPARE_EXACT(paid.remainSum, 1000.0);
        KIRN_COMPARE_EXACT(paid.serverConsumeMoney, 50.0);
        KIRN_COMPARE_EXACT(paid.goodsConsumeMoney, 0.0);
        KIRN_COMPARE_EXACT(paid.consumeAllMoney, 50.0);
        QCOMPARE(paid.consumeCount, 1);
        pos.lookUp(QStringLiteral("0005"));
        // A second lookup recomputes the figures and must land on exactly what checkout left.
        QCOMPARE(figures(env, "0005"), paid);
    }

    // A walk-in customer has no card to pay from: his bill is not offered "卡付", a member's is.
    // A walk-in bill that holds "卡付" all the same (written so by an older desk) shows it, and 收款
    // says why it cannot be paid and opens no checkout dialog; the bill stays open.
    void walkInBillCannotPayFromACard()
    {
        TestEnvironment env;
        addShop(env);
        QString walkInId;
        {
            Tfmpos_tem window(env.context());
            window.show();
            PosDriver pos(window);
            pos.openMember(QStringLiteral("0002"));
            auto *payType = window.findChild<QComboBox *>(QStringLiteral("dbpaytype"));
            QVERIFY(payType->findText(QStringLiteral("卡付")) >= 0);
            pos.openWalkIn();
            walkInId = pos.currentBillId();
            QCOMPARE(payType->findText(QStringLiteral("卡付")), -1);
            QVERIFY(payType->findText(QStringLiteral("现金")) >= 0);
            pos.addService(QStringLiteral("0101"));
            window.close();
        }
        // Forces "卡付" onto the stored walk-in bill before a new window reads it.
        QVERIFY(env.exec("UPDATE Consume SET PayTypeName = '卡付' WHERE ConsumeID = ?", {walkInId}));
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        // The new window opens on that walk-in bill.
        QCOMPARE(pos.currentBillId(), walkInId);
        auto *payType = window.findChild<QComboBox *>(QStringLiteral("dbpaytype"));
        QCOMPARE(payType->currentText(), QStringLiteral("卡付"));
        env.prompter.clear();
        QString shown;
        // The timer is bound to guard, so its callback cannot run after guard is gone at the end
        // of the test.
        QObject guard;
        // If 收款 opened a modal dialog, the timer records its class and closes it so the test
        // cannot hang; an empty name means no dialog came up.
        QTimer::singleShot(300, &guard, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        pos.click("bntpay");
        QCOMPARE(shown, QString());
        QCOMPARE(env.prompter.texts(), QStringList{"散客不能用会员卡支付"});
        QVERIFY(!window.currentBill()->isPaid());
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume WHERE ConsumeID = ?", {walkInId}).toInt(), 0);
        QVERIFY(pos.enabled("bntpay"));
    }

    // The built-in administrator, who is no operator of the list, may authorise the change of a
    // paid bill with his own password; a wrong one is refused as for anyone.
    void modificationByTheAdministrator_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmed");
        // The built-in administrator signs in as "admin" and is confirmed under the name 超级用户.
        QTest::newRow("administrator") << "admin" << "8642" << "超级用户";
        QTest::newRow("administrator, wrong password") << "admin" << "8643" << "";
        // The administrator's password does not open an operator's name.
        QTest::newRow("administrator's password for an operator") << QString::fromUtf8(ModifierName) << "8642" << "";
        QTest::newRow("operator") << QString::fromUtf8(ModifierName) << QString::fromLatin1(ModifierPassword)
                                  << QString::fromUtf8(ModifierName);
    }
    void modificationByTheAdministrator()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmed);
        TestEnvironment env;
        addShop(env);
        QString error;
        QVERIFY2(AdministratorAccount(env.db()).setPassword(QStringLiteral("8642"), false, &error), qPrintable(error));
        onNextDialog<Tfmconedt>([&](Tfmconedt &dialog) {
            auto *names = dialog.findChild<QComboBox *>(QStringLiteral("cmbname"));
            // The name box must be editable, since "admin" is not among the listed operators.
            QVERIFY(names->isEditable());
            names->setEditText(name);
            QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("Edit2")), password);
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        const std::optional<QString> who = Tfmconedt::authorise(env.context());
        // value_or turns a refusal into an empty name, matching the rows with an empty
        // expectation.
        QCOMPARE(who.value_or(QString()), confirmed);
        QCOMPARE(env.prompter.texts(), confirmed.isEmpty() ? QStringList{"密码有误，你无权修改单据"} : QStringList());
    }
};

// QTEST_MAIN creates the application the windows need and runs every private slot in turn.
QTEST_MAIN(TestPosWindow)
#include "tst_poswindow.moc"
