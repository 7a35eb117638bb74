#include "pos/PosWindow.h"

#include "Tfmbinfo_mb.h"
#include "app/AppContext.h"
#include "bill/Bill.h"
#include "cardlayer/CardLayer.h"
#include "checkout/Checkout.h"
#include "checkout/Tfm_sk.h"
#include "mainwindow/TFmMain.h"
#include "member/MemberRepository.h"
#include "modification/BillReopening.h"
#include "modification/Tfmconedt.h"
#include "picker/Tfmbf_ser.h"
#include "pos/BillLinesModel.h"
#include "pos/MemberPanel.h"
#include "receipt/FrontDeskReceipt.h"
#include "GridEditors.h"
#include "ui/DataGrid.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kirn::frontdesk {
namespace {

const QString OpenFailed = QStringLiteral("数据打开出错!");
const QString NoMemberForBill = QStringLiteral("没有此会员!\r\n或者是该会员卡已经挂失！不能使用！");
const QString NoMemberForLookup = QStringLiteral("没有此卡号的会员！\r\n或者是该会员卡已经挂失！不能使用！");
const QString LowBalance = QStringLiteral("你卡余额已不多，请及时充值！");
const QString NotPayable = QStringLiteral("不可收银！操作有误");
const QString NoPayType = QStringLiteral("支付方式不能为空!");
const QString QueryFailed = QStringLiteral("数据库查询出错！\n");
const QString RefreshFailed = QStringLiteral("数据更新出错！\n");

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QList<GridColumn> billColumns()
{
    return {
        GridColumn(QStringLiteral("ConsumeName"), QStringLiteral("顾客姓名")).withFooterText(QStringLiteral("业务数：")),
        GridColumn(QStringLiteral("ConsumeManID"), QStringLiteral("消费|手工单号")).withFooterCount(),
        GridColumn(QStringLiteral("ConsumeBeginTime"), QStringLiteral("消费|时间")).withFooterText(QStringLiteral("小计：")),
        GridColumn(QStringLiteral("ConsumeMoney"), QStringLiteral("消费|金额"))
            .withFormat(QStringLiteral("#,##0.00")).withFooterSum(),
        GridColumn(QStringLiteral("PayState"), QStringLiteral("付款")),
    };
}

QList<GridColumn> lineColumns()
{
    return {
        GridColumn(QStringLiteral("ServerID"), QStringLiteral("服务|编号")).withReadOnly(),
        GridColumn(QStringLiteral("ServerName"), QStringLiteral("服务|名称")).withReadOnly()
            .withFooterText(QStringLiteral("总价：")),
        GridColumn(QStringLiteral("ServerPrice"), QStringLiteral("服务|标价"))
            .withFormat(QStringLiteral("￥###.##")).withFooterSum(QStringLiteral("￥###.##")),
        GridColumn(QStringLiteral("ServerNumber"), QStringLiteral("服务|数量")),
        GridColumn(QStringLiteral("discount"), QStringLiteral("服务|折扣")).withFormat(QStringLiteral("###%")),
        GridColumn(QStringLiteral("ServerSailPrcie"), QStringLiteral("服务|售价"))
            .withFormat(QStringLiteral("￥####,###.##")).withFooterSum(QStringLiteral("￥###.##")),
        GridColumn(QStringLiteral("Servermoney"), QStringLiteral("服务金额")).withReadOnly()
            .withFormat(QStringLiteral("￥####,###.##")).withFooterSum(QStringLiteral("￥####,###.##")),
    };
}

// Unchecks every button of an exclusive group.
void clearChoice(QButtonGroup *group)
{
    if (!group)
        return;
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

PosWindow::PosWindow(AppContext &context, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_mode(mode)
{
    const bool frontDesk = mode == Mode::FrontDesk;
    setObjectName(frontDesk ? QStringLiteral("Tfmpos_tem") : QStringLiteral("Tfmpos_temedit"));
    setWindowTitle(frontDesk ? QStringLiteral("前台POS") : QStringLiteral("单据修改界面"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    m_memberPanel = new MemberPanel(context, frontDesk, this);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_memberPanel);
    rightLayout->addWidget(buildBillPanel());
    rightLayout->addWidget(buildServicePage(), 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(buildBillList());
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildTopBar());
    layout->addWidget(split, 1);
    resize(1000, 680);

    connectControls();
    openDataSets();
}

PosWindow::~PosWindow()
{
    // The line grid's model shows the bill; it must let go of it first.
    if (m_lines)
        m_lines->setBill(nullptr);
}

// --- building --------------------------------------------------------------------------------

QWidget *PosWindow::buildTopBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_mode == Mode::FrontDesk) {
        m_newWalkIn = button(QStringLiteral("SpeedButton10"), QStringLiteral("1散客开单&S"), bar);
        m_newMember = button(QStringLiteral("SpeedButton3"), QStringLiteral("2会员开单&H"), bar);
        m_modify = button(QStringLiteral("spedit"), QStringLiteral("进入修改单据&X"), bar);
        layout->addWidget(m_newWalkIn);
        layout->addWidget(m_newMember);
        layout->addWidget(m_modify);
    } else {
        m_modify = button(QStringLiteral("spedit"), QStringLiteral("单击单据&X"), bar);
        QPalette red = m_modify->palette();
        red.setColor(QPalette::ButtonText, Qt::red);
        m_modify->setPalette(red);
        layout->addWidget(m_modify);
        auto *hint = new QLabel(QStringLiteral("对于已经结帐的单据单击【修改单据】按钮即可以添加、取消服务\n"
                                               "确定修改完毕后按【保存单据】"),
                                bar);
        layout->addWidget(hint);
        auto *filter = new QGroupBox(QStringLiteral("过滤："), bar);
        filter->setObjectName(QStringLiteral("RadioGroup2"));
        auto *filterLayout = new QHBoxLayout(filter);
        m_dayFilter = new QButtonGroup(filter);
        const QStringList items{QStringLiteral("全部"), QStringLiteral("按日期")};
        for (int i = 0; i < items.size(); ++i) {
            auto *radio = new QRadioButton(items[i], filter);
            m_dayFilter->addButton(radio, i);
            filterLayout->addWidget(radio);
        }
        m_dayFilter->button(0)->setChecked(true);
        m_date = new QDateEdit(filter);
        m_date->setObjectName(QStringLiteral("DateEdit1"));
        m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_date->setCalendarPopup(true);
        m_date->setDate(m_context.clock().today());
        filterLayout->addWidget(m_date);
        layout->addWidget(filter);
    }
    m_close = button(QStringLiteral("SpeedButton8"), QStringLiteral("关闭&C"), bar);
    layout->addStretch();
    layout->addWidget(m_close);
    return bar;
}

QWidget *PosWindow::buildBillList()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bills = new DataGrid(box);
    m_bills->setObjectName(QStringLiteral("DBGridEh1"));
    m_bills->setColumns(billColumns());
    m_bills->setReadOnly(true);
    m_bills->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_bills->setSelectionMode(QAbstractItemView::SingleSelection);
    m_bills->setPrompter(&m_context.prompter());
    // The current bill's row: aqua with black text.
    QPalette current = m_bills->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        current.setColor(group, QPalette::Highlight, QColor(Qt::cyan));
        current.setColor(group, QPalette::HighlightedText, QColor(Qt::black));
    }
    m_bills->setPalette(current);
    layout->addWidget(m_bills, 1);

