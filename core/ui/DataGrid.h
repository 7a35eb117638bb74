#pragma once

#include "ui/DisplayFormat.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QSqlQueryModel;

namespace kirn {

class Prompter;
class GridColumnModel;
class GridFooter;
class GridHeader;

// What the footer cell under a column shows.
enum class FooterKind {
    None,   // empty
    Text,   // a fixed text ("合计：", "记录数")
    Sum,    // the sum of the column over every row of the result
    Count,  // the number of rows of the result
};

// The three states of a column's sort marker. Ascending is drawn as a down arrow, descending
// as an up arrow.
enum class SortMarker { None, Ascending, Descending };

// One column of a data grid. Build it with the chained setters:
//     GridColumn("conmoney", "小计").withFormat("￥#,##0.00").withFooterSum()
struct GridColumn
{
    GridColumn() = default;
    GridColumn(QString fieldName, QString titleText) : field(std::move(fieldName)), title(std::move(titleText)) {}

    QString field;          // field of the model's record; matched without regard to case
    QString title;          // "会员|姓名" gives a group title above the sub-title
    QString format;         // display format ("￥#,##0.00", "##%", "0.00"...); empty: as the value is
    bool visible = true;
    bool readOnly = false;  // only matters when the grid itself is editable
    int width = 0;          // initial width in pixels; 0 sizes the column to its title
    FooterKind footer = FooterKind::None;
    QString footerText;     // for FooterKind::Text
    QString footerFormat;   // for sums and counts; empty: the column's format (sums) or a whole number
    QString ascendingClause;  // appended to the stored query; both empty: the title does not sort
    QString descendingClause;
    // Shows another text for the stored value (a name for a code); the raw value stays the value.
    std::function<QString(const QVariant &)> lookup;
    bool checkMark = false; // a true value shows "√", a false one nothing

    GridColumn &withFormat(const QString &f) { format = f; return *this; }
    // An amount of money, in the one money format (sums in the footer alike).
    GridColumn &asMoney() { format = format::moneyFormat(); return *this; }
    GridColumn &hidden(bool h = true) { visible = !h; return *this; }
    GridColumn &withReadOnly(bool r = true) { readOnly = r; return *this; }
    GridColumn &withWidth(int w) { width = w; return *this; }
    GridColumn &withFooterText(const QString &t) { footer = FooterKind::Text; footerText = t; return *this; }
    GridColumn &withFooterSum(const QString &f = {}) { footer = FooterKind::Sum; footerFormat = f; return *this; }
    GridColumn &withFooterCount(const QString &f = {}) { footer = FooterKind::Count; footerFormat = f; return *this; }
    GridColumn &withLookup(std::function<QString(const QVariant &)> l) { lookup = std::move(l); return *this; }
    GridColumn &asCheckMark(bool c = true) { checkMark = c; return *this; }
    GridColumn &sortable(const QString &ascending, const QString &descending)
    {
        ascendingClause = ascending;
        descendingClause = descending;
        return *this;
    }

    bool isSortable() const { return !ascendingClause.isEmpty() || !descendingClause.isEmpty(); }
    // The part above "|" (empty for a one-level title) and the part below it.
    QString groupTitle() const;
    QString subTitle() const;
};

// Read access to one row of the grid's result, by field name; handed to row predicates.
class GridRow
{
public:
    GridRow(const QAbstractItemModel &model, int row) : m_model(model), m_row(row) {}
    QVariant value(const QString &field) const;
    int row() const { return m_row; }

private:
    const QAbstractItemModel &m_model;
    int m_row;
};

using RowPredicate = std::function<bool(const GridRow &)>;

// The one grid of the program: a table over any item model (query or table model) with
// two-level column titles, display formats, a footer row, coloured rows, hidden columns,
// optional in-place editing and title-click sorting with three-state markers.
//
// Columns are described by GridColumn and picked from the model by field name, so the grid
// may show the model's fields in any order. Without column descriptions every field of the
// model is shown under its own name.
//
// Sorting: a click on a sortable title moves its marker none -> ascending -> descending -> none.
// On the first two steps the grid emits sortRequested with the clause to append to the stored
// query; on the third the result stays as it is. A grid that runs its own query (showQuery)
// re-runs "stored query + clause" itself, so clauses never pile up.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // --- columns -------------------------------------------------------------------------
    void setColumns(const QList<GridColumn> &columns);
    QList<GridColumn> columns() const;
    int columnCount() const;
    const GridColumn &column(int index) const;
    // Index of the column showing `field` (case-insensitive), or -1.
    int columnOf(const QString &field) const;
    void setColumnVisible(int index, bool visible);

