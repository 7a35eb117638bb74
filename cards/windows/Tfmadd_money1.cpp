/*
 * Window for topping up a member card. A card number, typed or taken from the card reader, is
 * looked up through CardTopUp. The member found is kept in m_member, which drives the member grid,
 * the grid of that card's top-ups and whether the top-up controls are enabled. A top-up sends the
 * form's raw texts to CardTopUp::topUp, which either returns the new record id or names the field
 * to focus; on success the form is reset and a receipt is printed. Correcting, deleting and
 * reprinting act on the top-up selected in the lower grid and then reload the grids. After each
 * top-up, another successful lookup is needed before the next one.
 */
#include "windows/Tfmadd_money1.h"

#include "MemberLookups.h"
#include "MemberPassword.h"
#include "app/AppContext.h"
#include "picker/EmployeeIdBox.h"
#include "text/Money.h"
#include "ui/DataGrid.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/ChildActivation.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"
#include "windows/CardTexts.h"
#include "windows/CardWindowParts.h"
#include "windows/Tfm_modifycz.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::cards {
namespace {

// Lists only the card's rows with MemberUseState 1, ordered by MemberID.
const QString MemberQuery = QStringLiteral(
    "SELECT MemberCardID, MemberName, MemberSex, MemberCardType, MemberDiscount, MemberRemainSuM, MemberCent,"
    " MemberUseState, owemoney FROM Member WHERE MemberCardID = ? AND MemberUseState = 1 ORDER BY MemberID");
// Rows come in ascending Card_AddReduceID. The last row, with the highest id, is the one selected
// when showTopUps is given no id.
const QString TopUpQuery = QStringLiteral(
    "SELECT Card_AddReduceID, ICID, Card_AddReduceDate, Card_AddReduceMoney, RewardMoney, Addcent,"
    " Card_AddReduceOperateName, Card_AddReduceMemo FROM Card_AddReduce WHERE ICID = ? ORDER BY Card_AddReduceID");

// A money box behind the currency sign.
QWidget *withCurrency(QLineEdit *box)
{
    // The holder has no parent until the form's layout places it inside the top-up group box,
    // which then owns it.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("￥"), holder));
    row->addWidget(box, 1);
    return holder;
}

} // namespace

