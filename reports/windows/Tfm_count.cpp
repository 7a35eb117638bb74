/*
 * Builds the business statistics window: a date range and shop filter, a grid of income,
 * expenditure and total figure labels, a grid of payment types and a turnover chart. compute
 * checks the dates, runs BusinessStatistics under a busy cursor and, only when both the figures
 * and the per-period turnover come back, stores figures, range, shop and shop text together, feeds
 * the chart and fills the labels. The labels are found again through m_values by object name, so
 * the names in showFigures must be the ones figureLabel registered. print needs a prior compute;
 * the preview paints through renderStatement, which builds a StatisticsStatement from the stored
 * state.
 */
#include "windows/Tfm_count.h"

#include "app/AppContext.h"
#include "text/Money.h"
#include "ui/DataGrid.h"
#include "windows/BusyCursor.h"
#include "windows/StatisticsStatement.h"
#include "printing/ShopReceiptTexts.h"
#include "windows/TurnoverChart.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kirn::reports {
namespace {

const QString ReversedDates = QStringLiteral("统计开始日期不能大于结束日期");
const QString ComputeFirst = QStringLiteral("请先统计后，再打印");

// A caption paired with the object name under which figureLabel registers its value label and
// showFigures finds it again.
struct Figure
{
    const char *caption;
    const char *objectName;
};

// Nine income lines, laid out in rows 1 to 9 of columns 0 and 1.
const Figure IncomeFigures[] = {
    {"总营业额金额：", "all"},      {"现金消费金额：", "cash"},   {"刷卡消费金额：", "member"},
    {"银联消费金额：", "yinlian"},  {"消费券消费额：", "ticket"}, {"服务消费金额：", "server"},
    {"产品消费金额：", "goods"},    {"卡充值现金额：", "cardin"}, {"卡销售现金额：", "sailcard"},
};

// Only the first of these captions gets a figure label; the rest stand beside empty labels.
const char *const ExpenditureCaptions[] = {
    "产品进货金额：", "员工工资金额：", "税 费  规 费：", "工 具  费 用：",
    "消耗品  金额：", "水电费  金额：", "其他费用金额：",
};

const Figure TotalFigures[] = {
    {"支 出合 计：", "outall"}, {"会员卡余额：", "cardremain"}, {" 利     润：", "benefit"},
};

// The order here is the column order of payTypeColumns and of the items showFigures appends: name,
// bills, top-ups, card sales, total.
const char *const PayTypeFields[] = {"paytype", "bills", "topups", "cardsales", "total"};

QList<GridColumn> payTypeColumns()
{
    const QString money = QStringLiteral("￥#,##0.00");
    return {
        GridColumn(QStringLiteral("paytype"), QStringLiteral("支付方式")),
        GridColumn(QStringLiteral("bills"), QStringLiteral("消费金额")).withFormat(money),
        GridColumn(QStringLiteral("topups"), QStringLiteral("卡充值金额")).withFormat(money),
        GridColumn(QStringLiteral("cardsales"), QStringLiteral("卡销售金额")).withFormat(money),
        GridColumn(QStringLiteral("total"), QStringLiteral("合计")).withFormat(money),
    };
}


} // namespace

