/*
 * Reads the card type names and one type's four discounts from ICcardType, and copies a discount
 * set onto a Member row. Each function reports failure as nullopt or false, with the query's error
 * text when an error buffer is given.
 */
#include "CardTypeDiscounts.h"

#include "db/Database.h"
#include "ui/DisplayFormat.h"

namespace kirn::members {
namespace {

double percentOr100(const QVariant &value)
{
    // Any value for which format::toNumber gives nothing becomes 100, which means full price.
    return format::toNumber(value).value_or(100.0);
}

void tellError(const QSqlQuery &q, QString *error)
{
    // The error text is written only when the caller passed a buffer.
    if (error)
        *error = q.lastError().text();
}

} // namespace

std::optional<QStringList> cardTypeNames(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT DISTINCT ICcardTypeName FROM ICcardType ORDER BY ICcardTypeName"))) {
        tellError(q, error);
        return std::nullopt;
    }
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

std::optional<CardTypeDiscounts> discountsOfCardType(const QSqlDatabase &db, const QString &typeName, QString *error)
{
    // The buffer is cleared first, so that an unknown type name (no row) leaves it empty. That
    // tells an unknown type apart from a query failure.
    if (error)
        error->clear();
    QSqlQuery q(db);
    // Several types may share a name, since cardTypeNames needs DISTINCT. ORDER BY ICcardTypeID
    // picks the one with the lowest id.
    if (!db::execBound(q, QStringLiteral("SELECT Normaldis, Goodsdis, Nursedis, Treatdis FROM ICcardType"
                                         " WHERE ICcardTypeName = ? ORDER BY ICcardTypeID"),
                       {typeName})) {
        tellError(q, error);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return CardTypeDiscounts{percentOr100(q.value(0)), percentOr100(q.value(1)), percentOr100(q.value(2)),
                             percentOr100(q.value(3))};
}

bool storeMemberDiscounts(const QSqlDatabase &db, const QString &memberId, const CardTypeDiscounts &discounts,
                          QString *error)
{
    QSqlQuery q(db);
    // The result only reports whether the statement ran; a memberId that matches no row also
    // returns true.
    if (!db::execBound(q, QStringLiteral("UPDATE Member SET MemberDiscount = ?, MemberconGoodsdis = ?,"
                                         " MemberconNursedis = ?, MemberconTreatdis = ? WHERE MemberID = ?"),
                       {discounts.service, discounts.goods, discounts.nursing, discounts.treatment, memberId})) {
        tellError(q, error);
        return false;
    }
    return true;
}

} // namespace kirn::members
