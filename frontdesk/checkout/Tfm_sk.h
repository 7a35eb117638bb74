#pragma once

#include "checkout/Checkout.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kirn {
class ShiftedPasswordEdit;
}

namespace kirn::frontdesk {

// The checkout dialog ("收款"). A walk-in or member cash payment shows the page "散客": amount
// due, coupon, received and change (received and change are only shown). A member card payment
// shows the page "会员": the member's password, his discounts and balance once it is confirmed,
// and the amount after discount, which the cashier may overwrite. Only one page is usable.
// The dialog stores nothing; the caller pays with its request() after "确定".
class Tfm_sk : public QDialog
{
    Q_OBJECT

public:
    Tfm_sk(Checkout &checkout, const BillHeader &bill, QWidget *parent = nullptr);

    PaymentRequest request() const;
    // The change shown on the page "散客" ("￥4.00"); empty for a card payment and while too
    // little is received.
    QString changeShown() const;

    // A checkout that refused its bill (Checkout::prepare) shows no dialog: rejected at once.
    int exec() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // For the identical dialog of bill modification.
    Tfm_sk(Checkout &checkout, const BillHeader &bill, const QString &className,
           QWidget *parent);

private:
    QWidget *buildWalkInPage();
    QWidget *buildMemberPage();
    void couponChanged();
    void receivedChanged();
    void receivedConfirmed();
    // Enter in the password box: check it and recompute the amount after discount.
    void passwordEntered();
    // "确定" beside the password: check it, the amount after discount stays.
    void passwordConfirmed();
    std::optional<MemberCheck> checkPassword();

    Checkout &m_checkout;
    Money m_money; // the bill's amount
    bool m_passwordChecked = false;
    bool m_updating = false;

    QTabWidget *m_pages;
    QLineEdit *m_consumeMoney;
    QDoubleSpinBox *m_coupon;
    QDoubleSpinBox *m_received;
    QLineEdit *m_change;
    QLineEdit *m_name;
    ShiftedPasswordEdit *m_password;
    QLineEdit *m_serviceDiscount;
    QLineEdit *m_goodsDiscount;
    QLineEdit *m_treatmentDiscount;
    QLineEdit *m_nursingDiscount;
    QLineEdit *m_balance;
    QDoubleSpinBox *m_discountedAmount;
    QPushButton *m_checkPassword;
    QPushButton *m_confirm;
    QPushButton *m_close;
};

// The same dialog, run by the bill-modification window.
class Tfm_skedit final : public Tfm_sk
{
    Q_OBJECT
public:
    Tfm_skedit(Checkout &checkout, const BillHeader &bill, QWidget *parent = nullptr);
};

} // namespace kirn::frontdesk
