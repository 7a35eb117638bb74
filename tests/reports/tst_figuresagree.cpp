// A day of a shop's business drawn at random from a seed and done through the program's own
// operations: cards sold (some with a bonus), top-ups with their corrections and deletions,
// walk-in and member bills paid in every way there is (cash, bank card, two phone payments the
// shop added, the member's card), some with coupons, some reopened, changed and paid again, some
// left open. The turnover report, the all-business report, both service analyses and the
// statistics window must give the figures the test kept itself, to the cent, and agree with each
// other.

#include "MemberPassword.h"
#include "ReportTestSupport.h"
#include "ShopInvariants.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "member/MemberRepository.h"
#include "modification/BillReopening.h"
#include "queries/BusinessStatistics.h"
#include "windows/CardSale.h"
#include "windows/CardTopUp.h"
#include "windows/ServiceAnalysisWindows.h"
#include "windows/Tfm_count.h"
#include "windows/TurnoverWindows.h"

#include <QDateEdit>
#include <QLabel>
#include <QMap>
#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using namespace kirn;
using namespace kirn::frontdesk;
using kirn::test::TestEnvironment;

namespace {

const QDate Today(2026, 12, 12);
const QString CardPayment = QStringLiteral("卡付");
// The payment types at the till, in the order of their codes.
const QStringList TillTypes{QStringLiteral("现金"), QStringLiteral("银联"), QStringLiteral("微信"), QStringLiteral("支付宝")};

struct Service
{
    const char *id;
    const char *name;
    qint64 cents;  // list price
    bool special;
};

// Prices whose member discounts (90 %, 80 %) come out in whole cents.
const Service Services[] = {
    {"0101", "男士精剪", 3800, false}, {"0102", "女士精剪", 5800, false}, {"0103", "刘海修剪", 2000, true},
    {"0201", "冷烫", 16800, false},    {"0401", "深层护理", 9800, false}, {"0501", "洗吹造型", 3000, false},
};

struct Member
{
    QString card;
    QString name;
    int discount;  // service discount, percent
};

// A bill as the test keeps it: its lines (unit price in cents, quantity), who pays and how.
struct KeptBill
{
    Bill bill;
    bool member = false;
    int discount = 100;
    QList<QPair<qint64, int>> lines;
    QString payType;
    qint64 coupon = 0;
    bool paid = false;

    qint64 money() const
    {
        qint64 sum = 0;
        for (const auto &[unit, quantity] : lines)
            sum += unit * quantity;
        return sum;
    }
    int quantity() const
    {
        int sum = 0;
        for (const auto &line : lines)
            sum += line.second;
        return sum;
    }
};

// What the day took, in cents, as the test counts it.
struct Ledger
{
    QMap<QString, qint64> tillBills;  // paid bills not paid from a card, by payment type
    qint64 cardBills = 0;
    QMap<QString, qint64> topUps;
    QMap<QString, qint64> cardSales;
    qint64 cashOnCashBills = 0;       // what 现金 bills took in money, coupons off
    qint64 coupons = 0;
    int lines = 0;
    int quantity = 0;

    qint64 tillTotal() const { return sum(tillBills); }
    qint64 allBills() const { return tillTotal() + cardBills; }
    qint64 turnover() const { return tillTotal() + sum(topUps) + sum(cardSales); }
    static qint64 sum(const QMap<QString, qint64> &map)
    {
        qint64 s = 0;
        for (const qint64 v : map)
            s += v;
        return s;
    }
};

// Cents of a figure as the grids and labels show it ("￥1,234.5", "1,234.50").
qint64 centsOf(QString text)
{
    text.remove(QStringLiteral("￥")).remove(QLatin1Char(','));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok && !text.isEmpty())
        qWarning() << "not a figure:" << text;
    return qRound64(value * 100);
}

qint64 centsOf(const QVariant &value)
{
    return qRound64(value.toDouble() * 100);
}

QString yuan(qint64 cents)
{
    return QString::number(cents / 100.0, 'f', 2);
}

