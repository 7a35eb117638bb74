#include "pos/PosWindow.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "bill/BillVoiding.h"
#include "checkout/Checkout.h"
#include "checkout/Tfm_sk.h"
#include "mainwindow/TFmMain.h"
#include "modification/BillReopening.h"
#include "modification/Tfmconedt.h"
#include "pos/BillHeaderPanel.h"
#include "pos/BillLinesPanel.h"
#include "pos/BillListPanel.h"
#include "pos/MemberPanel.h"
#include "pos/PosTopBar.h"
#include "pos/lines/LineKinds.h"
#include "receipt/FrontDeskReceipt.h"
#include "ui/recordwindow/ChildActivation.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QVBoxLayout>

namespace kirn::frontdesk {
namespace {

const QString NotPayable = QStringLiteral("不可收银！操作有误");
const QString NoPayType = QStringLiteral("支付方式不能为空!");

} // namespace

PosWindow::PosWindow(AppContext &context, PosMode mode, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_mode(mode)
    , m_members(context)
{
    const bool frontDesk = mode == PosMode::FrontDesk;
    setObjectName(frontDesk ? QStringLiteral("Tfmpos_tem") : QStringLiteral("Tfmpos_temedit"));
    setWindowTitle(frontDesk ? QStringLiteral("前台POS") : QStringLiteral("单据修改界面"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    m_list = new BillListPanel(context, mode, this);
    m_memberPanel = new MemberPanel(context, frontDesk, this);
    m_header = new BillHeaderPanel(context, mode, this);
    m_lines = new BillLinesPanel(context, lineKinds(context, mode), this);

    // The member panel and the header keep their height; the lines take what is left.
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_memberPanel);
    rightLayout->addWidget(m_header);
    rightLayout->addWidget(m_lines, 1);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(m_list);
    split->addWidget(right);
    // The list takes a third of the width, whatever the screen.
    split->setSizes({350, 650});
    split->setStretchFactor(0, 35);
    split->setStretchFactor(1, 65);
    m_topBar = new PosTopBar(mode, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_topBar);
    layout->addWidget(split, 1);
    resize(1000, 680);

    connectPanels();
    m_header->loadPayTypes();
    m_list->open();
    loadBill(m_list->currentBillId());
}

PosWindow::~PosWindow()
{
    // The lines panel shows the bill: it goes before the bill does.
    delete m_lines;
}

void PosWindow::connectPanels()
{
    connect(m_topBar, &PosTopBar::walkInBillRequested, this, &PosWindow::openWalkInBill);
    connect(m_topBar, &PosTopBar::memberBillRequested, this, &PosWindow::openMemberBill);
    connect(m_topBar, &PosTopBar::modifyRequested, this,
            m_mode == PosMode::FrontDesk ? &PosWindow::enterModification : &PosWindow::reopenBill);
    connect(m_topBar, &PosTopBar::closeRequested, this, &PosWindow::closeWindow);
    m_list->setLeaveCheck([this] { return leaveBill(); });
    connect(m_list, &BillListPanel::currentBillChanged, this, &PosWindow::loadBill);
    // A member looked up in the panel who is the bill's member brings the bill's figures along.
    connect(m_memberPanel, &MemberPanel::memberLookedUp, this, [this](const MemberRecord &member) {
        if (m_billMember && m_billMember->memberId == member.memberId)
            m_billMember = member;
    });
    connect(m_header, &BillHeaderPanel::manualNumberEdited, this, [this] { saveTypedHeader(true); });
    connect(m_header, &BillHeaderPanel::payTypeChosen, this, [this] { saveTypedHeader(false); });
    connect(m_header, &BillHeaderPanel::payRequested, this, &PosWindow::checkout);
    connect(m_header, &BillHeaderPanel::reprintRequested, this, &PosWindow::reprint);
    connect(m_header, &BillHeaderPanel::voidRequested, this, &PosWindow::voidBill);
    connect(m_lines, &BillLinesPanel::aboutToAdd, this, [this] { saveTypedHeader(false); });
    connect(m_lines, &BillLinesPanel::linesChanged, this, &PosWindow::refreshList);
    // From the header's last field the keyboard goes on to the lines.
    if (QWidget *first = m_lines->firstControl())
        setTabOrder(m_header->lastField(), first);
    connect(new ChildActivation(this), &ChildActivation::activated, this, &PosWindow::activate);
}

void PosWindow::activate()
{
    m_lines->setCurrentIndex(0);
    m_list->resetDay();
    // The cashier's window fills the main window's work area when it first comes up.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !m_shownMaximized) {
        m_shownMaximized = true;
        sub->showMaximized();
    }
}

// --- the current bill ------------------------------------------------------------------------

void PosWindow::loadBill(const QString &id)
{
    // The change of a payment stays up until another bill is shown.
    m_topBar->showChange(QString());
    std::unique_ptr<Bill> bill;
    m_billMember.reset();
    m_memberPanel->cardBox()->clear();
    if (!id.isEmpty())
        if (std::optional<Bill> loaded = Bill::load(m_context, id))
            bill = std::make_unique<Bill>(std::move(*loaded));
    if (bill) {
        const BillHeader &h = bill->header();
        if (h.isWalkIn()) {
            m_memberPanel->showMember(std::nullopt);
        } else if (!h.consumeName.isEmpty()) {
            // The member the bill was opened for, by card number: a namesake is someone else.
            m_billMember = m_members.ofBill(h.memberCardNumber());
            if (m_billMember)
                bill->setMemberDiscounts(m_billMember->discounts);
            m_memberPanel->showMember(m_billMember);
        }
    }
    // The lines let go of the bill shown before it goes.
    m_lines->showBill(bill.get());
    m_bill = std::move(bill);
    showHeaderState();
}

// After a payment or a reopening: the lines and the header as the bill now stands.
void PosWindow::showBillState()
{
    m_lines->billStateChanged();
    showHeaderState();
}

void PosWindow::showHeaderState()
{
    m_header->showBill(m_bill.get());
    if (m_mode == PosMode::Modification)
        m_topBar->setReopenEnabled(m_bill && m_bill->isPaid());
}

// The list again, with the current bill's new figures; a bill the filter no longer lists gives
// way to the newest one listed.
void PosWindow::refreshList()
{
    const QString current = m_bill ? m_bill->header().consumeId : QString();
    if (!m_list->refresh(current) && !current.isEmpty())
        loadBill(m_list->currentBillId());
}

// Nothing typed or cached may be lost: the bill is left only once its lines are written.
bool PosWindow::leaveBill()
{
    if (!m_bill)
        return true;
    const bool typed = m_bill->isPaid() || m_header->saveTyped(*m_bill);
    if (!m_bill->hasUnwrittenLines())
        return typed;
    return m_bill->saveAll();
}

void PosWindow::openWalkInBill()
{
    if (!leaveBill())
        return;
    if (std::optional<Bill> bill = Bill::openWalkIn(m_context))
        adoptNewBill(bill->header().consumeId);
}

void PosWindow::openMemberBill()
{
    const std::optional<QString> card = m_members.cardForNewBill(m_memberPanel->typedCard());
    if (!card)
        return;
    m_memberPanel->cardBox()->setText(*card);
    const std::optional<MemberRecord> member = m_members.forNewBill(*card);
    if (!member)
        return;
    // The reminder does not stop the bill.
    m_members.remindOfLowBalance(*member);
    if (!leaveBill())
        return;
    if (std::optional<Bill> bill = Bill::openForMember(m_context, member->billMember()))
        adoptNewBill(bill->header().consumeId);
}

void PosWindow::adoptNewBill(const QString &id)
{
    m_list->showNewBill(id);
    loadBill(id);
    m_header->focusManualNumber();
}

bool PosWindow::addService(const PickedService &service)
{
    return m_lines->addLine(0, [&service](Bill &bill) { return bill.addLine(service); });
}

void PosWindow::saveTypedHeader(bool refresh)
{
    if (!m_bill || m_bill->isPaid())
        return;
    m_header->saveTyped(*m_bill);
    if (refresh)
        refreshList();
}

void PosWindow::voidBill()
{
    if (!m_bill)
        return;
    const QString id = m_bill->header().consumeId;
    if (!m_bill->isPaid()
        && !m_context.prompter().confirmDestructive(QStringLiteral("系统提示"),
                                                    QStringLiteral("确定要作废单据 %1 吗？\n作废后单据和它的服务一并删除，不能恢复。")
                                                        .arg(id)))
        return;
    const QString operatorName = m_mode == PosMode::Modification && !m_modifyingOperator.isEmpty()
        ? m_modifyingOperator
        : m_context.loggedInOperator().loginName;
    if (!voidOpenBill(m_context, *m_bill, operatorName))
        return;
    m_list->refresh(QString());
    loadBill(m_list->currentBillId());
}

// --- members ---------------------------------------------------------------------------------

// The member's figures as a payment or a reopening left them.
void PosWindow::reloadBillMember()
{
    if (!m_billMember)
        return;
    m_billMember = m_members.ofBill(m_billMember->cardId);
    m_memberPanel->showMember(m_billMember);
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
    m_header->saveTyped(*m_bill);
    if (m_bill->header().payTypeName.isEmpty()) {
        m_context.prompter().warn(NoPayType);
        m_header->focusPayType();
        return;
    }
    Checkout checkout(m_context, *m_bill);
    // A bill that cannot be paid as it stands has said why; no dialog comes up.
    if (!checkout.prepare()) {
        refreshList();
        showBillState();
        return;
    }
    bool confirmed = false;
    PaymentRequest request;
    QString change;
    {
        std::unique_ptr<Tfm_sk> dialog;
        if (m_mode == PosMode::FrontDesk)
            dialog = std::make_unique<Tfm_sk>(checkout, m_bill->header(), this);
        else
            dialog = std::make_unique<Tfm_skedit>(checkout, m_bill->header(), this);
        confirmed = dialog->exec() == QDialog::Accepted;
        request = dialog->request();
        change = dialog->changeShown();
    }
    if (confirmed && checkout.pay(request)) {
        showBillState();
        m_topBar->showChange(change);
        reloadBillMember();
        // The receipt of the bill just paid, before the list may move on to another one.
        if (m_context.prompter().confirm(QStringLiteral("收银提示"), QStringLiteral("打印收款单据吗？")))
            printReceipt();
    }
    refreshList();
    showBillState();
}

void PosWindow::reprint()
{
    if (m_bill && m_context.prompter().confirm(QStringLiteral("打印提示！"), QStringLiteral("确定要重新打印此消费单据吗?")))
        printReceipt();
}

void PosWindow::printReceipt()
{
    if (!m_bill)
        return;
    // A member bill prints its member's figures of record as they stand now.
    std::optional<MemberFigures> figures;
    const BillHeader &header = m_bill->header();
    if (!header.isWalkIn())
        if (const std::optional<MemberRecord> member = m_members.ofBill(header.memberCardNumber()))
            figures = member->figures;
    printFrontDeskReceipt(m_context, header, m_bill->lines(), figures, m_bill->goodsLines());
}

void PosWindow::enterModification()
{
    const std::optional<QString> name = Tfmconedt::authorise(m_context, this);
    TFmMain *main = mainWindow();
    if (!name || !main)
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
    if (!m_context.prompter().confirmDestructive(QStringLiteral("系统提示"),
                                                 QStringLiteral("确定要重新打开已结账单 %1 吗？").arg(m_bill->header().consumeId)))
        return;
    if (!reopenPaidBill(m_context, *m_bill, m_modifyingOperator))
        return;
    refreshList();
    reloadBillMember();
    showBillState();
    m_header->focusManualNumber();
}

void PosWindow::closeWindow()
{
    QWidget *target = qobject_cast<QMdiSubWindow *>(parentWidget());
    TFmMain *main = mainWindow();
    if (!(target ? target : this)->close())
        return;
    // Bill modification hands back to the front desk.
    if (m_mode == PosMode::Modification && main)
        if (QAction *frontDesk = main->entry(QStringLiteral("C2")); frontDesk && frontDesk->isEnabled())
            frontDesk->trigger();
}

TFmMain *PosWindow::mainWindow() const
{
    return qobject_cast<TFmMain *>(window());
}

void PosWindow::closeEvent(QCloseEvent *event)
{
    // A bill whose lines cannot be written keeps the window.
    if (!leaveBill()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

Tfmpos_tem::Tfmpos_tem(AppContext &context, QWidget *parent)
    : PosWindow(context, PosMode::FrontDesk, parent)
{
}

Tfmpos_temedit::Tfmpos_temedit(AppContext &context, QWidget *parent)
    : PosWindow(context, PosMode::Modification, parent)
{
}

} // namespace kirn::frontdesk
