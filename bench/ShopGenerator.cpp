/*
 * Builds benchmark shop databases by simulating a salon's trade over a run of days and writing the
 * same business into several shop writers at once. Random supplies three separate reproducible
 * streams: the main trade, staff choices and goods choices. Simulation writes the base data first.
 * It then plays each day's card sales, top-ups and bills in time order while it keeps member
 * balances, stock levels and document counters. Writers for cut shops take only the days from
 * their first kept day on. finish() then gives each of them the carried-over members, opening
 * balances, opening stock and counters.
 */
#include "ShopGenerator.h"

#include "ShopWriter.h"

#include "commission/CommissionRules.h"
#include "commission/RuleCodes.h"
#include "db/Database.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kirn::bench {
namespace {

// xoshiro256** seeded through splitmix64: the same numbers on every platform and compiler.
class Random
{
public:
    // Each of the four state words is one splitmix64 output over the advancing seed, so equal
    // seeds give equal sequences.
    explicit Random(std::uint64_t seed)
    {
        for (auto &word : m_state) {
            seed += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            word = z ^ (z >> 31);
        }
    }

    // One xoshiro256** step: the result comes from state word 1 before the state is mixed.
    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // 0 <= n < bound
    int below(int bound) { return int((next() >> 11) % std::uint64_t(bound)); }
    // 0 <= x < 1
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // p of 0 or less never hits and p of 1 or more always hits.
    bool chance(double p) { return unit() < p; }

    // Index picked by weight.
    template <typename Weights>
    int weighted(const Weights &weights, int total)
    {
        // total should be the sum of the weights. For weights {50, 35, 15} and total 100, r = 60
        // passes the first weight, becomes 10 and falls in the second, so index 1 is returned. If
        // total exceeds the sum, the last index is the fallback.
        int r = below(total);
        int i = 0;
        for (const int w : weights) {
            if (r < w)
                return i;
            r -= w;
            ++i;
        }
        return i - 1;
    }

private:
    // k must lie in 1..63, or a shift by 64 is undefined; the callers use 7 and 45.
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_state[4];
};

// --- the shop's base data ------------------------------------------------------------------

struct Service
{
    // The first two digits of the id repeat the service type.
    const char *id;
    const char *name;
    const char *type;
    int price;      // yuan
    bool special;   // special price: no member discount
    int weight;     // how often it is asked for
};

// The weights sum to 140, the total that bill() computes at its first call.
const Service Services[] = {
    {"0101", "洗剪吹", "01", 38, false, 30},     {"0102", "男士精剪", "01", 48, false, 15},
    {"0103", "女士精剪", "01", 68, false, 12},   {"0104", "儿童理发", "01", 25, false, 6},
    {"0105", "洗吹造型", "01", 30, false, 14},   {"0106", "刘海修剪", "01", 10, true, 4},
    {"0201", "普通烫", "02", 198, false, 5},     {"0202", "数码烫", "02", 388, false, 4},
    {"0203", "陶瓷烫", "02", 468, false, 2},     {"0204", "离子烫", "02", 358, false, 3},
    {"0205", "卷发造型", "02", 88, false, 2},    {"0301", "普通染发", "03", 168, false, 6},
    {"0302", "植物染", "03", 298, false, 3},     {"0303", "挑染", "03", 238, false, 2},
    {"0304", "漂发", "03", 180, false, 2},       {"0305", "补染发根", "03", 128, false, 3},
    {"0401", "焗油", "04", 88, false, 6},        {"0402", "头皮护理", "04", 128, false, 4},
    {"0403", "营养护理", "04", 158, false, 4},   {"0404", "水疗", "04", 198, false, 2},
    {"0405", "头部按摩", "04", 58, true, 5},     {"0501", "新娘造型", "05", 588, false, 1},
    {"0502", "晚宴盘发", "05", 168, false, 2},   {"0503", "编发", "05", 58, false, 3},
};

// Pairs of type id and name, written as the service types.
const char *const ServiceTypes[][2] = {{"01", "剪发"}, {"02", "烫发"}, {"03", "染发"}, {"04", "护理"}, {"05", "造型"}};

struct CardType
{
    const char *id;
    const char *name;
    int discount;   // percent on services
    int price;      // yuan: list price, selling price and money on the card
    int cent;       // points credited with the card
    int share;      // of the cards sold
};

// The shares add up to 100, the total sellCard() passes to weighted(). The index order 0, 1, 2
// also gives the member level 01, 02, 03 in finish().
const CardType CardTypes[] = {
    {"01", "普通卡", 95, 300, 0, 50},
    {"02", "银卡", 88, 1000, 100, 35},
    {"03", "金卡", 80, 2000, 300, 15},
};

struct TopUpKind
{
    int money;
    int reward;
    int share;
};

// Money paid, reward added on top and share of top-ups; the shares add up to 100, the total
// topUp() uses.
const TopUpKind TopUpKinds[] = {{300, 0, 30}, {500, 30, 35}, {1000, 100, 25}, {2000, 300, 10}};

// Hours of the day (9 to 21) weighted by how busy they are.
const int HourWeights[] = {2, 5, 7, 5, 6, 8, 9, 9, 8, 7, 8, 6, 2};
// Monday to Sunday, January to December.
const double WeekdayFactor[] = {0.78, 0.82, 0.86, 0.92, 1.08, 1.32, 1.22};
// Indexed by month - 1; the weekday factors above are indexed by QDate::dayOfWeek() - 1, Monday
// being 1.
const double MonthFactor[] = {1.25, 0.95, 0.95, 1.0, 1.05, 0.95, 0.9, 0.9, 1.0, 1.1, 0.95, 1.1};

// The salon's staff: directors and stylists cut, perm and colour (the busier ones more often);
// assistants wash and help.
struct StaffMember
{
    const char *id;
    const char *name;
    const char *level;
    const char *hired;
};

const char *const StaffLevels[][2] = {{"01", "总监"}, {"02", "发型师"}, {"03", "助理"}};

// Order matters: the first Stylists entries are the ones lines name as stylist, and the rest are
// the only ones picked as assistants.
const StaffMember Staff[] = {
    {"D01", "陈总监", "01", "2015-06-01"}, {"D02", "林总监", "01", "2015-06-01"}, {"S01", "阿杰", "02", "2016-03-01"},
    {"S02", "小林", "02", "2016-03-01"},   {"S03", "阿强", "02", "2016-09-01"},   {"S04", "小慧", "02", "2016-09-01"},
    {"A01", "小周", "03", "2016-10-01"},   {"A02", "小雨", "03", "2016-10-01"},
};
// stylist() draws from StylistWeights, which has exactly this many entries.
const int Stylists = 6;     // the first six; the others assist
// How many of the lines each stylist does, the busier ones more.
const int StylistWeights[] = {4, 3, 5, 5, 4, 4};
// Must equal the sum of StylistWeights (4+3+5+5+4+4 = 25).
const int StylistWeightTotal = 25;

// A linear search by id. An empty id, such as a line without assistant, finds nothing and gives
// nullptr, which commissionRows() uses to skip that person.
const StaffMember *staffMember(const std::string &id)
{
    for (const StaffMember &s : Staff)
        if (id == s.id)
            return &s;
    return nullptr;
}

// Directors and stylists take a share of their lines, more when asked for and on perms;
// assistants a fixed amount per wash and blow-dry and a little of everything else; the card
// business a percentage of the money taken.
const RuleRow Rules[] = {
    {1, "all", nullptr, "01", "主", -1, "percent", 12},     {2, "all", nullptr, "01", "主", 1, "percent", 18},
    {3, "type", "02", "01", "主", -1, "percent", 15},       {4, "all", nullptr, "02", "主", -1, "percent", 8},
    {5, "all", nullptr, "02", "主", 1, "percent", 12},      {6, "type", "02", "02", "主", -1, "percent", 10},
    {7, "service", "0105", "03", "助", -1, "unit", 5},      {8, "all", nullptr, "03", "助", -1, "percent", 2},
    {9, "cardsale", nullptr, nullptr, nullptr, -1, "percent", 3},
    {10, "topup", nullptr, nullptr, nullptr, -1, "percent", 2},
    {11, "allgoods", nullptr, nullptr, nullptr, -1, "percent", 10},
};

// The rules above as the program reads them from the table.
std::vector<staff::CommissionRule> commissionRules()
{
    // A null pointer in a RuleRow becomes a null QString, so a rule with no code or level carries
    // none.
    auto text = [](const char *t) { return t ? QString::fromUtf8(t) : QString(); };
    std::vector<staff::CommissionRule> rules;
    for (const RuleRow &row : Rules) {
        staff::CommissionRule r;
        r.id = row.id;
        // The dereference relies on every target text in Rules being one targetFrom accepts; the
        // mode below relies on the same for modeFrom.
        r.target = *staff::codes::targetFrom(text(row.target));
        r.code = text(row.code);
        r.levelId = text(row.level);
        // Role and designated stay unset when the row leaves them open: a null role, or designated
        // -1. Designated 1 sets true and 0 sets false.
        if (row.role)
            r.role = staff::codes::roleFrom(text(row.role));
        if (row.designated >= 0)
            r.designated = row.designated == 1;
        r.mode = *staff::codes::modeFrom(text(row.mode));
        r.value = row.value;
        rules.push_back(r);
    }
    return rules;
}

// Most surnames are one character; the last two have two.
const char *const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱",
                                "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯",
                                "邓", "曹", "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "蔡", "余", "杜",
                                "叶", "程", "苏", "魏", "吕", "丁", "任", "沈", "姚", "卢", "欧阳", "司马"};
