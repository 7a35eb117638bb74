#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace kirn::reports {

// A statement of a report with its bound values, in order. Grids store it and append their
// sort clauses to `sql`.
struct ReportQuery
{
    QString sql;
    QVariantList values;
};

// The dates of a report query as the "YYYY-MM-DD" texts the database compares; both ends are
// included.
struct DateRange
{
    QString from;
    QString to;

    static DateRange of(const QDate &from, const QDate &to)
    {
        return {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))};
    }
    // The start lies after the end: such a range selects nothing.
    bool isReversed() const { return from > to; }
    bool operator==(const DateRange &) const = default;
};

// The rows of one shop of a chain (the shop number, JMSID, of the record), or every row for an
// empty shop: shopCondition(column) is "(<whole chain> OR column = ?)" and takes the two values
// of shopValues(shop) at its place among the bound values. The statement stays the same for one
// shop and for all, and the shop never becomes SQL text. wholeChain() alone is the first half, for
// conditions of another shape, with the shop bound once in its place.
inline QString wholeChain()
{
    // A null text binds as NULL: it chooses the whole chain as well.
    return QStringLiteral("COALESCE(CAST(? AS TEXT), '') = ''");
}
inline QString shopCondition(const QString &column)
{
    return QStringLiteral("(%1 OR %2 = ?)").arg(wholeChain(), column);
}
inline QVariantList shopValues(const QString &shop)
{
    return {shop, shop};
}

// Payment-type names the reports compare with.
inline QString cashPayment() { return QStringLiteral("现金"); }
inline QString cardPayment() { return QStringLiteral("卡付"); }
inline QString bankCardPayment() { return QStringLiteral("银联"); }

// Whether a paid bill was paid from a member's card is decided in one place, the column
// cardpaid of the view vw_paidbill (1: paid from the card; 0: money taken at the till, whatever
// the payment type), which vw_yye_conall passes on with every line. Every report and statistic
// separates card payments by these conditions, never by a payment-type name.
inline QString paidFromCard() { return QStringLiteral("cardpaid = 1"); }
inline QString takenAtTheTill() { return QStringLiteral("cardpaid = 0"); }

} // namespace kirn::reports
