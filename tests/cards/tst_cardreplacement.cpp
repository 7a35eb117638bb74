/*
 * Drives the old-card-to-new-card window through its widgets, against a test database and, in most
 * tests, a simulated card reader. Counter sets up a member whose card sale, top-up and bill add up
 * to a balance of 582, then opens the window. pick chooses the member through the modal picker.
 * replace sets the move-records box, types the new number and presses the replace button, which
 * stays disabled until a pick succeeds. Each test then reads back the prompter's messages, the six
 * slots returned by numbers, the log table and the card memory. Together these show whether a
 * replacement changed every record and the card together, or changed nothing.
 */
#include "ExactMoney.h"
#include "CardTestRig.h"
#include "CardWindowFixture.h"
#include "TestEnvironment.h"
#include "WidgetLookup.h"

#include "Tfmbinfo_mb.h"
#include "ui/DataGrid.h"
#include "ui/recordwindow/FieldEditors.h"
#include "windows/Tfmhuanka.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::members::Tfmbinfo_mb;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;
using namespace kirn::test::widgets;

namespace {


// Where the old and the new number stand in every table the replacement renumbers.
QString numbers(TestEnvironment &env)
{
    // IFNULL turns an empty table into an empty group, so all six slash-separated slots always
    // appear. DISTINCT collapses several bills of one card into one entry, so a full renumbering
    // reads 200001:200001 followed by five slots of 200001.
    return env.scalar("SELECT IFNULL((SELECT group_concat(MemberID || ':' || MemberCardID) FROM Member WHERE MemberName = '王芳'), '')"
                      " || '/' || IFNULL((SELECT group_concat(DISTINCT CardID) FROM Consume), '')"
                      " || '/' || IFNULL((SELECT group_concat(DISTINCT MemberCardNo) FROM Consume), '')"
                      " || '/' || IFNULL((SELECT group_concat(ICID) FROM Card_AddReduce), '')"
                      " || '/' || IFNULL((SELECT group_concat(CardID) FROM CardSailer WHERE MemberName = '王芳'), '')"
                      " || '/' || IFNULL((SELECT group_concat(ICLicenseID) FROM ICcard WHERE ICcardSailPrice = 500), '')")
        .toString();
}

// Member 100001 (王芳): sold for 500, a top-up of 100 with 20 reward and a bill of 38, so his
// balance is 582; 60 points, 380 spent in all.
class Counter
{
public:
    // cardLayer adds the simulated reader. withMoney false sells the card for 0 with no top-up and
    // no bill, so the balance is 0. MemberRemainSuM is set to 620, which the movements do not
    // back; picking the member recomputes it to 582 (500 + 100 + 20 − 38).
    explicit Counter(bool cardLayer, bool withMoney = true)
    {
        QVERIFY(test::addCardTypes(env));
        QVERIFY(test::addMemberWithCard(env, "100001", "王芳", withMoney ? 500 : 0));
        if (withMoney) {
            QVERIFY(env.exec("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate, Card_AddReduceMoney,"
                             " RewardMoney) VALUES ('CZ00000001', '100001', '2026-02-01', 100, 20)"));
            QVERIFY(env.exec("UPDATE Member SET MemberRemainSuM = 620"));
            QVERIFY(test::addCardBill(env, "ZD00000001", "100001", 38));
        }
        QVERIFY(env.exec("UPDATE Member SET MemberCent = 60, MemberConsumeAllMoney = 380"));
        env.context().loggedInOperator().loginName = QStringLiteral("小李");
        // The rig exists before the window is constructed and shown.
        if (cardLayer)
            rig = std::make_unique<CardTestRig>(env);
        window = std::make_unique<Tfmhuanka>(env.context());
        window->show();
    }

    // "获取旧卡号" and the member picked in the picker.
    bool pick(const QString &card = QStringLiteral("100001"))
    {
        // The first callback opens the picker with the pick button. The second types the card
        // number into the filter, filters and confirms with BitBtn1, whereas BitBtn2 closes the
        // picker without a choice.
        return test::driveModal<Tfmbinfo_mb>([&] { click(*window, "bntpick"); }, [&](Tfmbinfo_mb &picker) {
            picker.findChild<QLineEdit *>("edtcardid")->setText(card);
            click(picker, "bntfilter");
            click(picker, "BitBtn1");
        });
    }

    void replace(const QString &newNumber, bool moveRecords = true)
    {
        // The ticked box also renumbers the old card's records; cleared, only the member and his
        // bills take the new number.
        window->findChild<QCheckBox *>("CheckBox1")->setChecked(moveRecords);
        box(*window, "DBEdit1")->setText(newNumber);
        click(*window, "bntchange");
    }