const char *const GivenNames[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳", "勇", "军", "杰",
                                  "娟", "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英", "玲", "华", "红",
                                  "婷", "雪", "琳", "晶", "慧", "颖", "倩", "莉", "萍", "燕", "梅", "兰", "悦",
                                  "欣怡", "子涵", "雨萱", "思彤", "佳怡", "梓萱", "浩然", "宇轩", "晓", "丹"};


// --- goods ------------------------------------------------------------------------------------

const char *const GoodsTypes[][2] = {{"01", "洗发水"}, {"02", "护发素"}, {"03", "发膜"},   {"04", "染发产品"},
                                     {"05", "烫发产品"}, {"06", "造型产品"}, {"07", "头皮护理"}, {"08", "护理安瓶"}};

// The sizes a product comes in, smallest first, with the price of each size against the
// product's base price (percent) and its unit.
struct SizeSet
{
    const char *unit;
    const char *sizes[5];
    int pricePercent[5];
};

// The middle size is always 100 percent, so a product's basePrice is the price of its third size.
const SizeSet Bottles = {"瓶", {"200ml", "400ml", "500ml", "750ml", "1000ml"}, {60, 90, 100, 135, 170}};
const SizeSet Tubes = {"支", {"60g", "80g", "100g", "120g", "150g"}, {65, 85, 100, 115, 140}};
const SizeSet Jars = {"盒", {"150g", "250g", "300g", "500g", "1000g"}, {60, 85, 100, 150, 260}};
const SizeSet SmallBottles = {"瓶", {"30ml", "50ml", "80ml", "100ml", "150ml"}, {55, 80, 100, 120, 160}};
const SizeSet Boxes = {"盒", {"5支装", "6支装", "10支装", "12支装", "20支装"}, {55, 65, 100, 115, 180}};

struct Product
{
    const char *name;
    const char *type;
    const SizeSet *sizes;
    int basePrice;  // yuan, the middle size
    int weight;     // how often it sells
    bool atTheChair;  // the staff use its large sizes in service
};

// The catalogue takes 40 products here; each has five sizes in its SizeSet.
const Product Products[] = {
    {"去屑洗发水", "01", &Bottles, 68, 9, true},     {"控油洗发水", "01", &Bottles, 68, 7, false},
    {"修护洗发水", "01", &Bottles, 78, 8, true},     {"柔顺洗发水", "01", &Bottles, 58, 6, false},
    {"防脱洗发水", "01", &Bottles, 98, 5, false},    {"滋养洗发水", "01", &Bottles, 72, 4, false},
    {"修护护发素", "02", &Bottles, 62, 6, true},     {"柔顺护发素", "02", &Bottles, 58, 5, false},
    {"保湿护发素", "02", &Bottles, 58, 3, false},    {"焗油护发素", "02", &Bottles, 68, 3, true},
    {"深层修护发膜", "03", &Jars, 98, 6, true},      {"烫染修护发膜", "03", &Jars, 108, 5, true},
    {"滋养发膜", "03", &Jars, 88, 3, false},         {"蛋白发膜", "03", &Jars, 118, 3, false},
    {"植物染发膏", "04", &Tubes, 58, 4, true},       {"无氨染发膏", "04", &Tubes, 68, 3, true},
    {"遮白染发膏", "04", &Tubes, 48, 5, true},       {"时尚潮色染膏", "04", &Tubes, 68, 3, true},
    {"双氧乳", "04", &Bottles, 38, 2, true},         {"冷烫药水", "05", &Bottles, 88, 1, true},
    {"热烫药水", "05", &Bottles, 108, 1, true},      {"陶瓷烫药水", "05", &Bottles, 128, 1, true},
    {"离子拉直膏", "05", &Jars, 138, 1, true},       {"定型水", "05", &Bottles, 48, 1, true},
    {"发蜡", "06", &Jars, 58, 6, false},             {"发泥", "06", &Jars, 68, 5, false},
    {"啫喱水", "06", &Bottles, 38, 4, false},        {"定型喷雾", "06", &Bottles, 58, 6, false},
    {"弹力素", "06", &Bottles, 48, 5, false},        {"蓬松粉", "06", &Jars, 48, 3, false},
    {"头皮精华液", "07", &SmallBottles, 168, 3, false}, {"护发精油", "07", &SmallBottles, 128, 7, false},
    {"防脱精华", "07", &SmallBottles, 198, 3, false},   {"头皮净化液", "07", &SmallBottles, 138, 2, false},
    {"免洗护发乳", "07", &SmallBottles, 88, 4, false},  {"修护安瓶", "08", &Boxes, 168, 2, false},
    {"头皮安瓶", "08", &Boxes, 188, 2, false},       {"营养安瓶", "08", &Boxes, 158, 1, false},
    {"角蛋白安瓶", "08", &Boxes, 198, 1, false},     {"防脱安瓶", "08", &Boxes, 218, 1, false},
};

// Brands, best sellers first, with their price level (percent) and their wholesaler.
struct Brand
{
    const char *name;
    int pricePercent;
    int supplier;
};

