#pragma once

#include "employees/EmployeeRepository.h"

#include <QDialog>
#include <optional>

class QPushButton;

namespace kirn {
class AppContext;
class DataGrid;
}

namespace kirn::staff {

// The staff picker ("员工信息"): everyone in service by 工号, and the one the operator confirms
// handed back to the caller. Changes no data.
class Tfmbf_employee : public QDialog
{
    Q_OBJECT

public:
    explicit Tfmbf_employee(AppContext &context, QWidget *parent = nullptr);

    // Shows the picker modally; the confirmed employee, or nothing when the operator closed it
    // or confirmed with nobody listed.
    static std::optional<EmployeeRecord> pick(AppContext &context, QWidget *parent = nullptr);

    // The key that opens the picker from a box or cell that takes a 工号.
    static constexpr int PickerKey = Qt::Key_F4;

    const std::optional<EmployeeRecord> &picked() const { return m_picked; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void confirm();

    AppContext &m_context;
    DataGrid *m_staff;
    QPushButton *m_confirm;
    QPushButton *m_close;
    QList<EmployeeRecord> m_listed;
    std::optional<EmployeeRecord> m_picked;
};

} // namespace kirn::staff
