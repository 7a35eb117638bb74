/*
 * Dialog that shows one top-up record and lets the user edit its amount, payment type, date and
 * salesperson, then hands the edited texts to CardTopUp::correct on save. The id sent back is the
 * one copied from the record at construction, not the text of the number box, so the correction
 * always targets the record the dialog opened with. The amount box is filled from the record's
 * money as plain text, and the salesperson box uses the top-up's context to look up staff.
 */
#include "windows/Tfm_modifycz.h"

#include "picker/EmployeeIdBox.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"
#include "windows/CardTopUp.h"
#include "windows/CardWindowParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kirn::cards {

Tfm_modifycz::Tfm_modifycz(CardTopUp &topUp, const TopUpRecord &record, QWidget *parent)
    : QDialog(parent)
    , m_topUp(topUp)
    , m_id(record.id)
    , m_amount(parts::moneyBox(QStringLiteral("edtmoney"), record.money.toPlainText(), this))
    , m_payType(new QComboBox(this))
    , m_date(new QLineEdit(record.date, this))
    , m_salesperson(new staff::EmployeeIdBox(topUp.context(), QStringLiteral("edtsailer"), this))
    , m_save(parts::button(QStringLiteral("保存"), QStringLiteral("bntsave"), this))
    , m_cancel(parts::button(QStringLiteral("取消"), QStringLiteral("bntcancel"), this))
{
    setObjectName(QStringLiteral("Tfm_modifycz"));
    setWindowTitle(QStringLiteral("修改充值单据"));
    setModal(true);

    QLineEdit *card = parts::shownBox(QStringLiteral("edtcardid"), record.card, this);
    QLineEdit *number = parts::shownBox(QStringLiteral("edtid"), record.id, this);
    m_payType->setObjectName(QStringLiteral("cmbpaytype"));
    QStringList payTypes = topUp.payTypes();
    // A payment type no longer listed stays as stored until another is chosen.
    if (!record.payType.isEmpty() && !payTypes.contains(record.payType))
        payTypes << record.payType;
    m_payType->addItems(payTypes);
    m_payType->setCurrentIndex(payTypes.indexOf(record.payType));
    m_date->setObjectName(QStringLiteral("edtdate"));
    m_date->setMaxLength(10);

    auto *form = new QGridLayout;
    parts::addRow(form, QStringLiteral("会员卡号："), card);
    parts::addRow(form, QStringLiteral("充值单号："), number);
    parts::addRow(form, QStringLiteral("充值金额："), m_amount);
    parts::addRow(form, QStringLiteral("付款方式："), m_payType);
    parts::addRow(form, QStringLiteral("充值日期："), m_date);
    // The stored salesperson is set before the box is placed in the form, so it opens already
    // filled.
    m_salesperson->setEmployeeId(record.salesperson);
    parts::addRow(form, QStringLiteral("销售员："), m_salesperson);
    parts::layOutDialog(this, form, m_save, m_cancel);

    connect(m_save, &QPushButton::clicked, this, &Tfm_modifycz::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_modifycz::save()
{
    // The texts are passed on unparsed, and checking them is left to CardTopUp::correct. When that
    // call returns false, the dialog stays open with the user's input as typed.
    TopUpCorrection correction;
    correction.id = m_id;
    correction.amount = m_amount->text();
    correction.payType = m_payType->currentText();
    correction.date = m_date->text();
    correction.salesperson = m_salesperson->employeeId();
    if (m_topUp.correct(correction))
        accept();
}

} // namespace kirn::cards
