/*
 * Drives CardLayer through a CardTestRig that logs every reader command as text and keeps each
 * simulated card's memory, while TestEnvironment's prompter collects the messages the operator
 * would see. Each case builds a fresh environment and rig, inserts a blank or issued card, usually
 * clears the log, and runs an issue, payment, top-up, rewrite, read or inspect. It then compares
 * the exact command log, the prompter texts and the card's raw memory or decoded contents.
 * Data-driven cases arm pullCardOutAfter(n) so the card leaves before the n-th card command,
 * proving that an interrupted write leaves the card fully old or fully new and that a retry then
 * succeeds. Security-code tries are counted on the simulated card to show that no operation uses
 * one up unless the operator agrees.
 */
#include "CardTestRig.h"
#include "ExactMoney.h"
#include "TestEnvironment.h"
#include "cardlayer/CardLayout.h"

#include <QtTest>
#include <limits>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;
using kirn::test::yuan;

namespace {

// Code that a fresh card is created with here (see the SimulatedCard::blank call below) and that
// sale() offers as the blank code. Issue logs expect it in the first IC_CheckPass_4442hex.
const QString Blank = QStringLiteral("2B2B2B");
// Code that an issued card answers to after the layer's IC_ChangePass_4442hex. Tests use it where
// a card must already carry the system code.
const QString System = QStringLiteral("7C5E19");

// Default issue used by most cases. Balance 300, usable amount 280 and 30 points read back as the
// floats 300, 280 and 30, which the comparisons below rely on. Callers vary only the number or
// change fields on the returned copy.
CardIssue sale(const QString &number = QStringLiteral("A12345"))
{
    CardIssue issue;
    issue.cardNumber = number;
    issue.balance = yuan(300);
    issue.usableAmount = yuan(280);
    issue.points = 30;
    issue.blankPsc = Blank;
    return issue;
}

} // namespace

// Each private slot is one QtTest case. A slot with a _data twin runs once per row the twin adds,
// and reads its columns with QFETCH by the same names and types.
class TestCardLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void issueWritesEveryFieldInOrder();
    void cardNumberReadsBack_data();
    void cardNumberReadsBack();
    void issuedCardIsRefusedUntouched();
    void wrongBlankPscRefusedAfterTheShopsCode();
    void wrongPscsNeverLockTheCardUnasked();
    void lockedCardReportedAsLocked_data();
    void lockedCardReportedAsLocked();
    void halfIssuedCardIsFinishedWithTheShopsCode();
    void unfitCardNumberRefusedBeforeTouchingTheCard_data();
    void unfitCardNumberRefusedBeforeTouchingTheCard();
    void cardPulledOutMidIssue_data();
    void cardPulledOutMidIssue();
    void paycardCountsPaymentsAndReplacesPoints();
    void paycardNeedsTheSystemPsc_data();
    void paycardNeedsTheSystemPsc();
    void cardPulledOutMidPayment_data();
    void cardPulledOutMidPayment();
    void topupRaisesTheBalanceOnTheCard();
    void checkcardReportsTheReader_data();
    void checkcardReportsTheReader();
    void readCardNumberEndsTheAccess();
    void cardLayerOffTouchesNothing();
    void pulledCardThenRetried_data();
    void pulledCardThenRetried();
    void abandonedPaymentIsUndoneByTheNextWrite();
    void damagedCardReportedAndRewritten();
    void insaneAmountsRefusedBeforeAnyWrite_data();
    void insaneAmountsRefusedBeforeAnyWrite();
    void unfitIssueSettingsRefusedBeforeTouchingTheCard_data();
    void unfitIssueSettingsRefusedBeforeTouchingTheCard();
    void unloadedKeysAreNeverPresented();
    void blankCardCostsNoTryAtPayment();
    void writesRefuseAnotherCard_data();
    void writesRefuseAnotherCard();
    void inspectTellsWhatTheCardHolds();
};

// The same cases run over the simulated reader and, with KIRN_TEST_READER=PCSC, over the
// PC/SC reader on a virtual reader (see CardTestRig).
void TestCardLayer::initTestCase()
{
    // An empty reason means the chosen reader can be driven. A QSKIP in initTestCase skips every
    // case of the class rather than failing them.
    if (const QString missing = CardTestRig::unavailableReason(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("the PC/SC card reader cannot be tested here: ") + missing));
}

// Pins the full command sequence of a successful issue after checkcard, then checks the decoded
// fields, the raw bytes and that the card now accepts the new code.
void TestCardLayer::issueWritesEveryFieldInOrder()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    // Clearing here keeps the card setup out of the log, so the expected list starts with the two
    // commands of checkcard itself.
    rig.calls().clear();

    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Written);

    QCOMPARE(env.prompter.texts(), QStringList());
    // The account first, then the code change and the issued mark, so that a card pulled
    // half-way is still blank; the error counter is read before the code is presented.
    const QStringList expected{
        "IC_Status", "IC_InitType 16",
        "IC_Read 32 49", "IC_Down", "IC_Status", "IC_InitType 16",
        "IC_ReadCount_4442", "IC_CheckPass_4442hex 2B2B2B",
        "IC_Write 32 6", "IC_Write 38 2", "pause 10",
        "IC_Write_Float 42 0", "pause 10",
        "IC_Write_Float 48 300", "pause 10",
        "IC_Write_Float 52 280", "pause 10",
        "IC_Write_Float 56 0", "pause 10",
        "IC_Write_Float 60 30",
        "IC_Read 32 49", "IC_ChangePass_4442hex 7C5E19", "pause 10",
        "IC_Write 47 1", "IC_Down"};
    // The full list also fixes the field addresses. The number is 6 bytes at 32 and the shop 2
    // bytes at 38, followed by floats at 42 (payments), 48 (balance), 52 (usable amount), 56
    // (spending) and 60 (points), and the issued mark at 47. The pause entries are not card
    // commands: without them, the issue's part of this log has the 17 commands numbered in
    // cardPulledOutMidIssue_data.
    QCOMPARE(rig.calls(), expected);

    const layout::CardContents c = rig.contents(QStringLiteral("c1"));
    QVERIFY(c.issued);
    QCOMPARE(c.number, QStringLiteral("A12345"));
    QCOMPARE(c.shop, QStringLiteral("01"));
    QCOMPARE(c.payments, 0.0f);
    QCOMPARE(c.balance, 300.0f);
    QCOMPARE(c.usableAmount, 280.0f);
    QCOMPARE(c.spending, 0.0f);
    QCOMPARE(c.points, 30.0f);
    // Bytes 46 and everything below 32 stay as delivered; 38 holds the shop number unterminated.
    const QByteArray memory = rig.card(QStringLiteral("c1"))->memory();
    // Nothing below the account area is written: the first 32 bytes equal those of a fresh blank
    // card made with the same code.
    QCOMPARE(memory.left(32), SimulatedCard::blank(*psc::toBytes(Blank)).memory().left(32));
    QCOMPARE(quint8(memory.at(46)), quint8(0xFF));
    QCOMPARE(memory.mid(38, 4), QByteArray("01\xFF\xFF"));
    QCOMPARE(memory.mid(48, 4), QByteArray::fromHex("00009643"));   // 300.0f little-endian

    // The card now answers to the system code, and the layer reads its number back.
    QCOMPARE(rig.device().IC_CheckPass_4442hex(rig.layer().handle(), System), qint16(0));
    rig.device().IC_Down(rig.layer().handle());
    QCOMPARE(rig.layer().readCardNumber(), std::optional<QString>(QStringLiteral("A12345")));
}

