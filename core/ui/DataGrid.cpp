/*
 * Implements the program's grid. The view always shows a GridColumnModel, which picks and formats
 * columns from a source model; a GridHeader draws two-level titles and sort markers, and a
 * GridFooter sits over the bottom of the viewport. The source is either a caller's model or a
 * QSqlQueryModel owned through showQuery. showQuery keeps the statement and bound values so that
 * sorting can re-run it with a clause and footer sums can come from one aggregate over it. Model
 * signals mark the footer dirty and queue one refresh per burst, which totals and widens columns;
 * footerText and footerValue compute on demand.
 */
#include "ui/DataGrid.h"

#include "app/Prompter.h"
#include "db/StatementText.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"
#include "ui/GridColumnModel.h"
#include "ui/GridFooter.h"
#include "ui/GridHeader.h"

#include <QScrollBar>
#include <QStyle>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace kirn {
namespace {

// A column of amounts of money (shown in the one money format), whose sums are whole cents.
bool isMoneyColumn(const GridColumn &column)
{
    // Money if either the cell format or the footer format is the money format.
    return column.format == format::moneyFormat() || column.footerFormat == format::moneyFormat();
}

} // namespace

QString GridColumn::groupTitle() const
{
    // Only the first bar splits: "A|B|C" gives group "A" and sub-title "B|C"; without a bar the
    // whole title is the sub-title.
    const int bar = int(title.indexOf(QLatin1Char('|')));
    return bar < 0 ? QString() : title.left(bar);
}

QString GridColumn::subTitle() const
{
    const int bar = int(title.indexOf(QLatin1Char('|')));
    return bar < 0 ? title : title.mid(bar + 1);
}

QVariant GridRow::value(const QString &field) const
{
    const int column = fieldColumn(m_model, field);
    // A field the model lacks (column -1) gives an invalid QVariant; EditRole returns the stored
    // value, not display text.
    return column < 0 ? QVariant() : m_model.index(m_row, column).data(Qt::EditRole);
}

// Private state behind d; the flags from footerDirty on coordinate the queued refresh.
struct DataGrid::State
{
    // QPointer, so a caller-owned model deleted elsewhere reads as null here instead of dangling.
    QPointer<QAbstractItemModel> source;
    // The model of showQuery, with the statement sorting appends its clauses to.
    std::unique_ptr<QSqlQueryModel> owned;
    // True only while the owned model holds a successful result; the owned model object survives
    // clearResult, so its existence alone does not mean a result is shown.
    bool ownedOpen = false;
    // db, storedSql and storedValues are kept from showQuery so sorting and aggregateTotals can
    // run the statement again with the same bound values.
    QSqlDatabase db;
    QString storedSql;
    QVariantList storedValues;

    QString emptySortMessage = QStringLiteral("查询数据为空\r\n不能排序");
    Prompter *prompter = nullptr;
    bool readOnly = true;
    int rowsShownHint = 15;

    // Set by any change that can alter totals; only computeFooter clears it.
    bool footerDirty = true;
    // Keeps a second refresh from being queued while one is pending.
    bool refreshQueued = false;
    // A new result arrived, so the next fitColumns also measures cell contents.
    bool fitPending = false;
    QStringList footerTexts;
    // Parallel to footerTexts, one entry per grid column; empty for columns without a sum or
    // count.
    QList<std::optional<double>> footerValues;
};

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), d(std::make_unique<State>())
{
    m_columns = new GridColumnModel(this);
    // The view's model is always the column model; caller models go beneath it through
    // setSourceModel, never to QTableView directly.
    QTableView::setModel(m_columns);
    m_header = new GridHeader(*m_columns, this);
    setHorizontalHeader(m_header);
    m_footer = new GridFooter(*m_header, this);
    // Hidden until applyColumnLayout finds a column with a footer.
    m_footer->hide();

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Font height plus 6 pixels of padding; sizeHint multiplies this by the rows-shown hint.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    // Columns fit the values on screen, not every row fetched so far: fitting a long result
    // would otherwise format and measure hundreds of cells per column on every query.
    m_header->setResizeContentsPrecision(0);

    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::clickTitle);
    connect(m_columns, &GridColumnModel::columnsRebuilt, this, &DataGrid::applyColumnLayout);
    // Resets ask for a content fit; row and data changes only re-total, and for the owned model
    // not at all (see sourceChanged).
    connect(m_columns, &QAbstractItemModel::modelReset, this, [this] { sourceChanged(true); });
    connect(m_columns, &QAbstractItemModel::rowsInserted, this, [this] { sourceChanged(false); });
    connect(m_columns, &QAbstractItemModel::rowsRemoved, this, [this] { sourceChanged(false); });
    connect(m_columns, &QAbstractItemModel::dataChanged, this, [this] { sourceChanged(false); });
}

