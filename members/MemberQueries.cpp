/*
 * Builds the statements and printed condition lines of the member queries. Month-days are
 * zero-padded "MM-DD" text, so plain string comparison follows calendar order. The birthday and
 * new-member statements break ties by MemberID, so rows with the same day keep a fixed order.
 */
#include "MemberQueries.h"

#include "app/Clock.h"

namespace kirn::members::queries {
namespace {

// Characters 6 to 10 of "YYYY-MM-DD".
const QString BirthdayMonthDay = QStringLiteral("substr(MemberBrithday, 6, 5)");
const QString BirthdayColumns = QStringLiteral(
    "SELECT MemberID, MemberName, MemberBrithday, MemberPhono, MemberMemo1, MemberAddress FROM Member");

} // namespace

BoundStatement balanceList()
{
    return {QStringLiteral("SELECT * FROM Member"), {}};
}

QString monthDay(const QDate &date)
{
    return date.toString(QStringLiteral("MM-dd"));
}

BoundStatement birthdaysBetween(const QString &fromMonthDay, const QString &toMonthDay)
{
    // Values of any other length would give substr a wrong month-day, so only full dates take
    // part.
    const QString fullDate = QStringLiteral("length(MemberBrithday) = 10");
    // "03-01" to "03-31" is one BETWEEN; "12-20" to "01-10" fails this test and takes the wrap
    // branch, where "12-25" sorts before "01-05".
    if (fromMonthDay <= toMonthDay) {
        return {QStringLiteral("%1 WHERE %2 AND %3 BETWEEN ? AND ? ORDER BY %3, MemberID")
                    .arg(BirthdayColumns, fullDate, BirthdayMonthDay),
                {fromMonthDay, toMonthDay}};
    }
    // Across the new year: the rest of this year, then the start of the next.
    return {QStringLiteral("%1 WHERE %2 AND (%3 >= ? OR %3 <= ?) ORDER BY CASE WHEN %3 >= ? THEN 0 ELSE 1 END, %3, MemberID")
                .arg(BirthdayColumns, fullDate, BirthdayMonthDay),
            {fromMonthDay, toMonthDay, fromMonthDay}};
}

QString birthdayCondition(const QString &fromMonthDay, const QString &toMonthDay)
{
    // left(2) and mid(3, 2) of "03-01" give "03" and "01".
    return QStringLiteral("查询条件: ") + fromMonthDay.left(2) + QStringLiteral("月") + fromMonthDay.mid(3, 2)
        + QStringLiteral("日 到： ") + toMonthDay.left(2) + QStringLiteral("月") + toMonthDay.mid(3, 2)
        + QStringLiteral("日");
}

BoundStatement registeredWithin(const QDate &today, int days)
{
    // Both ends are included: 7 days covers today and the seven days before it, eight dates in
    // all.
    return {QStringLiteral("SELECT * FROM Member WHERE MemberFristTime BETWEEN ? AND ? ORDER BY MemberFristTime, MemberID"),
            {Clock::dateText(today.addDays(-days)), Clock::dateText(today)}};
}

QString registeredCondition(int days)
{
    return QStringLiteral("查询条件:在 ") + QString::number(days) + QStringLiteral("天以内申请的新会员");
}

} // namespace kirn::members::queries