Tfm_count::Tfm_count(AppContext &context, QWidget *parent)
    : ReportWindow(context, QStringLiteral("营业统计分析"), parent)
    , m_from(createDateEdit(QStringLiteral("dateb")))
    , m_to(createDateEdit(QStringLiteral("datee")))
    , m_chart(new TurnoverChart(this))
    , m_payTypes(createGrid(QStringLiteral("DBGridpaytype"), payTypeColumns()))
    , m_payTypeRows(new QStandardItemModel(0, int(std::size(PayTypeFields)), this))
{
    // The model's horizontal headers carry the same field names the grid's columns are declared
    // with.
    for (int c = 0; c < int(std::size(PayTypeFields)); ++c)
        m_payTypeRows->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(PayTypeFields[c]));
    m_payTypes->setRowsShownHint(4);
    auto *title = new QLabel(QStringLiteral("营业额统计分析"), this);
    title->setObjectName(QStringLiteral("lbtitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    title->setFont(titleFont);

    QPushButton *run = createButton(QStringLiteral("统计"), QStringLiteral("bntcount"));
    QPushButton *print = createButton(QStringLiteral("打印"), QStringLiteral("bntprint"));
    QPushButton *close = createButton(QStringLiteral("关闭"), QStringLiteral("bntclose"));
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("统计时间 从："), this));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("到："), this));
    dates->addWidget(m_to);
    dates->addSpacing(12);
    dates->addWidget(createShopFilter());
    dates->addSpacing(12);
    for (QPushButton *b : {run, print, close})
        dates->addWidget(b);
    dates->addStretch();
    auto *note = new QLabel(QStringLiteral("注：为保证统计数据打印准确，请先统计后，再打印"), this);
    note->setObjectName(QStringLiteral("lbnote"));
    note->setStyleSheet(QStringLiteral("color: red"));

    auto *group = new QGroupBox(QStringLiteral("收支情况"), this);
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(18);
    const QString headings[] = {QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("合计")};
    // Each heading spans a caption column and its value column: heading c sits at column 2c, so
    // "支出" covers columns 2 and 3.
    for (int c = 0; c < 3; ++c) {
        auto *heading = new QLabel(headings[c], group);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, 2 * c, 1, 2);
    }
    int row = 1;
    for (const Figure &f : IncomeFigures) {
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), group), row, 0);
        grid->addWidget(figureLabel(QString::fromUtf8(f.objectName)), row++, 1);
    }
    // Each of the three column pairs restarts at row 1 so the columns line up under their
    // headings.
    row = 1;
    for (const char *caption : ExpenditureCaptions) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), group), row, 2);
        // The goods bought in are the one expense the program records; the others stay empty.
        grid->addWidget(row == 1 ? figureLabel(QStringLiteral("goodsin")) : new QLabel(group), row, 3);
        ++row;
    }
    row = 1;
    for (const Figure &f : TotalFigures) {
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption), group), row, 4);
        grid->addWidget(figureLabel(QString::fromUtf8(f.objectName)), row++, 5);
    }
    // Only the value columns stretch, so the captions keep their natural width.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);

    auto *byPayType = new QGroupBox(QStringLiteral("按支付方式"), this);
    auto *byPayTypeLayout = new QVBoxLayout(byPayType);
    byPayTypeLayout->addWidget(m_payTypes);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(dates);
    layout->addWidget(note);
    layout->addWidget(group);
    layout->addWidget(byPayType);
    // The chart takes the stretch factor, so spare height goes to it.
    layout->addWidget(m_chart, 1);
    resize(760, 760);

    connect(run, &QPushButton::clicked, this, &Tfm_count::compute);
    connect(print, &QPushButton::clicked, this, &Tfm_count::print);
    connect(close, &QPushButton::clicked, this, &ReportWindow::closeWindow);
}

Tfm_count::~Tfm_count() = default;

// Registers the label under its object name; a repeated name would replace the earlier entry, and
// a name never registered makes m_values.value return null in showFigures.
QLabel *Tfm_count::figureLabel(const QString &objectName)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    m_values.insert(objectName, label);
    return label;
}

// Each activation resets both dates to today; the figures of the last computation stay shown.
void Tfm_count::onActivated()
{
    m_from->setDate(today());
    m_to->setDate(today());
}

