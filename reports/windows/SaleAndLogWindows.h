#pragma once

#include "windows/ReportWindow.h"

class QDateEdit;

namespace kirn::reports {

// A read-only list of the rows of a date range with "查询", "打印" and "关闭": the shape of the
// card-sale and the log query.
class DateListWindow : public ReportWindow
{
    Q_OBJECT

public:
    QDateEdit *startEdit() const { return m_from; }
    QDateEdit *endEdit() const { return m_to; }
    DataGrid *grid() const { return m_grid; }
    // The dates of the last query; nothing before the first.
    const std::optional<DateRange> &queriedDates() const { return m_queried; }

    // "查询".
    void query();
    // "打印".
    void print();
    // "导出": the rows into a workbook, under the title and the condition line (windows that
    // offer it).
    void exportToSpreadsheet();
    GridPrintSettings printSettings() const;

protected:
    // Whether the rows belong to shops (with the shop list of a chain) or to the whole chain.
    enum class ShopChoice { WholeChain, ByShop };

    DateListWindow(AppContext &context, const QString &caption, const QString &panelTitle,
                   const QString &printTitle, const QList<GridColumn> &columns, ShopChoice shops, QWidget *parent);
    // The same with the label before the first date and, when `exportOffered`, a button "导出".
    DateListWindow(AppContext &context, const QString &caption, const QString &panelTitle, const QString &printTitle,
                   const QList<GridColumn> &columns, ShopChoice shops, const QString &dateLabel, bool exportOffered,
                   QWidget *parent);
    void onActivated() override;
    // The rows of the range; `shop` is empty for the whole chain.
    virtual ReportQuery statement(const DateRange &range, const QString &shop) const = 0;

private:
    QString m_printTitle;
    QDateEdit *m_from;
    QDateEdit *m_to;
    DataGrid *m_grid;
    std::optional<DateRange> m_queried;
    QString m_queriedShopText;
};

// 卡销售查询: the cards sold in a date range with type, prices and buyer.
class Tfmbw_sailcard final : public DateListWindow
{
    Q_OBJECT
public:
    explicit Tfmbw_sailcard(AppContext &context, QWidget *parent = nullptr);

protected:
    ReportQuery statement(const DateRange &range, const QString &shop) const override;
};

// 日志查询: the entries of the operation log in a date range.
class Tfmbwlog final : public DateListWindow
{
    Q_OBJECT
public:
    explicit Tfmbwlog(AppContext &context, QWidget *parent = nullptr);

protected:
    ReportQuery statement(const DateRange &range, const QString &shop) const override;
};

} // namespace kirn::reports
