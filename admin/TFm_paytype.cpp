/*
 * Sets up the RecordWindow for table PayType: two grid columns with a record count, edits for the
 * number and the name, a note, and the find and print settings. changeRefusal lets the window turn
 * down a change to a reserved type.
 */
#include "TFm_paytype.h"

#include <QLabel>
#include <QLineEdit>

namespace kirn::admin {
namespace {

const QString ReservedMessage = QStringLiteral("系统保留的支付方式不能删除或修改");

} // namespace

TFm_paytype::TFm_paytype(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("PayType"), QStringLiteral("支付类型"), parent)
{
    setPanelTitle(QStringLiteral("基础档案--支付类型设置"));
    setGridColumns({GridColumn(QStringLiteral("PayTypeID"), QStringLiteral("支付类型|编号"))
                        .withFooterText(QStringLiteral("记录数")),
                    GridColumn(QStringLiteral("PayTypeName"), QStringLiteral("支付类型|名称")).withFooterCount()});
    QLineEdit *code = addTextEdit(QStringLiteral("支付类型编号："), QStringLiteral("DBEdtID"), QStringLiteral("PayTypeID"), 20);
    QLineEdit *name = addTextEdit(QStringLiteral("支付类型名称："), QStringLiteral("DBEdtName"), QStringLiteral("PayTypeName"), 10);
    setKeyAndNameEdits(code, name);
    auto *note = new QLabel(QStringLiteral("系统已定义的支付类型【现金、卡付】望不要删除"));
    note->setWordWrap(true);
    addPanelWidget(note);
    setFind(QStringLiteral("请输入员工类型代码:"), QStringLiteral("PayTypeID"));
    setPrintHeader({QStringLiteral("基础档案------员工类型信息表")});
    setOpenFailureMessage(QStringLiteral("单开数据库表单出粗!"));
}

// Compares the trimmed name, so " 现金 " counts as reserved; any other name, an empty one included,
// does not.
bool TFm_paytype::isReservedName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed == QStringLiteral("现金") || trimmed == QStringLiteral("卡付") || trimmed == QStringLiteral("银联");
}

QString TFm_paytype::changeRefusal() const
{
    // Reads the current record's name as fieldValue gives it, and returns ReservedMessage for a
    // reserved name and an empty string otherwise.
    return isReservedName(fieldValue(QStringLiteral("PayTypeName")).toString()) ? ReservedMessage : QString();
}

} // namespace kirn::admin
