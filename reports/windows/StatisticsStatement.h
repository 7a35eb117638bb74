#pragma once

#include "queries/BusinessStatistics.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class QPagedPaintDevice;

namespace kirn::reports {

// The one-page statement of the business statistics: shop and range, the income figures, the
// card balances and the profit, and the range's turnover as a bar chart.
class StatisticsStatement
{
public:
    // `scopeText` follows the dates: the shop of one shop's figures (" 门店：…"), empty for all.
    StatisticsStatement(QString shopName, DateRange range, QString scopeText, BusinessFigures figures,
                        QList<PeriodTurnover> periods, ChartPeriod period, QDateTime printedAt);

    // Caption and formatted figure of each printed income line, then the totals.
    QList<QPair<QString, QString>> incomeLines() const;
    QList<QPair<QString, QString>> totalLines() const;
    // Each payment type that occurs with what it took in all (bills, top-ups, card sales).
    QList<QPair<QString, QString>> payTypeLines() const;

    // Paints the page on a printer or PDF writer; false when it cannot be painted on.
    bool render(QPagedPaintDevice &device) const;

private:
    QString m_shopName;
    DateRange m_range;
    QString m_scopeText;
    BusinessFigures m_figures;
    QList<PeriodTurnover> m_periods;
    ChartPeriod m_period;
    QDateTime m_printedAt;
};

// A figure of the statistics as the window and the statement show it ("#,##0.00").
QString figureText(Money value);

// The name under which the statistics show a payment type's row: the card payments as "卡付",
// also those of older bills whose type was named otherwise when they were paid from the card.
QString payTypeRowName(const PayTypeFigures &figures);

} // namespace kirn::reports