// The supplier value indexes Suppliers, so it must stay below its five entries.
const Brand Brands[] = {
    {"施华蔻", 110, 0}, {"欧莱雅", 105, 1}, {"卡诗", 180, 2},   {"资生堂", 150, 3}, {"美源", 90, 0},
    {"沙宣", 95, 1},    {"威娜", 120, 2},   {"丝蕴", 85, 3},    {"花王", 90, 4},    {"露华浓", 100, 0},
    {"阿道夫", 95, 1},  {"吕", 100, 2},     {"海飞丝", 75, 3},  {"潘婷", 75, 4},    {"清扬", 80, 0},
    {"飘柔", 70, 1},    {"滋源", 90, 2},    {"卡尼尔", 85, 3},  {"美奇丝", 130, 4}, {"章华", 70, 0},
    {"霸王", 80, 1},    {"蒂花之秀", 65, 2}, {"拉芳", 65, 3},   {"采乐", 85, 4},    {"索芙特", 70, 0},
};

// stockDocuments() makes one stock-in bucket per entry here.
const char *const Suppliers[] = {"美源美发用品批发", "丽发日化商行", "华美发品供应站", "金剪子美发器材", "鸿运洗护批发"};

// How often each size sells over the counter; the salon uses the two largest at the chair.
const int SizeWeights[] = {3, 5, 6, 3, 1};

// EAN-13 check digit of a twelve-digit string. Even positions (0-based) weigh 1 and odd positions
// weigh 3. A weighted sum ending in 7 gives 3, and one ending in 0 gives 0.
int ean13CheckDigit(const std::string &twelve)
{
    int sum = 0;
    for (size_t i = 0; i < 12; ++i)
        sum += (twelve[i] - '0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

// The catalogue row plus the simulation's own state: wholesaler index, live stock and the stock
// snapshot taken for each cut shop.
struct GoodsItem
{
    GoodsRow row;
    int supplier = 0;
    bool atTheChair = false;  // one the staff use in service
    int stock = 0;
    // One slot per cut index; generateShops() allows at most two cut shops.
    int stockAtCut[2] = {0, 0};
};

// Half past nine, the earliest second of the day's first hour.
constexpr int OpeningSecond = 9 * 3600 + 30 * 60;

// Zero-padded to two digits; the buffer only fits values below 100, and the callers pass months
// and days.
std::string twoDigits(int n)
{
    char b[4];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// Seconds since midnight as hh:mm:ss, e.g. 34200 gives 09:30:00.
std::string timeText(int second)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    return b;
}

// Anything that is not three colon-separated parts gives 24 hours. That keeps every event of the
// last day.
int secondOf(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() : 24 * 3600;
}

// Prefix and eight zero-padded digits, e.g. "ZD" and 12 give ZD00000012.
std::string docNumber(const char *prefix, qint64 n)
{
    char b[32];
    std::snprintf(b, sizeof b, "%s%08lld", prefix, static_cast<long long>(n));
    return b;
}

// --- the simulation --------------------------------------------------------------------------

struct Member
{
    // Numbers come from m_nextCard, so they start at 10000001 and rise by one with each card sold.
    int card = 0;           // card number, also the member number
    int type = 0;
    int joinDay = 0;
    // pickMember() still returns the member on this day itself and drops them after it.
    int lapseDay = 0;       // after this day the member no longer comes
    qint64 balance = 0;     // cents
    // Balance at the start of each cut shop's first kept day, before any of that day's events.
    qint64 balanceAtCut[2] = {0, 0};
    // The paid bills of the member, however paid, as the checkout adds them up: the whole
    // amount, its service lines and its goods lines.
    qint64 spent = 0;       // cents
    qint64 serviceSpent = 0;
    qint64 goodsSpent = 0;
    int visits = 0;
    // Set only when a bill is paid from the card; -1 leaves the member row without a last visit.
    int lastVisitDay = -1;
    int cent = 0;
    // Indexed by cut index; set when a top-up or bill on a kept day of that cut shop involves the
    // member.
    bool touched[2] = {false, false};  // by the kept business of a cut target
    std::string name, sex, birthday, mobile;
};

struct Event
{
    // Events of one day, placed by second of the day and played in time order.
    enum Kind { Sale, TopUp, Bill } kind;
    int second;
};

struct DayPlan
{
    double factor = 0;
};

class Simulation
{
public:
    // Three streams from one plan seed. The staff and goods streams XOR the seed with fixed
    // constants, so staff and goods draws never shift the main trade.
    Simulation(const ShopPlan &plan, std::vector<std::unique_ptr<ShopWriter>> &writers)
        : m_plan(plan), m_writers(writers), m_random(plan.seed), m_staffRandom(plan.seed ^ 0x5354414646ULL),
          m_goodsRandom(plan.seed ^ 0x474f4f4453ULL),
          m_rules(commissionRules())
    {
    }

    void run();

private:
    void writeBaseData();
    void simulateDay(int day, const QDate &date, double sales, double topUps, double bills);
    int expectedToActual(double expected);
    int randomSecond();
    void sellCard(int day, const std::string &date, int second);
    void topUp(int day, const std::string &date, int second);
    void bill(int day, const std::string &date, int second, bool open);
    int pickMember(int day);
    void touch(Member &m, int day);
    void finish();
    std::string memberName();
    // Draws only from the staff stream and picks one of the first Stylists staff by weight.
    const StaffMember &stylist() { return Staff[m_staffRandom.weighted(StylistWeights, StylistWeightTotal)]; }
    double cardCommission(staff::RuleTarget business, const StaffMember &seller, int yuan) const;
    void commissionRows(const BillRow &bill, const std::vector<LineRow> &lines,
                        const std::vector<GoodsLineRow> &goodsLines, int day);
    void makeCatalogue();
    int pickGoods(bool atTheChair);
    // The goods of a code G00001...: the catalogue is in code order.
    GoodsItem &goodsOf(const std::string &id) { return m_goods[size_t(std::stoi(id.substr(1)) - 1)]; }
    void stockDocuments(int day, const QDate &qdate, const std::string &date);
    void writeStockDocument(int day, const std::string &date, const std::vector<GoodsMoveRow> &moves, const char *logType);
    std::vector<GoodsLineRow> goodsBought(const std::string &billId, const std::string &seller);

    // A writer whose first kept day is 0 keeps every day.
    bool keeps(const ShopWriter &w, int day) const { return day >= w.firstKeptDay(); }

    const ShopPlan &m_plan;
    std::vector<std::unique_ptr<ShopWriter>> &m_writers;
    Random m_random;
    // Who served, sold and assisted comes from a stream of its own, so that the shop's business
    // is the same with or without staff.
    Random m_staffRandom;
    // The goods bought, used, received and counted come from a third stream.
    Random m_goodsRandom;
    std::vector<staff::CommissionRule> m_rules;
    std::vector<GoodsItem> m_goods;
    std::vector<qint64> m_sellWeights, m_chairWeights;  // running totals over m_goods
    std::vector<int> m_chairGoods;                      // indexes of the goods used at the chair
    // Running numbers of the stock-in, staff use, count, write-off and goods-line documents.
    qint64 m_jh = 0, m_ly = 0, m_pd = 0, m_bs = 0, m_cp = 0;
    // Year * 12 + month of the last stock-in; -1 makes the first open day restock.
    int m_stockInMonth = -1;
    int m_docSecond = 0;  // when the next stock document of the day is written
    std::vector<Member> m_members;
    std::vector<int> m_active;  // members who may still come
    // Running numbers of the bills and other document kinds. Card sales, top-ups and bills all
    // draw their ZD number from m_zd.
    qint64 m_zd = 0, m_sk = 0, m_cz = 0, m_fw = 0;
    int m_nextCard = 10000001;
    int m_nowSecond = 0;
};

// Rounds at random so the mean count equals the expectation: 2.3 gives 2, plus one with
// probability 0.3.
int Simulation::expectedToActual(double expected)
{
    const int whole = int(expected);
    return whole + (m_random.unit() < expected - whole ? 1 : 0);
}

// Hour 9 to 21 by HourWeights, whose weights sum to 82. In hour 9 the second starts at opening
// time: from 34200, below(1800). Later hours span the full 3600 seconds.
int Simulation::randomSecond()
{
    const int hour = 9 + m_random.weighted(HourWeights, 82);
    const int from = hour == 9 ? OpeningSecond : hour * 3600;
    return from + m_random.below((hour + 1) * 3600 - from);
}

// A surname, then one given-name part, and in four cases of ten a second one.
std::string Simulation::memberName()
{
    std::string name = Surnames[m_random.below(int(std::size(Surnames)))];
    name += GivenNames[m_random.below(int(std::size(GivenNames)))];
    if (m_random.chance(0.4))
        name += GivenNames[m_random.below(int(std::size(GivenNames)))];
    return name;
}

// Base data comes first because the catalogue must exist before the first day's stock-in. Each
// day's factor is divided by the sum of all factors, so the plan's totals are spread over the
// days. The per-day noise of 0.85 to 1.15 means the realised totals only come close to the plan.
void Simulation::run()
{
    writeBaseData();
    m_nowSecond = secondOf(m_plan.now);
    const QDate first = m_plan.firstDay();
    // The shop grows over the years; busy weekdays and months; closed over the new year.
    std::vector<double> factors(size_t(m_plan.days));
    double total = 0;
    for (int day = 0; day < m_plan.days; ++day) {
        const QDate d = first.addDays(day);
        // The first three days of February get factor 0, and simulateDay() treats them as closed.
        const bool closed = d.month() == 2 && d.day() <= 3;
        // Rises linearly from 0.75 on the first day to just under 1.25 on the last.
        const double growth = 0.75 + 0.5 * double(day) / double(m_plan.days);
        factors[size_t(day)] = closed ? 0.0 : WeekdayFactor[d.dayOfWeek() - 1] * MonthFactor[d.month() - 1] * growth;
        total += factors[size_t(day)];
    }
    for (int day = 0; day < m_plan.days; ++day) {
        const double share = factors[size_t(day)] / total;
        const double noise = 0.85 + 0.3 * m_random.unit();
        simulateDay(day, first.addDays(day), m_plan.cardSales * share * noise, m_plan.topUps * share * noise,
                    m_plan.bills * share * noise);
    }
    finish();
}

void Simulation::simulateDay(int day, const QDate &qdate, double sales, double topUps, double bills)
{
    const std::string date = qdate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // The snapshot is taken before anything happens on the first kept day, so it holds the state
    // at the end of the previous day. Closed days still get their snapshot because it comes before
    // the closed return.
    for (auto &w : m_writers) {
        if (day == w->firstKeptDay()) {
            for (Member &m : m_members)
                m.balanceAtCut[w->cutIndex()] = m.balance;
            for (GoodsItem &g : m_goods)
                g.stockAtCut[w->cutIndex()] = g.stock;
        }
    }
    // Sales and bills are zero only when the day's factor is zero, and top-ups are then zero as
    // well.
    if (sales == 0 && bills == 0)
        return;  // closed
    const bool today = day == m_plan.days - 1;

    std::vector<Event> events;
    for (int i = expectedToActual(sales); i > 0; --i)
        events.push_back({Event::Sale, randomSecond()});
    for (int i = expectedToActual(topUps); i > 0; --i)
        events.push_back({Event::TopUp, randomSecond()});
    for (int i = expectedToActual(bills); i > 0; --i)
        events.push_back({Event::Bill, randomSecond()});
    // Same-second events keep their insertion order: sales, then top-ups, then bills.
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.second < b.second; });
    if (today) {
        // The day is not over: nothing has happened after the clock's time yet.
        events.erase(std::remove_if(events.begin(), events.end(), [this](const Event &e) { return e.second >= m_nowSecond; }),
                     events.end());
    }
    // Counts bills from the end of the day up to openBillsToday, so the last bills before the
    // clock stay unpaid.
    int openBills = 0;
    if (today) {
        for (auto it = events.rbegin(); it != events.rend() && openBills < m_plan.openBillsToday; ++it)
            if (it->kind == Event::Bill)
                ++openBills;
    }
    int billsLeft = 0;
    for (const Event &e : events)
        billsLeft += e.kind == Event::Bill ? 1 : 0;

    // The login falls between 9:20:00 and 9:24:59.
    const int loginSecond = OpeningSecond - 600 + m_random.below(300);
    for (auto &w : m_writers)
        if (keeps(*w, day))
            w->log("登录", "店长", date, timeText(loginSecond), "系统启动");
    // Stock documents of the day start four minutes after login, before any customer event.
    m_docSecond = loginSecond + 240;
    // Runs before the events, so goods stocked in today can be sold today.
    stockDocuments(day, qdate, date);
    for (const Event &e : events) {
        switch (e.kind) {
        case Event::Sale: sellCard(day, date, e.second); break;
        case Event::TopUp: topUp(day, date, e.second); break;
        // With five bills and two open ones, billsLeft reads 5, 4, 3, 2, 1 in turn; only the last
        // two satisfy the test and are written open.
        case Event::Bill: bill(day, date, e.second, billsLeft-- <= openBills); break;
        }
    }
    // The last day has no logout, because the shop is still open at the clock's time.
    if (!today) {
        // The logout falls between 22:00:00 and 22:14:59.
        const int exitSecond = 22 * 3600 + m_random.below(900);
        for (auto &w : m_writers)
            if (keeps(*w, day))
                w->log("退出", "店长", date, timeText(exitSecond), "正常退出系统");
    }
}

