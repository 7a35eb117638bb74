/*
 * Tests the card layer's issue, payment, top-up, check and read operations against a rig that
 * records every reader call, checking the exact call sequence, the card memory left behind and the
 * prompts shown. Each test builds its own TestEnvironment and CardTestRig, inserts a blank or
 * issued card, and clears the call log when only the operation under test is to be compared.
 * Data-driven cases pull the card out at a numbered reader step, so that each failure point is
 * tied to one outcome and exactly one message. The last case turns the layer off through the
 * configured card type and checks that nothing reaches the reader or the prompter.
 */
#include "CardTestRig.h"
#include "TestEnvironment.h"
#include "cardlayer/CardLayout.h"

#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;

namespace {

// Blank is the code a blank card gets from insertBlankCard when none is given, and the one sale()
// presents. System is the code an issue changes the card to and the one payments and top-ups
// present, as the expected call lists show.
const QString Blank = QStringLiteral("2B2B2B");
const QString System = QStringLiteral("7C5E19");

// The issue request every test reuses: balance 300, usable 280, points 30, presented with Blank.
// Only the number varies, so that the width and character rules of the number field can be
// exercised.
CardIssue sale(const QString &number = QStringLiteral("A12345"))
{
    CardIssue issue;
    issue.cardNumber = number;
    issue.balance = 300;
    issue.usableAmount = 280;
    issue.points = 30;
    issue.blankPsc = Blank;
    return issue;
}

} // namespace

class TestCardLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void issueWritesEveryFieldInOrder();
    void cardNumberReadsBack_data();
    void cardNumberReadsBack();
    void issuedCardIsRefusedUntouched();
    void wrongBlankPscRefusedAndCostsATry();
    void threeWrongPscsLockTheCard();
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
};

// The same cases run over the simulated reader and, with KIRN_TEST_READER=PCSC, over the
// PC/SC reader on a virtual reader (see CardTestRig).
void TestCardLayer::initTestCase()
{
    // A non-empty reason skips the whole test case, because QSKIP in initTestCase skips every
    // slot.
    if (const QString missing = CardTestRig::unavailableReason(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("the PC/SC card reader cannot be tested here: ") + missing));
}

void TestCardLayer::issueWritesEveryFieldInOrder()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    // Clearing the log after insertion makes the expected list begin with the layer's own calls.
    rig.calls().clear();

    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Written);

    QCOMPARE(env.prompter.texts(), QStringList());
    // The first two calls are checkcard's. issuecard reads the issued flag at 47 and ends that
    // access, then opens a fresh one. It checks the blank code, changes it to System, and writes
    // the fields by offset: number at 32 (6 bytes), shop at 38 (2 bytes), payments 0 at 42, issued
    // flag at 47, balance 300 at 48, usable 280 at 52, spending 0 at 56 and points 30 at 60. A
    // pause follows each float write except the last.
    const QStringList expected{
        "IC_Status", "IC_InitType 16",
        "IC_Read 47 1", "IC_Down", "IC_Status", "IC_InitType 16",
        "IC_CheckPass_4442hex 2B2B2B", "IC_ChangePass_4442hex 7C5E19",
        "IC_Write 32 6", "IC_Write 38 2", "pause 10",
        "IC_Write_Float 42 0", "pause 10",
        "IC_Write 47 1", "IC_Write_Float 48 300", "pause 10",
        "IC_Write_Float 52 280", "pause 10",
        "IC_Write_Float 56 0", "pause 10",
        "IC_Write_Float 60 30", "IC_Down"};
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
    // The low 32 bytes must equal those of a fresh blank card with the same code, which shows that
    // the issue wrote nothing below the number field.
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
    // The number field is 6 bytes at layout::CardNumber. Shorter numbers are padded with zero
    // bytes, so "0815" is stored as "0815\0\0", and a six-character number fills the field with no
    // terminator. readcardno must return the number without the padding.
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

    QCOMPARE(rig.card(QStringLiteral("c1"))->memory().mid(layout::CardNumber, 6), field);
    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().readcardno(), number);
}

