/*
 * Builds the member picker's search statements and turns a chosen Member row into a PickedMember.
 * Card number and name match case-blind anywhere in the column. Phone matches compare digits with
 * spaces and hyphens removed on both sides.
 */
#include "MemberSearch.h"

#include "ui/DataGrid.h"
#include "ui/DisplayFormat.h"

namespace kirn::members {
namespace {

// Where the field does not read as a number the fallback is used, so an empty discount becomes
// 100.
double numberOr(const GridRow &row, const QString &field, double fallback)
{
    return format::toNumber(row.value(field)).value_or(fallback);
}

} // namespace

BoundStatement allMembers()
{
    return {QStringLiteral("SELECT * FROM Member"), {}};
}

BoundStatement membersContaining(MemberSearchField field, const QString &text)
{
    if (field == MemberSearchField::Phone) {
        // Numbers are written "138-0013-8001", "0571 8888666" or run together.
        QString digits = text;
        // A typed "138-0013 8001" becomes "13800138001" before it is made a pattern.
        digits.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
        // The stored side loses the same characters, and coalesce turns a null number into ''.
        const QString bare = QStringLiteral("replace(replace(coalesce(%1, ''), ' ', ''), '-', '')");
        return {QStringLiteral("SELECT * FROM Member WHERE %1 LIKE ? ESCAPE '\\' OR %2 LIKE ? ESCAPE '\\'")
                    .arg(bare.arg(QStringLiteral("MemberMemo1")), bare.arg(QStringLiteral("MemberPhono"))),
                {containsPattern(digits), containsPattern(digits)}};
    }
    // Any field other than Phone and CardNumber searches the name.
    const QString column = field == MemberSearchField::CardNumber ? QStringLiteral("MemberCardID")
                                                                   : QStringLiteral("MemberName");
    // lower() on both sides: LIKE ignores the case of Latin letters in SQLite but not on a server.
    return {QStringLiteral("SELECT * FROM Member WHERE lower(%1) LIKE lower(?) ESCAPE '\\'").arg(column),
            {containsPattern(text)}};
}

PickedMember pickedMemberOf(const GridRow &row)
{
    PickedMember m;
    m.memberId = row.value(QStringLiteral("MemberID")).toString();
    m.cardNumber = row.value(QStringLiteral("MemberCardID")).toString();
    m.name = row.value(QStringLiteral("MemberName")).toString();
    m.balance = numberOr(row, QStringLiteral("MemberRemainSuM"), 0);
    // The int conversion cuts points to a whole number.
    m.points = int(numberOr(row, QStringLiteral("MemberCent"), 0));
    m.serviceDiscount = numberOr(row, QStringLiteral("MemberDiscount"), 100);
    m.goodsDiscount = numberOr(row, QStringLiteral("MemberconGoodsdis"), 100);
    m.nursingDiscount = numberOr(row, QStringLiteral("MemberconNursedis"), 100);
    m.treatmentDiscount = numberOr(row, QStringLiteral("MemberconTreatdis"), 100);
    m.totalConsumption = numberOr(row, QStringLiteral("MemberConsumeAllMoney"), 0);
    return m;
}

} // namespace kirn::members
