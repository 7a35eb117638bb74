/*
 * Shows the bill list in a read-only, single-row grid and keeps one bill id, m_current, as the
 * window's current bill. Every list change goes through show(). It stores the statement for later
 * refreshes, runs it, and selects either the kept bill or the last row, staying quiet so the
 * grid's row signals are not taken as the cashier's choice. rowChanged() and both filter groups
 * ask the leave check first and announce the result through currentBillChanged. Clicking "业务筛选" or
 * "过滤：" clears the other group's choice.
 */
#include "pos/BillListPanel.h"

#include "app/AppContext.h"
#include "ui/DataGrid.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kirn::frontdesk {
namespace {

const QString OpenFailed = QStringLiteral("数据打开出错!");

// Footer: a label under the name, the row count under the manual number, a label under the time
// and the sum under the amount. ConsumeID is selected but not shown as a column; idOfRow reads it
// from the result.
QList<GridColumn> billColumns()
{
    return {
        GridColumn(QStringLiteral("ConsumeName"), QStringLiteral("顾客姓名")).withFooterText(QStringLiteral("业务数：")),
        GridColumn(QStringLiteral("ConsumeManID"), QStringLiteral("消费|手工单号")).withFooterCount(),
        GridColumn(QStringLiteral("ConsumeBeginTime"), QStringLiteral("消费|时间")).withFooterText(QStringLiteral("小计：")),
        GridColumn(QStringLiteral("ConsumeMoney"), QStringLiteral("消费|金额"))
            .asMoney().withFooterSum(),
        GridColumn(QStringLiteral("PayState"), QStringLiteral("付款")),
    };
}

// A radio group in a titled box; the buttons' ids are their positions.
QButtonGroup *radioGroup(const QString &name, const QString &title, const QStringList &items, QWidget *parent,
                         QGroupBox **box)
{
    *box = new QGroupBox(title, parent);
    (*box)->setObjectName(name);
    auto *layout = new QHBoxLayout(*box);
    auto *group = new QButtonGroup(*box);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], *box);
        // Ids follow the item order. For the today filter they match BillFilter (全部 = All = 0 … 散客
        // = WalkIns = 4), which applyTodayFilter casts back.
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

