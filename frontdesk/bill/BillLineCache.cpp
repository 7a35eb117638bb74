#include "BillLineCache.h"

namespace kirn::frontdesk {

void BillLineCache::reset(const QList<BillLine> &stored)
{
    m_rows.clear();
    m_deletedIds.clear();
    for (const BillLine &line : stored)
        m_rows.append({line, State::Stored});
}

QList<BillLine> BillLineCache::lines() const
{
    QList<BillLine> out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out.append(row.line);
    return out;
}

void BillLineCache::append(const BillLine &line)
{
    m_rows.append({line, State::Inserted});
}

void BillLineCache::replace(int row, const BillLine &line)
{
    Row &r = m_rows[row];
    r.line = line;
    if (r.state == State::Stored)
        r.state = State::Modified;
}

void BillLineCache::remove(int row)
{
    const Row r = m_rows.takeAt(row);
    // A line that never reached the database just disappears.
    if (r.state != State::Inserted)
        m_deletedIds.append(r.line.lineId);
}

BillSums BillLineCache::sums() const
{
    BillSums sums;
    for (const Row &row : m_rows) {
        sums.service += row.line.amount;
        sums.list += row.line.listPrice;
    }
    return sums;
}

bool BillLineCache::hasPendingChanges() const
{
    return !pendingChanges().isEmpty();
}

LineChanges BillLineCache::pendingChanges() const
{
    LineChanges changes;
    changes.deletedIds = m_deletedIds;
    for (const Row &row : m_rows) {
        if (row.state == State::Inserted)
            changes.inserted.append(row.line);
        else if (row.state == State::Modified)
            changes.updated.append(row.line);
    }
    return changes;
}

void BillLineCache::markWritten()
{
    m_deletedIds.clear();
    for (Row &row : m_rows)
        row.state = State::Stored;
}

} // namespace kirn::frontdesk
