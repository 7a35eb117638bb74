/*
 * Draws each toolbar and side-bar picture with QPainter instead of loading image files. render
 * fills a transparent square pixmap and scales the painter so that a fixed 96-unit canvas fits the
 * requested size. It paints the gradient tile in the pictogram's colour, then hands the painter to
 * drawSymbol for the white symbol. icon repeats this at six sizes and bundles the results into one
 * QIcon. SymbolPainter holds the shared shapes, and its stroke and fill calls set the pen and
 * brush that the drawing calls after them use.
 */
#include "mainwindow/Pictograms.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace kirn::pictograms {
namespace {

// Every symbol is drawn on a 96 by 96 canvas in white strokes and fills.
class SymbolPainter
{
public:
    // Wraps the caller's painter by reference, so every pen, brush and font it sets stays in
    // effect for the drawing calls in drawSymbol that follow.
    explicit SymbolPainter(QPainter &p) : m_p(p) {}

    // Outline mode: a round-capped white pen, with the brush cleared so that closed shapes stay
    // hollow.
    void stroke(qreal width = 6)
    {
        m_p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_p.setBrush(Qt::NoBrush);
    }
    // Solid mode: no outline, white fill. Each shape helper leaves the painter in whichever mode
    // it used last, so drawSymbol sets the mode again before drawing its own lines.
    void fill()
    {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(Qt::white);
    }

    // A card lying across the tile, with its magnetic stripe.
    void card(qreal x, qreal y, qreal w = 52, qreal h = 34)
    {
        // The card's outline is stroked and its stripe is filled, so the painter is left in fill
        // mode.
        stroke(5);
        m_p.drawRoundedRect(QRectF(x, y, w, h), 5, 5);
        fill();
        // The stripe starts a quarter of the way down and is 18% of the height. With the default
        // 34-unit height, that places it 8.5 units below the top and makes it about 6.1 units
        // tall.
        m_p.drawRect(QRectF(x, y + h * 0.25, w, h * 0.18));
    }
    // A head-and-shoulders figure scaled around its centre x. The head is a circle of radius
    // 9×scale resting on top. The shoulders are a Bézier hump closed along a baseline at top +
    // 44×scale.
    void person(qreal cx, qreal top, qreal scale = 1)
    {
        fill();
        m_p.drawEllipse(QPointF(cx, top + 9 * scale), 9 * scale, 9 * scale);
        QPainterPath body;
        body.moveTo(cx - 17 * scale, top + 44 * scale);
        body.cubicTo(cx - 17 * scale, top + 22 * scale, cx + 17 * scale, top + 22 * scale, cx + 17 * scale, top + 44 * scale);
        body.closeSubpath();
        m_p.drawPath(body);
    }
    void plus(qreal cx, qreal cy, qreal r)
    {
        stroke(6);
        m_p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
        m_p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
    }
    // A padlock 26 units wide: a filled body at y+14 and a stroked shackle arching over it.
    void lock(qreal x, qreal y, bool open)
    {
        fill();
        m_p.drawRoundedRect(QRectF(x, y + 14, 26, 20), 3, 3);
        stroke(5);
        QPainterPath shackle;
        shackle.moveTo(x + 6, y + 14);
        shackle.lineTo(x + 6, y + 8);
        shackle.arcTo(QRectF(x + 6, y, 14, 16), 180, -180);
        // The open shackle stops short at y+4 instead of reaching back down to the body.
        shackle.lineTo(x + 20, open ? y + 4 : y + 14);
        // For an open lock, the shackle alone is drawn shifted 10 right and 4 up. The translation
        // is undone straight after, so later drawing is not shifted.
        if (open)
            m_p.translate(10, -4);
        m_p.drawPath(shackle);
        if (open)
            m_p.translate(-10, 4);
    }
    // Bottom-aligned filled bars with a 5-unit gap. For example, Turnover's heights {18, 30, 24,
    // 44} with x=18 and width 11 place the bars at x 18, 34, 50 and 66, and the tallest spans y 34
    // to 78.
    void bars(const QList<qreal> &heights, qreal x, qreal bottom, qreal width)
    {
        fill();
        for (int i = 0; i < heights.size(); ++i)
            m_p.drawRect(QRectF(x + i * (width + 5), bottom - heights.at(i), width, heights.at(i)));
    }
    // A 44×60 page whose top-right corner is cut off as a fold between x+30 and x+44. The text
    // lines are drawn 10 units apart starting at y+24. Zero lines leaves an empty page, which the
    // callers use as the background for a single character.
    void document(qreal x, qreal y, int lines)
    {
        stroke(5);
        QPainterPath page;
        page.moveTo(x, y);
        page.lineTo(x + 30, y);
        page.lineTo(x + 44, y + 14);
        page.lineTo(x + 44, y + 60);
        page.lineTo(x, y + 60);
        page.closeSubpath();
        m_p.drawPath(page);
        stroke(4);
        for (int i = 0; i < lines; ++i)
            m_p.drawLine(QPointF(x + 9, y + 24 + i * 10), QPointF(x + 35, y + 24 + i * 10));
    }
    // The glyph is drawn through the same scaled painter, so its pixel size is given in canvas
    // units and shrinks together with the tile.
    void text(const QRectF &box, const QString &t, int pixelSize)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(pixelSize);
        f.setBold(true);
        m_p.setFont(f);
        m_p.setPen(Qt::white);
        m_p.drawText(box, Qt::AlignCenter, t);
    }

