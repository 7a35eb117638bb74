/*
 * Lays a DataGrid out on a paged device and paints it. GridPageComposer first has the grid fetch
 * all its rows, measures every visible column from its title, cell texts and footer with the
 * device's own font metrics, and scales the widths to fill the page width. It then splits the rows
 * into pages and paints each one with the centre lines, the first page's lines before the grid,
 * the column titles, its rows, the footer on the last page and a page number. GridPrinter applies
 * the settings' page layout with preparePage and renders into any paged device; preview does both
 * for a high-resolution printer inside a print-preview dialog.
 */
#include "ui/GridPrinter.h"

#include "ui/CjkFont.h"
#include "ui/DataGrid.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace kirn {

namespace {

// One visible column in visual order: its logical column, titles, width in device pixels after
// scaling, and the horizontal alignment of its body cells.
struct PrintColumn
{
    int column = 0;
    QString group;
    QString title;
    qreal width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Model rows on one page; a page with count 0 and first equal to the row count holds only the
// footer.
struct PageRows
{
    int first = 0;
    int count = 0;
};

// Lays a grid out on pages of one device and paints them.
class GridPageComposer
{
public:
    GridPageComposer(DataGrid &grid, const GridPrintSettings &settings, QPagedPaintDevice &device)
        : m_grid(grid), m_settings(settings), m_device(device),
          m_headerFont(cjkFont(settings.headerFontFamily, settings.headerFontSize)),
          m_bodyFont(cjkFont(settings.bodyFontFamily, settings.bodyFontSize)),
          m_titleFont(cjkFont(settings.bodyFontFamily, settings.bodyFontSize, true))
    {
    }

    // Returns the number of pages painted, or 0 when the painter cannot begin on the device.
    int paint()
    {
        m_grid.fetchAll();
        m_rows = m_grid.model()->rowCount();
        QPainter painter;
        if (!painter.begin(&m_device))
            return 0;
        m_painter = &painter;
        const QRectF area = printableArea();
        // Every page is painted translated by this origin, so the layout below works in page
        // coordinates starting at (0, 0).
        m_origin = area.topLeft();
        m_page = QRectF(QPointF(0, 0), area.size());
        measure();
        const QList<PageRows> pages = paginate();
        // The device already holds the first page once painting begins, so a new page is started
        // only before each later one.
        for (int p = 0; p < pages.size(); ++p) {
            if (p > 0)
                m_device.newPage();
            painter.save();
            painter.translate(m_origin);
            paintPage(painter, p, pages);
            painter.restore();
        }
        painter.end();
        return int(pages.size());
    }

private:
    // Metrics as the painter on this device sees the font, so measured texts fit when drawn.
    QFontMetricsF metrics(const QFont &font) const
    {
        // The painter's font is put back, so measuring leaves painting unaffected.
        const QFont before = m_painter->font();
        m_painter->setFont(font);
        const QFontMetricsF result(m_painter->fontMetrics());
        m_painter->setFont(before);
        return result;
    }

    // The part of the page inside the margins, in painter coordinates. A page in full-page mode
    // paints from the paper's corner, so the margins are left out here.
    QRectF printableArea() const
    {
        const QPageLayout layout = m_device.pageLayout();
        // Outside full-page mode the whole device area is used as it is.
        if (layout.mode() != QPageLayout::FullPageMode)
            return QRectF(0, 0, m_device.width(), m_device.height());
        const QMarginsF margins = layout.marginsPixels(m_device.logicalDpiX());
        return QRectF(0, 0, m_device.width(), m_device.height()).marginsRemoved(margins);
    }

    void measure()
    {
        const QFontMetricsF body = metrics(m_bodyFont);
        const QFontMetricsF titles = metrics(m_titleFont);
        // Spacing follows the fonts: a body font 20 pixels high gives rows of 30, and header lines
        // are 1.4 times the header font's height.
        m_padding = body.averageCharWidth() * 0.6;
        m_rowHeight = std::ceil(body.height() * 1.5);
        m_headerLineHeight = std::ceil(metrics(m_headerFont).height() * 1.4);

        const QHeaderView *header = m_grid.horizontalHeader();
        m_columns.clear();
        m_twoLevels = false;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            // Columns are taken in visual order, leaving out hidden and out-of-range logical
            // indices.
            if (logical < 0 || logical >= m_grid.columnCount() || m_grid.isColumnHidden(logical))
                continue;
            const GridColumn &c = m_grid.column(logical);
            PrintColumn pc;
            pc.column = logical;
            pc.group = c.groupTitle();
            pc.title = c.subTitle();
            qreal width = titles.horizontalAdvance(pc.title);
            for (int row = 0; row < m_rows; ++row)
                width = std::max(width, body.horizontalAdvance(m_grid.displayText(row, logical)));
            if (m_grid.footerVisible())
                width = std::max(width, body.horizontalAdvance(m_grid.footerText(logical)));
            // A little slack: a text exactly as wide as its cell would be elided.
            pc.width = std::ceil(width) + 3 * m_padding;
            // The alignment of row 0 is used for every row; with no rows the index is invalid, its
            // data is empty and the column is left-aligned.
            const QVariant align = m_grid.model()->index(0, logical).data(Qt::TextAlignmentRole);
            pc.alignment = align.isValid() ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask
                                           : Qt::AlignLeft;
            m_twoLevels = m_twoLevels || !pc.group.isEmpty();
            m_columns << pc;
        }
        qreal total = 0;
        for (const PrintColumn &pc : std::as_const(m_columns))
            total += pc.width;
        // The table spans the width between the margins: narrow tables widen, wide ones shrink.
        if (total > 0) {
            // Example: a page 1000 wide and columns totalling 800 give a scale of 1.25, widening
            // every column by a quarter; with no visible columns the total is 0 and nothing is
            // scaled.
            const qreal scale = m_page.width() / total;
            for (PrintColumn &pc : m_columns)
                pc.width *= scale;
        }
    }

