#pragma once

#include "ShopGenerator.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kirn::bench {

struct BillRow
{
    std::string id, name, date, begin, end, payType, cardId, memberCard, operatorGroup;
    qint64 serviceCents = 0;  // the service lines
    qint64 goodsCents = 0;    // the goods lines
    bool cashPaid = false;    // paid otherwise than by card: the whole bill is cash
    int discount = 100;
    bool paid = true;
};

struct LineRow
{
    std::string id, billId;
    const char *serviceId, *typeId, *serviceName;
    std::string date;
    int price;       // list price, yuan
    int discount;    // percent
    double money;    // selling price of the one piece, to the cent
    std::string stylist, assistant;  // 工号; empty: nobody
    bool designated = false;
};

// One person's part in one line of a paid bill, as the payment fixed it.
struct CommissionRow
{
    std::string lineId, billId, employee, date;
    const char *role;     // 主 or 助
    const char *payKind;  // card or other
    bool designated;
    double performance, commission;
    int ruleId;           // 0: no rule matched
};

// A commission rule as the table stores it; null pointers and -1 stand for "either".
struct RuleRow
{
    int id;
    const char *target, *code, *level, *role;
    int designated;
    const char *mode;
    double value;
};

struct GoodsRow
{
    std::string id, name, typeId, barcode;
    const char *unit;
    qint64 priceCents, costCents;
    int reorder;
};

// One goods movement as GoodsMove holds it: quantity signed, amount = quantity x unit cost.
struct GoodsMoveRow
{
    const char *kind;  // JH, LY, XS, PD, BS
    std::string docId, date, goodsId;
    int quantity;
    qint64 costCents;
    std::string employee, supplier, operatorName, memo, lineId;  // empty: NULL
};

// A goods line of a bill.
struct GoodsLineRow
{
    std::string id, billId, goodsId, goodsName, employee;
    int number;
    qint64 priceCents;
};

struct MemberRow
{
    std::string card, name, sex, birthday, mobile, typeName, level, joined, lastVisit;
    double balance = 0;
    int cent = 0;
    int discount = 100;
    int visits = 0;
    double spent = 0, serviceSpent = 0, goodsSpent = 0;
};

// One prepared statement, bound and run again and again.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    template <typename... Values>
    void run(const Values &...values)
    {
        int index = 0;
        (bind(++index, values), ...);
        step();
    }

private:
    void bind(int index, std::string_view text);
    void bind(int index, const std::string &text) { bind(index, std::string_view(text)); }
    void bind(int index, const char *text) { bind(index, std::string_view(text)); }
    void bind(int index, double value);
    void bind(int index, int value);
    void bind(int index, qint64 value);
    void bind(int index, std::nullptr_t);
    void step();

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Writes the rows of one generated shop into its database file through the sqlite3 C API: one
// transaction for everything, the secondary indexes dropped while the rows go in and built again
// at the end. Throws std::runtime_error with SQLite's message on any failure.
class ShopWriter
{
public:
    // Rows dated before `firstKeptDay` (a day number of the simulation) are left out; `cutIndex`
    // tells cut shops apart (-1 for a shop that keeps everything).
    ShopWriter(const QString &file, int firstKeptDay, int cutIndex);
    ~ShopWriter();

    int firstKeptDay() const { return m_firstKeptDay; }
    int cutIndex() const { return m_cutIndex; }

    void serviceType(const char *id, const char *name);
    void service(const char *id, const char *name, const char *type, int price, bool special);
    void cardType(const char *id, const char *name, int discount, int cent);
    // Parameters, member levels, permission groups and the two operators.
    void baseData();
    void employeeLevel(const char *id, const char *name);
    void employee(const char *id, const char *name, const char *level, const char *hired);
    void commissionRule(const RuleRow &rule);

    void card(const std::string &card, const char *type, const std::string &date, int price, int cent);
    void stockCard(const std::string &card, const char *type, const std::string &date, int price);
    // A sale or top-up with its salesperson's commission (none when `seller` is empty).
    void cardSale(const std::string &sk, const std::string &zd, const std::string &card, const std::string &member,
                  const std::string &date, const char *payType, const char *seller, double commission);
    void topUp(const std::string &cz, const std::string &card, const std::string &zd, const std::string &date,
               int money, int reward, const char *payType, const char *operatorName, const char *seller,
               double commission);
    void openingBalance(const std::string &cz, const std::string &card, const std::string &date, double money);
    void log(const char *type, const char *operatorName, const std::string &date, const std::string &time,
             const std::string &memo);
    void bill(const BillRow &bill);
    void line(const LineRow &line);
    void lineCommission(const CommissionRow &row);
    void member(const MemberRow &member);
    void goodsType(const char *id, const char *name);
    void goods(const GoodsRow &goods);
    void goodsMove(const GoodsMoveRow &move);
    void goodsLine(const GoodsLineRow &line);
    void counters(qint64 zd, qint64 sk, qint64 cz, qint64 fw);
    // The goods documents' counters: stock-in, staff use, count, write-off, goods line.
    void goodsCounters(qint64 jh, qint64 ly, qint64 pd, qint64 bs, qint64 cp);

    // Builds the indexes again, commits and closes the file.
    ShopFigures finish();

private:
    void exec(const char *sql);
    Statement &statement(int slot, const char *sql);

    sqlite3 *m_db = nullptr;
    int m_firstKeptDay;
    int m_cutIndex;
    std::vector<std::string> m_indexes;
    std::vector<Statement *> m_statements;
    ShopFigures m_figures;
};

} // namespace kirn::bench
