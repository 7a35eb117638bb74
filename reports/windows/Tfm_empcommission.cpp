/*
 * Builds the employee commission window: a summary grid and a detail grid on two tabs, both filled
 * by one query over a shared date range and shop. query checks the dates, saves the condition
 * (range, the chosen employee as shown, the shop text) and runs both queries, the detail narrowed
 * to the employee when one is chosen. Print and export work on the tab on show and take their
 * titles from the saved condition, so they describe the last query rather than the current edits.
 * Each activation resets the dates and reloads the employee list.
 */
#include "windows/Tfm_empcommission.h"

#include "app/AppContext.h"
#include "employees/EmployeeRepository.h"
#include "queries/CommissionQueries.h"
#include "ui/GridExport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace kirn::reports {
namespace {

const QString ReversedDates = QStringLiteral("开始日期不能大于结束日期!");
const QString TotalText = QStringLiteral("合计：");
const QString Everyone = QStringLiteral("全部员工");
const QString Title = QStringLiteral("员工业绩提成");

// The id column carries the total caption; counts and money columns are summed, while the
// designation rate has no footer.
QList<GridColumn> summaryColumns()
{
    return {
        GridColumn(QStringLiteral("empid"), QStringLiteral("工号")).withFooterText(TotalText),
        GridColumn(QStringLiteral("empname"), QStringLiteral("姓名")),
        GridColumn(QStringLiteral("levelname"), QStringLiteral("职级")),
        GridColumn(QStringLiteral("sercount"), QStringLiteral("服务次数")).withFooterSum(),
        GridColumn(QStringLiteral("descount"), QStringLiteral("指定次数")).withFooterSum(),
        GridColumn(QStringLiteral("desrate"), QStringLiteral("指定率 (%)")).withFormat(QStringLiteral("0.0")),
        GridColumn(QStringLiteral("cashperf"), QStringLiteral("业绩|现金业绩")).asMoney().withFooterSum(),
        GridColumn(QStringLiteral("cardperf"), QStringLiteral("业绩|卡付业绩")).asMoney().withFooterSum(),
        GridColumn(QStringLiteral("perf"), QStringLiteral("业绩|业绩合计")).asMoney().withFooterSum(),
        GridColumn(QStringLiteral("sercomm"), QStringLiteral("提成|服务提成")).asMoney().withFooterSum(),
        GridColumn(QStringLiteral("salecomm"), QStringLiteral("提成|售卡提成")).asMoney().withFooterSum(),
        GridColumn(QStringLiteral("topupcomm"), QStringLiteral("提成|充值提成")).asMoney().withFooterSum(),
        GridColumn(QStringLiteral("totalcomm"), QStringLiteral("提成|提成合计")).asMoney().withFooterSum(),
    };
}

// Only quantity, performance and commission are summed in the footer.
QList<GridColumn> detailColumns()
{
    return {
        GridColumn(QStringLiteral("condate"), QStringLiteral("日期")).withFooterText(TotalText),
        GridColumn(QStringLiteral("consumeid"), QStringLiteral("单号")),
        GridColumn(QStringLiteral("empid"), QStringLiteral("工号")),
        GridColumn(QStringLiteral("empname"), QStringLiteral("姓名")),
        GridColumn(QStringLiteral("servername"), QStringLiteral("服务项目")),
        GridColumn(QStringLiteral("quantity"), QStringLiteral("数量")).withFooterSum(),
        GridColumn(QStringLiteral("role"), QStringLiteral("角色")),
        GridColumn(QStringLiteral("designated"), QStringLiteral("指定")),
        GridColumn(QStringLiteral("paykind"), QStringLiteral("支付")),
        GridColumn(QStringLiteral("performance"), QStringLiteral("业绩")).asMoney().withFooterSum(),
        GridColumn(QStringLiteral("commission"), QStringLiteral("提成")).asMoney().withFooterSum(),
    };
}

} // namespace

Tfm_empcommission::Tfm_empcommission(AppContext &context, QWidget *parent)
    : ReportWindow(context, Title, parent)
    , m_from(createDateEdit(QStringLiteral("datepickb")))
    , m_to(createDateEdit(QStringLiteral("datepickE")))
    , m_employee(new QComboBox(this))
    , m_pages(new QTabWidget(this))
    , m_summary(createGrid(QStringLiteral("DBGridEh1"), summaryColumns()))
    , m_detail(createGrid(QStringLiteral("DBGridEh2"), detailColumns()))
{
    m_employee->setObjectName(QStringLiteral("cbemployee"));
    m_employee->setMinimumContentsLength(10);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(m_summary, QStringLiteral("汇总"));
    m_pages->addTab(m_detail, QStringLiteral("明细"));

    QPushButton *run = createButton(QStringLiteral("查询"), QStringLiteral("bntquery"));
    QPushButton *printButton = createButton(QStringLiteral("打印"), QStringLiteral("bntprint"));
    QPushButton *excel = createButton(QStringLiteral("Excel"), QStringLiteral("bntexcel"));
    QPushButton *close = createButton(QStringLiteral("关闭"), QStringLiteral("bntclose"));

    // The shop filter stands without a caption of its own.
    QGroupBox *conditions = createConditionRow(
        QStringLiteral("查询条件"),
        {{QStringLiteral("从："), m_from},
         {QStringLiteral("到："), m_to},
         {},
         {QStringLiteral("明细员工："), m_employee},
         {},
         {QString(), createShopFilter()}},
        {run, printButton, excel, close});
    layOut(QString(), conditions, m_pages);
    resize(960, 540);

    connect(run, &QPushButton::clicked, this, &Tfm_empcommission::query);
    connect(printButton, &QPushButton::clicked, this, &Tfm_empcommission::print);
    connect(excel, &QPushButton::clicked, this, &Tfm_empcommission::exportToSpreadsheet);
    connect(close, &QPushButton::clicked, this, &ReportWindow::closeWindow);
}

