#include "ExactMoney.h"
#include "CardTestRig.h"
#include "PosFixture.h"
#include "ShopInvariants.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "modification/BillReopening.h"
#include "app/UnsettledCardWrite.h"
#include "receipt/FrontDeskReceipt.h"

#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using namespace kirn::test::pos;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;

namespace {

// A payment takes fewer card operations than this: a card pulled after so many is pulled too late.
constexpr int LastPull = 30;

PickedService service(const char *id, double price, bool special = false)
{
    return PickedService{QString::fromLatin1(id), QStringLiteral("服务") + QLatin1String(id), test::yuan(price),
                         QStringLiteral("01"), special};
}

// A member bill with one line of `price` at full price, opened for the member's card.
std::optional<Bill> memberBill(TestEnvironment &env, const ShopMember &m, double price,
                               const QString &payType = QStringLiteral("卡付"))
{
    QString error;
    const auto member = MemberRepository(env.db()).findByCard(QString::fromLatin1(m.card),
                                                              MemberRepository::Usable::InUseOnly, &error);
    if (!member)
        return std::nullopt;
    std::optional<Bill> bill = Bill::openForMember(env.context(), member->billMember());
    if (!bill || !bill->addLine(service("0104", price, true)))
        return std::nullopt;
    bill->setPayTypeName(payType);
    if (!bill->saveHeader())
        return std::nullopt;
    return bill;
}

PaymentRequest byPassword(const char *typed, double amount)
{
    PaymentRequest r;
    r.password = members::password::storedForm(QString::fromLatin1(typed));
    r.amountAfterDiscount = kirn::Money::fromYuan(amount);
    return r;
}

// A member bill of one line of `price`, paid from the member's card with his password: where
// every reopening test starts.
std::optional<Bill> paidFromTheCard(TestEnvironment &env, const ShopMember &m, double price)
{
    std::optional<Bill> bill = memberBill(env, m, price);
    if (!bill)
        return std::nullopt;
    Checkout checkout(env.context(), *bill);
    if (!checkout.prepare() || !checkout.pay(byPassword(m.password, price)) || !bill->isPaid())
        return std::nullopt;
    return bill;
}

QVariant billColumn(TestEnvironment &env, const QString &id, const char *column)
{
    return env.scalar(QStringLiteral("SELECT %1 FROM Consume WHERE ConsumeID = ?").arg(QLatin1String(column)), {id});
}

int logRows(TestEnvironment &env)
{
    return env.scalar("SELECT COUNT(*) FROM logrecord").toInt();
}

cards::CardIssue issueFor(const ShopMember &m, double balance)
{
    cards::CardIssue issue;
    issue.cardNumber = QString::fromLatin1(m.card);
    issue.balance = test::yuan(balance);
    issue.usableAmount = test::yuan(balance);
    issue.points = 3;
    issue.blankPsc = QStringLiteral("2B2B2B");
    return issue;
}

} // namespace

