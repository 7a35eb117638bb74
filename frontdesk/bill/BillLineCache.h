#pragma once

#include "BillTypes.h"

#include <QList>
#include <QStringList>

namespace kirn::frontdesk {

// The line changes of a bill not yet in the database, in the order they must be applied.
struct LineChanges
{
    QStringList deletedIds;     // stored lines removed since
    QList<BillLine> inserted;   // lines added since
    QList<BillLine> updated;    // stored lines changed since

    bool isEmpty() const { return deletedIds.isEmpty() && inserted.isEmpty() && updated.isEmpty(); }
};

// The client-side cache of one bill's lines: what the operator sees, and what of it the
// database does not hold yet. Nothing here touches the database.
class BillLineCache
{
public:
    // Starts over with the lines as stored.
    void reset(const QList<BillLine> &stored);

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const BillLine &at(int row) const { return m_rows.at(row).line; }
    QList<BillLine> lines() const;

    void append(const BillLine &line);
    void replace(int row, const BillLine &line);
    void remove(int row);

    // Service and list sums over the visible lines.
    BillSums sums() const;

    bool hasPendingChanges() const;
    LineChanges pendingChanges() const;
    // After the pending changes were committed: everything now counts as stored.
    void markWritten();

private:
    enum class State { Stored, Inserted, Modified };
    struct Row
    {
        BillLine line;
        State state;
    };

    QList<Row> m_rows;
    QStringList m_deletedIds;
};

} // namespace kirn::frontdesk
