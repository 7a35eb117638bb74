/*
 * Builds a complete demo shop inside an open database, using one Writer that runs every statement,
 * draws document numbers and turns any failure into an exception. insertDemoData opens a
 * transaction and calls generate. generate writes the fixed reference rows, sells the member cards
 * and stocks the goods, then walks day by day through the period writing bills, top-ups and log
 * records, calling the paid-bill hook after each bill. The static tables at the top feed all of
 * these steps, and MemberCard values carry each member's running balance between them. Three
 * generators with fixed seeds make the output repeat for the same today. A final pass rewrites
 * each member's balance and totals from the views, and any exception rolls the whole transaction
 * back.
 */
#include "db/DemoData.h"

#include "db/Database.h"
#include "services/SharedServices.h"
#include "text/Gbk.h"
#include "text/Money.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <stdexcept>

namespace kirn::demo {
namespace {

// A catalogue service. type must be one of the ServerClass ids written by insertBaseData, and
// special (stored as tejia) keeps the line at list price even for members.
struct Service
{
    const char *id;
    const char *name;
    const char *type;
    double price;
    bool special;
};

// bill draws each line uniformly from these sixteen entries, so every service is equally likely on
// any line.
const Service Services[] = {
    {"0101", "男士精剪", "01", 38, false},   {"0102", "女士精剪", "01", 58, false},
    {"0103", "儿童剪发", "01", 25, false},   {"0104", "刘海修剪", "01", 10, true},
    {"0201", "数码烫", "02", 288, false},    {"0202", "冷烫", "02", 168, false},
    {"0203", "离子烫", "02", 368, false},    {"0301", "时尚染发", "03", 198, false},
    {"0302", "植物染发", "03", 268, true},   {"0303", "挑染", "03", 128, false},
    {"0401", "深层护理", "04", 98, false},   {"0402", "头皮护理", "04", 128, true},
    {"0403", "焗油", "04", 68, false},       {"0501", "洗吹造型", "05", 30, false},
    {"0502", "新娘造型", "05", 388, false},  {"0503", "盘发", "05", 88, false},
};

// A sellable card type. discount is the member's percent on services, and cent is written both as
// the card's ICcent and as the member's starting MemberCent. price is what the card sells for and
// usable is the balance it loads.
struct CardType
{
    const char *id;
    const char *name;
    double discount;
    int cent;
    double price;
    double usable;
};

// Every card type and member takes 95 % on goods and 90 % on treatments and nursing.
constexpr double MemberGoodsDiscount = 95;

// A member takes the type at its index modulo 3, so with ten members indexes 0, 3, 6 and 9 hold
// silver cards, 1, 4 and 7 gold, and 2, 5 and 8 diamond. A gold card sells for 1000 and loads
// 1100.
const CardType CardTypes[] = {
    {"01", "银卡", 90, 50, 500, 500},
    {"02", "金卡", 80, 100, 1000, 1100},
    {"03", "钻石卡", 70, 200, 2000, 2400},
};

// The birthday is stored as written, in yyyy-MM-dd form, and mobile goes into MemberMemo1.
struct Person
{
    const char *name;
    const char *sex;
    const char *birthday;
    const char *mobile;
};

// Index i becomes card and member number 1001 + i, so the order here fixes each member's number,
// card type, level and sale date.
const Person Members[] = {
    {"王丽", "女", "1988-03-12", "13800138001"}, {"李娜", "女", "1992-07-08", "13800138002"},
    {"张伟", "男", "1985-11-23", "13800138003"}, {"刘洋", "男", "1990-03-30", "13800138004"},
    {"陈静", "女", "1995-12-15", "13800138005"}, {"杨帆", "男", "1983-05-02", "13800138006"},
    {"赵敏", "女", "1998-01-19", "13800138007"}, {"周婷", "女", "1987-09-09", "13800138008"},
    {"吴昊", "男", "1993-12-28", "13800138009"}, {"孙悦", "女", "2000-06-06", "13800138010"},
};

// The salon's staff: two directors, two stylists, two assistants (who wash and help).
struct Employee
{
    const char *id;
    const char *name;
    const char *level;
};

// Order matters: Stylists counts the leading entries as the ones who serve lines and sell, and
// Staff[Stylists] and Staff[Stylists + 1] are taken as the assistants.
const Employee Staff[] = {
    {"D01", "陈总监", "01"}, {"D02", "林总监", "01"}, {"S01", "阿杰", "02"},
    {"S02", "小林", "02"},   {"A01", "小周", "03"},   {"A02", "小雨", "03"},
};
const int Stylists = 4; // the first four cut, perm and colour; the last two assist

// Commission of the card business, in percent of the selling price and of the top-up; the
// rules of the demo say the same.
const double CardSaleRate = 3;
// Both rates are used twice: as the value of their CommissionRule rows and to compute the
// commission stored on each card sale and top-up, so the two agree.
const double TopUpRate = 2;

// Wraps the connection for the generator, so that each helper either succeeds or throws
// std::runtime_error, which insertDemoData turns into a rollback. It keeps references to the
// connection and the hook, so it must not outlive either of them.
class Writer
{
public:
    explicit Writer(QSqlDatabase &db, const PaidBillHook &onBillPaid) : m_db(db), m_onBillPaid(onBillPaid) {}

