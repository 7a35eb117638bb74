#pragma once

#include "pos/BillListQuery.h"
#include "pos/PosMode.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QDateEdit;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::frontdesk {

// The bill list with its filters and footer (number of bills, sum of their amounts). At the
// front desk it lists today's bills narrowed by "业务筛选"; in bill modification every bill, or
// those of one day ("过滤："). The bill of the current row is the window's current bill.
class BillListPanel final : public QWidget
{
    Q_OBJECT

public:
    BillListPanel(AppContext &context, PosMode mode, QWidget *parent = nullptr);

    // Asked before the list moves away from the current bill (another row, another filter);
    // false keeps the current bill, e.g. when its lines could not be written.
    void setLeaveCheck(std::function<bool()> mayLeave) { m_mayLeave = std::move(mayLeave); }

    // Runs the first statement (today's bills, or every bill in bill modification) and makes the
    // newest bill current.
    void open();
    // The list again, with `id` kept current when it is still listed (true), else the newest bill.
    bool refresh(const QString &id);
    // A bill just opened: listed and made current; when the filter hides it, the front desk
    // lists all of today's bills instead.
    void showNewBill(const QString &id);
    // The day of "按日期" goes back to today (on each activation of bill modification).
    void resetDay();

    QString currentBillId() const;

signals:
    // Another bill became current (after the leave check), or the filter changed the list.
    void currentBillChanged(const QString &id);

private:
    QWidget *buildDayFilter();
    void applyTodayFilter(int filter);
    void applyDayFilter();
    void rowChanged();
    bool show(const BillListQuery &query, const QString &keepId);
    QString idOfRow(int row) const;
    int rowOf(const QString &id) const;
    void selectQuietly(int row);

    AppContext &m_context;
    const PosMode m_mode;
    std::function<bool()> m_mayLeave;
    BillListQuery m_query;
    QString m_current;
    bool m_quiet = true;

    DataGrid *m_grid = nullptr;
    QButtonGroup *m_todayFilter = nullptr;
    QButtonGroup *m_dayFilter = nullptr;
    QDateEdit *m_day = nullptr;
};

} // namespace kirn::frontdesk
