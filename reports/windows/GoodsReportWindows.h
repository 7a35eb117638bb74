#pragma once

#include "windows/SaleAndLogWindows.h"

namespace kirn::reports {

// 产品进货明细: the lines of the stock-in documents of a date range.
class Tfm_goodsinbrow final : public DateListWindow
{
    Q_OBJECT
public:
    explicit Tfm_goodsinbrow(AppContext &context, QWidget *parent = nullptr);

protected:
    ReportQuery statement(const DateRange &range, const QString &shop) const override;
};

// 产品领用明细: the goods the staff used in a date range.
class Tfm_goodsusebrow final : public DateListWindow
{
    Q_OBJECT
public:
    explicit Tfm_goodsusebrow(AppContext &context, QWidget *parent = nullptr);

protected:
    ReportQuery statement(const DateRange &range, const QString &shop) const override;
};

// 产品零售明细: the goods lines of the bills paid in a date range.
class Tfm_goodssalebrow final : public DateListWindow
{
    Q_OBJECT
public:
    explicit Tfm_goodssalebrow(AppContext &context, QWidget *parent = nullptr);

protected:
    ReportQuery statement(const DateRange &range, const QString &shop) const override;
};

// 产品进销存流: per goods over a date range, opening stock, in, used, sold, counted, written off
// and closing stock.
class Tfm_goodsflow final : public DateListWindow
{
    Q_OBJECT
public:
    explicit Tfm_goodsflow(AppContext &context, QWidget *parent = nullptr);

protected:
    ReportQuery statement(const DateRange &range, const QString &shop) const override;
};

} // namespace kirn::reports