    auto *filter = new QGroupBox(QStringLiteral("业务筛选"), box);
    filter->setObjectName(QStringLiteral("RadioGroup1"));
    auto *filterLayout = new QHBoxLayout(filter);
    m_todayFilter = new QButtonGroup(filter);
    const QStringList items{QStringLiteral("全部"), QStringLiteral("已结"), QStringLiteral("未结"),
                            QStringLiteral("会员"), QStringLiteral("散客")};
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], filter);
        m_todayFilter->addButton(radio, i);
        filterLayout->addWidget(radio);
    }
    // Bill modification starts with every bill; its own filter shows that.
    if (m_mode == Mode::FrontDesk)
        m_todayFilter->button(0)->setChecked(true);
    layout->addWidget(filter);
    return box;
}

QWidget *PosWindow::buildBillPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("单据信息"), this);
    panel->setObjectName(QStringLiteral("GroupBox5"));
    m_consumeId = new QLineEdit(panel);
    m_consumeId->setObjectName(QStringLiteral("dbtextconsumeid"));
    m_consumeId->setReadOnly(true);
    m_consumeId->setFocusPolicy(Qt::NoFocus);
    m_manualNumber = new QLineEdit(panel);
    m_manualNumber->setObjectName(QStringLiteral("dbedtmanid"));
    m_manualNumber->setValidator(new GbkWidthValidator(10, m_manualNumber));
    m_manualNumber->setReadOnly(true);
    m_payType = new QComboBox(panel);
    m_payType->setObjectName(QStringLiteral("dbpaytype"));
    const bool frontDesk = m_mode == Mode::FrontDesk;
    m_pay = button(QStringLiteral("bntpay"), frontDesk ? QStringLiteral("收款(&Q)") : QStringLiteral("保存单据(&Q)"), panel);
    m_reprint = button(QStringLiteral("SPT_reprt"), QStringLiteral("重打小票(&P)"), panel);

    auto *layout = new QHBoxLayout(panel);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("电脑单号"), m_consumeId);
    form->addRow(QStringLiteral("手工单据"), m_manualNumber);
    form->addRow(QStringLiteral("支付方式："), m_payType);
    layout->addLayout(form, 1);
    layout->addWidget(m_pay);
    layout->addWidget(m_reprint);
    return panel;
}