    // --- data ----------------------------------------------------------------------------
    // Shows a model the caller owns (QSqlQueryModel, QSqlTableModel, any table model).
    // Passing nullptr closes the result.
    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const;
    // QTableView's setModel is the same as setSourceModel: the view itself always shows the
    // grid's column model (model()), whose rows are the source's rows.
    void setModel(QAbstractItemModel *model) override;

    // Runs a statement with bound values into a model the grid owns and stores it as the
    // query that sorting appends its clause to. Rows are fetched as they are scrolled to.
    // On failure the grid is left without a result and the driver's text is in `error`.
    bool showQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {},
                   QString *error = nullptr);
    QString storedQuery() const;
    // Closes the result (as before the first query).
    void clearResult();
    // Whether a result is shown (a model is set, or the last showQuery succeeded).
    bool hasResult() const;
    // Rows of the result; fetches every row first when `complete` is true.
    int rowCountOfResult(bool complete = true);
    // Fetches every remaining row of a lazily loaded model.
    void fetchAll();
    // Raw value of a cell by grid row and grid column.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &field) const;
    // Text shown in a cell (display format applied).
    QString displayText(int row, int column) const;
    // Current row (the same number in the source model), or -1.
    int currentRow() const;
    void setCurrentRow(int row);

    // --- appearance and behaviour -----------------------------------------------------------
    // Rows for which the predicate holds are drawn in the colour (red by default).
    void setRowColouring(RowPredicate predicate, const QColor &colour = QColor(Qt::red));
    // Read-only grids (the default) never edit; editable grids edit in place every column that
    // is not marked read-only.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // How many rows the grid asks room for (15 unless set): its size hint shows that many rows
    // and every visible column at its current width.
    void setRowsShownHint(int rows);
    QSize sizeHint() const override;

    // --- footer --------------------------------------------------------------------------
    bool footerVisible() const;
    // Footer text under a grid column, formatted (empty where the column has no footer).
    QString footerText(int column) const;
    // The number behind a sum or count footer; nothing for other footers or without a result.
    std::optional<double> footerValue(int column) const;
    // Recomputes sums and counts (done automatically when the model changes).
    void refreshFooter();

    // --- sorting -------------------------------------------------------------------------
    // Message shown when a title is clicked while there is no result or it has no rows.
    void setEmptySortMessage(const QString &message);
    void setPrompter(Prompter *prompter);
    SortMarker sortMarker(int column) const;
    // Puts every marker back to none (a caller that runs a new query into its own model).
    void clearSortMarkers();
    // What a click on the title of `column` does (also reached by clicking the header).
    void clickTitle(int column);

    // Rectangle of the title of a column in header coordinates (for tests and tools).
    QRect titleRect(int column) const;

signals:
    // A sortable title moved to ascending or descending; `clause` is the column's clause to
    // append to the stored query.
    void sortRequested(int column, SortMarker marker, const QString &clause);
    // Sums and counts were recomputed.
    void footerChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void attachModel(QAbstractItemModel *model);
    void applyColumnLayout();
    void layoutFooter();
    bool runOwnedQuery(const QString &sql, QString *error);
    bool hasSortableColumn() const;
    void sourceChanged(bool reset);
    void scheduleRefresh();
    void fitColumns();
    void ensureFooter() const;
    void computeFooter();
    bool aggregateTotals(int *rows, QList<double> *sums) const;
    void modelTotals(int *rows, QList<double> *sums);

    struct State;
    std::unique_ptr<State> d;
    GridColumnModel *m_columns = nullptr;
    GridHeader *m_header = nullptr;
    GridFooter *m_footer = nullptr;
};

} // namespace kirn
