#pragma once

#include "windows/TopUpRepository.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kirn::staff {
class EmployeeIdBox;
}

namespace kirn::cards {

class CardTopUp;

// Correction of a top-up ("修改充值单据"): its amount, payment type, date and salesperson. "保存" stores the
// correction through the top-up and closes with Accepted; "取消" changes nothing.
class Tfm_modifycz final : public QDialog
{
    Q_OBJECT
public:
    Tfm_modifycz(CardTopUp &topUp, const TopUpRecord &record, QWidget *parent = nullptr);

    void save();

private:
    CardTopUp &m_topUp;
    QString m_id;
    QLineEdit *m_amount;
    QComboBox *m_payType;
    QLineEdit *m_date;
    staff::EmployeeIdBox *m_salesperson;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace kirn::cards