    qreal headerHeight() const
    {
        // Centre lines each take a header line, plus half a row of space below them when there are
        // any.
        return m_settings.centreText.size() * m_headerLineHeight + (m_settings.centreText.isEmpty() ? 0 : m_rowHeight / 2);
    }
    qreal titleHeight() const { return m_rowHeight * (m_twoLevels ? 2 : 1); }
    qreal beforeGridHeight(int page) const
    {
        // The lines before the grid appear on the first page only, which therefore fits fewer
        // rows.
        return page == 0 ? m_settings.linesBeforeGrid.size() * m_rowHeight : 0;
    }
    qreal bodyTop(int page) const { return headerHeight() + beforeGridHeight(page) + titleHeight(); }
    // The last 1.5 rows of the page are kept free; the page number is drawn in the final row.
    qreal bodyBottom() const { return m_page.height() - m_rowHeight * 1.5; }
    int rowsFitting(int page) const
    {
        // At least one row per page, even when the headings fill the page, so pagination always
        // moves forward.
        return std::max(1, int(std::floor((bodyBottom() - bodyTop(page)) / m_rowHeight)));
    }

    QList<PageRows> paginate() const
    {
        QList<PageRows> pages;
        int row = 0;
        // Runs at least once, so an empty grid still gives one page. Example: 50 rows with 20
        // fitting on the first page and 22 on later ones give pages {0,20}, {20,22}, {42,8}.
        do {
            const int fit = rowsFitting(int(pages.size()));
            const int count = std::min(fit, m_rows - row);
            pages.append({row, count});
            row += count;
        } while (row < m_rows);
        // The footer row follows the last row; it goes on a page of its own when there is no room.
        if (m_grid.footerVisible() && pages.last().count >= rowsFitting(int(pages.size()) - 1))
            pages.append({m_rows, 0});
        return pages;
    }

    void drawCell(QPainter &painter, const QRectF &cell, const QString &text, Qt::Alignment alignment,
                  const QFont &font) const
    {
        // Only the outline is drawn, since paintPage sets no brush.
        painter.drawRect(cell);
        const QRectF inner = cell.adjusted(m_padding, 0, -m_padding, 0);
        painter.setFont(font);
        painter.drawText(inner, alignment | Qt::AlignVCenter,
                         metrics(font).elidedText(text, Qt::ElideRight, inner.width()));
    }

    void paintTitles(QPainter &painter, qreal top) const
    {
        painter.setPen(QPen(Qt::black, 0));
        qreal x = 0;
        for (int i = 0; i < m_columns.size(); ++i) {
            const PrintColumn &pc = m_columns.at(i);
            // Columns without a group take the full title height, so their titles span both rows
            // when other columns are grouped.
            QRectF titleCell(x, top, pc.width, titleHeight());
            if (!pc.group.isEmpty()) {
                // One group cell across the adjacent columns of the same group.
                const bool startsGroup = i == 0 || m_columns.at(i - 1).group != pc.group;
                if (startsGroup) {
                    qreal width = 0;
                    for (int j = i; j < m_columns.size() && m_columns.at(j).group == pc.group; ++j)
                        width += m_columns.at(j).width;
                    drawCell(painter, QRectF(x, top, width, m_rowHeight), pc.group, Qt::AlignHCenter, m_titleFont);
                }
                titleCell = QRectF(x, top + m_rowHeight, pc.width, m_rowHeight);
            }
            drawCell(painter, titleCell, pc.title, Qt::AlignHCenter, m_titleFont);
            x += pc.width;
        }
    }

