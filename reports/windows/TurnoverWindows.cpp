/*
 * Builds the three-tab turnover list windows and carries out their buttons. The constructor builds
 * each tab with buildTab, which creates the tab's date edits, grid and buttons and stores them in
 * m_tabs under the tab's index. Each button's lambda passes that index back to query, print or
 * exportToSpreadsheet. query checks the tab's dates, then saves the date range, the shop text and
 * the statement in members that all tabs share, so print and export of any tab describe the most
 * recent query of whichever tab ran last. The two concrete windows differ only in the
 * TurnoverScope and the texts they hand to the base constructor.
 */
#include "windows/TurnoverWindows.h"

#include "app/AppContext.h"
#include "ui/GridExport.h"
#include "windows/ShopFilter.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kirn::reports {
namespace {

// Shown by query when the end date lies before the start date; no query runs then.
const QString ReversedDates = QStringLiteral("开始日期不能大于结束日期!");
// Footer text of each grid's first column, standing in the same footer row as the summed money
// column.
const QString TotalText = QStringLiteral("合计：");

// The twelve columns of the line tab. Only the subtotal column gets a footer sum, so the footer
// shows the total text under the date and the sum under the subtotal.
QList<GridColumn> lineColumns()
{
    return {
        GridColumn(QStringLiteral("condate"), QStringLiteral("日期")).withFooterText(TotalText),
        GridColumn(QStringLiteral("consumeid"), QStringLiteral("总单号")),
        GridColumn(QStringLiteral("conmxid"), QStringLiteral("明细号")),
        GridColumn(QStringLiteral("xfxmid"), QStringLiteral("项目编号")),
        GridColumn(QStringLiteral("xfxmname"), QStringLiteral("项目名称")),
        GridColumn(QStringLiteral("price"), QStringLiteral("单价")).asMoney(),
        GridColumn(QStringLiteral("discount"), QStringLiteral("折扣")).withFormat(QStringLiteral("0.00")),
        GridColumn(QStringLiteral("sailprice"), QStringLiteral("售价")).asMoney(),
        GridColumn(QStringLiteral("connumber"), QStringLiteral("数量")),
        GridColumn(QStringLiteral("conmoney"), QStringLiteral("小计")).asMoney().withFooterSum(),
        GridColumn(QStringLiteral("contype"), QStringLiteral("消费类型")),
        GridColumn(QStringLiteral("paytype"), QStringLiteral("支付方式")),
    };
}

// The two columns of a summary tab: the grouping key and its summed amount, with the key column
// carrying the total text in the footer. keyField has to match the name of the key column that the
// summary statement returns.
QList<GridColumn> sumColumns(const QString &keyField, const QString &keyTitle)
{
    return {
        GridColumn(keyField, keyTitle).withFooterText(TotalText),
        GridColumn(QStringLiteral("conmoneysum"), QStringLiteral("金额")).asMoney().withFooterSum(),
    };
}

} // namespace

TurnoverListWindow::TurnoverListWindow(AppContext &context, TurnoverScope scope, const Texts &texts, QWidget *parent)
    : ReportWindow(context, texts.caption, parent)
    , m_scope(scope)
    , m_texts(texts)
    , m_pages(new QTabWidget(this))
{
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The order of these calls fixes the tab indices 0, 1 and 2, which statement, printSettings,
    // exportTitles and the Texts arrays all rely on.
    m_pages->addTab(buildTab(0, lineColumns()), texts.firstTab);
    m_pages->addTab(buildTab(1, sumColumns(QStringLiteral("condate"), QStringLiteral("日期"))),
                    QStringLiteral("按日期汇总"));
    m_pages->addTab(buildTab(2, sumColumns(QStringLiteral("paytype"), QStringLiteral("支付方式"))),
                    QStringLiteral("按支付方式汇总"));

    auto *note = new QLabel(texts.note, this);
    note->setObjectName(QStringLiteral("lbnote"));
    note->setStyleSheet(QStringLiteral("color: blue"));
    // The note stands above the shop filter and the tabs. The tabs get stretch factor 1, so any
    // extra height goes to them.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(createShopFilter());
    layout->addWidget(m_pages, 1);
    resize(860, 520);
}

// The tab index both picks the m_tabs slot and numbers the object names. For tab 1, n is "2",
// which gives TabSheet2, DateEdit3 and DateEdit4 (2*1+1 and 2*1+2), DBGridEh2, and button names
// ending in 2.
QWidget *TurnoverListWindow::buildTab(int tab, const QList<GridColumn> &columns)
{
    const QString n = QString::number(tab + 1);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet") + n);
    // Filling the slot here is what lets the accessors and the button handlers reach this tab's
    // widgets by index.
    Tab &t = m_tabs[tab];
    t.from = createDateEdit(QStringLiteral("DateEdit") + QString::number(2 * tab + 1));
    t.to = createDateEdit(QStringLiteral("DateEdit") + QString::number(2 * tab + 2));
    t.grid = createGrid(QStringLiteral("DBGridEh") + n, columns);

    auto *group = new QGroupBox(QStringLiteral("条件过滤："), page);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("查询日期从："), group));
    row->addWidget(t.from);
    row->addWidget(new QLabel(QStringLiteral("到："), group));
    row->addWidget(t.to);
    row->addSpacing(12);
    QPushButton *runButton = createButton(QStringLiteral("查询"), QStringLiteral("bntquery") + n);
    QPushButton *printButton = createButton(QStringLiteral("打印"), QStringLiteral("bntprint") + n);
    QPushButton *excelButton = createButton(QStringLiteral("Excel"), QStringLiteral("bntexcel") + n);
    QPushButton *closeButton = createButton(QStringLiteral("退出"), QStringLiteral("bntclose") + n);
    for (QPushButton *b : {runButton, printButton, excelButton, closeButton})
        row->addWidget(b);
    row->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(t.grid, 1);

    // Each lambda captures the index by value, so each button acts on its own tab. The close
    // button needs no index.
    connect(runButton, &QPushButton::clicked, this, [this, tab] { query(tab); });
    connect(printButton, &QPushButton::clicked, this, [this, tab] { print(tab); });
    connect(excelButton, &QPushButton::clicked, this, [this, tab] { exportToSpreadsheet(tab); });
    connect(closeButton, &QPushButton::clicked, this, &ReportWindow::closeWindow);
    return page;
}

