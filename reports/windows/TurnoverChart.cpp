#include "windows/TurnoverChart.h"

#include "ui/CjkFont.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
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
        top = std::max(top, p.turnover.toYuan());
    if (top <= 0)
        return 100;
    const double step = std::pow(10.0, std::floor(std::log10(top)));
    return std::ceil(top / step * 2) * step / 2;
}

QFont labelFont(qreal fontSize)
{
    return cjkFont(QStringLiteral("宋体"), fontSize);
}

// The bar axis: every `step`-th bar labelled upright under its bar, the others left bare, so
// that no label is ever cut short or collapsed to a dot.
void labelBars(QCategoryAxis &axis, const QList<PeriodTurnover> &periods, ChartPeriod period, int step)
{
    for (const QString &label : axis.categoriesLabels())
        axis.remove(label);
    for (int i = 0; i < periods.size(); i += step)
        axis.append(barLabel(periods.at(i), period), i);
}

QCategoryAxis *barAxis(const QChart &chart)
{
    const QList<QAbstractAxis *> axes = chart.axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first());
}

// Fills a chart with the periods' bars and its two axes, the bars labelled every `step`-th.
void build(QChart &chart, const QList<PeriodTurnover> &periods, ChartPeriod period, qreal fontSize, int step)
{
    chart.removeAllSeries();
    for (QAbstractAxis *axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }

    auto *set = new QBarSet(QStringLiteral("营业额"));
    set->setColor(QColor(0x33, 0x66, 0xcc));
    for (const PeriodTurnover &p : periods)
        *set << p.turnover.toYuan();
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.8);
    chart.addSeries(series);

    const QFont font = labelFont(fontSize);
    auto *bars = new QCategoryAxis;
    bars->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    bars->setStartValue(-0.5);
    bars->setRange(-0.5, std::max<qreal>(0.5, periods.size() - 0.5));
    bars->setLabelsFont(font);
    bars->setGridLineVisible(false);
    labelBars(*bars, periods, period, step);
    auto *values = new QValueAxis;
    values->setRange(0, axisMaximum(periods));
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setLabelsFont(font);
    chart.addAxis(bars, Qt::AlignBottom);
    chart.addAxis(values, Qt::AlignLeft);
    series->attachAxis(bars);
    series->attachAxis(values);

    chart.setTitle(chartTitle(period));
    chart.setTitleFont(cjkFont(QStringLiteral("黑体"), fontSize + 2, true));
    chart.legend()->hide();
    chart.setAnimationOptions(QChart::NoAnimation);
}

// Labels the bars of a laid-out chart every n-th for its plot's width; true when that changed.
bool fitLabels(QChart &chart, const QList<PeriodTurnover> &periods, ChartPeriod period, qreal fontSize, int *step)
{
    QCategoryAxis *bars = barAxis(chart);
    if (!bars)
        return false;
    const int wanted = TurnoverChart::labelStep(periods, period, QFontMetricsF(labelFont(fontSize)),
                                                chart.plotArea().width());
    if (wanted == *step)
        return false;
    *step = wanted;
    labelBars(*bars, periods, period, wanted);
    return true;
}

} // namespace

struct TurnoverChart::Parts
{
    QChart *chart = nullptr;
    QChartView *view = nullptr;
    int step = 1;
};

namespace {
constexpr qreal ScreenFontSize = 8;
constexpr qreal PrintFontSize = 9;
}

int TurnoverChart::labelStep(const QList<PeriodTurnover> &periods, ChartPeriod period, const QFontMetricsF &metrics,
                             qreal plotWidth)
{
    qreal widest = 0;
    for (const PeriodTurnover &p : periods)
        widest = std::max(widest, metrics.horizontalAdvance(barLabel(p, period)));
    if (periods.isEmpty() || plotWidth <= 0)
        return 1;
    // A label and the room of a character beside it.
    const qreal needed = widest + metrics.averageCharWidth() * 1.5;
    const qreal perBar = plotWidth / periods.size();
    return std::max(1, int(std::ceil(needed / perBar)));
}

QStringList TurnoverChart::barLabels() const
{
    QCategoryAxis *bars = barAxis(*d->chart);
    return bars ? bars->categoriesLabels() : QStringList();
}

QRectF TurnoverChart::plotArea() const
{
    return d->chart->plotArea();
}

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
    build(*d->chart, m_periods, m_period, ScreenFontSize, d->step);
    // The plot's width decides how many bars can carry a label; it changes with the window.
    connect(d->chart, &QChart::plotAreaChanged, this,
            [this] { fitLabels(*d->chart, m_periods, m_period, ScreenFontSize, &d->step); });
}

TurnoverChart::~TurnoverChart() = default;

void TurnoverChart::setPeriods(const QList<PeriodTurnover> &periods, ChartPeriod period)
{
    m_periods = periods;
    m_period = period;
    d->step = 1;
    build(*d->chart, m_periods, m_period, ScreenFontSize, d->step);
    fitLabels(*d->chart, m_periods, m_period, ScreenFontSize, &d->step);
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
    int step = 1;
    build(*chart, periods, period, PrintFontSize, step);
    chart->resize(layoutSize);
    // Laid out now, so that the labels are chosen for the plot's width on paper.
    chart->layout()->activate();
    if (fitLabels(*chart, periods, period, PrintFontSize, &step))
        chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), layoutSize));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, scene.sceneRect());
    painter.restore();
}

} // namespace kirn::reports
