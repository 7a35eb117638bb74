/*
 * Paints a one-row strip of texts under a header view, one cell per section, placed at each
 * section's viewport position so the cells line up with the columns and move with horizontal
 * scrolling. setCells stores the texts and alignment flags and repaints, and the three header
 * connections repaint whenever sections change size, order or geometry.
 */
#include "ui/GridFooter.h"

#include <QHeaderView>
#include <QPainter>

namespace kirn {

namespace {
constexpr int CellPadding = 4;
}

GridFooter::GridFooter(QHeaderView &columns, QWidget *parent) : QWidget(parent), m_columns(columns)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    connect(&m_columns, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(&m_columns, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(&m_columns, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
}

void GridFooter::setCells(const QStringList &texts, const QList<bool> &numeric)
{
    m_texts = texts;
    m_numeric = numeric;
    update();
}

int GridFooter::preferredHeight() const
{
    return fontMetrics().height() + 2 * CellPadding + 2;
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    // Texts are indexed by logical column; painting stops at whichever runs out first, the texts
    // or the header's sections.
    for (int logical = 0; logical < m_texts.size() && logical < m_columns.count(); ++logical) {
        if (m_columns.isSectionHidden(logical))
            continue;
        const QRect cell(m_columns.sectionViewportPosition(logical), 0, m_columns.sectionSize(logical), height());
        // Cells scrolled completely out of the strip are skipped.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        // A column with no flag is treated as text and left-aligned.
        const bool numeric = logical < m_numeric.size() && m_numeric.at(logical);
        painter.setPen(palette().color(QPalette::ButtonText));
        const QRect textRect = cell.adjusted(CellPadding, 0, -CellPadding, 0);
        painter.drawText(textRect, Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft),
                         fontMetrics().elidedText(m_texts.at(logical), Qt::ElideRight, textRect.width()));
    }
}

} // namespace kirn
