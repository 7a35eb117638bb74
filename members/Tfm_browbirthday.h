#pragma once

#include "MemberQueryWindow.h"

class QDateEdit;

namespace kirn::members {

// Birthdays ("会员生日查询"): the members whose birthday, in any year, falls from one month-day
// to another.
class Tfm_browbirthday final : public MemberQueryWindow
{
    Q_OBJECT
public:
    explicit Tfm_browbirthday(AppContext &context, QWidget *parent = nullptr);

    GridPrintSettings printSettings() const override;
    QStringList exportTitleLines() const override;

protected:
    std::optional<BoundStatement> statement() override;
    void activated() override;

private:
    QDateEdit *m_from;
    QDateEdit *m_to;
    // The month-days of the last query ("MM-DD"), for printing.
    QString m_fromMonthDay;
    QString m_toMonthDay;
};

} // namespace kirn::members
