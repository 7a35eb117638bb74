/*
 * Works out the commission of each salesperson of a card sale or top-up. The rules are loaded
 * once, then each non-blank salesperson's level is looked up and passed, with the amount, to
 * commissionFor. The results line up index by index with the salespeople list.
 */
#include "commission/CardCommission.h"

#include "commission/CommissionRuleRepository.h"
#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::staff {
namespace {

// Gives an empty level when no Employee row matches, so rules are then matched with an empty
// level. It returns nullopt only when the query fails, with error set.
std::optional<QString> levelOf(QSqlDatabase &db, const QString &employee, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT EmployeeLevelID FROM Employee WHERE EmployeeID = ?"), {employee})) {
        *error = q.lastError().text();
        return std::nullopt;
    }
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

std::optional<std::vector<Money>> CardCommission::of(QSqlDatabase &db, RuleTarget business, Money amount,
                                                     const QStringList &salespeople, QString *error)
{
    // Sized to the list so each result sits at its salesperson's index. Blank entries keep Money's
    // default value.
    std::vector<Money> commissions(size_t(salespeople.size()));
    bool anyone = false;
    for (const QString &id : salespeople)
        anyone = anyone || !id.trimmed().isEmpty();
    // When every id is blank, neither rules nor levels are read, and an empty list gives an empty
    // vector.
    if (!anyone)
        return commissions;
    const std::optional<std::vector<CommissionRule>> rules = CommissionRuleRepository::load(db, error);
    if (!rules)
        return std::nullopt;
    for (qsizetype i = 0; i < salespeople.size(); ++i) {
        const QString id = salespeople.at(i).trimmed();
        if (id.isEmpty())
            continue;
        const std::optional<QString> level = levelOf(db, id, error);
        if (!level)
            return std::nullopt;
        CommissionCase c;
        c.business = business;
        c.levelId = *level;
        // The role follows the position in the list: if the first entry is blank, the second still
        // counts as an assistant.
        c.role = i == 0 ? Role::Main : Role::Assistant;
        // Card sales and top-ups are taken at the till, never from a card.
        c.payKind = PayKind::Other;
        c.performance = amount;
        commissions[size_t(i)] = commissionFor(*rules, c).amount;
    }
    return commissions;
}

} // namespace kirn::staff