    QPainter &m_p;
};

// Draws one symbol inside the 96-unit tile. Each case sets stroke or fill mode itself before
// drawing, because the shape helpers leave the painter in whichever mode they used last.
void drawSymbol(QPainter &p, Pictogram pictogram)
{
    SymbolPainter s(p);
    switch (pictogram) {
    case Pictogram::Calculator:
        s.stroke(5);
        p.drawRoundedRect(QRectF(26, 16, 44, 64), 5, 5);
        s.fill();
        p.drawRect(QRectF(33, 23, 30, 12));
        // A 3×3 keypad: the dot centres lie 12 units apart across and 11 units apart down,
        // starting at (36, 47).
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawEllipse(QPointF(36 + c * 12, 47 + r * 11), 3.5, 3.5);
        break;
    case Pictogram::TextEditor:
        s.document(20, 16, 3);
        s.stroke(7);
        p.drawLine(QPointF(52, 72), QPointF(76, 44));
        break;
    case Pictogram::Help:
        s.stroke(5);
        p.drawEllipse(QPointF(48, 48), 30, 30);
        s.text(QRectF(18, 16, 60, 62), QStringLiteral("?"), 44);
        break;
    // An open doorway drawn as three sides, with an arrow pointing out of it to the right.
    case Pictogram::Exit: {
        s.stroke(5);
        QPainterPath door;
        door.moveTo(46, 20);
        door.lineTo(22, 20);
        door.lineTo(22, 76);
        door.lineTo(46, 76);
        p.drawPath(door);
        p.drawLine(QPointF(38, 48), QPointF(74, 48));
        p.drawLine(QPointF(62, 36), QPointF(74, 48));
        p.drawLine(QPointF(62, 60), QPointF(74, 48));
        break;
    }
    case Pictogram::Cashier:
        s.fill();
        p.drawRect(QRectF(18, 54, 60, 22));
        p.drawRect(QRectF(28, 40, 40, 10));
        s.stroke(5);
        p.drawRect(QRectF(34, 18, 28, 16));
        p.drawLine(QPointF(48, 34), QPointF(48, 40));
        break;
    case Pictogram::Members:
        s.person(36, 22, 0.9);
        s.person(60, 28, 1.0);
        break;
    case Pictogram::SellCard:
        s.card(14, 22);
        s.plus(70, 66, 11);
        break;
    case Pictogram::TopUp:
        s.card(14, 22);
        // The helper left the painter in fill mode, so the upward arrow needs the pen set again.
        s.stroke(6);
        p.drawLine(QPointF(70, 80), QPointF(70, 54));
        p.drawLine(QPointF(60, 64), QPointF(70, 54));
        p.drawLine(QPointF(80, 64), QPointF(70, 54));
        break;
    case Pictogram::ReportLoss:
        s.card(14, 22);
        s.lock(56, 46, false);
        break;
    case Pictogram::Unblock:
        s.card(14, 22);
        s.lock(56, 46, true);
        break;
    case Pictogram::ReplaceCard: {
        // Two smaller cards, the old one top left and the new one bottom right, with a curved
        // arrow between them on the right.
        s.card(12, 16, 40, 26);
        s.card(44, 54, 40, 26);
        s.stroke(5);
        QPainterPath turn;
        turn.moveTo(64, 22);
        turn.cubicTo(78, 22, 80, 36, 78, 46);
        p.drawPath(turn);
        p.drawLine(QPointF(72, 40), QPointF(78, 47));
        p.drawLine(QPointF(84, 40), QPointF(78, 47));
        break;
    }
    case Pictogram::Turnover:
        s.bars({18, 30, 24, 44}, 18, 78, 11);
        s.stroke(4);
        p.drawLine(QPointF(16, 44), QPointF(80, 16));
        break;
    case Pictogram::ServiceAnalysis:
        s.fill();
        // Qt measures pie angles in sixteenths of a degree. The first pie starts at 90° and sweeps
        // 270°. The second, offset up and to the right, fills the missing quarter from 0° to 90°,
        // so the slice looks pulled out of the pie.
        p.drawPie(QRectF(18, 18, 60, 60), 90 * 16, 270 * 16);
        p.drawPie(QRectF(24, 12, 60, 60), 0, 90 * 16);
        break;
    case Pictogram::MemberAnalysis:
        s.person(32, 20, 0.9);
        s.bars({14, 24, 34}, 54, 76, 8);
        break;
    case Pictogram::CardSales:
        s.card(14, 16, 46, 30);
        s.bars({12, 22, 32}, 48, 82, 9);
        break;
    case Pictogram::Log:
        s.document(26, 16, 4);
        break;
    case Pictogram::PaymentTypes:
        s.stroke(5);
        p.drawRoundedRect(QRectF(14, 26, 68, 44), 6, 6);
        s.text(QRectF(14, 26, 68, 44), QStringLiteral("¥"), 34);
        break;
    case Pictogram::MemberLevels: {
        s.fill();
        QPainterPath star;
        // A five-pointed star made of ten vertices that alternate between radius 34 and radius 14,
        // 36° apart. The first vertex is at 90°, and y is subtracted because screen y grows
        // downward, so i=0 lands on the top point at (48, 16).
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 == 0 ? 34 : 14;
            const qreal a = M_PI / 2 + i * M_PI / 5;
            const QPointF pt(48 + r * std::cos(a), 50 - r * std::sin(a));
            i == 0 ? star.moveTo(pt) : star.lineTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
        break;
    }
    case Pictogram::ServiceTypes: {
        s.fill();
        QPainterPath folder;
        folder.moveTo(14, 28);
        folder.lineTo(38, 28);
        folder.lineTo(44, 34);
        folder.lineTo(82, 34);
        folder.lineTo(82, 74);
        folder.lineTo(14, 74);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case Pictogram::Services:
        s.stroke(5);
        p.drawEllipse(QPointF(28, 66), 10, 10);
        p.drawEllipse(QPointF(28, 30), 10, 10);
        p.drawLine(QPointF(36, 60), QPointF(80, 24));
        p.drawLine(QPointF(36, 36), QPointF(80, 72));
        break;
    case Pictogram::CardTypes:
        s.card(14, 22);
        s.fill();
        p.drawEllipse(QPointF(70, 68), 13, 13);
        break;
    case Pictogram::DocumentNumbers:
        s.document(26, 16, 0);
        s.text(QRectF(26, 34, 44, 40), QStringLiteral("#"), 30);
        break;
    case Pictogram::Parameters:
        s.stroke(10);
        // A gear: eight thick spokes every 45°, from radius 22 out to radius 32, around a ring of
        // radius 18.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(48 + 22 * std::cos(a), 48 + 22 * std::sin(a)),
                       QPointF(48 + 32 * std::cos(a), 48 + 32 * std::sin(a)));
        }
        s.stroke(8);
        p.drawEllipse(QPointF(48, 48), 18, 18);
        break;
    case Pictogram::DataMaintenance:
        // A database cylinder: a full top ellipse, two side walls, and lower half-arcs at y 40 and
        // y 64 that mark the layers.
        s.stroke(5);
        p.drawEllipse(QRectF(24, 16, 48, 16));
        p.drawLine(QPointF(24, 24), QPointF(24, 72));
        p.drawLine(QPointF(72, 24), QPointF(72, 72));
        p.drawArc(QRectF(24, 40, 48, 16), 180 * 16, 180 * 16);
        p.drawArc(QRectF(24, 64, 48, 16), 180 * 16, 180 * 16);
        break;
    case Pictogram::PermissionGroups: {
        s.stroke(5);
        QPainterPath shield;
        shield.moveTo(48, 14);
        shield.lineTo(76, 24);
        shield.cubicTo(76, 52, 66, 70, 48, 82);
        shield.cubicTo(30, 70, 20, 52, 20, 24);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawLine(QPointF(36, 48), QPointF(45, 58));
        p.drawLine(QPointF(45, 58), QPointF(62, 38));
        break;
    }
    case Pictogram::Operators:
        s.person(38, 20, 1.0);
        s.stroke(5);
        p.drawEllipse(QPointF(68, 56), 8, 8);
        p.drawLine(QPointF(68, 64), QPointF(68, 82));
        p.drawLine(QPointF(68, 76), QPointF(76, 76));
        break;
    case Pictogram::Staff:
        // Two people side by side: the team.
        s.person(32, 22, 0.9);
        s.person(64, 22, 0.9);
        break;
    case Pictogram::StaffLevels:
        // Three steps rising to the right.
        s.fill();
        p.drawRect(QRectF(16, 60, 20, 20));
        p.drawRect(QRectF(38, 44, 20, 36));
        p.drawRect(QRectF(60, 26, 20, 54));
        break;
    case Pictogram::CommissionRules:
        // The rule sheet with its percentage.
        s.document(26, 16, 0);
        s.text(QRectF(26, 34, 44, 40), QStringLiteral("%"), 28);
        break;
    case Pictogram::StaffPerformance:
        // A stylist beside the bars of the figures.
        s.person(30, 30, 0.8);
        s.bars({18, 30, 44}, 52, 78, 8);
        break;
    }
}