void Simulation::sellCard(int day, const std::string &date, int second)
{
    static const int shares[] = {CardTypes[0].share, CardTypes[1].share, CardTypes[2].share};
    Member m;
    m.card = m_nextCard++;
    // The member's type index, 0 to 2, weighted by the card shares.
    m.type = m_random.weighted(shares, 100);
    m.joinDay = day;
    // The member keeps coming for 120 to 1019 days after joining.
    m.lapseDay = day + 120 + m_random.below(900);
    const CardType &type = CardTypes[m.type];
    // The whole list price goes onto the card, stored in cents.
    m.balance = qint64(type.price) * 100;
    m.cent = type.cent;
    // Most members complete their data after the sale; a few keep the card number as name.
    m.name = m_random.chance(0.97) ? memberName() : std::to_string(m.card);
    m.sex = m_random.chance(0.7) ? "女" : "男";
    m.birthday = std::to_string(1955 + m_random.below(50)) + "-" + twoDigits(1 + m_random.below(12)) + "-"
        + twoDigits(1 + m_random.below(28));
    // "13" followed by a number from 100000000 to 999999998, always nine digits, so every mobile
    // has eleven.
    m.mobile = "13" + std::to_string(100000000 + m_random.below(899999999));
    const std::string card = std::to_string(m.card);
    // The counters advance whether or not a writer keeps the day, so a document number is the same
    // in every shop.
    const std::string zd = docNumber("ZD", ++m_zd);
    const std::string sk = docNumber("SK", ++m_sk);
    const char *pay = m_random.chance(0.7) ? "现金" : "银联";
    (void)second;
    // The seller comes from the staff stream, so the main stream is not moved.
    const StaffMember &seller = stylist();
    const double commission = cardCommission(staff::RuleTarget::CardSale, seller, type.price);
    for (auto &w : m_writers) {
        if (!keeps(*w, day))
            continue;
        w->card(card, type.id, date, type.price, type.cent);
        w->cardSale(sk, zd, card, card, date, pay, seller.id, commission);
    }
    // The new member's index is the vector size before the push below.
    m_active.push_back(int(m_members.size()));
    m_members.push_back(std::move(m));
}