DataGrid::~DataGrid()
{
    // The column model must let go of the source before the owned model goes away.
    m_columns->setSourceModel(nullptr);
}

// --- columns -------------------------------------------------------------------------------

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns->setColumns(columns);
}

QList<GridColumn> DataGrid::columns() const
{
    return m_columns->columns();
}

int DataGrid::columnCount() const
{
    return int(m_columns->columns().size());
}

const GridColumn &DataGrid::column(int index) const
{
    return m_columns->columns().at(index);
}

int DataGrid::columnOf(const QString &field) const
{
    const QList<GridColumn> &all = m_columns->columns();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    // Out-of-range indexes are ignored. The flag also goes into the column model, so columns() and
    // later layouts keep it.
    if (index < 0 || index >= columnCount())
        return;
    m_columns->column(index).visible = visible;
    setColumnHidden(index, !visible);
    m_footer->update();
}

void DataGrid::applyColumnLayout()
{
    const QList<GridColumn> &all = m_columns->columns();
    bool footer = false;
    for (int i = 0; i < all.size(); ++i) {
        const GridColumn &c = all.at(i);
        setColumnHidden(i, !c.visible);
        // Width 0 means fit the title, but never narrower than 60 pixels.
        setColumnWidth(i, c.width > 0 ? c.width : std::max(m_header->titleWidth(i), 60));
        footer = footer || c.footer != FooterKind::None;
    }
    // The footer shows when at least one column has a footer kind; updateGeometries then reserves
    // scroll room for it.
    m_footer->setVisible(footer);
    d->footerDirty = true;
    scheduleRefresh();
    updateGeometries();
}

// --- data ----------------------------------------------------------------------------------

void DataGrid::setModel(QAbstractItemModel *model)
{
    setSourceModel(model);
}

void DataGrid::setSourceModel(QAbstractItemModel *model)
{
    // Any model other than the grid's own closes the owned result for hasResult and the aggregate
    // path; the owned model object is kept for a later showQuery.
    if (model != d->owned.get())
        d->ownedOpen = false;
    attachModel(model);
}

void DataGrid::attachModel(QAbstractItemModel *model)
{
    d->source = model;
    d->footerDirty = true;
    m_columns->setSourceModel(model);
    sourceChanged(true);
}

QAbstractItemModel *DataGrid::sourceModel() const
{
    return d->source;
}

bool DataGrid::showQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    d->db = db;
    d->storedSql = sql;
    d->storedValues = values;
    // Markers from the previous statement no longer describe this result.
    m_header->clearMarkers();
    if (runOwnedQuery(sql, error))
        return true;
    // Clearing also forgets the statement and values just stored, so a failed showQuery leaves
    // nothing to sort or total.
    clearResult();
    return false;
}

bool DataGrid::runOwnedQuery(const QString &sql, QString *error)
{
    QSqlQuery query(d->db);
    // Values are bound by position in the order given. A prepare or exec failure reports the
    // driver's text and leaves the current result untouched.
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &v : std::as_const(d->storedValues))
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Created once and reused for every later query and sort.
    if (!d->owned)
        d->owned = std::make_unique<QSqlQueryModel>();
    d->owned->setQuery(std::move(query));
    // Attached only when another model, or none, is shown; a sort re-run reuses the existing
    // attachment.
    if (d->source != d->owned.get())
        attachModel(d->owned.get());
    d->ownedOpen = true;
    d->footerDirty = true;
    scheduleRefresh();
    return true;
}

