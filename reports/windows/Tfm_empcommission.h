#pragma once

#include "windows/ReportWindow.h"

class QComboBox;
class QDateEdit;
class QTabWidget;

namespace kirn::reports {

// 员工业绩提成: per employee the lines done, how often asked for, the performance by cash and
// card and the commission on lines, card sales and top-ups (tab 汇总), and every line and person
// with its performance and commission (tab 明细, for everyone or one employee). One pair of
// dates serves both tabs; print and export take the tab on show.
class Tfm_empcommission final : public ReportWindow
{
    Q_OBJECT

public:
    enum Tab { Summary = 0, Detail = 1 };

    explicit Tfm_empcommission(AppContext &context, QWidget *parent = nullptr);

    QDateEdit *startEdit() const { return m_from; }
    QDateEdit *endEdit() const { return m_to; }
    QComboBox *employeeChoice() const { return m_employee; }
    QTabWidget *pages() const { return m_pages; }
    DataGrid *grid(Tab tab) const { return tab == Summary ? m_summary : m_detail; }
    const DateRange &conditionDates() const { return m_condition; }

    // "查询": both tabs for the dates (the detail for the chosen employee).
    void query();
    // "打印" and "Excel" of the tab on show.
    void print();
    void exportToSpreadsheet();
    GridPrintSettings printSettings(Tab tab) const;
    QStringList exportTitles(Tab tab) const;

protected:
    void onActivated() override;

private:
    Tab currentTab() const;
    // The condition lines of print and export: the dates and shop, and for the detail the
    // employee as well.
    QString datesText() const;
    QString conditionText() const;
    void reloadEmployees();

    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_employee;
    QTabWidget *m_pages;
    DataGrid *m_summary;
    DataGrid *m_detail;
    DateRange m_condition;
    QString m_conditionEmployee; // the employee the detail was asked for, as shown
    QString m_conditionShopText; // what the shop of the last query adds to the condition line
};

} // namespace kirn::reports
