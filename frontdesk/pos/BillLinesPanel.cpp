/*
 * A tab widget with one page per LineKind. Each kind supplies its page texts, grid columns and
 * cell editors, and how a line is added and removed. Every page has its own LinesModel over the
 * one shared bill: showBill binds all of them, billStateChanged reloads all of them, and
 * applyState enables the buttons and grids only while that bill is open. Adding goes through
 * addLine and removing acts on the grid's current row. After either, every page is refreshed and
 * linesChanged is emitted.
 */
#include "pos/BillLinesPanel.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "pos/lines/LinesModel.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::frontdesk {

BillLinesPanel::BillLinesPanel(AppContext &context, std::vector<std::unique_ptr<LineKind>> kinds, QWidget *parent)
    : QTabWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("PageControl1"));
    // The panel takes ownership of the kinds, one Page for each, in the order given.
    for (auto &kind : kinds) {
        m_pages.push_back(Page{std::move(kind)});
        buildPage(m_pages.back());
    }
}

BillLinesPanel::~BillLinesPanel()
{
    // The models show the bill; they must let go of it first.
    for (Page &page : m_pages)
        page.model->setBill(nullptr);
}

void BillLinesPanel::buildPage(Page &page)
{
    const LinePage texts = page.kind->page();
    auto *widget = new QWidget(this);
    widget->setObjectName(texts.name);
    page.add = new QPushButton(texts.addText, widget);
    page.add->setObjectName(texts.addName);
    page.remove = new QPushButton(texts.removeText, widget);
    page.remove->setObjectName(texts.removeName);
    auto *hint = new QLabel(texts.hint, widget);
    hint->setWordWrap(true);

    // The model's parent is the panel, not the page widget.
    page.model = new LinesModel(*page.kind, this);
    page.grid = new DataGrid(widget);
    page.grid->setObjectName(texts.gridName);
    QList<GridColumn> columns;
    for (LineColumns *set : page.kind->columnSets())
        columns += set->columns();
    page.grid->setColumns(columns);
    page.grid->setSourceModel(page.model);
    page.grid->setReadOnly(false);
    page.grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    page.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    page.grid->setPrompter(&m_context.prompter());
    // For each model field, every column set may supply an editor; for the same field a later set
    // wins. The editor goes to the grid column found by field name, since the grid's column order
    // can differ from the model's.
    for (int column = 0; column < page.model->columnCount(); ++column) {
        const QString field = page.model->field(column);
        for (LineColumns *set : page.kind->columnSets())
            if (QAbstractItemDelegate *editor = set->editorFor(field, page.grid))
                page.grid->setItemDelegateForColumn(page.grid->columnOf(field), editor);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(page.add);
    buttons->addWidget(page.remove);
    buttons->addWidget(hint, 1);
    auto *layout = new QVBoxLayout(widget);
    layout->addLayout(buttons);
    layout->addWidget(page.grid, 1);
    addTab(widget, texts.title);

    // The page was just pushed back, so its index is the last one. The lambdas capture that index
    // and the LineKind pointer rather than the Page, which moves when m_pages grows.
    const int kind = int(m_pages.size()) - 1;
    LineKind *lineKind = page.kind.get();
    connect(page.add, &QPushButton::clicked, this, [this, kind, lineKind] {
        if (!isOpen())
            return;
        // Emitted before the kind's picker opens.
        emit aboutToAdd();
        addLine(kind, [this, lineKind](Bill &bill) { return lineKind->add(bill, this); });
    });
    // The page is looked up by index at click time.
    connect(page.remove, &QPushButton::clicked, this, [this, kind] { removeLine(m_pages[size_t(kind)]); });
    connect(page.model, &LinesModel::billChanged, this, &BillLinesPanel::linesChanged);
    // A double-click opens a cell the kind keeps closed until asked (the list price).
    DataGrid *grid = page.grid;
    LinesModel *model = page.model;
    // The model decides by row and field whether the cell may be unlocked; only then is the editor
    // opened.
    connect(grid, &QAbstractItemView::doubleClicked, this, [grid, model](const QModelIndex &index) {
        if (index.isValid() && model->unlock(index.row(), grid->column(index.column()).field))
            grid->edit(index);
    });
}

void BillLinesPanel::showBill(Bill *bill)
{
    m_bill = bill;
    for (Page &page : m_pages)
        page.model->setBill(bill);
    applyState();
}

// Every page again: a change of one kind of line may show on another's page too.
void BillLinesPanel::billStateChanged()
{
    for (Page &page : m_pages)
        page.model->reload();
    applyState();
}

bool BillLinesPanel::isOpen() const
{
    return m_bill && !m_bill->isPaid();
}

void BillLinesPanel::applyState()
{
    const bool open = isOpen();
    for (Page &page : m_pages) {
        page.add->setEnabled(open);
        page.remove->setEnabled(open);
        page.grid->setEnabled(open);
    }
}

bool BillLinesPanel::addLine(int kind, const std::function<bool(Bill &)> &addition)
{
    // A closed bill, or a kind out of range, adds nothing.
    if (!isOpen() || kind < 0 || kind >= kindCount())
        return false;
    Page &page = m_pages[size_t(kind)];
    // The row count is taken before the addition. If the addition reports failure but the kind now
    // counts more rows (2 before, 3 after), the page is still refreshed and false is returned.
    const int before = page.model->rowCount();
    const bool added = addition(*m_bill);
    // A line the bill took stays, even when saving the header afterwards failed.
    if (!added && page.kind->rowCount(*m_bill) == before)
        return false;
    billStateChanged();
    // The last row is made current.
    if (const int rows = page.model->rowCount(); rows > 0)
        page.grid->setCurrentRow(rows - 1);
    emit linesChanged();
    return added;
}

// The current line only: with none chosen nothing is removed; on a page without lines the kind
// says there is nothing to remove.
void BillLinesPanel::removeLine(Page &page)
{
    if (!isOpen())
        return;
    const int rows = page.model->rowCount();
    const int row = page.grid->currentRow();
    // With lines present but no current row, nothing is removed. With no lines, the kind is called
    // with the row as it stands.
    if (rows > 0 && (row < 0 || row >= rows))
        return;
    page.kind->remove(*m_bill, row);
    billStateChanged();
    if (const int left = page.model->rowCount(); left > 0)
        page.grid->setCurrentRow(qMin(qMax(row, 0), left - 1));
    emit linesChanged();
}

DataGrid *BillLinesPanel::grid(int kind) const
{
    // A kind out of range gives nullptr.
    return kind >= 0 && kind < kindCount() ? m_pages[size_t(kind)].grid : nullptr;
}

QWidget *BillLinesPanel::firstControl() const
{
    // The first page's add button, or nullptr when there are no kinds.
    return m_pages.empty() ? nullptr : m_pages.front().add;
}

} // namespace kirn::frontdesk