    // Runs the hook, if one was given, for a bill that is already fully written. A false return
    // throws with the hook's message and aborts the whole demo.
    void billPaid(const QString &consumeId)
    {
        QString error;
        if (m_onBillPaid && !m_onBillPaid(m_db, consumeId, &error))
            throw std::runtime_error(error.toStdString());
    }

    // Binds values in order to the ? marks through db::execBound. The thrown message carries the
    // driver error followed by the SQL text.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(m_db);
        if (!db::execBound(q, sql, values))
            throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
    }

    // First column of every row of a query.
    QList<QVariantList> rows(const QString &sql)
    {
        // Collects every column of every row, one list of values per row. It is used once, for the
        // members' recomputed accounts.
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }

    // Draws the next number of a document counter and prepends that counter's prefix. An empty
    // number means the counter failed, and generation stops.
    QString next(DocCounter counter)
    {
        const QString number = services::nextDocNumber(m_db, counter);
        if (number.isEmpty())
            throw std::runtime_error("document counter failed");
        return services::counterPrefix(counter) + number;
    }

private:
    QSqlDatabase &m_db;
    const PaidBillHook &m_onBillPaid;
};

// Formats a date as the yyyy-MM-dd text that every date column written here receives.
QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Turns minutes after nine into a clock time, so 70 gives 10:10:00. Bills start at most 469
// minutes in and end at most 84 minutes later, so times stay between 09:00 and 18:13.
QString timeText(int minutesFromNine)
{
    return QTime(9, 0).addSecs(minutesFromNine * 60).toString(QStringLiteral("HH:mm:ss"));
}

// Writes the reference rows every later step refers to: shop parameters, service types and
// services, card types, pay types, member and staff levels, staff, commission rules, permission
// groups and the two operators. It runs first because the ids used afterwards are the ones
// inserted here.
void insertBaseData(Writer &w)
{
    // Updates whatever parameter rows exist instead of inserting one. Shop id 01 matches the JMSID
    // that every generated row carries.
    w.exec(QStringLiteral("UPDATE MyParameter SET PointID = ?, SysShopName = ?, SysShopAddress = ?, SysShopTel = ?,"
                          " SysShopPost = ?, SysPrintTile = ?, SysPrintFootTtile = ?, SysCent = ?"),
           {QStringLiteral("01"), QStringLiteral("丽人坊美发沙龙"), QStringLiteral("解放路88号"),
            QStringLiteral("0571-8888666"), QStringLiteral("310000"), QStringLiteral("丽人坊收银单"),
            QStringLiteral("谢谢惠顾，欢迎再次光临！"), 10});
    // The chain's second shop is being set up: its receipts carry its own texts. The demo's own
    // shop (01) prints those of the parameter row.
    w.exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName, ShopAddress, ShopTel, ShopFootTitle) VALUES (?, ?, ?, ?, ?)"),
           {QStringLiteral("02"), QStringLiteral("丽人坊美发沙龙（湖滨店）"), QStringLiteral("湖滨路16号"),
            QStringLiteral("0571-8777555"), QStringLiteral("湖滨店感谢您的光临！")});
    const char *const types[][2] = {{"01", "剪发"}, {"02", "烫发"}, {"03", "染发"}, {"04", "护理"}, {"05", "造型"}};
    for (const auto &t : types)
        w.exec(QStringLiteral("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES (?, ?)"),
               {QString::fromUtf8(t[0]), QString::fromUtf8(t[1])});
    // tejia is stored as 1 or 0 from the special flag.
    for (const Service &s : Services)
        w.exec(QStringLiteral("INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice, tejia) VALUES (?, ?, ?, ?, ?)"),
               {QString::fromUtf8(s.id), QString::fromUtf8(s.name), QString::fromUtf8(s.type), s.price, s.special ? 1 : 0});
    // Each card type gets its own service discount, the shared goods discount and 90 for
    // treatments and nursing, the same values sellCard copies into each member.
    for (const CardType &t : CardTypes)
        w.exec(QStringLiteral("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Goodsdis, Treatdis,"
                              " Nursedis, Cent) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {QString::fromUtf8(t.id), QString::fromUtf8(t.name), t.discount, MemberGoodsDiscount, 90, 90, t.cent});
    // Most salons take payments by phone first.
    const char *const payTypes[][2] = {{"04", "微信"}, {"05", "支付宝"}};
    for (const auto &t : payTypes)
        w.exec(QStringLiteral("INSERT INTO PayType (PayTypeID, PayTypeName) VALUES (?, ?)"),
               {QString::fromUtf8(t[0]), QString::fromUtf8(t[1])});
    // Level ids 01 to 03 follow the same index as the card types, because sellCard gives member i
    // level 0(1 + i % 3).
    const char *const levels[][2] = {{"01", "普通会员"}, {"02", "VIP会员"}, {"03", "钻石会员"}};
    for (const auto &l : levels)
        w.exec(QStringLiteral("INSERT INTO MemberGarden (MemberGardenID, MemberGardenName) VALUES (?, ?)"),
               {QString::fromUtf8(l[0]), QString::fromUtf8(l[1])});
    const char *const staffLevels[][2] = {{"01", "总监"}, {"02", "发型师"}, {"03", "助理"}};
    for (const auto &l : staffLevels)
        w.exec(QStringLiteral("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES (?, ?)"),
               {QString::fromUtf8(l[0]), QString::fromUtf8(l[1])});
    // Every employee gets the same hire date and starts active.
    for (const Employee &e : Staff)
        w.exec(QStringLiteral("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID, EmployeeHireDate,"
                              " EmployeeActive) VALUES (?, ?, ?, '2024-03-01', 1)"),
               {QString::fromUtf8(e.id), QString::fromUtf8(e.name), QString::fromUtf8(e.level)});
    // Directors and stylists take a share of their lines, more when the customer asked for them
    // and on perms; assistants a fixed amount per wash and a little of everything else.
    struct Rule
    {
        // target selects what a rule covers: all lines, a service type, one service, card sales,
        // top-ups or all goods. code names the type or service, level and role restrict who earns
        // the rule, and a null pointer becomes SQL NULL.
        const char *target, *code, *level, *role;
        int designated; // -1: either
        const char *mode;
        double value;
    };
    // For example, a stylist (level 02) has 8 percent on any line, 12 on designated lines and 10
    // on type 02. An assistant has 5 per unit of service 0501 and 2 percent on all lines. How
    // overlapping rows combine is decided by the code that reads them.
    const Rule rules[] = {
        {"all", nullptr, "01", "主", -1, "percent", 12},    {"all", nullptr, "01", "主", 1, "percent", 18},
        {"type", "02", "01", "主", -1, "percent", 15},      {"all", nullptr, "02", "主", -1, "percent", 8},
        {"all", nullptr, "02", "主", 1, "percent", 12},     {"type", "02", "02", "主", -1, "percent", 10},
        {"service", "0501", "03", "助", -1, "unit", 5},    {"all", nullptr, "03", "助", -1, "percent", 2},
        {"cardsale", nullptr, nullptr, nullptr, -1, "percent", CardSaleRate},
        {"topup", nullptr, nullptr, nullptr, -1, "percent", TopUpRate},
        {"allgoods", nullptr, nullptr, nullptr, -1, "percent", 10},
    };
    // A null QVariant of string type, so an absent code, level or role is bound as SQL NULL and
    // not as an empty string. An absent designated flag binds a null int the same way.
    const QVariant none(QMetaType::fromType<QString>());
    for (const Rule &r : rules)
        w.exec(QStringLiteral("INSERT INTO CommissionRule (RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated,"
                              " RuleMode, RuleValue) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {QString::fromUtf8(r.target), r.code ? QVariant(QString::fromUtf8(r.code)) : none,
                r.level ? QVariant(QString::fromUtf8(r.level)) : none, r.role ? QVariant(QString::fromUtf8(r.role)) : none,
                r.designated < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(r.designated),
                QString::fromUtf8(r.mode), r.value});
    // The manager group, whose permission strings are stored exactly as given.
    w.exec(QStringLiteral("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupAA, PowerGroupBB,"
                          " PowerGroupCC, PowerGroupDD, PowerGroupEE, PowerGroupFF, PowerGroupGG)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("01"), QStringLiteral("店长"), QStringLiteral("1111"), QStringLiteral("1"),
            QStringLiteral("11101"), QStringLiteral("1111"), QStringLiteral("1111111"), QStringLiteral("111"),
            QStringLiteral("111111")});
    // The cashier group with its narrower permission strings, assigned to the cashier operator
    // below.
    w.exec(QStringLiteral("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupAA, PowerGroupBB,"
                          " PowerGroupCC, PowerGroupDD, PowerGroupEE, PowerGroupFF, PowerGroupGG)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {QStringLiteral("02"), QStringLiteral("收银员"), QStringLiteral("0000"), QStringLiteral("0"),
            QStringLiteral("11000"), QStringLiteral("1111"), QStringLiteral("0000000"), QStringLiteral("000"),
            QStringLiteral("100000")});
    // Operator passwords go through gbk::storedPasswordForm, the same form sellCard uses for
    // member passwords, not the plain demo text.
    w.exec(QStringLiteral("INSERT INTO Operator (OperatorID, OperatorLoginName, OperatorPassword, OperatorPowerGroupID)"
                          " VALUES (?, ?, ?, ?)"),
           {QStringLiteral("000001"), QString::fromUtf8(ManagerLogin),
            gbk::storedPasswordForm(QString::fromUtf8(ManagerPassword)), QStringLiteral("01")});
    w.exec(QStringLiteral("INSERT INTO Operator (OperatorID, OperatorLoginName, OperatorPassword, OperatorPowerGroupID)"
                          " VALUES (?, ?, ?, ?)"),
           {QStringLiteral("000002"), QString::fromUtf8(CashierLogin),
            gbk::storedPasswordForm(QString::fromUtf8(CashierPassword)), QStringLiteral("02")});
}

// Working state of one sold card while the period is generated. bill and topUp change balance only
// in memory, and only the final pass in generate writes the real balance to the Member row.
struct MemberCard
{
    QString card;
    QString name;
    // Points into the static CardTypes table.
    const CardType *type;
    // The sale date; generate lets a member appear on bills only from this day on.
    QDate since;
    Money balance; // running balance, to top up before the card runs dry
};

// Sells a card: stock row, sale row and the member with the usable amount as balance (the
// gold and diamond cards are sold with a bonus: more usable than their price).
MemberCard sellCard(Writer &w, int index, const QDate &date)
{
    // index must be below the ten members. Worked case, index 4: card 1005, a gold card loading
    // 1100, sold for 1000 over a bank card by Staff[0] with 3 percent (30) as commission, and
    // member level 02.
    const Person &p = Members[index];
    const CardType &t = CardTypes[index % 3];
    // The starting balance is the usable amount, not the price, so gold and diamond members start
    // with 100 and 400 more than they paid.
    MemberCard m{QStringLiteral("%1").arg(1001 + index), QString::fromUtf8(p.name), &t, date, Money::fromYuan(t.usable)};
    // The stock row is inserted already in use (ISUSE 1), unlike the five unsold cards generate
    // adds later with ISUSE 0.
    w.exec(QStringLiteral("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice,"
                          " ICUseMoney, icown, ICcent, ICAddstock, ISUSE, JMSID) VALUES (?, ?, ?, ?, ?, ?, 0, ?, 1, 1, '01')"),
           {m.card, QString::fromUtf8(t.id), dateText(date), Money::fromYuan(t.price).toYuan(),
            Money::fromYuan(t.price).toYuan(), m.balance.toYuan(), t.cent});
    // The card sale's bill number is drawn before its sale number, so the counters advance in the
    // same order on every run.
    const QString consumeId = w.next(DocCounter::XFLSD);
    // Sold by one of the directors and stylists in turn.
    w.exec(QStringLiteral("INSERT INTO CardSailer (SailCardID, ConsumeID, CardID, MemberName, Sailcarddate, paytype, Sailer1,"
                          " Expound1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {w.next(DocCounter::KXSDH), consumeId, m.card, m.name, dateText(date),
            index % 4 == 0 ? QStringLiteral("银联") : QStringLiteral("现金"), QString::fromUtf8(Staff[index % Stylists].id),
            Money::fromYuan(t.price).percent(CardSaleRate).toYuan()});
    // MemberRemainSuM starts at the loaded amount and is overwritten at the end of generate from
    // the card movements. Member number and card number are the same value.
    w.exec(QStringLiteral("INSERT INTO Member (MemberID, MemberName, MemberSex, MemberBrithday, MemberGardenID,"
                          " MemberCardID, MemberCardType, MemberPassword, MemberMemo1, MemberFristTime, MemberUseState,"
                          " MemberRemainSuM, MemberCent, owemoney, MemberDiscount, MemberconGoodsdis,"
                          " MemberconTreatdis, MemberconNursedis) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, 0, ?, ?, 90, 90)"),
           {m.card, m.name, QString::fromUtf8(p.sex), QString::fromUtf8(p.birthday),
            QStringLiteral("0%1").arg(1 + index % 3), m.card, QString::fromUtf8(t.name),
            gbk::storedPasswordForm(QStringLiteral("123456")), QString::fromUtf8(p.mobile), dateText(date),
            m.balance.toYuan(), t.cent, t.discount, MemberGoodsDiscount});
    return m;
}

// Records a top-up of amount plus reward. The seller's commission is 2 percent of the amount only,
// not of the reward. It also adds cent points, and 1000 with a 100 reward adds 1100 to the
// in-memory balance and 20 in commission.
void topUp(Writer &w, MemberCard &m, const QDate &date, Money amount, Money reward, int cent)
{
    // The stylist the member came to sells the top-up, by the day.
    const Employee &seller = Staff[date.day() % Stylists];
    // The braced list is evaluated left to right, so the top-up number is drawn before the bill
    // number. The seller is Staff[day % 4], so on the 13th of a month it is Staff[1].
    w.exec(QStringLiteral("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Consumeid, Card_AddReduceDate,"
                          " Card_AddReduceMoney, RewardMoney, Addcent, paytype, Card_AddReduceOperateName, sailer1, expound1)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {w.next(DocCounter::CZDBH), m.card, w.next(DocCounter::XFLSD), dateText(date), amount.toYuan(),
            reward.toYuan(), cent,
            QStringLiteral("现金"), QString::fromUtf8(ManagerLogin), QString::fromUtf8(seller.id),
            amount.percent(TopUpRate).toYuan()});
    // Only the points change here; the stored balance waits for the final recomputation in
    // generate.
    w.exec(QStringLiteral("UPDATE Member SET MemberCent = MemberCent + ? WHERE MemberCardID = ?"), {cent, m.card});
    m.balance += amount + reward;
}

// Applies a percent discount to a yuan price through Money, so 38 at a gold card's 80 becomes 80
// percent of 38.
Money discounted(double price, double discount)
{
    return Money::fromYuan(price).percent(discount);
}

// The retail shelf and the consumables: a dozen goods, stocked at the start of the period and
// topped up in its middle, used at the chair week by week. The styling wax has fallen below its
// reorder level.
struct DemoGoods
{
    const char *id, *name, *type, *unit, *barcode;
    // Prices and costs are in cents. firstIn and secondIn are the quantities of the two stock-ins,
    // weeklyUse is what the chair consumes each week, and reorder is the low-stock level. P008,
    // P009 and P012 have no price and are only used at the chair.
    int priceCents, costCents, reorder, firstIn, secondIn, weeklyUse;
};

// Stock at today over a 35-day period: P011 receives 3 and loses none, staying below its reorder
// level of 5. P006 receives 40 and 20 and loses 4 in each of five weeks, ending at 40.
const DemoGoods Goods[] = {
    {"P001", "丝蕴洗发水", "01", "瓶", "6901234560017", 6800, 3500, 6, 24, 20, 0},
    {"P002", "丝蕴护发素", "01", "瓶", "6901234560024", 6800, 3500, 6, 20, 12, 0},
    {"P003", "防脱洗发露", "01", "瓶", "6901234560031", 12800, 6400, 4, 12, 10, 0},
    {"P004", "营养发膜", "04", "罐", "6901234560048", 9800, 4200, 4, 20, 6, 1},
    {"P005", "精华护发油", "04", "瓶", "6901234560055", 15800, 7500, 3, 10, 0, 0},
    {"P006", "染膏（自然黑）", "02", "支", "6901234560062", 8800, 2800, 10, 40, 20, 4},
    {"P007", "染膏（栗棕）", "02", "支", "6901234560079", 8800, 2800, 10, 30, 10, 3},
    {"P008", "双氧乳", "02", "瓶", "6901234560086", 0, 1550, 6, 24, 0, 2},
    {"P009", "烫发药水", "02", "盒", "6901234560093", 0, 4580, 5, 20, 10, 2},
    {"P010", "定型发胶", "03", "瓶", "6901234560109", 5800, 2200, 4, 12, 8, 0},
    {"P011", "造型发蜡", "03", "盒", "6901234560116", 6800, 2600, 5, 3, 0, 0},
    {"P012", "一次性毛巾", "04", "包", nullptr, 0, 1290, 8, 30, 20, 5},
};

// Goods on the retail shelf, sold now and then over the counter with a bill.
const char *const RetailGoods[] = {"P001", "P002", "P003", "P004", "P010"};

// Looks up a goods row by id. An unknown id falls back to the first row instead of failing, and
// every id in RetailGoods is present.
const DemoGoods &goodsOf(const char *id)
{
    for (const DemoGoods &g : Goods)
        if (qstrcmp(g.id, id) == 0)
            return g;
    return Goods[0];
}

// Now and then a customer takes a product home: one goods line sold by the stylist, at the
// member's goods discount, with its sale movement. The money of the line, nothing without one.
Money sellGoods(Writer &w, QRandomGenerator &goodsRng, const QString &billId, const QDate &date,
                const Employee &seller, const MemberCard *member)
{
    // Only about one bill in seven sells a product. Goods draws use their own generator, so
    // selling a product never shifts the bill or staff draws.
    if (goodsRng.bounded(7) != 0)
        return Money();
    const DemoGoods &g = goodsOf(RetailGoods[goodsRng.bounded(int(std::size(RetailGoods)))]);
    // Members pay MemberGoodsDiscount percent of the shelf price and walk-ins pay the full price,
    // so P001 at 68.00 costs a member 95 percent of that.
    const double discount = member ? MemberGoodsDiscount : 100;
    const Money price = Money::fromCents(g.priceCents);
    const Money sale = price.percent(discount);
    const QString line = w.next(DocCounter::CPXFD);
    w.exec(QStringLiteral("INSERT INTO GoodsConsume (GoodsconsumeID, ConsumeID, GoodsID, GoodsName, GoodsNumber, GoodsPrice,"
                          " GoodsSailPrice, discount, Goodsmoney, EmployeeID, JMSID) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, '01')"),
           {line, billId, QString::fromUtf8(g.id), QString::fromUtf8(g.name), price.toYuan(), sale.toYuan(), discount,
            sale.toYuan(), QString::fromUtf8(seller.id)});
    // The sale leaves stock as a movement of -1 at unit cost with negative money, linked back to
    // both the goods line and the bill.
    const Money cost = Money::fromCents(g.costCents);
    w.exec(QStringLiteral("INSERT INTO GoodsMove (MoveKind, MoveDocID, MoveDate, GoodsID, MoveQuantity, MoveCost, MoveMoney,"
                          " OperatorName, GoodsconsumeID, JMSID) VALUES ('XS', ?, ?, ?, -1, ?, ?, ?, ?, '01')"),
           {billId, dateText(date), QString::fromUtf8(g.id), cost.toYuan(), (-cost).toYuan(),
            QString::fromUtf8(CashierLogin), line});
    return sale;
}

// How a bill is paid at the till: cash mostly, then bank card and the phone payments.
const char *const TillPayTypes[] = {"现金", "现金", "现金", "银联", "微信", "支付宝"};

// One paid bill: a walk-in bill paid at the till, or a member bill paid from the card or, now
// and then, at the till.
void bill(Writer &w, QRandomGenerator &rng, QRandomGenerator &staffRng, QRandomGenerator &goodsRng, const QDate &date,
          int minute, MemberCard *member)
{
    // Writes up to three service lines, maybe a goods line, then the Consume header, and only then
    // calls the hook. The header goes last because its totals come from the lines, and the hook
    // runs once the header and all lines exist.
    const QString id = w.next(DocCounter::XFLSD);
    // rng decides the line count, the services, the end time, the pay type and card use, while
    // staffRng decides only the people. Changing how staff are drawn therefore leaves the services
    // and money unchanged.
    const int lines = 1 + int(rng.bounded(3));
    Money listSum;
    Money serviceSum;
    const Employee *lastStylist = &Staff[0];
    for (int i = 0; i < lines; ++i) {
        const Service &s = Services[rng.bounded(int(std::size(Services)))];
        // Members pay their card type's discount except on special services; walk-ins and special
        // services stay at 100.
        const double discount = (member && !s.special) ? member->type->discount : 100;
        const Money sale = discounted(s.price, discount);
        // Every line names its stylist; one customer in three asked for him, every other line
        // had an assistant.
        const Employee &stylist = Staff[staffRng.bounded(Stylists)];
        // The last line's stylist is credited with any goods sold on the bill.
        lastStylist = &stylist;
        const bool designated = staffRng.bounded(3) == 0;
        // Half the lines get one of the two assistants and the others a null AssistantID. The
        // second draw happens only for the former, so staffRng's position depends on earlier coin
        // flips.
        const QVariant assistant = staffRng.bounded(2) == 0
            ? QVariant(QString::fromUtf8(Staff[Stylists + int(staffRng.bounded(2))].id))
            : QVariant(QMetaType::fromType<QString>());
        w.exec(QStringLiteral("INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, ServerID, SerTypeID, ServerName,"
                              " ServerconDATE, ServerPrice, ServerNumber, discount, ServerSailPrcie, Servermoney, JMSID,"
                              " EmployeeID, AssistantID, Designated)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, '01', ?, ?, ?)"),
               {w.next(DocCounter::FWXFD), id, QString::fromUtf8(s.id), QString::fromUtf8(s.type),
                QString::fromUtf8(s.name), dateText(date), s.price, discount, sale.toYuan(), sale.toYuan(), QString::fromUtf8(stylist.id),
                assistant, designated ? 1 : 0});
        listSum += Money::fromYuan(s.price);
        serviceSum += sale;
    }
    const Money goodsSum = sellGoods(w, goodsRng, id, date, *lastStylist, member);
    const Money total = serviceSum + goodsSum;
    const QString begin = timeText(minute);
    const QString end = timeText(minute + 25 + int(rng.bounded(60)));
    // The bill's overall service discount as a whole percent. Lines of 38 and 58 at 80 give 30.40
    // + 46.40 over 96, which is 80. A special 10 beside a 38 at 80 gives 40.40 over 48, rounded to
    // 84. A zero list sum falls back to 100.
    const double discount = listSum > Money() ? std::round(double(serviceSum.cents()) / double(listSum.cents()) * 100) : 100;
    // Drawn for every bill, even when the card pays, so the rng sequence does not depend on how a
    // member pays.
    const QString tillPayType = QString::fromUtf8(TillPayTypes[rng.bounded(int(std::size(TillPayTypes)))]);
    if (member) {
        // Four member bills in five are paid from the card: CardID is then set, cash is 0 and the
        // pay type names the card. Otherwise CardID is null and the full total is stored as cash
        // with the till pay type.
        const bool fromCard = rng.bounded(5) != 0;
        // One point per whole 10 yuan of the rounded total, so 76.80 rounds to 77 and earns 7
        // points.
        const int points = int(std::nearbyint(total.toYuan())) / 10;
        w.exec(QStringLiteral("INSERT INTO Consume (ConsumeID, CardID, MemberCardNo, ConsumeName, ConsumeDate,"
                              " ConsumeBeginTime, ConsumeEndTime, ConsumeMoney, ConsumeGoodsMoney, ConsumeServerMoney,"
                              " ConsumeDiscount, ConsumeTicket, ConsumeCash, PayTypeName, ConsumePayBoolean, OperatorID,"
                              " Consumeflag, JMSID)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 1, '02', '1', '01')"),
               {id, fromCard ? QVariant(member->card) : QVariant(QMetaType::fromType<QString>()), member->card,
                member->name, dateText(date), begin, end, total.toYuan(), goodsSum.toYuan(), serviceSum.toYuan(), discount,
                fromCard ? 0.0 : total.toYuan(),
                fromCard ? QStringLiteral("卡付") : tillPayType});
        w.exec(QStringLiteral("UPDATE Member SET MemberCent = MemberCent + ?, MemberConsumeCount = MemberConsumeCount + 1,"
                              " MemberLasterTime = ? WHERE MemberCardID = ?"),
               {points, dateText(date), member->card});
        // Only card payments lower the in-memory balance, and that balance is what triggers
        // generate's top-up below 400.
        if (fromCard)
            member->balance -= total;
    } else {
        // Walk-in bills carry no card fields, a flat discount of 100 and flag 0 instead of 1, and
        // are paid in full at the till.
        w.exec(QStringLiteral("INSERT INTO Consume (ConsumeID, ConsumeName, ConsumeDate, ConsumeBeginTime, ConsumeEndTime,"
                              " ConsumeMoney, ConsumeGoodsMoney, ConsumeServerMoney, ConsumeDiscount, ConsumeTicket,"
                              " ConsumeCash, PayTypeName, ConsumePayBoolean, OperatorID, Consumeflag, JMSID)"
                              " VALUES (?, '散客', ?, ?, ?, ?, ?, ?, 100, 0, ?, ?, 1, '02', '0', '01')"),
               {id, dateText(date), begin, end, total.toYuan(), goodsSum.toYuan(), serviceSum.toYuan(), total.toYuan(),
                tillPayType});
    }
    w.billPaid(id);
}

// Writes goods types and goods, two stock-ins and the weekly use at the chair. Every movement goes
// through move, which stores unit cost and cost times quantity, so deliveries carry positive money
// and use carries negative money.
void insertGoods(Writer &w, const QDate &first, const QDate &today)
{
    const char *const types[][2] = {{"01", "洗护"}, {"02", "染烫"}, {"03", "造型"}, {"04", "护理"}};
    for (const auto &t : types)
        w.exec(QStringLiteral("INSERT INTO GoodsType (GoodsTypeID, GoodsTypeName) VALUES (?, ?)"),
               {QString::fromUtf8(t[0]), QString::fromUtf8(t[1])});
    for (const DemoGoods &g : Goods)
        w.exec(QStringLiteral("INSERT INTO Goods (GoodsID, GoodsName, GoodsTypeID, GoodsUnit, GoodsBarcode, GoodsPrice,"
                              " GoodsCost, GoodsReorder, GoodsActive) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
               {QString::fromUtf8(g.id), QString::fromUtf8(g.name), QString::fromUtf8(g.type), QString::fromUtf8(g.unit),
                g.barcode ? QVariant(QString::fromUtf8(g.barcode)) : QVariant(QMetaType::fromType<QString>()),
                Money::fromCents(g.priceCents).toYuan(), Money::fromCents(g.costCents).toYuan(), g.reorder});
    const auto move = [&](const char *kind, const QString &document, const QDate &date, const DemoGoods &g, int quantity,
                          const char *employee, const char *supplier) {
        const Money cost = Money::fromCents(g.costCents);
        w.exec(QStringLiteral("INSERT INTO GoodsMove (MoveKind, MoveDocID, MoveDate, GoodsID, MoveQuantity, MoveCost,"
                              " MoveMoney, EmployeeID, SupplierName, OperatorName, JMSID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '01')"),
               {QString::fromLatin1(kind), document, dateText(date), QString::fromUtf8(g.id), quantity, cost.toYuan(),
                cost.times(quantity).toYuan(),
                employee ? QVariant(QString::fromUtf8(employee)) : QVariant(QMetaType::fromType<QString>()),
                supplier ? QVariant(QString::fromUtf8(supplier)) : QVariant(QMetaType::fromType<QString>()),
                QString::fromUtf8(ManagerLogin)});
    };
    const char *const supplier = "美源美发用品批发";
    // The second stock-in falls halfway through the period; with 35 days it is on the first day
    // plus 17.
    const QDate middle = first.addDays(first.daysTo(today) / 2);
    // Each stock-in gets one document number shared by all its lines, and goods with no quantity
    // for that delivery are skipped.
    for (const auto &[date, second] : {std::pair{first, false}, std::pair{middle, true}}) {
        const QString document = w.next(DocCounter::SPJHD);
        for (const DemoGoods &g : Goods)
            if (const int quantity = second ? g.secondIn : g.firstIn; quantity > 0)
                move("JH", document, date, g, quantity, nullptr, supplier);
    }
    int week = 0;
    // Use is booked a week at a time from the sixth day. With 35 days that gives days 6, 13, 20,
    // 27 and 34, five documents, each charged to the next of the four stylists in turn.
    for (QDate day = first.addDays(6); day <= today; day = day.addDays(7), ++week) {
        const Employee &stylist = Staff[week % Stylists];
        const QString document = w.next(DocCounter::CPLYH);
        for (const DemoGoods &g : Goods)
            if (g.weeklyUse > 0)
                move("LY", document, day, g, -g.weeklyUse, stylist.id, nullptr);
    }
}

// Fills the 35 days before today, and today itself, in a fixed order: base data, card sales,
// goods, cards in stock, then each day's bills, top-ups and log records, and finally the members'
// accounts.
void generate(Writer &w, const QDate &today)
{
    insertBaseData(w);
    // Fixed seeds make every run with the same today produce the same rows.
    QRandomGenerator rng(20041212);
    // The staff are drawn apart, so that the business stays the same whoever did it.
    QRandomGenerator staffRng(20261212);
    // So are the goods customers take home.
    QRandomGenerator goodsRng(20261213);
    const int days = 35;
    const QDate first = today.addDays(-days);
    QList<MemberCard> members;
    // Member i's card is sold on day 2i of the period, so the last of the ten is sold on day 18.
    // Until their sale date, members cannot appear on bills.
    for (int i = 0; i < int(std::size(Members)); ++i)
        members << sellCard(w, i, first.addDays(i * 2));
    insertGoods(w, first, today);
    // Cards in stock, not yet sold.
    for (int i = 0; i < 5; ++i)
        w.exec(QStringLiteral("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice,"
                              " ICUseMoney, ICcent, ICAddstock, ISUSE, JMSID) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, '01')"),
               {QStringLiteral("%1").arg(2001 + i), QString::fromUtf8(CardTypes[i % 3].id), dateText(first),
                CardTypes[i % 3].price, CardTypes[i % 3].price, CardTypes[i % 3].usable, CardTypes[i % 3].cent});

    for (QDate day = first; day <= today; day = day.addDays(1)) {
        // Four to nine bills a day, each starting 55 minutes after the previous slot plus up to 29
        // minutes of jitter.
        const int bills = 4 + int(rng.bounded(6));
        for (int b = 0; b < bills; ++b) {
            const int minute = b * 55 + int(rng.bounded(30));
            MemberCard *member = nullptr;
            // Half the bills try a member. If that member's card is not yet sold, the bill stays a
            // walk-in, so early days have more walk-ins.
            if (rng.bounded(2) == 0) {
                MemberCard &m = members[rng.bounded(int(members.size()))];
                if (m.since <= day)
                    member = &m;
            }
            // A member whose balance is below 400 tops up 1000 with a 100 reward and 100 points
            // before the bill is written.
            if (member && member->balance < Money::fromCents(400'00))
                topUp(w, *member, day, Money::fromCents(1000'00), Money::fromCents(100'00), 100);
            bill(w, rng, staffRng, goodsRng, day, minute, member);
        }
        // On Saturdays a randomly drawn member who already holds a card also tops up 500 with a 50
        // reward and 50 points.
        if (day.dayOfWeek() == Qt::Saturday) {
            MemberCard &m = members[rng.bounded(int(members.size()))];
            if (m.since <= day)
                topUp(w, m, day, Money::fromCents(500'00), Money::fromCents(50'00), 50);
        }
        // Each day logs the cashier's login in the morning.
        w.exec(QStringLiteral("INSERT INTO logrecord (logtype, logoperator, logdate, logtime, logmemo) VALUES (?, ?, ?, ?, ?)"),
               {QStringLiteral("登录"), QString::fromUtf8(CashierLogin), dateText(day), QStringLiteral("08:55:12"),
                QStringLiteral("系统启动")});
        if (day < today) // today's work is still going on
            w.exec(QStringLiteral("INSERT INTO logrecord (logtype, logoperator, logdate, logtime, logmemo) VALUES (?, ?, ?, ?, ?)"),
                   {QStringLiteral("退出"), QString::fromUtf8(CashierLogin), dateText(day), QStringLiteral("21:05:40"),
                    QStringLiteral("正常退出系统")});
    }
    // The member row is the account of record: balance as the card's movements add up, totals as
    // his paid bills, whatever paid them, each stored to the cent.
    const QList<QVariantList> accounts = w.rows(QStringLiteral(
        "SELECT MemberID,"
        " (SELECT sum(XFJE) FROM vw_memberconall v WHERE v.cardid = Member.MemberCardID),"
        " (SELECT sum(servermoney) FROM vw_paidbill b WHERE b.membercardno = Member.MemberCardID),"
        " (SELECT sum(consumemoney) FROM vw_paidbill b WHERE b.membercardno = Member.MemberCardID),"
        " (SELECT sum(goodsmoney) FROM vw_paidbill b WHERE b.membercardno = Member.MemberCardID)"
        " FROM Member"));
    // The query's column order is id, balance, services, total and goods, so the update takes
    // columns 1, 2, 4 and 3 for its four sums. A member with no rows in a view gets a null sum,
    // which converts to 0.
    for (const QVariantList &account : accounts)
        w.exec(QStringLiteral("UPDATE Member SET MemberRemainSuM = ?, MemberServerConsumeMoney = ?,"
                              " MemberGoodsConsumeMoney = ?, MemberConsumeAllMoney = ? WHERE MemberID = ?"),
               {Money::fromYuan(account.at(1).toDouble()).toYuan(), Money::fromYuan(account.at(2).toDouble()).toYuan(),
                Money::fromYuan(account.at(4).toDouble()).toYuan(), Money::fromYuan(account.at(3).toDouble()).toYuan(),
                account.at(0)});
}

} // namespace

// error must not be null. Every row is written inside one transaction: an exception from the
// generator rolls it back, and so does a failed commit, and both return false with the message.
bool insertDemoData(QSqlDatabase &db, const QDate &today, QString *error, const PaidBillHook &onBillPaid)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    try {
        // The Writer holds references to db and onBillPaid, and both outlive this block.
        Writer w(db, onBillPaid);
        generate(w, today);
    } catch (const std::exception &e) {
        *error = QString::fromStdString(e.what());
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace kirn::demo