int Simulation::pickMember(int day)
{
    // Picks a random active member. A lapsed member is dropped by moving the last slot into its
    // place, so the active list loses its order. The result is -1 once nobody is left.
    while (!m_active.empty()) {
        const int slot = m_random.below(int(m_active.size()));
        const int index = m_active[size_t(slot)];
        if (m_members[size_t(index)].lapseDay >= day)
            return index;
        m_active[size_t(slot)] = m_active.back();
        m_active.pop_back();
    }
    return -1;
}

void Simulation::touch(Member &m, int day)
{
    // Only writers with a cut index record the touch; full shops, with index -1, carry every
    // member anyway.
    for (auto &w : m_writers)
        if (keeps(*w, day) && w->cutIndex() >= 0)
            m.touched[w->cutIndex()] = true;
}

void Simulation::topUp(int day, const std::string &date, int second)
{
    // Members with little left on the card top up first.
    const int a = pickMember(day), b = pickMember(day);
    if (a < 0)
        return;
    Member &m = m_members[size_t(b >= 0 && m_members[size_t(b)].balance < m_members[size_t(a)].balance ? b : a)];
    static const int shares[] = {TopUpKinds[0].share, TopUpKinds[1].share, TopUpKinds[2].share, TopUpKinds[3].share};
    const TopUpKind &kind = TopUpKinds[m_random.weighted(shares, 100)];
    // The reward goes onto the balance along with the money paid.
    m.balance += qint64(kind.money + kind.reward) * 100;
    touch(m, day);
    const std::string card = std::to_string(m.card);
    const std::string cz = docNumber("CZ", ++m_cz);
    const std::string zd = docNumber("ZD", ++m_zd);
    const char *pay = m_random.chance(0.65) ? "现金" : "银联";
    const char *op = m_random.chance(0.5) ? "店长" : "小美";
    const std::string memo = "卡号：" + card + "充现金：" + std::to_string(kind.money);
    // Most top-ups are talked up by a stylist; some members just pay in at the till.
    const StaffMember *seller = m_staffRandom.chance(0.8) ? &stylist() : nullptr;
    const double commission = seller ? cardCommission(staff::RuleTarget::TopUp, *seller, kind.money) : 0.0;
    for (auto &w : m_writers) {
        if (!keeps(*w, day))
            continue;
        w->topUp(cz, card, zd, date, kind.money, kind.reward, pay, op, seller ? seller->id : "", commission);
        w->log("卡充值", op, date, timeText(second), memo);
    }
}

void Simulation::bill(int day, const std::string &date, int second, bool open)
{
    // Bills have one to four service lines with these shares out of 100.
    static const int lineShares[] = {20, 30, 30, 20};
    static const std::vector<int> serviceWeights = [] {
        std::vector<int> w;
        for (const Service &s : Services)
            w.push_back(s.weight);
        return w;
    }();
    static const int serviceTotal = [] {
        int t = 0;
        for (const Service &s : Services)
            t += s.weight;
        return t;
    }();

    // Half of the bills are offered to a member; when nobody is active the bill goes to a walk-in.
    const int memberIndex = m_random.chance(0.5) ? pickMember(day) : -1;
    Member *member = memberIndex >= 0 ? &m_members[size_t(memberIndex)] : nullptr;
    // 100 percent for walk-ins, the card type's discount otherwise.
    const int discount = member ? CardTypes[member->type].discount : 100;

    BillRow bill;
    bill.id = docNumber("ZD", ++m_zd);
    bill.date = date;
    bill.begin = timeText(second);
    bill.operatorGroup = m_random.chance(0.6) ? "02" : "01";
    bill.discount = discount;
    std::vector<LineRow> lines;
    const int count = 1 + m_random.weighted(lineShares, 100);
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        const Service &s = Services[m_random.weighted(serviceWeights, serviceTotal)];
        const int lineDiscount = s.special ? 100 : discount;
        // A 38 yuan line at 88 percent gives 3344 cents, that is 33.44 yuan.
        const qint64 cents = qint64(s.price) * lineDiscount;  // price in yuan times percent: cents
        total += cents;
        LineRow line{docNumber("FW", ++m_fw), bill.id, s.id, s.type, s.name, date, s.price, lineDiscount,
                     double(cents) / 100.0};
        // Every line names its stylist (one customer in three asked for him); every other line
        // had an assistant.
        line.stylist = stylist().id;
        // Drawn from the staff stream, like the assistant below; the assistant index lands after
        // the first Stylists staff, on A01 or A02.
        line.designated = m_staffRandom.chance(1.0 / 3.0);
        if (m_staffRandom.chance(0.5))
            line.assistant = Staff[Stylists + m_staffRandom.below(int(std::size(Staff)) - Stylists)].id;
        lines.push_back(std::move(line));
    }
    bill.serviceCents = total;
    // An open bill gets no end time, goods, payment or member totals. It also writes no commission
    // rows.
    bill.paid = !open;
    if (member) {
        bill.name = member->name;
        bill.memberCard = std::to_string(member->card);
        touch(*member, day);
    } else {
        bill.name = "散客";
    }
    std::vector<GoodsLineRow> goodsLines;
    if (!open) {
        // The bill ends 25 to 115 minutes after it begins, capped at 23:59:00 so it stays on the
        // same day.
        bill.end = timeText(std::min(second + 1500 + m_random.below(5400), 23 * 3600 + 59 * 60));
        // Some customers take goods home, sold by their stylist.
        goodsLines = goodsBought(bill.id, lines.front().stylist);
        qint64 goodsTotal = 0;
        for (const GoodsLineRow &g : goodsLines)
            goodsTotal += g.priceCents * g.number;
        // The card pays only if it covers the services. If it cannot cover the goods too, they are
        // dropped and the card pays only the services.
        if (member && member->balance >= total && m_random.chance(0.95)) {
            // What the card cannot pay for as well is left on the shelf.
            if (member->balance < total + goodsTotal) {
                goodsLines.clear();
                goodsTotal = 0;
            }
            bill.payType = "卡付";
            bill.cardId = bill.memberCard;
            member->balance -= total + goodsTotal;
            member->lastVisitDay = day;
        } else {
            // Members who do not pay by card always pay cash. Only walk-ins draw the 75 percent
            // chance, because of the short-circuit.
            bill.payType = member || m_random.chance(0.75) ? "现金" : "银联";
            bill.cashPaid = true;
        }
        bill.goodsCents = goodsTotal;
        if (member) {
            member->spent += total + goodsTotal;
            member->serviceSpent += total;
            member->goodsSpent += goodsTotal;
            ++member->visits;
        }
    }
    // goodsBought() checked the stock before each line was added, so the stock cannot go below
    // zero here.
    for (const GoodsLineRow &g : goodsLines)
        goodsOf(g.goodsId).stock -= g.number;
    const char *operatorName = bill.operatorGroup == "01" ? "店长" : "小美";
    for (auto &w : m_writers) {
        if (!keeps(*w, day))
            continue;
        for (const LineRow &line : lines)
            w->line(line);
        w->bill(bill);
        // Each goods line also writes a sale movement that takes its quantity out of stock at the
        // item's cost.
        for (const GoodsLineRow &g : goodsLines) {
            w->goodsLine(g);
            const GoodsItem &item = goodsOf(g.goodsId);
            w->goodsMove({"XS", bill.id, date, g.goodsId, -g.number, item.row.costCents, g.employee, {}, operatorName, {},
                          g.id});
        }
    }
    // Commission rows are written only for paid bills.
    if (bill.paid)
        commissionRows(bill, lines, goodsLines, day);
}