Tfmadd_money1::Tfmadd_money1(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_topUp(context)
    , m_card(parts::textBox(QStringLiteral("Edit1"), 10, this))
    , m_password(new ShiftedPasswordEdit(this))
    , m_find(parts::button(QStringLiteral("确定"), QStringLiteral("BitBtn1"), this))
    , m_read(parts::button(QStringLiteral("读卡"), QStringLiteral("sptdk"), this))
    , m_balanceLabel(new QLabel(QStringLiteral("余额："), this))
    , m_cardBalance(new QLineEdit(Money().toDisplayText(), this))
    , m_exit(parts::button(QStringLiteral("退出"), QStringLiteral("SpeedButton2"), this))
    , m_memberGrid(new DataGrid(this))
    , m_amount(parts::moneyBox(QStringLiteral("sncmoney"), QString(), this))
    , m_repeatedAmount(parts::moneyBox(QStringLiteral("czjeyz"), QString(), this))
    , m_reward(parts::moneyBox(QStringLiteral("reward"), QString(), this))
    , m_points(new QLineEdit(QStringLiteral("0"), this))
    , m_memo(parts::textBox(QStringLiteral("dbmemo"), 30, this))
    , m_payType(new QComboBox(this))
    , m_salesperson(new staff::EmployeeIdBox(context, QStringLiteral("edtsailer"), this))
    , m_add(parts::button(QStringLiteral("充值"), QStringLiteral("sptadd"), this))
    , m_correct(parts::button(QStringLiteral("修改充值单据"), QStringLiteral("SpeedButton1"), this))
    , m_remove(parts::button(QStringLiteral("删除充值单据"), QStringLiteral("SpeedButton3"), this))
    , m_reprint(parts::button(QStringLiteral("重打票据"), QStringLiteral("SpeedButton4"), this))
    , m_topUps(new DataGrid(this))
{
    setWindowTitle(QStringLiteral("会员卡充值"));
    resize(687, 530);

    // The password box is set up through members::password::prepareEdit and shows its text masked.
    m_password->setObjectName(QStringLiteral("Edit2"));
    m_password->setEchoMode(QLineEdit::Password);
    members::password::prepareEdit(*m_password);
    m_cardBalance->setObjectName(QStringLiteral("icmoney"));
    m_cardBalance->setReadOnly(true);
    m_cardBalance->setAlignment(Qt::AlignRight);
    m_points->setObjectName(QStringLiteral("edtcent"));
    m_payType->setObjectName(QStringLiteral("cmbpaytype"));
    m_payType->addItems({QStringLiteral("现金"), QStringLiteral("银联")});
    m_payType->setCurrentIndex(-1);

    auto *search = new QGroupBox(QStringLiteral("卡查询："), this);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->addWidget(new QLabel(QStringLiteral("卡号："), search));
    searchRow->addWidget(m_card);
    searchRow->addWidget(new QLabel(QStringLiteral("密码："), search));
    searchRow->addWidget(m_password);
    searchRow->addWidget(m_find);
    searchRow->addWidget(m_read);
    searchRow->addWidget(m_balanceLabel);
    searchRow->addWidget(m_cardBalance);
    searchRow->addWidget(m_exit);

    m_memberGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_memberGrid->setColumns({
        GridColumn(QStringLiteral("MemberCardID"), QStringLiteral("卡号")),
        GridColumn(QStringLiteral("MemberName"), QStringLiteral("姓名")),
        GridColumn(QStringLiteral("MemberSex"), QStringLiteral("性别")),
        GridColumn(QStringLiteral("MemberCardType"), QStringLiteral("卡类型")),
        GridColumn(QStringLiteral("MemberDiscount"), QStringLiteral("折扣")),
        GridColumn(QStringLiteral("MemberRemainSuM"), QStringLiteral("余额")).asMoney(),
        GridColumn(QStringLiteral("MemberCent"), QStringLiteral("积分")),
        GridColumn(QStringLiteral("MemberUseState"), QStringLiteral("状态")).withLookup(members::cardStateName),
        GridColumn(QStringLiteral("owemoney"), QStringLiteral("欠款")).asMoney(),
    });
    m_memberGrid->setPrompter(&context.prompter());

    auto *topUpGroup = new QGroupBox(QStringLiteral("卡冲值"), this);
    auto *form = new QGridLayout;
    parts::addRow(form, QStringLiteral("金额："), withCurrency(m_amount));
    parts::addRow(form, QStringLiteral("充值金额验证："), withCurrency(m_repeatedAmount));
    parts::addRow(form, QStringLiteral("奖励："), withCurrency(m_reward));
    parts::addRow(form, QStringLiteral("积分："), m_points);
    parts::addRow(form, QStringLiteral("备注："), m_memo);
    parts::addRow(form, QStringLiteral("付款方式："), m_payType);
    parts::addRow(form, QStringLiteral("销售员："), m_salesperson);
    auto *actions = new QVBoxLayout;
    for (QPushButton *b : {m_add, m_correct, m_remove, m_reprint})
        actions->addWidget(b);
    actions->addStretch(1);
    auto *topUpLayout = new QHBoxLayout(topUpGroup);
    topUpLayout->addLayout(form, 1);
    topUpLayout->addLayout(actions);

    m_topUps->setObjectName(QStringLiteral("DBGridEh2"));
    m_topUps->setColumns({
        GridColumn(QStringLiteral("Card_AddReduceID"), QStringLiteral("流水号")),
        GridColumn(QStringLiteral("ICID"), QStringLiteral("卡号")),
        GridColumn(QStringLiteral("Card_AddReduceDate"), QStringLiteral("充值|日期")),
        GridColumn(QStringLiteral("Card_AddReduceMoney"), QStringLiteral("充值|金额")).asMoney(),
        GridColumn(QStringLiteral("RewardMoney"), QStringLiteral("充值|奖励金额")).asMoney(),
        GridColumn(QStringLiteral("Addcent"), QStringLiteral("充值|积分")),
        GridColumn(QStringLiteral("Card_AddReduceOperateName"), QStringLiteral("充值|操作员")),
        GridColumn(QStringLiteral("Card_AddReduceMemo"), QStringLiteral("充值|备注")),
    });
    m_topUps->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_topUps->setPrompter(&context.prompter());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(m_memberGrid, 1);
    layout->addWidget(topUpGroup);
    layout->addWidget(m_topUps, 2);

    // There are two tab chains: card, password and find in the search row, and amount through the
    // salesperson's edit to the top-up button in the form.
    setTabOrder(m_card, m_password);
    setTabOrder(m_password, m_find);
    setTabOrder(m_amount, m_repeatedAmount);
    setTabOrder(m_repeatedAmount, m_reward);
    setTabOrder(m_reward, m_points);
    setTabOrder(m_points, m_memo);
    setTabOrder(m_memo, m_payType);
    setTabOrder(m_payType, m_salesperson->edit());
    setTabOrder(m_salesperson->edit(), m_add);
    // Enter in these boxes moves focus onward. The password box is not in the list because its
    // Enter runs findMember.
    EnterMovesFocus::install(this, {m_card, m_amount, m_repeatedAmount, m_reward, m_points, m_memo, m_payType,
                                    m_salesperson->edit()});
    // The top-up controls stay disabled until a member is found.
    enableTopUp(false);

    connect(m_password, &QLineEdit::returnPressed, this, &Tfmadd_money1::findMember);
    connect(m_find, &QPushButton::clicked, this, &Tfmadd_money1::findMember);
    connect(m_read, &QPushButton::clicked, this, &Tfmadd_money1::readCard);
    connect(m_add, &QPushButton::clicked, this, &Tfmadd_money1::topUp);
    connect(m_correct, &QPushButton::clicked, this, &Tfmadd_money1::correctTopUp);
    connect(m_remove, &QPushButton::clicked, this, &Tfmadd_money1::removeTopUp);
    connect(m_reprint, &QPushButton::clicked, this, &Tfmadd_money1::reprint);
    connect(m_exit, &QPushButton::clicked, this, [this] { parts::closeChildWindow(this); });
    // activate runs on every activation of the child window and once here, so a change to the
    // card-layer setting shows the next time the window is activated.
    connect(new ChildActivation(this), &ChildActivation::activated, this, &Tfmadd_money1::activate);
    activate();
}

void Tfmadd_money1::activate()
{
    // The reader button and the balance display appear only while the card layer is on.
    const bool cardLayerOn = m_context.configuration().cardLayerOn();
    for (QWidget *w : {static_cast<QWidget *>(m_read), static_cast<QWidget *>(m_balanceLabel),
                       static_cast<QWidget *>(m_cardBalance)})
        w->setVisible(cardLayerOn);
}

void Tfmadd_money1::enableTopUp(bool enabled)
{
    // Only the top-up button, the amount and the memo are switched; the other form boxes stay
    // editable.
    m_add->setEnabled(enabled);
    m_amount->setEnabled(enabled);
    m_memo->setEnabled(enabled);
}

void Tfmadd_money1::findMember()
{
    // The lookup uses only the card box's text. A failed lookup clears m_member, which empties
    // both grids and disables the top-up controls.
    m_member = m_topUp.findMember(m_card->text());
    showMember();
    showTopUps();
    enableTopUp(m_member.has_value());
    if (m_member)
        m_amount->setFocus();
}

void Tfmadd_money1::showMember()
{
    if (!m_member) {
        m_memberGrid->clearResult();
        return;
    }
    QString error;
    // A failed query is reported through the prompter; otherwise the first row is selected when
    // there is one.
    if (!m_memberGrid->showQuery(m_context.database(), MemberQuery, {m_member->cardId}, &error))
        m_context.prompter().error(texts::withReason(texts::queryFailed(), error));
    else if (m_memberGrid->rowCountOfResult() > 0)
        m_memberGrid->setCurrentRow(0);
}

void Tfmadd_money1::showTopUps(const QString &current)
{
    if (!m_member) {
        m_topUps->clearResult();
        return;
    }
    QString error;
    if (!m_topUps->showQuery(m_context.database(), TopUpQuery, {m_member->cardId}, &error)) {
        m_context.prompter().error(texts::withReason(texts::queryFailed(), error));
        return;
    }
    const int rows = m_topUps->rowCountOfResult();
    // Example: with ids A, B and C, a current of B selects row 1. An empty or unknown current
    // keeps row 2, the last one. With zero rows the value is -1 and nothing is selected.
    int currentRow = rows - 1;
    for (int row = 0; row < rows; ++row) {
        if (m_topUps->value(row, QStringLiteral("Card_AddReduceID")).toString() == current)
            currentRow = row;
    }
    if (currentRow >= 0)
        m_topUps->setCurrentRow(currentRow);
}

QString Tfmadd_money1::currentTopUpId() const
{
    const int row = m_topUps->currentRow();
    // Returns an empty id when no row is selected, and each action below returns at once on an
    // empty id.
    return row < 0 ? QString() : m_topUps->value(row, QStringLiteral("Card_AddReduceID")).toString();
}

void Tfmadd_money1::readCard()
{
    // nullopt means no card was read. The number is put in the box but not looked up, so 确定 is
    // still needed.
    const std::optional<CardInReader> reading = m_topUp.readCard();
    if (!reading)
        return;
    m_card->setText(reading->number);
    // A reading without a balance leaves the previous balance display unchanged.
    if (reading->balance)
        m_cardBalance->setText(Money::fromYuan(double(*reading->balance)).toDisplayText());
}

void Tfmadd_money1::topUp()
{
    // Nothing happens unless findMember has found a member.
    if (!m_member)
        return;
    TopUpForm form;
    form.amount = m_amount->text();
    form.repeatedAmount = m_repeatedAmount->text();
    form.reward = m_reward->text();
    form.points = m_points->text();
    form.memo = m_memo->text();
    form.payType = m_payType->currentText();
    form.salesperson = m_salesperson->employeeId();
    TopUpField focus = TopUpField::None;
    // Returns the new top-up's id, or nullopt with focus set to the field at fault.
    const std::optional<QString> id = m_topUp.topUp(*m_member, form, &focus);
    if (!id) {
        const QHash<TopUpField, QWidget *> boxes{{TopUpField::PayType, m_payType},
                                                 {TopUpField::Amount, m_amount},
                                                 {TopUpField::RepeatedAmount, m_repeatedAmount},
                                                 {TopUpField::Reward, m_reward},
                                                 {TopUpField::Points, m_points},
                                                 {TopUpField::Salesperson, m_salesperson->edit()}};
        // value() gives nullptr for TopUpField::None or any field not in the table, so focus stays
        // where it is.
        if (QWidget *box = boxes.value(focus))
            box->setFocus();
        return;
    }
    showMember();
    showTopUps(*id);
    // The form is cleared, and the points box goes back to 0, as at startup.
    for (QLineEdit *box : {m_amount, m_repeatedAmount, m_reward, m_memo})
        box->clear();
    m_salesperson->clear();
    m_points->setText(QStringLiteral("0"));
    // The next top-up starts with a new "确定".
    enableTopUp(false);
    // The receipt is printed after both grids show the new row, and the member grid is then
    // reloaded once more.
    m_topUp.printReceipt(*id);
    showMember();
}

void Tfmadd_money1::correctTopUp()
{
    const QString id = currentTopUpId();
    if (id.isEmpty())
        return;
    // When no record comes back, no dialog is opened.
    const std::optional<TopUpRecord> record = m_topUp.topUpForCorrection(id);
    if (!record)
        return;
    // The dialog runs modally and corrects through this window's own CardTopUp object.
    Tfm_modifycz dialog(m_topUp, *record, this);
    // Only an accepted correction reloads the grids, and the corrected top-up stays selected.
    if (dialog.exec() == QDialog::Accepted) {
        showMember();
        showTopUps(id);
    }
}

void Tfmadd_money1::removeTopUp()
{
    const QString id = currentTopUpId();
    if (id.isEmpty())
        return;
    // After a removal the top-up grid is reloaded without an id, so its last row becomes selected.
    if (m_topUp.remove(id)) {
        showMember();
        showTopUps();
    }
}

void Tfmadd_money1::reprint()
{
    const QString id = currentTopUpId();
    if (id.isEmpty())
        return;
    // After reprinting, both grids are reloaded with the same top-up kept selected.
    m_topUp.printReceipt(id);
    showMember();
    showTopUps(id);
}

} // namespace kirn::cards