QWidget *PosWindow::buildServicePage()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabSheet1"));
    const bool frontDesk = m_mode == Mode::FrontDesk;
    m_addLine = button(QStringLiteral("bntADDserver"), frontDesk ? QStringLiteral("添加服务&F") : QStringLiteral("添加服务"), page);
    m_deleteLine = button(QStringLiteral("bntDELserver"), frontDesk ? QStringLiteral("取消服务&X") : QStringLiteral("取消服务"), page);
    auto *hint = new QLabel(frontDesk ? QStringLiteral("※单击『添加服务』在弹出的服务信息对话框中选择要消费的服务，数量、折扣、售价直接修改，服务金额自动计算")
                                      : QStringLiteral("※单击『添加服务』在弹出的服务信息对话框中选择要消费的服务，数量[x]、折扣[0.xx]、售价[x.xx]直接修改，服务金额自动计算，特价折扣按1计算"),
                            page);
    hint->setWordWrap(true);
    m_lines = new BillLinesModel(this);
    m_lineGrid = new DataGrid(page);
    m_lineGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_lineGrid->setColumns(lineColumns());
    m_lineGrid->setSourceModel(m_lines);
    m_lineGrid->setReadOnly(false);
    m_lineGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_lineGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lineGrid->setPrompter(&m_context.prompter());
    m_lineGrid->setItemDelegateForColumn(2, new members::NumberDelegate(0, 9999999.99, 2, m_lineGrid));
    m_lineGrid->setItemDelegateForColumn(3, new members::NumberDelegate(0, 9999, 0, m_lineGrid));
    m_lineGrid->setItemDelegateForColumn(4, new DiscountDelegate(m_lineGrid));
    m_lineGrid->setItemDelegateForColumn(5, new members::NumberDelegate(0, 9999999.99, 2, m_lineGrid));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addLine);
    buttons->addWidget(m_deleteLine);
    buttons->addWidget(hint, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_lineGrid, 1);
    m_pages->addTab(page, QStringLiteral("服务消费 "));
    return m_pages;
}

