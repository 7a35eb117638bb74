#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace kirn {
class AppContext;
}

namespace kirn::staff {

// A box for one 工号 with the employee's name beside it: the operator types the 工号 (a 工号
// that names nobody in service is told "没有这个工号的在职员工" and not kept), or opens the staff
// picker with its key (F4) or a double-click. The box is named `objectName`, the name beside it
// `objectName` + "name".
class EmployeeIdBox final : public QWidget
{
    Q_OBJECT

public:
    EmployeeIdBox(AppContext &context, const QString &objectName, QWidget *parent = nullptr);

    // The 工号 in the box (empty: nobody); what the operation it is handed to checks again.
    QString employeeId() const;
    // Shows a stored 工号 with its name, whether the employee is still in service or not.
    void setEmployeeId(const QString &id);
    void clear() { setEmployeeId(QString()); }

    QLineEdit *edit() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The typed 工号 checked when the operator leaves the box or presses Enter.
    void check();
    void pick();
    void showName(const QString &name);

    AppContext &m_context;
    QLineEdit *m_edit;
    QLabel *m_name;
    QString m_kept;
};

} // namespace kirn::staff
