/*
 * Supplies the service lines' grid columns and their tab page. ServiceColumns maps each field name
 * to a member of the bill's line for display, picks a delegate for each editable field and passes
 * edits to the Bill setters, which do the pricing. ServiceLines describes the page (names, button
 * texts, hint), adds lines through the service picker and removes them through the bill. The list
 * price stays read-only until unlock() sets m_listPriceOpen, and stays open until lock() clears
 * it.
 */
#include "pos/lines/ServiceLines.h"

#include "GridEditors.h"
#include "bill/Bill.h"
#include "picker/Tfmbf_ser.h"
#include "ui/DisplayFormat.h"
#include "ui/recordwindow/FieldEditors.h"

#include <cmath>

namespace kirn::frontdesk {
namespace {

// These names are the keys that columns(), editorFor(), value(), isEditable() and setValue()
// compare against, so renaming one here changes all five together.
const QString ServerID = QStringLiteral("ServerID");
const QString ServerName = QStringLiteral("ServerName");
const QString ServerPrice = QStringLiteral("ServerPrice");
const QString ServerNumber = QStringLiteral("ServerNumber");
const QString Discount = QStringLiteral("discount");
const QString ServerSailPrcie = QStringLiteral("ServerSailPrcie");
const QString Servermoney = QStringLiteral("Servermoney");

// Upper bounds of the price and quantity editors; HighestQuantity is also printed in the page
// hint, so the hint follows any change.
constexpr double HighestPrice = 9999999.99;
constexpr int HighestQuantity = 9999;

} // namespace

QList<GridColumn> ServiceColumns::columns() const
{
    // The list order is the grid's column order; ServerID, ServerName and Servermoney are
    // read-only, and the amount only comes from the bill.
    return {
        GridColumn(ServerID, QStringLiteral("服务|编号")).withReadOnly(),
        GridColumn(ServerName, QStringLiteral("服务|名称")).withReadOnly().withFooterText(QStringLiteral("总价：")),
        GridColumn(ServerPrice, QStringLiteral("服务|标价"))
            .asMoney().withFooterSum(),
        GridColumn(ServerNumber, QStringLiteral("服务|数量")),
        GridColumn(Discount, QStringLiteral("服务|折扣")).withFormat(QStringLiteral("###%")),
        GridColumn(ServerSailPrcie, QStringLiteral("服务|售价"))
            .asMoney().withFooterSum(),
        GridColumn(Servermoney, QStringLiteral("服务金额")).withReadOnly().asMoney().withFooterSum(),
    };
}

QAbstractItemDelegate *ServiceColumns::editorFor(const QString &field, QObject *parent) const
{
    // Both prices get two decimals from 0 to HighestPrice, and the quantity whole numbers from 0
    // to HighestQuantity; read-only fields get no delegate (nullptr).
    if (field == ServerPrice || field == ServerSailPrcie)
        return new members::NumberDelegate(0, HighestPrice, 2, parent);
    if (field == ServerNumber)
        return new members::NumberDelegate(0, HighestQuantity, 0, parent);
    if (field == Discount)
        return new DiscountDelegate(parent);
    return nullptr;
}

QVariant ServiceColumns::value(const Bill &bill, int row, const QString &field) const
{
    const BillLine &line = bill.line(row);
    if (field == ServerID)
        return line.serverId;
    if (field == ServerName)
        return line.serverName;
    // Amounts reach the grid as yuan, which it shows in the money format.
    if (field == ServerPrice)
        return line.listPrice.toYuan();
    if (field == ServerNumber)
        return line.quantity;
    if (field == Discount)
        return line.discount;
    if (field == ServerSailPrcie)
        return line.salePrice.toYuan();
    if (field == Servermoney)
        return line.amount.toYuan();
    return {};
}

// Bill and row are ignored, so a single unlock opens the list price on every row until lock().
bool ServiceColumns::isEditable(const Bill &, int, const QString &field) const
{
    return field == ServerNumber || field == Discount || field == ServerSailPrcie
        || (field == ServerPrice && m_listPriceOpen);
}

bool ServiceColumns::setValue(Bill &bill, int row, const QString &field, const QVariant &value)
{
    const std::optional<double> number = format::toNumber(value);
    // Quantities and prices are never negative; the editors do not offer it either.
    if (!number || *number < 0)
        return false;
    // The number is rounded to a whole quantity, e.g. 2.6 gives 3 and 2.5 gives 3 (std::lround
    // rounds halves away from zero); any field not named below, including the read-only ones, is
    // refused.
    if (field == ServerNumber)
        return bill.setQuantity(row, int(std::lround(*number)));
    if (field == Discount)
        return bill.setDiscount(row, *number);
    if (field == ServerSailPrcie)
        return bill.setSalePrice(row, Money::fromYuan(*number));
    if (field == ServerPrice)
        return bill.setListPrice(row, Money::fromYuan(*number));
    return false;
}

// The list price is edited only once the cashier asked for it with a double-click.
bool ServiceColumns::unlock(const Bill &, int, const QString &field)
{
    // Any field but the list price is refused, so its cell does not open.
    if (field != ServerPrice)
        return false;
    m_listPriceOpen = true;
    return true;
}

// The column set is handed to LineKind; the context is kept for the service picker in add().
ServiceLines::ServiceLines(AppContext &context, PosMode mode)
    : LineKind(std::make_unique<ServiceColumns>())
    , m_context(context)
    , m_mode(mode)
{
}

LinePage ServiceLines::page() const
{
    // In front-desk mode the button texts carry "&F" and "&X", which Qt turns into keyboard
    // mnemonics.
    const bool frontDesk = m_mode == PosMode::FrontDesk;
    LinePage p;
    p.name = QStringLiteral("TabSheet1");
    p.title = QStringLiteral("服务消费 ");
    p.gridName = QStringLiteral("DBGridEh2");
    p.addName = QStringLiteral("bntADDserver");
    p.addText = frontDesk ? QStringLiteral("添加服务&F") : QStringLiteral("添加服务");
    p.removeName = QStringLiteral("bntDELserver");
    p.removeText = frontDesk ? QStringLiteral("取消服务&X") : QStringLiteral("取消服务");
    // The ranges are those of the grid's editors and of the bill's pricing.
    p.hint = QStringLiteral("※单击『添加服务』选择要消费的服务，数量(1–%1)、折扣(%2–%3，%3为原价)、售价直接修改，"
                            "服务金额自动计算")
                 .arg(HighestQuantity)
                 .arg(kirn::discount::Lowest)
                 .arg(kirn::discount::Highest);
    return p;
}

int ServiceLines::rowCount(const Bill &bill) const
{
    return bill.lineCount();
}

bool ServiceLines::add(Bill &bill, QWidget *dialogParent)
{
    // When nothing is picked, the bill is not touched and false is returned; otherwise the result
    // is whatever Bill::addLine answers.
    const std::optional<PickedService> service = Tfmbf_ser::pick(m_context, dialogParent);
    return service && bill.addLine(*service);
}

bool ServiceLines::remove(Bill &bill, int row)
{
    // The row is passed through as given, so range checks are left to the bill.
    return bill.removeLine(row);
}

} // namespace kirn::frontdesk