// The layer refuses once it has read the issued flag, before any code is presented. A correct code
// therefore cannot reissue a card, and no try is consumed.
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
    // Filtering on "Pass" catches both IC_CheckPass and IC_ChangePass, so neither was sent.
    QCOMPARE(rig.calls().filter(QStringLiteral("Pass")), QStringList());
    QCOMPARE(rig.calls().filter(QStringLiteral("Write")), QStringList());
}

// The card carries "123456" while sale() presents Blank. The failed check uses one of the card's
// tries (2 left) and writes nothing, and the layer still ends the access with IC_Down.
void TestCardLayer::wrongBlankPscRefusedAndCostsATry()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1"), QStringLiteral("123456")));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();

    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().issuecard(sale()), IssueOutcome::Failed);

    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("检验用户密码出错！")});
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 2);
    QCOMPARE(rig.calls().filter(QStringLiteral("Write")), QStringList());
    QCOMPARE(rig.calls().last(), QStringLiteral("IC_Down"));
}

void TestCardLayer::threeWrongPscsLockTheCard()
{
    TestEnvironment env;
    CardTestRig rig(env);
    // A card that does not carry the system code: every payment presents the wrong one.
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1"), QStringLiteral("111111")));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();

    // Each paycard presents System, which this card does not carry. triesLeft falls 2, 1, 0, and
    // after the third refusal the card is locked.
    for (int tries = 2; tries >= 0; --tries) {
        QVERIFY(!rig.layer().paycard(100, 10, 5));
        QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), tries);
    }
    QVERIFY(rig.card(QStringLiteral("c1"))->locked());

    // Now even the card's own code is refused, so it can never be written again.
    env.prompter.clear();
    CardIssue issue = sale();
    issue.blankPsc = QStringLiteral("111111");
    // Once the card is locked, even the code it really carries, "111111", is refused, and memory
    // stays as it was before the three payments.
    QVERIFY(rig.layer().checkcard());
    QCOMPARE(rig.layer().issuecard(issue), IssueOutcome::Failed);
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("检验用户密码出错！")});
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
    QVERIFY(rig.card(QStringLiteral("c1"))->locked());
}

void TestCardLayer::unfitCardNumberRefusedBeforeTouchingTheCard_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    // The rules the rows probe: at most 6 characters, only letters, digits or symbols (a blank or
    // Chinese characters fail), and not empty.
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

    // cardNumberProblem is the static check. issuecard with the same number must show exactly that
    // message and make no reader call at all; this test never calls checkcard, so even the status
    // calls are absent.
    QCOMPARE(CardLayer::cardNumberProblem(number), message);
    QCOMPARE(rig.layer().issuecard(sale(number)), IssueOutcome::Failed);
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(rig.calls(), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before->memory());
}

void TestCardLayer::cardPulledOutMidIssue_data()
{
    // Card operations of an issue after the caller's checkcard: 0 read of 47, 1 IC_Down,
    // 2 IC_Status, 3 IC_InitType, 4 blank code, 5 code change, 6 number, 7 shop, 8 payments,
    // 9 issued flag, 10 balance, 11 usable amount, 12 spending, 13 points, 14 IC_Down.
    QTest::addColumn<int>("pulledBefore");
    // Pulling the card at step 2, the second IC_Status, gives Skipped because the layer sees no
    // card. Every other step gives Failed. The code change, the number and the balance each have a
    // message of their own, and the other writes share writeFailed.
    QTest::addColumn<IssueOutcome>("outcome");
    QTest::addColumn<QString>("message");
    const QString writeFailed = QStringLiteral("写卡出错！IC卡上的资料没有写完整，请检查IC卡是否插好");
    QTest::newRow("issued flag read") << 0 << IssueOutcome::Failed << "读卡出错！请检查IC卡是否插好";
    QTest::newRow("second check") << 2 << IssueOutcome::Skipped << "没有检测到IC卡，请插卡卡！";
    QTest::newRow("blank code") << 4 << IssueOutcome::Failed << "检验用户密码出错！";
    QTest::newRow("code change") << 5 << IssueOutcome::Failed << "初始化IC卡出错";
    QTest::newRow("number") << 6 << IssueOutcome::Failed << "写卡号出错";
    QTest::newRow("shop") << 7 << IssueOutcome::Failed << writeFailed;
    QTest::newRow("issued flag") << 9 << IssueOutcome::Failed << writeFailed;
    QTest::newRow("balance") << 10 << IssueOutcome::Failed << "写金额出错";
    QTest::newRow("usable amount") << 11 << IssueOutcome::Failed << writeFailed;
    QTest::newRow("points") << 13 << IssueOutcome::Failed << writeFailed;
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

    // Each row expects exactly one message, and the slot must be empty afterwards, so the card is
    // not put back.
    rig.pullCardOutAfter(pulledBefore);
    QCOMPARE(rig.layer().issuecard(sale()), outcome);
    QCOMPARE(env.prompter.lastText(), message);
    QCOMPARE(env.prompter.messages.size(), 1);
    QVERIFY(rig.store().slot().card.isEmpty());
}

