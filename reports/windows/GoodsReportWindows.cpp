/*
 * Four goods report windows, each a DateListWindow. Each gets three titles, its grid columns, shop
 * choice by shop, the shared date label and a flag. Each also overrides statement to pass the date
 * range and shop unchanged to one goods query function. The windows differ only in these
 * constructor arguments and in which function they call, so a report changes through its column
 * list or its query function. The first text of each GridColumn names a result column, and it has
 * to stay in step with the column names the called function returns.
 */
#include "windows/GoodsReportWindows.h"

#include "queries/GoodsQueries.h"

namespace kirn::reports {
namespace {

// The date label shared by all four windows.
const QString DateLabel = QStringLiteral("日期从：");

// Columns shared by the stock-in and use reports; they differ only in the party column (its field
// and title) and the quantity title. For example, stock-in passes "supplier" with its supplier
// title. The date column's footer carries the total label. Quantity and amount are summed, and
// amount is shown as money.
QList<GridColumn> documentLineColumns(const QString &partyField, const QString &partyTitle, const QString &quantityTitle)
{
    return {GridColumn(QStringLiteral("movedate"), QStringLiteral("日期")).withFooterText(QStringLiteral("合计：")),
            GridColumn(QStringLiteral("docid"), QStringLiteral("单据号")),
            GridColumn(partyField, partyTitle),
            GridColumn(QStringLiteral("goodsid"), QStringLiteral("产品编号")),
            GridColumn(QStringLiteral("goodsname"), QStringLiteral("产品名称")),
            GridColumn(QStringLiteral("goodsunit"), QStringLiteral("单位")),
            GridColumn(QStringLiteral("quantity"), quantityTitle).withFooterSum(),
            GridColumn(QStringLiteral("unitcost"), QStringLiteral("单价")).asMoney(),
            GridColumn(QStringLiteral("amount"), QStringLiteral("金额")).asMoney().withFooterSum(),
            GridColumn(QStringLiteral("reverseddocid"), QStringLiteral("冲销原单")),
            GridColumn(QStringLiteral("operatorname"), QStringLiteral("操作员")),
            GridColumn(QStringLiteral("memo"), QStringLiteral("备注"))};
}

} // namespace

// Stock-in lines: the party column is the supplier, and the rows come from goodsStockIns.
Tfm_goodsinbrow::Tfm_goodsinbrow(AppContext &context, QWidget *parent)
    : DateListWindow(context, QStringLiteral("产品进货明细"), QStringLiteral("产品进货明细表"), QStringLiteral("产品进货明细表"),
                     documentLineColumns(QStringLiteral("supplier"), QStringLiteral("供货商"), QStringLiteral("进货数量")),
                     ShopChoice::ByShop, DateLabel, true, parent)
{
}

ReportQuery Tfm_goodsinbrow::statement(const DateRange &range, const QString &shop) const
{
    return goodsStockIns(range, shop);
}

// Use lines: the party column is the employee who took the goods, and the rows come from
// goodsUses.
Tfm_goodsusebrow::Tfm_goodsusebrow(AppContext &context, QWidget *parent)
    : DateListWindow(context, QStringLiteral("产品领用明细"), QStringLiteral("产品领用明细表"), QStringLiteral("产品领用明细表"),
                     documentLineColumns(QStringLiteral("employeename"), QStringLiteral("领用员工"), QStringLiteral("领用数量")),
                     ShopChoice::ByShop, DateLabel, true, parent)
{
}

ReportQuery Tfm_goodsusebrow::statement(const DateRange &range, const QString &shop) const
{
    return goodsUses(range, shop);
}

// Retail lines keep their own column list. Bill number, customer, price, discount, sale price,
// seller and payment type replace the document columns. The discount shows with two decimals
// rather than as money, and only quantity and amount are summed.
Tfm_goodssalebrow::Tfm_goodssalebrow(AppContext &context, QWidget *parent)
    : DateListWindow(context, QStringLiteral("产品零售明细"), QStringLiteral("产品零售明细表"), QStringLiteral("产品零售明细表"),
                     {GridColumn(QStringLiteral("consumedate"), QStringLiteral("日期")).withFooterText(QStringLiteral("合计：")),
                      GridColumn(QStringLiteral("consumeid"), QStringLiteral("单号")),
                      GridColumn(QStringLiteral("consumename"), QStringLiteral("顾客")),
                      GridColumn(QStringLiteral("goodsid"), QStringLiteral("产品编号")),
                      GridColumn(QStringLiteral("goodsname"), QStringLiteral("产品名称")),
                      GridColumn(QStringLiteral("quantity"), QStringLiteral("数量")).withFooterSum(),
                      GridColumn(QStringLiteral("price"), QStringLiteral("单价")).asMoney(),
                      GridColumn(QStringLiteral("discount"), QStringLiteral("折扣")).withFormat(QStringLiteral("0.00")),
                      GridColumn(QStringLiteral("sailprice"), QStringLiteral("售价")).asMoney(),
                      GridColumn(QStringLiteral("amount"), QStringLiteral("金额")).asMoney().withFooterSum(),
                      GridColumn(QStringLiteral("employeename"), QStringLiteral("销售员工")),
                      GridColumn(QStringLiteral("paytype"), QStringLiteral("支付方式"))},
                     ShopChoice::ByShop, DateLabel, true, parent)
{
}

ReportQuery Tfm_goodssalebrow::statement(const DateRange &range, const QString &shop) const
{
    return goodsSales(range, shop);
}

// Stock flow: one row per goods. Every quantity column from opening to closing is summed in the
// footer, and only the closing value is formatted as money.
Tfm_goodsflow::Tfm_goodsflow(AppContext &context, QWidget *parent)
    : DateListWindow(context, QStringLiteral("产品进销存流"), QStringLiteral("产品进销存流水表"), QStringLiteral("产品进销存流水表"),
                     {GridColumn(QStringLiteral("goodsid"), QStringLiteral("产品编号")).withFooterText(QStringLiteral("合计：")),
                      GridColumn(QStringLiteral("goodsname"), QStringLiteral("产品名称")),
                      GridColumn(QStringLiteral("goodsunit"), QStringLiteral("单位")),
                      GridColumn(QStringLiteral("opening"), QStringLiteral("期初")).withFooterSum(),
                      GridColumn(QStringLiteral("stockin"), QStringLiteral("进货")).withFooterSum(),
                      GridColumn(QStringLiteral("used"), QStringLiteral("领用")).withFooterSum(),
                      GridColumn(QStringLiteral("sold"), QStringLiteral("零售")).withFooterSum(),
                      GridColumn(QStringLiteral("counted"), QStringLiteral("盘点调整")).withFooterSum(),
                      GridColumn(QStringLiteral("writtenoff"), QStringLiteral("报损")).withFooterSum(),
                      GridColumn(QStringLiteral("closing"), QStringLiteral("期末")).withFooterSum(),
                      GridColumn(QStringLiteral("closingvalue"), QStringLiteral("期末金额")).asMoney().withFooterSum()},
                     ShopChoice::ByShop, DateLabel, true, parent)
{
}

ReportQuery Tfm_goodsflow::statement(const DateRange &range, const QString &shop) const
{
    return goodsFlow(range, shop);
}

} // namespace kirn::reports
