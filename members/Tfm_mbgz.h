#pragma once

#include "MemberQueryWindow.h"

class QSpinBox;

namespace kirn::members {

// New members ("新会员跟踪"): the members registered in the last N days, today included.
class Tfm_mbgz final : public MemberQueryWindow
{
    Q_OBJECT
public:
    explicit Tfm_mbgz(AppContext &context, QWidget *parent = nullptr);

    GridPrintSettings printSettings() const override;
    QStringList exportTitleLines() const override;

protected:
    std::optional<BoundStatement> statement() override;

private:
    QSpinBox *m_days;
};

} // namespace kirn::members