void TestCardLayer::cardNumberReadsBack_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("field");
    // A number shorter than the six-byte field is followed by zero bytes: "7" becomes 7 and five
    // zeros. Six characters fill the field with no terminator.
    QTest::newRow("one character") << "7" << QByteArray("7\0\0\0\0\0", 6);
    QTest::newRow("four characters") << "0815" << QByteArray("0815\0\0", 6);
    QTest::newRow("six characters") << "K00042" << QByteArray("K00042");
}

void TestCardLayer::cardNumberReadsBack()
{
    QFETCH(QString, number);
    QFETCH(QByteArray, field);
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale(number)));

    // layout::CardNumber is the field's offset. The raw six bytes are checked first, then the
    // number is read back through readcardno after a checkcard.
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory().mid(layout::CardNumber, 6), field);
    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().readcardno(), number);
}

// Issuing onto an already issued card must stop before any code is offered or any byte is written;
// the prompter text is its only effect.
void TestCardLayer::issuedCardIsRefusedUntouched()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    rig.calls().clear();

    QVERIFY(rig.layer().checkcard());
    CardIssue again = sale(QStringLiteral("B999"));
    again.blankPsc = System;   // even with the card's right code
    QCOMPARE(rig.layer().issuecard(again), IssueOutcome::Failed);

    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("卡已经初始化")});
    QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("软件提示"));
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
    // With no Pass and no Write entries in the log, the refusal rests on reading the issued mark
    // alone.
    QCOMPARE(rig.calls().filter(QStringLiteral("Pass")), QStringList());
    QCOMPARE(rig.calls().filter(QStringLiteral("Write")), QStringList());
}

void TestCardLayer::wrongBlankPscRefusedAfterTheShopsCode()
{
    TestEnvironment env;
    CardTestRig rig(env);
    // The card is created with a code that matches neither Blank nor System, so both attempts fail
    // and each costs a try.
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1"), QStringLiteral("123456")));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    rig.calls().clear();

    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Failed);

    // The blank code, then the shop's code once (a card pulled after its code was changed).
    QCOMPARE(rig.calls().filter(QStringLiteral("Pass")),
             (QStringList{"IC_CheckPass_4442hex 2B2B2B", "IC_CheckPass_4442hex 7C5E19"}));
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("检验用户密码出错！")});
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
    // Starting from three tries, the two failed comparisons shown in the log leave one.
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 1);
    QCOMPARE(rig.calls().filter(QStringLiteral("Write")), QStringList());
    QCOMPARE(rig.calls().last(), QStringLiteral("IC_Down"));

    // The next issue does not risk the last try unless the operator says so.
    env.prompter.clear();
    // The queued No answers the Yes/No question shown when only one try is left. Answering No ends
    // the issue before any comparison, so the count stays at 1.
    env.prompter.queue(PromptAnswer::No);
    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Failed);
    QCOMPARE(env.prompter.messages.size(), 1);
    QCOMPARE(env.prompter.messages.first().buttons, PromptButtons::YesNo);
    QVERIFY(env.prompter.lastText().contains(QStringLiteral("最后一次")));
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 1);
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
}

void TestCardLayer::wrongPscsNeverLockTheCardUnasked()
{
    TestEnvironment env;
    CardTestRig rig(env);
    // A card issued by an installation with another code: every payment presents the wrong one.
    env.context().configuration().icpwd = QStringLiteral("ABCDEF");
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();

    // Each refused payment costs one try: the count goes from 3 to 2 on the first pass and to 1 on
    // the second, each time with the wrong-code message.
    for (int tries = 2; tries >= 1; --tries) {
        QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(100), yuan(10), 5));
        QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), tries);
        QCOMPARE(env.prompter.lastText(), QStringLiteral("检验用户密码出错！"));
    }
    // With one try left the code is presented only when the operator agrees.
    env.prompter.clear();
    env.prompter.queue(PromptAnswer::No);
    rig.calls().clear();
    QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(100), yuan(10), 5));
    // With one try left and No queued, no CheckPass is sent at all. A top-up is then refused the
    // same way, still leaving one try.
    QCOMPARE(rig.calls().filter(QStringLiteral("CheckPass")), QStringList());
    QCOMPARE(env.prompter.messages.size(), 1);
    QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("系统提示"));
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 1);
    env.prompter.queue(PromptAnswer::No);
    QVERIFY(!rig.layer().topupcard(QStringLiteral("A12345"), yuan(10)));
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 1);

    // Told to go on with the wrong code, the card locks; from then on it is reported as locked
    // and no code is presented any more.
    env.prompter.clear();
    env.prompter.queue(PromptAnswer::Yes);
    // The queued Yes lets the layer present the wrong code with the last try, which locks the
    // card.
    QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(100), yuan(10), 5));
    QVERIFY(rig.card(QStringLiteral("c1"))->locked());
    env.prompter.clear();
    rig.calls().clear();
    // Once the card is locked, it is reported as locked before any code is offered, and its memory
    // stays as it was at insertion.
    QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(100), yuan(10), 5));
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("IC卡已锁死，不能再使用")});
    QCOMPARE(rig.calls().filter(QStringLiteral("CheckPass")), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
}

