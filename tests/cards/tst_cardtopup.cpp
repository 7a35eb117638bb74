/*
 * Exercises the top-up window Tfmadd_money1 and its correction dialog Tfm_modifycz end to end. It
 * covers finding a member, validating the typed figures, writing Card_AddReduce, Member, logrecord
 * and the DJBH counters, writing the member's card through the card layer, printing the receipt,
 * and correcting or deleting a top-up. Each test builds its own Desk, which owns a
 * TestEnvironment, an optional CardTestRig and the open window. A top-up needs a find before the
 * boxes are filled and sptadd is clicked, since only a successful find enables the add button and
 * each top-up disables it again. topUpFootprint folds every table and counter a top-up touches
 * into one string, so comparing it before and after tells whether anything was stored.
 */
#include "ExactMoney.h"
#include "CardTestRig.h"
#include "CardWindowFixture.h"
#include "TestEnvironment.h"
#include "WidgetLookup.h"

#include "app/UnsettledCardWrite.h"
#include "cardlayer/KeyFile.h"
#include "ui/DataGrid.h"
#include "windows/Tfm_modifycz.h"
#include "windows/Tfmadd_money1.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;
using namespace kirn::test::widgets;

namespace {

// Defaults describe an accepted top-up of 200 in cash with no reward or points; tests override
// single fields. amount and repeated must agree or the window refuses with the verification
// message.
struct TopUpInput
{
    QString amount = QStringLiteral("200");
    QString repeated = QStringLiteral("200");
    QString reward = QStringLiteral("0");
    QString points = QStringLiteral("0");
    QString memo = QStringLiteral("春节");
    QString payType = QStringLiteral("现金");
};


// Joins, with '/', the Card_AddReduce and logrecord row counts, each member's balance:debt:points,
// and the DJBH counters XFLSD and CZDBH. A stored top-up adds a Card_AddReduce row, so the string
// changes; a refusal must leave it identical.
QString topUpFootprint(TestEnvironment &env)
{
    return env.scalar("SELECT (SELECT count(*) FROM Card_AddReduce) || '/' || (SELECT count(*) FROM logrecord) || '/'"
                      " || (SELECT group_concat(MemberRemainSuM || ':' || owemoney || ':' || MemberCent) FROM Member)"
                      " || '/' || XFLSD || '/' || CZDBH FROM DJBH")
        .toString();
}

// Member 100001 with the given balance and debt, the top-up window open on him.
class Desk
{
public:
    // cardLayer decides whether a CardTestRig exists; without it the window runs with no card
    // work. The constructor waits until the window is active, so focus checks later see real
    // keyboard focus.
    explicit Desk(bool cardLayer, double balance = 500, double owed = 0)
    {
        QVERIFY(test::addCardTypes(env));
        QVERIFY(test::addMemberWithCard(env, "100001", "王芳", balance, owed));
        env.context().loggedInOperator().loginName = QStringLiteral("小李");
        if (cardLayer)
            rig = std::make_unique<CardTestRig>(env);
        window = std::make_unique<Tfmadd_money1>(env.context());
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The member's card, issued with `balance` on it, in the reader.
    bool insertMemberCard(float balance, const QString &name = QStringLiteral("c1"),
                          const QString &number = QStringLiteral("100001"))
    {
        CardIssue issue;
        issue.cardNumber = number;
        // The float is widened to double before conversion to Money; usable amount is set equal to
        // the balance.
        issue.balance = Money::fromYuan(double(balance));
        issue.usableAmount = issue.balance;
        issue.blankPsc = QStringLiteral("2B2B2B");
        return rig->insertIssuedCard(name, issue);
    }

    // The balance the card counts as holding, read through the card layer with the card put
    // back into the reader if it was pulled.
    std::optional<float> balanceOnCard(const QString &name = QStringLiteral("c1"))
    {
        QString error;
        // Puts the named card back only when the reader slot is empty; if that insert fails there
        // is no balance to report.
        if (rig->store().slot().card.isEmpty() && !rig->store().insert(name, &error))
            return std::nullopt;
        std::optional<float> balance;
        // The balance is read only when a card is present and the code check passes; endAccess
        // runs in every case.
        if (rig->layer().checkcard() && rig->layer().checkcardpwd())
            balance = rig->layer().readBalance();
        rig->layer().endAccess();
        return balance;
    }

    void find(const QString &card = QStringLiteral("100001"))
    {
        // BitBtn1 is the find button whose success enables sptadd and the amount box.
        box(*window, "Edit1")->setText(card);
        click(*window, "BitBtn1");
    }

    void enter(const TopUpInput &in)
    {
        box(*window, "sncmoney")->setText(in.amount);
        box(*window, "czjeyz")->setText(in.repeated);
        box(*window, "reward")->setText(in.reward);
        box(*window, "edtcent")->setText(in.points);
        box(*window, "dbmemo")->setText(in.memo);
        // findText returns -1 for an empty or unknown type, and index -1 clears the selection; the
        // no-payment-type row relies on that.
        combo(*window, "cmbpaytype")->setCurrentIndex(combo(*window, "cmbpaytype")->findText(in.payType));
    }

    // "确定", the boxes, "充值"; the receipt question answered with `receipt`.
    bool topUp(const TopUpInput &in = {}, PromptAnswer receipt = PromptAnswer::Cancel)
    {
        find();
        // Clearing after the find means prompter texts afterwards hold only the top-up's own
        // messages.
        env.prompter.clear();
        enter(in);
        const QString before = topUpFootprint(env);
        // The receipt question is answered from this queue; it has to be filled before the click
        // that asks.
        env.prompter.queue(receipt);
        click(*window, "sptadd");
        // Success is judged by the stored footprint, not by which messages appeared.
        return topUpFootprint(env) != before;
    }

    QString member(const QString &columns)
    {
        // columns is spliced into the SQL as written, so callers may pass concatenated expressions
        // such as "a || '|' || b".
        return env.scalar(QStringLiteral("SELECT %1 FROM Member WHERE MemberID = '100001'").arg(columns)).toString();
    }

    TestEnvironment env;
    std::unique_ptr<CardTestRig> rig;
    std::unique_ptr<Tfmadd_money1> window;
};

} // namespace

class TestCardTopUp : public QObject
{
    Q_OBJECT

private slots:
    void findOnlyAUsableCard_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("found");
        // The padded number is found; a lost card, an unknown number and a quoted string all get
        // one refusal message.
        QTest::newRow("card in use") << true << " 100001 " << true;
        QTest::newRow("card reported lost") << false << "100001" << false;
        QTest::newRow("unknown card") << true << "999" << false;
        QTest::newRow("quote is a value") << true << "1' OR '1'='1" << false;
    }
    void findOnlyAUsableCard()
    {
        QFETCH(bool, inUse);
        QFETCH(QString, card);
        QFETCH(bool, found);
        Desk desk(false);
        // Marks the only member lost before the find, so the find must refuse.
        if (!inUse)
            QVERIFY(desk.env.exec("UPDATE Member SET MemberUseState = 0"));
        QVERIFY(!button(*desk.window, "sptadd")->isEnabled());
        desk.find(card);
        QCOMPARE(button(*desk.window, "sptadd")->isEnabled(), found);
        QCOMPARE(box(*desk.window, "sncmoney")->isEnabled(), found);
        QCOMPARE(desk.window->memberGrid()->rowCountOfResult(), found ? 1 : 0);
        QCOMPARE(desk.env.prompter.texts(),
                 found ? QStringList() : QStringList{"密码不对，或者该卡号的会员卡是挂失状态，不能冲值！"});
        if (found) {
            // The state by its name and the money in the one money format.
            DataGrid *grid = desk.window->memberGrid();
            QCOMPARE(grid->displayText(0, grid->columnOf("MemberUseState")), QStringLiteral("正常"));
            const QString balance = grid->displayText(0, grid->columnOf("MemberRemainSuM"));
            // The balance has to start with the yuan sign and end with two decimals, so the '.'
            // sits three places from the end, as in ￥500.00.
            QVERIFY2(balance.startsWith(QStringLiteral("￥")) && balance.indexOf('.') == balance.size() - 3,
                     qPrintable(balance));
        }
    }