void PosWindow::connectControls()
{
    if (m_newWalkIn)
        connect(m_newWalkIn, &QPushButton::clicked, this, &PosWindow::openWalkInBill);
    if (m_newMember)
        connect(m_newMember, &QPushButton::clicked, this, &PosWindow::openMemberBill);
    connect(m_modify, &QPushButton::clicked, this,
            m_mode == Mode::FrontDesk ? &PosWindow::enterModification : &PosWindow::reopenBill);
    connect(m_close, &QPushButton::clicked, this, &PosWindow::closeWindow);
    connect(m_bills->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &PosWindow::billRowChanged);
    connect(m_todayFilter, &QButtonGroup::idClicked, this, [this](int id) {
        clearChoice(m_dayFilter);
        applyTodayFilter(static_cast<BillFilter>(id));
    });
    if (m_dayFilter) {
        connect(m_dayFilter, &QButtonGroup::idClicked, this, [this] {
            clearChoice(m_todayFilter);
            applyModificationFilter();
        });
        connect(m_date, &QDateEdit::dateChanged, this, [this] {
            if (m_dayFilter->checkedId() == 1)
                applyModificationFilter();
        });
    }
    connect(m_memberPanel, &MemberPanel::lookupRequested, this, [this] { lookUpMember(true); });
    connect(m_memberPanel, &MemberPanel::pickRequested, this, &PosWindow::pickMember);
    connect(m_manualNumber, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text == text.toUpper())
            return;
        const int cursor = m_manualNumber->cursorPosition();
        m_manualNumber->setText(text.toUpper());
        m_manualNumber->setCursorPosition(cursor);
    });
    connect(m_manualNumber, &QLineEdit::editingFinished, this, &PosWindow::manualNumberEdited);
    connect(m_payType, &QComboBox::activated, this, &PosWindow::payTypeChosen);
    connect(m_pay, &QPushButton::clicked, this, &PosWindow::checkout);
    connect(m_reprint, &QPushButton::clicked, this, &PosWindow::reprint);
    connect(m_addLine, &QPushButton::clicked, this, &PosWindow::addLine);
    connect(m_deleteLine, &QPushButton::clicked, this, &PosWindow::deleteLine);
    connect(m_lines, &BillLinesModel::billChanged, this, &PosWindow::lineEdited);
    // A double-click on the list price lets the cashier change it.
    connect(m_lineGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || index.column() != m_lineGrid->columnOf(QStringLiteral("ServerPrice")))
            return;
        if (!m_bill || m_bill->isPaid())
            return;
        m_lines->setListPriceEditable(true);
        m_lineGrid->edit(index);
    });
    // Enter walks from the paper bill number to the payment type and on.
    EnterMovesFocus::install(this, {m_manualNumber, m_payType});
    setTabOrder(m_manualNumber, m_payType);
    setTabOrder(m_payType, m_addLine);
    connect(new ChildActivation(this), &ChildActivation::activated, this, &PosWindow::activate);
}

void PosWindow::openDataSets()
{
    QSqlQuery q(m_context.database());
    if (!q.exec(QStringLiteral("SELECT PayTypeName FROM PayType ORDER BY PayTypeID"))) {
        m_context.prompter().error(OpenFailed + QLatin1Char('\n') + q.lastError().text());
    } else {
        while (q.next())
            m_payType->addItem(q.value(0).toString());
    }
    m_payType->setCurrentIndex(-1);
    const BillListQuery first = m_mode == Mode::FrontDesk ? todaysBills(BillFilter::All, m_context.clock().todayText())
                                                         : everyBill();
    showBills(first, QString());
    m_ready = true;
    loadBill(listedBillId(m_bills->currentRow()));
}

void PosWindow::activate()
{
    m_pages->setCurrentIndex(0);
    if (m_date)
        m_date->setDate(m_context.clock().today());
    // The cashier's window fills the main window's work area when it first comes up.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !m_shownMaximized) {
        m_shownMaximized = true;
        sub->showMaximized();
    }
}

// --- the bill list ---------------------------------------------------------------------------

