/*
 * Draws the one-page turnover statement onto any paged paint device, such as a printer or PDF
 * writer. The constructor takes a snapshot of the figures, periods and print time, and render lays
 * them out from top to bottom. First come the optional shop name, the title and the range line.
 * Below them sit two columns of captioned figures, with pay types added under the totals. A rule
 * and the turnover chart follow, and the print time goes in the bottom-right footer. incomeLines,
 * totalLines and payTypeLines only turn the figures into caption and text pairs for render to
 * draw.
 */
#include "windows/StatisticsStatement.h"

#include "ui/CjkFont.h"
#include "ui/DisplayFormat.h"
#include "windows/TurnoverChart.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace kirn::reports {

// The figure is converted to yuan and formatted with the shared money format.
QString figureText(Money value)
{
    return format::number(format::moneyFormat(), value.toYuan());
}

// A pay type that was paid from a card gets the card payment's name appended in full-width
// brackets. The card payment type itself, and any type not paid from a card, keep their plain
// name.
QString payTypeRowName(const PayTypeFigures &figures)
{
    if (!figures.paidFromCard || figures.payType == cardPayment())
        return figures.payType;
    return figures.payType + QStringLiteral("（") + cardPayment() + QStringLiteral("）");
}

StatisticsStatement::StatisticsStatement(QString shopName, DateRange range, QString scopeText, BusinessFigures figures,
                                         QList<PeriodTurnover> periods, ChartPeriod period, QDateTime printedAt)
    : m_shopName(std::move(shopName))
    , m_range(std::move(range))
    , m_scopeText(std::move(scopeText))
    , m_figures(figures)
    , m_periods(std::move(periods))
    , m_period(period)
    , m_printedAt(std::move(printedAt))
{
}

// The nine income lines are drawn in this order in the left column.
QList<QPair<QString, QString>> StatisticsStatement::incomeLines() const
{
    const BusinessFigures &f = m_figures;
    return {
        {QStringLiteral("总营业额金额："), figureText(f.turnover)},
        {QStringLiteral("现金消费金额："), figureText(f.cash)},
        {QStringLiteral("刷卡消费金额："), figureText(f.cardPayments)},
        {QStringLiteral("银联消费金额："), figureText(f.bankCard)},
        {QStringLiteral("消费券消费额："), figureText(f.coupons)},
        {QStringLiteral("服务消费金额："), figureText(f.services)},
        {QStringLiteral("产品消费金额："), figureText(f.goods)},
        {QStringLiteral("卡充值现金额："), figureText(f.topUps)},
        {QStringLiteral("卡销售现金额："), figureText(f.cardSales)},
    };
}

// Profit comes from the figures' own profit(), not from summing the lines shown here.
QList<QPair<QString, QString>> StatisticsStatement::totalLines() const
{
    return {
        {QStringLiteral("产品进货金额："), figureText(m_figures.goodsPurchases)},
        {QStringLiteral("支出合计："), figureText(m_figures.expenditure)},
        {QStringLiteral("会员卡余额："), figureText(m_figures.cardBalances)},
        {QStringLiteral("利润："), figureText(m_figures.profit())},
    };
}

// One line per pay type, in the order byPayType holds them; an empty list yields no lines, and
// render then skips the heading too.
QList<QPair<QString, QString>> StatisticsStatement::payTypeLines() const
{
    QList<QPair<QString, QString>> lines;
    for (const PayTypeFigures &t : m_figures.byPayType)
        lines.append({payTypeRowName(t) + QStringLiteral("："), figureText(t.total())});
    return lines;
}

