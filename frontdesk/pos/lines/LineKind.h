#pragma once

#include "ui/DataGrid.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QAbstractItemDelegate;
class QObject;
class QWidget;

namespace kirn::frontdesk {

class Bill;

// Columns of one kind of bill line: what the lines grid shows of a line and how an edited cell
// changes the bill. A kind of line brings its own columns; other pieces add columns to a kind
// (who did the work on a line, for instance) without touching it.
class LineColumns
{
public:
    virtual ~LineColumns() = default;

    // The columns in grid order: field names (unique on the page), titles, formats, and the
    // footer sums the page shows of them.
    virtual QList<GridColumn> columns() const = 0;
    // The editor of a column that needs its own (a bounded number, a choice), owned by `parent`;
    // nullptr for the grid's plain editor.
    virtual QAbstractItemDelegate *editorFor(const QString &field, QObject *parent) const;

    virtual QVariant value(const Bill &bill, int row, const QString &field) const = 0;
    // Whether the cell of an open bill takes an edit now.
    virtual bool isEditable(const Bill &bill, int row, const QString &field) const = 0;
    // Applies an edit through the bill, which prices the line, keeps the totals equal to the
    // lines and saves the header; false when refused (the bill has said why).
    virtual bool setValue(Bill &bill, int row, const QString &field, const QVariant &value) = 0;
    // A double-click on a cell of an open bill; true when it opened the cell for editing.
    virtual bool unlock(const Bill &bill, int row, const QString &field);
    // Another bill is shown, or this one was paid: cells opened by a double-click close again.
    virtual void lock();
};

// What a kind's page shows around its grid; the names are the controls' object names.
struct LinePage
{
    QString name;        // the page
    QString title;       // its tab
    QString gridName;
    QString addName;
    QString addText;
    QString removeName;
    QString removeText;
    QString hint;
};

// One kind of bill line (services; goods, course visits ...) as the lines panel shows it, on a
// page of its own: its rows, taken from the bill model, how a line is added (the kind's own
// picker) and removed, and its columns. The money of its lines reaches the bill's figures through
// the bill model, which keeps the header equal to its lines and computes the sums checkout uses
// (BillSums: service, list, goods, treatment, nursing); the page shows the kind's share as the
// footer sums of its columns. A new kind is a class of its own, listed in lineKinds().
class LineKind
{
public:
    explicit LineKind(std::unique_ptr<LineColumns> ownColumns);
    virtual ~LineKind();

    virtual LinePage page() const = 0;
    virtual int rowCount(const Bill &bill) const = 0;
    // Lets the cashier choose what to add (a modal picker over `dialogParent`) and adds it to
    // the open bill; false when nothing was added.
    virtual bool add(Bill &bill, QWidget *dialogParent) = 0;
    // Removes the line; false (with the bill's message) when it cannot be removed, e.g. when the
    // bill has no line of this kind (row -1).
    virtual bool remove(Bill &bill, int row) = 0;

    // Columns of another piece, shown after those already there.
    void addColumns(std::unique_ptr<LineColumns> columns);
    // The kind's own columns first.
    QList<LineColumns *> columnSets() const;

private:
    std::vector<std::unique_ptr<LineColumns>> m_columns;
};

} // namespace kirn::frontdesk