// The card business is booked as the seller's own main sale, paid other than by card. The whole
// amount in yuan is its performance, and the commission comes back in yuan.
double Simulation::cardCommission(staff::RuleTarget business, const StaffMember &seller, int yuan) const
{
    staff::CommissionCase c;
    c.business = business;
    c.levelId = QString::fromUtf8(seller.level);
    c.role = staff::Role::Main;
    c.payKind = staff::PayKind::Other;
    c.performance = Money::fromCents(qint64(yuan) * 100);
    return staff::commissionFor(m_rules, c).amount.toYuan();
}

// The rows the payment fixes: each line's share of the bill for its stylist and assistant, and
// each goods line's for its seller, with the commission by the shop's rules, as the checkout
// writes them.
void Simulation::commissionRows(const BillRow &bill, const std::vector<LineRow> &lines,
                                const std::vector<GoodsLineRow> &goodsLines, int day)
{
    // Service lines go first and goods lines after, so performance[i] belongs to service line i
    // and performance[lines.size() + j] to goods line j.
    std::vector<Money> lineMoney;
    for (const LineRow &line : lines)
        lineMoney.push_back(Money::fromYuan(line.money));
    for (const GoodsLineRow &g : goodsLines)
        lineMoney.push_back(Money::fromCents(g.priceCents * g.number));
    // The whole bill is shared out over its service lines, then its goods lines, as the program does.
    const std::vector<Money> performance =
        staff::linePerformance(Money::fromCents(bill.serviceCents + bill.goodsCents), lineMoney);
    // A bill counts as paid from the card exactly when the card branch in bill() set its card id.
    const bool fromCard = !bill.cardId.empty();
    std::vector<CommissionRow> rows;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineRow &line = lines[i];
        const std::pair<staff::Role, const std::string *> people[] = {{staff::Role::Main, &line.stylist},
                                                                      {staff::Role::Assistant, &line.assistant}};
        // The stylist and the assistant of a line each get a row on the same performance share. A
        // line without assistant skips the second one.
        for (const auto &[role, id] : people) {
            const StaffMember *person = staffMember(*id);
            if (!person)
                continue;
            staff::CommissionCase c;
            c.serviceId = QString::fromUtf8(line.serviceId);
            c.serviceTypeId = QString::fromUtf8(line.typeId);
            c.levelId = QString::fromUtf8(person->level);
            c.role = role;
            c.designated = line.designated;
            c.payKind = fromCard ? staff::PayKind::Card : staff::PayKind::Other;
            c.performance = performance[i];
            const staff::Commission commission = staff::commissionFor(m_rules, c);
            // Rule id 0 stands where commissionFor matched no rule.
            rows.push_back({line.id, bill.id, *id, bill.date, role == staff::Role::Main ? "主" : "助",
                            fromCard ? "card" : "other", line.designated, performance[i].toYuan(),
                            commission.amount.toYuan(), commission.ruleId.value_or(0)});
        }
    }
    for (size_t j = 0; j < goodsLines.size(); ++j) {
        const GoodsLineRow &g = goodsLines[j];
        const StaffMember *person = staffMember(g.employee);
        if (!person)
            continue;
        const Money share = performance[lines.size() + j];
        staff::CommissionCase c;
        c.business = staff::RuleTarget::EveryGoods;
        c.goodsId = QString::fromUtf8(g.goodsId);
        c.goodsTypeId = QString::fromUtf8(goodsOf(g.goodsId).row.typeId);
        c.levelId = QString::fromUtf8(person->level);
        c.payKind = fromCard ? staff::PayKind::Card : staff::PayKind::Other;
        c.performance = share;
        c.quantity = g.number;
        const staff::Commission commission = staff::commissionFor(m_rules, c);
        rows.push_back({g.id, bill.id, g.employee, bill.date, "主", fromCard ? "card" : "other", false, share.toYuan(),
                        commission.amount.toYuan(), commission.ruleId.value_or(0)});
    }
    for (auto &w : m_writers) {
        if (!keeps(*w, day))
            continue;
        for (const CommissionRow &row : rows)
            w->lineCommission(row);
    }
}


// --- goods ------------------------------------------------------------------------------------

// The catalogue: brand x product x size, the best-selling brands first, each with a barcode of
// its brand's maker code, a price ending in 8, a cost of about half of it and a reorder level.
void Simulation::makeCatalogue()
{
    // At most 25 brands x 40 products x 5 sizes = 5000 goods.
    const int count = std::min(m_plan.goods, int(std::size(Brands) * std::size(Products) * 5));
    qint64 sold = 0, used = 0;
    for (int index = 0; index < count; ++index) {
        // Index 207 gives brand 1, product 1, size 2, so all sizes of a product sit together and
        // all of a brand's products come before the next brand.
        const int b = index / int(std::size(Products) * 5);
        const int p = index / 5 % int(std::size(Products));
        const int z = index % 5;
        const Brand &brand = Brands[b];
        const Product &product = Products[p];
        GoodsItem item;
        char id[16];
        std::snprintf(id, sizeof id, "G%05d", index + 1);
        item.row.id = id;
        item.row.name = std::string(brand.name) + product.name + " " + product.sizes->sizes[z];
        item.row.typeId = product.type;
        item.row.unit = product.sizes->unit;
        char twelve[16];
        // "69", a five-digit maker code of 10000 to 99999 from the brand and a five-digit item
        // number from product and size: twelve digits before the check digit.
        std::snprintf(twelve, sizeof twelve, "69%05d%05d", 10000 + b * 3571 % 90000, 100 + (p * 5 + z) * 37);
        item.row.barcode = std::string(twelve) + char('0' + ean13CheckDigit(twelve));
        // Base price x size percent x brand percent / 10000. The middle size of 去屑洗发水 under the
        // first brand gives 68 x 100 x 110 / 10000 = 74.8 yuan.
        const double yuan = double(product.basePrice) * product.sizes->pricePercent[z] * brand.pricePercent / 10000.0;
        // Rounds to the nearest price ending in 8, at least 8: 74.8 gives llround(7.68) = 8, then
        // 80 - 2 = 78.
        const qint64 price = std::max<qint64>(8, std::llround((yuan + 2) / 10) * 10 - 2);
        item.row.priceCents = price * 100;
        // 45 to 64 percent of the price, cut down to whole dimes: 7800 cents at 50 gives 7800 x 50
        // / 1000 = 390, then 3900.
        item.row.costCents = item.row.priceCents * (45 + m_goodsRandom.below(20)) / 1000 * 10;
        item.supplier = brand.supplier;
        // Only the two largest sizes of a chair product are used at the chair.
        item.atTheChair = product.atTheChair && z >= 3;
        // Chair goods reorder at 4 to 8 and the others at 2 to 5.
        item.row.reorder = item.atTheChair ? 4 + m_goodsRandom.below(5) : 2 + m_goodsRandom.below(4);
        // Counter weight is product weight x size weight x 1000 / (brand + 4): 250 per unit for
        // the first brand and 35 for the last. The running totals let pickGoods() search by
        // bisection.
        sold += qint64(product.weight) * SizeWeights[z] * (1000 / (b + 4));
        m_sellWeights.push_back(sold);
        if (item.atTheChair) {
            used += product.weight;
            m_chairWeights.push_back(used);
            m_chairGoods.push_back(index);
        }
        m_goods.push_back(std::move(item));
    }
}