class Day
{
public:
    explicit Day(quint32 seed) : m_rng(seed) {}

    TestEnvironment env;
    Ledger ledger;

    bool run()
    {
        return baseData() && sellCards() && topUps() && bills() && reopenings() && leaveSomeOpen();
    }

private:
    bool baseData()
    {
        return env.exec("UPDATE MyParameter SET PointID = '01', SysCent = 10")
            && env.exec("INSERT INTO PayType (PayTypeID, PayTypeName) VALUES ('04', '微信'), ('05', '支付宝')")
            && env.exec("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES ('01', '剪发'), ('02', '烫发'),"
                        " ('04', '护理'), ('05', '造型')")
            && env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Goodsdis, Treatdis, Nursedis, Cent)"
                        " VALUES ('01', '银卡', 90, 100, 100, 100, 0), ('02', '金卡', 80, 100, 100, 100, 0)")
            && (env.context().reloadParameters(), env.context().loggedInOperator().loginName = QStringLiteral("小美"), true);
    }

    QString pick(const QStringList &from) { return from.at(int(m_rng.bounded(quint32(from.size())))); }

    // Three cards: one at its price, two sold with a bonus.
    bool sellCards()
    {
        struct Sale
        {
            const char *card;
            const char *type;
            int discount;
            qint64 price;
            qint64 usable;
        };
        const Sale sales[] = {{"C01", "银卡", 90, 50000, 50000}, {"C02", "金卡", 80, 80000, 100000},
                              {"C03", "金卡", 80, 100000, 120000}};
        cards::CardSale selling(env.context());
        for (const Sale &s : sales) {
            cards::SaleForm form;
            form.cardNumber = QString::fromLatin1(s.card);
            form.typeName = QString::fromUtf8(s.type);
            form.listPrice = yuan(s.price);
            form.salePrice = yuan(s.price);
            form.usableAmount = yuan(s.usable);
            form.payType = pick({QStringLiteral("现金"), QStringLiteral("银联"), QStringLiteral("微信")});
            if (!selling.sell(form))
                return false;
            ledger.cardSales[form.payType] += s.price;
            if (!env.exec("UPDATE Member SET MemberName = ? WHERE MemberCardID = ?",
                          {QStringLiteral("会员") + form.cardNumber, form.cardNumber}))
                return false;
            m_members.append({form.cardNumber, QStringLiteral("会员") + form.cardNumber, s.discount});
        }
        return true;
    }

    // A top-up on every card, one corrected and one deleted.
    bool topUps()
    {
        cards::CardTopUp desk(env.context());
        QStringList ids;
        QList<QPair<QString, qint64>> kept;  // pay type, amount of each top-up
        for (const Member &m : std::as_const(m_members)) {
            const std::optional<cards::TopUpMember> member = desk.findMember(m.card);
            if (!member)
                return false;
            cards::TopUpForm form;
            const qint64 amount = 10000 * (1 + qint64(m_rng.bounded(5)));
            form.amount = form.repeatedAmount = yuan(amount);
            form.reward = QStringLiteral("10");
            form.payType = pick({QStringLiteral("现金"), QStringLiteral("银联"), QStringLiteral("支付宝")});
            const std::optional<QString> id = desk.topUp(*member, form);
            if (!id)
                return false;
            ids << *id;
            kept.append({form.payType, amount});
        }
        // The first corrected to another amount and payment type, the last deleted.
        const qint64 corrected = 12345;
        const QString correctedType = pick(TillTypes);
        if (!desk.correct({ids.first(), yuan(corrected), correctedType, Today.toString(Qt::ISODate)}))
            return false;
        kept.first() = {correctedType, corrected};
        if (!desk.remove(ids.last()))
            return false;
        kept.removeLast();
        for (const auto &[type, amount] : std::as_const(kept))
            ledger.topUps[type] += amount;
        return true;
    }

    std::optional<KeptBill> open(bool member)
    {
        if (!member) {
            std::optional<Bill> bill = Bill::openWalkIn(env.context());
            if (!bill)
                return std::nullopt;
            return KeptBill{*bill};
        }
        const Member &m = m_members.at(int(m_rng.bounded(quint32(m_members.size()))));
        QString error;
        const std::optional<MemberRecord> record
            = MemberRepository(env.db()).findByCard(m.card, MemberRepository::Usable::InUseOnly, &error);
        if (!record)
            return std::nullopt;
        std::optional<Bill> bill = Bill::openForMember(env.context(), record->billMember());
        if (!bill)
            return std::nullopt;
        KeptBill kept{*bill};
        kept.member = true;
        kept.discount = m.discount;
        return kept;
    }

    bool addLine(KeptBill &b)
    {
        const Service &s = Services[m_rng.bounded(quint32(std::size(Services)))];
        const PickedService picked{QString::fromLatin1(s.id), QString::fromUtf8(s.name), Money::fromCents(s.cents),
                                   QString::fromLatin1(s.id).left(2), s.special};
        if (!b.bill.addLine(picked))
            return false;
        const int discount = (b.member && !s.special) ? b.discount : 100;
        b.lines.append({s.cents * discount / 100, 1});
        const int quantity = 1 + int(m_rng.bounded(3));
        if (quantity > 1) {
            if (!b.bill.setQuantity(b.bill.lineCount() - 1, quantity))
                return false;
            b.lines.last().second = quantity;
        }
        return true;
    }

    // The way a bill is paid: a member from his card or at the till, a walk-in customer at the
    // till; now and then a coupon at the till.
    void choosePayment(KeptBill &b)
    {
        b.payType = b.member && m_rng.bounded(2) == 0 ? CardPayment : pick(TillTypes);
        b.coupon = b.payType != CardPayment && m_rng.bounded(4) == 0 ? 500 : 0;
        b.bill.setPayTypeName(b.payType);
    }

    bool pay(KeptBill &b)
    {
        if (!b.bill.saveHeader())
            return false;
        Checkout checkout(env.context(), b.bill);
        if (!checkout.prepare())
            return false;
        PaymentRequest request;
        request.coupon = kirn::Money::fromCents(b.coupon);
        request.password = members::password::initialStored();
        request.amountAfterDiscount = kirn::Money::fromCents(b.money());
        if (!checkout.pay(request))
            return false;
        b.paid = true;
        count(b, +1);
        return true;
    }

    void count(const KeptBill &b, int sign)
    {
        if (b.payType == CardPayment) {
            ledger.cardBills += sign * b.money();
        } else {
            ledger.tillBills[b.payType] += sign * b.money();
            ledger.coupons += sign * b.coupon;
            if (b.payType == QStringLiteral("现金"))
                ledger.cashOnCashBills += sign * (b.money() - b.coupon);
        }
        ledger.lines += sign * int(b.lines.size());
        ledger.quantity += sign * b.quantity();
    }

    bool bills()
    {
        for (int i = 0; i < 14; ++i) {
            std::optional<KeptBill> b = open(m_rng.bounded(2) == 0);
            if (!b)
                return false;
            const int lines = 1 + int(m_rng.bounded(3));
            for (int l = 0; l < lines; ++l)
                if (!addLine(*b))
                    return false;
            choosePayment(*b);
            if (!pay(*b))
                return false;
            m_bills.push_back(std::move(*b));
        }
        return true;
    }

    // Three paid bills reopened, changed (one more line or a line's quantity) and paid again,
    // perhaps another way; a fourth reopened and left open.
    bool reopenings()
    {
        for (int r = 0; r < 4; ++r) {
            KeptBill &b = m_bills.at(r * 3 + int(m_rng.bounded(3)));
            if (!b.paid)
                continue;
            if (!reopenPaidBill(env.context(), b.bill, QStringLiteral("店长")))
                return false;
            b.paid = false;
            count(b, -1);
            if (r == 3)
                continue;
            if (m_rng.bounded(2) == 0) {
                if (!addLine(b))
                    return false;
            } else {
                const int quantity = b.lines.first().second + 1;
                if (!b.bill.setQuantity(0, quantity))
                    return false;
                b.lines.first().second = quantity;
            }
            choosePayment(b);
            if (!pay(b))
                return false;
        }
        return true;
    }

    // Bills opened and never paid count nowhere.
    bool leaveSomeOpen()
    {
        for (int i = 0; i < 2; ++i) {
            std::optional<KeptBill> b = open(i == 0);
            if (!b || !addLine(*b) || !b->bill.saveAll())
                return false;
        }
        return true;
    }

    QRandomGenerator m_rng;
    QList<Member> m_members;
    std::vector<KeptBill> m_bills;
};

