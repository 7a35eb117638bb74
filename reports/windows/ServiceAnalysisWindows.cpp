/*
 * Two service reports share ServiceAnalysisWindow: a per-type summary with an optional member-card
 * filter and a per-line income listing with Excel export. The base class owns the date edits and
 * grid, resets the dates on activation and checks their order. run stores each statement with its
 * dates and shop text before executing it; printSettings and exportTitles build their headers from
 * that stored state. Each subclass builds its own condition row and buttons, wires them, and
 * supplies query.
 */
#include "windows/ServiceAnalysisWindows.h"

#include "Tfmbinfo_mb.h"
#include "app/AppContext.h"
#include "queries/ServiceQueries.h"
#include "ui/GridExport.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace kirn::reports {
namespace {

const QString ReversedDates = QStringLiteral("开始日期大于结束日期！\r\n请重新选择统计时间");

// Each sortable column carries its ascending and descending ORDER BY clause; the footer puts 总次数
// beside the summed count and money columns.
QList<GridColumn> summaryColumns()
{
    return {
        GridColumn(QStringLiteral("sertype"), QStringLiteral("服务|类型"))
            .sortable(QStringLiteral(" order by sertypename ASC"), QStringLiteral(" order by sertypename DESC")),
        GridColumn(QStringLiteral("sername"), QStringLiteral("服务|名称"))
            .withFooterText(QStringLiteral("总次数"))
            .sortable(QStringLiteral(" order by servername ASC"), QStringLiteral(" order by servername DESC")),
        GridColumn(QStringLiteral("sernumber"), QStringLiteral("服务|次数")).withFooterSum(),
        GridColumn(QStringLiteral("sermoney"), QStringLiteral("服务|金额")).asMoney().withFooterSum(),
    };
}

// The footer shows 记录数 under the number column and the row count under the name column, and sums
// quantity and amount.
QList<GridColumn> incomeColumns()
{
    return {
        GridColumn(QStringLiteral("服务编号"), QStringLiteral("服务|编号")).withFooterText(QStringLiteral("记录数")),
        GridColumn(QStringLiteral("服务名称"), QStringLiteral("服务|名称")).withFooterCount(),
        GridColumn(QStringLiteral("数量"), QStringLiteral("数量")).withFooterSum(),
        GridColumn(QStringLiteral("服务金额"), QStringLiteral("服务金额"))
            .asMoney()
            .withFooterSum()
            .sortable(QStringLiteral("order by b.Servermoney  ASC"), QStringLiteral("order by b.Servermoney DESC")),
        GridColumn(QStringLiteral("顾客姓名"), QStringLiteral("顾客姓名")),
        GridColumn(QStringLiteral("消费日期"), QStringLiteral("消费日期"))
            .sortable(QStringLiteral("order by a.consumedate ASC"), QStringLiteral("order by a.consumedate DESC")),
        GridColumn(QStringLiteral("支付方式"), QStringLiteral("支付方式")),
    };
}

} // namespace

// --- both windows ------------------------------------------------------------------------------

ServiceAnalysisWindow::ServiceAnalysisWindow(AppContext &context, const QString &caption,
                                             const QList<GridColumn> &columns, QWidget *parent)
    : ReportWindow(context, caption, parent)
    , m_from(createDateEdit(QStringLiteral("datepickb")))
    , m_to(createDateEdit(QStringLiteral("datepickE")))
    , m_grid(createGrid(QStringLiteral("DBGridEh1"), columns))
{
    resize(720, 480);
}

void ServiceAnalysisWindow::onActivated()
{
    // The default range is the week up to today: with the end on today, the start is seven days
    // earlier, so eight calendar days are covered inclusively.
    m_to->setDate(today());
    m_from->setDate(today().addDays(-7));
}

bool ServiceAnalysisWindow::datesInOrder()
{
    // Equal dates pass this check; only a start strictly after the end shows ReversedDates.
    if (m_from->date() > m_to->date()) {
        context().prompter().inform(ReversedDates);
        return false;
    }
    return true;
}

void ServiceAnalysisWindow::run(const ReportQuery &statement, const DateRange &range)
{
    // The statement, range and shop text are stored before the statement runs, so the print header
    // and export titles always describe the last run, even one that failed.
    m_lastQuery = statement;
    m_condition = range;
    m_conditionShopText = chosenShopText();
    runQuery(*m_grid, statement);
}

// Both subclasses print under the same centred title, 服务收入分析报表, and a condition line built from
// the stored range and shop text.
GridPrintSettings ServiceAnalysisWindow::printSettings() const
{
    GridPrintSettings settings;
    settings.clear();
    settings.headerFontFamily = QStringLiteral("宋体");
    settings.headerFontSize = 10;
    settings.linesBeforeGrid = {QStringLiteral("查询条件: ") + m_condition.from + QStringLiteral(" 到： ") + m_condition.to
                                + m_conditionShopText};
    settings.centreText = {QStringLiteral("服务收入分析报表")};
    return settings;
}

void ServiceAnalysisWindow::print()
{
    previewGrid(*m_grid, printSettings());
}

// --- 服务分类汇总 -------------------------------------------------------------------------------

