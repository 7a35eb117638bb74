/*
 * Table model over the Bill's lines, with one column per Column value in enum order. The headers
 * give the field names the grid matches its columns by. setBill and reload reset the whole model.
 * setData passes each accepted edit to the matching Bill setter, then reports the row and the bill
 * as changed. Which cells are editable depends on the bill being open and, for the list price, on
 * the unlock flag, which setBill clears.
 */
#include "pos/BillLinesModel.h"

#include "bill/Bill.h"
#include "ui/DisplayFormat.h"

#include <cmath>

namespace kirn::frontdesk {
namespace {

// Must stay in the order of the Column enum, since headerData indexes it by section.
const char *const FieldNames[] = {"ServerID", "ServerName", "ServerPrice", "ServerNumber",
                                  "discount", "ServerSailPrcie", "Servermoney"};

} // namespace

BillLinesModel::BillLinesModel(QObject *parent) : QAbstractTableModel(parent) {}

void BillLinesModel::setBill(Bill *bill)
{
    beginResetModel();
    m_bill = bill;
    // A new bill starts with the list price locked again.
    m_listPriceEditable = false;
    endResetModel();
}

// Resets the views without changing the bill; an unlocked list price stays unlocked.
void BillLinesModel::reload()
{
    beginResetModel();
    endResetModel();
}

int BillLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: an index with a valid parent has no children.
    return parent.isValid() || !m_bill ? 0 : m_bill->lineCount();
}

int BillLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BillLinesModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against lineCount, so indexes left from lines removed before reload
    // return nothing.
    if (!m_bill || !index.isValid() || index.row() >= m_bill->lineCount())
        return {};
    // Display and edit get the same raw value; every other role is left empty.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const BillLine &line = m_bill->line(index.row());
    switch (index.column()) {
    case ServerID: return line.serverId;
    case ServerName: return line.serverName;
    case ServerPrice: return line.listPrice;
    case ServerNumber: return line.quantity;
    case Discount: return line.discount;
    case ServerSailPrcie: return line.salePrice;
    case Servermoney: return line.amount;
    default: return {};
    }
}

// The grid picks its columns by these field names.
QVariant BillLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections out of range go to the base class.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole)
        || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(FieldNames[section]);
}

Qt::ItemFlags BillLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Id, name and amount are never editable; the other cells only while the bill is open.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool open = m_bill && !m_bill->isPaid();
    switch (index.column()) {
    case ServerNumber:
    case Discount:
    case ServerSailPrcie:
        if (open)
            f |= Qt::ItemIsEditable;
        break;
    case ServerPrice:
        if (open && m_listPriceEditable)
            f |= Qt::ItemIsEditable;
        break;
    default:
        break;
    }
    return f;
}

bool BillLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags are checked again, so an edit cannot get past the open-bill and unlock rules.
    if (!m_bill || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A value that is not a number is refused.
    const std::optional<double> number = format::toNumber(value);
    // Quantities and prices are never negative; the editors do not offer it either.
    if (!number || *number < 0)
        return false;
    const int row = index.row();
    bool done = false;
    switch (index.column()) {
    // The quantity is rounded half away from zero: 2.5 becomes 3, 2.4 becomes 2.
    case ServerNumber: done = m_bill->setQuantity(row, int(std::lround(*number))); break;
    case Discount: done = m_bill->setDiscount(row, *number); break;
    case ServerSailPrcie: done = m_bill->setSalePrice(row, *number); break;
    case ServerPrice: done = m_bill->setListPrice(row, *number); break;
    default: break;
    }
    // The bill may have changed the line even when saving its header failed: show what it holds.
    emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    emit billChanged();
    // The signals go out whether or not the bill accepted the edit; the result tells which.
    return done;
}

} // namespace kirn::frontdesk