void TestCardLayer::lockedCardReportedAsLocked_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("issue") << "issue";
    QTest::newRow("payment") << "payment";
    QTest::newRow("top-up") << "top-up";
    QTest::newRow("rewrite") << "rewrite";
}

void TestCardLayer::lockedCardReportedAsLocked()
{
    QFETCH(QString, operation);
    TestEnvironment env;
    CardTestRig rig(env);
    // An issue needs a blank card; payment, top-up and rewrite need an issued one.
    QVERIFY(operation == QLatin1String("issue") ? rig.insertBlankCard(QStringLiteral("c1"))
                                                : rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    // card is a value copy. Three comparisons with a wrong code use up its tries and lock it, and
    // store().save puts the locked copy back under c1 so the layer sees it.
    auto card = *rig.card(QStringLiteral("c1"));
    for (int i = 0; i < 3; ++i)
        card.comparePsc(QByteArray::fromHex("000000"));
    QVERIFY(card.locked());
    QVERIFY(rig.store().save(QStringLiteral("c1"), card));
    rig.calls().clear();

    if (operation == QLatin1String("issue")) {
        QVERIFY(rig.layer().checkcard());
        QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Failed);
    } else if (operation == QLatin1String("payment")) {
        QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(100), yuan(10), 5));
    } else if (operation == QLatin1String("top-up")) {
        QVERIFY(!rig.layer().topupcard(QStringLiteral("A12345"), yuan(10)));
    } else {
        // The braces give number, balance, usable amount, payments, spending and points, in the
        // order damagedCardReportedAndRewritten's comparison confirms.
        QVERIFY(!rig.layer().rewritecard({QStringLiteral("A12345"), yuan(300), yuan(280), 0, yuan(0), 30}));
    }
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("IC卡已锁死，不能再使用")});
    // The lock is detected without presenting a code, and even the refusal ends with IC_Down.
    QCOMPARE(rig.calls().filter(QStringLiteral("Pass")), QStringList());
    QCOMPARE(rig.calls().last(), QStringLiteral("IC_Down"));
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), card.memory());
}

void TestCardLayer::halfIssuedCardIsFinishedWithTheShopsCode()
{
    // What an interrupted issue left before the account was written first: the code already
    // changed to the shop's, nothing else on the card.
    TestEnvironment env;
    CardTestRig rig(env);
    // The card is blank but already answers to System, as an issue pulled right after its code
    // change would leave it.
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1"), System));
    rig.calls().clear();

    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Written);
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(rig.calls().filter(QStringLiteral("Pass")),
             (QStringList{"IC_CheckPass_4442hex 2B2B2B", "IC_CheckPass_4442hex 7C5E19"}));
    // Blank is offered first and fails, then System succeeds. The assertion requires the count to
    // be back at 3 after that successful comparison.
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 3);
    const layout::CardContents c = rig.contents(QStringLiteral("c1"));
    QVERIFY(c.issued);
    QCOMPARE(c.balance, 300.0f);
    QCOMPARE(c.points, 30.0f);
    // A following payment (balance 250, 50 spent, 35 points) succeeds, so the half-issued card was
    // completed into a usable one.
    QVERIFY(rig.layer().paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35));
}

void TestCardLayer::unfitCardNumberRefusedBeforeTouchingTheCard_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("seven characters") << "1234567" << "IC卡只能存放6位以内的卡号，卡号“1234567”太长";
    QTest::newRow("ten characters") << "0000000001" << "IC卡只能存放6位以内的卡号，卡号“0000000001”太长";
    QTest::newRow("chinese") << "会员1" << "IC卡卡号只能由字母、数字或符号组成，卡号“会员1”不能写入IC卡";
    QTest::newRow("blank inside") << "12 34" << "IC卡卡号只能由字母、数字或符号组成，卡号“12 34”不能写入IC卡";
    QTest::newRow("empty") << "" << "卡号不能为空";
}

void TestCardLayer::unfitCardNumberRefusedBeforeTouchingTheCard()
{
    QFETCH(QString, number);
    QFETCH(QString, message);
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    const auto before = rig.card(QStringLiteral("c1"));
    rig.calls().clear();

    // cardNumberProblem is static, so it can be checked without a card. Its text must equal the
    // one issuecard shows.
    QCOMPARE(CardLayer::cardNumberProblem(number), message);
    // issuecard runs without a checkcard and still makes no reader call, so the number is judged
    // before the card is touched. The empty number gets its own message, not the length or
    // character one.
    QCOMPARE(rig.layer().issuecard(sale(number)), IssueOutcome::Failed);
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(rig.calls(), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before->memory());
}