// Each row of a grid as "key|cents".
QStringList sumsByKey(DataGrid &grid, const QString &key, const QString &money)
{
    QStringList rows;
    for (int r = 0; r < grid.rowCountOfResult(); ++r)
        rows << grid.value(r, key).toString() + QLatin1Char('|') + QString::number(centsOf(grid.value(r, money)));
    rows.sort();
    return rows;
}

QStringList expectedByKey(const QMap<QString, qint64> &map)
{
    QStringList rows;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value() != 0)
            rows << it.key() + QLatin1Char('|') + QString::number(it.value());
    rows.sort();
    return rows;
}

qint64 columnSum(DataGrid &grid, const QString &field)
{
    qint64 sum = 0;
    for (int r = 0; r < grid.rowCountOfResult(); ++r)
        sum += centsOf(grid.value(r, field));
    return sum;
}

int quantitySum(DataGrid &grid, const QString &field)
{
    int sum = 0;
    for (int r = 0; r < grid.rowCountOfResult(); ++r)
        sum += grid.value(r, field).toInt();
    return sum;
}

void queryAllTabs(reports::TurnoverListWindow &window)
{
    for (int tab = 0; tab < reports::TurnoverListWindow::TabCount; ++tab) {
        window.startEdit(tab)->setDate(Today);
        window.endEdit(tab)->setDate(Today);
        window.query(tab);
    }
}

