#pragma once

#include "windows/ReportWindow.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;

namespace kirn::reports {

// What the two service analyses share: the date edits (the week up to today on every
// activation), the last query with its dates and shop, and the printed header.
class ServiceAnalysisWindow : public ReportWindow
{
    Q_OBJECT

public:
    QDateEdit *startEdit() const { return m_from; }
    QDateEdit *endEdit() const { return m_to; }
    DataGrid *grid() const { return m_grid; }
    const ReportQuery &lastQuery() const { return m_lastQuery; }
    const DateRange &conditionDates() const { return m_condition; }

    // "查存".
    virtual void query() = 0;
    // "打印".
    void print();
    GridPrintSettings printSettings() const;

protected:
    ServiceAnalysisWindow(AppContext &context, const QString &caption, const QList<GridColumn> &columns,
                          QWidget *parent);
    void onActivated() override;

    // Refuses a start after the end with the message; true when the dates may be queried.
    bool datesInOrder();
    // Stores the statement and its dates as the last query and runs it.
    void run(const ReportQuery &statement, const DateRange &range);

    QDateEdit *m_from;
    QDateEdit *m_to;
    DataGrid *m_grid;
    // What the shop of the last query adds to the printed and exported condition line.
    QString m_conditionShopText;

private:
    ReportQuery m_lastQuery;
    DateRange m_condition;
};

// 服务分类汇总: count and sum of the service lines per service type and service, for every
// customer or for one member card.
class Tfmcount_ser final : public ServiceAnalysisWindow
{
    Q_OBJECT

public:
    explicit Tfmcount_ser(AppContext &context, QWidget *parent = nullptr);

    QCheckBox *cardFilter() const { return m_byCard; }
    QLineEdit *cardNumberEdit() const { return m_card; }
    // The button of the card field that opens the member picker.
    QAction *pickMemberAction() const { return m_pickMember; }

    void query() override;
    // The member picker; the confirmed member's card number goes into the card field.
    void pickMember();

private:
    QCheckBox *m_byCard;
    QLineEdit *m_card;
    QAction *m_pickMember;
};

// 服务收入分析: every service line of the range with its bill's customer, date and payment type.
class Tfm_analyzeser final : public ServiceAnalysisWindow
{
    Q_OBJECT

public:
    explicit Tfm_analyzeser(AppContext &context, QWidget *parent = nullptr);

    void query() override;
    // "Excel".
    void exportToSpreadsheet();
    QStringList exportTitles() const;
};

} // namespace kirn::reports