void TestCardLayer::cardPulledOutMidIssue_data()
{
    // Card operations of an issue after the caller's checkcard: 0 read of the account, 1
    // IC_Down, 2 IC_Status, 3 IC_InitType, 4 error counter, 5 blank code, 6 number, 7 shop,
    // 8 payments, 9 balance, 10 usable amount, 11 spending, 12 points, 13 read back, 14 code
    // change, 15 issued flag, 16 IC_Down.
    QTest::addColumn<int>("pulledBefore");
    QTest::addColumn<IssueOutcome>("outcome");
    QTest::addColumn<QString>("message");
    const QString writeFailed = QStringLiteral("写卡出错！IC卡上的资料没有写完整，请检查IC卡是否插好");
    const QString readFailed = QStringLiteral("读卡出错！请检查IC卡是否插好");
    // Only some indexes have rows. A pull before the second IC_Status (2) is reported as no card
    // with Skipped. Every later pull gives Failed with a read message or a field-specific write
    // message.
    QTest::newRow("account read") << 0 << IssueOutcome::Failed << readFailed;
    QTest::newRow("second check") << 2 << IssueOutcome::Skipped << "没有检测到IC卡，请插卡卡！";
    QTest::newRow("error counter") << 4 << IssueOutcome::Failed << readFailed;
    QTest::newRow("number") << 6 << IssueOutcome::Failed << "写卡号出错";
    QTest::newRow("shop") << 7 << IssueOutcome::Failed << writeFailed;
    QTest::newRow("balance") << 9 << IssueOutcome::Failed << "写金额出错";
    QTest::newRow("usable amount") << 10 << IssueOutcome::Failed << writeFailed;
    QTest::newRow("points") << 12 << IssueOutcome::Failed << writeFailed;
    QTest::newRow("read back") << 13 << IssueOutcome::Failed << readFailed;
    QTest::newRow("code change") << 14 << IssueOutcome::Failed << "初始化IC卡出错";
    QTest::newRow("issued flag") << 15 << IssueOutcome::Failed << writeFailed;
}

void TestCardLayer::cardPulledOutMidIssue()
{
    QFETCH(int, pulledBefore);
    QFETCH(IssueOutcome, outcome);
    QFETCH(QString, message);
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    QVERIFY(rig.layer().checkcard());

    // The pull is armed after checkcard, so index 0 is the issue's own first read of the account.
    rig.pullCardOutAfter(pulledBefore);
    QCOMPARE(rig.layer().issuecard(sale()), outcome);
    QCOMPARE(env.prompter.lastText(), message);
    QCOMPARE(env.prompter.messages.size(), 1);
    // An empty slot afterwards shows the pull really happened in every row, and exactly one
    // message was shown.
    QVERIFY(rig.store().slot().card.isEmpty());
}

void TestCardLayer::paycardCountsPaymentsAndReplacesPoints()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    rig.calls().clear();

    // First payment: new balance 250, 50 spent and 35 points, so payments go from 0 to 1. The log
    // shows 16 bytes of old values written at 65 and the change mark at 64 before the field
    // writes. The usable amount at 52 is never written. After the read-back, 64 is written again
    // to close the record.
    QVERIFY(rig.layer().paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35));
    // The old values are recorded on the card before the fields change and the record is
    // closed once the new values read back.
    const QStringList expected{
        "IC_Status", "IC_InitType 16", "IC_Read 32 49",
        "IC_ReadCount_4442", "IC_CheckPass_4442hex 7C5E19",
        "IC_Write 65 16", "IC_Write 64 1", "pause 10",
        "IC_Write_Float 48 250", "pause 10",
        "IC_Write_Float 42 1", "pause 10",
        "IC_Write_Float 56 50", "pause 10",
        "IC_Write_Float 60 35",
        "IC_Read 32 49", "pause 10", "IC_Write 64 1",
        "IC_Down"};
    QCOMPARE(rig.calls(), expected);

    // Second payment: balance 212.5, spending 50 + 37.5 = 87.5, payments 2, and points replaced by
    // 12. The usable amount stays at 280.
    QVERIFY(rig.layer().paycard(QStringLiteral("A12345"), yuan(212.5), yuan(37.5), 12));
    QCOMPARE(env.prompter.texts(), QStringList());
    const layout::CardContents c = rig.contents(QStringLiteral("c1"));
    QCOMPARE(c.balance, 212.5f);
    QCOMPARE(c.payments, 2.0f);
    QCOMPARE(c.spending, 87.5f);
    QCOMPARE(c.points, 12.0f);   // replaced, not added
    QCOMPARE(c.usableAmount, 280.0f);
    QCOMPARE(c.number, QStringLiteral("A12345"));
    QVERIFY(!c.changePending);
}

void TestCardLayer::paycardNeedsTheSystemPsc_data()
{
    QTest::addColumn<bool>("topUp");
    QTest::newRow("payment") << false;
    QTest::newRow("top-up") << true;
}

void TestCardLayer::paycardNeedsTheSystemPsc()
{
    QFETCH(bool, topUp);
    TestEnvironment env;
    CardTestRig rig(env);
    // Issued by an installation whose cards carry another code.
    env.context().configuration().icpwd = QStringLiteral("ABCDEF");
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    rig.calls().clear();

    // Either operation on a card that refuses the presented code ends with one try used (3 to 2),
    // no writes and the wrong-code message.
    const bool done = topUp ? rig.layer().topupcard(QStringLiteral("A12345"), yuan(100)) : rig.layer().paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35);
    QVERIFY(!done);
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("检验用户密码出错！")});
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
    QCOMPARE(rig.calls().filter(QStringLiteral("Write")), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 2);
}

void TestCardLayer::cardPulledOutMidPayment_data()
{
    // 0 IC_Status, 1 IC_InitType, 2 account read, 3 error counter, 4 code, 5 old values, 6
    // change mark, 7 balance, 8 payments, 9 spending, 10 points, 11 read back, 12 mark cleared,
    // 13 IC_Down.
    QTest::addColumn<int>("pulledBefore");
    QTest::addColumn<QString>("message");
    const QString writeFailed = QStringLiteral("写卡出错！IC卡上的资料没有写完整，请检查IC卡是否插好");
    const QString readFailed = QStringLiteral("读卡出错！请检查IC卡是否插好");
    // The kept-old message names the balance before the payment, 300 from sale(), written with two
    // decimals.
    const QString keptOld = writeFailed + QStringLiteral("\r\n本次没有写入IC卡，卡上仍是原来的余额 300.00 元，请插好IC卡后重试");
    // Row 0 pulls before IC_Status and is shown as no card. Rows 2 to 4 fail before anything is
    // written. From 5 on, writes have begun, and the message still reports the old balance,
    // whether or not the change mark was already set.
    QTest::newRow("before") << 0 << "没有检测到IC卡，请插卡卡！";
    QTest::newRow("account read") << 2 << readFailed;
    QTest::newRow("error counter") << 3 << readFailed;
    QTest::newRow("code") << 4 << "检验用户密码出错！";
    QTest::newRow("old values") << 5 << keptOld;
    QTest::newRow("balance") << 7 << keptOld;
    QTest::newRow("spending") << 9 << keptOld;
    QTest::newRow("points") << 10 << keptOld;
    QTest::newRow("read back") << 11 << keptOld;
    QTest::newRow("mark cleared") << 12 << keptOld;
}

