/*
 * Edits table ICcardType through RecordWindow: the grid lists code and name with a record count,
 * and each editor is bound to one column. The code and name edits are handed to the base class as
 * a record's key and name, and fillNewRow presets both discounts for a new row.
 */
#include "windows/Tfmjc_cardtype.h"

#include "ui/recordwindow/FieldEditors.h"

#include <QLineEdit>

namespace kirn::cards {

Tfmjc_cardtype::Tfmjc_cardtype(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("ICcardType"), QStringLiteral("基础档案－卡类型设置"), parent)
{
    setGridColumns({GridColumn(QStringLiteral("ICcardTypeID"), QStringLiteral("编号")).withFooterText(QStringLiteral("记录数")),
                    GridColumn(QStringLiteral("ICcardTypeName"), QStringLiteral("名称")).withFooterCount()});
    QLineEdit *code = addTextEdit(QStringLiteral("编    号："), QStringLiteral("dbedtid"), QStringLiteral("ICcardTypeID"), 2);
    QLineEdit *name = addTextEdit(QStringLiteral("名    称："), QStringLiteral("DBEdtname"), QStringLiteral("ICcardTypeName"), 10);

    addDiscountEdit(QStringLiteral("服务折扣："), QStringLiteral("dbedtnormal"), QStringLiteral("Normaldis"));
    addDiscountEdit(QStringLiteral("产品折扣："), QStringLiteral("dbedtgoodsdis"), QStringLiteral("Goodsdis"));
    auto *points = new NumberEdit(NumberEdit::Kind::Integer);
    points->setObjectName(QStringLiteral("DBEdtcent"));
    addEditor(QStringLiteral("积    分："), points, QStringLiteral("Cent"));

    setKeyAndNameEdits(code, name);
    setFind(QStringLiteral("请输入员工类型代码:"), QStringLiteral("ICcardTypeID"));
}

// A new card type starts with both discounts at 100.0; the points column is not set here.
void Tfmjc_cardtype::fillNewRow()
{
    setFieldValue(QStringLiteral("Normaldis"), 100.0);
    setFieldValue(QStringLiteral("Goodsdis"), 100.0);
}

} // namespace kirn::cards
