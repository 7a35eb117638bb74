#include "windows/TurnoverChart.h"

#include "ui/CjkFont.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QPainter>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace kirn::reports {
namespace {

QString chartTitle(ChartPeriod period)
{
    return period == ChartPeriod::Day ? QStringLiteral("每日营业额（元）") : QStringLiteral("每月营业额（元）");
}

// A bar label: "MM-dd" for days, "yyyy-MM" for months.
QString barLabel(const PeriodTurnover &p, ChartPeriod period)
{
    return period == ChartPeriod::Day ? p.period.mid(5) : p.period;
}

// A value axis ending on a round number above the largest bar.
double axisMaximum(const QList<PeriodTurnover> &periods)
{
    double top = 0;
    for (const PeriodTurnover &p : periods)
        top = std::max(top, p.turnover);
    if (top <= 0)
        return 100;
    const double step = std::pow(10.0, std::floor(std::log10(top)));
    return std::ceil(top / step * 2) * step / 2;
}

// Fills a chart with the periods' bars and its two axes.
void build(QChart &chart, const QList<PeriodTurnover> &periods, ChartPeriod period, qreal fontSize)
{
    chart.removeAllSeries();
    for (QAbstractAxis *axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }

    auto *set = new QBarSet(QStringLiteral("营业额"));
    set->setColor(QColor(0x33, 0x66, 0xcc));
    QStringList labels;
    for (const PeriodTurnover &p : periods) {
        *set << p.turnover;
        labels << barLabel(p, period);
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.8);
    chart.addSeries(series);

    const QFont font = cjkFont(QStringLiteral("宋体"), fontSize);
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setLabelsFont(font);
    // Upright labels for a few bars; beyond that they would be cut short.
    if (labels.size() > 8)
        categories->setLabelsAngle(-90);
    auto *values = new QValueAxis;
    values->setRange(0, axisMaximum(periods));
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setLabelsFont(font);
    chart.addAxis(categories, Qt::AlignBottom);
    chart.addAxis(values, Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);

    chart.setTitle(chartTitle(period));
    chart.setTitleFont(cjkFont(QStringLiteral("黑体"), fontSize + 2, true));
    chart.legend()->hide();
    chart.setAnimationOptions(QChart::NoAnimation);
}

} // namespace

struct TurnoverChart::Parts
{
    QChart *chart = nullptr;
    QChartView *view = nullptr;
};

TurnoverChart::TurnoverChart(QWidget *parent) : QWidget(parent), d(std::make_unique<Parts>())
{
    d->chart = new QChart;
    d->view = new QChartView(d->chart, this);
    d->view->setObjectName(QStringLiteral("charturnover"));
    d->view->setRenderHint(QPainter::Antialiasing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
    setMinimumHeight(220);
    build(*d->chart, m_periods, m_period, 8);
}

TurnoverChart::~TurnoverChart() = default;

void TurnoverChart::setPeriods(const QList<PeriodTurnover> &periods, ChartPeriod period)
{
    m_periods = periods;
    m_period = period;
    build(*d->chart, m_periods, m_period, 8);
}

QString TurnoverChart::title() const
{
    return chartTitle(m_period);
}

void TurnoverChart::paint(QPainter &painter, const QRectF &target, const QList<PeriodTurnover> &periods,
                          ChartPeriod period)
{
    // The chart is laid out at screen size and scaled onto the page, so its fonts keep their
    // proportions on any printer resolution.
    const QSizeF layoutSize(720, 720 * target.height() / std::max<qreal>(1.0, target.width()));
    QGraphicsScene scene;
    auto *chart = new QChart;
    scene.addItem(chart);
    chart->setBackgroundVisible(false);
    build(*chart, periods, period, 9);
    chart->resize(layoutSize);
    scene.setSceneRect(QRectF(QPointF(0, 0), layoutSize));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, scene.sceneRect());
    painter.restore();
}

} // namespace kirn::reports
