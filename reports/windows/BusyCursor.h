#pragma once

#include <QApplication>
#include <QCursor>

namespace kirn::reports {

// The wait cursor while a report statement runs; restored when the scope ends.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace kirn::reports
