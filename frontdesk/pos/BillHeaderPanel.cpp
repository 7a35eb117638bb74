/*
 * Shows and edits the current bill's header: the computer number (read-only and never focused),
 * the paper bill number, the payment type, and the pay, reprint and void buttons. The buttons only
 * emit signals, so the owner carries out each action. loadPayTypes must run first to fill
 * m_payTypes, since offerPayTypes can list only what it holds. showBill sets the texts and decides
 * which controls are usable from whether the bill is paid. saveTyped is the only path by which the
 * panel's edits reach the bill: it writes a changed paper number and payment type into it and
 * saves the header.
 */
#include "pos/BillHeaderPanel.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "bill/BillTypes.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace kirn::frontdesk {
namespace {

const QString OpenFailed = QStringLiteral("数据打开出错!");

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// In FrontDesk mode the pay button reads 收款, in any other mode 保存单据. Both emit payRequested.
BillHeaderPanel::BillHeaderPanel(AppContext &context, PosMode mode, QWidget *parent)
    : QGroupBox(QStringLiteral("单据信息"), parent)
    , m_context(context)
    , m_consumeId(new QLineEdit(this))
    , m_manualNumber(new QLineEdit(this))
    , m_payType(new QComboBox(this))
    , m_pay(button(QStringLiteral("bntpay"),
                   mode == PosMode::FrontDesk ? QStringLiteral("收款(&Q)") : QStringLiteral("保存单据(&Q)"), this))
    , m_reprint(button(QStringLiteral("SPT_reprt"), QStringLiteral("重打小票(&P)"), this))
    , m_void(button(QStringLiteral("bntvoid"), QStringLiteral("作废(&V)"), this))
{
    setObjectName(QStringLiteral("GroupBox5"));
    m_consumeId->setObjectName(QStringLiteral("dbtextconsumeid"));
    m_consumeId->setReadOnly(true);
    m_consumeId->setFocusPolicy(Qt::NoFocus);
    m_manualNumber->setObjectName(QStringLiteral("dbedtmanid"));
    m_manualNumber->setValidator(new GbkWidthValidator(10, m_manualNumber));
    // Starts read-only; showBill makes the number editable only for an open bill with a customer
    // name.
    m_manualNumber->setReadOnly(true);
    m_payType->setObjectName(QStringLiteral("dbpaytype"));
    m_void->setToolTip(QStringLiteral("作废未结账的单据：单据和它的服务一并删除"));

    // One row: the three fields and the buttons.
    auto *layout = new QHBoxLayout(this);
    for (const auto &[label, field] : {std::pair<QString, QWidget *>{QStringLiteral("电脑单号"), m_consumeId},
                                       {QStringLiteral("手工单据"), m_manualNumber},
                                       {QStringLiteral("支付方式："), m_payType}}) {
        layout->addWidget(new QLabel(label, this));
        layout->addWidget(field, 1);
    }
    for (QPushButton *b : {m_pay, m_reprint, m_void})
        layout->addWidget(b);

    // Typed letters are turned upper case as they are entered: "ab12" becomes "AB12". The cursor
    // is put back, because setText moves it to the end. Text that is already upper case is left
    // alone, so the cursor and the undo history are untouched.
    connect(m_manualNumber, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text == text.toUpper())
            return;
        const int cursor = m_manualNumber->cursorPosition();
        m_manualNumber->setText(text.toUpper());
        m_manualNumber->setCursorPosition(cursor);
    });
    // Fires only when the field is editable and the text differs from what showBill or saveTyped
    // last put there. Leaving the field unchanged therefore emits nothing.
    connect(m_manualNumber, &QLineEdit::editingFinished, this, [this] {
        if (!m_manualNumber->isReadOnly() && m_manualNumber->text() != m_shownManualNumber)
            emit manualNumberEdited();
    });
    // activated comes only from the cashier's choice, never from the setCurrentIndex calls in
    // offerPayTypes.
    connect(m_payType, &QComboBox::activated, this, &BillHeaderPanel::payTypeChosen);
    connect(m_pay, &QPushButton::clicked, this, &BillHeaderPanel::payRequested);
    connect(m_reprint, &QPushButton::clicked, this, &BillHeaderPanel::reprintRequested);
    connect(m_void, &QPushButton::clicked, this, &BillHeaderPanel::voidRequested);
    // Enter walks from the paper bill number to the payment type and on.
    EnterMovesFocus::install(this, {m_manualNumber, m_payType});
    setTabOrder(m_manualNumber, m_payType);
}