void TestCardLayer::paycardCountsPaymentsAndReplacesPoints()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));
    rig.calls().clear();

    // paycard opens its own access with no prior checkcard. Its arguments here are the new balance
    // 250, the spending 50 and the points 35. It writes the balance, raises payments by one (0 to
    // 1), adds 50 to the spending read from the card (0 to 50) and overwrites the points.
    QVERIFY(rig.layer().paycard(250, 50, 35));
    const QStringList expected{
        "IC_Status", "IC_InitType 16", "IC_CheckPass_4442hex 7C5E19",
        "IC_Write_Float 48 250", "pause 10",
        "IC_Read_Float 42", "IC_Write_Float 42 1",
        "IC_Read_Float 56", "pause 10", "IC_Write_Float 56 50", "pause 10",
        "IC_Read_Float 60", "pause 10", "IC_Write_Float 60 35",
        "IC_Down"};
    QCOMPARE(rig.calls(), expected);

    // The second payment, traced: balance 212.5, payments 1 to 2, spending 50 + 37.5 = 87.5,
    // points replaced by 12. The usable amount and the number keep their issued values.
    QVERIFY(rig.layer().paycard(212.5, 37.5, 12));
    QCOMPARE(env.prompter.texts(), QStringList());
    const layout::CardContents c = rig.contents(QStringLiteral("c1"));
    QCOMPARE(c.balance, 212.5f);
    QCOMPARE(c.payments, 2.0f);
    QCOMPARE(c.spending, 87.5f);
    QCOMPARE(c.points, 12.0f);   // replaced, not added
    QCOMPARE(c.usableAmount, 280.0f);
    QCOMPARE(c.number, QStringLiteral("A12345"));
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

    const bool done = topUp ? rig.layer().topupcard(100) : rig.layer().paycard(250, 50, 35);
    QVERIFY(!done);
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("检验用户密码出错！")});
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
    QCOMPARE(rig.calls().filter(QStringLiteral("Write")), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->triesLeft(), 2);
}

void TestCardLayer::cardPulledOutMidPayment_data()
{
    // 0 IC_Status, 1 IC_InitType, 2 code, 3 balance, 4 read payments, 5 payments, 6 read
    // spending, 7 spending, 8 read points, 9 points, 10 IC_Down.
    QTest::addColumn<int>("pulledBefore");
    QTest::addColumn<QString>("message");
    const QString writeFailed = QStringLiteral("写卡出错！IC卡上的资料没有写完整，请检查IC卡是否插好");
    const QString readFailed = QStringLiteral("读卡出错！请检查IC卡是否插好");
    // Only some steps have a row. Pulling before step 0 gives the no-card message, a failed
    // payments read gives the read message, and failed writes give writeFailed.
    QTest::newRow("before") << 0 << "没有检测到IC卡，请插卡卡！";
    QTest::newRow("code") << 2 << "检验用户密码出错！";
    QTest::newRow("balance") << 3 << writeFailed;
    QTest::newRow("payments read") << 4 << readFailed;
    QTest::newRow("spending") << 7 << writeFailed;
    QTest::newRow("points") << 9 << writeFailed;
}

void TestCardLayer::cardPulledOutMidPayment()
{
    QFETCH(int, pulledBefore);
    QFETCH(QString, message);
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));

    rig.pullCardOutAfter(pulledBefore);
    QVERIFY(!rig.layer().paycard(250, 50, 35));
    // Exactly one message per row; the layer does not also report the failed IC_Down.
    QCOMPARE(env.prompter.texts(), QStringList{message});
}

