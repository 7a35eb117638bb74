#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QWidget;

namespace kirn {

class DataGrid;

// What a window sets before it prints a grid.
struct GridPrintSettings
{
    QStringList centreText;       // page header, centred on every page (one or more lines)
    QStringList linesBeforeGrid;  // printed once, above the grid on the first page
    QString headerFontFamily = QStringLiteral("宋体");
    int headerFontSize = 10;
    QString bodyFontFamily = QStringLiteral("宋体");
    int bodyFontSize = 9;
    QMarginsF marginsMm{15, 15, 15, 15};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    // Empties the page header and the lines before the grid.
    void clear()
    {
        centreText.clear();
        linesBeforeGrid.clear();
    }
};

// Prints a DataGrid: its visible columns in screen order under both title levels, every row of
// its result (rows not fetched yet included), its footer row, page by page with the page header
// on every page and "第 n 页 共 m 页" at the bottom. Rows drawn red on screen print red.
class GridPrinter
{
public:
    explicit GridPrinter(DataGrid &grid);

    GridPrintSettings &settings() { return m_settings; }
    const GridPrintSettings &settings() const { return m_settings; }

    // Gives the device the settings' orientation and margins (the preview does this once, so
    // the operator may still change them there).
    void preparePage(QPagedPaintDevice &device) const;
    // Paints every page on the device (a QPrinter or a QPdfWriter) in its current page layout;
    // returns the number of pages, 0 when the device cannot be painted on.
    int render(QPagedPaintDevice &device) const;

    // Modal print preview on the default printer; the operator prints from there.
    void preview(QWidget *parent) const;

private:
    DataGrid &m_grid;
    GridPrintSettings m_settings;
};

} // namespace kirn