bool StatisticsStatement::render(QPagedPaintDevice &device) const
{
    QPainter painter;
    // When painting cannot start on the device, the statement reports failure and nothing is
    // drawn.
    if (!painter.begin(&device))
        return false;
    const QRectF page(0, 0, device.width(), device.height());
    const QFont titleFont = cjkFont(QStringLiteral("黑体"), 16, true);
    const QFont headFont = cjkFont(QStringLiteral("黑体"), 11, true);
    const QFont bodyFont = cjkFont(QStringLiteral("宋体"), 11);
    const QFont smallFont = cjkFont(QStringLiteral("宋体"), 9);
    // Line height is measured against the device, so spacing follows the device's resolution; the
    // 1.35 factor adds a margin between rows.
    auto lineHeight = [&](const QFont &font) { return QFontMetricsF(font, &device).height() * 1.35; };

    qreal y = 0;
    // Each centred line spans the full page width and moves y down by one line height.
    auto centred = [&](const QFont &font, const QString &text) {
        painter.setFont(font);
        const qreal h = lineHeight(font);
        painter.drawText(QRectF(page.left(), y, page.width(), h), Qt::AlignCenter, text);
        y += h;
    };
    if (!m_shopName.trimmed().isEmpty())
        centred(headFont, m_shopName.trimmed());
    centred(titleFont, QStringLiteral("营业额统计分析表"));
    centred(bodyFont, QStringLiteral("统计时间 从：") + m_range.from + QStringLiteral("  到：") + m_range.to + m_scopeText);
    y += lineHeight(bodyFont) * 0.5;

    // Income on the left, totals on the right; captions left-aligned, figures right-aligned.
    const qreal column = page.width() / 2;
    // Each column is narrowed on its right by 4% of the page width, so the left figures do not run
    // into the right captions.
    const qreal gap = page.width() * 0.04;
    // A block starts at the current y and returns its own bottom without moving y. This lets the
    // two columns start level, and the caller moves y itself.
    auto block = [&](qreal left, const QString &heading, const QList<QPair<QString, QString>> &lines) {
        qreal at = y;
        painter.setFont(headFont);
        painter.drawText(QRectF(left, at, column - gap, lineHeight(headFont)), Qt::AlignLeft | Qt::AlignVCenter, heading);
        at += lineHeight(headFont);
        painter.setFont(bodyFont);
        const qreal h = lineHeight(bodyFont);
        for (const auto &[caption, figure] : lines) {
            const QRectF row(left, at, column - gap, h);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, caption);
            // Figures starting with a minus sign are drawn in red; the pen is reset to black after
            // each one.
            painter.setPen(figure.startsWith(QLatin1Char('-')) ? QColor(Qt::red) : QColor(Qt::black));
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, figure);
            painter.setPen(Qt::black);
            at += h;
        }
        return at;
    };
    const qreal afterIncome = block(page.left(), QStringLiteral("收入"), incomeLines());
    qreal afterTotals = block(page.left() + column, QStringLiteral("合计"), totalLines());
    // The pay type block is placed in the right column, half a line below the totals.
    if (!m_figures.byPayType.isEmpty()) {
        y = afterTotals + lineHeight(bodyFont) * 0.5;
        afterTotals = block(page.left() + column, QStringLiteral("按支付方式"), payTypeLines());
    }
    // The rule goes half a line below whichever column ends lower.
    y = std::max(afterIncome, afterTotals) + lineHeight(bodyFont) * 0.5;
    painter.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
    y += lineHeight(bodyFont) * 0.5;

    const qreal footer = lineHeight(smallFont);
    // The chart fills the space between the rule and the footer; the height is clamped at zero
    // when the text already reaches the footer.
    const QRectF chartArea(page.left(), y, page.width(), std::max<qreal>(0, page.bottom() - footer - y));
    // The chart is drawn only when it gets more than four body lines of height; otherwise the area
    // is left empty.
    if (chartArea.height() > lineHeight(bodyFont) * 4)
        TurnoverChart::paint(painter, chartArea, m_periods, m_period);

    painter.setFont(smallFont);
    painter.drawText(QRectF(page.left(), page.bottom() - footer, page.width(), footer),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("打印时间：") + m_printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The result of ending the painter is the result of render.
    return painter.end();
}

} // namespace kirn::reports
