#pragma once

#include "windows/TopUpRepository.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kirn::cards {

class CardTopUp;

// Correction of a top-up ("修改充值单据"): its amount, payment type and date. "保存" stores the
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
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace kirn::cards