void PosWindow::applyTodayFilter(BillFilter filter)
{
    if (!writePendingLines())
        return;
    showBills(todaysBills(filter, m_context.clock().todayText()), m_bill ? m_bill->header().consumeId : QString());
    loadBill(listedBillId(m_bills->currentRow()));
}

void PosWindow::applyModificationFilter()
{
    if (!writePendingLines())
        return;
    const BillListQuery query = m_dayFilter->checkedId() == 1 ? billsOfDay(m_date->date()) : everyBill();
    showBills(query, m_bill ? m_bill->header().consumeId : QString());
    loadBill(listedBillId(m_bills->currentRow()));
}

bool PosWindow::showBills(const BillListQuery &query, const QString &keepId)
{
    m_listQuery = query;
    m_refreshing = true;
    QString error;
    if (!m_bills->showQuery(m_context.database(), query.sql, query.values, &error)) {
        m_refreshing = false;
        m_context.prompter().error(OpenFailed + QLatin1Char('\n') + error);
        return false;
    }
    m_bills->fetchAll();
    int row = keepId.isEmpty() ? -1 : rowOfBill(keepId);
    const bool listed = row >= 0;
    // Otherwise the newest bill: the one the cashier most likely works on.
    if (!listed)
        row = m_bills->rowCountOfResult() - 1;
    m_bills->setCurrentRow(row);
    m_refreshing = false;
    return listed;
}

// The list again, with the current bill's new figures; a bill the filter no longer lists gives
// way to the newest one listed.
bool PosWindow::refreshBills()
{
    const QString current = m_bill ? m_bill->header().consumeId : QString();
    if (showBills(m_listQuery, current) || current.isEmpty())
        return true;
    loadBill(listedBillId(m_bills->currentRow()));
    return false;
}

void PosWindow::billRowChanged()
{
    if (m_refreshing || !m_ready)
        return;
    const QString id = listedBillId(m_bills->currentRow());
    if (m_bill && id == m_bill->header().consumeId)
        return;
    if (!writePendingLines()) {
        // The lines of the bill being left could not be written: it stays current.
        m_refreshing = true;
        m_bills->setCurrentRow(rowOfBill(m_bill->header().consumeId));
        m_refreshing = false;
        return;
    }
    loadBill(id);
}

QString PosWindow::listedBillId(int row) const
{
    return row < 0 ? QString() : m_bills->value(row, QStringLiteral("ConsumeID")).toString();
}

int PosWindow::rowOfBill(const QString &id) const
{
    auto *grid = m_bills;
    const int rows = grid->rowCountOfResult(true);
    for (int row = 0; row < rows; ++row)
        if (listedBillId(row) == id)
            return row;
    return -1;
}

void PosWindow::loadBill(const QString &id)
{
    m_lines->setBill(nullptr);
    m_bill.reset();
    m_billMember.reset();
    m_memberPanel->cardBox()->clear();
    if (!id.isEmpty()) {
        if (std::optional<Bill> loaded = Bill::load(m_context, id))
            m_bill = std::make_unique<Bill>(std::move(*loaded));
    }
    if (m_bill) {
        const BillHeader &h = m_bill->header();
        if (h.isWalkIn()) {
            m_memberPanel->showMember(std::nullopt);
        } else if (!h.consumeName.isEmpty()) {
            // The member the bill was opened for, by card number: a namesake is someone else.
            QString error;
            m_billMember = MemberRepository(m_context.database())
                               .findByCard(h.memberCardNumber(), MemberRepository::Usable::Any, &error);
            if (!error.isEmpty())
                m_context.prompter().error(QueryFailed + error);
            if (m_billMember)
                m_bill->setMemberDiscounts(m_billMember->discounts);
            m_memberPanel->showMember(m_billMember);
        }
    }
    m_lines->setBill(m_bill.get());
    const BillHeader header = m_bill ? m_bill->header() : BillHeader();
    m_consumeId->setText(header.consumeId);
    m_manualNumber->setText(header.manualNumber);
    int payType = header.payTypeName.isEmpty() ? -1 : m_payType->findText(header.payTypeName);
    if (payType < 0 && !header.payTypeName.isEmpty()) {
        m_payType->addItem(header.payTypeName);
        payType = m_payType->count() - 1;
    }
    m_payType->setCurrentIndex(payType);
    applyBillState();
}

