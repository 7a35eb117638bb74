#include "printing/ReceiptPainter.h"

#include "ui/CjkFont.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kirn::printing {

namespace {

constexpr qreal MillimetresPerInch = 25.4;
constexpr qreal ShortestPaperMm = 80;
// Room below the lowest text: its own height and a little paper to tear off.
constexpr int UnitsBelowLowestText = 80;

qreal unitsToMm(int units)
{
    return units * MillimetresPerInch / UnitsPerInch;
}

QFont fontOf(const PositionedText &text)
{
    QFont font = cjkFont(text.family, text.pointSize, text.bold);
    font.setUnderline(text.underline);
    return font;
}

} // namespace

bool paintReceipt(const ReceiptPage &page, QPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const qreal scaleX = device.logicalDpiX() / qreal(UnitsPerInch);
    const qreal scaleY = device.logicalDpiY() / qreal(UnitsPerInch);
    painter.setPen(Qt::black);
    for (const PositionedText &text : page.texts) {
        const QFont font = fontOf(text);
        painter.setFont(font);
        // The position is the text's top-left corner; QPainter draws on the baseline.
        const qreal ascent = QFontMetricsF(font, &device).ascent();
        painter.drawText(QPointF(text.x * scaleX, text.y * scaleY + ascent), text.text);
    }
    return painter.end();
}

QPageLayout receiptPaperLayout(const ReceiptPage &page)
{
    const qreal paperWidth = page.paperWidthMm;
    const qreal sideMargin = std::max<qreal>(0, (paperWidth - unitsToMm(page.lineWidth)) / 2);
    const qreal topMargin = 2;
    // Whole millimetres, so that the printer is asked for exactly this paper.
    const qreal length = std::ceil(std::max(ShortestPaperMm, topMargin + unitsToMm(page.lowestY() + UnitsBelowLowestText)));
    const QPageSize paper(QSizeF(paperWidth, length), QPageSize::Millimeter, QStringLiteral("Receipt"),
                          QPageSize::ExactMatch);
    return QPageLayout(paper, QPageLayout::Portrait, QMarginsF(sideMargin, topMargin, sideMargin, 0),
                       QPageLayout::Millimeter);
}

} // namespace kirn::printing
