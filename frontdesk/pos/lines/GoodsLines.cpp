/*
 * Shows and edits a bill's goods lines. GoodsColumns reads each cell from the bill's goods line at
 * that row. It sends each accepted edit (quantity, discount or sale price) to the bill's own
 * setter, so the bill reprices the line. GoodsLines supplies the page's names and texts, adds a
 * line from the goods picker and removes a line through the bill.
 */
#include "pos/lines/GoodsLines.h"

#include "GridEditors.h"
#include "bill/Bill.h"
#include "picker/Tfmbf_goods.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/FieldEditors.h"

#include <cmath>

namespace kirn::frontdesk {
namespace {

// These field names tie together columns(), value(), isEditable() and setValue(); a field that
// matches none of them has no value and takes no edit.
const QString GoodsID = QStringLiteral("GoodsID");
const QString GoodsName = QStringLiteral("GoodsName");
const QString GoodsPrice = QStringLiteral("GoodsPrice");
const QString GoodsNumber = QStringLiteral("GoodsNumber");
const QString Discount = QStringLiteral("discount");
const QString GoodsSailPrice = QStringLiteral("GoodsSailPrice");
const QString Goodsmoney = QStringLiteral("Goodsmoney");

// These are the upper bounds of the sale price and quantity editors, and the quantity bound is
// also printed in the page hint.
constexpr double HighestPrice = 9999999.99;
constexpr int HighestQuantity = 9999;

} // namespace

QList<GridColumn> GoodsColumns::columns() const
{
    return {
        GridColumn(GoodsID, QStringLiteral("产品|编号")).withReadOnly(),
        GridColumn(GoodsName, QStringLiteral("产品|名称")).withReadOnly().withFooterText(QStringLiteral("总价：")),
        GridColumn(GoodsPrice, QStringLiteral("产品|标价")).withReadOnly().asMoney().withFooterSum(),
        GridColumn(GoodsNumber, QStringLiteral("产品|数量")),
        GridColumn(Discount, QStringLiteral("产品|折扣")).withFormat(QStringLiteral("###%")),
        GridColumn(GoodsSailPrice, QStringLiteral("产品|售价")).asMoney().withFooterSum(),
        GridColumn(Goodsmoney, QStringLiteral("产品金额")).withReadOnly().asMoney().withFooterSum(),
    };
}

QAbstractItemDelegate *GoodsColumns::editorFor(const QString &field, QObject *parent) const
{
    // The sale price and the quantity each get a number editor bounded below by 0, and the
    // discount gets its own editor; every other column keeps the grid's plain editor.
    if (field == GoodsSailPrice)
        return new members::NumberDelegate(0, HighestPrice, 2, parent);
    if (field == GoodsNumber)
        return new members::NumberDelegate(0, HighestQuantity, 0, parent);
    if (field == Discount)
        return new DiscountDelegate(parent);
    return nullptr;
}

QVariant GoodsColumns::value(const Bill &bill, int row, const QString &field) const
{
    const GoodsLine &line = bill.goodsLine(row);
    if (field == GoodsID)
        return line.goodsId;
    if (field == GoodsName)
        return line.goodsName;
    // The three money columns are read in yuan, and the grid formats them as money because
    // columns() marks them asMoney().
    if (field == GoodsPrice)
        return line.listPrice.toYuan();
    if (field == GoodsNumber)
        return line.quantity;
    if (field == Discount)
        return line.discount;
    if (field == GoodsSailPrice)
        return line.salePrice.toYuan();
    if (field == Goodsmoney)
        return line.amount.toYuan();
    return {};
}

// Only the field decides here; the lines model allows an edit only on an open bill before it asks.
bool GoodsColumns::isEditable(const Bill &, int, const QString &field) const
{
    return field == GoodsNumber || field == Discount || field == GoodsSailPrice;
}

bool GoodsColumns::setValue(Bill &bill, int row, const QString &field, const QVariant &value)
{
    // A value that is not a number, or is negative, is refused before the field is looked at, so
    // typing -1 in any column leaves the bill untouched.
    const std::optional<double> number = format::toNumber(value);
    if (!number || *number < 0)
        return false;
    // The quantity is rounded to the nearest whole number: 2.4 becomes 2, and 2.5 becomes 3
    // because lround rounds halves away from zero.
    if (field == GoodsNumber)
        return bill.setGoodsQuantity(row, int(std::lround(*number)));
    if (field == Discount)
        return bill.setGoodsDiscount(row, *number);
    if (field == GoodsSailPrice)
        return bill.setGoodsSalePrice(row, Money::fromYuan(*number));
    return false;
}

GoodsLines::GoodsLines(AppContext &context, PosMode mode)
    : LineKind(std::make_unique<GoodsColumns>())
    , m_context(context)
    , m_mode(mode)
{
}

LinePage GoodsLines::page() const
{
    // At the front desk the buttons carry & mnemonics (Alt+G adds, Alt+Y removes); in bill
    // modification they have none.
    const bool frontDesk = m_mode == PosMode::FrontDesk;
    LinePage p;
    p.name = QStringLiteral("TabSheet2");
    p.title = QStringLiteral("产品消费 ");
    p.gridName = QStringLiteral("DBGridGoods");
    p.addName = QStringLiteral("bntADDgoods");
    p.addText = frontDesk ? QStringLiteral("增加产品&G") : QStringLiteral("增加产品");
    p.removeName = QStringLiteral("bntDELgoods");
    p.removeText = frontDesk ? QStringLiteral("取消产品&Y") : QStringLiteral("取消产品");
    // The hint takes its numbers from the same constants the editors and discounts use, so a
    // change to a bound also changes the text.
    p.hint = QStringLiteral("※单击『增加产品』后扫条码或输入编号、名称选择产品，数量(1–%1)、折扣(%2–%3，%3为原价)、"
                            "售价直接修改，产品金额自动计算；结账时减库存")
                 .arg(HighestQuantity)
                 .arg(kirn::discount::Lowest)
                 .arg(kirn::discount::Highest);
    return p;
}

int GoodsLines::rowCount(const Bill &bill) const
{
    return bill.goodsLineCount();
}

bool GoodsLines::add(Bill &bill, QWidget *dialogParent)
{
    // The picker opens with an empty search text; a cancelled pick gives nothing and the bill is
    // not touched.
    const std::optional<goods::GoodsRecord> picked = goods::Tfmbf_goods::pick(m_context, QString(), dialogParent);
    return picked && bill.addGoods(PickedGoods{picked->id, picked->name, picked->price});
}

bool GoodsLines::remove(Bill &bill, int row)
{
    // The bill refuses a row it cannot remove, for example -1 when it has no goods lines.
    return bill.removeGoods(row);
}

} // namespace kirn::frontdesk