QString DataGrid::storedQuery() const
{
    return d->storedSql;
}

void DataGrid::clearResult()
{
    d->ownedOpen = false;
    d->storedSql.clear();
    d->storedValues.clear();
    attachModel(nullptr);
    // Emptied but kept, so the next showQuery reuses it.
    if (d->owned)
        d->owned->clear();
}

bool DataGrid::hasResult() const
{
    if (!d->source)
        return false;
    // A caller's model counts as a result as soon as it is set; the owned model only while
    // ownedOpen.
    return d->source != d->owned.get() || d->ownedOpen;
}

void DataGrid::fetchAll()
{
    if (!d->source)
        return;
    // Loops until the model reports no more rows; on a long lazy query this pulls in the whole
    // result.
    while (d->source->canFetchMore({}))
        d->source->fetchMore({});
}

int DataGrid::rowCountOfResult(bool complete)
{
    if (!d->source)
        return 0;
    if (complete)
        fetchAll();
    // Counts the source's rows; with complete false, only rows fetched so far.
    return d->source->rowCount();
}

QVariant DataGrid::value(int row, int column) const
{
    return m_columns->rawValue(row, column);
}

QVariant DataGrid::value(int row, const QString &field) const
{
    // Looks the field up in the source model, so it reaches fields that have no grid column.
    return d->source ? GridRow(*d->source, row).value(field) : QVariant();
}

QString DataGrid::displayText(int row, int column) const
{
    return m_columns->data(m_columns->index(row, column), Qt::DisplayRole).toString();
}

int DataGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    // An out-of-range row, including -1, clears the current index.
    if (row < 0 || row >= m_columns->rowCount()) {
        setCurrentIndex({});
        return;
    }
    int column = 0;
    // Lands on the first visible column; if every column is hidden, on the last one.
    while (column < columnCount() - 1 && isColumnHidden(column))
        ++column;
    setCurrentIndex(m_columns->index(row, column));
}

// --- appearance and behaviour ------------------------------------------------------------------

void DataGrid::setRowColouring(RowPredicate predicate, const QColor &colour)
{
    m_columns->setRowColouring(std::move(predicate), colour);
}

void DataGrid::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    m_columns->setEditable(!readOnly);
    // Editable grids start editing on a double click, the platform edit key, any typing, or a
    // click on a selected cell.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

bool DataGrid::isReadOnly() const
{
    return d->readOnly;
}

void DataGrid::setRowsShownHint(int rows)
{
    // At least one row; updateGeometry lets layouts pick up the new hint.
    d->rowsShownHint = std::max(1, rows);
    updateGeometry();
}

QSize DataGrid::sizeHint() const
{
    int width = 0;
    // Example: 3 visible columns of 80 pixels, a 1-pixel frame and a 16-pixel scroll bar give 240
    // + 2 + 16 = 258 wide. The scroll bar's width is always counted.
    for (int i = 0; i < columnCount(); ++i)
        if (!isColumnHidden(i))
            width += columnWidth(i);
    const int frame = 2 * frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int height = horizontalHeader()->sizeHint().height() + d->rowsShownHint * verticalHeader()->defaultSectionSize();
    if (m_footer && footerVisible())
        height += m_footer->preferredHeight();
    return {width + frame + scrollBar, height + frame};
}

// --- footer --------------------------------------------------------------------------------

bool DataGrid::footerVisible() const
{
    for (const GridColumn &c : m_columns->columns())
        if (c.footer != FooterKind::None)
            return true;
    return false;
}

void DataGrid::sourceChanged(bool reset)
{
    // Rows fetched from the grid's own query do not change its totals: those come from one
    // aggregate over the whole statement.
    const bool ownQuery = d->source && d->source == d->owned.get();
    // A reset always asks for a content fit. Other changes to the owned model stop here, while a
    // caller's model re-totals on every insertion, removal or edit.
    if (reset)
        d->fitPending = true;
    else if (ownQuery)
        return;
    d->footerDirty = true;
    scheduleRefresh();
}

