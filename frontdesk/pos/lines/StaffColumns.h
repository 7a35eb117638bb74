#pragma once

#include "pos/lines/LineKind.h"

#include <QHash>

#include <optional>

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

// Who did a service line: the stylist's 工号 with his name, the assistant's 工号 and whether the
// customer asked for the stylist (指定), added to the service lines as columns of their own; on
// goods lines who sold the goods (工号 and name) only.
//
// A 工号 is typed into its cell, or picked from the staff in service with the picker key (F4) or
// a double-click on the cell; one that names nobody in service is told "没有这个工号的在职员工"
// and not kept. Space (or a double-click) on 指定 turns it on and off. The bill keeps the three
// values on the line (Bill::setStaff) and fixes the commission from them when it is paid.
class StaffColumns final : public LineColumns
{
public:
    // The kind of line the columns go with.
    enum class Lines { Services, Goods };

    explicit StaffColumns(AppContext &context, Lines lines = Lines::Services);

    QList<GridColumn> columns() const override;
    QAbstractItemDelegate *editorFor(const QString &field, QObject *parent) const override;
    QVariant value(const Bill &bill, int row, const QString &field) const override;
    bool isEditable(const Bill &bill, int row, const QString &field) const override;
    bool setValue(Bill &bill, int row, const QString &field, const QVariant &value) override;
    // Another bill is shown: names are read afresh.
    void lock() override { m_names.clear(); }

private:
    QString nameOf(const QString &id) const;
    int rowCount(const Bill &bill) const;
    // The 工号 typed into a cell as the employee in service it names; empty for an empty cell,
    // nothing (with the message shown) for one that names nobody in service.
    std::optional<QString> employeeInService(const QVariant &typed);

    AppContext &m_context;
    Lines m_lines;
    // Names of the 工号 shown, read once per bill shown.
    mutable QHash<QString, QString> m_names;
};

} // namespace kirn::frontdesk
