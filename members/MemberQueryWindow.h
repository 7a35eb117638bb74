#pragma once

#include "MemberSearch.h"
#include "ui/DataGrid.h"
#include "ui/GridPrinter.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace kirn {
class AppContext;
}

namespace kirn::members {

// A read-only list over the member register: a group of conditions with "查询", "打印",
// "Excel" and a close button, and the grid of the result. A query window only says which
// statement its conditions give, and how its result is titled in print and export.
class MemberQueryWindow : public QWidget
{
    Q_OBJECT
public:
    DataGrid *grid() const { return m_grid; }

    // "查询": runs the statement of the conditions into the grid. False when the conditions are
    // refused or the query fails (the operator has been told).
    bool query();
    // How "打印" lays out the grid (header texts, the line above the grid).
    virtual GridPrintSettings printSettings() const = 0;
    // The title lines "Excel" writes above the grid.
    virtual QStringList exportTitleLines() const = 0;
    // "打印": the print preview of the grid.
    void print();
    // "Excel": the grid in a new workbook.
    void exportToExcel();

protected:
    MemberQueryWindow(AppContext &context, const QString &caption, const QString &closeCaption,
                      const QList<GridColumn> &columns, QWidget *parent);

    AppContext &context() const { return m_context; }
    // The row above the buttons where the window puts its conditions.
    QHBoxLayout *conditions() const { return m_conditions; }
    // A heading above the conditions.
    void setHeading(const QString &heading);

    // The statement of the current conditions; nothing (after telling the operator) refuses them.
    virtual std::optional<BoundStatement> statement() = 0;
    // Each activation of the window.
    virtual void activated() {}

    // Print settings every query window starts from: header font 宋体 10, no lines before the grid.
    static GridPrintSettings basicPrintSettings(const QString &centreText);

private:
    AppContext &m_context;
    QLabel *m_heading;
    QHBoxLayout *m_conditions;
    DataGrid *m_grid;
};

} // namespace kirn::members
