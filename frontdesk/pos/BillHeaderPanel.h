#pragma once

#include "pos/PosMode.h"

#include <QGroupBox>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

class Bill;

// "单据信息": the current bill's numbers (电脑单号, the paper bill's 手工单据) and payment type,
// with the buttons that act on the bill as a whole: checkout, reprint and voiding an open bill.
class BillHeaderPanel final : public QGroupBox
{
    Q_OBJECT

public:
    BillHeaderPanel(AppContext &context, PosMode mode, QWidget *parent = nullptr);

    // The payment types of PayType; the message is shown when they cannot be read.
    void loadPayTypes();
    // The bill's header and the state of every control for it (nullptr: no bill).
    void showBill(const Bill *bill);
    // What the cashier typed or chose (paper number, payment type) goes into the bill, and the
    // header is saved when it changed; false when saving failed.
    bool saveTyped(Bill &bill);
    void focusManualNumber();
    void focusPayType();
    QWidget *lastField() const;

signals:
    void payRequested();
    void reprintRequested();
    void voidRequested();
    // The paper number was edited, or a payment type chosen.
    void manualNumberEdited();
    void payTypeChosen();

private:
    AppContext &m_context;
    QLineEdit *m_consumeId;
    QLineEdit *m_manualNumber;
    QComboBox *m_payType;
    QPushButton *m_pay;
    QPushButton *m_reprint;
    QPushButton *m_void;
    QString m_shownManualNumber;
    QStringList m_payTypes;  // every type of PayType, in its order
    QStringList m_offered;   // the types the box lists now

    void offerPayTypes(bool walkIn, const QString &held);
};

} // namespace kirn::frontdesk