// Unchecks every button of an exclusive group.
void clearChoice(QButtonGroup *group)
{
    // m_dayFilter stays null at the front desk.
    if (!group)
        return;
    // An exclusive group keeps its checked button checked, so exclusivity is lifted while
    // unchecking and then restored, leaving no button checked.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

BillListPanel::BillListPanel(AppContext &context, PosMode mode, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_mode(mode)
{
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setColumns(billColumns());
    m_grid->setReadOnly(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setPrompter(&m_context.prompter());
    // The current bill's row: aqua with black text.
    QPalette current = m_grid->palette();
    // Both colour groups are set so the row stays aqua when the grid loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        current.setColor(group, QPalette::Highlight, QColor(Qt::cyan));
        current.setColor(group, QPalette::HighlightedText, QColor(Qt::black));
    }
    m_grid->setPalette(current);

    QGroupBox *todayBox = nullptr;
    m_todayFilter = radioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("业务筛选"),
                               {QStringLiteral("全部"), QStringLiteral("已结"), QStringLiteral("未结"),
                                QStringLiteral("会员"), QStringLiteral("散客")},
                               this, &todayBox);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only bill modification gets the day filter. The today filter box is added in both modes, but
    // in bill modification none of its buttons starts checked.
    if (m_mode == PosMode::Modification)
        layout->addWidget(buildDayFilter());
    else
        // Bill modification starts with every bill; its own filter shows that.
        m_todayFilter->button(int(BillFilter::All))->setChecked(true);
    layout->addWidget(m_grid, 1);
    layout->addWidget(todayBox);

    // m_quiet starts true, so row changes before the first show() are ignored.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &BillListPanel::rowChanged);
    // Choosing a today filter clears the day filter's choice, so only one group shows a choice.
    connect(m_todayFilter, &QButtonGroup::idClicked, this, [this](int id) {
        clearChoice(m_dayFilter);
        applyTodayFilter(id);
    });
}

// "过滤：" of bill modification: every bill, or those of the day chosen.
QWidget *BillListPanel::buildDayFilter()
{
    QGroupBox *box = nullptr;
    m_dayFilter = radioGroup(QStringLiteral("RadioGroup2"), QStringLiteral("过滤："),
                             {QStringLiteral("全部"), QStringLiteral("按日期")}, this, &box);
    // Starts on "全部" (id 0); id 1 is "按日期".
    m_dayFilter->button(0)->setChecked(true);
    m_day = new QDateEdit(box);
    m_day->setObjectName(QStringLiteral("DateEdit1"));
    m_day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_day->setCalendarPopup(true);
    m_day->setDate(m_context.clock().today());
    box->layout()->addWidget(m_day);
    connect(m_dayFilter, &QButtonGroup::idClicked, this, [this] {
        clearChoice(m_todayFilter);
        applyDayFilter();
    });
    // A new date reloads only while "按日期" is chosen.
    connect(m_day, &QDateEdit::dateChanged, this, [this] {
        if (m_dayFilter->checkedId() == 1)
            applyDayFilter();
    });
    return box;
}

void BillListPanel::open()
{
    show(m_mode == PosMode::FrontDesk ? todaysBills(BillFilter::All, m_context.clock().todayText()) : everyBill(),
         QString());
}

void BillListPanel::resetDay()
{
    if (m_day)
        m_day->setDate(m_context.clock().today());
}

void BillListPanel::applyTodayFilter(int filter)
{
    // A refused leave check leaves both the list and the current bill as they were.
    if (m_mayLeave && !m_mayLeave())
        return;
    show(todaysBills(static_cast<BillFilter>(filter), m_context.clock().todayText()), m_current);
    // Sent even when the id did not change, since the list around it did.
    emit currentBillChanged(m_current);
}

void BillListPanel::applyDayFilter()
{
    if (m_mayLeave && !m_mayLeave())
        return;
    show(m_dayFilter->checkedId() == 1 ? billsOfDay(m_day->date()) : everyBill(), m_current);
    emit currentBillChanged(m_current);
}

bool BillListPanel::refresh(const QString &id)
{
    return show(m_query, id);
}

void BillListPanel::showNewBill(const QString &id)
{
    // show() is false both when the bill is not listed and when the statement fails; in bill
    // modification either case ends here.
    if (show(m_query, id) || m_mode != PosMode::FrontDesk)
        return;
    // The filter hides the new bill: all of today's bills.
    clearChoice(m_todayFilter);
    // setChecked does not emit idClicked, so checking 全部 here runs no extra reload.
    m_todayFilter->button(int(BillFilter::All))->setChecked(true);
    show(todaysBills(BillFilter::All, m_context.clock().todayText()), id);
}

// Runs the statement and keeps `keepId` current when it is listed (true); otherwise the newest
// bill, the one the cashier most likely works on, becomes current.
bool BillListPanel::show(const BillListQuery &query, const QString &keepId)
{
    m_query = query;
    QString error;
    // Quiet from here so the grid's reset and the selection below do not reach rowChanged.
    // selectQuietly or the failure branch clears the flag.
    m_quiet = true;
    if (!m_grid->showQuery(m_context.database(), query.sql, query.values, &error)) {
        m_quiet = false;
        m_current.clear();
        m_context.prompter().error(OpenFailed + QLatin1Char('\n') + error);
        return false;
    }
    // All rows are fetched so that rowOf and the last-row choice see the whole result.
    m_grid->fetchAll();
    // Example: with 5 rows, a keepId listed in row 2 keeps row 2 and returns true. An empty or
    // unlisted id gives row 4, the highest ConsumeID, since the statement orders by it. An empty
    // result gives -1 and an empty current id.
    int row = keepId.isEmpty() ? -1 : rowOf(keepId);
    const bool listed = row >= 0;
    if (!listed)
        row = m_grid->rowCountOfResult() - 1;
    selectQuietly(row);
    m_current = idOfRow(row);
    return listed;
}

void BillListPanel::rowChanged()
{
    // Row moves made by show() or selectQuietly are not the cashier's.
    if (m_quiet)
        return;
    const QString id = idOfRow(m_grid->currentRow());
    if (id == m_current)
        return;
    // The bill being left keeps the list when it may not be left.
    if (m_mayLeave && !m_mayLeave()) {
        selectQuietly(rowOf(m_current));
        return;
    }
    m_current = id;
    emit currentBillChanged(id);
}

void BillListPanel::selectQuietly(int row)
{
    m_quiet = true;
    m_grid->setCurrentRow(row);
    m_quiet = false;
}

QString BillListPanel::currentBillId() const
{
    return m_current;
}

QString BillListPanel::idOfRow(int row) const
{
    return row < 0 ? QString() : m_grid->value(row, QStringLiteral("ConsumeID")).toString();
}

int BillListPanel::rowOf(const QString &id) const
{
    const int rows = m_grid->rowCountOfResult(true);
    for (int row = 0; row < rows; ++row)
        if (idOfRow(row) == id)
            return row;
    return -1;
}

} // namespace kirn::frontdesk