// Totals and column widths follow once the current burst of model changes is over.
void DataGrid::scheduleRefresh()
{
    // Nothing is queued while a refresh is pending, or when there is neither a footer to total nor
    // a fit to do.
    if (d->refreshQueued || (!footerVisible() && !d->fitPending))
        return;
    d->refreshQueued = true;
    // The queued call runs after control returns to the event loop, so a burst of model signals
    // collapses into one refresh.
    QMetaObject::invokeMethod(this, [this] {
        d->refreshQueued = false;
        // A grid out of sight (on a page not shown) adds its totals up when it is shown, or when
        // they are asked for.
        if (footerVisible() && isVisible())
            ensureFooter();
        // Widths are fitted even while hidden; only the totals wait.
        fitColumns();
    }, Qt::QueuedConnection);
}

void DataGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Totals skipped while hidden are caught up here.
    if (d->footerDirty)
        scheduleRefresh();
}

// Columns without a fixed width grow to show their titles, the values on screen (on a new
// result) and their footer; they never shrink below what the operator made them.
void DataGrid::fitColumns()
{
    // Content fitting stops at 320 pixels so one long value cannot take over the grid; footer
    // texts are not capped.
    constexpr int MaximumFittedWidth = 320;
    // Read and cleared first, so only the first refresh after a reset measures cells.
    const bool contents = d->fitPending;
    d->fitPending = false;
    const QFontMetrics metrics(font());
    for (int i = 0; i < columnCount(); ++i) {
        if (column(i).width > 0 || isColumnHidden(i))
            continue;
        // Starting from the current width means a column only ever grows here.
        int wanted = columnWidth(i);
        if (contents)
            wanted = std::max(wanted, std::min(sizeHintForColumn(i), MaximumFittedWidth));
        // Example: a footer text 100 pixels wide asks for a 112-pixel column.
        if (i < d->footerTexts.size())
            wanted = std::max(wanted, metrics.horizontalAdvance(d->footerTexts.at(i)) + 12);
        if (wanted != columnWidth(i))
            setColumnWidth(i, wanted);
    }
    updateGeometry(); // the size hint follows the widths
}

QString DataGrid::footerText(int column) const
{
    ensureFooter();
    // Out-of-range columns give an empty text.
    return column >= 0 && column < d->footerTexts.size() ? d->footerTexts.at(column) : QString();
}

std::optional<double> DataGrid::footerValue(int column) const
{
    ensureFooter();
    return column >= 0 && column < d->footerValues.size() ? d->footerValues.at(column) : std::nullopt;
}

void DataGrid::refreshFooter()
{
    d->footerDirty = true;
    ensureFooter();
}

void DataGrid::ensureFooter() const
{
    if (d->footerDirty)
        const_cast<DataGrid *>(this)->computeFooter();
}