void TestCardLayer::cardPulledOutMidPayment()
{
    QFETCH(int, pulledBefore);
    QFETCH(QString, message);
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));

    rig.pullCardOutAfter(pulledBefore);
    QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35));
    // Each row shows exactly one message.
    QCOMPARE(env.prompter.texts(), QStringList{message});
}

void TestCardLayer::topupRaisesTheBalanceOnTheCard()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));

    // What the top-up window's "读卡" shows.
    QVERIFY(rig.layer().checkcard());
    // checkcard, checkcardpwd, readBalance and then endAccess close that access, so the log
    // cleared next holds only the top-up.
    QVERIFY(rig.layer().checkcardpwd());
    QCOMPARE(rig.layer().readBalance(), std::optional<float>(300.0f));
    rig.layer().endAccess();
    rig.calls().clear();

    Money balance;
    // 300 + 150.5 = 450.5, returned through the Money pointer and written at 48. The top-up uses
    // the same marked sequence as a payment and rewrites payments 0, spending 0 and points 30
    // unchanged.
    QVERIFY(rig.layer().topupcard(QStringLiteral("A12345"), yuan(150.5), &balance));
    QCOMPARE(balance, yuan(450.5));
    QCOMPARE(rig.contents(QStringLiteral("c1")).balance, 450.5f);
    const QStringList expected{"IC_Status", "IC_InitType 16", "IC_Read 32 49",
                               "IC_ReadCount_4442", "IC_CheckPass_4442hex 7C5E19",
                               "IC_Write 65 16", "IC_Write 64 1", "pause 10",
                               "IC_Write_Float 48 450.5", "pause 10",
                               "IC_Write_Float 42 0", "pause 10",
                               "IC_Write_Float 56 0", "pause 10",
                               "IC_Write_Float 60 30",
                               "IC_Read 32 49", "pause 10", "IC_Write 64 1", "IC_Down"};
    QCOMPARE(rig.calls(), expected);
    QCOMPARE(env.prompter.texts(), QStringList());
}

void TestCardLayer::checkcardReportsTheReader_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("reader silent") << "silent" << "IC卡读写器联接错误！";
    QTest::newRow("port never opened") << "unopened" << "IC卡读写器联接错误！";
    QTest::newRow("no card") << "empty" << "没有检测到IC卡，请插卡卡！";
    QTest::newRow("4428 card") << "4428" << "卡类型不对，请使用本系统默认的IC卡";
    QTest::newRow("4442 card") << "4442" << "";
}

void TestCardLayer::checkcardReportsTheReader()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    TestEnvironment env;
    CardTestRig rig(env);
    QString error;
    // silenceReader makes the reader give no answer. The 4428 row creates a card with the Sle4428
    // chip type. The 4442 and unopened rows insert a normal blank card.
    if (situation == QLatin1String("silent"))
        rig.silenceReader();
    if (situation == QLatin1String("4428")) {
        QVERIFY(rig.store().create(QStringLiteral("c1"),
                                   SimulatedCard::blank(*psc::toBytes(Blank), SimulatedCard::Chip::Sle4428), &error));
        QVERIFY(rig.store().insert(QStringLiteral("c1"), &error));
    }
    if (situation == QLatin1String("4442") || situation == QLatin1String("unopened"))
        QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    // A layer whose port failed to open at start-up, over the same reader and card.
    CardLayer unopened(env.context(), rig.makeUnopenedDevice());
    CardLayer &layer = situation == QLatin1String("unopened") ? unopened : rig.layer();

    // checkcard must succeed exactly when the row expects no message; for that row lastText must
    // yield an empty string.
    QCOMPARE(layer.checkcard(), message.isEmpty());
    QCOMPARE(env.prompter.lastText(), message);
}

void TestCardLayer::readCardNumberEndsTheAccess()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale(QStringLiteral("88"))));
    rig.calls().clear();

    QCOMPARE(rig.layer().readCardNumber(), std::optional<QString>(QStringLiteral("88")));
    // readCardNumber does its own status check, reads only the six number bytes at 32 and powers
    // down, needing neither a code nor a prior checkcard.
    const QStringList expected{"IC_Status", "IC_InitType 16", "IC_Read 32 6", "IC_Down"};
    QCOMPARE(rig.calls(), expected);

    QVERIFY(rig.store().remove());
    // With the card removed, it returns nullopt and shows the no-card message.
    QCOMPARE(rig.layer().readCardNumber(), std::nullopt);
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("没有检测到IC卡，请插卡卡！")});
}

void TestCardLayer::cardLayerOffTouchesNothing()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    // A cardType of a single space switches the layer off for every call below.
    env.context().configuration().cardType = QStringLiteral(" ");
    rig.calls().clear();
    env.prompter.clear();

    CardLayer &layer = rig.layer();
    // With the layer off, opencardport reports success and the checks and reads report nothing.
    // issuecard returns Skipped, while payment, top-up and rewrite return true so callers carry
    // on. None of these makes a reader call or shows a message.
    QVERIFY(layer.opencardport());
    QVERIFY(!layer.checkcard());
    QVERIFY(!layer.checkcardpwd());
    QCOMPARE(layer.readcardno(), QString());
    QCOMPARE(layer.readCardNumber(), std::nullopt);
    QCOMPARE(layer.readBalance(), std::nullopt);
    QCOMPARE(layer.issuecard(sale()), IssueOutcome::Skipped);
    QVERIFY(layer.paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35));
    QVERIFY(layer.topupcard(QStringLiteral("A12345"), yuan(100)));
    QVERIFY(layer.rewritecard({QStringLiteral("A12345"), yuan(1), yuan(1), 1, yuan(1), 1}));
    QCOMPARE(layer.inspectcard(), std::nullopt);
    layer.endAccess();

    QCOMPARE(rig.calls(), QStringList());
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
    QVERIFY(!rig.contents(QStringLiteral("c1")).issued);
}