qint64 label(QWidget &window, const char *name)
{
    auto *l = window.findChild<QLabel *>(QLatin1String(name));
    if (!l) {
        qWarning() << "no label" << name;
        return -1;
    }
    return centsOf(l->text());
}

} // namespace

class TestFiguresAgree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    void randomDayAgreesAcrossTheReports_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {20261212u, 7u, 424242u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void randomDayAgreesAcrossTheReports()
    {
        QFETCH(quint32, seed);
        Day day(seed);
        QVERIFY2(day.run(), qPrintable(day.env.prompter.texts().join('|')));
        const Ledger &l = day.ledger;
        QVERIFY(l.cardBills > 0 && l.tillBills.size() >= 3);
        AppContext &context = day.env.context();

        // 营业额报表: the money taken at the till, whatever the type.
        reports::Tfm_daysail turnover(context);
        turnover.show();
        queryAllTabs(turnover);
        DataGrid &lines = *turnover.grid(0);
        QCOMPARE(centsOf(lines.footerText(lines.columnOf("conmoney"))), l.tillTotal());
        QCOMPARE(centsOf(turnover.grid(1)->footerText(1)), l.tillTotal());
        QCOMPARE(sumsByKey(*turnover.grid(2), "paytype", "conmoneysum"), expectedByKey(l.tillBills));

        // 按日期查询营业: every paid bill, those paid from the card under their own type.
        reports::Tfmsailbydate all(context);
        all.show();
        queryAllTabs(all);
        DataGrid &allLines = *all.grid(0);
        QCOMPARE(centsOf(allLines.footerText(allLines.columnOf("conmoney"))), l.allBills());
        QCOMPARE(allLines.rowCountOfResult(), l.lines);
        QCOMPARE(quantitySum(allLines, "connumber"), l.quantity);
        QCOMPARE(centsOf(all.grid(1)->footerText(1)), l.allBills());
        QMap<QString, qint64> everyType = l.tillBills;
        everyType[CardPayment] += l.cardBills;
        QCOMPARE(sumsByKey(*all.grid(2), "paytype", "conmoneysum"), expectedByKey(everyType));

