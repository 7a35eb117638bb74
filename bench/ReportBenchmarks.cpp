/*
 * Registers the report benchmarks on both generated shops. Window reports drive a report window
 * through WindowDriver: they open it, optionally pick a tab page, set two date edits to the last
 * year, or type the busy card, and press the query button. reportWindowAction turns each opener
 * into an Action with two timings: the query as pressed, and a redraw of the window after the
 * query has already filled it in setup. A second group builds the ReportQuery statements of
 * several reports for the same year and reads every row through Qt SQL.
 */
#include "ReportBenchmarks.h"

#include "ActionBenchmark.h"
#include "BenchShop.h"
#include "WindowDriver.h"

#include "db/Database.h"
#include "queries/BusinessStatistics.h"
#include "queries/CardSaleAndLogQueries.h"
#include "queries/CommissionQueries.h"
#include "queries/GoodsQueries.h"
#include "queries/MemberConsumptionQueries.h"
#include "queries/ServiceQueries.h"
#include "queries/TurnoverQueries.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace kirn::bench {
namespace {

using reports::DateRange;
using reports::ReportQuery;

// The report's last year: the 365 days ending on the shop's last day.
QDate yearStart(const BenchShop &shop)
{
    // Both ends are included: 364 days back plus the last day make 365 days.
    return shop.lastDay().addDays(-364);
}

// A report window whose dates (two date edits) select the last year before its button is pressed.
struct DatedReport
{
    const char *name;
    const char *windowClass;
    const char *from;
    const char *to;
    const char *button;
    // The eight entries that give no page keep -1 and skip showPage.
    int page = -1;  // page of the window's tab widget "PageControl1", -1: no pages
};

// Tfm_daysail and Tfmsailbydate each appear three times, once per tab page, with their own date
// edits and button on each page.
const DatedReport DatedReports[] = {
    {"turnover lines", "Tfm_daysail", "DateEdit1", "DateEdit2", "bntquery1", 0},
    {"turnover by day", "Tfm_daysail", "DateEdit3", "DateEdit4", "bntquery2", 1},
    {"turnover by payment type", "Tfm_daysail", "DateEdit5", "DateEdit6", "bntquery3", 2},
    {"all business lines", "Tfmsailbydate", "DateEdit1", "DateEdit2", "bntquery1", 0},
    {"all business by day", "Tfmsailbydate", "DateEdit3", "DateEdit4", "bntquery2", 1},
    {"all business by payment type", "Tfmsailbydate", "DateEdit5", "DateEdit6", "bntquery3", 2},
    {"business statistics", "Tfm_count", "dateb", "datee", "bntcount"},
    {"service summary", "Tfmcount_ser", "datepickb", "datepickE", "bntquery"},
    {"service income", "Tfm_analyzeser", "datepickb", "datepickE", "bntquery"},
    {"members last seen", "Tfmanalyze_member", "dateb", "datee", "bntquery"},
    {"card sales", "Tfmbw_sailcard", "dateb", "datee", "bntquery"},
    {"log", "Tfmbwlog", "dateb", "datee", "bntquery"},
    {"staff commission", "Tfm_empcommission", "datepickb", "datepickE", "bntquery"},
    // 产品进销存流: every goods of the catalogue with its opening stock, the year's movements by
    // kind and its closing stock.
    {"goods flow", "Tfm_goodsflow", "dateb", "datee", "bntquery"},
};

// An open report window and what pressing its button with the operator's entries does.
struct OpenedWindow
{
    std::shared_ptr<WindowDriver> window;
    Action::Run query;
};

// A report action done in its window; the same window, drawn again with the year on screen,
// is its redraw.
Action reportWindowAction(const QString &name, BenchShop::Which which, std::function<OpenedWindow(BenchShop &)> open)
{
    Action action{QStringLiteral("report"), name, which, {}, {}};
    // prepare opens a fresh window and returns only the query. The query closure holds the
    // window's shared_ptr, which keeps the window alive while it is timed.
    action.prepare = [open](BenchShop &shop) { return open(shop).query; };
    // The query runs during setup, so the year's rows are on screen. Only the redraw is timed, and
    // its closure keeps the window alive.
    action.redraw = [open](BenchShop &shop) -> Action::Run {
        const OpenedWindow opened = open(shop);
        opened.query();
        return [window = opened.window] { window->redraw(); };
    };
    return action;
}

Action datedReport(const DatedReport &report, BenchShop::Which which)
{
    // Window and report names are ASCII literals, read as Latin-1, with " (year)" added.
    return reportWindowAction(QString::fromLatin1(report.name) + QStringLiteral(" (year)"), which,
                              [report](BenchShop &shop) -> OpenedWindow {
                                  auto window = std::make_shared<WindowDriver>(shop, QString::fromLatin1(report.windowClass));
                                  // The page is chosen at opening, outside the timed query.
                                  if (report.page >= 0)
                                      window->showPage("PageControl1", report.page);
                                  // The dates are computed once at opening and captured by value.
                                  // Setting them inside the closure makes entering them part of
                                  // each timed press.
                                  const QDate from = yearStart(shop), to = shop.lastDay();
                                  return {window, [window, report, from, to] {
                                              window->setDate(report.from, from);
                                              window->setDate(report.to, to);
                                              window->click(report.button);
                                          }};
                              });
}

// The service summary of one member card over the year.
Action cardServiceSummary(BenchShop::Which which)
{
    return reportWindowAction(QStringLiteral("service summary of a card (year)"), which, [](BenchShop &shop) -> OpenedWindow {
        auto window = std::make_shared<WindowDriver>(shop, QStringLiteral("Tfmcount_ser"));
        const QDate from = yearStart(shop), to = shop.lastDay();
        const QString card = shop.busyCard();
        return {window, [window, from, to, card] {
                    window->setDate("datepickb", from);
                    window->setDate("datepickE", to);
                    // This uses the same window and dates as the service summary, with CheckBox1
                    // ticked and the busy card typed before the button.
                    window->setChecked("CheckBox1", true);
                    window->setText("mbcardid", card);
                    window->click("bntquery");
                }};
    });
}

// A card report: the card number typed, then the window's query button.
Action cardReport(const char *name, const char *windowClass, const char *button, BenchShop::Which which)
{
    // The captured const char pointers point to string literals passed at registration, so they
    // stay valid for every run.
    return reportWindowAction(QString::fromLatin1(name), which, [windowClass, button](BenchShop &shop) -> OpenedWindow {
        auto window = std::make_shared<WindowDriver>(shop, QString::fromLatin1(windowClass));
        const QString card = shop.busyCard();
        return {window, [window, card, button] {
                    window->setText("edticid", card);
                    window->click(button);
                }};
    });
}

// --- the statements read to their last row ----------------------------------------------------

struct Statements
{
    const char *name;
    std::function<QList<ReportQuery>(const DateRange &)> make;
};

// Each name repeats a window report's name, so a report's full read can be set beside its window.
// Staff commission reads two statements: the summary, then the detail.
QList<Statements> yearStatements()
{
    using reports::TurnoverScope;
    return {
        {"turnover lines", [](const DateRange &r) { return QList<ReportQuery>{reports::turnoverLines(TurnoverScope::WithoutCardPayments, r)}; }},
        {"all business lines", [](const DateRange &r) { return QList<ReportQuery>{reports::turnoverLines(TurnoverScope::AllBusiness, r)}; }},
        {"service income", [](const DateRange &r) { return QList<ReportQuery>{reports::serviceIncome(r)}; }},
        {"members last seen", [](const DateRange &r) { return QList<ReportQuery>{reports::membersLastSeenIn(r)}; }},
        {"card sales", [](const DateRange &r) { return QList<ReportQuery>{reports::cardSales(r)}; }},
        {"log", [](const DateRange &r) { return QList<ReportQuery>{reports::logEntries(r)}; }},
        {"staff commission", [](const DateRange &r) {
             return QList<ReportQuery>{reports::commissionSummary(r), reports::commissionDetail(r)};
         }},
        {"goods flow", [](const DateRange &r) { return QList<ReportQuery>{reports::goodsFlow(r)}; }},
    };
}

// Every row and column through Qt SQL, forward only.
void readThroughQt(const QSqlDatabase &db, const ReportQuery &statement)
{
    QSqlQuery q(db);
    // Forward-only keeps Qt SQL from holding rows already read, which matches the single pass of
    // the C API floor.
    q.setForwardOnly(true);
    if (!db::execBound(q, statement.sql, statement.values)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    // The column count is read once from the record and used for every row.
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
    }
}

Action wholeStatement(const Statements &statements, BenchShop::Which which)
{
    return {QStringLiteral("report read to the last row"), QString::fromLatin1(statements.name) + QStringLiteral(" (year)"),
            which, [statements](BenchShop &shop) -> Action::Run {
                // The statements are built in setup, outside the timing. The timed closure only
                // runs them, in list order.
                const QList<ReportQuery> queries =
                    statements.make(DateRange::of(yearStart(shop), shop.lastDay()));
                const QSqlDatabase db = shop.db();
                return [queries, db] {
                    for (const ReportQuery &q : queries)
                        readThroughQt(db, q);
                };
            }};
}

} // namespace

void registerReportBenchmarks()
{
    for (const BenchShop::Which which : {BenchShop::OneYear, BenchShop::TenYears}) {
        // Window reports are registered for both shops first, then the statement reads for both
        // shops. This fixes the order in which they run.
        for (const DatedReport &report : DatedReports)
            registerAction(datedReport(report, which));
        registerAction(cardServiceSummary(which));
        registerAction(cardReport("member bills of a card", "Tfmbr_mbcon", "sptfind", which));
        registerAction(cardReport("card movements", "Tfm_mbconmx", "Button1", which));
    }
    for (const BenchShop::Which which : {BenchShop::OneYear, BenchShop::TenYears})
        for (const Statements &s : yearStatements())
            registerAction(wholeStatement(s, which));
}

} // namespace kirn::bench
