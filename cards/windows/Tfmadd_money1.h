#pragma once

#include "windows/CardTopUp.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kirn {
class AppContext;
class DataGrid;
class ShiftedPasswordEdit;
}
namespace kirn::staff {
class EmployeeIdBox;
}

namespace kirn::cards {

// Card top-up ("会员卡充值"): finds a member whose card may be used, reads the card, tops up
// account and card and prints the receipt; corrects, deletes and reprints the member's top-ups.
class Tfmadd_money1 final : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmadd_money1(AppContext &context, QWidget *parent = nullptr);

    // "确定".
    void findMember();
    // "读卡".
    void readCard();
    // "充值".
    void topUp();
    // "修改充值单据", "删除充值单据", "重打票据", for the current top-up.
    void correctTopUp();
    void removeTopUp();
    void reprint();

    DataGrid *memberGrid() const { return m_memberGrid; }
    DataGrid *topUpGrid() const { return m_topUps; }

private:
    void activate();
    void showMember();
    void showTopUps(const QString &current = {});
    QString currentTopUpId() const;
    void enableTopUp(bool enabled);

    AppContext &m_context;
    CardTopUp m_topUp;
    std::optional<TopUpMember> m_member;
    QLineEdit *m_card;
    ShiftedPasswordEdit *m_password;
    QPushButton *m_find;
    QPushButton *m_read;
    QLabel *m_balanceLabel;
    QLineEdit *m_cardBalance;
    QPushButton *m_exit;
    DataGrid *m_memberGrid;
    QLineEdit *m_amount;
    QLineEdit *m_repeatedAmount;
    QLineEdit *m_reward;
    QLineEdit *m_points;
    QLineEdit *m_memo;
    QComboBox *m_payType;
    staff::EmployeeIdBox *m_salesperson;
    QPushButton *m_add;
    QPushButton *m_correct;
    QPushButton *m_remove;
    QPushButton *m_reprint;
    DataGrid *m_topUps;
};

} // namespace kirn::cards