// A goods picked by how well it sells (over the counter) or how much the staff use it.
int Simulation::pickGoods(bool atTheChair)
{
    // When no goods are used at the chair the weights are empty, and the result is -1.
    const std::vector<qint64> &weights = atTheChair ? m_chairWeights : m_sellWeights;
    if (weights.empty())
        return -1;
    // r is uniform in [0, total). upper_bound finds the first running total above r, so each goods
    // is chosen by its own weight. With totals {3, 8, 14}, r = 3 picks index 1.
    const qint64 r = qint64(m_goodsRandom.below(int(weights.back())));
    const auto at = size_t(std::upper_bound(weights.begin(), weights.end(), r) - weights.begin());
    return atTheChair ? m_chairGoods[at] : int(at);
}

// The goods lines of one paid bill: one bill in eight takes goods home, one to three of them.
std::vector<GoodsLineRow> Simulation::goodsBought(const std::string &billId, const std::string &seller)
{
    std::vector<GoodsLineRow> lines;
    // A non-empty catalogue means every goods has a counter weight, so pickGoods(false) below
    // cannot return -1.
    if (m_goods.empty() || !m_goodsRandom.chance(0.125))
        return lines;
    static const int lineShares[] = {75, 20, 5};
    const int count = 1 + m_goodsRandom.weighted(lineShares, 100);
    for (int i = 0; i < count; ++i) {
        const int index = pickGoods(false);
        // One unit, or two in fifteen cases of a hundred.
        const int number = m_goodsRandom.chance(0.15) ? 2 : 1;
        const GoodsItem &g = m_goods[size_t(index)];
        bool listed = false;
        for (const GoodsLineRow &l : lines)
            listed = listed || l.goodsId == g.row.id;
        // A draw that is skipped is lost, so a bill can end up with fewer lines than drawn, or
        // none.
        if (listed || g.stock < number)
            continue;  // out of stock, or on the bill already
        lines.push_back({docNumber("CP", ++m_cp), billId, g.row.id, g.row.name, seller, number, g.row.priceCents});
    }
    return lines;
}

// The stock documents of the day, written in the morning: the month's stock-in from each
// wholesaler on the first day the shop opens in a month (everything at or below its reorder
// level, back to three times the level), the staff's use on Mondays, a write-off on the 20th
// and a count of a few goods on the 15th of every third month.
void Simulation::stockDocuments(int day, const QDate &qdate, const std::string &date)
{
    // An empty catalogue writes no stock documents, and the stock-in month is then never recorded.
    if (m_goods.empty())
        return;
    const int month = qdate.year() * 12 + qdate.month();
    // Runs on the first day in a month that reaches here, and closed days return before that. On
    // the very first day every goods has stock 0, so everything is stocked in.
    if (month != m_stockInMonth) {
        m_stockInMonth = month;
        std::vector<std::vector<GoodsMoveRow>> bySupplier(std::size(Suppliers));
        for (GoodsItem &g : m_goods) {
            if (g.stock > g.row.reorder)
                continue;
            // Refills to three times the reorder level: level 4 with 1 left brings in 11.
            const int quantity = g.row.reorder * 3 - g.stock;
            bySupplier[size_t(g.supplier)].push_back(
                {"JH", {}, date, g.row.id, quantity, g.row.costCents, {}, Suppliers[g.supplier], "店长", {}, {}});
        }
        // One stock-in document per wholesaler that has at least one goods to deliver.
        for (std::vector<GoodsMoveRow> &moves : bySupplier) {
            if (moves.empty())
                continue;
            const std::string doc = docNumber("JH", ++m_jh);
            for (GoodsMoveRow &m : moves)
                m.docId = doc;
            writeStockDocument(day, date, moves, "产品进货");
        }
    }
    if (qdate.dayOfWeek() == 1) {
        std::vector<GoodsMoveRow> moves;
        // One staff member takes all of the day's chair goods.
        const std::string employee = Staff[m_goodsRandom.below(int(std::size(Staff)))].id;
        for (int i = 4 + m_goodsRandom.below(5); i > 0; --i) {
            const int index = pickGoods(true);
            // No goods are used at the chair at all.
            if (index < 0)
                break;
            const int quantity = 1 + m_goodsRandom.below(2);
            GoodsItem &g = m_goods[size_t(index)];
            bool listed = false;
            for (const GoodsMoveRow &m : moves)
                listed = listed || m.goodsId == g.row.id;
            if (listed || g.stock < quantity)
                continue;
            moves.push_back({"LY", {}, date, g.row.id, -quantity, g.row.costCents, employee, {}, "店长", {}, {}});
        }
        if (!moves.empty()) {
            const std::string doc = docNumber("LY", ++m_ly);
            for (GoodsMoveRow &m : moves)
                m.docId = doc;
            writeStockDocument(day, date, moves, "产品领用");
        }
    }
    // One to three draws, each writing off a single unit that is in stock and not already listed.
    if (qdate.day() == 20) {
        static const char *const reasons[] = {"过期", "破损", "包装损坏"};
        std::vector<GoodsMoveRow> moves;
        for (int i = 1 + m_goodsRandom.below(3); i > 0; --i) {
            GoodsItem &g = m_goods[size_t(pickGoods(false))];
            bool listed = false;
            for (const GoodsMoveRow &m : moves)
                listed = listed || m.goodsId == g.row.id;
            if (!listed && g.stock > 0)
                moves.push_back({"BS", {}, date, g.row.id, -1, g.row.costCents, {}, {}, "店长",
                                 reasons[m_goodsRandom.below(3)], {}});
        }
        if (!moves.empty()) {
            const std::string doc = docNumber("BS", ++m_bs);
            for (GoodsMoveRow &m : moves)
                m.docId = doc;
            writeStockDocument(day, date, moves, "产品报损");
        }
    }
    // The 15th of March, June, September and December.
    if (qdate.day() == 15 && qdate.month() % 3 == 0) {
        // Thirty goods counted; a few were short, fewer turn up that were missed.
        std::vector<GoodsMoveRow> moves;
        for (int i = 0; i < 30; ++i) {
            GoodsItem &g = m_goods[size_t(m_goodsRandom.below(int(m_goods.size())))];
            // Per draw, -1 with probability 0.2 and +1 with probability 0.08, since the second
            // chance is only tried when the first fails.
            const int difference = m_goodsRandom.chance(0.2) ? -1 : m_goodsRandom.chance(0.1) ? 1 : 0;
            bool listed = false;
            for (const GoodsMoveRow &m : moves)
                listed = listed || m.goodsId == g.row.id;
            if (!listed && difference != 0 && g.stock + difference >= 0)
                moves.push_back({"PD", {}, date, g.row.id, difference, g.row.costCents, {}, {}, "店长", "盘点", {}});
        }
        if (!moves.empty()) {
            const std::string doc = docNumber("PD", ++m_pd);
            for (GoodsMoveRow &m : moves)
                m.docId = doc;
            writeStockDocument(day, date, moves, "产品盘点");
        }
    }
}

