#pragma once

#include <QAbstractTableModel>

namespace kirn::frontdesk {

class Bill;

// The lines of the current bill as the line grid shows and edits them. Edits of quantity,
// discount, sale price and (once unlocked) list price go through the bill, which prices the line,
// recomputes the totals and saves the header; a refused edit leaves the line as it was.
class BillLinesModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ServerID, ServerName, ServerPrice, ServerNumber, Discount, ServerSailPrcie, Servermoney, ColumnCount };

    explicit BillLinesModel(QObject *parent = nullptr);

    // The bill whose lines are shown; nullptr shows none. The bill must outlive its showing.
    void setBill(Bill *bill);
    Bill *bill() const { return m_bill; }
    // Call after the bill's lines changed outside the model (a line added or removed).
    void reload();

    // The list price is edited only after the cashier asked for it (double-click on the column).
    void setListPriceEditable(bool editable) { m_listPriceEditable = editable; }
    bool listPriceEditable() const { return m_listPriceEditable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // A line edit went through: the bill's totals changed and its header was saved.
    void billChanged();

private:
    Bill *m_bill = nullptr;
    bool m_listPriceEditable = false;
};

} // namespace kirn::frontdesk
