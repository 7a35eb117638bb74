/*
 * Supplies the do-nothing defaults of LineColumns and stores a line kind's column sets in the
 * order they were given.
 */
#include "pos/lines/LineKind.h"

namespace kirn::frontdesk {

QAbstractItemDelegate *LineColumns::editorFor(const QString &, QObject *) const
{
    return nullptr;
}

bool LineColumns::unlock(const Bill &, int, const QString &)
{
    return false;
}

void LineColumns::lock() {}

LineKind::LineKind(std::unique_ptr<LineColumns> ownColumns)
{
    // The kind's own columns go in first, so columnSets() always starts with them, and
    // addColumns() places later sets after them.
    m_columns.push_back(std::move(ownColumns));
}

LineKind::~LineKind() = default;

void LineKind::addColumns(std::unique_ptr<LineColumns> columns)
{
    m_columns.push_back(std::move(columns));
}

QList<LineColumns *> LineKind::columnSets() const
{
    QList<LineColumns *> sets;
    for (const auto &set : m_columns)
        sets.append(set.get());
    return sets;
}

} // namespace kirn::frontdesk