        // 服务分类汇总 and 服务收入分析: the same lines, their quantities and money.
        reports::Tfmcount_ser summary(context);
        summary.show();
        summary.startEdit()->setDate(Today);
        summary.query();
        QCOMPARE(summary.grid()->footerText(2).toInt(), l.quantity);
        QCOMPARE(centsOf(summary.grid()->footerText(3)), l.allBills());
        reports::Tfm_analyzeser income(context);
        income.show();
        income.startEdit()->setDate(Today);
        income.query();
        DataGrid &incomeGrid = *income.grid();
        QCOMPARE(incomeGrid.rowCountOfResult(), l.lines);
        QCOMPARE(incomeGrid.footerText(1).toInt(), l.lines);
        QCOMPARE(quantitySum(incomeGrid, "数量"), l.quantity);
        QCOMPARE(centsOf(incomeGrid.footerText(incomeGrid.columnOf("服务金额"))), l.allBills());
        QCOMPARE(columnSum(incomeGrid, "服务金额"), l.allBills());

        // 营业统计分析.
        reports::Tfm_count statistics(context);
        statistics.show();
        statistics.compute();
        QVERIFY(statistics.figures());
        QCOMPARE(label(statistics, "all"), l.turnover());
        QCOMPARE(label(statistics, "member"), l.cardBills);
        QCOMPARE(label(statistics, "server"), l.allBills());
        QCOMPARE(label(statistics, "goods"), qint64(0));
        QCOMPARE(label(statistics, "ticket"), l.coupons);
        QCOMPARE(label(statistics, "cardin"), Ledger::sum(l.topUps));
        QCOMPARE(label(statistics, "sailcard"), Ledger::sum(l.cardSales));
        QCOMPARE(label(statistics, "cash"),
                 l.cashOnCashBills + l.topUps.value(QStringLiteral("现金")) + l.cardSales.value(QStringLiteral("现金")));
        QCOMPARE(label(statistics, "yinlian"), l.tillBills.value(QStringLiteral("银联")) + l.topUps.value(QStringLiteral("银联"))
                                                   + l.cardSales.value(QStringLiteral("银联")));
        // A row per payment type that occurs: at the till in the order of the types' codes, then
        // the card payments; the rows at the till add up to the turnover.
        QStringList expectedRows;
        qint64 rowsAtTheTill = 0;
        for (const QString &type : TillTypes) {
            const qint64 bills = l.tillBills.value(type);
            const qint64 topUps = l.topUps.value(type);
            const qint64 sales = l.cardSales.value(type);
            if (!l.tillBills.contains(type) && !l.topUps.contains(type) && !l.cardSales.contains(type))
                continue;
            expectedRows << QStringLiteral("%1|%2|%3|%4|%5").arg(type).arg(bills).arg(topUps).arg(sales).arg(bills + topUps + sales);
            rowsAtTheTill += bills + topUps + sales;
        }
        expectedRows << QStringLiteral("%1|%2|0|0|%2").arg(CardPayment).arg(l.cardBills);
        DataGrid &types = *statistics.payTypeGrid();
        QStringList shownRows;
        for (int r = 0; r < types.rowCountOfResult(); ++r)
            shownRows << QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(types.value(r, "paytype").toString())
                             .arg(centsOf(types.value(r, "bills")))
                             .arg(centsOf(types.value(r, "topups")))
                             .arg(centsOf(types.value(r, "cardsales")))
                             .arg(centsOf(types.value(r, "total")));
        QCOMPARE(shownRows, expectedRows);
        QCOMPARE(rowsAtTheTill, l.turnover());

        // The members' accounts stayed sound through it all.
        QCOMPARE(test::invariants::balances(day.env.db()), QStringList());
        QCOMPARE(test::invariants::memberTotals(day.env.db()), QStringList());
        QCOMPARE(test::invariants::memberVisits(day.env.db()), QStringList());
    }
};

QTEST_MAIN(TestFiguresAgree)
#include "tst_figuresagree.moc"