Tfmcount_ser::Tfmcount_ser(AppContext &context, QWidget *parent)
    : ServiceAnalysisWindow(context, QStringLiteral("服务分类汇总"), summaryColumns(), parent)
    , m_byCard(new QCheckBox(QStringLiteral("会员卡号："), this))
    , m_card(new QLineEdit(this))
    , m_pickMember(new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("选择会员"), this))
{
    m_byCard->setObjectName(QStringLiteral("CheckBox1"));
    m_card->setObjectName(QStringLiteral("mbcardid"));
    // The card number field accepts at most 10 characters.
    m_card->setMaxLength(10);
    m_pickMember->setObjectName(QStringLiteral("mbcardidpick"));
    // The action appears as a button inside the line edit at its trailing end, and triggering it
    // opens the member picker.
    m_card->addAction(m_pickMember, QLineEdit::TrailingPosition);

    QPushButton *run = createButton(QStringLiteral("查存"), QStringLiteral("bntquery"));
    QPushButton *print = createButton(QStringLiteral("打印"), QStringLiteral("bntprint"));
    QPushButton *close = createButton(QStringLiteral("关闭"), QStringLiteral("bntclose"));

    // Fields in order: both dates, a gap, the checkbox and the card field, another gap, then the
    // shop filter.
    QGroupBox *conditions = createConditionRow(
        QStringLiteral("查询条件"),
        {{QStringLiteral("从："), m_from},
         {QStringLiteral("到："), m_to},
         {},
         {QString(), m_byCard},
         {QString(), m_card},
         {},
         {QString(), createShopFilter()}},
        {run, print, close});
    layOut(QStringLiteral("服务收入分类汇总"), conditions, m_grid);

    connect(m_pickMember, &QAction::triggered, this, &Tfmcount_ser::pickMember);
    connect(run, &QPushButton::clicked, this, &Tfmcount_ser::query);
    connect(print, &QPushButton::clicked, this, &ServiceAnalysisWindow::print);
    connect(close, &QPushButton::clicked, this, &ReportWindow::closeWindow);
}

void Tfmcount_ser::query()
{
    if (!datesInOrder())
        return;
    const DateRange range = rangeOf(*m_from, *m_to);
    // The card filter applies only when the box is checked, and then the trimmed text is passed as
    // it is. A checked box with an empty field passes an empty string, not nullopt.
    const std::optional<QString> card = m_byCard->isChecked() ? std::optional(m_card->text().trimmed()) : std::nullopt;
    run(serviceSummary(range, card, chosenShop()), range);
}

void Tfmcount_ser::pickMember()
{
    // When the picker returns nothing, the card field keeps its text.
    if (const std::optional<members::PickedMember> picked = members::Tfmbinfo_mb::pick(context(), this))
        m_card->setText(picked->cardNumber);
}

// --- 服务收入分析 -------------------------------------------------------------------------------

Tfm_analyzeser::Tfm_analyzeser(AppContext &context, QWidget *parent)
    : ServiceAnalysisWindow(context, QStringLiteral("服务收入分析"), incomeColumns(), parent)
{
    QPushButton *run = createButton(QStringLiteral("查存"), QStringLiteral("bntquery"));
    QPushButton *print = createButton(QStringLiteral("打印"), QStringLiteral("bntprint"));
    QPushButton *excel = createButton(QStringLiteral("Excel"), QStringLiteral("bntexcel"));
    QPushButton *close = createButton(QStringLiteral("关闭"), QStringLiteral("bntclose"));

    // This window has no card filter: just the dates, a gap and the shop filter, plus an extra
    // Excel button.
    QGroupBox *conditions = createConditionRow(QStringLiteral("查询条件"),
                                               {{QStringLiteral("从："), m_from},
                                                {QStringLiteral("到："), m_to},
                                                {},
                                                {QString(), createShopFilter()}},
                                               {run, print, excel, close});
    // An empty panel title means this window gets no title label above the conditions.
    layOut(QString(), conditions, m_grid);

    connect(run, &QPushButton::clicked, this, &Tfm_analyzeser::query);
    connect(print, &QPushButton::clicked, this, &ServiceAnalysisWindow::print);
    connect(excel, &QPushButton::clicked, this, &Tfm_analyzeser::exportToSpreadsheet);
    connect(close, &QPushButton::clicked, this, &ReportWindow::closeWindow);
}

void Tfm_analyzeser::query()
{
    if (!datesInOrder())
        return;
    const DateRange range = rangeOf(*m_from, *m_to);
    run(serviceIncome(range, chosenShop()), range);
}

// The export uses its own title, 服务收入分析表, which differs from the printed 服务收入分析报表, and a condition
// line built from the stored dates and shop text.
QStringList Tfm_analyzeser::exportTitles() const
{
    return {QStringLiteral("服务收入分析表"),
            QStringLiteral("分析日期 从：") + conditionDates().from + QStringLiteral(" 到 ") + conditionDates().to
                + m_conditionShopText};
}

void Tfm_analyzeser::exportToSpreadsheet()
{
    // Without a result the export does nothing and shows no message.
    if (!m_grid->hasResult())
        return;
    const QStringList titles = exportTitles();
    ExportGridToExcel(context(), titles, int(titles.size()), *m_grid);
}

} // namespace kirn::reports
