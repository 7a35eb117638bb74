#pragma once

#include "windows/CardSale.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kirn {
class AppContext;
class DataGrid;
}
namespace kirn::staff {
class EmployeeIdBox;
}

namespace kirn::cards {

// Card sale ("卡销售"): registers a new card, creates its member and sale rows, issues the card
// and prints the sale receipt; deletes, corrects and reprints sales from the sales grid.
class Tfmsellcard final : public QWidget
{
    Q_OBJECT
public:
    explicit Tfmsellcard(AppContext &context, QWidget *parent = nullptr);

    // "售卡".
    void sell();
    // "删除已售卡", for the current sale.
    void removeSale();
    // "修改售卡单据", for the current sale.
    void correctSale();
    // "重打票", for the current sale.
    void reprint();

    DataGrid *salesGrid() const { return m_sales; }

private:
    void activate();
    // Enter in the card number box.
    void checkNumber();
    // Shows every sale; `current` (a sale number) becomes the current row when listed.
    void showSales(const QString &current = {});
    QString currentSaleId() const;
    void clearForm();

    AppContext &m_context;
    CardSale m_sale;
    QLineEdit *m_number;
    QComboBox *m_type;
    QLineEdit *m_listPrice;
    QLineEdit *m_salePrice;
    QLineEdit *m_usable;
    QLineEdit *m_owed;
    QComboBox *m_payType;
    QLineEdit *m_manualNumber;
    QList<staff::EmployeeIdBox *> m_salespeople; // 销售员一, 二, 三
    DataGrid *m_sales;
    QPushButton *m_sell;
    QPushButton *m_close;
    QPushButton *m_remove;
    QPushButton *m_correct;
    QPushButton *m_reprint;
};

} // namespace kirn::cards
