/*
 * Draws a horizontal header whose sections take their titles from a GridColumnModel. A column with
 * a group title paints its slice of one group cell spanning the adjacent visible columns of that
 * group, with its sub-title in the lower half; other columns use the full height. Sort markers are
 * kept per logical index in a list that grows on demand and is emptied whenever the model emits
 * columnsRebuilt. sizeHint doubles the height as soon as any column has a group title, and
 * titleWidth and titleRect tell other code the width a title needs and where it sits.
 */
#include "ui/GridHeader.h"

#include "ui/GridColumnModel.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>

namespace kirn {

namespace {
constexpr int MarkerSpace = 14;
constexpr int CellPadding = 8;
}

GridHeader::GridHeader(GridColumnModel &columns, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_columns(columns)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
    connect(&m_columns, &GridColumnModel::columnsRebuilt, this, &GridHeader::clearMarkers);
}

SortMarker GridHeader::marker(int logicalIndex) const
{
    // m_markers can be shorter than the column count, so indices never set, or out of range, read
    // as None.
    return logicalIndex >= 0 && logicalIndex < m_markers.size() ? m_markers.at(logicalIndex)
                                                                 : SortMarker::None;
}

void GridHeader::setMarker(int logicalIndex, SortMarker marker)
{
    // Indices outside the model are ignored; the list is padded with None so it can be indexed
    // directly, e.g. setting index 3 on an empty list appends four entries first.
    if (logicalIndex < 0 || logicalIndex >= m_columns.columnCount())
        return;
    while (m_markers.size() <= logicalIndex)
        m_markers.append(SortMarker::None);
    m_markers[logicalIndex] = marker;
    // Header sections are painted on the viewport, so that is what gets repainted.
    viewport()->update();
}

void GridHeader::clearMarkers()
{
    m_markers.clear();
    viewport()->update();
}

bool GridHeader::hasTwoLevels() const
{
    for (const GridColumn &c : m_columns.columns())
        if (!c.groupTitle().isEmpty())
            return true;
    return false;
}

int GridHeader::rowHeight() const
{
    return fontMetrics().height() + CellPadding;
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The width comes from QHeaderView; the height is one title row, or two when any column is
    // grouped.
    size.setHeight(rowHeight() * (hasTwoLevels() ? 2 : 1));
    return size;
}

int GridHeader::titleWidth(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= m_columns.columnCount())
        return defaultSectionSize();
    const GridColumn &c = m_columns.columns().at(logicalIndex);
    const QString text = c.subTitle();
    return fontMetrics().horizontalAdvance(text) + CellPadding * 2 + (c.isSortable() ? MarkerSpace : 0);
}

QRect GridHeader::titleRect(int logicalIndex) const
{
    // Hidden or unknown sections give an empty rectangle.
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    QRect rect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    const GridColumn &c = m_columns.columns().at(logicalIndex);
    // A grouped column's title is its lower half: with height 40 the rectangle starts at y = 20.
    if (!c.groupTitle().isEmpty())
        rect.setTop(rect.top() + rect.height() / 2);
    return rect;
}

// The group cell a two-level title belongs to: from the first to the last adjacent visible
// column (in visual order) that carries the same group title.
QRect GridHeader::groupRect(int logicalIndex, const QRect &sectionRect) const
{
    const QString group = m_columns.columns().at(logicalIndex).groupTitle();
    auto sameGroup = [&](int visual) {
        const int logical = this->logicalIndex(visual);
        return logical >= 0 && m_columns.columns().at(logical).groupTitle() == group;
    };
    int left = sectionRect.left();
    int right = sectionRect.right();
    // Walks outward in visual order from this section, skipping hidden sections and stopping at
    // the first visible one of another group, so the cell covers only an unbroken run.
    for (int v = visualIndex(logicalIndex) - 1; v >= 0; --v) {
        const int logical = this->logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        if (!sameGroup(v))
            break;
        left = sectionViewportPosition(logical);
    }
    for (int v = visualIndex(logicalIndex) + 1; v < count(); ++v) {
        const int logical = this->logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        if (!sameGroup(v))
            break;
        right = sectionViewportPosition(logical) + sectionSize(logical) - 1;
    }
    // The cell ends one pixel above the midpoint, so a sub-title starting at its bottom + 1 begins
    // exactly at top + height / 2, matching titleRect.
    return QRect(QPoint(left, sectionRect.top()), QPoint(right, sectionRect.top() + sectionRect.height() / 2 - 1));
}

void GridHeader::drawCell(QPainter *painter, const QRect &cell, const QString &text, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = cell;
    option.section = logicalIndex;
    // The style draws only the section background and frame; the text is drawn afterwards, centred
    // and elided to the padded width.
    option.text = QString();
    option.position = QStyleOptionHeader::Middle;
    option.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(cell.adjusted(CellPadding / 2, 0, -CellPadding / 2, 0), Qt::AlignCenter,
                      fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - CellPadding));
    painter->setPen(palette().color(QPalette::Mid));
    // Shrinking by one pixel keeps the outline inside the cell.
    painter->drawRect(cell.adjusted(0, 0, -1, -1));
}

void GridHeader::drawMarker(QPainter *painter, const QRect &area, SortMarker marker) const
{
    if (marker == SortMarker::None)
        return;
    const int size = 4;
    // The arrow sits in the MarkerSpace strip at the right edge that titleWidth reserves for
    // sortable columns.
    const QPoint centre(area.right() - MarkerSpace / 2, area.center().y());
    QPolygon arrow;
    if (marker == SortMarker::Ascending) // down arrow
        arrow << centre + QPoint(-size, -size / 2) << centre + QPoint(size, -size / 2) << centre + QPoint(0, size);
    else // up arrow
        arrow << centre + QPoint(-size, size / 2) << centre + QPoint(size, size / 2) << centre + QPoint(0, -size);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || logicalIndex < 0 || logicalIndex >= m_columns.columnCount())
        return;
    const GridColumn &c = m_columns.columns().at(logicalIndex);
    painter->save();
    QRect subRect = rect;
    if (!c.groupTitle().isEmpty()) {
        // Every section of the group paints its share of the one group cell.
        const QRect group = groupRect(logicalIndex, rect);
        painter->save();
        // Each section clips to its own width, so the neighbouring sections of a group each paint
        // their part of the same wide cell, and the group text comes out centred across the whole
        // run.
        painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), group.height()));
        drawCell(painter, group, c.groupTitle(), logicalIndex);
        painter->restore();
        // The sub-title starts just below the group cell.
        subRect.setTop(group.bottom() + 1);
    }
    drawCell(painter, subRect, c.subTitle(), logicalIndex);
    drawMarker(painter, subRect, marker(logicalIndex));
    painter->restore();
}

} // namespace kirn