class TestCheckout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KIRN_REQUIRE_ENGINE();
    }

    void walkInCouponEqualToTheAmount()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill && bill->addLine(service("0101", 50)));
        Checkout checkout(env.context(), *bill);
        QCOMPARE(checkout.kind(), payment::PaymentKind::WalkIn);
        checkout.prepare();
        PaymentRequest r;
        r.coupon = kirn::Money::fromCents(5000);
        QVERIFY(checkout.pay(r));
        const QString id = bill->header().consumeId;
        KIRN_COMPARE_EXACT(billColumn(env, id, "ConsumeTicket").toDouble(), 50.0);
        KIRN_COMPARE_EXACT(billColumn(env, id, "ConsumeCash").toDouble(), 0.0);
        QCOMPARE(billColumn(env, id, "ConsumePayBoolean").toInt(), 1);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM ServerConsume WHERE ConsumeID = ?", {id}).toInt(), 1);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // A card payment of 50 by 王芳 (card 0001, balance 30).
    void memberCardPayment_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("checkedInDialog");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QStringList>("messages");
        const QString shortText = QStringLiteral("卡内余额不足支付本次消费总金额\n\r是否继续付款");
        QTest::newRow("balance short, confirmed: -20") << "111" << false << int(PromptAnswer::Ok) << true << QStringList{shortText};
        QTest::newRow("checked with Enter before") << "111" << true << int(PromptAnswer::Ok) << true << QStringList{shortText};
        QTest::newRow("balance short, cancelled") << "111" << false << int(PromptAnswer::Cancel) << false << QStringList{shortText};
        QTest::newRow("wrong password") << "112" << false << int(PromptAnswer::Ok) << false << QStringList{"验证码不对"};
        QTest::newRow("the other 王芳's password") << "222" << false << int(PromptAnswer::Ok) << false << QStringList{"验证码不对"};
        QTest::newRow("no password") << "" << false << int(PromptAnswer::Ok) << false << QStringList{"验证码不对"};
    }
    void memberCardPayment()
    {
        QFETCH(QString, password);
        QFETCH(bool, checkedInDialog);
        QFETCH(int, answer);
        QFETCH(bool, paid);
        QFETCH(QStringList, messages);
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = memberBill(env, WangFang1, 50);
        QVERIFY(bill);
        const MemberFigures before = figures(env, WangFang1.card);
        const MemberFigures namesake = figures(env, WangFang2.card);
        Checkout checkout(env.context(), *bill);
        QCOMPARE(checkout.kind(), payment::PaymentKind::MemberCard);
        checkout.prepare();
        PaymentRequest r = byPassword(password.toLatin1().constData(), 50);
        if (checkedInDialog) {
            const std::optional<MemberCheck> check = checkout.checkPassword(r.password);
            QVERIFY(check);
            KIRN_COMPARE_EXACT(check->balance, 30.0);
            r.passwordChecked = true;
        }
        env.prompter.queue(PromptAnswer(answer));
        QCOMPARE(checkout.pay(r), paid);
        QCOMPARE(env.prompter.texts(), messages);
        const QString id = bill->header().consumeId;
        const MemberFigures after = figures(env, WangFang1.card);
        QCOMPARE(bill->isPaid(), paid);
        QCOMPARE(billColumn(env, id, "ConsumePayBoolean").toInt(), paid ? 1 : 0);
        if (paid) {
            KIRN_COMPARE_EXACT(after.remainSum, -20.0);
            QCOMPARE(after.consumeAllMoney, before.consumeAllMoney + kirn::Money::fromCents(5000));
            QCOMPARE(after.serverConsumeMoney, before.serverConsumeMoney + kirn::Money::fromCents(5000));
            QCOMPARE(after.consumeCount, before.consumeCount + 1);
            QCOMPARE(after.cent, before.cent + 5);
            QCOMPARE(after.lasterTime, QStringLiteral("2026-12-12"));
            QCOMPARE(billColumn(env, id, "CardID").toString(), QStringLiteral("0001"));
            KIRN_COMPARE_EXACT(billColumn(env, id, "ConsumeMoney").toDouble(), 50.0);
            KIRN_COMPARE_EXACT(billColumn(env, id, "ConsumeCash").toDouble(), 0.0);
        } else {
            QCOMPARE(after, before);
            QVERIFY(billColumn(env, id, "CardID").isNull());
            QVERIFY(!bill->hasUnwrittenLines() || env.scalar("SELECT COUNT(*) FROM ServerConsume WHERE ConsumeID = ?", {id}).toInt() == 0);
        }
        // The namesake is never touched.
        QCOMPARE(figures(env, WangFang2.card), namesake);
        verifyBalanceOfRecord(env, WangFang1.card);
        verifyBalanceOfRecord(env, WangFang2.card);
    }

    // The amount after discount the cashier settled is what the bill and the balance get.
    void overwrittenAmountIsCharged()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = memberBill(env, WangFang2, 80);
        Checkout checkout(env.context(), *bill);
        checkout.prepare();
        QVERIFY(checkout.pay(byPassword("222", 72.456)));
        KIRN_COMPARE_EXACT(bill->header().money, 72.46);
        KIRN_COMPARE_EXACT(figures(env, WangFang2.card).remainSum, 427.54);
        KIRN_COMPARE_EXACT(figures(env, WangFang2.card).serverConsumeMoney, 80.0);
        verifyBalanceOfRecord(env, WangFang2.card);
    }

    void twoMembersOfTheSameNameEachPayTheirOwn()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> first = memberBill(env, WangFang1, 20);
        std::optional<Bill> second = memberBill(env, WangFang2, 60);
        QVERIFY(first && second);
        QCOMPARE(first->header().consumeName, second->header().consumeName);
        QCOMPARE(env.scalar("SELECT MemberCardNo FROM Consume WHERE ConsumeID = ?", {second->header().consumeId}).toString(),
                 QStringLiteral("0002"));
        Checkout secondCheckout(env.context(), *second);
        secondCheckout.prepare();
        // Each bill knows its own member's password and balance.
        QVERIFY(!secondCheckout.checkPassword(members::password::storedForm("111")));
        const std::optional<MemberCheck> check = secondCheckout.checkPassword(members::password::storedForm("222"));
        QVERIFY(check);
        KIRN_COMPARE_EXACT(check->balance, 500.0);
        KIRN_COMPARE_EXACT(check->discounts.service, 90.0);
        QVERIFY(secondCheckout.pay(byPassword("222", 60)));
        Checkout firstCheckout(env.context(), *first);
        firstCheckout.prepare();
        QVERIFY(firstCheckout.pay(byPassword("111", 20)));
        KIRN_COMPARE_EXACT(figures(env, WangFang1.card).remainSum, 10.0);
        KIRN_COMPARE_EXACT(figures(env, WangFang2.card).remainSum, 440.0);
        QCOMPARE(env.prompter.texts(), QStringList{"验证码不对"});
        verifyBalanceOfRecord(env, WangFang1.card);
        verifyBalanceOfRecord(env, WangFang2.card);
    }

    // A cash payment keeps what was received and the change for its receipt (never stored);
    // other payments, too little received and a reopened bill have neither.
    void cashTenderGoesToTheReceipt_data()
    {
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("payType");
        QTest::addColumn<double>("coupon");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("expectedReceived"); // negative: none
        QTest::addColumn<double>("expectedChange");
        QTest::newRow("walk-in, 100 for 80") << false << "现金" << 0.0 << 100.0 << 100.0 << 20.0;
        QTest::newRow("walk-in, exact") << false << "现金" << 0.0 << 80.0 << 80.0 << 0.0;
        QTest::newRow("walk-in with a coupon") << false << "现金" << 30.0 << 60.0 << 60.0 << 10.0;
        QTest::newRow("walk-in, too little") << false << "现金" << 0.0 << 50.0 << -1.0 << -1.0;
        QTest::newRow("walk-in by bank card") << false << "银联" << 0.0 << 80.0 << -1.0 << -1.0;
        QTest::newRow("member in cash") << true << "现金" << 0.0 << 100.0 << 100.0 << 20.0;
        QTest::newRow("member by bank card") << true << "银联" << 0.0 << 100.0 << -1.0 << -1.0;
    }
    void cashTenderGoesToTheReceipt()
    {
        QFETCH(bool, member);
        QFETCH(QString, payType);
        QFETCH(double, coupon);
        QFETCH(double, received);
        QFETCH(double, expectedReceived);
        QFETCH(double, expectedChange);
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill;
        if (member) {
            bill = memberBill(env, WangFang2, 80, payType);
        } else {
            bill = Bill::openWalkIn(env.context());
            QVERIFY(bill && bill->addLine(service("0101", 80)));
            bill->setPayTypeName(payType);
        }
        QVERIFY(bill);
        Checkout checkout(env.context(), *bill);
        QVERIFY(checkout.prepare());
        PaymentRequest r;
        r.coupon = kirn::Money::fromYuan(coupon);
        r.received = kirn::Money::fromYuan(received);
        QVERIFY(checkout.pay(r));
        const BillReceipt receipt = frontDeskReceipt(env.context(), bill->header(), bill->lines(), std::nullopt);
        if (expectedReceived < 0) {
            QVERIFY(!receipt.received);
            QVERIFY(!receipt.change);
        } else {
            QCOMPARE(receipt.received, std::optional(expectedReceived));
            QCOMPARE(receipt.change, std::optional(expectedChange));
        }
        // Read from the database, the bill knows neither.
        const std::optional<Bill> stored = Bill::load(env.context(), bill->header().consumeId);
        QVERIFY(stored && !stored->header().received && !stored->header().change);
    }

    // Every payment type but the reserved "卡付" is money taken at the till, the ones a shop adds
    // included: no password, no card, the balance stays; the bill counts for the member by its
    // own sums (a service bill is service consumption, not goods).
    void memberTillPaymentCountsTheBill_data()
    {
        QTest::addColumn<QString>("payType");
        QTest::newRow("现金") << "现金";
        QTest::newRow("银联") << "银联";
        QTest::newRow("微信, added by the shop") << "微信";
        QTest::newRow("支付宝, added by the shop") << "支付宝";
    }
    void memberTillPaymentCountsTheBill()
    {
        QFETCH(QString, payType);
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("wang"), issueFor(WangFang2, 500)));
        const QByteArray card = rig.card(QStringLiteral("wang"))->memory();
        rig.calls().clear();
        std::optional<Bill> bill = memberBill(env, WangFang2, 80, payType);
        Checkout checkout(env.context(), *bill);
        QCOMPARE(checkout.kind(), payment::PaymentKind::MemberCash);
        QVERIFY(checkout.prepare());
        PaymentRequest r;
        r.coupon = kirn::Money::fromCents(2000);
        QVERIFY(checkout.pay(r));
        MemberFigures expected;
        expected.remainSum = kirn::Money::fromCents(50000);
        expected.consumeAllMoney = kirn::Money::fromCents(8000);
        expected.serverConsumeMoney = kirn::Money::fromCents(8000);
        expected.goodsConsumeMoney = kirn::Money();
        expected.cent = 11;
        expected.consumeCount = 2;
        expected.lasterTime = QStringLiteral("2026-12-12");
        QCOMPARE(figures(env, WangFang2.card), expected);
        const QString id = bill->header().consumeId;
        KIRN_COMPARE_EXACT(billColumn(env, id, "ConsumeCash").toDouble(), 60.0);
        KIRN_COMPARE_EXACT(billColumn(env, id, "ConsumeTicket").toDouble(), 20.0);
        QCOMPARE(billColumn(env, id, "PayTypeName").toString(), payType);
        QVERIFY(billColumn(env, id, "CardID").isNull());
        // The card was neither asked for nor written.
        QCOMPARE(rig.calls(), QStringList());
        QCOMPARE(rig.card(QStringLiteral("wang"))->memory(), card);
        QVERIFY(env.prompter.messages.isEmpty());
        verifyBalanceOfRecord(env, WangFang2.card);
    }

    // A walk-in customer has no card to pay from: a walk-in bill set to "卡付" is refused before
    // the dialog, and a payment asked for anyway changes nothing.
    void walkInBillRefusesTheCardPayment()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill && bill->addLine(service("0101", 50)));
        bill->setPayTypeName(QStringLiteral("卡付"));
        QVERIFY(bill->saveHeader());
        Checkout checkout(env.context(), *bill);
        QVERIFY(!checkout.prepare());
        QVERIFY(checkout.refused());
        QCOMPARE(env.prompter.texts(), QStringList{"散客不能用会员卡支付"});
        QVERIFY(!checkout.pay(PaymentRequest{}));
        QVERIFY(!bill->isPaid());
        QCOMPARE(billColumn(env, bill->header().consumeId, "ConsumePayBoolean").toInt(), 0);
        // Set to a payment at the till, it is paid.
        bill->setPayTypeName(QStringLiteral("微信"));
        QVERIFY(bill->saveHeader());
        Checkout till(env.context(), *bill);
        QVERIFY(till.prepare());
        QVERIFY(till.pay(PaymentRequest{}));
        KIRN_COMPARE_EXACT(billColumn(env, bill->header().consumeId, "ConsumeCash").toDouble(), 50.0);
    }

    // The recomputation at the member lookup counts what checkout counted: paid at the till,
    // looked up, the member's figures stay as the payment left them.
    void tillPaymentAndLookUpGiveTheSameFigures()
    {
        TestEnvironment env;
        addShop(env);
        MemberRepository members(env.db());
        QString error;
        QVERIFY2(members.refreshFromMovements(QStringLiteral("0005"), QStringLiteral("0005"), &error), qPrintable(error));
        std::optional<Bill> bill = memberBill(env, WellOff, 34.2, QStringLiteral("现金"));
        Checkout checkout(env.context(), *bill);
        QVERIFY(checkout.prepare());
        QVERIFY(checkout.pay(PaymentRequest{}));
        const MemberFigures paid = figures(env, WellOff.card);
        KIRN_COMPARE_EXACT(paid.serverConsumeMoney, 34.2);
        KIRN_COMPARE_EXACT(paid.goodsConsumeMoney, 0.0);
        KIRN_COMPARE_EXACT(paid.consumeAllMoney, 34.2);
        QCOMPARE(paid.consumeCount, 1);
        QVERIFY2(members.refreshFromMovements(QStringLiteral("0005"), QStringLiteral("0005"), &error), qPrintable(error));
        QCOMPARE(figures(env, WellOff.card), paid);
    }

    void cardPaymentWritesTheCard()
    {
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issueFor(WellOff, 1000)));
        std::optional<Bill> bill = memberBill(env, WellOff, 50);
        Checkout checkout(env.context(), *bill);
        checkout.prepare();
        QVERIFY(checkout.pay(byPassword("555", 50)));
        QVERIFY2(env.prompter.messages.isEmpty(), qPrintable(env.prompter.texts().join('|')));
        const MemberFigures after = figures(env, WellOff.card);
        KIRN_COMPARE_EXACT(after.remainSum, 950.0);
        const cards::layout::CardContents card = rig.contents(QStringLiteral("zhao"));
        KIRN_COMPARE_EXACT(double(card.balance), 950.0);
        KIRN_COMPARE_EXACT(double(card.spending), 50.0);
        KIRN_COMPARE_EXACT(double(card.payments), 1.0);
        QCOMPARE(double(card.points), double(after.cent));
        verifyBalanceOfRecord(env, WellOff.card);
    }

    // The card took the payment but the database refused the commit: the payment is refunded onto
    // the card, which shows what the books still hold, and the operator is told both.
    void refusedCommitPutsTheCardBack()
    {
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issueFor(WellOff, 1000)));
        const cards::layout::CardContents cardBefore = rig.contents(QStringLiteral("zhao"));
        std::optional<Bill> bill = memberBill(env, WellOff, 50);
        const MemberFigures before = figures(env, WellOff.card);
        QVERIFY(env.refuseCommitAfter("UPDATE", "Member"));
        Checkout checkout(env.context(), *bill);
        QVERIFY(checkout.prepare());
        QVERIFY(!checkout.pay(byPassword("555", 50)));
        const QStringList told = env.prompter.texts();
        QCOMPARE(told.size(), 2);
        QVERIFY2(told[0].startsWith(QStringLiteral("单据保存出错，本次保存已全部撤销！")), qPrintable(told[0]));
        QCOMPARE(told[1], QStringLiteral("本次收款没有保存，IC卡上的扣款已经恢复原样。"));
        QCOMPARE(figures(env, WellOff.card), before);
        QCOMPARE(billColumn(env, bill->header().consumeId, "ConsumePayBoolean").toInt(), 0);
        const cards::layout::CardContents card = rig.contents(QStringLiteral("zhao"));
        QCOMPARE(qRound64(double(card.balance) * 100), qint64(100000));
        QCOMPARE(card.spending, cardBefore.spending);
        QCOMPARE(card.payments, cardBefore.payments);
        QCOMPARE(qRound64(double(card.points)), qint64(before.cent));
    }

    // Whatever card is in the reader gets the member's figures written onto it: it must be his.
    void cardPaymentRefusesWithoutTheMembersCard_data()
    {
        QTest::addColumn<bool>("foreignCard");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("another member's card")
            << true << QStringList{"读卡器中的卡（卡号：0002）不是本单会员的卡（卡号：0005），\n请插入会员本人的卡再收款！"};
        QTest::newRow("no card") << false << QStringList{"没有检测到IC卡，请插卡卡！", "结帐出错"};
    }
    void cardPaymentRefusesWithoutTheMembersCard()
    {
        QFETCH(bool, foreignCard);
        QFETCH(QStringList, messages);
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        if (foreignCard)
            QVERIFY(rig.insertIssuedCard(QStringLiteral("wang"), issueFor(WangFang2, 500)));
        std::optional<Bill> bill = memberBill(env, WellOff, 50);
        const MemberFigures before = figures(env, WellOff.card);
        Checkout checkout(env.context(), *bill);
        checkout.prepare();
        QVERIFY(!checkout.pay(byPassword("555", 50)));
        QCOMPARE(env.prompter.texts(), messages);
        QCOMPARE(figures(env, WellOff.card), before);
        QVERIFY(!bill->isPaid());
        if (foreignCard)
            KIRN_COMPARE_EXACT(double(rig.contents(QStringLiteral("wang")).balance), 500.0);
    }

    // While "卡内余额不足…" is open the member's card is pulled and another member's put in: the OK
    // writes nothing to that card, and the payment is not stored.
    void cardSwappedAtTheBalanceShortQuestion()
    {
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issueFor(WellOff, 1000)));
        QVERIFY(rig.store().remove());
        QVERIFY(rig.insertIssuedCard(QStringLiteral("wang"), issueFor(WangFang1, 30)));
        const QByteArray otherCard = rig.card(QStringLiteral("zhao"))->memory();
        const QByteArray ownCard = rig.card(QStringLiteral("wang"))->memory();
        std::optional<Bill> bill = memberBill(env, WangFang1, 50);
        QVERIFY(bill);
        const MemberFigures payer = figures(env, WangFang1.card);
        const MemberFigures other = figures(env, WellOff.card);
        const QString books = test::invariants::footprint(env.db());
        Checkout checkout(env.context(), *bill);
        checkout.prepare();
        env.prompter.whileOpen = [&](const test::ScriptedPrompter::Message &m) {
            if (m.caption == QStringLiteral("支付余额不足提示")) {
                QString error;
                QVERIFY(rig.store().remove());
                QVERIFY2(rig.store().insert(QStringLiteral("zhao"), &error), qPrintable(error));
            }
        };
        env.prompter.queue(PromptAnswer::Ok);
        QVERIFY(!checkout.pay(byPassword("111", 50)));
        env.prompter.whileOpen = nullptr;

        const QStringList texts = env.prompter.texts();
        QVERIFY2(texts.size() >= 2, qPrintable(texts.join('|')));
        QCOMPARE(texts[0], QStringLiteral("卡内余额不足支付本次消费总金额\n\r是否继续付款"));
        QCOMPARE(texts[1], QStringLiteral("读卡器中的卡不是该会员的卡\r\nIC卡上的卡号“0005”与会员卡号“0001”不符，没有写卡"));
        QCOMPARE(rig.card(QStringLiteral("zhao"))->memory(), otherCard);
        QCOMPARE(rig.card(QStringLiteral("wang"))->memory(), ownCard);
        QVERIFY(!bill->isPaid());
        QCOMPARE(billColumn(env, bill->header().consumeId, "ConsumePayBoolean").toInt(), 0);
        QCOMPARE(figures(env, WangFang1.card), payer);
        QCOMPARE(figures(env, WellOff.card), other);
        QCOMPARE(test::invariants::footprint(env.db()), books);
        verifyBalanceOfRecord(env, WangFang1.card);
        verifyBalanceOfRecord(env, WellOff.card);
    }

    // The card leaves the reader at any step of the payment: either everything is stored and the
    // card holds the new balance, or nothing is stored and the bill stays open.
    void cardPulledDuringPayment_data()
    {
        QTest::addColumn<int>("operations");
        for (int n = 0; n <= LastPull; ++n)
            QTest::addRow("pulled after %d card operations", n) << n;
    }
    void cardPulledDuringPayment()
    {
        QFETCH(int, operations);
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issueFor(WellOff, 1000)));
        std::optional<Bill> bill = memberBill(env, WellOff, 50);
        const MemberFigures before = figures(env, WellOff.card);
        Checkout checkout(env.context(), *bill);
        checkout.prepare();
        rig.reader().pullCardOutAfter(operations);
        const bool paid = checkout.pay(byPassword("555", 50));
        const QString id = bill->header().consumeId;
        QCOMPARE(bill->isPaid(), paid);
        QCOMPARE(billColumn(env, id, "ConsumePayBoolean").toInt(), paid ? 1 : 0);
        // The last row pulls the card only after the whole payment: the table covers every step.
        if (operations == LastPull)
            QVERIFY(paid);
        const cards::layout::CardContents card = rig.contents(QStringLiteral("zhao"));
        if (paid) {
            KIRN_COMPARE_EXACT(figures(env, WellOff.card).remainSum, 950.0);
            QVERIFY(!card.changePending);
            KIRN_COMPARE_EXACT(double(card.balance), 950.0);
        } else {
            QVERIFY(!env.prompter.messages.isEmpty());
            QCOMPARE(figures(env, WellOff.card), before);
            // The card counts as holding what it held before, like the database.
            KIRN_COMPARE_EXACT(double(card.settledValues().balance), 1000.0);
            QVERIFY(billColumn(env, id, "CardID").isNull());
            // What the payment had pending is gone: closing the window later stores an open bill.
            QVERIFY(bill->saveAll());
            QCOMPARE(billColumn(env, id, "ConsumePayBoolean").toInt(), 0);
            QCOMPARE(figures(env, WellOff.card), before);
            // The card put back, the cashier tries again: the payment counts exactly once.
            rig.cancelPullOut();
            QString error;
            QVERIFY2(rig.store().insert(QStringLiteral("zhao"), &error), qPrintable(error));
            Checkout again(env.context(), *bill);
            again.prepare();
            QVERIFY(again.pay(byPassword("555", 50)));
            QCOMPARE(billColumn(env, id, "ConsumePayBoolean").toInt(), 1);
            KIRN_COMPARE_EXACT(figures(env, WellOff.card).remainSum, 950.0);
            const cards::layout::CardContents retried = rig.contents(QStringLiteral("zhao"));
            QVERIFY(!retried.changePending);
            KIRN_COMPARE_EXACT(double(retried.balance), 950.0);
            QCOMPARE(double(retried.spending), double(card.settledValues().spending) + 50);
        }
        verifyBalanceOfRecord(env, WellOff.card);
    }

    // Without a card layer (no reader configured) a card payment is a matter of the books alone:
    // the bill is paid from the member's account, the member's figures move, and nothing is left
    // waiting for a card.
    void cardPaymentWithoutCardLayerChangesTheDatabaseOnly()
    {
        TestEnvironment env;
        addShop(env);
        QVERIFY(!env.context().cardLayer());
        const MemberFigures before = figures(env, WellOff.card);
        std::optional<Bill> bill = memberBill(env, WellOff, 50);
        Checkout checkout(env.context(), *bill);
        QVERIFY(checkout.prepare());
        QVERIFY(checkout.pay(byPassword("555", 50)));
        QVERIFY2(env.prompter.messages.isEmpty(), qPrintable(env.prompter.texts().join('|')));
        const QString id = bill->header().consumeId;
        QCOMPARE(billColumn(env, id, "ConsumePayBoolean").toInt(), 1);
        QCOMPARE(billColumn(env, id, "CardID").toString(), QStringLiteral("0005"));
        QCOMPARE(billColumn(env, id, "PayTypeName").toString(), QStringLiteral("卡付"));
        const MemberFigures after = figures(env, WellOff.card);
        KIRN_COMPARE_EXACT(after.remainSum, 950.0);
        KIRN_COMPARE_EXACT(after.consumeAllMoney, before.consumeAllMoney + kirn::Money::fromCents(5000));
        QCOMPARE(after.consumeCount, before.consumeCount + 1);
        QVERIFY(!UnsettledCardWrite::leftBehind(env.home()));
        verifyBalanceOfRecord(env, WellOff.card);
    }

    // A card-paid bill of 80 reopened and paid again by card unchanged leaves every figure of the
    // member as it was; the reopening is logged and reverses the payment in one go.
    void reopenedCardBillPaidAgainLeavesTheMemberAsBefore_data()
    {
        QTest::addColumn<int>("perPoint");
        QTest::newRow("points ratio 10") << 10;
        QTest::newRow("no points") << 0;
    }
    void reopenedCardBillPaidAgainLeavesTheMemberAsBefore()
    {
        QFETCH(int, perPoint);
        TestEnvironment env;
        addShop(env);
        QVERIFY(env.exec("UPDATE MyParameter SET SysCent = ?", {perPoint}));
        env.context().reloadParameters();
        std::optional<Bill> bill = paidFromTheCard(env, WangFang2, 80);
        QVERIFY(bill);
        const MemberFigures paidOnce = figures(env, WangFang2.card);
        KIRN_COMPARE_EXACT(paidOnce.remainSum, 420.0);
        verifyBalanceOfRecord(env, WangFang2.card);

        const int logsBefore = logRows(env);
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        const QString id = bill->header().consumeId;
        QVERIFY(!bill->isPaid());
        QCOMPARE(billColumn(env, id, "ConsumePayBoolean").toInt(), 0);
        QVERIFY(billColumn(env, id, "CardID").isNull());
        MemberFigures reversed = figures(env, WangFang2.card);
        KIRN_COMPARE_EXACT(reversed.remainSum, 500.0);
        QCOMPARE(reversed.consumeCount, paidOnce.consumeCount - 1);
        QCOMPARE(reversed.cent, paidOnce.cent - (perPoint ? 8 : 0));
        verifyBalanceOfRecord(env, WangFang2.card);
        QCOMPARE(logRows(env), logsBefore + 1);
        QSqlQuery log(env.db());
        QVERIFY(log.exec("SELECT logtype, logoperator, logdate, logtime, logmemo FROM logrecord ORDER BY logid DESC") && log.next());
        QCOMPARE(log.value(0).toString(), QStringLiteral("修改单据"));
        QCOMPARE(log.value(1).toString(), QString::fromUtf8(ModifierName));
        QCOMPARE(log.value(2).toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(log.value(3).toString(), QStringLiteral("10:00:00"));
        QCOMPARE(log.value(4).toString(), QStringLiteral("修改收银单据号：") + id);

        Checkout again(env.context(), *bill);
        again.prepare();
        QVERIFY(again.pay(byPassword("222", bill->header().money.toYuan())));
        QCOMPARE(figures(env, WangFang2.card), paidOnce);
        verifyBalanceOfRecord(env, WangFang2.card);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // Paid again in cash, a reopened card bill no longer counts as a card movement.
    void reopenedCardBillPaidAgainInCashFreesTheCard()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = paidFromTheCard(env, WangFang2, 80);
        QVERIFY(bill);
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        bill->setPayTypeName(QStringLiteral("现金"));
        QVERIFY(bill->saveHeader());
        Checkout cash(env.context(), *bill);
        QCOMPARE(cash.kind(), payment::PaymentKind::MemberCash);
        cash.prepare();
        QVERIFY(cash.pay(PaymentRequest{}));
        KIRN_COMPARE_EXACT(figures(env, WangFang2.card).remainSum, 500.0);
        verifyBalanceOfRecord(env, WangFang2.card);
    }

    // A member bill paid at the till and reopened gives back its visit, totals and points (its
    // money stays with the shop); paid again it counts once.
    void reopenedTillBillCountsOnce_data()
    {
        QTest::addColumn<QString>("payType");
        QTest::newRow("现金") << "现金";
        QTest::newRow("微信") << "微信";
    }
    void reopenedTillBillCountsOnce()
    {
        QFETCH(QString, payType);
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = memberBill(env, WangFang2, 80, payType);
        const MemberFigures before = figures(env, WangFang2.card);
        {
            Checkout checkout(env.context(), *bill);
            checkout.prepare();
            QVERIFY(checkout.pay(PaymentRequest{}));
        }
        const MemberFigures paidOnce = figures(env, WangFang2.card);
        QCOMPARE(paidOnce.consumeCount, 2);
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        MemberFigures reversed = figures(env, WangFang2.card);
        QCOMPARE(reversed.consumeCount, 1);
        QCOMPARE(reversed.cent, 3);
        KIRN_COMPARE_EXACT(reversed.consumeAllMoney, 0.0);
        KIRN_COMPARE_EXACT(reversed.serverConsumeMoney, 0.0);
        KIRN_COMPARE_EXACT(reversed.remainSum, 500.0);
        QCOMPARE(reversed.lasterTime, QStringLiteral("2026-12-12"));
        reversed.lasterTime = before.lasterTime;
        QCOMPARE(reversed, before);
        Checkout again(env.context(), *bill);
        again.prepare();
        QVERIFY(again.pay(PaymentRequest{}));
        QCOMPARE(figures(env, WangFang2.card), paidOnce);
        verifyBalanceOfRecord(env, WangFang2.card);
    }

    // A bill paid at the till with a coupon, reopened and paid again from the card: no coupon is
    // taken from a card, so none stays on the bill to be counted in the statistics.
    void couponOfAnEarlierPaymentGoesWithACardPayment()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = memberBill(env, WangFang2, 80, QStringLiteral("现金"));
        {
            Checkout checkout(env.context(), *bill);
            checkout.prepare();
            PaymentRequest r;
            r.coupon = kirn::Money::fromCents(2000);
            QVERIFY(checkout.pay(r));
        }
        KIRN_COMPARE_EXACT(billColumn(env, bill->header().consumeId, "ConsumeTicket").toDouble(), 20.0);
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        bill->setPayTypeName(QStringLiteral("卡付"));
        QVERIFY(bill->saveHeader());
        Checkout card(env.context(), *bill);
        card.prepare();
        QVERIFY(card.pay(byPassword("222", 80)));
        KIRN_COMPARE_EXACT(billColumn(env, bill->header().consumeId, "ConsumeTicket").toDouble(), 0.0);
        KIRN_COMPARE_EXACT(billColumn(env, bill->header().consumeId, "ConsumeCash").toDouble(), 0.0);
        KIRN_COMPARE_EXACT(figures(env, WangFang2.card).remainSum, 420.0);
        verifyBalanceOfRecord(env, WangFang2.card);
    }

    // The refund goes to the member of the bill's member column: a paying card number left on an
    // old number (as a card replacement of an earlier version left it) no longer loses it.
    void refundFindsTheMemberByTheMemberColumn()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = paidFromTheCard(env, WangFang2, 80);
        QVERIFY(bill);
        KIRN_COMPARE_EXACT(figures(env, WangFang2.card).remainSum, 420.0);
        QVERIFY(env.exec("UPDATE Consume SET CardID = '9999' WHERE ConsumeID = ?", {bill->header().consumeId}));
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        KIRN_COMPARE_EXACT(figures(env, WangFang2.card).remainSum, 500.0);
        QCOMPARE(figures(env, WangFang2.card).consumeCount, 1);
        QVERIFY(env.prompter.messages.isEmpty());
        verifyBalanceOfRecord(env, WangFang2.card);
        // Paid again, the member is charged once.
        Checkout again(env.context(), *bill);
        again.prepare();
        QVERIFY(again.pay(byPassword("222", 80)));
        KIRN_COMPARE_EXACT(figures(env, WangFang2.card).remainSum, 420.0);
        verifyBalanceOfRecord(env, WangFang2.card);
    }

    // A bill paid from the card whose member is gone cannot give its money back: it stays paid.
    void reopeningRefusedWithoutTheMember()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = paidFromTheCard(env, WangFang2, 80);
        QVERIFY(bill);
        QVERIFY(env.exec("UPDATE Consume SET MemberCardNo = '9999' WHERE ConsumeID = ?", {bill->header().consumeId}));
        const int logs = logRows(env);
        QVERIFY(!reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        QCOMPARE(env.prompter.texts(),
                 QStringList{"找不到本单的会员（卡号：9999），卡付的金额无法退回会员，单据不能重开！"});
        QVERIFY(bill->isPaid());
        QCOMPARE(billColumn(env, bill->header().consumeId, "ConsumePayBoolean").toInt(), 1);
        QCOMPARE(logRows(env), logs);
    }

    // With the member's card in the reader the refund goes onto it in the reopening: balance,
    // payments, spending and points as the books have them.
    void reopeningWritesTheRefundOntoTheCard()
    {
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issueFor(WellOff, 1000)));
        std::optional<Bill> bill = paidFromTheCard(env, WellOff, 50);
        QVERIFY(bill);
        KIRN_COMPARE_EXACT(double(rig.contents(QStringLiteral("zhao")).balance), 950.0);
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        QVERIFY2(env.prompter.messages.isEmpty(), qPrintable(env.prompter.texts().join('|')));
        const cards::layout::CardContents card = rig.contents(QStringLiteral("zhao"));
        QVERIFY(!card.changePending);
        KIRN_COMPARE_EXACT(double(card.balance), 1000.0);
        KIRN_COMPARE_EXACT(double(card.payments), 0.0);
        KIRN_COMPARE_EXACT(double(card.spending), 0.0);
        KIRN_COMPARE_EXACT(double(card.points), 3.0);
        KIRN_COMPARE_EXACT(figures(env, WellOff.card).remainSum, 1000.0);
        QCOMPARE(figures(env, WellOff.card).cent, 3);
        QVERIFY(!UnsettledCardWrite::leftBehind(env.home()));
        verifyBalanceOfRecord(env, WellOff.card);
    }

    // A reopening whose commit the database refuses after the refund went onto the card: the
    // card is charged again, so that it holds what the books still hold.
    void refusedReopeningPutsTheCardBack()
    {
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issueFor(WellOff, 1000)));
        std::optional<Bill> bill = paidFromTheCard(env, WellOff, 50);
        QVERIFY(bill);
        const cards::layout::CardContents paid = rig.contents(QStringLiteral("zhao"));
        KIRN_COMPARE_EXACT(double(paid.balance), 950.0);
        const MemberFigures before = figures(env, WellOff.card);
        env.prompter.clear();
        QVERIFY(env.refuseCommitAfter("UPDATE", "Member"));
        QVERIFY(!reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        const QStringList told = env.prompter.texts();
        QCOMPARE(told.size(), 2);
        QCOMPARE(told[1], QStringLiteral("本次操作没有保存，IC卡已经恢复原样。"));
        QCOMPARE(billColumn(env, bill->header().consumeId, "ConsumePayBoolean").toInt(), 1);
        QCOMPARE(figures(env, WellOff.card), before);
        const cards::layout::CardContents card = rig.contents(QStringLiteral("zhao"));
        QVERIFY(!card.changePending);
        KIRN_COMPARE_EXACT(double(card.balance), 950.0);
        KIRN_COMPARE_EXACT(double(card.payments), double(paid.payments));
        KIRN_COMPARE_EXACT(double(card.spending), double(paid.spending));
        KIRN_COMPARE_EXACT(double(card.points), double(paid.points));
        QVERIFY(!UnsettledCardWrite::leftBehind(env.home()));
        verifyBalanceOfRecord(env, WellOff.card);
    }

    // Without the member's card (none in the reader, or another member's) the books go ahead
    // alone and the operator is told; the card's next payment writes the balance of record.
    void reopeningWithoutTheCardTellsTheOperator_data()
    {
        QTest::addColumn<bool>("foreignCard");
        QTest::newRow("no card in the reader") << false;
        QTest::newRow("another member's card") << true;
    }
    void reopeningWithoutTheCardTellsTheOperator()
    {
        QFETCH(bool, foreignCard);
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issueFor(WellOff, 1000)));
        std::optional<Bill> bill = paidFromTheCard(env, WellOff, 50);
        QVERIFY(bill);
        QVERIFY(rig.store().remove());
        if (foreignCard)
            QVERIFY(rig.insertIssuedCard(QStringLiteral("wang"), issueFor(WangFang2, 500)));
        const QByteArray other = foreignCard ? rig.card(QStringLiteral("wang"))->memory() : QByteArray();
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        QCOMPARE(env.prompter.texts(),
                 QStringList{"会员卡（卡号：0005）不在读卡器中，卡上的余额没有改写。\n"
                             "卡上仍显示原来的余额，下次用此卡付款或充值时将改写为1000.00元。"});
        KIRN_COMPARE_EXACT(figures(env, WellOff.card).remainSum, 1000.0);
        KIRN_COMPARE_EXACT(double(rig.contents(QStringLiteral("zhao")).balance), 950.0);
        if (foreignCard) {
            QCOMPARE(rig.card(QStringLiteral("wang"))->memory(), other);
            QVERIFY(rig.store().remove());
        }
        QVERIFY(!UnsettledCardWrite::leftBehind(env.home()));

        // Paid again with the member's card: it takes the balance of record.
        QString error;
        QVERIFY2(rig.store().insert(QStringLiteral("zhao"), &error), qPrintable(error));
        env.prompter.clear();
        Checkout again(env.context(), *bill);
        again.prepare();
        QVERIFY(again.pay(byPassword("555", 50)));
        KIRN_COMPARE_EXACT(figures(env, WellOff.card).remainSum, 950.0);
        KIRN_COMPARE_EXACT(double(rig.contents(QStringLiteral("zhao")).balance), 950.0);
        verifyBalanceOfRecord(env, WellOff.card);
    }

    // The card leaves the reader at any step of the refund: either the bill is reopened and the
    // card holds the refund, or nothing changed, the card counting as holding what it held.
    void cardPulledDuringTheRefund_data()
    {
        QTest::addColumn<int>("operations");
        for (int n = 0; n <= LastPull; ++n)
            QTest::addRow("pulled after %d card operations", n) << n;
    }
    void cardPulledDuringTheRefund()
    {
        QFETCH(int, operations);
        TestEnvironment env;
        addShop(env);
        CardTestRig rig(env);
        QVERIFY(rig.insertIssuedCard(QStringLiteral("zhao"), issueFor(WellOff, 1000)));
        std::optional<Bill> bill = paidFromTheCard(env, WellOff, 50);
        QVERIFY(bill);
        const MemberFigures paid = figures(env, WellOff.card);
        env.prompter.clear();
        rig.reader().pullCardOutAfter(operations);
        const bool reopened = reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName));
        rig.cancelPullOut();
        const cards::layout::CardContents card = rig.contents(QStringLiteral("zhao"));
        QCOMPARE(!bill->isPaid(), reopened);
        QCOMPARE(billColumn(env, bill->header().consumeId, "ConsumePayBoolean").toInt(), reopened ? 0 : 1);
        if (operations == LastPull)
            QVERIFY(reopened);
        if (reopened && env.prompter.messages.isEmpty()) {
            // The card stayed for the whole refund.
            KIRN_COMPARE_EXACT(double(card.settledValues().balance), 1000.0);
            KIRN_COMPARE_EXACT(figures(env, WellOff.card).remainSum, 1000.0);
        } else if (reopened) {
            // Pulled before the refund began: the books went ahead and the operator was told.
            KIRN_COMPARE_EXACT(double(card.settledValues().balance), 950.0);
            QVERIFY(env.prompter.lastText().contains(QStringLiteral("不在读卡器中")));
        } else {
            QVERIFY(!env.prompter.messages.isEmpty());
            QCOMPARE(figures(env, WellOff.card), paid);
            KIRN_COMPARE_EXACT(double(card.settledValues().balance), 950.0);
            QCOMPARE(logRows(env), 0);
        }
        verifyBalanceOfRecord(env, WellOff.card);
    }

    // Checkout reads the bill's member again when it pays: a replacement done in another window
    // while the bill was open moved the member to his new number, and he pays from it.
    void checkoutReadsTheMemberAgain()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = memberBill(env, WangFang2, 80);
        QVERIFY(env.exec("UPDATE Member SET MemberID = '0009', MemberCardID = '0009' WHERE MemberCardID = '0002'"));
        QVERIFY(env.exec("UPDATE Consume SET MemberCardNo = '0009' WHERE MemberCardNo = '0002'"));
        QVERIFY(env.exec("UPDATE CardSailer SET CardID = '0009' WHERE CardID = '0002'"));
        QVERIFY(env.exec("UPDATE ICcard SET ICLicenseID = '0009' WHERE ICLicenseID = '0002'"));
        Checkout checkout(env.context(), *bill);
        QVERIFY(checkout.prepare());
        QVERIFY(checkout.pay(byPassword("222", 80)));
        QVERIFY2(env.prompter.messages.isEmpty(), qPrintable(env.prompter.texts().join('|')));
        QCOMPARE(billColumn(env, bill->header().consumeId, "CardID").toString(), QStringLiteral("0009"));
        KIRN_COMPARE_EXACT(figures(env, "0009").remainSum, 420.0);
        verifyBalanceOfRecord(env, "0009");
    }

    // The bill is read again when it is reopened: a replacement done meanwhile in another window
    // moved the member (and the card that paid) to his new number, and the refund follows him.
    void reopeningReadsTheBillAgain()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = paidFromTheCard(env, WangFang2, 80);
        QVERIFY(bill);
        QCOMPARE(bill->header().memberCardNumber(), QStringLiteral("0002"));
        // Another window: the member's card replaced by 0009, records moved.
        QVERIFY(env.exec("UPDATE Member SET MemberID = '0009', MemberCardID = '0009' WHERE MemberCardID = '0002'"));
        QVERIFY(env.exec("UPDATE Consume SET MemberCardNo = '0009' WHERE MemberCardNo = '0002'"));
        QVERIFY(env.exec("UPDATE Consume SET CardID = '0009' WHERE CardID = '0002'"));
        QVERIFY(env.exec("UPDATE CardSailer SET CardID = '0009' WHERE CardID = '0002'"));
        QVERIFY(env.exec("UPDATE ICcard SET ICLicenseID = '0009' WHERE ICLicenseID = '0002'"));
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        QCOMPARE(bill->header().memberCardNumber(), QStringLiteral("0009"));
        KIRN_COMPARE_EXACT(figures(env, "0009").remainSum, 500.0);
        verifyBalanceOfRecord(env, "0009");
        // Paid again, the member of the new number pays.
        Checkout again(env.context(), *bill);
        again.prepare();
        QVERIFY(again.pay(byPassword("222", 80)));
        KIRN_COMPARE_EXACT(figures(env, "0009").remainSum, 420.0);
        verifyBalanceOfRecord(env, "0009");
    }

    void reopenedWalkInBillIsLoggedOnly()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill->addLine(service("0101", 50)));
        QVERIFY(bill->payInCash(kirn::Money()));
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        QCOMPARE(env.scalar("SELECT logmemo FROM logrecord").toString(), QStringLiteral("修改收银单据号：") + bill->header().consumeId);
        QCOMPARE(billColumn(env, bill->header().consumeId, "ConsumePayBoolean").toInt(), 0);
    }

    // A reopening the database refuses leaves the payment, the member and the log as they were.
    void failedReopeningChangesNothing()
    {
        TestEnvironment env;
        addShop(env);
        std::optional<Bill> bill = paidFromTheCard(env, WangFang2, 80);
        QVERIFY(bill);
        const MemberFigures paid = figures(env, WangFang2.card);
        QVERIFY(env.refuseWrites("UPDATE", "Consume", "NEW.ConsumePayBoolean = 0"));
        QVERIFY(!reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        QCOMPARE(env.prompter.messages.size(), 1);
        QVERIFY(bill->isPaid());
        QCOMPARE(figures(env, WangFang2.card), paid);
        QCOMPARE(logRows(env), 0);
        QCOMPARE(billColumn(env, bill->header().consumeId, "CardID").toString(), QStringLiteral("0002"));
    }
};

QTEST_MAIN(TestCheckout)
#include "tst_checkout.moc"