    void paintRow(QPainter &painter, int row, qreal top) const
    {
        qreal x = 0;
        for (const PrintColumn &pc : m_columns) {
            // A cell's text takes the model's ForegroundRole colour when it converts to a brush,
            // otherwise black; the pen goes back to black for the cell border.
            const QVariant colour = m_grid.model()->index(row, pc.column).data(Qt::ForegroundRole);
            QColor pen = Qt::black;
            if (colour.canConvert<QBrush>())
                pen = colour.value<QBrush>().color();
            painter.setPen(QPen(pen, 0));
            const QRectF cell(x, top, pc.width, m_rowHeight);
            painter.drawText(cell.adjusted(m_padding, 0, -m_padding, 0), pc.alignment | Qt::AlignVCenter,
                             metrics(m_bodyFont).elidedText(m_grid.displayText(row, pc.column), Qt::ElideRight,
                                                            pc.width - 2 * m_padding));
            painter.setPen(QPen(Qt::black, 0));
            painter.drawRect(cell);
            x += pc.width;
        }
    }

    void paintFooter(QPainter &painter, qreal top) const
    {
        painter.setPen(QPen(Qt::black, 0));
        qreal x = 0;
        for (const PrintColumn &pc : m_columns) {
            const GridColumn &c = m_grid.column(pc.column);
            // Sum and Count footers are right-aligned like numbers and the rest left-aligned, all
            // in the bold title font.
            const bool numeric = c.footer == FooterKind::Sum || c.footer == FooterKind::Count;
            drawCell(painter, QRectF(x, top, pc.width, m_rowHeight), m_grid.footerText(pc.column),
                     numeric ? Qt::AlignRight : Qt::AlignLeft, m_titleFont);
            x += pc.width;
        }
    }

    void paintPage(QPainter &painter, int page, const QList<PageRows> &pages) const
    {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        qreal y = 0;
        painter.setFont(m_headerFont);
        // The centre lines are repeated at the top of every page.
        for (const QString &line : m_settings.centreText) {
            painter.drawText(QRectF(0, y, m_page.width(), m_headerLineHeight), Qt::AlignCenter, line);
            y += m_headerLineHeight;
        }
        // Restarting from headerHeight includes the half-row gap under the centre lines.
        y = headerHeight();
        if (page == 0) {
            painter.setFont(m_bodyFont);
            for (const QString &line : m_settings.linesBeforeGrid) {
                painter.drawText(QRectF(0, y, m_page.width(), m_rowHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
                y += m_rowHeight;
            }
        }
        paintTitles(painter, y);
        y += titleHeight();
        const PageRows rows = pages.at(page);
        painter.setFont(m_bodyFont);
        for (int r = rows.first; r < rows.first + rows.count; ++r) {
            paintRow(painter, r, y);
            y += m_rowHeight;
        }
        // The footer goes only under the last page's rows, which paginate has made sure leave room
        // for it.
        if (page == pages.size() - 1 && m_grid.footerVisible())
            paintFooter(painter, y);

        painter.setPen(QPen(Qt::black, 0));
        painter.setFont(m_bodyFont);
        // Page number in the form "第 page 页 共 total 页", centred in the bottom row.
        painter.drawText(QRectF(0, m_page.height() - m_rowHeight, m_page.width(), m_rowHeight), Qt::AlignCenter,
                         QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pages.size()));
    }

    DataGrid &m_grid;
    const GridPrintSettings &m_settings;
    QPagedPaintDevice &m_device;
    QPainter *m_painter = nullptr;
    QFont m_headerFont;
    QFont m_bodyFont;
    QFont m_titleFont;
    QRectF m_page;
    QPointF m_origin;
    qreal m_padding = 0;
    qreal m_rowHeight = 0;
    qreal m_headerLineHeight = 0;
    bool m_twoLevels = false;
    int m_rows = 0;
    QList<PrintColumn> m_columns;
};

} // namespace

GridPrinter::GridPrinter(DataGrid &grid) : m_grid(grid) {}

void GridPrinter::preparePage(QPagedPaintDevice &device) const
{
    // Full-page mode keeps the margins asked for even where a printer reports wider minimum
    // margins of its own; the grid is painted inside them.
    QPageLayout layout = device.pageLayout();
    // Orientation and margins come from the settings, with the margins in millimetres.
    layout.setMode(QPageLayout::FullPageMode);
    layout.setOrientation(m_settings.orientation);
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMargins(m_settings.marginsMm);
    device.setPageLayout(layout);
}

int GridPrinter::render(QPagedPaintDevice &device) const
{
    // A fresh composer per call measures against that device's fonts and page size.
    return GridPageComposer(m_grid, m_settings, device).paint();
}

void GridPrinter::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    preparePage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The dialog asks for painting whenever it needs pages, and each request renders the whole
    // grid again into its printer.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter *target) { render(*target); });
    // Large enough to read a page, with every button of the preview's bar (print included) in
    // view.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        dialog.resize(available.size() * 0.9);
        dialog.move(available.center() - dialog.rect().center());
    }
    // The 90% size above is what the dialog returns to when the operator leaves the maximized
    // state.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The printer and dialog live on the stack, so both stay valid until the modal dialog closes.
    dialog.exec();
}

} // namespace kirn
