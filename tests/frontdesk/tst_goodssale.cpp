/*
 * Exercises goods lines on front-desk bills: how they are priced, how paying takes the goods from
 * stock and reopening puts them back, the short-stock question, voiding, the receipt and the
 * cashier's picker at the till. Each test builds a fresh TestEnvironment with the regular shop and
 * the goods shop, works a Bill through Checkout, and then checks stock through GoodsCatalog, rows
 * in GoodsMove and GoodsConsume, and the member's figures. Most tests end with verifyShop, so
 * stock and balance invariants must hold after each scenario. A seeded random run also checks
 * stock against a plain count of sales, reopenings and stock documents.
 */
#include "ExactMoney.h"
#include "GoodsTestShop.h"
#include "PosDriver.h"
#include "PosFixture.h"
#include "ShopInvariants.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "modification/BillReopening.h"
#include "picker/Tfmbf_goods.h"
#include "pos/PosWindow.h"
#include "receipt/FrontDeskReceipt.h"
#include "stock/GoodsCatalog.h"
#include "stock/SaleStock.h"
#include "stock/StockBook.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using namespace kirn::test::pos;
using kirn::test::TestEnvironment;

namespace {

// The goods shop's goods as the picker hands them over: 洗发水 ￥68 (10 in stock), 染膏 ￥45 (4 in
// stock), 护发素 ￥58 (never in stock).
const PickedGoods Shampoo{QStringLiteral("G01"), QStringLiteral("洗发水"), Money::fromCents(6800)};
// Four in stock, so a line of five, or five sold in total, makes the stock run short.
const PickedGoods Dye{QStringLiteral("G02"), QStringLiteral("染膏"), Money::fromCents(4500)};
// Nothing is ever in stock, so any quantity of this product triggers the short-stock question.
const PickedGoods Conditioner{QStringLiteral("G03"), QStringLiteral("护发素"), Money::fromCents(5800)};

// A service line, used so that bills carry a service amount beside the goods amount.
const PickedService Haircut{QStringLiteral("0101"), QStringLiteral("洗剪吹"), Money::fromCents(5000), QStringLiteral("01"), false};

// Both shops are needed: the regular fixture gives members and staff, and the goods shop gives the
// goods and their stock.
void addShops(TestEnvironment &env)
{
    addShop(env);
    test::addGoodsShop(env);
}

// Returns -999999 when the catalog cannot give a stock, so a failed lookup shows up as a mismatch
// in QCOMPARE and not as a plausible count.
qint64 stockOf(TestEnvironment &env, const QString &goodsId)
{
    QString error;
    const std::optional<std::int64_t> stock = goods::GoodsCatalog(env.db()).stockOf(goodsId, &error);
    return stock ? qint64(*stock) : -999999;
}

// Looks the member up by card among usable members only; a missing member or a refused bill both
// give nullopt, which the callers catch with QVERIFY.
std::optional<Bill> memberBill(TestEnvironment &env, const ShopMember &m, const QString &payType)
{
    QString error;
    const auto member = MemberRepository(env.db()).findByCard(QString::fromLatin1(m.card),
                                                              MemberRepository::Usable::InUseOnly, &error);
    if (!member)
        return std::nullopt;
    std::optional<Bill> bill = Bill::openForMember(env.context(), member->billMember());
    if (!bill)
        return std::nullopt;
    // The pay type name decides how Checkout settles the bill: "现金" is paid at the till and "卡付"
    // is paid from the member's card.
    bill->setPayTypeName(payType);
    return bill;
}

// Short-circuits, so pay runs only after prepare succeeds; isPaid is checked too, because a
// refused short-stock question has to leave the bill unpaid.
bool payAtTheTill(TestEnvironment &env, Bill &bill)
{
    Checkout checkout(env.context(), bill);
    return checkout.prepare() && checkout.pay(PaymentRequest{}) && bill.isPaid();
}

// The fixture's older bills predate lines and counters: the goods and balance rules hold.
void verifyShop(TestEnvironment &env)
{
    const QStringList problems = test::invariants::goodsStock(env.db()) + test::invariants::balances(env.db());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Counts the sale movements (kind 'XS') booked against one bill, which is one movement per paid
// goods line.
int saleMovements(TestEnvironment &env, const QString &consumeId)
{
    return env.scalar("SELECT count(*) FROM GoodsMove WHERE MoveKind = 'XS' AND MoveDocID = ?", {consumeId}).toInt();
}

} // namespace

// Each slot builds its own TestEnvironment, so no database state carries over from one test to the
// next.
class TestGoodsSale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    // A goods line is priced like a service line: the member's goods discount on a member bill,
    // full price on a walk-in bill; quantity, discount and sale price edited by the cashier.
    void goodsLinesArePricedLikeServiceLines_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("salePrice");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<double>("discount");
        // The fixture's members take 95 % on goods.
        QTest::newRow("walk-in at list price") << true << QString() << 0.0 << qint64(6800) << 1 << qint64(6800) << 100.0;
        QTest::newRow("member's goods discount") << false << QString() << 0.0 << qint64(6460) << 1 << qint64(6460) << 95.0;
        // 6800 × 95 % = 6460 per bottle, and 3 × 6460 = 19380.
        QTest::newRow("three bottles") << false << QStringLiteral("quantity") << 3.0 << qint64(6460) << 3 << qint64(19380) << 95.0;
        // Setting the quantity to 0 is accepted and leaves a quantity of 1, so the amount stays
        // 6800.
        QTest::newRow("quantity 0 stands for 1") << true << QStringLiteral("quantity") << 0.0 << qint64(6800) << 1 << qint64(6800) << 100.0;
        // 6800 × 85 % = 5780, so the sale price follows from the typed discount.
        QTest::newRow("typed discount") << true << QStringLiteral("discount") << 85.0 << qint64(5780) << 1 << qint64(5780) << 85.0;
        // The discount is derived back from the typed price: 6000 / 6800 ≈ 88.2 %, kept as 88. The
        // member discount is replaced by it.
        QTest::newRow("typed sale price") << false << QStringLiteral("price") << 60.0 << qint64(6000) << 1 << qint64(6000) << 88.0;
    }
    void goodsLinesArePricedLikeServiceLines()
    {
        QFETCH(bool, walkIn);
        QFETCH(QString, edit);
        QFETCH(double, value);
        QFETCH(qint64, salePrice);
        QFETCH(int, quantity);
        QFETCH(qint64, amount);
        QFETCH(double, discount);
        TestEnvironment env;
        addShops(env);
        std::optional<Bill> bill = walkIn ? Bill::openWalkIn(env.context()) : memberBill(env, WangFang2, QStringLiteral("现金"));
        QVERIFY(bill);
        QVERIFY(bill->addLine(Haircut));
        QVERIFY(bill->addGoods(Shampoo));
        // An empty edit keeps the price that addGoods gave the line.
        if (edit == QStringLiteral("quantity"))
            QVERIFY(bill->setGoodsQuantity(0, int(value)));
        else if (edit == QStringLiteral("discount"))
            QVERIFY(bill->setGoodsDiscount(0, value));
        else if (edit == QStringLiteral("price"))
            QVERIFY(bill->setGoodsSalePrice(0, test::yuan(value)));
        const GoodsLine &line = bill->goodsLine(0);
        // The first goods line id the fixture hands out; the paid tests check it again in
        // GoodsconsumeID.
        QCOMPARE(line.lineId, QStringLiteral("CP00000001"));
        QCOMPARE(line.salePrice.cents(), salePrice);
        QCOMPARE(line.quantity, quantity);
        QCOMPARE(line.amount.cents(), amount);
        QCOMPARE(line.discount, discount);
        // The header is saved at once with the goods in its amount; the line waits for the payment.
        const Money service = bill->line(0).amount;
        // The header splits its total: goodsMoney holds the goods, serverMoney holds the services,
        // and money holds both.
        QCOMPARE(bill->header().goodsMoney.cents(), amount);
        QCOMPARE(bill->header().money, service + line.amount);
        QCOMPARE(bill->header().serverMoney, service);
        const QString id = bill->header().consumeId;
        KIRN_COMPARE_EXACT(env.scalar("SELECT ConsumeGoodsMoney FROM Consume WHERE ConsumeID = ?", {id}).toDouble(),
                           line.amount.toYuan());
        // Nothing has been written to GoodsConsume yet, even though the header already holds the
        // goods amount.
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsConsume").toInt(), 0);

        // saveAll writes the goods lines as well, so the reload below must give back the same
        // lines and the same goods sum.
        QVERIFY(bill->saveAll());
        const std::optional<Bill> loaded = Bill::load(env.context(), id);
        QVERIFY(loaded);
        QCOMPARE(loaded->goodsLines(), bill->goodsLines());
        QCOMPARE(loaded->sums().goods, line.amount);
        verifyShop(env);
    }

    // Edits that would give an impossible line are refused, and the line or bill stays as it was.
    void goodsLineEditsAreRefusedWhenTheyCannotHold()
    {
        TestEnvironment env;
        addShops(env);
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill);
        // Removing from an empty goods list fails and shows a prompt to the operator.
        QVERIFY(!bill->removeGoods(0));
        QCOMPARE(env.prompter.texts().value(0), QStringLiteral("无可删除的记录！"));
        // A product with no list price (Money() is zero) is still accepted as a line.
        QVERIFY(bill->addGoods(PickedGoods{QStringLiteral("G09"), QStringLiteral("赠品"), Money()}));
        // Without a list price no discount follows from a sale price.
        QVERIFY(!bill->setGoodsSalePrice(0, test::yuan(5)));
        // A discount above 100 % is refused, and the amount stays zero.
        QVERIFY(!bill->setGoodsDiscount(0, 120));
        QCOMPARE(bill->goodsLine(0).amount, Money());
        QVERIFY(bill->removeGoods(0));
        QCOMPARE(bill->goodsLineCount(), 0);
        // Removing the last goods line takes the goods amount out of the header total again.
        QCOMPARE(bill->header().money, Money());
    }

    // Paid in cash, by bank card or from the member's card: the goods leave stock in the
    // payment's transaction, one sale movement per goods line at the goods' latest cost, and
    // come back when the bill is reopened.
    void paymentTakesTheGoodsFromStock_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::newRow("walk-in, cash") << QStringLiteral("walk-in");
        QTest::newRow("member, at the till") << QStringLiteral("member cash");
        QTest::newRow("member, from the card") << QStringLiteral("member card");
    }
    void paymentTakesTheGoodsFromStock()
    {
        QFETCH(QString, payment);
        TestEnvironment env;
        addShops(env);
        // Each payment kind uses the WellOff member except the walk-in; "卡付" sends checkout to the
        // card payment path.
        std::optional<Bill> bill = payment == QStringLiteral("walk-in") ? Bill::openWalkIn(env.context())
            : memberBill(env, WellOff, payment == QStringLiteral("member card") ? QStringLiteral("卡付") : QStringLiteral("现金"));
        QVERIFY(bill);
        QVERIFY(bill->addLine(Haircut));
        QVERIFY(bill->addGoods(Shampoo));
        // Three of the ten shampoo bottles and one of the four dye tubes, so the stock is enough
        // and no question is asked.
        QVERIFY(bill->setGoodsQuantity(0, 3));
        QVERIFY(bill->addGoods(Dye));
        // Gives only the second line a seller; the movement checks below read the shampoo line,
        // not this one.
        QVERIFY(bill->setGoodsSeller(1, QStringLiteral("A01")));
        // The total is taken before paying, because a card payment must charge exactly this
        // amount.
        const Money amount = bill->header().money;
        if (payment == QStringLiteral("member card")) {
            Checkout checkout(env.context(), *bill);
            QVERIFY(checkout.prepare());
            PaymentRequest request;
            // The password goes in as its stored form, the same as checkPassword receives.
            request.password = members::password::storedForm(QString::fromLatin1(WellOff.password));
            // The goods lines already carry the member's goods discount: checkout takes the bill as it stands.
            const std::optional<MemberCheck> check = checkout.checkPassword(request.password);
            QVERIFY(check);
            // No further member discount is applied at checkout, so the discounted amount equals
            // the bill total.
            QCOMPARE(checkout.discountedAmount(*check), amount);
            request.amountAfterDiscount = amount;
            QVERIFY(checkout.pay(request));
            // The card's balance in the fixture starts at 100000 cents, and the amount paid comes
            // straight off it.
            KIRN_COMPARE_EXACT(figures(env, WellOff.card).remainSum, (Money::fromCents(100000) - amount).toYuan());
        } else {
            QVERIFY(payAtTheTill(env, *bill));
        }
        const QString id = bill->header().consumeId;
        // 10 − 3 = 7 and 4 − 1 = 3 after the sale.
        QCOMPARE(stockOf(env, QStringLiteral("G01")), 7);
        QCOMPARE(stockOf(env, QStringLiteral("G02")), 3);
        QSqlQuery q(env.db());
        // Ordered by line id, so the shampoo line comes before the dye line.
        QVERIFY(q.prepare("SELECT GoodsID, MoveQuantity, MoveCost, MoveMoney, MoveDate, GoodsconsumeID, OperatorName, JMSID"
                          " FROM GoodsMove WHERE MoveKind = 'XS' AND MoveDocID = ? ORDER BY GoodsconsumeID"));
        q.addBindValue(id);
        QVERIFY(q.exec());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("G01"));
        // The quantity is negative because goods leave stock, and the money is the quantity times
        // the cost: −3 × 10.00 = −30.00.
        QCOMPARE(q.value(1).toInt(), -3);
        KIRN_COMPARE_EXACT(q.value(2).toDouble(), 10.0);
        KIRN_COMPARE_EXACT(q.value(3).toDouble(), -30.0);
        QCOMPARE(q.value(4).toString(), QStringLiteral("2026-12-12"));
        // The movement points back to the goods line it sold, through the line id.
        QCOMPARE(q.value(5).toString(), bill->goodsLine(0).lineId);
        QCOMPARE(q.value(6).toString(), QStringLiteral("小美"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("01"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("G02"));
        // One tube at a cost of 25.50, so −25.50.
        KIRN_COMPARE_EXACT(q.value(3).toDouble(), -25.5);
        QVERIFY(!q.next());
        // The lines as paid, the goods sum of the bill and, for a member, his goods total.
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsConsume WHERE ConsumeID = ?", {id}).toInt(), 2);
        if (payment != QStringLiteral("walk-in"))
            QCOMPARE(figures(env, WellOff.card).goodsConsumeMoney, bill->sums().goods);
        // A member's goods lines show among his lines as "产品消费"; a walk-in bill has no member.
        QCOMPARE(env.scalar("SELECT count(*) FROM vw_mb_con_brow WHERE contype = '产品消费' AND consumeid = ?", {id}).toInt(),
                 payment == QStringLiteral("walk-in") ? 0 : 2);
        verifyShop(env);

        // Reopening puts back the stock, deletes the sale movements and, for a member, clears his
        // goods total.
        QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
        QCOMPARE(stockOf(env, QStringLiteral("G01")), 10);
        QCOMPARE(stockOf(env, QStringLiteral("G02")), 4);
        QCOMPARE(saleMovements(env, id), 0);
        if (payment != QStringLiteral("walk-in"))
            QCOMPARE(figures(env, WellOff.card).goodsConsumeMoney, Money());
        verifyShop(env);

        // Corrected and paid again at the till: one bottle less.
        QVERIFY(bill->setGoodsQuantity(0, 2));
        // Even a card bill is paid in cash the second time, so the till path needs no password.
        bill->setPayTypeName(QStringLiteral("现金"));
        QVERIFY(payAtTheTill(env, *bill));
        QCOMPARE(stockOf(env, QStringLiteral("G01")), 8);
        // New movements are booked again, one for each of the two goods lines, under the same bill
        // id.
        QCOMPARE(saleMovements(env, id), 2);
        verifyShop(env);
    }

    // Selling more than the stock asks first, No being the default: No leaves the bill open and
    // the stock as it was; Yes sells and the stock goes below zero.
    void shortStockIsSoldOnlyOnTheOperatorsWord()
    {
        TestEnvironment env;
        addShops(env);
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill);
        QVERIFY(bill->addGoods(Dye));
        // One above the four in stock, and the conditioner line below has none at all, so both
        // lines are short.
        QVERIFY(bill->setGoodsQuantity(0, 5));
        // With quantity 1 and none in stock, this line is short too.
        QVERIFY(bill->addGoods(Conditioner));
        // A single queued answer; the single message checked below shows that both short lines are
        // asked about in one question.
        env.prompter.queue(PromptAnswer::No);
        QVERIFY(!payAtTheTill(env, *bill));
        QCOMPARE(env.prompter.messages.size(), 1);
        const test::ScriptedPrompter::Message asked = env.prompter.messages.first();
        QCOMPARE(asked.text, goods::SaleStock::belowZeroQuestion());
        QCOMPARE(asked.text, QStringLiteral("库存不足，仍然销售吗？"));
        QCOMPARE(asked.defaultAnswer, PromptAnswer::No);
        // The caption lists each short product with its current stock.
        QVERIFY2(asked.caption.contains(QStringLiteral("染膏（库存 4）")), qPrintable(asked.caption));
        QVERIFY2(asked.caption.contains(QStringLiteral("护发素（库存 0）")), qPrintable(asked.caption));
        const QString id = bill->header().consumeId;
        QVERIFY(!bill->isPaid());
        // After a No the bill is neither marked paid in the database nor written to GoodsConsume
        // or GoodsMove.
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume WHERE ConsumeID = ?", {id}).toInt(), 0);
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsConsume").toInt(), 0);
        QCOMPARE(saleMovements(env, id), 0);
        QCOMPARE(stockOf(env, QStringLiteral("G02")), 4);
        // The lines are still waiting to be written, so the same bill can be paid again.
        QVERIFY(bill->hasUnwrittenLines());

        // Clears the earlier message before the next answer is queued.
        env.prompter.clear();
        env.prompter.queue(PromptAnswer::Yes);
        QVERIFY(payAtTheTill(env, *bill));
        // 4 − 5 = −1 and 0 − 1 = −1: with a Yes the stock may go below zero.
        QCOMPARE(stockOf(env, QStringLiteral("G02")), -1);
        QCOMPARE(stockOf(env, QStringLiteral("G03")), -1);
        verifyShop(env);
    }

    // Stock that suffices is not asked about, however close it runs.
    void enoughStockIsNotAskedAbout()
    {
        TestEnvironment env;
        addShops(env);
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill);
        QVERIFY(bill->addGoods(Dye));
        // Exactly the stock on hand: selling four of four asks nothing and leaves zero.
        QVERIFY(bill->setGoodsQuantity(0, 4));
        QVERIFY(payAtTheTill(env, *bill));
        QVERIFY(env.prompter.messages.isEmpty());
        QCOMPARE(stockOf(env, QStringLiteral("G02")), 0);
    }

    void voidedBillTakesItsGoodsLines()
    {
        TestEnvironment env;
        addShops(env);
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill);
        QVERIFY(bill->addGoods(Shampoo));
        // saveAll writes the goods line, so there is a GoodsConsume row to be removed.
        QVERIFY(bill->saveAll());
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsConsume").toInt(), 1);
        // Voiding an open bill deletes its goods lines; no stock had been taken, so the stock
        // stays at 10.
        QVERIFY(bill->voidOpen());
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsConsume").toInt(), 0);
        QCOMPARE(stockOf(env, QStringLiteral("G01")), 10);
        verifyShop(env);
    }

    void receiptPrintsTheGoodsAfterTheServices()
    {
        TestEnvironment env;
        addShops(env);
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        QVERIFY(bill);
        QVERIFY(bill->addLine(Haircut));
        QVERIFY(bill->addGoods(Shampoo));
        QVERIFY(bill->setGoodsQuantity(0, 2));
        QVERIFY(bill->setGoodsDiscount(0, 90));
        QVERIFY(payAtTheTill(env, *bill));
        const BillReceipt receipt
            = frontDeskReceipt(env.context(), bill->header(), bill->lines(), std::nullopt, bill->goodsLines());
        // One service line and one goods line, with the goods printed after the service.
        QCOMPARE(receipt.lines.size(), 2);
        QCOMPARE(receipt.lines.at(1).serviceName, QStringLiteral("洗发水"));
        QCOMPARE(receipt.lines.at(1).quantity, 2.0);
        QCOMPARE(receipt.lines.at(1).discount, 90.0);
        // List 50 + 2 × 68 = 186, due 50 + 2 × 61.20 = 172.40.
        QCOMPARE(receiptListTotal(receipt.lines), Money::fromCents(18600));
        KIRN_COMPARE_EXACT(receipt.consumeMoney, 172.4);
        QStringList printed;
        // Lays out the 58 mm POS page and gathers every text placed on it, to check that the
        // product name is printed.
        for (const printing::PositionedText &t : billReceiptPage(printing::ReceiptLayout::Pos58, receipt).texts)
            printed << t.text;
        QVERIFY2(printed.contains(QStringLiteral("洗发水")), qPrintable(printed.join(QLatin1Char('|'))));
    }

    // Sales, reopenings and every stock document in a random order: the stock of each goods
    // always equals what a plain count of the operations gives, and the shop's invariants hold.
    void randomSequenceKeepsStockEqualToItsMovements()
    {
        TestEnvironment env;
        addShops(env);
        // A fixed seed, so a failure can be reproduced step by step.
        QRandomGenerator rng(20261214);
        // The model of stock on hand, starting from the goods shop's figures.
        QHash<QString, qint64> expected{{QStringLiteral("G01"), 10}, {QStringLiteral("G02"), 4}, {QStringLiteral("G03"), 0}};
        const PickedGoods goods[] = {Shampoo, Dye, Conditioner};
        // The bills that are still paid, each with the total sold per goods id, so a reopening can
        // add exactly those amounts back.
        QList<std::pair<QString, QHash<QString, qint64>>> paid; // bill, its goods
        goods::StockBook book(env.context());
        for (int step = 0; step < 60; ++step) {
            // Values 0 and 1 sell, 2 reopens, 3 books stock in, 4 books staff use and 5 counts
            // stock. A 2 with no paid bill goes on to the last branch and counts stock instead.
            const int what = int(rng.bounded(6));
            if (what <= 1) {
                std::optional<Bill> bill = Bill::openWalkIn(env.context());
                QVERIFY(bill);
                QHash<QString, qint64> sold;
                // One to three lines of one to three units each; the same product may come twice,
                // so the sold amounts are added up per goods id.
                const int lines = 1 + int(rng.bounded(3));
                for (int i = 0; i < lines; ++i) {
                    const PickedGoods &g = goods[rng.bounded(3)];
                    const int quantity = 1 + int(rng.bounded(3));
                    QVERIFY(bill->addGoods(g));
                    QVERIFY(bill->setGoodsQuantity(bill->goodsLineCount() - 1, quantity));
                    sold[g.goodsId] += quantity;
                }
                bool shortOfStock = false;
                for (auto it = sold.cbegin(); it != sold.cend(); ++it)
                    shortOfStock = shortOfStock || expected.value(it.key()) < it.value();
                const bool sell = rng.bounded(2) == 0;
                // The answer is queued whether or not a question comes; the clear afterwards drops
                // an unused answer.
                env.prompter.queue(sell ? PromptAnswer::Yes : PromptAnswer::No);
                const bool done = payAtTheTill(env, *bill);
                env.prompter.clear();
                // A bill with enough stock is always paid; a short bill is paid only on Yes.
                QCOMPARE(done, !shortOfStock || sell);
                if (done) {
                    for (auto it = sold.cbegin(); it != sold.cend(); ++it)
                        expected[it.key()] -= it.value();
                    paid.append({bill->header().consumeId, sold});
                } else {
                    // A refused bill is voided so it leaves no open lines behind.
                    QVERIFY(bill->voidOpen());
                }
            } else if (what == 2 && !paid.isEmpty()) {
                // Takes the bill out of the list, so the same bill can never be reopened twice.
                const auto [id, sold] = paid.takeAt(int(rng.bounded(int(paid.size()))));
                std::optional<Bill> bill = Bill::load(env.context(), id);
                QVERIFY(bill);
                QVERIFY(reopenPaidBill(env.context(), *bill, QString::fromUtf8(ModifierName)));
                for (auto it = sold.cbegin(); it != sold.cend(); ++it)
                    expected[it.key()] += it.value();
                // After reopening, the bill is voided rather than paid again, so its goods stay in
                // stock.
                QVERIFY(bill->voidOpen());
            } else if (what == 3) {
                const QString id = goods[rng.bounded(3)].goodsId;
                const int quantity = 1 + int(rng.bounded(6));
                // Stock in raises the stock by the quantity booked.
                QVERIFY(book.stockIn({QStringLiteral("2026-12-12"), QStringLiteral("美源批发"), QString(), QString(),
                                      {{id, quantity, Money::fromCents(900)}}}).done());
                expected[id] += quantity;
            } else if (what == 4) {
                const QString id = goods[rng.bounded(3)].goodsId;
                const int quantity = 1 + int(rng.bounded(2));
                QVERIFY(book.staffUse({QStringLiteral("2026-12-12"), QString(), QStringLiteral("A01"), QString(),
                                       {{id, quantity, Money()}}},
                                      goods::BelowZero::Allow).done());
                expected[id] -= quantity;
            } else {
                const QString id = goods[rng.bounded(3)].goodsId;
                const int counted = int(rng.bounded(8));
                QVERIFY(book.count({QStringLiteral("2026-12-12"), QString(), QString(), QString(), {{id, counted, Money()}}}).done());
                // A count sets the stock to the counted value, whatever it was before.
                expected[id] = counted;
            }
            // The check runs after every step, so the first step where catalog and model differ is
            // the one reported.
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QCOMPARE(stockOf(env, it.key()), it.value());
            const QStringList problems = test::invariants::goodsStock(env.db());
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("step %1: ").arg(step) + problems.join(QLatin1Char('\n'))));
        }
        verifyShop(env);
    }

    // At the desk: "增加产品", the barcode scanned into the picker and Enter, the line priced and
    // its seller typed; paid, the goods leave stock.
    void cashierScansAProductAtTheDesk()
    {
        TestEnvironment env;
        addShops(env);
        // The real POS window driven through its widgets, with no calls on Bill.
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        pos.openWalkIn();
        auto *pages = pos.find<QTabWidget>("PageControl1");
        QCOMPARE(pages->tabText(1), QStringLiteral("产品消费 "));
        QVERIFY(pos.enabled("bntADDgoods"));
        // The handler is registered before the click that opens the picker; it types the barcode
        // into the search field and presses Enter to pick the matching product.
        onNextDialog<goods::Tfmbf_goods>([](goods::Tfmbf_goods &picker) {
            QLineEdit *find = picker.findChild<QLineEdit *>(QStringLiteral("edtfind"));
            QTest::keyClicks(find, QStringLiteral("6901234567892"));
            QTest::keyClick(find, Qt::Key_Return);
        });
        pos.click("bntADDgoods");
        DataGrid *grid = pos.find<DataGrid>("DBGridGoods");
        QCOMPARE(grid->rowCountOfResult(), 1);
        QCOMPARE(grid->value(0, QStringLiteral("GoodsName")).toString(), QStringLiteral("洗发水"));
        // Edits go through the grid's model, just as a cell typed by the cashier would.
        QVERIFY(grid->model()->setData(grid->model()->index(0, grid->columnOf(QStringLiteral("GoodsNumber"))), 2));
        QVERIFY(grid->model()->setData(grid->model()->index(0, grid->columnOf(QStringLiteral("EmployeeID"))),
                                       QStringLiteral("A01")));
        QCOMPARE(grid->value(0, QStringLiteral("EmployeeName")).toString(), QStringLiteral("阿杰"));
        // 2 × 68.00 = 136.00 at list price on a walk-in bill.
        QCOMPARE(window.currentBill()->header().money, Money::fromCents(13600));
        // A 工号 of nobody in service is not kept.
        QVERIFY(!grid->model()->setData(grid->model()->index(0, grid->columnOf(QStringLiteral("EmployeeID"))),
                                        QStringLiteral("A02")));
        QCOMPARE(window.currentBill()->goodsLine(0).employeeId, QStringLiteral("A01"));
        env.prompter.clear();
        // Pays 136.00 through the window's settlement; two bottles sold take G01 from 10 to 8.
        pos.pay(Settlement{std::nullopt, 136.0});
        QVERIFY(window.currentBill()->isPaid());
        QCOMPARE(stockOf(env, QStringLiteral("G01")), 8);
        verifyShop(env);
    }
};

QTEST_MAIN(TestGoodsSale)
#include "tst_goodssale.moc"