// One stock document: its movements change the stock, the shops that keep the day get its rows
// and its entry in the log, as the stock book writes them.
void Simulation::writeStockDocument(int day, const std::string &date, const std::vector<GoodsMoveRow> &moves,
                                    const char *logType)
{
    // The stock changes once in the simulation, whichever writers keep the day. This keeps the
    // later cut snapshots right.
    for (const GoodsMoveRow &m : moves)
        goodsOf(m.goodsId).stock += m.quantity;
    // Callers pass only non-empty documents whose moves share one document id.
    const std::string memo = "单据号：" + moves.front().docId;
    // Each document is logged one to three minutes after the previous one of the day.
    m_docSecond += 60 + m_goodsRandom.below(120);
    for (auto &w : m_writers) {
        if (!keeps(*w, day))
            continue;
        for (const GoodsMoveRow &m : moves)
            w->goodsMove(m);
        w->log(logType, "店长", date, timeText(m_docSecond), memo);
    }
}

void Simulation::writeBaseData()
{
    // The catalogue has to exist before the goods rows are written, and it draws from the goods
    // stream before any day runs.
    makeCatalogue();
    // Every writer gets the full base data, cut or not.
    for (auto &w : m_writers) {
        for (const auto &type : GoodsTypes)
            w->goodsType(type[0], type[1]);
        for (const GoodsItem &g : m_goods)
            w->goods(g.row);
        for (const auto &level : StaffLevels)
            w->employeeLevel(level[0], level[1]);
        for (const StaffMember &s : Staff)
            w->employee(s.id, s.name, s.level, s.hired);
        for (const RuleRow &rule : Rules)
            w->commissionRule(rule);
        for (const auto &t : ServiceTypes)
            w->serviceType(t[0], t[1]);
        for (const Service &s : Services)
            w->service(s.id, s.name, s.type, s.price, s.special);
        for (const CardType &t : CardTypes)
            w->cardType(t.id, t.name, t.discount, t.cent);
        w->baseData();
    }
}

void Simulation::finish()
{
    const QDate first = m_plan.firstDay();
    auto dateOf = [&first](int day) { return first.addDays(day).toString(QStringLiteral("yyyy-MM-dd")).toStdString(); };
    // The stock cards are dated thirty days before the last day.
    const std::string stockDate = dateOf(m_plan.days - 30);
    for (auto &w : m_writers) {
        const int cut = w->cutIndex();
        const int firstKept = w->firstKeptDay();
        // A local copy of the top-up counter: each shop numbers its opening-balance top-ups on
        // from the simulation's last CZ number. It passes its own count to counters().
        qint64 cz = m_cz;
        for (const Member &m : m_members) {
            // In a full shop the first kept day is 0, so every member is native. In a cut shop an
            // older member appears only if a kept day involved them.
            const bool native = m.joinDay >= firstKept;
            if (!native && !(cut >= 0 && m.touched[cut]))
                continue;
            const CardType &type = CardTypes[m.type];
            const std::string card = std::to_string(m.card);
            if (!native) {
                // Came over from before the kept days: the card, and its balance as an opening top-up.
                w->card(card, type.id, dateOf(m.joinDay), type.price, type.cent);
                // The balance from the snapshot at the shop's first kept day; a zero balance gets
                // no opening top-up.
                const qint64 opening = m.balanceAtCut[cut];
                if (opening != 0)
                    w->openingBalance(docNumber("CZ", ++cz), card, dateOf(firstKept - 1), double(opening) / 100.0);
            }
            MemberRow row;
            row.card = card;
            row.name = m.name;
            row.sex = m.sex;
            row.birthday = m.birthday;
            row.mobile = m.mobile;
            row.typeName = type.name;
            // Card type index 2, 1 or 0 gives member level 03, 02 or 01.
            row.level = m.type == 2 ? "03" : m.type == 1 ? "02" : "01";
            row.joined = dateOf(m.joinDay);
            if (m.lastVisitDay >= 0)
                row.lastVisit = dateOf(m.lastVisitDay);
            // The balance and totals are final figures, including business from before a cut
            // shop's kept days.
            row.balance = double(m.balance) / 100.0;
            row.cent = m.cent;
            row.discount = type.discount;
            row.visits = m.visits;
            row.spent = double(m.spent) / 100.0;
            row.serviceSpent = double(m.serviceSpent) / 100.0;
            row.goodsSpent = double(m.goodsSpent) / 100.0;
            w->member(row);
        }
        // Goods in stock before the kept days came over as one opening count the day before.
        qint64 pd = m_pd;
        if (cut >= 0) {
            const std::string doc = docNumber("PD", ++pd);
            for (const GoodsItem &g : m_goods)
                if (g.stockAtCut[cut] != 0)
                    w->goodsMove({"PD", doc, dateOf(firstKept - 1), g.row.id, g.stockAtCut[cut], g.row.costCents, {}, {},
                                  "店长", "期初库存", {}});
        }
        w->goodsCounters(m_jh, m_ly, pd, m_bs, m_cp);
        // Unsold cards numbered on from the last card issued, cycling through the three card
        // types.
        for (int i = 0; i < m_plan.stockCards; ++i)
            w->stockCard(std::to_string(m_nextCard + i), CardTypes[i % 3].id, stockDate, CardTypes[i % 3].price);
        w->counters(m_zd, m_sk, cz, m_fw);
    }
}

} // namespace

// Only the three counts scale; the rest of the plan is copied. Each count is rounded and kept at
// one or more: 1000 bills at 0.25 give 250, and 2 at 0.1 give 1.
ShopPlan ShopPlan::scaled(double factor) const
{
    ShopPlan p = *this;
    p.cardSales = std::max(1, int(std::lround(cardSales * factor)));
    p.bills = std::max(1, int(std::lround(bills * factor)));
    p.topUps = std::max(1, int(std::lround(topUps * factor)));
    return p;
}

bool generateShops(const ShopPlan &plan, QList<ShopTarget> &targets, QString *error)
{
    std::vector<std::unique_ptr<ShopWriter>> writers;
    try {
        int cuts = 0;
        for (ShopTarget &target : targets) {
            if (!db::create(target.file, error))
                return false;
            // A shop is cut when it keeps fewer days than the plan has but more than zero. Keeping
            // 90 of 365 days makes its first kept day 275, and cut shops get cut index 0 and then
            // 1.
            const bool cut = target.keptDays > 0 && target.keptDays < plan.days;
            writers.push_back(std::make_unique<ShopWriter>(target.file, cut ? plan.days - target.keptDays : 0,
                                                            cut ? cuts++ : -1));
            // The check follows the push, so a third cut shop throws. The writers made so far are
            // destroyed as the stack unwinds, and the catch turns the exception into the error
            // text.
            if (cuts > 2)
                throw std::runtime_error("at most two cut shops a run");
        }
        // One simulation feeds every writer, so all shops share the same business and differ only
        // in the days they keep.
        Simulation(plan, writers).run();
        for (size_t i = 0; i < writers.size(); ++i) {
            // The writer is destroyed before the file's size is read.
            targets[qsizetype(i)].figures = writers[i]->finish();
            writers[i].reset();
            targets[qsizetype(i)].figures.bytes = QFileInfo(targets[qsizetype(i)].file).size();
        }
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace kirn::bench
