/*
 * Sets up the goods-type record window on top of RecordWindow, with a two-column grid, code and
 * name editors, find and a print header. The delete check is its only override.
 */
#include "windows/Tfmjc_goodstype.h"

#include "app/AppContext.h"
#include "db/Database.h"
#include "db/ServerConnection.h"

#include <QLineEdit>
#include <QSqlQuery>

namespace kirn::goods {

Tfmjc_goodstype::Tfmjc_goodstype(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("GoodsType"), QStringLiteral("基础档案－产品类别"), parent)
{
    setGridColumns({GridColumn(QStringLiteral("GoodsTypeID"), QStringLiteral("产品类别|编号")).withFooterText(QStringLiteral("记录数")),
                    GridColumn(QStringLiteral("GoodsTypeName"), QStringLiteral("产品类别|名称")).withFooterCount()});
    QLineEdit *code = addTextEdit(QStringLiteral("类别编号："), QStringLiteral("dbedtid"), QStringLiteral("GoodsTypeID"), 4);
    QLineEdit *name = addTextEdit(QStringLiteral("类别名称："), QStringLiteral("dbedtname"), QStringLiteral("GoodsTypeName"), 20);
    setKeyAndNameEdits(code, name, QStringLiteral("类别编号不能为空!"), QStringLiteral("类别名称不能为空!"));
    setFind(QStringLiteral("请输入产品类别编号:"), QStringLiteral("GoodsTypeID"));
    setPrintHeader({QStringLiteral("基础档案----产品类别")});
}

bool Tfmjc_goodstype::mayDelete()
{
    QSqlQuery q(context().database());
    // Deleting is allowed only when no Goods row has this GoodsTypeID; LIMIT 1 stops at the first
    // match.
    if (!db::execBound(q, QStringLiteral("SELECT 1 FROM Goods WHERE GoodsTypeID = ? LIMIT 1"),
                       {fieldValue(QStringLiteral("GoodsTypeID"))})) {
        // A failed query also refuses the delete, after showing the database error.
        context().prompter().error(QStringLiteral("数据库查询出错！\n") + db::failureReason(q));
        return false;
    }
    if (q.next()) {
        context().prompter().warn(QStringLiteral("还有产品属于这个类别，不能删除"));
        return false;
    }
    return true;
}

} // namespace kirn::goods