void TestCardLayer::pulledCardThenRetried_data()
{
    // The card leaves the reader before the n-th card command of the operation (past the last
    // one it stays in); then it is put back and the operation is run again.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("pulledBefore");
    // Card commands: 17 for an issue after the caller's checkcard, 14 for a payment or top-up.
    for (const auto &[operation, commands] : {std::pair{"issue", 17}, {"payment", 14}, {"top-up", 14}}) {
        for (int n = 0; n <= commands; ++n)
            QTest::addRow("%s, command %d", operation, n) << QString::fromLatin1(operation) << n;
    }
}

void TestCardLayer::pulledCardThenRetried()
{
    QFETCH(QString, operation);
    QFETCH(int, pulledBefore);
    TestEnvironment env;
    CardTestRig rig(env);
    const QString name = QStringLiteral("c1");
    const bool issue = operation == QLatin1String("issue");
    QVERIFY(issue ? rig.insertBlankCard(name) : rig.insertIssuedCard(name, sale()));
    // old is the account before the first attempt. A failed issue is judged by the issued mark
    // instead.
    const layout::AccountValues old = rig.contents(name).accountValues();
    // A payment of 50 that leaves 250 and 35 points; a top-up of 120.5.
    const layout::AccountValues paid{1, 250, 50, 35};
    const layout::AccountValues toppedUp{0, 420.5f, 0, 30};

    // run performs the whole operation; for an issue that includes its own checkcard.
    auto run = [&]() {
        if (issue) {
            if (!rig.layer().checkcard())
                return false;
            return rig.layer().issuecard(sale()) == IssueOutcome::Written;
        }
        if (operation == QLatin1String("payment"))
            return rig.layer().paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35);
        return rig.layer().topupcard(QStringLiteral("A12345"), yuan(120.5));
    };
    // Accepts only the complete result with no change pending.
    auto isNew = [&](const layout::CardContents &c) {
        if (issue)
            return c.issued && c.number == QStringLiteral("A12345") && c.accountValues() == layout::AccountValues{0, 300, 0, 30}
                && c.usableAmount == 280.0f && c.shop == QStringLiteral("01") && !c.changePending;
        return !c.changePending && c.accountValues() == (operation == QLatin1String("payment") ? paid : toppedUp);
    };

    if (issue)
        QVERIFY(rig.layer().checkcard());
    rig.pullCardOutAfter(pulledBefore);
    // For an issue, the first attempt calls issuecard directly after the checkcard made before the
    // pull was armed, keeping the command numbering of the _data comment. A retry goes through
    // run.
    bool done = issue ? rig.layer().issuecard(sale()) == IssueOutcome::Written : run();
    // Records whether the card left before cancelPullOut disarms the pull, so reinsertion and the
    // retry run with no further pull.
    const bool pulled = rig.store().slot().card.isEmpty();
    rig.cancelPullOut();

    // Fully old or fully new, whatever the moment.
    const layout::CardContents afterFirst = rig.contents(name);
    // After a failure the card must have been pulled and still hold the old state. A payment or
    // top-up compares settledValues, so a change mark may remain as long as the settled values are
    // the old ones.
    if (done) {
        QVERIFY(isNew(afterFirst));
    } else {
        QVERIFY(pulled);
        if (issue)
            QVERIFY(!afterFirst.issued);
        else
            QCOMPARE(afterFirst.settledValues(), old);
    }
    // No interruption, wherever it falls, costs a try.
    QCOMPARE(rig.card(name)->triesLeft(), 3);

    if (pulled) {
        QString error;
        QVERIFY(rig.store().insert(name, &error));
    }
    // After a failure, the retry must succeed without showing any message.
    if (!done) {
        env.prompter.clear();
        QVERIFY(run());
        QCOMPARE(env.prompter.texts(), QStringList());
    }
    // Counted once, the code of the system, no try used up.
    QVERIFY(isNew(rig.contents(name)));
    QCOMPARE(rig.card(name)->triesLeft(), 3);
    // Every message of the case, including the first attempt's failure, had only an Ok button, so
    // none asked whether to risk a try.
    for (const auto &message : env.prompter.messages)
        QVERIFY2(message.buttons == PromptButtons::Ok, qPrintable(message.text));
    if (!issue) {
        // inspectcard must report the card as issued and agree with the raw contents.
        const auto reading = rig.layer().inspectcard();
        QVERIFY(reading);
        QCOMPARE(reading->state, CardState::Issued);
        QCOMPARE(reading->account(), rig.contents(name).accountValues());
    }
}

void TestCardLayer::abandonedPaymentIsUndoneByTheNextWrite()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    // Pulled after the balance and payments were changed: the checkout stores nothing.
    rig.pullCardOutAfter(9);
    QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35));
    layout::CardContents c = rig.contents(QStringLiteral("c1"));
    QVERIFY(c.changePending);
    // The raw balance holds 250, but the settled values still show 0 payments, 300, 0 spending and
    // 30 points.
    QCOMPARE(c.balance, 250.0f);
    QCOMPARE(c.settledValues(), (layout::AccountValues{0, 300, 0, 30}));
    QString error;
    QVERIFY(rig.store().insert(QStringLiteral("c1"), &error));

    // What the top-up window reads, and the top-up itself, start from the old balance.
    QVERIFY(rig.layer().checkcard());
    // readBalance gives the settled 300, not the raw 250.
    QCOMPARE(rig.layer().readBalance(), std::optional<float>(300.0f));
    rig.layer().endAccess();
    Money balance;
    // The top-up starts from the settled 300: 300 + 100 = 400. The write clears the pending
    // change, with payments back at 0.
    QVERIFY(rig.layer().topupcard(QStringLiteral("A12345"), yuan(100), &balance));
    QCOMPARE(balance, yuan(400));
    c = rig.contents(QStringLiteral("c1"));
    QVERIFY(!c.changePending);
    QCOMPARE(c.accountValues(), (layout::AccountValues{0, 400, 0, 30}));
}

