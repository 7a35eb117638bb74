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