// A tile of `size` pixels. For example, at size 16 the scale is 1/6, so the tile's 3..93 canvas
// rectangle lands at about 0.5..15.5 pixels.
QPixmap render(Pictogram pictogram, int size)
{
    QPixmap pixmap(size, size);
    // The corners outside the rounded tile stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 96.0, size / 96.0);
    const QColor colour = tileColour(pictogram);
    // The gradient runs top to bottom in canvas units, from a lighter to a darker shade of the
    // tile colour. The border uses an even darker shade.
    QLinearGradient g(0, 0, 0, 96);
    g.setColorAt(0, colour.lighter(125));
    g.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3, 3, 90, 90), 18, 18);
    drawSymbol(p, pictogram);
    return pixmap;
}

} // namespace

// Seven colours are cycled by the enum's position, so pictograms seven places apart share a
// colour. For example, Exit (3) and Parameters (22, since 22 % 7 = 1) get the second and fourth
// entries, and StaffPerformance (29) gets the second.
QColor tileColour(Pictogram pictogram)
{
    static const QColor Colours[] = {QColor(0xc0, 0x39, 0x2b), QColor(0x27, 0x7d, 0xa1), QColor(0x2e, 0x8b, 0x57),
                                     QColor(0xd3, 0x84, 0x1b), QColor(0x8e, 0x44, 0xad), QColor(0x16, 0xa0, 0x85),
                                     QColor(0x5d, 0x6d, 0x7e)};
    return Colours[int(pictogram) % 7];
}

QIcon icon(Pictogram pictogram)
{
    QIcon result;
    // Every size is drawn from the same strokes, so Qt picks the closest match for each toolbar,
    // list or menu size instead of scaling one bitmap.
    for (const int size : {16, 24, 32, 48, 64, 96})
        result.addPixmap(render(pictogram, size));
    return result;
}

} // namespace kirn::pictograms