// Totals of the grid's own statement, from one aggregate query over it: the rows not fetched
// yet count as well. Sums come back in the order of the grid's columns (0 for non-sum columns).
bool DataGrid::aggregateTotals(int *rows, QList<double> *sums) const
{
    // Only for the grid's own open result with a driver; a caller's model is always walked row by
    // row.
    if (!d->owned || d->source != d->owned.get() || !d->ownedOpen || !d->db.driver())
        return false;
    QStringList parts{QStringLiteral("COUNT(*)")};
    QList<int> sumColumns;
    const QList<GridColumn> &all = m_columns->columns();
    for (int i = 0; i < all.size(); ++i) {
        const int source = m_columns->sourceColumn(i);
        // A sum column not backed by a source column is skipped and keeps a sum of 0.
        if (all.at(i).footer != FooterKind::Sum || source < 0)
            continue;
        const QString field = d->owned->record().fieldName(source);
        // The driver escapes the field name so it is valid in the outer SELECT.
        parts << QStringLiteral("SUM(%1)").arg(d->db.driver()->escapeIdentifier(field, QSqlDriver::FieldName));
        sumColumns << i;
    }
    QString statement = d->owned->query().lastQuery().trimmed();
    // A trailing semicolon would break the statement once it is wrapped as a subquery.
    while (statement.endsWith(QLatin1Char(';')))
        statement.chop(1);
    // The totals do not need the rows in order.
    int unboundPlaceholders = 0;
    // The count reported here is taken off the end of the bound values below, so values of the
    // removed part are not bound.
    statement = db::withoutClosingOrder(statement, &unboundPlaceholders);
    QSqlQuery query(d->db);
    // Example: one sum over field amt gives SELECT COUNT(*),SUM(amt) FROM (stored statement)
    // kirn_totals.
    if (!query.prepare(QStringLiteral("SELECT %1 FROM (%2) kirn_totals").arg(parts.join(QLatin1Char(',')), statement)))
        return false;
    for (qsizetype i = 0; i < d->storedValues.size() - unboundPlaceholders; ++i)
        query.addBindValue(d->storedValues.at(i));
    // Any failure returns false, and computeFooter then walks the model instead.
    if (!query.exec() || !query.next())
        return false;
    *rows = query.value(0).toInt();
    *sums = QList<double>(all.size(), 0.0);
    for (int k = 0; k < sumColumns.size(); ++k) {
        const int column = sumColumns.at(k);
        // Sums start at k + 1 because value 0 is COUNT(*); a value toNumber cannot read counts as
        // 0.
        const double sum = format::toNumber(query.value(k + 1)).value_or(0.0);
        // Money columns hold whole cents: their sum is one too, without the noise of adding REALs.
        (*sums)[column] = isMoneyColumn(all.at(column)) ? Money::fromYuan(sum).toYuan() : sum;
    }
    return true;
}

// Totals by walking every row of the model (fetching the rest first).
void DataGrid::modelTotals(int *rows, QList<double> *sums)
{
    // Walking needs every row, so the rest of a lazy result is fetched first; the signals this
    // raises mark the footer dirty again.
    fetchAll();
    const QList<GridColumn> &all = m_columns->columns();
    *rows = m_columns->rowCount();
    *sums = QList<double>(all.size(), 0.0);
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).footer != FooterKind::Sum)
            continue;
        if (isMoneyColumn(all.at(i))) {
            // Each cell becomes Money before adding, so rounding is per cell rather than on a
            // floating total.
            Money sum;
            for (int r = 0; r < *rows; ++r)
                sum += Money::fromYuan(format::toNumber(m_columns->rawValue(r, i)).value_or(0.0));
            (*sums)[i] = sum.toYuan();
            continue;
        }
        double sum = 0.0;
        for (int r = 0; r < *rows; ++r)
            sum += format::toNumber(m_columns->rawValue(r, i)).value_or(0.0);
        (*sums)[i] = sum;
    }
}

void DataGrid::computeFooter()
{
    d->footerDirty = false;
    const QList<GridColumn> &all = m_columns->columns();
    int rows = 0;
    QList<double> sums;
    // Without a result, count and sum cells get an empty text and no value.
    const bool totals = hasResult();
    // A result already fetched to its last row is added up where it stands; a longer one by one
    // aggregate query over its statement, rather than fetching every row.
    const bool allFetched = d->source && !d->source->canFetchMore(QModelIndex());
    // Example: a result fetched to its last row is walked in place; a long one with only part
    // fetched tries the aggregate and falls back to fetching and walking only if that fails.
    if (totals && (allFetched || !aggregateTotals(&rows, &sums)))
        modelTotals(&rows, &sums);
    // Fetching rows above may have marked the footer again; these totals are complete.
    d->footerDirty = false;

    QStringList texts;
    QList<std::optional<double>> values;
    QList<bool> numeric;
    for (int i = 0; i < all.size(); ++i) {
        const GridColumn &c = all.at(i);
        QString text;
        std::optional<double> value;
        switch (c.footer) {
        case FooterKind::None:
            break;
        case FooterKind::Text:
            text = c.footerText;
            break;
        case FooterKind::Count:
            if (totals) {
                // Counts use the footer format if set, otherwise a plain integer.
                text = c.footerFormat.isEmpty() ? QString::number(rows) : format::number(c.footerFormat, rows);
                value = rows;
            }
            break;
        case FooterKind::Sum:
            if (totals) {
                // Sums fall back to the column's own format when no footer format is set.
                text = format::number(c.footerFormat.isEmpty() ? c.format : c.footerFormat, sums.at(i));
                value = sums.at(i);
            }
            break;
        }
        texts << text;
        values << value;
        numeric << (c.footer == FooterKind::Sum || c.footer == FooterKind::Count);
    }
    d->footerTexts = texts;
    d->footerValues = values;
    // The widget gets the new cells before footerChanged tells listeners.
    m_footer->setCells(texts, numeric);
    emit footerChanged();
}