    // env is declared first, so it is destroyed last, after the window and the rig that were built
    // from its context.
    TestEnvironment env;
    std::unique_ptr<CardTestRig> rig;
    std::unique_ptr<Tfmhuanka> window;
};

} // namespace

class TestCardReplacement : public QObject
{
    Q_OBJECT

private slots:
    // "换卡" waits for a member picked in this window; the pick brings the balance back to the
    // sum of the movements and shows that.
    void pickEnablesReplacement()
    {
        Counter counter(false);
        TestEnvironment &env = counter.env;
        QCOMPARE(counter.window->windowTitle(), QStringLiteral("旧卡换新卡"));
        QVERIFY(counter.window->findChild<QCheckBox *>("CheckBox1")->isChecked());
        QVERIFY(!button(*counter.window, "bntchange")->isEnabled());
        // The new-number box is limited to 10 bytes as measured by GbkWidthValidator.
        const auto *width = qobject_cast<const GbkWidthValidator *>(box(*counter.window, "DBEdit1")->validator());
        QVERIFY(width);
        QCOMPARE(width->maxBytes(), 10);

        // Closed without a pick: nothing changes.
        QVERIFY(test::driveModal<Tfmbinfo_mb>([&] { click(*counter.window, "bntpick"); },
                                              [&](Tfmbinfo_mb &picker) { click(picker, "BitBtn2"); }));
        QVERIFY(!button(*counter.window, "bntchange")->isEnabled());
        QCOMPARE(box(*counter.window, "Edticid")->text(), QString());

        // A stored balance of 999 that no movement backs must give way to the recomputed 582 once
        // the member is picked.
        QVERIFY(env.exec("UPDATE Member SET MemberRemainSuM = 999"));
        QVERIFY(counter.pick());
        QCOMPARE(box(*counter.window, "Edticid")->text(), QStringLiteral("100001"));
        QCOMPARE(box(*counter.window, "edtname")->text(), QStringLiteral("王芳"));
        QCOMPARE(box(*counter.window, "edtmoney")->text(), QStringLiteral("￥582.00"));
        QVERIFY(box(*counter.window, "edtmoney")->isReadOnly());
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberRemainSuM FROM Member").toDouble(), 582.0);
        QVERIFY(button(*counter.window, "bntchange")->isEnabled());
        QCOMPARE(env.prompter.texts(), QStringList());
        KIRN_VERIFY_BALANCES(env);
    }

