#pragma once

#include "ui/recordwindow/RecordWindow.h"

class QDoubleSpinBox;

namespace kirn {
class LookupComboBox;
}

namespace kirn::goods {

// The goods (table Goods): code, name, type, unit, barcode, sale price, latest purchase cost,
// reorder level, on sale. A goods with stock movements or bill lines is never deleted, only
// taken off sale; a barcode names one goods.
class Tfmjc_goods final : public RecordWindow
{
    Q_OBJECT
public:
    explicit Tfmjc_goods(AppContext &context, QWidget *parent = nullptr);

protected:
    void fillNewRow() override;
    bool checkRow() override;
    void prepareRow() override;
    bool mayDelete() override;
    void reloadLookups() override;

private:
    LookupComboBox *m_type;
    QLineEdit *m_barcode;
};

} // namespace kirn::goods
