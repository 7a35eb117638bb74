#pragma once

#include "MemberQueryWindow.h"

namespace kirn::members {

// Card balances ("会员卡余额查询"): every member with card, points, balance and discount;
// members who owe money are drawn in red, the footer sums points and balances.
class Tfm_mbyue final : public MemberQueryWindow
{
    Q_OBJECT
public:
    explicit Tfm_mbyue(AppContext &context, QWidget *parent = nullptr);

    GridPrintSettings printSettings() const override;
    QStringList exportTitleLines() const override;

protected:
    std::optional<BoundStatement> statement() override;
};

} // namespace kirn::members
