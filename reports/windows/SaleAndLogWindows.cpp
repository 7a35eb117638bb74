/*
 * Date-range list windows: DateListWindow builds two date edits, a read-only grid and the 查询/打印/关闭
 * buttons, plus an optional 导出 button and shop filter. Each subclass supplies only its column list
 * and the statement for a range and shop. query records the range and shop text it ran with, and
 * printSettings and exportToSpreadsheet read them back, so a query has to come first. The
 * card-sale window filters by shop; the log window covers the whole chain.
 */
#include "windows/SaleAndLogWindows.h"

#include "app/AppContext.h"
#include "queries/CardSaleAndLogQueries.h"
#include "ui/GridExport.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>

namespace kirn::reports {
namespace {

// Both price columns are formatted as money; only the selling price gets a footer total.
QList<GridColumn> saleColumns()
{
    return {
        GridColumn(QStringLiteral("Sailcarddate"), QStringLiteral("销售日期")),
        GridColumn(QStringLiteral("CardID"), QStringLiteral("销售卡号")),
        GridColumn(QStringLiteral("ICcardTypeName"), QStringLiteral("卡类型")),
        GridColumn(QStringLiteral("ICcardPrice"), QStringLiteral("卡标价")).asMoney(),
        GridColumn(QStringLiteral("ICcardSailPrice"), QStringLiteral("卡售价"))
            .asMoney()
            .withFooterSum(),
        GridColumn(QStringLiteral("MemberName"), QStringLiteral("购买卡会员姓名")),
    };
}

// The memo column is widened to 320 because it holds free text.
QList<GridColumn> logColumns()
{
    return {
        GridColumn(QStringLiteral("logid"), QStringLiteral("日志编号")),
        GridColumn(QStringLiteral("logtype"), QStringLiteral("日志类型")),
        GridColumn(QStringLiteral("logdate"), QStringLiteral("日期")),
        GridColumn(QStringLiteral("logtime"), QStringLiteral("时间")),
        GridColumn(QStringLiteral("logoperator"), QStringLiteral("操作员")),
        GridColumn(QStringLiteral("logmemo"), QStringLiteral("记录内容")).withWidth(320),
    };
}

} // namespace

// This constructor fills in the default first-date label and leaves out the export button.
DateListWindow::DateListWindow(AppContext &context, const QString &caption, const QString &panelTitle,
                               const QString &printTitle, const QList<GridColumn> &columns, ShopChoice shops,
                               QWidget *parent)
    : DateListWindow(context, caption, panelTitle, printTitle, columns, shops, QStringLiteral("销售时间从："), false, parent)
{
}

DateListWindow::DateListWindow(AppContext &context, const QString &caption, const QString &panelTitle,
                               const QString &printTitle, const QList<GridColumn> &columns, ShopChoice shops,
                               const QString &dateLabel, bool exportOffered, QWidget *parent)
    : ReportWindow(context, caption, parent)
    , m_printTitle(printTitle)
    , m_from(createDateEdit(QStringLiteral("dateb")))
    , m_to(createDateEdit(QStringLiteral("datee")))
    , m_grid(createGrid(QStringLiteral("DBGridEh1"), columns))
{
    QPushButton *run = createButton(QStringLiteral("查询"), QStringLiteral("bntquery"));
    QPushButton *print = createButton(QStringLiteral("打印"), QStringLiteral("bntprint"));
    QPushButton *close = createButton(QStringLiteral("关闭"), QStringLiteral("bntclose"));
    // The buttons appear in this order: 查询, 打印, then 导出 when offered, and 关闭 last.
    QList<QPushButton *> buttons{run, print};
    if (exportOffered) {
        QPushButton *excel = createButton(QStringLiteral("导出"), QStringLiteral("bntexcel"));
        connect(excel, &QPushButton::clicked, this, &DateListWindow::exportToSpreadsheet);
        buttons << excel;
    }
    buttons << close;

    QList<ConditionField> fields{{dateLabel, m_from}, {QStringLiteral("到："), m_to}};
    // An empty field puts a gap between the second date and the shop filter.
    if (shops == ShopChoice::ByShop)
        fields << ConditionField{} << ConditionField{QString(), createShopFilter()};
    QGroupBox *conditions = createConditionRow(QStringLiteral("查询条件："), fields, buttons);
    layOut(panelTitle, conditions, m_grid);
    resize(760, 460);

    connect(run, &QPushButton::clicked, this, &DateListWindow::query);
    connect(print, &QPushButton::clicked, this, &DateListWindow::print);
    connect(close, &QPushButton::clicked, this, &ReportWindow::closeWindow);
}

// Every activation resets both dates to today, so a range chosen earlier is lost when the window
// becomes active again.
void DateListWindow::onActivated()
{
    m_from->setDate(today());
    m_to->setDate(today());
}

void DateListWindow::query()
{
    // Only a start after the end is refused; equal dates query a single day.
    if (m_to->date() < m_from->date()) {
        context().prompter().inform(QStringLiteral("查询开始日期不能大于结束日期"));
        return;
    }
    const DateRange range = rangeOf(*m_from, *m_to);
    // The range and shop text are saved before the statement runs. The print and export header
    // therefore describes this query even if the edits change later. They are saved even when the
    // statement fails, which is why print and export also check hasResult.
    m_queried = range;
    m_queriedShopText = chosenShopText();
    runQuery(*m_grid, statement(range, chosenShop()));
}

GridPrintSettings DateListWindow::printSettings() const
{
    GridPrintSettings settings;
    settings.clear();
    settings.headerFontSize = 12;
    settings.centreText = {m_printTitle};
    // The empty default is used only before the first query, and print and export refuse that case
    // before they get here.
    const DateRange range = m_queried.value_or(DateRange{});
    // The condition line reads 查询日期从: + from + 到： + to, followed by the saved shop text, which is
    // empty for the whole chain.
    settings.linesBeforeGrid = {QStringLiteral("查询日期从:") + range.from + QStringLiteral("到：") + range.to
                                + m_queriedShopText};
    return settings;
}

void DateListWindow::print()
{
    if (!m_queried || !m_grid->hasResult()) {
        context().prompter().inform(QStringLiteral("尚未进行查询"));
        return;
    }
    // A query that ran but returned no rows gets its own message instead of an empty preview.
    if (m_grid->rowCountOfResult(false) == 0) {
        context().prompter().inform(QStringLiteral("没有查询数据"));
        return;
    }
    previewGrid(*m_grid, printSettings());
}

void DateListWindow::exportToSpreadsheet()
{
    if (!m_queried || !m_grid->hasResult()) {
        context().prompter().inform(QStringLiteral("尚未进行查询"));
        return;
    }
    const GridPrintSettings settings = printSettings();
    // The workbook title lines are the centred title followed by the condition line, two lines in
    // all, and that count is passed along with them.
    const QStringList titles = settings.centreText + settings.linesBeforeGrid;
    ExportGridToExcel(context(), titles, int(titles.size()), *m_grid);
}

// The card sale window uses the default 销售时间从： label, has no export button and has a shop filter.
Tfmbw_sailcard::Tfmbw_sailcard(AppContext &context, QWidget *parent)
    : DateListWindow(context, QStringLiteral("卡销售查询"), QStringLiteral("卡销售查询表"), QStringLiteral("卡销售表"),
                     saleColumns(), ShopChoice::ByShop, parent)
{
}

ReportQuery Tfmbw_sailcard::statement(const DateRange &range, const QString &shop) const
{
    return cardSales(range, shop);
}

// An empty panel title makes layOut skip the title label; WholeChain means no shop filter is
// created.
Tfmbwlog::Tfmbwlog(AppContext &context, QWidget *parent)
    : DateListWindow(context, QStringLiteral("日志查询"), QString(), QStringLiteral("日志表"), logColumns(),
                     ShopChoice::WholeChain, parent)
{
}

// The log is not kept by shop, so the shop argument is ignored.
ReportQuery Tfmbwlog::statement(const DateRange &range, const QString &) const
{
    return logEntries(range);
}

} // namespace kirn::reports
