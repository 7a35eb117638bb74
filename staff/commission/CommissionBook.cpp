/*
 * Writes the LineCommission rows of a paid bill. recordBill first deletes the bill's old rows,
 * then reads the bill's header, its service lines followed by its goods lines, every employee's
 * level and the rule set. It splits the bill's amount over the lines with linePerformance and
 * inserts one row per named stylist or assistant of each line. A failed query returns false with
 * the error text set. Rows written before a failure stay, unless the caller's transaction rolls
 * them back.
 */
#include "commission/CommissionBook.h"

#include "commission/CommissionRuleRepository.h"
#include "commission/CommissionRules.h"
#include "commission/RuleCodes.h"
#include "db/Database.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::staff {
namespace {

// Read once per bill; its pay kind, date and shop are copied into every row of the bill.
struct PaidBill
{
    Money amount;
    PayKind payKind = PayKind::Other;
    QString date;
    QString shop;
};

// A line of the bill: a service line (its stylist, assistant and 指定) or a goods line (its
// seller only, in `stylist`).
struct BillLine
{
    // Goods lines never set assistant or designated, so they keep their defaults and give at most
    // one row, in the main role.
    bool goods = false;
    QString lineId;
    QString itemId;     // the service or the goods
    QString typeId;     // its service type or goods type
    Money money;
    int quantity = 1;
    QString stylist;
    QString assistant;
    bool designated = false;
};

// Always returns false, so callers can write return failed(q, error).
bool failed(const QSqlQuery &q, QString *error)
{
    *error = q.lastError().text();
    return false;
}

std::optional<PaidBill> readBill(QSqlDatabase &db, const QString &consumeId, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT ConsumeMoney, CardID, ConsumeDate, JMSID FROM Consume WHERE ConsumeID = ?"),
                       {consumeId})) {
        failed(q, error);
        return std::nullopt;
    }
    // A bill that has no Consume row is an error, not an empty result.
    if (!q.next()) {
        *error = QStringLiteral("没有单据%1").arg(consumeId);
        return std::nullopt;
    }
    PaidBill bill;
    bill.amount = Money::fromYuan(q.value(0).toDouble());
    // A bill is paid from the card exactly when it names the paying card.
    bill.payKind = q.value(1).toString().isEmpty() ? PayKind::Other : PayKind::Card;
    // Keeps only the first ten characters of the stored date's text, dropping anything that
    // follows them.
    bill.date = q.value(2).toString().left(10);
    bill.shop = q.value(3).toString();
    return bill;
}

// The service lines, then the goods lines, each in the order of their numbers.
std::optional<std::vector<BillLine>> readLines(QSqlDatabase &db, const QString &consumeId, QString *error)
{
    QSqlQuery q(db);
    // COALESCE lets the line's own service type win over the service's type. The LEFT JOIN keeps
    // lines whose Server row is gone; their type is then empty unless the line carries one.
    if (!db::execBound(q, QStringLiteral("SELECT l.ServerconsumeID, l.ServerID, COALESCE(l.SerTypeID, s.SerTypeID), l.Servermoney,"
                                         " l.ServerNumber, l.EmployeeID, l.AssistantID, l.Designated"
                                         " FROM ServerConsume l LEFT JOIN Server s ON s.ServerID = l.ServerID"
                                         " WHERE l.ConsumeID = ? ORDER BY l.ServerconsumeID"),
                       {consumeId})) {
        failed(q, error);
        return std::nullopt;
    }
    std::vector<BillLine> lines;
    while (q.next()) {
        BillLine line;
        line.lineId = q.value(0).toString();
        line.itemId = q.value(1).toString();
        line.typeId = q.value(2).toString();
        line.money = Money::fromYuan(q.value(3).toDouble());
        // A quantity of zero, a negative quantity or one that isn't a number counts as 1.
        line.quantity = qMax(1, q.value(4).toInt());
        line.stylist = q.value(5).toString();
        line.assistant = q.value(6).toString();
        line.designated = q.value(7).toInt() != 0;
        lines.push_back(line);
    }
    // Goods lines are appended after all service lines, and the performance indices in recordBill
    // follow this combined order.
    if (!db::execBound(q, QStringLiteral("SELECT l.GoodsconsumeID, l.GoodsID, g.GoodsTypeID, l.Goodsmoney, l.GoodsNumber,"
                                         " l.EmployeeID"
                                         " FROM GoodsConsume l LEFT JOIN Goods g ON g.GoodsID = l.GoodsID"
                                         " WHERE l.ConsumeID = ? ORDER BY l.GoodsconsumeID"),
                       {consumeId})) {
        failed(q, error);
        return std::nullopt;
    }
    while (q.next()) {
        BillLine line;
        line.goods = true;
        line.lineId = q.value(0).toString();
        line.itemId = q.value(1).toString();
        line.typeId = q.value(2).toString();
        line.money = Money::fromYuan(q.value(3).toDouble());
        line.quantity = qMax(1, q.value(4).toInt());
        line.stylist = q.value(5).toString();
        lines.push_back(line);
    }
    return lines;
}

