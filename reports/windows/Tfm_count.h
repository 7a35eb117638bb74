#pragma once

#include "queries/BusinessStatistics.h"
#include "windows/ReportWindow.h"

#include <QHash>

#include <optional>

class QDateEdit;
class QLabel;
class QPagedPaintDevice;
class QStandardItemModel;

namespace kirn {
class DataGrid;
}

namespace kirn::reports {

class TurnoverChart;

// 营业统计分析: the income figures of a date range (paid bills, top-ups, card sales), the
// balance held on member cards and the profit, a row for every payment type that occurs, and
// the range's turnover as a bar chart; prints them as a one-page statement.
class Tfm_count final : public ReportWindow
{
    Q_OBJECT

public:
    explicit Tfm_count(AppContext &context, QWidget *parent = nullptr);
    ~Tfm_count() override;

    QDateEdit *startEdit() const { return m_from; }
    QDateEdit *endEdit() const { return m_to; }
    TurnoverChart *chart() const { return m_chart; }
    // One row per payment type of the last computation (DBGridpaytype).
    DataGrid *payTypeGrid() const { return m_payTypes; }
    // The figures of the last computation, if any.
    const std::optional<BusinessFigures> &figures() const { return m_figures; }
    const DateRange &computedRange() const { return m_range; }

    // "统计".
    void compute();
    // "打印": the statement of the last computation in the print preview.
    void print();
    // Paints that statement on a device; false when nothing was computed yet.
    bool renderStatement(QPagedPaintDevice &device) const;

protected:
    void onActivated() override;

private:
    QLabel *figureLabel(const QString &objectName);
    void showFigures();

    QDateEdit *m_from;
    QDateEdit *m_to;
    TurnoverChart *m_chart;
    DataGrid *m_payTypes;
    QStandardItemModel *m_payTypeRows;
    QHash<QString, QLabel *> m_values;
    std::optional<BusinessFigures> m_figures;
    DateRange m_range;
    QString m_shop;      // the shop of the figures; empty for the whole chain
    QString m_shopText;  // what that shop adds to the printed condition line
};

} // namespace kirn::reports