// --- sorting -------------------------------------------------------------------------------

void DataGrid::setEmptySortMessage(const QString &message)
{
    d->emptySortMessage = message;
}

void DataGrid::setPrompter(Prompter *prompter)
{
    d->prompter = prompter;
}

SortMarker DataGrid::sortMarker(int column) const
{
    return m_header->marker(column);
}

void DataGrid::clearSortMarkers()
{
    m_header->clearMarkers();
}

bool DataGrid::hasSortableColumn() const
{
    for (const GridColumn &c : m_columns->columns())
        if (c.isSortable())
            return true;
    return false;
}

void DataGrid::clickTitle(int index)
{
    // Grids with no sortable column ignore every click, so they never show the empty-result
    // message.
    if (index < 0 || index >= columnCount() || !hasSortableColumn())
        return;
    // Passing false avoids fetching every row just to learn whether there is one.
    if (!hasResult() || rowCountOfResult(false) == 0) {
        if (d->prompter)
            d->prompter->inform(d->emptySortMessage);
        return;
    }
    const GridColumn &c = column(index);
    // A non-sortable title in a sortable grid does nothing.
    if (!c.isSortable())
        return;

    SortMarker next = SortMarker::None;
    switch (m_header->marker(index)) {
    case SortMarker::None: next = SortMarker::Ascending; break;
    case SortMarker::Ascending: next = SortMarker::Descending; break;
    case SortMarker::Descending: next = SortMarker::None; break;
    }
    // The marker moves before any re-run, so it stays moved even if the re-run fails.
    m_header->setMarker(index, next);
    if (next == SortMarker::None)
        return; // the result stays as it is

    const QString clause = next == SortMarker::Ascending ? c.ascendingClause : c.descendingClause;
    // Emitted for every grid before the owned re-run, so listeners of a grid over a caller's model
    // do the sorting themselves.
    emit sortRequested(index, next, clause);
    if (d->source && d->source == d->owned.get() && d->ownedOpen) {
        // The stored statement itself never changes, so clauses do not pile up.
        QString error;
        // A failing clause leaves the previous result on screen and only reports the driver's
        // text.
        if (!runOwnedQuery(d->storedSql + clause, &error) && d->prompter)
            d->prompter->error(error);
    }
}

QRect DataGrid::titleRect(int column) const
{
    return m_header->titleRect(column);
}

// --- geometry ------------------------------------------------------------------------------

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_footer && m_footer->isVisible()) {
        // The footer covers the bottom of the viewport: let the last rows scroll above it.
        QScrollBar *bar = verticalScrollBar();
        // Example: 30 rows of 20 pixels (600), a 24-pixel footer and a 500-pixel viewport give a
        // range of 124, so the last row can scroll clear of the footer.
        const int needed = verticalHeader()->length() + m_footer->preferredHeight() - viewport()->height();
        bar->setRange(0, std::max(0, needed));
    }
    layoutFooter();
}

void DataGrid::layoutFooter()
{
    if (!m_footer)
        return;
    const QRect area = viewport()->geometry();
    const int height = m_footer->preferredHeight();
    // QRect::bottom is inclusive, hence the +1, so the footer's last pixel row meets the
    // viewport's; raise keeps it drawn above the viewport.
    m_footer->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    m_footer->raise();
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutFooter();
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the header sections that footer cells line up with.
    if (dx != 0 && m_footer)
        m_footer->update();
}

} // namespace kirn