void TestCardLayer::damagedCardReportedAndRewritten()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    // What an issue pulled before its balance write left: the issued mark, no balance.
    auto card = *rig.card(QStringLiteral("c1"));
    // Four 0xFF bytes replace the balance float while the issued mark stays.
    QVERIFY(card.update(layout::Balance, QByteArray(4, char(0xFF))));
    QVERIFY(rig.store().save(QStringLiteral("c1"), card));
    const QByteArray damaged = card.memory();
    const QString message = QStringLiteral("IC卡已发卡，但卡上的余额等资料已损坏，不能使用。\r\n请按数据库中的会员资料重写此卡");
    rig.calls().clear();

    QVERIFY(rig.layer().checkcard());
    // The issue returns Damaged, and the top-up and payment are refused. Each shows the same
    // message, and none presents a code.
    QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Damaged);
    QVERIFY(!rig.layer().topupcard(QStringLiteral("A12345"), yuan(100)));
    QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35));
    QCOMPARE(env.prompter.texts(), (QStringList{message, message, message}));
    QCOMPARE(rig.calls().filter(QStringLiteral("Pass")), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), damaged);
    QCOMPARE(rig.layer().inspectcard()->state, CardState::Damaged);

    // The account of record goes back onto the card; it is usable again.
    env.prompter.clear();
    // Balance 180, usable 280, payments 3, spending 120 and points 42 go back onto the card. The
    // comparison below shows AccountValues ordered payments, balance, spending, points.
    QVERIFY(rig.layer().rewritecard({QStringLiteral("A12345"), yuan(180), yuan(280), 3, yuan(120), 42}));
    layout::CardContents c = rig.contents(QStringLiteral("c1"));
    QCOMPARE(c.accountValues(), (layout::AccountValues{3, 180, 120, 42}));
    QCOMPARE(c.usableAmount, 280.0f);
    QVERIFY(c.issued);
    // 180 + 20 = 200, and no message is shown, so the rewritten card works normally.
    QVERIFY(rig.layer().topupcard(QStringLiteral("A12345"), yuan(20)));
    QCOMPARE(rig.contents(QStringLiteral("c1")).balance, 200.0f);
    QCOMPARE(env.prompter.texts(), QStringList());
}

void TestCardLayer::insaneAmountsRefusedBeforeAnyWrite_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("cardBalance");   // what the card holds before
    QTest::addColumn<QString>("message");
    // Balances of NaN, 1e30 or below -1e7 are stored on the card so that it reads as damaged.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString damaged = QStringLiteral("IC卡已发卡，但卡上的余额等资料已损坏，不能使用。\r\n请按数据库中的会员资料重写此卡");
    auto range = [](const char *amount) {
        return QStringLiteral("金额 %1 超出IC卡允许的范围（-10000000 至 10000000 元），没有写卡").arg(QLatin1String(amount));
    };
    QTest::newRow("top-up of a card holding 1e30") << "top-up" << 10.0 << 1e30 << damaged;
    QTest::newRow("top-up of a card holding NaN") << "top-up" << 10.0 << nan << damaged;
    QTest::newRow("top-up of a card in debt beyond the limit") << "top-up" << 10.0 << -2e7 << damaged;
    // 300 + 9999800 = 10000100, above the 10000000 limit, so the message names the resulting
    // balance rather than the amount added.
    QTest::newRow("top-up beyond 1e7") << "top-up" << 9999800.0 << 300.0 << range("10000100.00");
    // For a payment the amount is the new balance passed to paycard, here -15000000, below the
    // -10000000 limit.
    QTest::newRow("payment leaving a debt beyond 1e7") << "payment" << -1.5e7 << 300.0 << range("-15000000.00");
    QTest::newRow("payment to a card holding 1e30") << "payment" << 250.0 << 1e30 << damaged;
    // cardBalance is unused for the issue row; the issue's own balance of 1e8 is what is out of
    // range.
    QTest::newRow("issue of 1e8") << "issue" << 1e8 << 0.0 << range("100000000.00");
}

void TestCardLayer::insaneAmountsRefusedBeforeAnyWrite()
{
    QFETCH(QString, operation);
    QFETCH(double, amount);
    QFETCH(double, cardBalance);
    QFETCH(QString, message);
    TestEnvironment env;
    CardTestRig rig(env);
    if (operation == QLatin1String("issue")) {
        QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    } else {
        QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
        auto card = *rig.card(QStringLiteral("c1"));
        // The double is narrowed to float before encoding; 1e30 still fits the float range.
        QVERIFY(card.update(layout::Balance, layout::encodeFloat(float(cardBalance))));
        QVERIFY(rig.store().save(QStringLiteral("c1"), card));
    }
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    rig.calls().clear();

    if (operation == QLatin1String("top-up")) {
        QVERIFY(!rig.layer().topupcard(QStringLiteral("A12345"), yuan(amount)));
    } else if (operation == QLatin1String("payment")) {
        QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(amount), yuan(50), 35));
    } else {
        CardIssue issue = sale();
        issue.balance = yuan(amount);
        QCOMPARE(rig.layer().issuecard(issue), IssueOutcome::Failed);
    }
    QCOMPARE(env.prompter.texts(), QStringList{message});
    // No write command is sent, and the memory comparison shows every byte unchanged.
    QCOMPARE(rig.calls().filter(QStringLiteral("Write")), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
}