// The range defaults to the last week: with today the 10th, the start is the 3rd.
void Tfm_empcommission::onActivated()
{
    m_to->setDate(today());
    m_from->setDate(today().addDays(-7));
    reloadEmployees();
}

// Everyone on file, the chosen one kept where he still is.
void Tfm_empcommission::reloadEmployees()
{
    // The chosen id is read before the list is cleared; if the query fails the list is left
    // untouched.
    const QString chosen = m_employee->currentData().toString();
    QString error;
    const auto staff = staff::EmployeeRepository(context().database()).allStaff(&error);
    if (!staff) {
        context().prompter().error(QStringLiteral("数据库查询出错！\n") + error);
        return;
    }
    m_employee->clear();
    // "全部员工" carries an empty id, which query reads as no employee filter.
    m_employee->addItem(Everyone, QString());
    for (const staff::EmployeeRecord &e : *staff)
        m_employee->addItem(e.id + QLatin1Char(' ') + e.name, e.id);
    // findData gives -1 when the chosen employee is no longer on file, and max turns that into
    // index 0, "全部员工".
    m_employee->setCurrentIndex(std::max(0, m_employee->findData(chosen)));
}

void Tfm_empcommission::query()
{
    if (m_to->date() < m_from->date()) {
        context().prompter().inform(ReversedDates);
        return;
    }
    // The condition is saved at query time, so titles follow the last query, not later edits.
    m_condition = rangeOf(*m_from, *m_to);
    const QString employee = m_employee->currentData().toString();
    // The employee text is kept only when one is chosen, so conditionText adds nothing for
    // everyone.
    m_conditionEmployee = employee.isEmpty() ? QString() : m_employee->currentText();
    m_conditionShopText = chosenShopText();
    const QString shop = chosenShop();
    // The summary always covers every employee; only the detail is narrowed, with nullopt meaning
    // all.
    runQuery(*m_summary, commissionSummary(m_condition, shop));
    runQuery(*m_detail,
             commissionDetail(m_condition, employee.isEmpty() ? std::nullopt : std::optional(employee), shop));
}

Tfm_empcommission::Tab Tfm_empcommission::currentTab() const
{
    // Any index other than the detail's counts as the summary.
    return m_pages->currentIndex() == Detail ? Detail : Summary;
}

QString Tfm_empcommission::conditionText() const
{
    const QString dates = datesText();
    // The employee, when set, follows the dates and shop text.
    return m_conditionEmployee.isEmpty() ? dates : dates + QStringLiteral(" 员工：") + m_conditionEmployee;
}

QString Tfm_empcommission::datesText() const
{
    return QStringLiteral("查询日期 从：") + m_condition.from + QStringLiteral(" 到：") + m_condition.to
        + m_conditionShopText;
}

GridPrintSettings Tfm_empcommission::printSettings(Tab tab) const
{
    GridPrintSettings settings;
    // Cleared first so only the settings set below apply.
    settings.clear();
    settings.headerFontFamily = QStringLiteral("宋体");
    settings.headerFontSize = 10;
    // The centre title is the window title plus the table kind, for example "员工业绩提成汇总表".
    settings.centreText = {Title + (tab == Summary ? QStringLiteral("汇总表") : QStringLiteral("明细表"))};
    // The employee chosen names only the detail.
    settings.linesBeforeGrid = {tab == Detail ? conditionText() : datesText()};
    settings.orientation = QPageLayout::Landscape;
    return settings;
}

QStringList Tfm_empcommission::exportTitles(Tab tab) const
{
    // The export titles are the print title and the condition line of the same tab, in that order.
    return {printSettings(tab).centreText.value(0), printSettings(tab).linesBeforeGrid.value(0)};
}

void Tfm_empcommission::print()
{
    previewGrid(*grid(currentTab()), printSettings(currentTab()));
}

void Tfm_empcommission::exportToSpreadsheet()
{
    DataGrid &g = *grid(currentTab());
    // A grid that has not been queried yet exports nothing.
    if (!g.hasResult())
        return;
    const QStringList titles = exportTitles(currentTab());
    // The title count tells the export how many title lines precede the grid.
    ExportGridToExcel(context(), titles, int(titles.size()), g);
}

} // namespace kirn::reports
