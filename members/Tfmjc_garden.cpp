/*
 * Record window for the member levels kept in MemberGarden, with a code and a name column in the
 * grid and an edit box bound to each.
 */
#include "Tfmjc_garden.h"

#include <QLineEdit>

namespace kirn::members {

Tfmjc_garden::Tfmjc_garden(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("MemberGarden"), QStringLiteral("基础档案-会员等级"), parent)
{
    setPanelTitle(QStringLiteral("基础档案－会员等级"));
    setGridColumns({GridColumn(QStringLiteral("MemberGardenID"), QStringLiteral("编号")).withFooterText(QStringLiteral("记录数")),
                    GridColumn(QStringLiteral("MemberGardenName"), QStringLiteral("名称")).withFooterCount()});
    QLineEdit *code = addTextEdit(QStringLiteral("等级编号："), QStringLiteral("DBEdtID"), QStringLiteral("MemberGardenID"), 2);
    QLineEdit *name = addTextEdit(QStringLiteral("等级标识："), QStringLiteral("DBEdtName"), QStringLiteral("MemberGardenName"), 20);
    // The two boxes are registered as the record's key and name editors.
    setKeyAndNameEdits(code, name);
    setFind(QStringLiteral("请输入员工类型代码:"), QStringLiteral("MemberGardenID"));
    setPrintHeader({QStringLiteral("基础档案----会员等级")});
    setPrintMarginsMm(2);
}

} // namespace kirn::members