void TestCardLayer::unfitIssueSettingsRefusedBeforeTouchingTheCard_data()
{
    QTest::addColumn<QString>("pointId");
    QTest::addColumn<QString>("icpwd");
    QTest::addColumn<QString>("message");
    const QString shop = QStringLiteral("店号“%1”不能写入IC卡，请先在系统参数中设置店号（字母、数字或汉字）");
    const QString code = QStringLiteral("配置文件中的IC卡密码 ICPWD=“%1”不是6位十六进制数字，不能发卡");
    QTest::newRow("empty shop number") << "" << "7C5E19" << shop.arg("");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("shop number without a GBK form") << emoji << "7C5E19" << shop.arg(emoji);
    // In GBK each of the two Chinese characters takes two bytes, so "店号12" needs 6 bytes, more
    // than the 4-byte shop field at 38.
    QTest::newRow("shop number wider than its field") << "店号12" << "7C5E19" << shop.arg("店号12");
    QTest::newRow("card code of five digits") << "01" << "7C5E1" << code.arg("7C5E1");
    QTest::newRow("card code not hex") << "01" << "7C5E1G" << code.arg("7C5E1G");
}

void TestCardLayer::unfitIssueSettingsRefusedBeforeTouchingTheCard()
{
    QFETCH(QString, pointId);
    QFETCH(QString, icpwd);
    QFETCH(QString, message);
    TestEnvironment env;
    CardTestRig rig(env);
    env.context().parameters().pointId = pointId;
    env.context().configuration().icpwd = icpwd;
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    rig.calls().clear();

    // issuecard runs without a checkcard and makes no reader call, so the settings are validated
    // before the reader is touched.
    QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Failed);
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(rig.calls(), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
}

void TestCardLayer::unloadedKeysAreNeverPresented()
{
    // Before the main window's first activation the codes are not loaded yet.
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    // A second layer over a new SimulatedReader on env.home(), never given its codes. Its payment
    // fails with the wrong-code message, yet the card keeps 3 tries and its balance, so no code
    // was sent.
    CardLayer fresh(env.context(), std::make_unique<SimulatedReader>(env.home()));
    QVERIFY(fresh.opencardport());
    QVERIFY(!fresh.paycard(QStringLiteral("A12345"), yuan(250), yuan(50), 35));
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("检验用户密码出错！")});
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 3);
    QCOMPARE(rig.contents(QStringLiteral("c1")).balance, 300.0f);
}

void TestCardLayer::blankCardCostsNoTryAtPayment()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    rig.calls().clear();

    // The card is recognized as blank by reading it before any code is offered. Both refusals
    // leave no Pass calls and three tries.
    QVERIFY(!rig.layer().paycard(QStringLiteral("A12345"), yuan(100), yuan(10), 5));
    QVERIFY(!rig.layer().topupcard(QStringLiteral("A12345"), yuan(10)));
    QCOMPARE(env.prompter.texts(), (QStringList{QStringLiteral("这张IC卡还没有发卡，不能使用"),
                                                QStringLiteral("这张IC卡还没有发卡，不能使用")}));
    QCOMPARE(rig.calls().filter(QStringLiteral("Pass")), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 3);
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
}

// Every write to an issued card reads the number itself: another member's card in the reader gets
// nothing, and no security code is risked on it.
void TestCardLayer::writesRefuseAnotherCard_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("rewrite") << "rewrite";
    QTest::newRow("payment") << "payment";
    QTest::newRow("top-up") << "top-up";
    QTest::newRow("top-up taken back") << "take back";
}

void TestCardLayer::writesRefuseAnotherCard()
{
    QFETCH(QString, write);
    TestEnvironment env;
    CardTestRig rig(env);
    // The card holds number B7, while every write below names member A12345.
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale(QStringLiteral("B7"))));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    rig.calls().clear();

    const QString member = QStringLiteral("A12345");
    bool written = true;
    // The fourth row is a top-up of -100, and the member check applies to it as well.
    if (write == "rewrite")
        written = rig.layer().rewritecard({member, yuan(1), yuan(1), 0, yuan(0), 0});
    else if (write == "payment")
        written = rig.layer().paycard(member, yuan(250), yuan(50), 35);
    else if (write == "top-up")
        written = rig.layer().topupcard(member, yuan(100));
    else
        written = rig.layer().topupcard(member, yuan(-100));
    QVERIFY(!written);
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral("读卡器中的卡不是该会员的卡\r\nIC卡上的卡号“B7”与会员卡号“A12345”不符，没有写卡")});
    QCOMPARE(rig.calls().filter(QStringLiteral("Pass")), QStringList());
    QCOMPARE(rig.calls().filter(QStringLiteral("Write")), QStringList());
    // The refusal still ends the access with IC_Down.
    QCOMPARE(rig.calls().last(), QStringLiteral("IC_Down"));
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
}

void TestCardLayer::inspectTellsWhatTheCardHolds()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    // inspectcard needs no prior checkcard; a fresh card reads as Blank.
    auto reading = rig.layer().inspectcard();
    QVERIFY(reading);
    QCOMPARE(reading->state, CardState::Blank);
    // remove empties the slot so that c2 can be inserted next.
    QVERIFY(rig.store().remove());

    QVERIFY(rig.insertIssuedCard(QStringLiteral("c2"), sale(QStringLiteral("77"))));
    rig.calls().clear();
    reading = rig.layer().inspectcard();
    QVERIFY(reading);
    QCOMPARE(reading->state, CardState::Issued);
    QCOMPARE(reading->contents.number, QStringLiteral("77"));
    QCOMPARE(reading->account(), (layout::AccountValues{0, 300, 0, 30}));
    // Read without presenting any code.
    QCOMPARE(rig.calls(), (QStringList{"IC_Status", "IC_InitType 16", "IC_Read 32 49", "IC_Down"}));
    QCOMPARE(env.prompter.texts(), QStringList());
}

QTEST_GUILESS_MAIN(TestCardLayer)
#include "tst_cardlayer.moc"