void PosWindow::applyBillState()
{
    const bool hasBill = m_bill != nullptr;
    const bool paid = hasBill && m_bill->isPaid();
    const bool open = hasBill && !paid;
    m_pay->setEnabled(open);
    m_reprint->setEnabled(paid);
    m_addLine->setEnabled(open);
    m_deleteLine->setEnabled(open);
    m_manualNumber->setEnabled(hasBill);
    m_manualNumber->setReadOnly(!open || m_bill->header().consumeName.isEmpty());
    m_payType->setEnabled(open);
    m_lineGrid->setEnabled(open);
    if (m_mode == Mode::Modification)
        m_modify->setEnabled(paid);
    if (!open)
        m_lines->setListPriceEditable(false);
}

// --- bills and lines -------------------------------------------------------------------------

void PosWindow::openWalkInBill()
{
    if (!writePendingLines())
        return;
    std::optional<Bill> bill = Bill::openWalkIn(m_context);
    if (!bill)
        return;
    adoptNewBill(bill->header().consumeId);
}

void PosWindow::openMemberBill()
{
    const QString card = m_memberPanel->typedCard();
    std::optional<MemberRecord> member;
    if (!card.isEmpty()) {
        QString error;
        member = MemberRepository(m_context.database()).findByCard(card, MemberRepository::Usable::InUseOnly, &error);
        if (!error.isEmpty()) {
            m_context.prompter().error(QueryFailed + error);
            return;
        }
    }
    if (!member) {
        m_context.prompter().warn(NoMemberForBill);
        return;
    }
    // The reminder does not stop the bill.
    warnIfLowBalance(*member);
    if (!writePendingLines())
        return;
    std::optional<Bill> bill = Bill::openForMember(m_context, member->billMember());
    if (!bill)
        return;
    adoptNewBill(bill->header().consumeId);
}

void PosWindow::adoptNewBill(const QString &id)
{
    if (!showBills(m_listQuery, id) && m_mode == Mode::FrontDesk) {
        // The filter hides the new bill: show all of today's bills.
        clearChoice(m_todayFilter);
        m_todayFilter->button(int(BillFilter::All))->setChecked(true);
        showBills(todaysBills(BillFilter::All, m_context.clock().todayText()), id);
    }
    loadBill(id);
    m_manualNumber->setFocus();
    m_manualNumber->selectAll();
}

void PosWindow::addLine()
{
    if (!m_bill || m_bill->isPaid())
        return;
    saveTypedHeader();
    if (const std::optional<PickedService> service = Tfmbf_ser::pick(m_context, this))
        addService(*service);
}

bool PosWindow::addService(const PickedService &service)
{
    if (!m_bill || m_bill->isPaid())
        return false;
    const bool added = m_bill->addLine(service);
    m_lines->reload();
    if (m_bill->lineCount() > 0)
        m_lineGrid->setCurrentRow(m_bill->lineCount() - 1);
    refreshBills();
    return added;
}

void PosWindow::deleteLine()
{
    if (!m_bill || m_bill->isPaid())
        return;
    int row = m_lineGrid->currentRow();
    if (row < 0)
        row = m_bill->lineCount() - 1;
    m_bill->removeLine(row);
    m_lines->reload();
    if (m_bill->lineCount() > 0)
        m_lineGrid->setCurrentRow(qMin(qMax(row, 0), m_bill->lineCount() - 1));
    refreshBills();
}

void PosWindow::lineEdited()
{
    refreshBills();
}

void PosWindow::manualNumberEdited()
{
    if (!m_bill || m_bill->isPaid() || m_manualNumber->isReadOnly())
        return;
    if (m_manualNumber->text() == m_bill->header().manualNumber)
        return;
    saveTypedHeader();
    refreshBills();
}