void BillHeaderPanel::loadPayTypes()
{
    QSqlQuery q(m_context.database());
    // On a failed read m_payTypes stays empty, but the box is still reset below.
    if (!q.exec(QStringLiteral("SELECT PayTypeName FROM PayType ORDER BY PayTypeID"))) {
        m_context.prompter().error(OpenFailed + QLatin1Char('\n') + q.lastError().text());
    } else {
        while (q.next())
            m_payTypes.append(q.value(0).toString());
    }
    // Starts with every type listed and none selected, as for no bill.
    offerPayTypes(false, QString());
}

// A walk-in customer has no card to pay from: his bill is not offered "卡付". A type the bill
// holds is always listed, so that the box shows what is stored.
void BillHeaderPanel::offerPayTypes(bool walkIn, const QString &held)
{
    // Worked example: with types A, card and B, a walk-in bill holding nothing is offered A and B.
    // A walk-in bill holding card is offered all three.
    QStringList offered;
    for (const QString &type : std::as_const(m_payTypes))
        if (!walkIn || type != cardPaymentTypeName() || type == held)
            offered.append(type);
    // A held type that PayType does not list is added at the end, so the stored value can still be
    // shown.
    if (!held.isEmpty() && !offered.contains(held))
        offered.append(held);
    // The box is refilled only when the list really differs, so showing bill after bill does not
    // clear it each time.
    if (offered != m_offered) {
        m_payType->clear();
        m_payType->addItems(offered);
        m_offered = offered;
    }
    // No held type gives index -1, a blank box, which saveTyped reads back as an empty type.
    m_payType->setCurrentIndex(held.isEmpty() ? -1 : int(offered.indexOf(held)));
}

void BillHeaderPanel::showBill(const Bill *bill)
{
    // With no bill, a default header blanks every field.
    const BillHeader header = bill ? bill->header() : BillHeader();
    m_consumeId->setText(header.consumeId);
    m_manualNumber->setText(header.manualNumber);
    m_shownManualNumber = header.manualNumber;
    offerPayTypes(header.isWalkIn(), header.payTypeName);

    // Paid bill: only reprint is enabled. Open bill: pay, void and the payment type. No bill: none
    // of them.
    const bool paid = bill && bill->isPaid();
    const bool open = bill && !paid;
    m_pay->setEnabled(open);
    m_reprint->setEnabled(paid);
    m_void->setEnabled(open);
    m_manualNumber->setEnabled(bill != nullptr);
    // The paper number is enabled for any bill but editable only while the bill is open and has a
    // customer name.
    m_manualNumber->setReadOnly(!open || header.consumeName.isEmpty());
    m_payType->setEnabled(open);
}

bool BillHeaderPanel::saveTyped(Bill &bill)
{
    // A paid bill is never written; returning true means there is nothing to save.
    if (bill.isPaid())
        return true;
    const BillHeader &h = bill.header();
    const QString payType = m_payType->currentIndex() < 0 ? QString() : m_payType->currentText();
    const bool manualChanged = !m_manualNumber->isReadOnly() && m_manualNumber->text() != h.manualNumber;
    // When nothing differs from the header, no save is made and the result is true.
    if (!manualChanged && payType == h.payTypeName)
        return true;
    if (manualChanged)
        bill.setManualNumber(m_manualNumber->text());
    // The payment type is set even when only the paper number changed.
    bill.setPayTypeName(payType);
    // The field shows the number as the bill now holds it, and that number becomes the shown one,
    // so editingFinished does not report it as edited again.
    m_manualNumber->setText(bill.header().manualNumber);
    m_shownManualNumber = bill.header().manualNumber;
    return bill.saveHeader();
}

void BillHeaderPanel::focusManualNumber()
{
    m_manualNumber->setFocus();
    m_manualNumber->selectAll();
}

void BillHeaderPanel::focusPayType()
{
    m_payType->setFocus();
}

// The payment type is the last field of the header, the last stop of Enter's walk.
QWidget *BillHeaderPanel::lastField() const
{
    return m_payType;
}

} // namespace kirn::frontdesk
