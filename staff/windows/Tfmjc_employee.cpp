/*
 * Edits the Employee table through the shared record window. The constructor declares grid columns
 * and editors bound to field names, and the record window calls the four overrides at its own
 * points. fillNewRow seeds a new row and checkRow vets the hire date before a save. mayDelete asks
 * the employee repository whether anything names the 工号. reloadLookups refills the level list that
 * both the level editor and the grid's level column read.
 */
#include "windows/Tfmjc_employee.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "employees/EmployeeRepository.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>

namespace kirn::staff {

Tfmjc_employee::Tfmjc_employee(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("Employee"), QStringLiteral("基础档案－员工档案"), parent)
    , m_level(new LookupComboBox)
{
    // A plain pointer copy lets the lambda capture the combo box by value. The grid calls it
    // whenever it paints, so level names follow whatever reloadLookups last loaded into the box.
    LookupComboBox *levels = m_level;
    setGridColumns({GridColumn(QStringLiteral("EmployeeID"), QStringLiteral("工号")).withFooterText(QStringLiteral("记录数")),
                    GridColumn(QStringLiteral("EmployeeName"), QStringLiteral("姓名")).withFooterCount(),
                    GridColumn(QStringLiteral("EmployeeLevelID"), QStringLiteral("职级"))
                        .withLookup([levels](const QVariant &code) { return levels->textOf(code); }),
                    GridColumn(QStringLiteral("EmployeePhone"), QStringLiteral("电话")),
                    GridColumn(QStringLiteral("EmployeeHireDate"), QStringLiteral("入职日期")),
                    GridColumn(QStringLiteral("EmployeeActive"), QStringLiteral("在职")).asCheckMark(),
                    GridColumn(QStringLiteral("EmployeeMemo"), QStringLiteral("备注"))});
    QLineEdit *code = addTextEdit(QStringLiteral("工    号："), QStringLiteral("dbedtid"), QStringLiteral("EmployeeID"), 6);
    QLineEdit *name = addTextEdit(QStringLiteral("姓    名："), QStringLiteral("dbedtname"), QStringLiteral("EmployeeName"), 10);
    m_level->setObjectName(QStringLiteral("dbedtlevel"));
    addEditor(QStringLiteral("职    级："), m_level, QStringLiteral("EmployeeLevelID"));
    addTextEdit(QStringLiteral("电    话："), QStringLiteral("dbedtphone"), QStringLiteral("EmployeePhone"), 20);
    // Kept in a member so checkRow can hand this edit to refuse when the date does not parse.
    m_hireDate = addTextEdit(QStringLiteral("入职日期："), QStringLiteral("dbedthiredate"), QStringLiteral("EmployeeHireDate"), 10);
    m_hireDate->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    auto *active = new QCheckBox(QStringLiteral("在职"));
    active->setObjectName(QStringLiteral("dbchkactive"));
    // No label, because the check box carries its own caption.
    addEditor(QString(), active, QStringLiteral("EmployeeActive"));
    addTextEdit(QStringLiteral("备    注："), QStringLiteral("dbedtmemo"), QStringLiteral("EmployeeMemo"), 50);
    setKeyAndNameEdits(code, name, QStringLiteral("工号不能为空!"), QStringLiteral("姓名不能为空!"));
    setFind(QStringLiteral("请输入工号:"), QStringLiteral("EmployeeID"));
    setPrintHeader({QStringLiteral("基础档案----员工档案")});
}

void Tfmjc_employee::fillNewRow()
{
    // New staff start in service and hired today, with the date taken as text from the context's
    // clock.
    setFieldValue(QStringLiteral("EmployeeActive"), 1);
    setFieldValue(QStringLiteral("EmployeeHireDate"), context().clock().todayText());
}

bool Tfmjc_employee::checkRow()
{
    // A blank date passes; anything else must be a real yyyy-MM-dd date, so 2026-02-30 is refused
    // even though it has the right shape.
    const QString hired = fieldValue(QStringLiteral("EmployeeHireDate")).toString().trimmed();
    if (!hired.isEmpty() && !QDate::fromString(hired, QStringLiteral("yyyy-MM-dd")).isValid()) {
        refuse(QStringLiteral("入职日期不正确，请按 2026-01-31 的格式输入"), m_hireDate);
        return false;
    }
    return true;
}

bool Tfmjc_employee::mayDelete()
{
    QString error;
    const std::optional<bool> named
        = EmployeeRepository(context().database()).isNamedAnywhere(fieldValue(QStringLiteral("EmployeeID")).toString(), &error);
    // An empty optional means the lookup itself failed, and the delete is refused then too, with
    // the repository's error text appended.
    if (!named) {
        context().prompter().error(QStringLiteral("数据库查询出错！\n") + error);
        return false;
    }
    if (*named) {
        context().prompter().warn(QStringLiteral("这个员工已有服务、售卡或充值记录，不能删除，请把他设为不在职"));
        return false;
    }
    return true;
}

void Tfmjc_employee::reloadLookups()
{
    if (!m_level->load(context().database(),
                       QStringLiteral("SELECT EmployeeLevelID, EmployeeLevelName FROM EmployeeLevel ORDER BY EmployeeLevelID")))
        context().prompter().warn(QStringLiteral("打开数据库出错"));
    // Repainting the viewport makes the level column ask the combo box again, so renamed levels
    // show at once; it runs even when loading failed.
    grid()->viewport()->update();
}

} // namespace kirn::staff
