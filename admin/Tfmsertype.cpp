/*
 * Builds the record window for the ServerClass table, with a two-column grid and editors for a
 * code of up to 2 characters and a name of up to 30. The same SerTypeID field is also what the
 * find prompt searches.
 */
#include "Tfmsertype.h"

#include <QLineEdit>

namespace kirn::admin {

Tfmsertype::Tfmsertype(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("ServerClass"), QStringLiteral("服务类别设置"), parent)
{
    setGridColumns({GridColumn(QStringLiteral("SerTypeID"), QStringLiteral("服务类别|编号")),
                    GridColumn(QStringLiteral("SerTypeName"), QStringLiteral("服务类别|名称"))});
    // The last argument caps the code at 2 characters. This keeps it within SerTypeID's width, so
    // the code can be found and shown in full.
    QLineEdit *code = addTextEdit(QStringLiteral("服务类别代码："), QStringLiteral("dbedtid"), QStringLiteral("SerTypeID"), 2);
    QLineEdit *name = addTextEdit(QStringLiteral("服务类别名称："), QStringLiteral("dbedtname"), QStringLiteral("SerTypeName"), 30);
    setKeyAndNameEdits(code, name);
    // This window reports every failed save, a repeated code included, with the one message.
    setKeyViolationsToldApart(false);
    setFind(QStringLiteral("请输入员工类型代码:"), QStringLiteral("SerTypeID"));
}

} // namespace kirn::admin
