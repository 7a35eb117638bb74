#pragma once

#include "pos/PosMode.h"
#include "pos/lines/LineKind.h"

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

// The service lines of a bill (ServerConsume) with the columns of the front desk: the service,
// its list price (edited only after a double-click on it), quantity, discount, sale price and
// amount, priced by the bill as the cashier edits them.
class ServiceColumns final : public LineColumns
{
public:
    QList<GridColumn> columns() const override;
    QAbstractItemDelegate *editorFor(const QString &field, QObject *parent) const override;
    QVariant value(const Bill &bill, int row, const QString &field) const override;
    bool isEditable(const Bill &bill, int row, const QString &field) const override;
    bool setValue(Bill &bill, int row, const QString &field, const QVariant &value) override;
    bool unlock(const Bill &bill, int row, const QString &field) override;
    void lock() override { m_listPriceOpen = false; }

private:
    bool m_listPriceOpen = false;
};

// "服务消费": services picked from the service catalogue (Tfmbf_ser).
class ServiceLines final : public LineKind
{
public:
    ServiceLines(AppContext &context, PosMode mode);

    LinePage page() const override;
    int rowCount(const Bill &bill) const override;
    bool add(Bill &bill, QWidget *dialogParent) override;
    bool remove(Bill &bill, int row) override;

private:
    AppContext &m_context;
    PosMode m_mode;
};

} // namespace kirn::frontdesk
