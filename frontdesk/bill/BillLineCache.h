#pragma once

#include "BillTypes.h"

#include <QList>
#include <QStringList>

namespace kirn::frontdesk {

// The line changes of a bill not yet in the database, in the order they must be applied.
template<typename Line>
struct LineChanges
{
    QStringList deletedIds;     // stored lines removed since
    QList<Line> inserted;       // lines added since
    QList<Line> updated;        // stored lines changed since

    bool isEmpty() const { return deletedIds.isEmpty() && inserted.isEmpty() && updated.isEmpty(); }
};

// The client-side cache of one kind of a bill's lines (a line type with a `lineId`): what the
// operator sees, and what of it the database does not hold yet. Nothing here touches the
// database.
template<typename Line>
class LineCache
{
public:
    // Starts over with the lines as stored.
    void reset(const QList<Line> &stored)
    {
        m_rows.clear();
        m_deletedIds.clear();
        for (const Line &line : stored)
            m_rows.append({line, State::Stored});
    }

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Line &at(int row) const { return m_rows.at(row).line; }
    QList<Line> lines() const
    {
        QList<Line> out;
        out.reserve(m_rows.size());
        for (const Row &row : m_rows)
            out.append(row.line);
        return out;
    }

    void append(const Line &line) { m_rows.append({line, State::Inserted}); }
    void replace(int row, const Line &line)
    {
        Row &r = m_rows[row];
        r.line = line;
        if (r.state == State::Stored)
            r.state = State::Modified;
    }
    void remove(int row)
    {
        const Row r = m_rows.takeAt(row);
        // A line that never reached the database just disappears.
        if (r.state != State::Inserted)
            m_deletedIds.append(r.line.lineId);
    }

    bool hasPendingChanges() const { return !pendingChanges().isEmpty(); }
    LineChanges<Line> pendingChanges() const
    {
        LineChanges<Line> changes;
        changes.deletedIds = m_deletedIds;
        for (const Row &row : m_rows) {
            if (row.state == State::Inserted)
                changes.inserted.append(row.line);
            else if (row.state == State::Modified)
                changes.updated.append(row.line);
        }
        return changes;
    }
    // After the pending changes were committed: everything now counts as stored.
    void markWritten()
    {
        m_deletedIds.clear();
        for (Row &row : m_rows)
            row.state = State::Stored;
    }

private:
    enum class State { Stored, Inserted, Modified };
    struct Row
    {
        Line line;
        State state;
    };

    QList<Row> m_rows;
    QStringList m_deletedIds;
};

using ServiceLineCache = LineCache<BillLine>;
using GoodsLineCache = LineCache<GoodsLine>;

// Everything of a bill's lines that is still to be written, both kinds.
struct BillChanges
{
    LineChanges<BillLine> services;
    LineChanges<GoodsLine> goods;

    bool isEmpty() const { return services.isEmpty() && goods.isEmpty(); }
};

// The figures checkout works from, over the lines the operator sees.
BillSums sumsOf(const QList<BillLine> &services, const QList<GoodsLine> &goods);

} // namespace kirn::frontdesk