// Reads all employees in one query instead of one per line. An employee missing from the table
// later gets an empty level through QHash::value.
std::optional<QHash<QString, QString>> readLevels(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT EmployeeID, EmployeeLevelID FROM Employee"))) {
        failed(q, error);
        return std::nullopt;
    }
    QHash<QString, QString> levels;
    while (q.next())
        levels.insert(q.value(0).toString(), q.value(1).toString());
    return levels;
}

} // namespace

bool CommissionBook::recordBill(QSqlDatabase &db, const QString &consumeId, QString *error)
{
    // Deleting first makes recording the same bill twice leave a single set of rows.
    if (!removeBill(db, consumeId, error))
        return false;
    const std::optional<PaidBill> bill = readBill(db, consumeId, error);
    // readLines runs only when the header was read. Either failure leaves lines unset, with error
    // filled by the reader that failed.
    const std::optional<std::vector<BillLine>> lines = bill ? readLines(db, consumeId, error) : std::nullopt;
    if (!lines)
        return false;
    bool anyone = false;
    for (const BillLine &line : *lines)
        anyone = anyone || !line.stylist.isEmpty() || !line.assistant.isEmpty();
    // A bill with no named person on any line keeps none of its old rows and gets no new ones, and
    // neither levels nor rules are read.
    if (!anyone)
        return true;
    const std::optional<QHash<QString, QString>> levels = readLevels(db, error);
    const std::optional<std::vector<CommissionRule>> rules
        = levels ? CommissionRuleRepository::load(db, error) : std::nullopt;
    if (!rules)
        return false;

    // The bill's amount is spread over all its lines, service and goods alike.
    std::vector<Money> lineMoney;
    for (const BillLine &line : *lines)
        lineMoney.push_back(line.money);
    // linePerformance gets each line's own money in line order and returns that line's share of
    // bill->amount, so performance[i] belongs to (*lines)[i].
    const std::vector<Money> performance = linePerformance(bill->amount, lineMoney);

    QSqlQuery q(db);
    for (size_t i = 0; i < lines->size(); ++i) {
        const BillLine &line = (*lines)[i];
        const std::pair<Role, QString> people[] = {{Role::Main, line.stylist}, {Role::Assistant, line.assistant}};
        // A goods line's assistant is always empty, so only its seller, as main, gets a row.
        for (const auto &[role, employee] : people) {
            if (employee.isEmpty())
                continue;
            CommissionCase c;
            // Only goods lines set business; service lines keep whatever value CommissionCase
            // starts with.
            if (line.goods) {
                c.business = RuleTarget::EveryGoods;
                c.goodsId = line.itemId;
                c.goodsTypeId = line.typeId;
            } else {
                c.serviceId = line.itemId;
                c.serviceTypeId = line.typeId;
            }
            c.levelId = levels->value(employee);
            c.role = role;
            c.designated = line.designated;
            c.payKind = bill->payKind;
            c.performance = performance[i];
            c.quantity = line.quantity;
            const Commission commission = commissionFor(*rules, c);
            // The goods line's id also goes into ServerconsumeID. RuleID is written as a typed
            // null when no rule matched.
            if (!db::execBound(q, QStringLiteral("INSERT INTO LineCommission (ServerconsumeID, ConsumeID, EmployeeID, Role,"
                                                 " Designated, PayKind, Performance, Commission, CommissionDate, RuleID, JMSID)"
                                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {line.lineId, consumeId, employee, codes::of(role), line.designated ? 1 : 0,
                                codes::of(bill->payKind), performance[i].toYuan(), commission.amount.toYuan(), bill->date,
                                commission.ruleId ? QVariant(*commission.ruleId) : QVariant(QMetaType(QMetaType::Int)),
                                bill->shop}))
                return failed(q, error);
        }
    }
    return true;
}

bool CommissionBook::removeBill(QSqlDatabase &db, const QString &consumeId, QString *error)
{
    QSqlQuery q(db);
    // Deletes by bill id, so the rows of service and goods lines go alike. A bill without rows is
    // no error.
    if (!db::execBound(q, QStringLiteral("DELETE FROM LineCommission WHERE ConsumeID = ?"), {consumeId}))
        return failed(q, error);
    return true;
}

} // namespace kirn::staff