    void topUpCases_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("owed");
        // Rows with a non-negative card balance run with the card layer and that card in the
        // reader; -1 means no card layer at all.
        QTest::addColumn<double>("cardBalance");  // negative: card work off
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reward");
        QTest::addColumn<QString>("points");
        QTest::addColumn<double>("owedAfter");
        QTest::addColumn<double>("balanceAfter");
        QTest::addColumn<double>("cardAfter");
        QTest::addColumn<double>("settled");
        // Debt 300, top-up 200 and reward 50: 250 settles debt, 50 stays owed, and the balance
        // grows by both, 500 + 200 + 50 = 750. Debt 100 with 200: 100 settled, none owed, balance
        // 700.
        QTest::newRow("debt 300, 200 with 50 reward") << 500.0 << 300.0 << -1.0 << "200" << "50" << "0" << 50.0 << 750.0 << -1.0 << 250.0;
        QTest::newRow("debt 100, 200") << 500.0 << 100.0 << -1.0 << "200" << "" << "10" << 0.0 << 700.0 << -1.0 << 100.0;
        // With a card, card and account end on the same new balance, e.g. 120.5 + 100 + 20 =
        // 240.5.
        QTest::newRow("card 120.5, 100 with 20 reward") << 120.5 << 0.0 << 120.5 << "100" << "20" << "5" << 0.0 << 240.5 << 240.5 << 0.0;
        QTest::newRow("cents on card and account") << 0.1 << 0.0 << 0.1 << "0.2" << "0.1" << "0" << 0.0 << 0.4 << 0.4 << 0.0;
        // A card the books went ahead of (a bill reopened, a top-up deleted while the card was
        // elsewhere) takes the balance of record with the top-up.
        QTest::newRow("card behind the books catches up") << 500.0 << 0.0 << 380.0 << "100" << "20" << "0" << 0.0 << 620.0 << 620.0 << 0.0;
        // Books 500 with a card at 560 and a top-up of 100: card and books both end at 600, taking
        // the balance of record plus the top-up.
        QTest::newRow("card ahead of the books comes down to them") << 500.0 << 0.0 << 560.0 << "100" << "0" << "0" << 0.0 << 600.0 << 600.0 << 0.0;
    }
    // The Card_AddReduce row, the member's debt, balance and points, the card, the log entry.
    void topUpCases()
    {
        QFETCH(double, balance);
        QFETCH(double, owed);
        QFETCH(double, cardBalance);
        QFETCH(QString, amount);
        QFETCH(QString, reward);
        QFETCH(QString, points);
        QFETCH(double, owedAfter);
        QFETCH(double, balanceAfter);
        QFETCH(double, cardAfter);
        QFETCH(double, settled);
        Desk desk(cardBalance >= 0, balance, owed);
        if (cardBalance >= 0)
            QVERIFY(desk.insertMemberCard(float(cardBalance)));
        TopUpInput in;
        in.amount = in.repeated = amount;
        in.reward = reward;
        in.points = points;
        QVERIFY(desk.topUp(in));

        TestEnvironment &env = desk.env;
        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("收银提示"));
        QCOMPARE(env.prompter.messages.first().text, QStringLiteral("打印收款单据吗？"));
        // Fields are compared as one '|'-joined string; an empty points box is stored as Addcent
        // 0.
        QCOMPARE(env.scalar("SELECT Card_AddReduceID || '|' || Consumeid || '|' || ICID || '|' || Card_AddReduceDate || '|'"
                            " || Card_AddReduceOperateName || '|' || Addcent || '|' || Card_AddReduceMemo || '|' || paytype"
                            " FROM Card_AddReduce").toString(),
                 QStringLiteral("CZ00000001|ZD00000001|100001|2026-12-12|小李|%1|春节|现金").arg(points.isEmpty() ? "0" : points));
        KIRN_COMPARE_EXACT(env.scalar("SELECT Card_AddReduceMoney FROM Card_AddReduce").toDouble(), amount.toDouble());
        KIRN_COMPARE_EXACT(env.scalar("SELECT RewardMoney FROM Card_AddReduce").toDouble(), reward.toDouble());
        KIRN_COMPARE_EXACT(env.scalar("SELECT owemoney FROM Member").toDouble(), owedAfter);
        KIRN_COMPARE_EXACT(env.scalar("SELECT OweSettled FROM Card_AddReduce").toDouble(), settled);
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), balanceAfter);
        // Points rise from the seeded 50 by the typed points; an empty box converts to 0.
        QCOMPARE(env.scalar("SELECT MemberCent FROM Member").toInt(), 50 + points.toInt());
        QCOMPARE(env.scalar("SELECT logtype || '|' || logoperator || '|' || logmemo FROM logrecord").toString(),
                 QStringLiteral("卡充值|小李|卡号：100001充现金：") + amount);
        // The card is only checked on rows run with the card layer.
        if (cardAfter >= 0)
            QCOMPARE(desk.rig->contents("c1").balance, float(cardAfter));
        // The next top-up needs a new "确定".
        QVERIFY(!button(*desk.window, "sptadd")->isEnabled());
        // The top-up grid lists the one stored top-up.
        QCOMPARE(desk.window->topUpGrid()->rowCountOfResult(), 1);
        KIRN_VERIFY_BALANCES(env);
    }

    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // focus names the widget that must hold keyboard focus after the refusal.
        QTest::addColumn<QString>("focus");
        // An empty repeated amount gets the same message as a mismatched one.
        QTest::newRow("500 repeated as 400") << "repeated" << "400" << "充值金额验证不对" << "czjeyz";
        QTest::newRow("repeated amount empty") << "repeated" << "" << "充值金额验证不对" << "czjeyz";
        QTest::newRow("no payment type") << "payType" << "" << "支付方式不能为空" << "cmbpaytype";
        QTest::newRow("amount not a number") << "amount" << "5OO" << "充值金额“5OO”不是有效的金额，请重新输入" << "sncmoney";
        QTest::newRow("negative amount") << "amount" << "-500" << "充值金额不能为负数" << "sncmoney";
        // One yuan over the stated limit is refused before anything is written.
        QTest::newRow("amount beyond the card") << "amount" << "10000001" << "充值金额不能超过10000000元" << "sncmoney";
        QTest::newRow("reward not a number") << "reward" << "a" << "奖励金额“a”不是有效的金额，请重新输入" << "reward";
        QTest::newRow("points not whole") << "points" << "1.5" << "积分“1.5”不是有效的整数，请重新输入" << "edtcent";
    }
    // Nothing reaches the database, the counters or the card; the boxes keep what was typed.
    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Desk desk(true);
        QVERIFY(desk.insertMemberCard(500));
        // Snapshot of the whole card memory, compared after the refusal to show nothing was
        // written to the card.
        const QByteArray card = desk.rig->card("c1")->memory();
        TopUpInput in;
        in.amount = QStringLiteral("500");
        in.repeated = QStringLiteral("500");
        QHash<QString, QString *> fields{{"repeated", &in.repeated}, {"payType", &in.payType}, {"amount", &in.amount},
                                         {"reward", &in.reward},     {"points", &in.points}};
        // For amount rows the repeated box gets the same text, so the refusal comes from the
        // amount check rather than the mismatch check.
        if (field == "amount")
            in.repeated = typed;
        *fields.value(field) = typed;
        QVERIFY(!desk.topUp(in));
        // The queued receipt answer is never consumed by a refused top-up, so it is dropped here.
        desk.env.prompter.answers.clear();
        QCOMPARE(desk.env.prompter.texts(), QStringList{message});
        QCOMPARE(desk.rig->card("c1")->memory(), card);
        QCOMPARE(box(*desk.window, "sncmoney")->text(), in.amount);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        // The add button stays enabled, so a corrected retry needs no new find.
        QVERIFY(button(*desk.window, "sptadd")->isEnabled());
    }

    // A card reported lost after "确定" is refused at "充值".
    void lostMeanwhileRefused()
    {
        // The find succeeds while the card is in use; the state changes in the database only
        // afterwards, so the add click must check again.
        Desk desk(false);
        desk.find();
        QVERIFY(desk.env.exec("UPDATE Member SET MemberUseState = 0"));
        desk.env.prompter.clear();
        desk.enter({});
        const QString before = topUpFootprint(desk.env);
        click(*desk.window, "sptadd");
        QCOMPARE(desk.env.prompter.texts(), QStringList{"密码不对，或者该卡号的会员卡是挂失状态，不能冲值！"});
        QCOMPARE(topUpFootprint(desk.env), before);
    }

    // Showing a balance needs no code on this card: "读卡" presents none, so it never costs a try
    // of the card's error counter, even when the desk holds the wrong code.
    void readCardShowsNumberAndBalance_data()
    {
        QTest::addColumn<bool>("wrongCode");
        QTest::newRow("the shop's code") << false;
        QTest::newRow("a desk with the wrong code") << true;
    }
    void readCardShowsNumberAndBalance()
    {
        QFETCH(bool, wrongCode);
        Desk desk(true);
        QVERIFY(desk.insertMemberCard(120.5f));
        if (wrongCode) {
            QString error;
            // Replaces the key file with keys whose second code differs from the card's, reloads
            // them, and confirms the layer now holds that code.
            QVERIFY(QFile::remove(keyfile::path(desk.env.home())));
            QVERIFY2(keyfile::write(desk.env.home(), CardKeys{QStringLiteral("2B2B2B"), QStringLiteral("111111")}, &error),
                     qPrintable(error));
            desk.rig->layer().loadcardpwd();
            QCOMPARE(desk.rig->layer().keys().afterformatpwd, QStringLiteral("111111"));
        }
        const QByteArray before = desk.rig->card("c1")->memory();
        const int tries = desk.rig->card("c1")->errorCounter();
        // Clears recorded reader calls, so the checks below see only those made by the read
        // button.
        desk.rig->reader().calls().clear();
        QVERIFY(button(*desk.window, "sptdk")->isVisible());
        click(*desk.window, "sptdk");
        QCOMPARE(desk.env.prompter.texts(), QStringList());
        QCOMPARE(box(*desk.window, "Edit1")->text(), QStringLiteral("100001"));
        QCOMPARE(box(*desk.window, "icmoney")->text(), QStringLiteral("￥120.50"));
        QCOMPARE(desk.rig->reader().calls().last(), QStringLiteral("IC_Down"));
        QCOMPARE(desk.rig->reader().calls().filter(QStringLiteral("IC_CheckPass")), QStringList());
        // Unchanged memory and error counter show the read wrote nothing and used no try.
        QCOMPARE(desk.rig->card("c1")->memory(), before);
        QCOMPARE(int(desk.rig->card("c1")->errorCounter()), tries);
        if (wrongCode)
            return;

        // Without the card layer the read button and the card balance box are hidden; this is
        // checked once, on the first row.
        Desk off(false);
        QVERIFY(!button(*off.window, "sptdk")->isVisible());
        QVERIFY(!box(*off.window, "icmoney")->isVisible());
    }

    // The money goes only onto the member's own card, read within the top-up.
    void anotherMembersCardIsNotToppedUp()
    {
        // A second member's card sits in the reader while 100001 is topped up, so the card number
        // read during the top-up does not match.
        Desk desk(true);
        QVERIFY(test::addMemberWithCard(desk.env, "100002", "李娜", 80));
        QVERIFY(desk.insertMemberCard(80, "other", "100002"));
        const QString before = topUpFootprint(desk.env);
        QVERIFY(!desk.topUp());
        QCOMPARE(desk.env.prompter.texts(), QStringList{"IC卡上的卡号“100002”与会员卡号“100001”不符，没有写卡"});
        QCOMPARE(desk.rig->contents("other").balance, 80.0f);
        QCOMPARE(topUpFootprint(desk.env), before);
    }

    // For every n: either the top-up is stored and the card took exactly the money, or nothing
    // is stored, the card keeps its balance and the operator was told.
    void cardPulledOutAtEachStep()
    {
        // n is the number of reader operations before the card is pulled; each pass uses a fresh
        // Desk, and the loop ends at the first n where the top-up finishes with the card still in.
        for (int n = 0;; ++n) {
            Desk desk(true, 120.5);
            QVERIFY(desk.insertMemberCard(120.5f));
            desk.find();
            desk.enter({});
            const QString before = topUpFootprint(desk.env);
            desk.env.prompter.clear();
            desk.rig->reader().pullCardOutAfter(n);
            desk.env.prompter.queue(PromptAnswer::Cancel);
            click(*desk.window, "sptadd");
            const bool stored = topUpFootprint(desk.env) != before;
            const bool pulled = desk.rig->store().slot().card.isEmpty();
            const QString step = QStringLiteral("pulled after %1 operations: ").arg(n) + desk.env.prompter.texts().join('|');
            const QStringList told = desk.env.prompter.texts();
            // The armed pull-out did not fire, so it is cancelled before the balance is read.
            if (!pulled)
                desk.rig->cancelPullOut();
            const std::optional<float> card = desk.balanceOnCard();
            QVERIFY2(card, qPrintable(step));
            if (stored)
                QVERIFY2(*card == 320.5f, qPrintable(step));
            else
                QVERIFY2(*card == 120.5f && !told.isEmpty(), qPrintable(step));
            KIRN_VERIFY_BALANCES(desk.env);
            if (!stored) {
                // The operator repeats the top-up with the card back in the reader: the money
                // arrives once, on the card and in the database.
                QVERIFY2(desk.topUp(), qPrintable(step + " / retry: " + desk.env.prompter.texts().join('|')));
                QVERIFY2(desk.balanceOnCard() == std::optional<float>(320.5f), qPrintable(step));
                // Exactly one Card_AddReduce row after the retry shows the interrupted attempt
                // stored no second top-up.
                QCOMPARE(test::rowsOf(desk.env, "Card_AddReduce"), 1);
                KIRN_VERIFY_BALANCES(desk.env);
            }
            if (!pulled) {
                QVERIFY2(stored, qPrintable(step));
                // More than five operations are needed for a top-up, so at least the first six
                // values of n each saw a pull-out.
                QVERIFY(n > 5);
                break;
            }
        }
    }

    // A database that refuses the commit after the card took the money: the card is put back.
    void refusedCommitPutsTheCardBack()
    {
        Desk desk(true);
        QVERIFY(desk.insertMemberCard(120.5f));
        // The card has already taken the new balance when the commit fails, so the window must
        // write the old balance back: 120.5 on the card and an unchanged footprint.
        QVERIFY(desk.env.refuseCommitAfterInsert("Card_AddReduce"));
        const QString before = topUpFootprint(desk.env);
        QVERIFY(!desk.topUp());
        QCOMPARE(desk.env.prompter.messages.size(), 1);
        QVERIFY2(desk.env.prompter.lastText().startsWith(QStringLiteral("充值数据保存出错，本次充值没有完成，IC卡上的余额已经恢复原样。")),
                 qPrintable(desk.env.prompter.lastText()));
        QCOMPARE(desk.rig->contents("c1").balance, 120.5f);
        QCOMPARE(topUpFootprint(desk.env), before);
    }

    // OK to the receipt question brings the balance back to the sum of the movements before the
    // receipt shows it; Cancel leaves the balance as the top-up computed it.
    void receiptRecomputesTheBalance_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<double>("balance");
        // Seeded balance 500 against 480 in ICcard. OK rebuilds from the movements, 480 + 80 + 20
        // = 580; Cancel adds to the stored 500, giving 600.
        QTest::newRow("printed") << true << 580.0;
        QTest::newRow("not printed") << false << 600.0;
    }
    void receiptRecomputesTheBalance()
    {
        QFETCH(bool, print);
        QFETCH(double, balance);
        Desk desk(false);
        // An account that lost its agreement with its movements elsewhere: 500 against 480.
        QVERIFY(desk.env.exec("UPDATE ICcard SET ICUseMoney = 480"));
        TopUpInput in;
        in.amount = in.repeated = QStringLiteral("80");
        in.reward = QStringLiteral("20");
        QVERIFY(desk.topUp(in, print ? PromptAnswer::Ok : PromptAnswer::Cancel));
        KIRN_COMPARE_EXACT(desk.env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), balance);
        QCOMPARE(desk.env.pageOutput.pages.size(), print ? 1 : 0);
        if (print) {
            const QStringList texts = test::textsOf(desk.env.pageOutput.lastPage());
            // The page's first text is skipped; the rest show amount and reward, the 100.00 total,
            // and before and after balances taken from the recomputed 480 and 580.
            QCOMPARE(texts.mid(1), (QStringList{"日  期:2026-12-12", "消费号:CZ00000001顾客姓名:王芳", "服务类型  金额  奖励",
                                                "  充值   ￥80.00    ￥20.00", "－－－－－－－－－－－－－－－", " 本次冲值合计金额：￥100.00",
                                                "卡号：100001", "充值前余额：￥480.00", "充值后累额：￥580.00", "操作员：小李",
                                                "－－－－－－－－－－－－－－－", "预约电话:0571-88886666",
                                                "店铺地址:文一路1号", "欢迎光临"}));
            KIRN_VERIFY_BALANCES(desk.env);
        }
    }

    void reprintAndPrintFailure()
    {
        Desk desk(false);
        QVERIFY(desk.topUp({}, PromptAnswer::Ok));
        QCOMPARE(desk.env.pageOutput.pages.size(), 1);
        desk.env.prompter.clear();
        // SpeedButton4 reprints; the second page must repeat the first page's texts.
        click(*desk.window, "SpeedButton4");
        QCOMPARE(desk.env.pageOutput.pages.size(), 2);
        QCOMPARE(desk.env.pageOutput.pages.at(1).texts, desk.env.pageOutput.pages.at(0).texts);
        // Each reprint asks the receipt question again, and a failing page output adds an error
        // message after it.
        desk.env.pageOutput.failNext();
        click(*desk.window, "SpeedButton4");
        QCOMPARE(desk.env.prompter.texts(), (QStringList{"打印收款单据吗？", "打印收款单据吗？", "打印出错!"}));
    }

    // The corrected amount is a movement of the account: the balance follows it.
    void correction()
    {
        Desk desk(false);
        QVERIFY(desk.topUp());
        desk.env.prompter.clear();
        // SpeedButton1 opens the correction dialog; driveModal runs the second lambda against it
        // while it is open. An impossible date keeps the dialog open; the saved 150.25 replaces
        // 200, so the balance becomes 500 + 150.25 = 650.25.
        QVERIFY(test::driveModal<Tfm_modifycz>([&] { click(*desk.window, "SpeedButton1"); }, [&](Tfm_modifycz &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("修改充值单据"));
            QCOMPARE(box(d, "edtcardid")->text(), QStringLiteral("100001"));
            QCOMPARE(box(d, "edtid")->text(), QStringLiteral("CZ00000001"));
            QCOMPARE(box(d, "edtmoney")->text(), QStringLiteral("200.00"));
            QCOMPARE(box(d, "edtdate")->text(), QStringLiteral("2026-12-12"));
            box(d, "edtdate")->setText(QStringLiteral("2026-13-01"));
            click(d, "bntsave");
            QVERIFY(d.isVisible());
            box(d, "edtmoney")->setText(QStringLiteral("150.25"));
            box(d, "edtdate")->setText(QStringLiteral("2026-12-11"));
            combo(d, "cmbpaytype")->setCurrentIndex(combo(d, "cmbpaytype")->findText(QStringLiteral("银联")));
            click(d, "bntsave");
            QVERIFY(!d.isVisible());
        }));
        QCOMPARE(desk.env.prompter.texts(), QStringList{"充值日期不对，请按YYYY-MM-DD输入"});
        QCOMPARE(desk.env.scalar("SELECT Card_AddReduceMoney || '|' || paytype || '|' || Card_AddReduceDate FROM Card_AddReduce").toString(),
                 QStringLiteral("150.25|银联|2026-12-11"));
        KIRN_COMPARE_EXACT(desk.env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), 650.25);
        QCOMPARE(desk.env.scalar("SELECT logtype || '|' || logmemo FROM logrecord ORDER BY logid DESC").toString(),
                 QStringLiteral("修改卡充值|卡号：100001单据号：CZ00000001"));
        KIRN_VERIFY_BALANCES(desk.env);
    }

    // Deleting a top-up takes back everything it gave: the money off the balance, the points it
    // credited, and the debt it paid off back onto the debt.
    void deletionTakesBackWhatTheTopUpGave_data()
    {
        QTest::addColumn<double>("owed");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reward");
        QTest::addColumn<QString>("points");
        QTest::newRow("debt 300, 200 with 50 reward and 10 points") << 300.0 << "200" << "50" << "10";
        QTest::newRow("debt 100 paid off by 200") << 100.0 << "200" << "" << "0";
        QTest::newRow("no debt, 25 points") << 0.0 << "80.5" << "" << "25";
    }
    void deletionTakesBackWhatTheTopUpGave()
    {
        QFETCH(double, owed);
        QFETCH(QString, amount);
        QFETCH(QString, reward);
        QFETCH(QString, points);
        Desk desk(false, 500, owed);
        // Balance, debt and points as one string before the top-up; the deletion must restore it
        // exactly.
        const QString before = desk.member("MemberRemainSuM || '|' || owemoney || '|' || MemberCent");
        TopUpInput in;
        in.amount = in.repeated = amount;
        in.reward = reward;
        in.points = points;
        QVERIFY(desk.topUp(in));
        QVERIFY(desk.member("MemberRemainSuM || '|' || owemoney || '|' || MemberCent") != before);
        desk.env.prompter.clear();
        // SpeedButton3 deletes; with no answer queued the confirmation goes ahead, as the single
        // question and the empty table show.
        click(*desk.window, "SpeedButton3");
        QCOMPARE(desk.env.prompter.texts(), QStringList{"确定要删除本充值记录单吗?"});
        QCOMPARE(test::rowsOf(desk.env, "Card_AddReduce"), 0);
        QCOMPARE(desk.member("MemberRemainSuM || '|' || owemoney || '|' || MemberCent"), before);
        KIRN_VERIFY_BALANCES(desk.env);
    }

    // A corrected amount pays off the debt as the top-up of that amount would have: the
    // difference goes back onto the debt or off it. The typed points stay.
    void correctionSettlesTheDebtByTheDifference_data()
    {
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<double>("owedAfter");
        QTest::addColumn<double>("balanceAfter");
        // Debt 300, reward 50: corrected 100 plus reward 50 settles 150, leaving 150 owed and
        // balance 500 + 100 + 50 = 650. 400 plus 50 covers all 300, balance 950. 0 leaves only the
        // reward's 50 settled, 250 owed, balance 550.
        QTest::newRow("200 corrected to 100: 150 of the 300 stay owed") << "100" << 150.0 << 650.0;
        QTest::newRow("200 corrected to 400: the whole debt is paid") << "400" << 0.0 << 950.0;
        QTest::newRow("200 corrected to 0: 250 stay owed") << "0" << 250.0 << 550.0;
    }
    void correctionSettlesTheDebtByTheDifference()
    {
        QFETCH(QString, corrected);
        QFETCH(double, owedAfter);
        QFETCH(double, balanceAfter);
        Desk desk(false, 500, 300);
        TopUpInput in;
        in.reward = QStringLiteral("50");
        in.points = QStringLiteral("10");
        QVERIFY(desk.topUp(in));
        KIRN_COMPARE_EXACT(desk.member("owemoney").toDouble(), 50.0);
        QVERIFY(test::driveModal<Tfm_modifycz>([&] { click(*desk.window, "SpeedButton1"); }, [&](Tfm_modifycz &d) {
            box(d, "edtmoney")->setText(corrected);
            click(d, "bntsave");
        }));
        KIRN_COMPARE_EXACT(desk.member("owemoney").toDouble(), owedAfter);
        KIRN_COMPARE_EXACT(desk.member("MemberRemainSuM").toDouble(), balanceAfter);
        // Points stay at the seeded 50 plus the typed 10, whatever the corrected amount.
        QCOMPARE(desk.member("MemberCent").toInt(), 60);
        // OweSettled on the row is what the corrected top-up paid off, 300 minus what remains
        // owed.
        KIRN_COMPARE_EXACT(desk.env.scalar("SELECT OweSettled FROM Card_AddReduce").toDouble(), 300.0 - owedAfter);
        KIRN_VERIFY_BALANCES(desk.env);
        // Deleted afterwards, the debt is what it was before the top-up.
        desk.env.prompter.clear();
        click(*desk.window, "SpeedButton3");
        // The delete takes back the corrected top-up, so debt, balance and points return to the
        // seeded 300, 500 and 50.
        KIRN_COMPARE_EXACT(desk.member("owemoney").toDouble(), 300.0);
        KIRN_COMPARE_EXACT(desk.member("MemberRemainSuM").toDouble(), 500.0);
        QCOMPARE(desk.member("MemberCent").toInt(), 50);
    }

    // The member's card in the reader follows a deleted or corrected top-up inside the operation;
    // without it the operator is told, and the next top-up puts the balance of record on it.
    void cardFollowsADeletedOrCorrectedTopUp_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("cardIn");
        QTest::addColumn<double>("balanceAfter");
        // Card and books go from 500 to 700 with the top-up; deletion brings the books back to
        // 500, a correction to 80 makes them 580.
        QTest::newRow("deleted, card in the reader") << true << true << 500.0;
        QTest::newRow("deleted, card elsewhere") << true << false << 500.0;
        QTest::newRow("corrected to 80, card in the reader") << false << true << 580.0;
        QTest::newRow("corrected to 80, card elsewhere") << false << false << 580.0;
    }
    void cardFollowsADeletedOrCorrectedTopUp()
    {
        QFETCH(bool, deleted);
        QFETCH(bool, cardIn);
        QFETCH(double, balanceAfter);
        Desk desk(true, 500);
        QVERIFY(desk.insertMemberCard(500));
        TopUpInput in;
        in.points = QStringLiteral("10");
        QVERIFY(desk.topUp(in));
        QCOMPARE(desk.rig->contents("c1").balance, 700.0f);
        if (!cardIn)
            QVERIFY(desk.rig->store().remove());
        desk.env.prompter.clear();
        if (deleted) {
            click(*desk.window, "SpeedButton3");
        } else {
            QVERIFY(test::driveModal<Tfm_modifycz>([&] { click(*desk.window, "SpeedButton1"); }, [&](Tfm_modifycz &d) {
                box(d, "edtmoney")->setText(QStringLiteral("80"));
                click(d, "bntsave");
            }));
        }
        KIRN_COMPARE_EXACT(desk.member("MemberRemainSuM").toDouble(), balanceAfter);
        // No unsettled card write is left recorded in the home in any row.
        QVERIFY(!UnsettledCardWrite::leftBehind(desk.env.home()));
        const QString told = QStringLiteral("会员卡（卡号：100001）不在读卡器中，卡上的余额没有改写。\n"
                                            "卡上仍显示原来的余额，下次用此卡付款或充值时将改写为%1元。")
                                 .arg(balanceAfter, 0, 'f', 2);
        QStringList expected;
        if (deleted)
            expected << QStringLiteral("确定要删除本充值记录单吗?");
        if (!cardIn)
            expected << told;
        QCOMPARE(desk.env.prompter.texts(), expected);
        const cards::layout::CardContents card = desk.rig->contents("c1");
        QVERIFY(!card.changePending);
        // A card in the reader takes the balance of record; one elsewhere keeps the 700 from the
        // top-up.
        QCOMPARE(double(card.balance), cardIn ? balanceAfter : 700.0);
        if (cardIn)
            QCOMPARE(double(card.points), deleted ? 50.0 : 60.0);
        KIRN_VERIFY_BALANCES(desk.env);

        // The next top-up with the card brings it to the balance of record.
        QString error;
        if (!cardIn)
            QVERIFY2(desk.rig->store().insert(QStringLiteral("c1"), &error), qPrintable(error));
        QVERIFY(desk.topUp());
        // The next top-up writes balance of record plus 200 even onto a card left at 700, e.g. 580
        // + 200 = 780.
        QCOMPARE(double(desk.rig->contents("c1").balance), balanceAfter + 200);
        KIRN_VERIFY_BALANCES(desk.env);
    }

    // A deletion whose commit the database refuses after the card took the change: the books
    // keep the top-up, the operator is told that the card was written, and the next top-up puts
    // the balance of record back on the card.
    void refusedDeletionTellsWhatTheCardHolds()
    {
        Desk desk(true, 500);
        QVERIFY(desk.insertMemberCard(500));
        QVERIFY(desk.topUp());
        QCOMPARE(desk.rig->contents("c1").balance, 700.0f);
        const QString before = topUpFootprint(desk.env);
        // The DELETE commit is refused after the card has already been written back to 500.
        QVERIFY(desk.env.refuseCommitAfter(QStringLiteral("DELETE"), QStringLiteral("Card_AddReduce")));
        desk.env.prompter.clear();
        click(*desk.window, "SpeedButton3");
        const QStringList told = desk.env.prompter.texts();
        QCOMPARE(told.size(), 3);
        QCOMPARE(told[0], QStringLiteral("确定要删除本充值记录单吗?"));
        QVERIFY2(told[1].startsWith(QStringLiteral("删除充值单据出错，没有删除！")), qPrintable(told[1]));
        QCOMPARE(told[2], QStringLiteral("本次操作没有保存，但会员卡（卡号：100001）已经改写。\n"
                                         "卡上的余额将在下次用此卡付款或充值时改回系统中的余额。"));
        QCOMPARE(topUpFootprint(desk.env), before);
        // The books keep the top-up, 700, while the card now holds 500.
        KIRN_COMPARE_EXACT(desk.member("MemberRemainSuM").toDouble(), 700.0);
        QCOMPARE(desk.rig->contents("c1").balance, 500.0f);
        QVERIFY(!UnsettledCardWrite::leftBehind(desk.env.home()));
        KIRN_VERIFY_BALANCES(desk.env);

        QVERIFY(desk.env.allowWrites());
        QVERIFY(desk.topUp());
        // After writes are allowed again the next top-up puts 700 + 200 = 900 on the card, the
        // balance of record rather than what the card held.
        QCOMPARE(desk.rig->contents("c1").balance, 900.0f);
        KIRN_VERIFY_BALANCES(desk.env);
    }

    void deletion()
    {
        Desk desk(false);
        QVERIFY(desk.topUp());
        desk.env.prompter.clear();
        // Cancel to the confirmation keeps the row; the question has no caption and Cancel as its
        // default answer.
        desk.env.prompter.queue(PromptAnswer::Cancel);
        click(*desk.window, "SpeedButton3");
        QCOMPARE(desk.env.prompter.messages.size(), 1);
        QCOMPARE(desk.env.prompter.messages.first().caption, QString());
        QCOMPARE(desk.env.prompter.messages.first().text, QStringLiteral("确定要删除本充值记录单吗?"));
        QCOMPARE(desk.env.prompter.messages.first().defaultAnswer, PromptAnswer::Cancel);
        QCOMPARE(test::rowsOf(desk.env, "Card_AddReduce"), 1);

        // The second click, with no answer queued, deletes the row, logs it and returns the
        // balance to the seeded 500.
        click(*desk.window, "SpeedButton3");
        QCOMPARE(test::rowsOf(desk.env, "Card_AddReduce"), 0);
        QCOMPARE(desk.env.scalar("SELECT logtype || '|' || logmemo FROM logrecord ORDER BY logid DESC").toString(),
                 QStringLiteral("删除卡充值|卡号：100001充值单据：CZ00000001"));
        KIRN_COMPARE_EXACT(desk.env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), 500.0);
        QCOMPARE(desk.window->topUpGrid()->rowCountOfResult(), 0);
        KIRN_VERIFY_BALANCES(desk.env);
    }
};

QTEST_MAIN(TestCardTopUp)
#include "tst_cardtopup.moc"
