/*
 * Keeps one accepted 工号, m_kept, with its name in the label beside the line edit. Typed text is
 * checked against the staff in service when editing finishes. It is either taken, in the
 * database's own form of the 工号, or replaced by m_kept again. The picker sets m_kept directly,
 * since it lists only staff in service. setEmployeeId sets it without that check, so stored
 * records can show staff who have left.
 */
#include "picker/EmployeeIdBox.h"

#include "app/AppContext.h"
#include "employees/EmployeeRepository.h"
#include "picker/Tfmbf_employee.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace kirn::staff {
namespace {

constexpr int IdLength = 6;
const QString ReadFailed = QStringLiteral("数据打开出错!");

} // namespace

EmployeeIdBox::EmployeeIdBox(AppContext &context, const QString &objectName, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_edit(new QLineEdit(this))
    , m_name(new QLabel(this))
{
    m_edit->setObjectName(objectName);
    m_edit->setMaxLength(IdLength);
    m_edit->setPlaceholderText(QStringLiteral("F4选择"));
    m_name->setObjectName(objectName + QStringLiteral("name"));
    // Wide enough for a four-character name, so the layout does not jump as names change.
    m_name->setMinimumWidth(m_name->fontMetrics().horizontalAdvance(QStringLiteral("欧阳娜娜")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_name);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::editingFinished, this, &EmployeeIdBox::check);
}

QString EmployeeIdBox::employeeId() const
{
    return m_edit->text().trimmed();
}

void EmployeeIdBox::setEmployeeId(const QString &id)
{
    m_kept = id.trimmed();
    m_edit->setText(m_kept);
    if (m_kept.isEmpty()) {
        showName({});
        return;
    }
    QString error;
    const std::optional<EmployeeRecord> employee = EmployeeRepository(m_context.database()).find(m_kept, &error);
    // A failed read is not reported here: the 工号 stays and the name is left blank.
    showName(employee ? employee->name : QString());
}

bool EmployeeIdBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && m_edit->isEnabled() && !m_edit->isReadOnly()) {
        const bool pickKey = event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Tfmbf_employee::PickerKey;
        if (pickKey || event->type() == QEvent::MouseButtonDblClick) {
            pick();
            // The event is consumed, so the key or double-click does not also reach the edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EmployeeIdBox::check()
{
    const QString typed = m_edit->text().trimmed();
    if (typed == m_kept) {
        // Rewrites the text to drop any spaces typed around an unchanged 工号.
        m_edit->setText(m_kept);
        return;
    }
    if (typed.isEmpty()) {
        setEmployeeId({});
        return;
    }
    QString error;
    const std::optional<EmployeeRecord> employee = EmployeeRepository(m_context.database()).findActive(typed, &error);
    if (!error.isEmpty()) {
        m_edit->setText(m_kept);
        m_context.prompter().error(ReadFailed + QLatin1Char('\n') + error);
        return;
    }
    if (!employee) {
        // Not kept: the box goes back to what it held.
        m_edit->setText(m_kept);
        m_context.prompter().warn(EmployeeRepository::unknownMessage());
        m_edit->setFocus();
        // Selected so the operator can type the 工号 again at once.
        m_edit->selectAll();
        return;
    }
    m_kept = employee->id;
    m_edit->setText(m_kept);
    showName(employee->name);
}

void EmployeeIdBox::pick()
{
    if (const std::optional<EmployeeRecord> employee = Tfmbf_employee::pick(m_context, window())) {
        m_kept = employee->id;
        m_edit->setText(m_kept);
        showName(employee->name);
    }
    // Focus returns to the box whether or not an employee was picked.
    m_edit->setFocus();
}

void EmployeeIdBox::showName(const QString &name)
{
    m_name->setText(name);
}

} // namespace kirn::staff
