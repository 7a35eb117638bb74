#pragma once

#include "pos/PosMode.h"
#include "pos/lines/LineKind.h"

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

// The goods lines of a bill (GoodsConsume) with the columns of the front desk: the goods, its
// list price, quantity, discount, sale price and amount, priced by the bill as the cashier edits
// them, as service lines are.
class GoodsColumns final : public LineColumns
{
public:
    QList<GridColumn> columns() const override;
    QAbstractItemDelegate *editorFor(const QString &field, QObject *parent) const override;
    QVariant value(const Bill &bill, int row, const QString &field) const override;
    bool isEditable(const Bill &bill, int row, const QString &field) const override;
    bool setValue(Bill &bill, int row, const QString &field, const QVariant &value) override;
};

// "产品消费": retail goods picked from the goods on sale (Tfmbf_goods), by code, barcode (a
// scanner types it and Enter) or part of the name.
class GoodsLines final : public LineKind
{
public:
    GoodsLines(AppContext &context, PosMode mode);

    LinePage page() const override;
    int rowCount(const Bill &bill) const override;
    bool add(Bill &bill, QWidget *dialogParent) override;
    bool remove(Bill &bill, int row) override;

private:
    AppContext &m_context;
    PosMode m_mode;
};

} // namespace kirn::frontdesk