void PosWindow::payTypeChosen(int index)
{
    if (!m_bill || m_bill->isPaid() || index < 0)
        return;
    saveTypedHeader();
}

// The paper bill number and the payment type as typed into the header, saved when they changed.
bool PosWindow::saveTypedHeader()
{
    if (!m_bill || m_bill->isPaid())
        return true;
    const BillHeader &h = m_bill->header();
    const QString payType = m_payType->currentIndex() < 0 ? QString() : m_payType->currentText();
    const bool manualChanged = !m_manualNumber->isReadOnly() && m_manualNumber->text() != h.manualNumber;
    if (!manualChanged && payType == h.payTypeName)
        return true;
    if (manualChanged)
        m_bill->setManualNumber(m_manualNumber->text());
    m_bill->setPayTypeName(payType);
    m_manualNumber->setText(m_bill->header().manualNumber);
    return m_bill->saveHeader();
}

bool PosWindow::writePendingLines()
{
    if (!m_bill)
        return true;
    const bool typed = saveTypedHeader();
    if (!m_bill->hasUnwrittenLines())
        return typed;
    return m_bill->saveAll();
}

// --- members ---------------------------------------------------------------------------------

void PosWindow::lookUpMember(bool readCard)
{
    if (readCard && m_context.configuration().cardLayerOn()) {
        // A card in the reader gives its number; without one the typed number counts.
        if (auto *layer = dynamic_cast<cards::CardLayer *>(m_context.cardLayer()))
            if (const std::optional<QString> number = layer->readCardNumber())
                m_memberPanel->cardBox()->setText(*number);
    }
    const QString card = m_memberPanel->typedCard();
    MemberRepository members(m_context.database());
    QString error;
    std::optional<MemberRecord> member;
    if (!card.isEmpty())
        member = members.findByCard(card, MemberRepository::Usable::InUseOnly, &error);
    if (!error.isEmpty()) {
        m_context.prompter().error(QueryFailed + error);
        return;
    }
    if (!member) {
        m_context.prompter().warn(NoMemberForLookup);
        return;
    }
    if (!members.refreshFromMovements(member->memberId, card, &error))
        m_context.prompter().error(RefreshFailed + error);
    if (std::optional<MemberRecord> fresh = members.findByCard(card, MemberRepository::Usable::Any, &error))
        member = fresh;
    m_memberPanel->showMember(member);
    if (m_billMember && m_billMember->memberId == member->memberId)
        m_billMember = member;
    if (member->oweMoney > 0)
        m_context.prompter().inform(QStringLiteral("你欠本店金额为：") + format::number(QStringLiteral("#,##0.00"), member->oweMoney)
                                    + QStringLiteral("元"));
    warnIfLowBalance(*member);
}

void PosWindow::pickMember()
{
    const std::optional<members::PickedMember> picked = members::Tfmbinfo_mb::pick(m_context, this);
    if (!picked)
        return;
    // The picked member counts, not whatever card happens to be in the reader.
    m_memberPanel->cardBox()->setText(picked->cardNumber);
    lookUpMember(false);
}

void PosWindow::warnIfLowBalance(const MemberRecord &member)
{
    if (member.figures.remainSum < MemberRepository(m_context.database()).lowBalanceThreshold(member.cardId))
        m_context.prompter().warn(LowBalance);
}

// --- checkout, receipts, modification ----------------------------------------------------------

