/*
 * Builds the statements of the business statistics and runs them to fill BusinessFigures and the
 * turnover chart. Each query function returns SQL text and the values to bind in the order its ?
 * marks appear, with shop and payment conditions spliced in through arg. compute runs the one-row
 * figure statements in turn on a single query, adding the cash and bank-card sums of bills,
 * top-ups and card sales together, and then reads one row per payment type. turnoverPerPeriod
 * picks days or months with periodFor, sums per period in SQL and fills every gap by walking the
 * calendar. A failing statement ends either call with nothing and the driver's text.
 */
#include "queries/BusinessStatistics.h"

#include "db/Database.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"

#include <QHash>
#include <QSqlQuery>

namespace kirn::reports {
namespace {

// A sum of amounts, to the cent: the binary noise of adding many of them is not a figure.
Money number(const QSqlQuery &q, int column)
{
    // A value that format::toNumber cannot turn into a number counts as 0.
    return Money::fromYuan(format::toNumber(q.value(column)).value_or(0.0));
}

// Runs a one-row statement; false with the driver's text on failure. A statement yielding no
// row leaves `q` before its end, which the callers read as zeros.
bool runRow(QSqlQuery &q, const ReportQuery &statement, bool *hasRow, QString *error)
{
    // On failure `hasRow` is left unset; every caller returns at once and never reads it.
    if (!db::execBound(q, statement.sql, statement.values)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    *hasRow = q.next();
    return true;
}

// The values of `sources` statements in a row, each taking the range and then the shop.
QVariantList shopScoped(const DateRange &range, const QString &shop, int sources)
{
    QVariantList values;
    // For 3 sources this gives from, to, shop values, then from, to, shop values twice more,
    // matching statements whose sub-selects each test the range and then the shop.
    for (int i = 0; i < sources; ++i)
        values << range.from << range.to << shopValues(shop);
    return values;
}

QString periodText(const QDate &date, ChartPeriod period)
{
    // These formats match substr(day, 1, 10) and substr(day, 1, 7) in turnoverPerPeriodQuery, so a
    // month text made here equals a day text cut to its first 7 characters, and the hash lookup
    // finds it.
    return date.toString(period == ChartPeriod::Day ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM"));
}

} // namespace

ReportQuery paidBillFiguresQuery(const DateRange &range, const QString &shop)
{
    const QString card = paidFromCard();
    const QString till = takenAtTheTill();
    // compute never reads column 0, the sum over every paid bill; the turnover comes from column
    // 7, the bills taken at the till. The values follow the ? marks: cash type, bank-card type,
    // range, shop.
    return {QStringLiteral("SELECT sum(consumemoney),"
                           " sum(CASE WHEN paytype = ? AND %2 THEN cash ELSE 0 END),"
                           " sum(CASE WHEN %1 THEN consumemoney ELSE 0 END),"
                           " sum(CASE WHEN paytype = ? AND %2 THEN consumemoney ELSE 0 END),"
                           " sum(goodsmoney), sum(servermoney), sum(ticket),"
                           " sum(CASE WHEN %2 THEN consumemoney ELSE 0 END)"
                           " FROM vw_paidbill WHERE consumedate BETWEEN ? AND ? AND %3")
                .arg(card, till, shopCondition(QStringLiteral("jmsid"))),
            QVariantList{cashPayment(), bankCardPayment(), range.from, range.to} + shopValues(shop)};
}

ReportQuery topUpFiguresQuery(const DateRange &range, const QString &shop)
{
    return {QStringLiteral("SELECT sum(Card_AddReduceMoney), sum(CASE WHEN paytype = ? THEN Card_AddReduceMoney ELSE 0 END),"
                           " sum(CASE WHEN paytype = ? THEN Card_AddReduceMoney ELSE 0 END)"
                           " FROM Card_AddReduce WHERE Card_AddReduceDate BETWEEN ? AND ? AND %1")
                .arg(shopCondition(QStringLiteral("JMSID"))),
            QVariantList{cashPayment(), bankCardPayment(), range.from, range.to} + shopValues(shop)};
}

ReportQuery cardSaleFiguresQuery(const DateRange &range, const QString &shop)
{
    return {QStringLiteral("SELECT sum(sailcardmoney), sum(CASE WHEN paytype = ? THEN sailcardmoney ELSE 0 END),"
                           " sum(CASE WHEN paytype = ? THEN sailcardmoney ELSE 0 END)"
                           " FROM vw_sailcardmoney WHERE sailcarddate BETWEEN ? AND ? AND %1")
                .arg(shopCondition(QStringLiteral("jmsid"))),
            QVariantList{cashPayment(), bankCardPayment(), range.from, range.to} + shopValues(shop)};
}

ReportQuery goodsPurchaseQuery(const DateRange &range, const QString &shop)
{
    return {QStringLiteral("SELECT sum(MoveMoney) FROM GoodsMove WHERE MoveKind = 'JH' AND MoveDate BETWEEN ? AND ? AND %1")
                .arg(shopCondition(QStringLiteral("JMSID"))),
            shopScoped(range, shop, 1)};
}

ReportQuery cardBalanceQuery(const QString &shop)
{
    // No date is bound, so the balance is what the cards hold now, whatever the range.
    return {QStringLiteral("SELECT sum(MemberRemainSuM) FROM Member"
                           " WHERE %1 OR EXISTS (SELECT 1 FROM ICcard c"
                           "  WHERE c.ICLicenseID = Member.MemberCardID AND c.JMSID = ?)")
                .arg(wholeChain()),
            shopValues(shop)};
}

// The join keeps only the smallest PayTypeID of each name, so a name listed twice cannot double a
// row. Names missing from PayType sort after coded ones. With cash coded 1, bank card 2 and a
// removed type X, the till rows come as cash, bank card, X, followed by the card-paid rows.
ReportQuery payTypeFiguresQuery(const DateRange &range, const QString &shop)
{
    // Each source is added up by payment type first, so that only a handful of rows meet the
    // payment types' order.
    return {QStringLiteral("SELECT taken.paytype, taken.cardpaid, sum(taken.bills), sum(taken.topups), sum(taken.sales)"
                           " FROM ("
                           " SELECT paytype, cardpaid, sum(consumemoney) AS bills, 0 AS topups, 0 AS sales FROM vw_paidbill"
                           "  WHERE consumedate BETWEEN ? AND ? AND %1 GROUP BY paytype, cardpaid"
                           " UNION ALL SELECT paytype, 0, 0, sum(Card_AddReduceMoney), 0 FROM Card_AddReduce"
                           "  WHERE Card_AddReduceDate BETWEEN ? AND ? AND %2 GROUP BY paytype"
                           " UNION ALL SELECT paytype, 0, 0, 0, sum(sailcardmoney) FROM vw_sailcardmoney"
                           "  WHERE sailcarddate BETWEEN ? AND ? AND %1 GROUP BY paytype) AS taken"
                           " LEFT JOIN (SELECT PayTypeName, min(PayTypeID) AS code FROM PayType GROUP BY PayTypeName) t"
                           "  ON t.PayTypeName = taken.paytype"
                           " GROUP BY taken.paytype, taken.cardpaid, t.code"
                           " ORDER BY taken.cardpaid, CASE WHEN t.code IS NULL THEN 1 ELSE 0 END, t.code, taken.paytype")
                .arg(shopCondition(QStringLiteral("jmsid")), shopCondition(QStringLiteral("JMSID"))),
            shopScoped(range, shop, 3)};
}

ReportQuery turnoverPerPeriodQuery(const DateRange &range, ChartPeriod period, const QString &shop)
{
    // 10 keeps a whole day text and 7 its year and month. It is bound first because its ? comes
    // first in the text.
    const int length = period == ChartPeriod::Day ? 10 : 7;
    // Each source is added up by day first, in the order of its date index.
    return {QStringLiteral("SELECT substr(day, 1, ?) AS period, sum(money) AS turnover FROM ("
                           " SELECT consumedate AS day, sum(consumemoney) AS money FROM vw_paidbill"
                           "  WHERE consumedate BETWEEN ? AND ? AND %2 AND %1 GROUP BY consumedate"
                           " UNION ALL SELECT Card_AddReduceDate, sum(Card_AddReduceMoney) FROM Card_AddReduce"
                           "  WHERE Card_AddReduceDate BETWEEN ? AND ? AND %3 GROUP BY Card_AddReduceDate"
                           " UNION ALL SELECT sailcarddate, sum(sailcardmoney) FROM vw_sailcardmoney"
                           "  WHERE sailcarddate BETWEEN ? AND ? AND %2 GROUP BY sailcarddate) AS taken"
                           " GROUP BY period ORDER BY period")
                .arg(takenAtTheTill(), shopCondition(QStringLiteral("jmsid")), shopCondition(QStringLiteral("JMSID"))),
            QVariantList{length} + shopScoped(range, shop, 3)};
}

std::optional<BusinessFigures> BusinessStatistics::compute(const DateRange &range, QString *error) const
{
    BusinessFigures f;
    // The one forward-only query is run again for each statement. Each result is read in a single
    // pass.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool row = false;

    if (!runRow(q, paidBillFiguresQuery(range, m_shop), &row, error))
        return std::nullopt;
    // Without a row, these fields keep their defaults.
    if (row) {
        f.cash = number(q, 1);
        f.cardPayments = number(q, 2);
        f.bankCard = number(q, 3);
        f.goods = number(q, 4);
        f.services = number(q, 5);
        f.coupons = number(q, 6);
        f.turnover = number(q, 7);
    }

    if (!runRow(q, topUpFiguresQuery(range, m_shop), &row, error))
        return std::nullopt;
    if (row) {
        f.topUps = number(q, 0);
        // These add to the cash and bank-card figures set from the bills, so the paid-bill
        // statement must run first.
        f.cash = f.cash + number(q, 1);
        f.bankCard = f.bankCard + number(q, 2);
    }

    if (!runRow(q, cardSaleFiguresQuery(range, m_shop), &row, error))
        return std::nullopt;
    if (row) {
        f.cardSales = number(q, 0);
        f.cash = f.cash + number(q, 1);
        f.bankCard = f.bankCard + number(q, 2);
    }
    // Turnover is the bills taken at the till plus card sales plus top-ups, e.g. 500 + 200 + 300 =
    // 1000. It must come after both later statements have been read.
    f.turnover += f.cardSales + f.topUps;

    if (!runRow(q, goodsPurchaseQuery(range, m_shop), &row, error))
        return std::nullopt;
    if (row)
        f.goodsPurchases = number(q, 0);
    // Goods bought in are the only expense recorded, so profit() is turnover less purchases.
    f.expenditure = f.goodsPurchases;

    if (!runRow(q, cardBalanceQuery(m_shop), &row, error))
        return std::nullopt;
    if (row)
        f.cardBalances = number(q, 0);

    // Many rows come back here, so runRow, which reads only one, is not used.
    const ReportQuery perType = payTypeFiguresQuery(range, m_shop);
    if (!db::execBound(q, perType.sql, perType.values)) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    while (q.next()) {
        PayTypeFigures t;
        t.payType = q.value(0).toString();
        // cardpaid is 1 only on bill rows paid from a card; top-up and card-sale rows carry 0.
        t.paidFromCard = q.value(1).toInt() == 1;
        t.bills = number(q, 2);
        t.topUps = number(q, 3);
        t.cardSales = number(q, 4);
        f.byPayType << t;
    }
    return f;
}

ChartPeriod BusinessStatistics::periodFor(const DateRange &range)
{
    const QDate from = QDate::fromString(range.from, QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(range.to, QStringLiteral("yyyy-MM-dd"));
    // daysTo counts the gap, not the days included. A range whose ends are 61 days apart covers 62
    // days and is charted by day; one with ends 62 days apart goes by month. An unreadable date
    // gives daysTo 0, and so days.
    return from.daysTo(to) < DaysShownSingly ? ChartPeriod::Day : ChartPeriod::Month;
}

std::optional<QList<PeriodTurnover>> BusinessStatistics::turnoverPerPeriod(const DateRange &range, QString *error) const
{
    const ChartPeriod period = periodFor(range);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const ReportQuery statement = turnoverPerPeriodQuery(range, period, m_shop);
    if (!db::execBound(q, statement.sql, statement.values)) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    // Keyed by the period text, so the calendar walk below can look each period up.
    QHash<QString, Money> taken;
    while (q.next())
        taken.insert(q.value(0).toString(), number(q, 1));

    QList<PeriodTurnover> periods;
    const QDate from = QDate::fromString(range.from, QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(range.to, QStringLiteral("yyyy-MM-dd"));
    // This is checked after the query has run: an invalid or reversed range gives an empty list,
    // not nothing, because no statement failed.
    if (!from.isValid() || !to.isValid() || from > to)
        return periods;
    // Months start on day 1 so that addMonths never clamps a late day, and so that the last month
    // is reached. With from on day 20 and to on day 5 two months later, a start on day 20 would
    // pass to before its month.
    QDate at = period == ChartPeriod::Day ? from : QDate(from.year(), from.month(), 1);
    while (at <= to) {
        const QString text = periodText(at, period);
        // A period without business is missing from the hash, and value() then gives a default
        // Money.
        periods.append({text, taken.value(text)});
        at = period == ChartPeriod::Day ? at.addDays(1) : at.addMonths(1);
    }
    return periods;
}

} // namespace kirn::reports
