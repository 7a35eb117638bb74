#pragma once

#include "stock/DocumentDraft.h"
#include "stock/StockBook.h"

#include <QWidget>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace kirn {
class AppContext;
class DataGrid;
class NumberEdit;
}

namespace kirn::staff {
class EmployeeIdBox;
}

namespace kirn::goods {

// A stock document typed line by line - goods by code or barcode, quantity and, for a stock-in,
// the unit cost - and saved as one document by the stock book; below it the documents of the
// last three months, any of which can be taken back with a document of its own. Stock-in asks for
// the supplier, staff use for the employee. F4 in the goods box opens the goods picker.
// Tfm_goodsin and Tfm_goodsuse are its two forms.
class StockDocumentWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Form { StockIn, StaffUse };

    // Reloads the documents below (the window's activation).
    void refreshDocuments();

protected:
    StockDocumentWindow(AppContext &context, Form form, QWidget *parent);
    // F4 in the goods box opens the goods picker.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildLineEntry();
    void addLine();
    void removeLine();
    void showLines();
    void save();
    void reverseSelected();

    AppContext &m_context;
    Form m_form;
    DocumentDraft m_draft;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_supplier = nullptr;
    staff::EmployeeIdBox *m_employee = nullptr;
    QLineEdit *m_memo = nullptr;
    QLineEdit *m_goods = nullptr;
    NumberEdit *m_quantity = nullptr;
    QDoubleSpinBox *m_cost = nullptr;
    QStandardItemModel *m_lineModel = nullptr;
    DataGrid *m_lines = nullptr;
    QLabel *m_total = nullptr;
    DataGrid *m_documents = nullptr;
};

// 产品进货: stock-in documents.
class Tfm_goodsin final : public StockDocumentWindow
{
    Q_OBJECT
public:
    explicit Tfm_goodsin(AppContext &context, QWidget *parent = nullptr)
        : StockDocumentWindow(context, Form::StockIn, parent)
    {
    }
};

// 产品领用: goods used at the chair.
class Tfm_goodsuse final : public StockDocumentWindow
{
    Q_OBJECT
public:
    explicit Tfm_goodsuse(AppContext &context, QWidget *parent = nullptr)
        : StockDocumentWindow(context, Form::StaffUse, parent)
    {
    }
};

} // namespace kirn::goods
