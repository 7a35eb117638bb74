/*
 * Sets up the goods record window on top of RecordWindow: grid columns, one editor per Goods
 * field, key and name checks, and price and cost ranges. The RecordWindow hooks fill defaults for
 * a new row, turn away a barcode held by another goods, normalise values before saving, block
 * deleting goods that have movements, and reload the type list. The type combo is both an editor
 * and the lookup behind the grid's type column, which is why reloadLookups repaints the grid.
 */
#include "windows/Tfmjc_goods.h"

#include "app/AppContext.h"
#include "db/Database.h"
#include "db/ServerConnection.h"
#include "text/Money.h"
#include "ui/recordwindow/FieldEditors.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSqlQuery>

namespace kirn::goods {
namespace {

// This is the upper bound for both money boxes and for the matching requireRange checks.
constexpr double HighestPrice = 99999999.99;

QDoubleSpinBox *moneyBox(const QString &objectName)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(objectName);
    box->setPrefix(QStringLiteral("￥"));
    box->setDecimals(2);
    box->setRange(0, HighestPrice);
    // With no spin buttons and two decimals, the box works as a plain money field with a ￥ prefix.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

Tfmjc_goods::Tfmjc_goods(AppContext &context, QWidget *parent)
    : RecordWindow(context, QStringLiteral("Goods"), QStringLiteral("基础档案－产品档案"), parent)
    , m_type(new LookupComboBox)
{
    // The pointer is captured so the grid's type column shows the combo's text for each
    // GoodsTypeID code. The lookup reads whatever the combo last loaded.
    LookupComboBox *types = m_type;
    setGridColumns({GridColumn(QStringLiteral("GoodsID"), QStringLiteral("编号")).withFooterText(QStringLiteral("记录数")),
                    GridColumn(QStringLiteral("GoodsName"), QStringLiteral("名称")).withFooterCount(),
                    GridColumn(QStringLiteral("GoodsTypeID"), QStringLiteral("类别"))
                        .withLookup([types](const QVariant &code) { return types->textOf(code); }),
                    GridColumn(QStringLiteral("GoodsUnit"), QStringLiteral("单位")),
                    GridColumn(QStringLiteral("GoodsBarcode"), QStringLiteral("条码")),
                    GridColumn(QStringLiteral("GoodsPrice"), QStringLiteral("售价")).asMoney(),
                    GridColumn(QStringLiteral("GoodsCost"), QStringLiteral("进价")).asMoney(),
                    GridColumn(QStringLiteral("GoodsReorder"), QStringLiteral("库存下限")),
                    GridColumn(QStringLiteral("GoodsActive"), QStringLiteral("在售")).asCheckMark()});
    QLineEdit *code = addTextEdit(QStringLiteral("编    号："), QStringLiteral("dbedtid"), QStringLiteral("GoodsID"), 10);
    QLineEdit *name = addTextEdit(QStringLiteral("名    称："), QStringLiteral("dbedtname"), QStringLiteral("GoodsName"), 40);
    m_type->setObjectName(QStringLiteral("dbedttype"));
    addEditor(QStringLiteral("类    别："), m_type, QStringLiteral("GoodsTypeID"));
    addTextEdit(QStringLiteral("单    位："), QStringLiteral("dbedtunit"), QStringLiteral("GoodsUnit"), 8);
    m_barcode = addTextEdit(QStringLiteral("条    码："), QStringLiteral("dbedtbarcode"), QStringLiteral("GoodsBarcode"), 20);
    QDoubleSpinBox *price = moneyBox(QStringLiteral("dbedtprice"));
    addEditor(QStringLiteral("售    价："), price, QStringLiteral("GoodsPrice"));
    QDoubleSpinBox *cost = moneyBox(QStringLiteral("dbedtcost"));
    addEditor(QStringLiteral("进    价："), cost, QStringLiteral("GoodsCost"));
    auto *reorder = new NumberEdit(NumberEdit::Kind::Integer);
    reorder->setObjectName(QStringLiteral("dbedtreorder"));
    addEditor(QStringLiteral("库存下限："), reorder, QStringLiteral("GoodsReorder"));
    auto *active = new QCheckBox(QStringLiteral("在售"));
    active->setObjectName(QStringLiteral("dbchkactive"));
    // The label is empty because the check box carries its own caption.
    addEditor(QString(), active, QStringLiteral("GoodsActive"));

    setKeyAndNameEdits(code, name, QStringLiteral("产品编号不能为空!"), QStringLiteral("产品名称不能为空!"));
    // The ranges are checked against the same bounds as the boxes, with the box passed along for
    // the refusal.
    requireRange(QStringLiteral("GoodsPrice"), 0, HighestPrice, QStringLiteral("售价不能为负数!"), price);
    requireRange(QStringLiteral("GoodsCost"), 0, HighestPrice, QStringLiteral("进价不能为负数!"), cost);
    setFind(QStringLiteral("请输入产品编号:"), QStringLiteral("GoodsID"));
    setPrintHeader({QStringLiteral("基础档案----产品档案")});
    setOpenFailureMessage(QStringLiteral("打开数据库出错"));
}

void Tfmjc_goods::fillNewRow()
{
    // A new goods starts with zero price, cost and reorder level, and on sale (GoodsActive 1).
    setFieldValue(QStringLiteral("GoodsPrice"), 0.0);
    setFieldValue(QStringLiteral("GoodsCost"), 0.0);
    setFieldValue(QStringLiteral("GoodsReorder"), 0);
    setFieldValue(QStringLiteral("GoodsActive"), 1);
}

bool Tfmjc_goods::checkRow()
{
    const QString barcode = fieldValue(QStringLiteral("GoodsBarcode")).toString().trimmed();
    // An empty barcode passes without a query, since any number of goods may have no barcode.
    if (barcode.isEmpty())
        return true;
    QSqlQuery q(context().database());
    // The row's own trimmed GoodsID is excluded, so saving an existing goods with its unchanged
    // barcode does not clash with itself.
    if (!db::execBound(q, QStringLiteral("SELECT GoodsID, GoodsName FROM Goods WHERE GoodsBarcode = ?"
                                         " AND GoodsBarcode IS NOT NULL AND GoodsBarcode <> '' AND GoodsID <> ?"),
                       {barcode, fieldValue(QStringLiteral("GoodsID")).toString().trimmed()})) {
        context().prompter().error(QStringLiteral("数据库查询出错！\n") + db::failureReason(q));
        return false;
    }
    // Any row found means another goods already holds this barcode. The message names that goods'
    // id and name, and m_barcode is passed to refuse as the editor concerned.
    if (q.next()) {
        refuse(QStringLiteral("条码 %1 已是产品 %2 %3 的条码").arg(barcode, q.value(0).toString(), q.value(1).toString()),
               m_barcode);
        return false;
    }
    return true;
}

void Tfmjc_goods::prepareRow()
{
    // Money columns hold whole cents; an empty barcode is no barcode; no reorder level is 0.
    for (const QString &field : {QStringLiteral("GoodsPrice"), QStringLiteral("GoodsCost")})
        setFieldValue(field, Money::fromYuan(fieldValue(field).toDouble()).toYuan());
    const QString barcode = fieldValue(QStringLiteral("GoodsBarcode")).toString().trimmed();
    // A typed null QString variant is stored instead of an empty string, so a goods without a
    // barcode holds NULL there.
    setFieldValue(QStringLiteral("GoodsBarcode"), barcode.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(barcode));
    // A cleared reorder editor leaves a null value, which is stored as 0.
    if (fieldValue(QStringLiteral("GoodsReorder")).isNull())
        setFieldValue(QStringLiteral("GoodsReorder"), 0);
}

bool Tfmjc_goods::mayDelete()
{
    QSqlQuery q(context().database());
    const QString id = fieldValue(QStringLiteral("GoodsID")).toString();
    // A single UNION ALL query asks whether the goods appears in GoodsMove or GoodsConsume; one
    // row is enough to block the delete.
    if (!db::execBound(q, QStringLiteral("SELECT 1 FROM GoodsMove WHERE GoodsID = ?"
                                         " UNION ALL SELECT 1 FROM GoodsConsume WHERE GoodsID = ? LIMIT 1"),
                       {id, id})) {
        // A failed query also blocks the delete, so nothing is deleted when its use cannot be
        // checked.
        context().prompter().error(QStringLiteral("数据库查询出错！\n") + db::failureReason(q));
        return false;
    }
    if (q.next()) {
        context().prompter().warn(QStringLiteral("这个产品已有进货、领用或销售记录，不能删除，请把它设为停售"));
        return false;
    }
    return true;
}

void Tfmjc_goods::reloadLookups()
{
    // Types load in GoodsTypeID order. If loading fails, only a warning is shown and the grid is
    // still repainted.
    if (!m_type->load(context().database(),
                      QStringLiteral("SELECT GoodsTypeID, GoodsTypeName FROM GoodsType ORDER BY GoodsTypeID")))
        context().prompter().warn(QStringLiteral("打开数据库出错"));
    // The repaint makes the type column's lookup show the reloaded names.
    grid()->viewport()->update();
}

} // namespace kirn::goods