void PosWindow::checkout()
{
    if (!m_bill || m_bill->header().consumeName.isEmpty()) {
        m_context.prompter().warn(NotPayable);
        return;
    }
    if (m_bill->isPaid())
        return;
    saveTypedHeader();
    if (m_bill->header().payTypeName.isEmpty()) {
        m_context.prompter().warn(NoPayType);
        m_payType->setFocus();
        return;
    }
    Checkout checkout(m_context, *m_bill);
    checkout.prepare();
    bool confirmed = false;
    PaymentRequest request;
    {
        std::unique_ptr<Tfm_sk> dialog;
        if (m_mode == Mode::FrontDesk)
            dialog = std::make_unique<Tfm_sk>(checkout, m_bill->header(), this);
        else
            dialog = std::make_unique<Tfm_skedit>(checkout, m_bill->header(), this);
        confirmed = dialog->exec() == QDialog::Accepted;
        request = dialog->request();
    }
    const bool paid = confirmed && checkout.pay(request);
    if (paid) {
        applyBillState();
        // The member's figures as the payment left them.
        if (m_billMember) {
            QString error;
            m_billMember = MemberRepository(m_context.database())
                               .findByCard(m_billMember->cardId, MemberRepository::Usable::Any, &error);
            m_memberPanel->showMember(m_billMember);
        }
        // The receipt of the bill just paid, before the list may move on to another one.
        if (m_context.prompter().confirm(QStringLiteral("收银提示"), QStringLiteral("打印收款单据吗？")))
            printReceipt();
    }
    refreshBills();
    applyBillState();
}

void PosWindow::reprint()
{
    if (!m_bill)
        return;
    if (m_context.prompter().confirm(QStringLiteral("打印提示！"), QStringLiteral("确定要重新打印此消费单据吗?")))
        printReceipt();
}

void PosWindow::printReceipt()
{
    if (!m_bill)
        return;
    // A member bill prints its member's figures of record as they stand now.
    std::optional<MemberFigures> figures;
    const BillHeader &header = m_bill->header();
    if (!header.isWalkIn()) {
        QString error;
        if (const std::optional<MemberRecord> member = MemberRepository(m_context.database())
                                                           .findByCard(header.memberCardNumber(),
                                                                       MemberRepository::Usable::Any, &error))
            figures = member->figures;
    }
    printFrontDeskReceipt(m_context, header, m_bill->lines(), figures);
}

void PosWindow::enterModification()
{
    const std::optional<QString> name = Tfmconedt::authorise(m_context, this);
    if (!name)
        return;
    TFmMain *main = mainWindow();
    if (!main)
        return;
    QWidget *target = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!(target ? target : this)->close())
        return;
    if (auto *edit = qobject_cast<PosWindow *>(main->openChild(QStringLiteral("Tfmpos_temedit"))))
        edit->setModifyingOperator(*name);
}

void PosWindow::reopenBill()
{
    if (!m_bill || !m_bill->isPaid())
        return;
    if (!reopenPaidBill(m_context, *m_bill, m_modifyingOperator))
        return;
    refreshBills();
    if (m_billMember) {
        QString error;
        m_billMember = MemberRepository(m_context.database())
                           .findByCard(m_billMember->cardId, MemberRepository::Usable::Any, &error);
        m_memberPanel->showMember(m_billMember);
    }
    applyBillState();
    m_manualNumber->setFocus();
}

void PosWindow::closeWindow()
{
    QWidget *target = qobject_cast<QMdiSubWindow *>(parentWidget());
    TFmMain *main = mainWindow();
    if (!(target ? target : this)->close())
        return;
    // Bill modification hands back to the front desk.
    if (m_mode == Mode::Modification && main)
        if (QAction *frontDesk = main->entry(QStringLiteral("C2")); frontDesk && frontDesk->isEnabled())
            frontDesk->trigger();
}

TFmMain *PosWindow::mainWindow() const
{
    return qobject_cast<TFmMain *>(window());
}

void PosWindow::closeEvent(QCloseEvent *event)
{
    // Nothing typed or cached may be lost: a bill whose lines cannot be written keeps the window.
    if (!writePendingLines()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

Tfmpos_tem::Tfmpos_tem(AppContext &context, QWidget *parent)
    : PosWindow(context, Mode::FrontDesk, parent)
{
}

Tfmpos_temedit::Tfmpos_temedit(AppContext &context, QWidget *parent)
    : PosWindow(context, Mode::Modification, parent)
{
}

} // namespace kirn::frontdesk