    // With the box ticked: the new card carries the account, the member and every record of
    // the old card carry the new number.
    void replacementMovesEveryRecord()
    {
        Counter counter(true);
        TestEnvironment &env = counter.env;
        // The blank card in the reader receives the account.
        QVERIFY(counter.rig->insertBlankCard("new"));
        QVERIFY(counter.pick());
        counter.replace(QStringLiteral("200001"));

        // No answer is queued, so the warning with OK and Cancel is followed by the success
        // message.
        QCOMPARE(env.prompter.texts(), (QStringList{"换卡后，老卡的所有消费将转到新卡中", "换卡成功完毕！"}));
        QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("换卡警告"));
        QCOMPARE(int(env.prompter.messages.first().kind), int(PromptKind::Warning));
        QCOMPARE(int(env.prompter.messages.first().buttons), int(PromptButtons::OkCancel));
        QCOMPARE(numbers(env), QStringLiteral("200001:200001/200001/200001/200001/200001/200001"));
        QCOMPARE(env.scalar("SELECT logtype || '|' || logoperator || '|' || logmemo FROM logrecord").toString(),
                 QStringLiteral("换卡|小李|旧卡：100001换新卡：200001"));
        // The card holds the recomputed balance of 582, the member's 380 spent as its usable
        // amount, and his 60 points.
        const cards::layout::CardContents card = counter.rig->contents("new");
        QVERIFY(card.issued);
        QCOMPARE(card.number, QStringLiteral("200001"));
        QCOMPARE(card.balance, 582.0f);
        QCOMPARE(card.usableAmount, 380.0f);
        QCOMPARE(card.points, 60.0f);
        // After a replacement the button stays disabled until another member is picked.
        QVERIFY(!button(*counter.window, "bntchange")->isEnabled());
        KIRN_VERIFY_BALANCES(env);
    }

    // With the box cleared the old card's records keep the old number: allowed for an account
    // without money, where no balance can be lost; "换卡" stays enabled and no success is shown.
    void replacementKeepingTheRecords()
    {
        // No money and no bills, so keeping the records under the old number is allowed; no reader
        // is used.
        Counter counter(false, false);
        TestEnvironment &env = counter.env;
        QVERIFY(counter.pick());
        counter.replace(QStringLiteral("200001"), false);
        QCOMPARE(env.prompter.texts(), QStringList{"换卡后，老卡的所有消费将转到新卡中"});
        QCOMPARE(env.scalar("SELECT MemberID || ':' || MemberCardID FROM Member").toString(), QStringLiteral("200001:200001"));
        // Only the member is renumbered; the sale record and the card stock keep the old number.
        QCOMPARE(env.scalar("SELECT CardID FROM CardSailer").toString(), QStringLiteral("100001"));
        QCOMPARE(env.scalar("SELECT ICLicenseID FROM ICcard").toString(), QStringLiteral("100001"));
        QCOMPARE(env.scalar("SELECT logmemo FROM logrecord").toString(), QStringLiteral("旧卡：100001换新卡：200001"));
        QVERIFY(button(*counter.window, "bntchange")->isEnabled());
        KIRN_VERIFY_BALANCES(env);
    }

    // The member's bills, paid or still open, are tied to him by his card number and follow him
    // to the new number whether or not the old card's records move, with the number of the card
    // that paid them: an open bill can still be paid, a paid one still reopened for him, and his
    // history stays his.
    void memberBillsFollowTheMember_data()
    {
        QTest::addColumn<bool>("moveRecords");
        QTest::addColumn<QString>("paidCard");
        QTest::newRow("records moved") << true << "200001";
        QTest::newRow("records kept") << false << "200001";
    }
    void memberBillsFollowTheMember()
    {
        QFETCH(bool, moveRecords);
        QFETCH(QString, paidCard);
        // moveRecords doubles as withMoney. The moved case has the top-up and the bill of 38. The
        // kept case has no money, so a paid bill of 0 is inserted below.
        Counter counter(false, moveRecords);
        TestEnvironment &env = counter.env;
        if (!moveRecords)
            QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, CardID, ConsumeName, ConsumeDate, ConsumeMoney, PayTypeName,"
                             " ConsumePayBoolean) VALUES ('ZD00000001', '100001', '王芳', '2026-02-01', 0, '卡付', 1)"));
        // Ties every existing bill to the member's card number, the field that must follow him.
        QVERIFY(env.exec("UPDATE Consume SET MemberCardNo = '100001'"));
        // An open bill with no paying card, only the member's number.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumeName, MemberCardNo, ConsumeDate, PayTypeName, ConsumePayBoolean)"
                         " VALUES ('ZD00000002', '王芳', '100001', '2026-12-12', '卡付', 0)"));
        QVERIFY(counter.pick());
        counter.replace(QStringLiteral("200001"), moveRecords);
        QCOMPARE(env.scalar("SELECT group_concat(bill, ',') FROM"
                            " (SELECT ConsumeID || ':' || MemberCardNo AS bill FROM Consume ORDER BY ConsumeID) b").toString(),
                 QStringLiteral("ZD00000001:200001,ZD00000002:200001"));
        // In both rows the paid bill's paying card also reads 200001.
        QCOMPARE(env.scalar("SELECT CardID FROM Consume WHERE ConsumeID = 'ZD00000001'").toString(), paidCard);
        KIRN_VERIFY_BALANCES(env);
    }

    // Without a balance, but with bills the old card paid: the bills go with the member, so the
    // sale and top-ups that paid for them must go along, or the new number's movements would
    // add up to a debt.
    void keepingTheRecordsRefusedWhileTheCardPaidBills()
    {
        Counter counter(false, false);
        TestEnvironment &env = counter.env;
        // A top-up of 38 spent on a bill of 38 leaves 0, so no balance is at stake, yet the
        // card-paid bill still forces the records to move.
        QVERIFY(env.exec("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate, Card_AddReduceMoney,"
                         " RewardMoney) VALUES ('CZ00000001', '100001', '2026-02-01', 38, 0)"));
        QVERIFY(env.exec("UPDATE Member SET MemberRemainSuM = 38"));
        QVERIFY(test::addCardBill(env, "ZD00000001", "100001", 38));
        KIRN_VERIFY_BALANCES(env);
        QVERIFY(counter.pick());
        const QString before = numbers(env);
        counter.replace(QStringLiteral("200001"), false);
        QCOMPARE(env.prompter.lastText(),
                 QStringLiteral("旧卡有卡付消费记录，换卡时必须把旧卡的消费记录更新为新卡的消费记录，否则余额会算错"));
        // A refusal leaves every slot and the log untouched.
        QCOMPARE(numbers(env), before);
        QCOMPARE(test::rowsOf(env, "logrecord"), 0);
        // Moving the records, the replacement goes through and every balance still adds up.
        env.prompter.clear();
        // The same window retries with the box ticked, without picking the member again.
        counter.replace(QStringLiteral("200001"), true);
        QCOMPARE(env.prompter.lastText(), QStringLiteral("换卡成功完毕！"));
        KIRN_VERIFY_BALANCES(env);
    }

    // A balance left under the old number would no longer count for the member.
    void keepingTheRecordsRefusedWhileMoneyIsOnTheCard()
    {
        Counter counter(true);
        TestEnvironment &env = counter.env;
        QVERIFY(counter.rig->insertBlankCard("new"));
        // A copy of the blank card's memory shows later whether any byte was written.
        const QByteArray blank = counter.rig->card("new")->memory();
        QVERIFY(counter.pick());
        const QString before = numbers(env);
        counter.replace(QStringLiteral("200001"), false);
        // The message quotes the recomputed balance of 582.
        QCOMPARE(env.prompter.lastText(),
                 QStringLiteral("旧卡还有余额582元，换卡时必须把旧卡的消费记录更新为新卡的消费记录，否则余额会丢失"));
        QCOMPARE(numbers(env), before);
        QCOMPARE(counter.rig->card("new")->memory(), blank);
        QCOMPARE(test::rowsOf(env, "logrecord"), 0);
    }

    void refusedBeforeTheCardIsTouched_data()
    {
        QTest::addColumn<QString>("newNumber");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("message");
        QTest::newRow("warning cancelled") << "200001" << false << "";
        // A number made only of blanks counts as no number.
        QTest::newRow("no new number") << "  " << true << "请输入新卡号";
        QTest::newRow("number in stock") << "300001" << true << "此卡已经被初始化，请重新输入卡号";
        QTest::newRow("number of another member") << "400001" << true << "此卡已经被初始化，请重新输入卡号";
        QTest::newRow("the old number") << "100001" << true << "此卡已经被初始化，请重新输入卡号";
        // Seven digits exceed the six the card can hold.
        QTest::newRow("number the card cannot hold") << "2000001" << true << "IC卡只能存放6位以内的卡号，卡号“2000001”太长";
    }
    void refusedBeforeTheCardIsTouched()
    {
        QFETCH(QString, newNumber);
        QFETCH(bool, confirmed);
        QFETCH(QString, message);
        Counter counter(true);
        TestEnvironment &env = counter.env;
        // 300001 is a card in stock and 400001 belongs to another member, so both numbers are
        // taken, as is the member's own 100001.
        QVERIFY(env.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICcardPrice, ICcardSailPrice, ICUseMoney, ICAddstock)"
                         " VALUES ('300001', '01', 100, 100, 100, 1)"));
        QVERIFY(test::addMemberWithCard(env, "400001", "李娜", 0));
        QVERIFY(counter.rig->insertBlankCard("new"));
        const QByteArray blank = counter.rig->card("new")->memory();
        QVERIFY(counter.pick());
        const QString before = numbers(env);
        // Clearing the reader's log after the pick lets any reader call made by a refused
        // replacement show up below.
        counter.rig->reader().calls().clear();
        if (!confirmed)
            env.prompter.queue(PromptAnswer::Cancel);
        counter.replace(newNumber);
        QStringList expected{"换卡后，老卡的所有消费将转到新卡中"};
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(env.prompter.texts(), expected);
        QCOMPARE(numbers(env), before);
        QCOMPARE(counter.rig->card("new")->memory(), blank);
        QCOMPARE(counter.rig->reader().calls(), QStringList());
        QCOMPARE(test::rowsOf(env, "logrecord"), 0);
        QVERIFY(button(*counter.window, "bntchange")->isEnabled());
    }

    void issuedCardRefused()
    {
        Counter counter(true);
        TestEnvironment &env = counter.env;
        CardIssue other;
        other.cardNumber = QStringLiteral("777");
        other.blankPsc = QStringLiteral("2B2B2B");
        // The reader holds a card already issued under 777 instead of a blank one.
        QVERIFY(counter.rig->insertIssuedCard("used", other));
        QVERIFY(counter.pick());
        const QString before = numbers(env);
        counter.replace(QStringLiteral("200001"));
        // Only the initialised-card message is required among the messages shown.
        QVERIFY2(env.prompter.texts().contains(QStringLiteral("卡已经初始化")), qPrintable(env.prompter.texts().join('|')));
        QCOMPARE(numbers(env), before);
        QCOMPARE(test::rowsOf(env, "logrecord"), 0);
        QCOMPARE(counter.rig->contents("used").number, QStringLiteral("777"));
        QVERIFY(button(*counter.window, "bntchange")->isEnabled());
    }

    // A database step that fails: "换卡出错", nothing renumbered, the card never touched.
    void failedDatabaseStepRenumbersNothing()
    {
        Counter counter(true);
        TestEnvironment &env = counter.env;
        QVERIFY(counter.rig->insertBlankCard("new"));
        const QByteArray blank = counter.rig->card("new")->memory();
        // Refuses updates of CardSailer's CardID. Since numbers must still match the starting
        // state afterwards, any table changed before that step has to be restored too.
        QVERIFY(env.refuseWrites("UPDATE OF CardID", "CardSailer"));
        QVERIFY(counter.pick());
        const QString before = numbers(env);
        counter.replace(QStringLiteral("200001"));
        // Exactly two messages: the warning and the error.
        QCOMPARE(env.prompter.messages.size(), 2);
        QVERIFY(env.prompter.lastText().startsWith(QStringLiteral("换卡出错")));
        QCOMPARE(numbers(env), before);
        QCOMPARE(test::rowsOf(env, "logrecord"), 0);
        QCOMPARE(counter.rig->card("new")->memory(), blank);
        KIRN_VERIFY_BALANCES(env);
    }

    // For every n: either the member and his records carry the new number and the new card the
    // account (or, pulled before the first write, nothing), or nothing is renumbered.
    void cardPulledOutAtEachStep()
    {
        // n has no upper bound. The loop ends only once n outgrows the reader operations a
        // replacement makes, or when a failing QVERIFY returns from the test.
        for (int n = 0;; ++n) {
            // A fresh Counter each round, so every n starts from the same database and the same
            // blank card.
            Counter counter(true);
            TestEnvironment &env = counter.env;
            QVERIFY(counter.rig->insertBlankCard("new"));
            const QByteArray blank = counter.rig->card("new")->memory();
            QVERIFY(counter.pick());
            const QString before = numbers(env);
            env.prompter.clear();
            // The simulated card leaves the reader after n reader operations, so each round cuts
            // the replacement off at a later step.
            counter.rig->reader().pullCardOutAfter(n);
            counter.replace(QStringLiteral("200001"));
            const bool replaced = numbers(env) != before;
            // An empty slot means the pull really happened in this round.
            const bool pulled = counter.rig->store().slot().card.isEmpty();
            const QString step = QStringLiteral("pulled after %1 operations: ").arg(n) + env.prompter.texts().join('|');
            const cards::layout::CardContents card = counter.rig->contents("new");
            if (replaced) {
                QVERIFY2(numbers(env) == QStringLiteral("200001:200001/200001/200001/200001/200001/200001"), qPrintable(step));
                // Renumbered with the card pulled before its first write leaves the card blank;
                // once written, it must carry the new number and 582.
                QVERIFY2(card.issued ? card.number == "200001" && card.balance == 582.0f
                                     : counter.rig->card("new")->memory() == blank,
                         qPrintable(step));
            } else {
                // Not renumbered: no log row, and an error message after the warning.
                QVERIFY2(test::rowsOf(env, "logrecord") == 0 && env.prompter.texts().size() > 1, qPrintable(step));
                // With the card back in the reader the same replacement goes through.
                QString error;
                counter.rig->cancelPullOut();
                // Only a card that was actually pulled has to be put back into the slot.
                QVERIFY2(!pulled || counter.rig->store().insert(QStringLiteral("new"), &error), qPrintable(error));
                env.prompter.clear();
                // Pick again only when the failed attempt left the button disabled.
                if (!counter.window->findChild<QPushButton *>("bntchange")->isEnabled())
                    QVERIFY(counter.pick());
                counter.replace(QStringLiteral("200001"));
                QVERIFY2(numbers(env) == QStringLiteral("200001:200001/200001/200001/200001/200001/200001"),
                         qPrintable(step + " / retry: " + env.prompter.texts().join('|')));
                const cards::layout::CardContents again = counter.rig->contents("new");
                QVERIFY2(again.issued && again.number == "200001" && again.settledValues().balance == 582.0f, qPrintable(step));
            }
            KIRN_VERIFY_BALANCES(env);
            // When n exceeds the operations a replacement needs, the card stays in and the
            // replacement must simply succeed.
            if (!pulled) {
                QVERIFY2(replaced && card.issued, qPrintable(step));
                // n above 10 shows that more than ten interruption points were covered before the
                // loop ended.
                QVERIFY(n > 10);
                break;
            }
        }
    }
};

QTEST_MAIN(TestCardReplacement)
#include "tst_cardreplacement.moc"
