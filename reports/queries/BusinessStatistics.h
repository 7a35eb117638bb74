#pragma once

#include "queries/ReportQuery.h"
#include "text/Money.h"

#include <QList>
#include <QSqlDatabase>

#include <optional>

namespace kirn::reports {

// What one payment type took in a range. The bills paid from member cards form a row of their
// own (`paidFromCard`), apart from the money taken at the till with the type of that name.
struct PayTypeFigures
{
    QString payType;
    bool paidFromCard = false;
    Money bills;          // paid bills
    Money topUps;         // money paid in at top-ups
    Money cardSales;      // money taken for sold cards

    Money total() const { return bills + topUps + cardSales; }
    bool operator==(const PayTypeFigures &) const = default;
};

// The figures of the business statistics of a date range.
struct BusinessFigures
{
    Money turnover;          // paid bills not paid by card + top-ups + card sales (总营业额)
    Money cash;              // cash on cash bills + cash top-ups + cash card sales
    Money cardPayments;      // paid bills paid from member cards (刷卡消费)
    Money bankCard;          // bank-card bills + bank-card top-ups + bank-card card sales
    Money coupons;           // coupons on paid bills
    Money services;          // services part of paid bills
    Money goods;             // goods part of paid bills
    Money topUps;            // money paid in at top-ups
    Money cardSales;         // money taken for sold cards
    Money cardBalances;      // balance held on every member card, whatever the range
    Money goodsPurchases;    // the stock-in documents of the range (产品进货金额)
    Money expenditure;       // what went out: the goods bought in, the one expense recorded
    // One row per payment type that occurs in the range, money taken at the till in the order
    // of the payment types' codes (types no longer listed after them, by name), then the card
    // payments. The rows taken at the till add up to the turnover.
    QList<PayTypeFigures> byPayType;

    Money profit() const { return turnover - expenditure; }
};

// Turnover of one period of the chart: a day ("YYYY-MM-DD") or a month ("YYYY-MM").
struct PeriodTurnover
{
    QString period;
    Money turnover;
    bool operator==(const PeriodTurnover &) const = default;
};

enum class ChartPeriod { Day, Month };

// The statements of the statistics, each over the range with bound values. Each takes the shop
// number of one shop of a chain (bills and top-ups that shop took, cards it issued and the
// balances on them), or an empty text for the whole chain.
// Paid bills, columns: all, cash on cash bills, card-paid, bank-card, goods, services, coupons,
// not paid by card.
ReportQuery paidBillFiguresQuery(const DateRange &range, const QString &shop = QString());
// Top-ups, columns: all, cash, bank card.
ReportQuery topUpFiguresQuery(const DateRange &range, const QString &shop = QString());
// Card sales, columns: all, cash, bank card.
ReportQuery cardSaleFiguresQuery(const DateRange &range, const QString &shop = QString());
// The stock-in documents dated in the range (a taking back counts against its amount), column:
// their amount.
ReportQuery goodsPurchaseQuery(const DateRange &range, const QString &shop = QString());
// The balance held on every member card (of the cards the shop issued).
ReportQuery cardBalanceQuery(const QString &shop = QString());
// paytype, cardpaid, bills, topups, cardsales: the figures of each payment type that occurs in
// the range, in the order described at BusinessFigures::byPayType.
ReportQuery payTypeFiguresQuery(const DateRange &range, const QString &shop = QString());
// period, turnover: the turnover of the statistics summed per day or month, in order; periods
// without business are left out.
ReportQuery turnoverPerPeriodQuery(const DateRange &range, ChartPeriod period, const QString &shop = QString());

// Computes the statistics of a range, of one shop of a chain or (an empty shop) of all. Sums over
// no rows count as 0.
class BusinessStatistics
{
public:
    explicit BusinessStatistics(QSqlDatabase db, QString shop = QString())
        : m_db(std::move(db))
        , m_shop(std::move(shop))
    {
    }

    // Nothing when a statement fails; its error is in `error`.
    std::optional<BusinessFigures> compute(const DateRange &range, QString *error = nullptr) const;

    // The chart's periods from the first to the last of the range, every one present (0 where
    // nothing was taken): days for ranges up to `DaysShownSingly` days, months beyond.
    static constexpr int DaysShownSingly = 62;
    static ChartPeriod periodFor(const DateRange &range);
    std::optional<QList<PeriodTurnover>> turnoverPerPeriod(const DateRange &range, QString *error = nullptr) const;

private:
    QSqlDatabase m_db;
    QString m_shop;
};

} // namespace kirn::reports
