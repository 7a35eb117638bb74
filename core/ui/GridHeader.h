#pragma once

#include "ui/DataGrid.h"

#include <QHeaderView>

namespace kirn {

class GridColumnModel;

// Column titles of a DataGrid. A title "组|子" draws the group title once across the adjacent
// visible columns of the same group, above the sub-titles; one-level titles take the full height.
// Sort markers are drawn beside the (sub-)title: a down arrow for ascending, an up arrow for
// descending.
class GridHeader final : public QHeaderView
{
    Q_OBJECT

public:
    GridHeader(GridColumnModel &columns, QWidget *parent);

    SortMarker marker(int logicalIndex) const;
    void setMarker(int logicalIndex, SortMarker marker);
    void clearMarkers();

    bool hasTwoLevels() const;
    // Rectangle of the title of a column (the sub-title part for two-level titles).
    QRect titleRect(int logicalIndex) const;
    // Width a column needs to show its title and marker.
    int titleWidth(int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QRect groupRect(int logicalIndex, const QRect &sectionRect) const;
    void drawCell(QPainter *painter, const QRect &cell, const QString &text, int logicalIndex) const;
    void drawMarker(QPainter *painter, const QRect &area, SortMarker marker) const;
    int rowHeight() const;

    GridColumnModel &m_columns;
    QList<SortMarker> m_markers;
};

} // namespace kirn
