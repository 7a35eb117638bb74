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

} // namespace kirn::reports