void Tfm_count::compute()
{
    // Equal dates pass, giving a one-day range.
    if (m_to->date() < m_from->date()) {
        context().prompter().inform(ReversedDates);
        return;
    }
    const DateRange range = rangeOf(*m_from, *m_to);
    const QString shop = chosenShop();
    const BusinessStatistics statistics(context().database(), shop);
    QString error;
    std::optional<BusinessFigures> figures;
    std::optional<QList<PeriodTurnover>> periods;
    {
        // The busy cursor lives only in this block, so it is gone before any error message is
        // shown.
        BusyCursor busy;
        figures = statistics.compute(range, &error);
        // The turnover is asked only when the figures succeeded, so `error` holds the message of
        // whichever query failed first.
        if (figures)
            periods = statistics.turnoverPerPeriod(range, &error);
    }
    // On failure the stored state is left as it was, so the window and print keep the last good
    // computation.
    if (!figures || !periods) {
        context().prompter().error(error);
        return;
    }
    // Figures, range, shop and shop text are stored together so a later print describes this
    // computation even if the date edits or shop filter changed since.
    m_figures = figures;
    m_range = range;
    m_shop = shop;
    m_shopText = chosenShopText();
    m_chart->setPeriods(*periods, BusinessStatistics::periodFor(range));
    showFigures();
}

// Requires m_figures to hold a value; only compute calls it, after storing one.
void Tfm_count::showFigures()
{
    const BusinessFigures &f = *m_figures;
    // Thirteen names, one per label created in the constructor: nine income, goodsin and the three
    // totals.
    const std::pair<const char *, Money> shown[] = {
        {"all", f.turnover},      {"cash", f.cash},       {"member", f.cardPayments}, {"yinlian", f.bankCard},
        {"ticket", f.coupons},    {"server", f.services}, {"goods", f.goods},         {"cardin", f.topUps},
        {"sailcard", f.cardSales}, {"cardremain", f.cardBalances}, {"benefit", f.profit()},
        {"goodsin", f.goodsPurchases}, {"outall", f.expenditure},
    };
    for (const auto &[name, value] : shown)
        m_values.value(QString::fromUtf8(name))->setText(figureText(value));
    // The style sheet is cleared for a non-negative profit, so red from an earlier loss does not
    // stay.
    m_values.value(QStringLiteral("benefit"))->setStyleSheet(f.profit().isNegative() ? QStringLiteral("color: red") : QString());

    // The grid is detached while the model is emptied and refilled, and attached again afterwards.
    m_payTypes->setSourceModel(nullptr);
    m_payTypeRows->removeRows(0, m_payTypeRows->rowCount());
    for (const PayTypeFigures &t : f.byPayType) {
        QList<QStandardItem *> row;
        row << new QStandardItem(payTypeRowName(t));
        // The amounts go into the model as numbers in yuan rather than as formatted text.
        for (const Money value : {t.bills, t.topUps, t.cardSales, t.total()}) {
            auto *item = new QStandardItem;
            item->setData(value.toYuan(), Qt::DisplayRole);
            row << item;
        }
        m_payTypeRows->appendRow(row);
    }
    m_payTypes->setSourceModel(m_payTypeRows);
}

bool Tfm_count::renderStatement(QPagedPaintDevice &device) const
{
    if (!m_figures)
        return false;
    // One shop's statement is headed by that shop's name, the chain's by the parameter row's.
    const QString heading = m_shop.isEmpty()
        ? context().parameters().shopName
        : printing::shopTextsOf(context().database(), context().parameters(), m_shop).name;
    // The chart's periods and period were set by the same compute as m_figures, so statement and
    // chart agree.
    const StatisticsStatement statement(heading, m_range, m_shopText, *m_figures, m_chart->periods(),
                                        m_chart->period(), context().clock().now());
    return statement.render(device);
}

void Tfm_count::print()
{
    // Without a computation there is nothing to print, so the user is told to compute first.
    if (!m_figures) {
        context().prompter().inform(ComputeFirst);
        return;
    }
    // High resolution, portrait, with 15 mm margins on every side.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The preview asks for painting whenever it redraws, and each request paints the statement
    // afresh; render's result is not used here.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { renderStatement(*target); });
    dialog.exec();
}

} // namespace kirn::reports