void TestCardLayer::topupRaisesTheBalanceOnTheCard()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale()));

    // What the top-up window's "读卡" shows.
    QVERIFY(rig.layer().checkcard());
    // checkcardpwd presents the code before readBalance, and endAccess closes the card before the
    // top-up opens its own access.
    QVERIFY(rig.layer().checkcardpwd());
    QCOMPARE(rig.layer().readBalance(), std::optional<float>(300.0f));
    rig.layer().endAccess();
    rig.calls().clear();

    float balance = 0;
    // topupcard reads the balance at 48 (300), writes 300 + 150.5 = 450.5 with no pause, and
    // reports the new value through the pointer.
    QVERIFY(rig.layer().topupcard(150.5, &balance));
    QCOMPARE(balance, 450.5f);
    QCOMPARE(rig.contents(QStringLiteral("c1")).balance, 450.5f);
    const QStringList expected{"IC_Status", "IC_InitType 16", "IC_CheckPass_4442hex 7C5E19",
                               "IC_Read_Float 48", "IC_Write_Float 48 450.5", "IC_Down"};
    QCOMPARE(rig.calls(), expected);
    QCOMPARE(env.prompter.texts(), QStringList());
}

void TestCardLayer::checkcardReportsTheReader_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    // A silent reader and a port that never opened report the same connection error. An empty slot
    // reports no card, a 4428-chip card reports the wrong type, and only a 4442 card passes, with
    // no prompt.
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
    // The unopened layer is built in every row but used only in the "unopened" row.
    CardLayer &layer = situation == QLatin1String("unopened") ? unopened : rig.layer();

    // checkcard must be true exactly when no message is expected.
    QCOMPARE(layer.checkcard(), message.isEmpty());
    QCOMPARE(env.prompter.lastText(), message);
}

void TestCardLayer::readCardNumberEndsTheAccess()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), sale(QStringLiteral("88"))));
    rig.calls().clear();

    // readCardNumber is self-contained: status, init, a 6-byte read at 32 and IC_Down. It needs no
    // checkcard and leaves no access open.
    QCOMPARE(rig.layer().readCardNumber(), std::optional<QString>(QStringLiteral("88")));
    const QStringList expected{"IC_Status", "IC_InitType 16", "IC_Read 32 6", "IC_Down"};
    QCOMPARE(rig.calls(), expected);

    QVERIFY(rig.store().remove());
    // With the slot empty it returns nullopt and shows the no-card message once.
    QCOMPARE(rig.layer().readCardNumber(), std::nullopt);
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("没有检测到IC卡，请插卡卡！")});
}

void TestCardLayer::cardLayerOffTouchesNothing()
{
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(rig.insertBlankCard(QStringLiteral("c1")));
    const QByteArray before = rig.card(QStringLiteral("c1"))->memory();
    // A card type of one blank turns the layer off. Checks and reads return false or empty and
    // issue returns Skipped, while paycard and topupcard report success. No reader call or prompt
    // is made, and the blank card stays unissued.
    env.context().configuration().cardType = QStringLiteral(" ");
    rig.calls().clear();
    env.prompter.clear();

    CardLayer &layer = rig.layer();
    QVERIFY(layer.opencardport());
    QVERIFY(!layer.checkcard());
    QVERIFY(!layer.checkcardpwd());
    QCOMPARE(layer.readcardno(), QString());
    QCOMPARE(layer.readCardNumber(), std::nullopt);
    QCOMPARE(layer.readBalance(), std::nullopt);
    QCOMPARE(layer.issuecard(sale()), IssueOutcome::Skipped);
    QVERIFY(layer.paycard(250, 50, 35));
    QVERIFY(layer.topupcard(100));
    layer.endAccess();

    QCOMPARE(rig.calls(), QStringList());
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(rig.card(QStringLiteral("c1"))->memory(), before);
    QVERIFY(!rig.contents(QStringLiteral("c1")).issued);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application object, as the layer needs no
// widgets.
QTEST_GUILESS_MAIN(TestCardLayer)
#include "tst_cardlayer.moc"
