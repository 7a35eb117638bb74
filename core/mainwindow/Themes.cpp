/*
 * Builds the main window's look: a Qt style sheet for each theme number, drawn letter badges used
 * as icons, and a tiling default desktop picture. Each theme is one row of six colours,
 * substituted into a fixed style sheet.
 */
#include "mainwindow/Themes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace kirn::themes {
namespace {

// The six colours fill placeholders %1 to %6 of the style sheet, in field order.
struct Palette
{
    const char *window;
    const char *bar;
    const char *barText;
    const char *highlight;
    const char *highlightText;
    const char *border;
};

// Indexed by theme number, 0 to Count - 1; the main window's default theme 3 selects the fourth
// row.
const Palette Palettes[Count] = {
    {"#2b2b30", "#3a3a42", "#e8e8e8", "#f0a030", "#202020", "#55555f"}, // player
    {"#d4d0c8", "#d4d0c8", "#000000", "#0a246a", "#ffffff", "#808080"}, // raised
    {"#dfe9f5", "#b9d1ea", "#0b2545", "#1c5d99", "#ffffff", "#7a9cc6"}, // ocean
    {"#ece9d8", "#d6e4f7", "#000000", "#316ac5", "#ffffff", "#7f9db9"}, // XP
    {"#f6e9f3", "#e7c6e0", "#4a1942", "#b5528f", "#ffffff", "#c58bb8"}, // dream
};

} // namespace

QString styleSheet(int theme)
{
    // Out-of-range numbers are clamped rather than rejected: -2 gives row 0, and Count + 5 gives
    // row Count - 1.
    const Palette &p = Palettes[qBound(0, theme, Count - 1)];
    // Multi-argument arg replaces every occurrence of each placeholder, so %2, %3 and %6 can
    // appear several times.
    return QStringLiteral(
               "QMainWindow, QToolBox, QToolBox QListWidget { background: %1; }"
               "QMenuBar, QToolBar, QStatusBar { background: %2; color: %3; }"
               "QMenuBar::item:selected, QMenu::item:selected { background: %4; color: %5; }"
               "QMenu { background: %2; color: %3; border: 1px solid %6; }"
               "QMenuBar::item:disabled, QMenu::item:disabled, QToolButton:disabled { color: %6; }"
               "QToolBox::tab { background: %2; color: %3; border: 1px solid %6; border-radius: 3px;"
               " font-weight: bold; }"
               "QToolBox::tab:selected { background: %4; color: %5; }"
               "QToolBox QListWidget { color: %3; border: none; }"
               "QToolButton { color: %3; }"
               "QStatusBar QLabel { color: %3; border: 1px solid %6; padding: 0 2px; }")
        .arg(QLatin1String(p.window), QLatin1String(p.bar), QLatin1String(p.barText),
             QLatin1String(p.highlight), QLatin1String(p.highlightText), QLatin1String(p.border));
}

QIcon badgeIcon(const QString &text, int colourIndex)
{
    static const QColor Colours[] = {QColor(0xc0, 0x39, 0x2b), QColor(0x27, 0x7d, 0xa1), QColor(0x2e, 0x8b, 0x57),
                                     QColor(0xd3, 0x84, 0x1b), QColor(0x8e, 0x44, 0xad), QColor(0x16, 0xa0, 0x85)};
    // qAbs keeps negative indexes inside the six colours: -7 becomes 7, and 7 % 6 = 1.
    const QColor colour = Colours[qAbs(colourIndex) % 6];
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 96);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(110));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(140), 2));
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 20, 20);
    p.setPen(Qt::white);
    // The font is requested by family name; if that family is absent, Qt substitutes another.
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(50);
    f.setBold(true);
    p.setFont(f);
    // Only the first non-blank character is drawn; blank text leaves a plain coloured square.
    const QString glyph = text.trimmed().left(1);
    // A 92-pixel-high box centres the glyph at y = 46 instead of 48, lifting it 2 pixels.
    p.drawText(QRectF(0, 0, 96, 92), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

QPixmap defaultDesktopPicture()
{
    // A soft tile: a warm ground with a faint comb-and-scissors motif of circles and lines. The
    // ground is one colour at every edge and the glow and motif stay inside, so tiles meet
    // without seams.
    QPixmap tile(240, 240);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(tile.rect(), QColor(0xf3, 0xe7, 0xdf));
    // The radius 110 around centre 120 ends 10 pixels short of each edge.
    QRadialGradient glow(120, 120, 110);
    glow.setColorAt(0, QColor(255, 255, 255, 120));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(tile.rect(), glow);
    p.setPen(QPen(QColor(0xc9, 0xa9, 0x96, 90), 2));
    p.drawEllipse(QPointF(70, 80), 16, 16);
    p.drawEllipse(QPointF(70, 130), 16, 16);
    p.drawLine(QPointF(82, 90), QPointF(170, 150));
    p.drawLine(QPointF(82, 120), QPointF(170, 60));
    p.setPen(QPen(QColor(0xc9, 0xa9, 0x96, 70), 3));
    // Nine teeth, from x = 150 to 206 in steps of 7, hang from the bar drawn next between x = 146
    // and 212.
    for (int i = 0; i < 9; ++i)
        p.drawLine(QPointF(150 + i * 7, 180), QPointF(150 + i * 7, 205));
    p.drawLine(QPointF(146, 180), QPointF(212, 180));
    return tile;
}

} // namespace kirn::themes
