/*
 * Edits the EmployeeLevel table in the shared record window, with a two-column grid, code and name
 * editors, a find prompt on the code and a print header. A level can be deleted only once no
 * Employee row points at it.
 */
#include "windows/Tfmjc_employeelevel.h"

#include "app/AppContext.h"
#include "db/Database.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

namespace kirn::staff {

Tfmjc_employeelevel::Tfmjc_employeelevel(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("EmployeeLevel"), QStringLiteral("基础档案－员工职级"), parent)
{
    setGridColumns({GridColumn(QStringLiteral("EmployeeLevelID"), QStringLiteral("编号")).withFooterText(QStringLiteral("记录数")),
                    GridColumn(QStringLiteral("EmployeeLevelName"), QStringLiteral("名称")).withFooterCount()});
    QLineEdit *code = addTextEdit(QStringLiteral("职级编号："), QStringLiteral("dbedtid"), QStringLiteral("EmployeeLevelID"), 2);
    QLineEdit *name = addTextEdit(QStringLiteral("职级名称："), QStringLiteral("dbedtname"), QStringLiteral("EmployeeLevelName"), 10);
    setKeyAndNameEdits(code, name, QStringLiteral("职级编号不能为空!"), QStringLiteral("职级名称不能为空!"));
    setFind(QStringLiteral("请输入职级编号:"), QStringLiteral("EmployeeLevelID"));
    setPrintHeader({QStringLiteral("基础档案----员工职级")});
}

bool Tfmjc_employeelevel::mayDelete()
{
    QSqlQuery q(context().database());
    // LIMIT 1 stops at the first matching employee because only existence matters; a failed query
    // refuses the delete as well, showing the driver's error text.
    if (!db::execBound(q, QStringLiteral("SELECT 1 FROM Employee WHERE EmployeeLevelID = ? LIMIT 1"),
                       {fieldValue(QStringLiteral("EmployeeLevelID"))})) {
        context().prompter().error(QStringLiteral("数据库查询出错！\n") + q.lastError().text());
        return false;
    }
    // Any row at all means at least one employee still holds this level.
    if (q.next()) {
        context().prompter().warn(QStringLiteral("还有员工属于这个职级，不能删除"));
        return false;
    }
    return true;
}

} // namespace kirn::staff
