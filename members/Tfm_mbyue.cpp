/*
 * Builds the card balance window. It has no conditions, so each 查询 asks for every member. Negative
 * balances colour their rows, and the footer totals points and balances.
 */
#include "Tfm_mbyue.h"

#include "MemberQueries.h"
#include "ui/DisplayFormat.h"

namespace kirn::members {
namespace {

const QString Title = QStringLiteral("会员卡余额查询表");

} // namespace

Tfm_mbyue::Tfm_mbyue(AppContext &context, QWidget *parent)
    : MemberQueryWindow(context, QStringLiteral("会员卡余额查询"), QStringLiteral("退出"),
                        {GridColumn(QStringLiteral("MemberName"), QStringLiteral("姓名")).withFooterText(QStringLiteral("小计")),
                         GridColumn(QStringLiteral("MemberCardID"), QStringLiteral("会员卡号")),
                         GridColumn(QStringLiteral("MemberCardType"), QStringLiteral("卡类型")),
                         GridColumn(QStringLiteral("MemberCent"), QStringLiteral("积分")).withFooterSum(),
                         GridColumn(QStringLiteral("MemberRemainSuM"), QStringLiteral("可余额")).asMoney().withFooterSum(),
                         GridColumn(QStringLiteral("MemberDiscount"), QStringLiteral("会员折扣|一般服务折扣")).withFormat(QStringLiteral("##%"))},
                        parent)
{
    setHeading(QStringLiteral("会员卡详细信息查询"));
    // A balance that does not read as a number counts as 0, so its row is not coloured; only
    // balances below zero are.
    grid()->setRowColouring([](const GridRow &row) {
        return format::toNumber(row.value(QStringLiteral("MemberRemainSuM"))).value_or(0.0) < 0;
    });
}

std::optional<BoundStatement> Tfm_mbyue::statement()
{
    // Never refuses, so 查询 fails only on a database error.
    return queries::balanceList();
}

GridPrintSettings Tfm_mbyue::printSettings() const
{
    // No condition line: print and export carry the title only.
    return basicPrintSettings(Title);
}

QStringList Tfm_mbyue::exportTitleLines() const
{
    return {Title};
}

} // namespace kirn::members
