#pragma once

#include "queries/BusinessStatistics.h"

#include <QWidget>

#include <memory>

class QFontMetricsF;
class QPainter;
class QRectF;

namespace kirn::reports {

// The turnover of a range as a bar chart, one bar per day (or per month over long ranges). The
// bars are labelled every n-th, n as small as lets the labels stand side by side in full on the
// plot's width, on screen (following the window's size) and in print.
class TurnoverChart final : public QWidget
{
    Q_OBJECT

public:
    explicit TurnoverChart(QWidget *parent = nullptr);
    ~TurnoverChart() override;

    void setPeriods(const QList<PeriodTurnover> &periods, ChartPeriod period);
    const QList<PeriodTurnover> &periods() const { return m_periods; }
    ChartPeriod period() const { return m_period; }
    // The chart's title for the current periods.
    QString title() const;
    // The labels under the bars as they stand, and the plot they stand under.
    QStringList barLabels() const;
    QRectF plotArea() const;

    // Every how many bars a label stands: the labels of the periods in that font need their own
    // width and a little room on a plot of that width.
    static int labelStep(const QList<PeriodTurnover> &periods, ChartPeriod period, const QFontMetricsF &metrics,
                         qreal plotWidth);

    // Paints the same chart into a rectangle of a printed page.
    static void paint(QPainter &painter, const QRectF &target, const QList<PeriodTurnover> &periods, ChartPeriod period);

private:
    struct Parts;
    std::unique_ptr<Parts> d;
    QList<PeriodTurnover> m_periods;
    ChartPeriod m_period = ChartPeriod::Day;
};

} // namespace kirn::reports