// Every tab's range is reset to a single day, today, on activation.
void TurnoverListWindow::onActivated()
{
    for (const Tab &t : m_tabs) {
        t.from->setDate(today());
        t.to->setDate(today());
    }
}

// Index 0 gives the lines, 1 the daily sums, and any other index the payment-type sums. m_scope,
// fixed by the concrete window, goes into every statement.
ReportQuery TurnoverListWindow::statement(int tab, const DateRange &range, const QString &shop) const
{
    switch (tab) {
    case 0: return turnoverLines(m_scope, range, shop);
    case 1: return turnoverByDay(m_scope, range, shop);
    default: return turnoverByPayType(m_scope, range, shop);
    }
}

// Appends the shop text saved by the last query of any tab, not the shop the filter shows now.
QString TurnoverListWindow::conditionText(const QString &datesText) const
{
    return datesText + m_conditionShopText;
}

void TurnoverListWindow::query(int tab)
{
    const Tab &t = m_tabs.at(tab);
    // Equal dates pass and give a one-day range. A reversed range is refused before any shared
    // member changes, so print and export still describe the previous query.
    if (t.to->date() < t.from->date()) {
        context().prompter().inform(ReversedDates);
        return;
    }
    // These members are shared by all tabs. Running tab 2 after tab 0 makes tab 0's print and
    // export show tab 2's dates and shop, while tab 0's grid still holds its own rows.
    m_condition = rangeOf(*t.from, *t.to);
    m_conditionShopText = chosenShopText();
    m_lastQuery = statement(tab, m_condition, chosenShop());
    runQuery(*t.grid, m_lastQuery);
}

GridPrintSettings TurnoverListWindow::printSettings(int tab) const
{
    GridPrintSettings settings;
    settings.clear();
    settings.headerFontFamily = QStringLiteral("宋体");
    settings.headerFontSize = 10;
    // The title is picked by tab index, while the condition line comes from the shared members of
    // the last query.
    settings.centreText = {m_texts.printTitles.at(tab)};
    settings.linesBeforeGrid = {
        conditionText(QStringLiteral("查询条件: ") + m_condition.from + QStringLiteral(" 到： ") + m_condition.to)};
    // The twelve columns of the lines need the width of a landscape page.
    if (tab == 0)
        settings.orientation = QPageLayout::Landscape;
    return settings;
}

void TurnoverListWindow::print(int tab)
{
    // Print opens the preview whether or not the grid holds a result.
    previewGrid(*m_tabs.at(tab).grid, printSettings(tab));
}

QStringList TurnoverListWindow::exportTitles(int tab) const
{
    // The export's first line is the tab's export title, the second the condition line in export
    // wording.
    return {m_texts.exportTitles.at(tab),
            conditionText(QStringLiteral("查询日期 从：") + m_condition.from + QStringLiteral(" 到: ") + m_condition.to)};
}

void TurnoverListWindow::exportToSpreadsheet(int tab)
{
    DataGrid &grid = *m_tabs.at(tab).grid;
    // Export does nothing at all when the grid holds no result.
    if (!grid.hasResult())
        return;
    const QStringList titles = exportTitles(tab);
    // The title count passed here is 2, the number of lines exportTitles returns.
    ExportGridToExcel(context(), titles, int(titles.size()), grid);
}

// Texts run in order: caption, note, first tab's title, then the three print titles and the three
// export titles by tab index. This window leaves card-paid business out of every tab.
Tfm_daysail::Tfm_daysail(AppContext &context, QWidget *parent)
    : TurnoverListWindow(context, TurnoverScope::WithoutCardPayments,
                         {QStringLiteral("营业额报表"), QStringLiteral("过滤卡付营业数据为纯营业额数据"),
                          QStringLiteral("实际营业额明细"),
                          {QStringLiteral("营业额报表"), QStringLiteral("营业额按日期汇总报表"),
                           QStringLiteral("营业额按支付方式汇总报表")},
                          {QStringLiteral("营业额明细表"), QStringLiteral("营业额明细表"), QStringLiteral("营业额明细表")}},
                         parent)
{
}

// Same texts layout as above, with a scope that takes in all business, card payments included.
Tfmsailbydate::Tfmsailbydate(AppContext &context, QWidget *parent)
    : TurnoverListWindow(context, TurnoverScope::AllBusiness,
                         {QStringLiteral("按日期查询营业"),
                          QStringLiteral("此表查询的数据包括卡付的营业数据，不参加计算实际营业额"),
                          QStringLiteral("所有营业数据明细"),
                          {QStringLiteral("所有营业数据明细汇总报表"), QStringLiteral("所有营业数据按日期汇总报表"),
                           QStringLiteral("所有营业数据按支付方式汇总报表")},
                          {QStringLiteral("所有营业数据明细表"), QStringLiteral("所有营业数据按日期汇总表"),
                           QStringLiteral("营业额明细表")}},
                         parent)
{
}

} // namespace kirn::reports
