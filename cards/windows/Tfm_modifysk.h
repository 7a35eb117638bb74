#pragma once

#include "windows/SaleRepository.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kirn {
class LookupComboBox;
}
namespace kirn::staff {
class EmployeeIdBox;
}

namespace kirn::cards {

class CardSale;

// Correction of a sale ("售卡单据修改"): the card's prices and type, the sale's payment type and
// salespeople.
// "保存" stores the correction through the sale and closes with Accepted; "取消" changes nothing.
class Tfm_modifysk final : public QDialog
{
    Q_OBJECT
public:
    Tfm_modifysk(CardSale &sale, const SaleRecord &record, QWidget *parent = nullptr);

    void save();

private:
    CardSale &m_sale;
    QString m_saleId;
    QLineEdit *m_listPrice;
    QLineEdit *m_salePrice;
    QLineEdit *m_usable;
    QLineEdit *m_owed;
    LookupComboBox *m_type;
    QComboBox *m_payType;
    QList<staff::EmployeeIdBox *> m_salespeople; // 销售员一, 二, 三
    QPushButton *m_save;
    QPushButton *m_cancel;
};

} // namespace kirn::cards
