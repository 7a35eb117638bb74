/*
 * A table model over one line kind for the current bill. It flattens every column set of the kind
 * into one list, so that each grid column maps to a set and a field name. Row count, values and
 * edits go to the kind and to that set. Setting a new bill, or reloading a bill that is no longer
 * open, closes cells that a double-click had opened.
 */
#include "pos/lines/LinesModel.h"

#include "bill/Bill.h"
#include "pos/lines/LineKind.h"

namespace kirn::frontdesk {

LinesModel::LinesModel(LineKind &kind, QObject *parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
{
    // The columns follow set order and then each set's own order: the goods page shows its 7
    // columns at indices 0–6, and the staff columns follow from 7.
    for (LineColumns *set : kind.columnSets())
        for (const GridColumn &column : set->columns())
            m_columns.append({set, column.field});
}

void LinesModel::setBill(Bill *bill)
{
    beginResetModel();
    m_bill = bill;
    // Cells opened on the previous bill must not stay open on the new one.
    for (LineColumns *set : m_kind.columnSets())
        set->lock();
    endResetModel();
}

void LinesModel::reload()
{
    beginResetModel();
    // Only a paid or missing bill closes opened cells; an open bill keeps them across a reload.
    if (!isOpen())
        for (LineColumns *set : m_kind.columnSets())
            set->lock();
    endResetModel();
}

QString LinesModel::field(int column) const
{
    const Column *c = columnAt(column);
    return c ? c->field : QString();
}

const LinesModel::Column *LinesModel::columnAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? &m_columns[column] : nullptr;
}

bool LinesModel::isOpen() const
{
    return m_bill && !m_bill->isPaid();
}

bool LinesModel::unlock(int row, const QString &field)
{
    if (!isOpen() || row < 0 || row >= rowCount())
        return false;
    // The field name is matched without regard to case, the first matching column wins, and the
    // set receives its own spelling of the field.
    for (const Column &c : std::as_const(m_columns))
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.set->unlock(*m_bill, row, c.field);
    return false;
}

int LinesModel::rowCount(const QModelIndex &parent) const
{
    // With no bill there are no rows.
    return parent.isValid() || !m_bill ? 0 : m_kind.rowCount(*m_bill);
}

int LinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant LinesModel::data(const QModelIndex &index, int role) const
{
    const Column *c = columnAt(index.column());
    if (!c || !m_bill || !index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return c->set->value(*m_bill, index.row(), c->field);
}

// The grid picks its columns by these field names.
QVariant LinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const Column *c = columnAt(section);
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || !c)
        return QAbstractTableModel::headerData(section, orientation, role);
    return c->field;
}

Qt::ItemFlags LinesModel::flags(const QModelIndex &index) const
{
    const Column *c = columnAt(index.column());
    if (!index.isValid() || !c)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only on an open bill, within the rows, and when its set allows it; this
    // check also guards setData().
    if (isOpen() && index.row() < rowCount() && c->set->isEditable(*m_bill, index.row(), c->field))
        f |= Qt::ItemIsEditable;
    return f;
}

bool LinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Column *c = columnAt(index.column());
    if (!c || !m_bill || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const bool done = c->set->setValue(*m_bill, row, c->field, value);
    // The bill may have changed the line even when saving its header failed: show what it holds.
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    // billChanged is emitted whether or not the edit was accepted, so listeners refresh in both
    // cases.
    emit billChanged();
    return done;
}

} // namespace kirn::frontdesk
