/*
 * Dialog for correcting a card sale. It shows the card, bill and sale numbers and lets the user
 * edit the four money amounts, the card type, the payment type and up to three salespeople. Type
 * choices come from CardSale::cardTypes and payment types from CardSale::payTypes, with the stored
 * values preselected. Saving copies the raw texts and the chosen ids into a SaleCorrection and
 * passes it to CardSale::correct. The dialog closes with Accepted only when that call succeeds.
 */
#include "windows/Tfm_modifysk.h"

#include "picker/EmployeeIdBox.h"
#include "text/Money.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/FieldEditors.h"
#include "windows/CardSale.h"
#include "windows/CardWindowParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kirn::cards {
Tfm_modifysk::Tfm_modifysk(CardSale &sale, const SaleRecord &record, QWidget *parent)
    : QDialog(parent)
    , m_sale(sale)
    , m_saleId(record.saleId)
    , m_listPrice(parts::moneyBox(QStringLiteral("edtprice"), record.listPrice.toPlainText(), this))
    , m_salePrice(parts::moneyBox(QStringLiteral("edtsaleprice"), record.salePrice.toPlainText(), this))
    , m_usable(parts::moneyBox(QStringLiteral("edtusable"), record.usableAmount.toPlainText(), this))
    , m_owed(parts::moneyBox(QStringLiteral("edtowe"), record.owed.toPlainText(), this))
    , m_type(new LookupComboBox(this))
    , m_payType(new QComboBox(this))
    , m_save(parts::button(QStringLiteral("保存"), QStringLiteral("bntsave"), this))
    , m_cancel(parts::button(QStringLiteral("取消"), QStringLiteral("bntcancel"), this))
{
    setObjectName(QStringLiteral("Tfm_modifysk"));
    setWindowTitle(QStringLiteral("售卡单据修改"));
    setModal(true);

    QList<QPair<QString, QString>> types;
    // Only the id and name of each type reach the combo box; its value is the type id, which save
    // reads back.
    for (const CardTypeChoice &type : sale.cardTypes())
        types.append({type.id, type.name});
    m_type->setObjectName(QStringLiteral("cmbtype"));
    m_type->setChoices(types);
    // The stored type is preselected by its id, not by its name.
    m_type->setValue(record.typeId);

    m_payType->setObjectName(QStringLiteral("cmbpaytype"));
    QStringList payTypes = sale.payTypes();
    // A payment type no longer listed stays as stored until another is chosen.
    if (!record.payType.isEmpty() && !payTypes.contains(record.payType))
        payTypes << record.payType;
    m_payType->addItems(payTypes);
    m_payType->setCurrentIndex(payTypes.indexOf(record.payType));


    auto *form = new QGridLayout;
    // The card, bill and sale numbers are only shown. The sale id sent back comes from m_saleId,
    // not from these boxes.
    parts::addRow(form, QStringLiteral("卡    号："), parts::shownBox(QStringLiteral("edtcardid"), record.cardId, this));
    parts::addRow(form, QStringLiteral("总 单 号："), parts::shownBox(QStringLiteral("edtconsumeid"), record.consumeId, this));
    parts::addRow(form, QStringLiteral("售卡单号："), parts::shownBox(QStringLiteral("edtsaleid"), record.saleId, this));
    parts::addRow(form, QStringLiteral("标  价："), m_listPrice);
    parts::addRow(form, QStringLiteral("售  价："), m_salePrice);
    parts::addRow(form, QStringLiteral("可用额："), m_usable);
    parts::addRow(form, QStringLiteral("欠  款："), m_owed);
    parts::addRow(form, QStringLiteral("卡  类："), m_type);
    parts::addRow(form, QStringLiteral("支  付："), m_payType);
    const QStringList captions{QStringLiteral("销售员一："), QStringLiteral("销售员二："), QStringLiteral("销售员三：")};
    // Builds one EmployeeIdBox per caption, named edtsailer1 to edtsailer3. ids.value(i) gives an
    // empty string when the record holds fewer than i+1 ids, which leaves that box empty.
    for (int i = 0; i < captions.size(); ++i) {
        auto *box = new staff::EmployeeIdBox(sale.context(), QStringLiteral("edtsailer%1").arg(i + 1), this);
        box->setEmployeeId(record.salespeople.ids.value(i));
        m_salespeople << box;
        parts::addRow(form, captions.at(i), box);
    }
    parts::layOutDialog(this, form, m_save, m_cancel);

    connect(m_save, &QPushButton::clicked, this, &Tfm_modifysk::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_modifysk::save()
{
    // The money texts go over unparsed, so converting them to amounts is left to
    // CardSale::correct.
    SaleCorrection correction;
    correction.saleId = m_saleId;
    correction.listPrice = m_listPrice->text();
    correction.salePrice = m_salePrice->text();
    correction.usableAmount = m_usable->text();
    correction.owed = m_owed->text();
    correction.typeId = m_type->value().toString();
    correction.payType = m_payType->currentText();
    // The boxes are read in creation order, so the correction's list runs 销售员一, 二, 三, matching the
    // Sailer1–3 columns.
    for (const staff::EmployeeIdBox *box : std::as_const(m_salespeople))
        correction.salespeople << box->employeeId();
    // When correct fails, the dialog stays open with the entries as typed.
    if (m_sale.correct(correction))
        accept();
}

} // namespace kirn::cards
