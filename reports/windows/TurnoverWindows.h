#pragma once

#include "queries/TurnoverQueries.h"
#include "windows/ReportWindow.h"

#include <array>

class QDateEdit;
class QTabWidget;

namespace kirn::reports {

// The turnover list windows: three tabs (the turnover lines, their sums per day and per payment
// type), each with its own dates, query, print, export and close. Print and export of every tab
// take their condition line from the most recent query of any tab. Where the bills carry more
// than one shop number, a shop filter above the tabs limits every tab to one shop.
class TurnoverListWindow : public ReportWindow
{
    Q_OBJECT

public:
    static constexpr int TabCount = 3;

    QTabWidget *pages() const { return m_pages; }
    DataGrid *grid(int tab) const { return m_tabs.at(tab).grid; }
    QDateEdit *startEdit(int tab) const { return m_tabs.at(tab).from; }
    QDateEdit *endEdit(int tab) const { return m_tabs.at(tab).to; }

    // The buttons of each tab.
    void query(int tab);
    void print(int tab);
    void exportToSpreadsheet(int tab);

    // The statement of the last query of any tab and its dates.
    const ReportQuery &lastQuery() const { return m_lastQuery; }
    const DateRange &conditionDates() const { return m_condition; }
    // What print hands the grid preview of a tab.
    GridPrintSettings printSettings(int tab) const;
    // The two title lines of a tab's export.
    QStringList exportTitles(int tab) const;

protected:
    struct Texts
    {
        QString caption;
        QString note;
        QString firstTab;
        std::array<QString, TabCount> printTitles;
        std::array<QString, TabCount> exportTitles;
    };

    TurnoverListWindow(AppContext &context, TurnoverScope scope, const Texts &texts, QWidget *parent);
    void onActivated() override;

private:
    struct Tab
    {
        QDateEdit *from = nullptr;
        QDateEdit *to = nullptr;
        DataGrid *grid = nullptr;
    };
    QWidget *buildTab(int tab, const QList<GridColumn> &columns);
    ReportQuery statement(int tab, const DateRange &range, const QString &shop) const;
    // The condition line of print and export: the dates, and the shop when one is chosen.
    QString conditionText(const QString &datesText) const;

    TurnoverScope m_scope;
    Texts m_texts;
    QTabWidget *m_pages;
    std::array<Tab, TabCount> m_tabs;
    ReportQuery m_lastQuery;
    DateRange m_condition;
    QString m_conditionShopText;
};

// 营业额报表: the turnover without the bills paid from member cards.
class Tfm_daysail final : public TurnoverListWindow
{
    Q_OBJECT
public:
    explicit Tfm_daysail(AppContext &context, QWidget *parent = nullptr);
};

// 按日期查询营业: every business line, card payments included.
class Tfmsailbydate final : public TurnoverListWindow
{
    Q_OBJECT
public:
    explicit Tfmsailbydate(AppContext &context, QWidget *parent = nullptr);
};

} // namespace kirn::reports
