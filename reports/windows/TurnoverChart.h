#pragma once

#include "queries/BusinessStatistics.h"

#include <QWidget>

#include <memory>

class QPainter;
class QRectF;

namespace kirn::reports {

// The turnover of a range as a bar chart, one bar per day (or per month over long ranges).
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

    // Paints the same chart into a rectangle of a printed page.
    static void paint(QPainter &painter, const QRectF &target, const QList<PeriodTurnover> &periods, ChartPeriod period);

private:
    struct Parts;
    std::unique_ptr<Parts> d;
    QList<PeriodTurnover> m_periods;
    ChartPeriod m_period = ChartPeriod::Day;
};

} // namespace kirn::reports
