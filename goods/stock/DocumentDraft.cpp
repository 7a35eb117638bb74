/*
 * Checks a typed goods entry against the catalogue and folds it into the draft's lines; total and
 * stockLines read the lines back without touching the database.
 */
#include "stock/DocumentDraft.h"

#include "stock/GoodsCatalog.h"

namespace kirn::goods {

QString DocumentDraft::add(const QString &codeOrBarcode, std::int64_t quantity, std::optional<Money> unitCost)
{
    const QString typed = codeOrBarcode.trimmed();
    if (typed.isEmpty())
        return QStringLiteral("请输入产品编号或条码");
    if (quantity <= 0)
        return QStringLiteral("数量必须大于0");
    if (unitCost && unitCost->isNegative())
        return QStringLiteral("进价不能小于0");
    const GoodsCatalog catalog(m_db);
    QString error;
    std::optional<GoodsRecord> goods = catalog.find(typed, &error);
    // The barcode lookup runs only when the code lookup found nothing and did not fail, since find
    // leaves the error empty on a plain miss.
    if (!goods && error.isEmpty())
        goods = catalog.findByBarcode(typed, &error);
    if (!error.isEmpty())
        return QStringLiteral("数据库查询出错！\n") + error;
    if (!goods)
        return QStringLiteral("没有这个产品：%1").arg(typed);
    if (!goods->active)
        return QStringLiteral("产品 %1 %2 已停售").arg(goods->id, goods->name);
    // Goods already on the draft merge into their existing line: 2 at 5.00, then 3 with no cost,
    // gives one line of 5 at 5.00. A cost that is given replaces the line's cost.
    for (DraftLine &line : m_lines) {
        if (line.goodsId == goods->id) {
            line.quantity += quantity;
            if (unitCost)
                line.unitCost = *unitCost;
            return {};
        }
    }
    m_lines << DraftLine{goods->id, goods->name, goods->unit, quantity, unitCost.value_or(goods->cost)};
    return {};
}

void DocumentDraft::remove(int index)
{
    if (index >= 0 && index < m_lines.size())
        m_lines.removeAt(index);
}

Money DocumentDraft::total() const
{
    Money sum;
    for (const DraftLine &line : m_lines)
        sum += line.amount();
    return sum;
}

QList<StockLine> DocumentDraft::stockLines() const
{
    QList<StockLine> lines;
    for (const DraftLine &line : m_lines)
        lines << StockLine{line.goodsId, line.quantity, line.unitCost};
    return lines;
}

} // namespace kirn::goods
