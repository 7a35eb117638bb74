/*
 * Runs the checkout dialog: it builds two pages, leaves only the one for the checkout's payment
 * kind usable, and keeps that page's boxes in step as the cashier types. On the walk-in page, a
 * coupon change recomputes the received amount through pricing::tenderForCoupon, and each received
 * change recomputes the change through pricing::tenderForReceived. On the member page the typed
 * password goes to Checkout::checkPassword, which fills the discounts and balance and, on Enter,
 * the amount after discount. Nothing is written anywhere; request() gathers the boxes for the
 * caller once the dialog is accepted.
 */
#include "checkout/Tfm_sk.h"

#include "MemberPassword.h"
#include "app/AppContext.h"
#include "bill/Pricing.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kirn::frontdesk {
namespace {

// Upper bound of every money box, in yuan; with the lower bound of 0, no negative amount can be
// typed.
constexpr double MaximumAmount = 99999999.99;

QDoubleSpinBox *moneyBox(const QString &name, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setPrefix(QStringLiteral("￥"));
    box->setDecimals(2);
    box->setRange(0, MaximumAmount);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setGroupSeparatorShown(true);
    return box;
}

// What a money box holds, in cents (the box shows two decimals).
Money amountIn(const QDoubleSpinBox &box)
{
    return Money::fromYuan(box.value());
}

QLineEdit *readOnlyBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    // No focus, so Tab and the Enter path pass over boxes that only show a value.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// A read-only percentage box followed by "%".
QWidget *percentRow(QLineEdit *box, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(new QLabel(QStringLiteral("%"), row));
    return row;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Not auto-default: a button that has focus does not take Enter, so only the button made
    // default answers it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Delegates with the object name Tfm_sk; Tfm_skedit passes its own name to the same constructor.
Tfm_sk::Tfm_sk(Checkout &checkout, const BillHeader &bill, QWidget *parent)
    : Tfm_sk(checkout, bill, QStringLiteral("Tfm_sk"), parent)
{
}

int Tfm_sk::exec()
{
    // A refused checkout is rejected without showing anything; setResult makes result() agree with
    // the returned value.
    if (m_checkout.refused()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

Tfm_sk::Tfm_sk(Checkout &checkout, const BillHeader &bill, const QString &className,
               QWidget *parent)
    : QDialog(parent)
    , m_checkout(checkout)
    , m_money(bill.money)
    , m_pages(new QTabWidget(this))
{
    setObjectName(className);
    setWindowTitle(QStringLiteral("收款"));
    m_pages->setObjectName(QStringLiteral("pgcnt"));
    // The order the tabs are added fixes the indexes used below: 0 is the walk-in page, 1 the
    // member page.
    m_pages->addTab(buildWalkInPage(), QStringLiteral("散客"));
    m_pages->addTab(buildMemberPage(), QStringLiteral("会员"));
    m_confirm = button(QStringLiteral("BitBtn1"), QStringLiteral("确定"), this);
    m_close = button(QStringLiteral("BitBtn2"), QStringLiteral("关闭"), this);
    // Enter on the last stop of the keyboard path confirms.
    m_confirm->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // The amount due stays fixed while the dialog is open; the amount after discount starts at the
    // full bill amount until a password check recomputes it.
    m_consumeMoney->setText(format::number(format::moneyFormat(), m_money.toYuan()));
    m_name->setText(bill.consumeName);
    m_discountedAmount->setValue(m_money.toYuan());

    // Only the page of this kind of payment is there to use.
    const bool memberCard = checkout.kind() == payment::PaymentKind::MemberCard;
    // Example: a MemberCash bill gives used = 0, so tab 1 (会员) is hidden and disabled along with
    // its page widget; a MemberCard bill gives used = 1 and tab 0 is treated the same way.
    const int used = memberCard ? 1 : 0;
    m_pages->setCurrentIndex(used);
    m_pages->setTabVisible(1 - used, false);
    m_pages->setTabEnabled(1 - used, false);
    m_pages->widget(1 - used)->setEnabled(false);

    connect(m_coupon, &QDoubleSpinBox::valueChanged, this, &Tfm_sk::couponChanged);
    connect(m_received, &QDoubleSpinBox::valueChanged, this, &Tfm_sk::receivedChanged);
    connect(m_received, &QDoubleSpinBox::editingFinished, this, &Tfm_sk::receivedConfirmed);
    // Any typing after a successful check drops the confirmation, so request() reports a checked
    // password only for the text that was actually checked.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordChecked = false; });
    connect(m_checkPassword, &QPushButton::clicked, this, &Tfm_sk::passwordConfirmed);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sees Enter in the password box before the dialog's default button does (see
    // eventFilter).
    m_password->installEventFilter(this);
    // The password box is not on this Enter path; eventFilter handles its Enter.
    EnterMovesFocus::install(this, {m_coupon, m_received, m_discountedAmount});

    // The amount due is received unless a coupon says otherwise.
    couponChanged();
    // Taken only after every box is filled and the change box has its large font, so the fixed
    // size fits the contents.
    setFixedSize(sizeHint());
    (memberCard ? static_cast<QWidget *>(m_password) : m_coupon)->setFocus();
}

QWidget *Tfm_sk::buildWalkInPage()
{
    auto *page = new QWidget;
    m_consumeMoney = readOnlyBox(QStringLiteral("dbedtconmoney"), page);
    m_coupon = moneyBox(QStringLiteral("dbTicketMoney"), page);
    m_received = moneyBox(QStringLiteral("realmoney"), page);
    m_change = readOnlyBox(QStringLiteral("givemoney"), page);
    // The change is what the cashier reads off while counting it out: large.
    QFont large = m_change->font();
    // Example: a 9-point font becomes 18 and a 12-point font 24; it is never below 18 points.
    large.setPointSize(qMax(18, 2 * large.pointSize()));
    large.setBold(true);
    m_change->setFont(large);
    auto *caption = new QLabel(QStringLiteral("散客付款"), page);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("应收金额："), m_consumeMoney);
    form->addRow(QStringLiteral("消费券："), m_coupon);
    form->addRow(QStringLiteral("实收金额："), m_received);
    form->addRow(QStringLiteral("找零："), m_change);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(caption);
    layout->addLayout(form);
    return page;
}

QWidget *Tfm_sk::buildMemberPage()
{
    auto *page = new QWidget;
    m_name = readOnlyBox(QStringLiteral("edtname"), page);
    m_password = new ShiftedPasswordEdit(page);
    m_password->setObjectName(QStringLiteral("pwd"));
    m_password->setEchoMode(QLineEdit::Password);
    members::password::prepareEdit(*m_password);
    m_checkPassword = button(QStringLiteral("BitBtn3"), QStringLiteral("确定"), page);
    m_serviceDiscount = readOnlyBox(QStringLiteral("edtdiscount"), page);
    m_goodsDiscount = readOnlyBox(QStringLiteral("edtgoodsdis"), page);
    m_treatmentDiscount = readOnlyBox(QStringLiteral("edttreatdis"), page);
    m_nursingDiscount = readOnlyBox(QStringLiteral("edtnursedis"), page);
    m_balance = readOnlyBox(QStringLiteral("edtremainmoney"), page);
    m_discountedAmount = moneyBox(QStringLiteral("dismoney"), page);

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password);
    passwordRow->addWidget(m_checkPassword);
    auto *caption = new QLabel(QStringLiteral("会员信息"), page);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("姓名："), m_name);
    form->addRow(QStringLiteral("密码："), passwordRow);
    form->addRow(QStringLiteral("服务折扣："), percentRow(m_serviceDiscount, page));
    form->addRow(QStringLiteral("产品折扣："), percentRow(m_goodsDiscount, page));
    form->addRow(QStringLiteral("疗程折扣："), percentRow(m_treatmentDiscount, page));
    form->addRow(QStringLiteral("护理折扣："), percentRow(m_nursingDiscount, page));
    form->addRow(QStringLiteral("余额："), m_balance);
    form->addRow(QStringLiteral("折后金额："), m_discountedAmount);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(caption);
    layout->addLayout(form);
    return page;
}

PaymentRequest Tfm_sk::request() const
{
    // Both pages' boxes are read whatever page is in use, amounts in cents through amountIn; the
    // password text goes along with whether the last check passed.
    PaymentRequest r;
    r.coupon = amountIn(*m_coupon);
    r.received = amountIn(*m_received);
    r.amountAfterDiscount = amountIn(*m_discountedAmount);
    r.passwordChecked = m_passwordChecked;
    r.password = m_password->text();
    return r;
}

QString Tfm_sk::changeShown() const
{
    // Index 0 is the walk-in page; its change box is empty whenever receivedChanged had no change
    // to show.
    return m_pages->currentIndex() == 0 ? m_change->text() : QString();
}

bool Tfm_sk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_password && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and keypad Enter count only with no modifier besides the keypad flag;
        // Shift+Return, for example, is not taken and passes on.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            passwordEntered();
            // Consumed, so the dialog's default button does not also accept the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfm_sk::couponChanged()
{
    // The tender for the new coupon gives the amount to receive. The explicit receivedChanged call
    // refreshes the change even when setValue leaves the value as it was and so emits no signal.
    const pricing::Tender tender = pricing::tenderForCoupon(m_money, amountIn(*m_coupon));
    m_received->setValue(tender.received.toYuan());
    receivedChanged();
}

void Tfm_sk::receivedChanged()
{
    // tenderForReceived may correct what was typed; the corrected value is written back with
    // signals blocked, so receivedChanged does not run again for it.
    const pricing::Tender tender = pricing::tenderForReceived(m_money, amountIn(*m_coupon), amountIn(*m_received));
    if (tender.received != amountIn(*m_received)) {
        const QSignalBlocker blocker(m_received);
        m_received->setValue(tender.received.toYuan());
    }
    // When there is no change (nullopt), the box is left empty rather than showing 0.
    m_change->setText(tender.change ? format::number(format::moneyFormat(), tender.change->toYuan()) : QString());
}

// Too little received without a coupon: the cashier stays in the box.
void Tfm_sk::receivedConfirmed()
{
    // Example: a bill of 100.00, coupon 0 and 80.00 received on the walk-in page sends focus back
    // to the received box.
    if (amountIn(*m_coupon).isZero() && amountIn(*m_received) < m_money && m_pages->currentIndex() == 0)
        m_received->setFocus();
}

void Tfm_sk::passwordEntered()
{
    // An empty password is not checked at all, so it neither clears the box nor counts as wrong.
    if (m_password->text().isEmpty())
        return;
    const std::optional<MemberCheck> check = checkPassword();
    if (!check)
        return;
    // The checkout computes the discounted amount for the confirmed member's discounts; selecting
    // it lets the cashier overwrite it by typing.
    m_discountedAmount->setValue(m_checkout.discountedAmount(*check).toYuan());
    m_discountedAmount->setFocus();
    m_discountedAmount->selectAll();
}

void Tfm_sk::passwordConfirmed()
{
    if (m_password->text().isEmpty())
        return;
    checkPassword();
}

std::optional<MemberCheck> Tfm_sk::checkPassword()
{
    // The flag follows the last check only: a failure resets it even after an earlier success.
    const std::optional<MemberCheck> check = m_checkout.checkPassword(m_password->text());
    m_passwordChecked = check.has_value();
    if (!check) {
        // A wrong password is typed again from the start.
        m_password->clear();
        m_password->setFocus();
        return std::nullopt;
    }
    // Discounts are shown as plain numbers beside the "%" label; the balance uses the money
    // format.
    m_serviceDiscount->setText(format::general(check->discounts.service));
    m_goodsDiscount->setText(format::general(check->discounts.goods));
    m_treatmentDiscount->setText(format::general(check->discounts.treatment));
    m_nursingDiscount->setText(format::general(check->discounts.nursing));
    m_balance->setText(format::number(format::moneyFormat(), check->balance.toYuan()));
    return check;
}

// Differs from Tfm_sk only in its object name.
Tfm_skedit::Tfm_skedit(Checkout &checkout, const BillHeader &bill, QWidget *parent)
    : Tfm_sk(checkout, bill, QStringLiteral("Tfm_skedit"), parent)
{
}

} // namespace kirn::frontdesk
