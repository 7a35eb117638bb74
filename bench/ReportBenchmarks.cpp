#include "ReportBenchmarks.h"

#include "BenchShop.h"
#include "queries/BusinessStatistics.h"
#include "queries/CardSaleAndLogQueries.h"
#include "queries/MemberConsumptionQueries.h"
#include "queries/ServiceQueries.h"
#include "queries/TurnoverQueries.h"

#include "db/Database.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace kirn::bench {
namespace {

using reports::DateRange;
using reports::ReportQuery;

struct Report
{
    QString name;
    std::function<QList<ReportQuery>()> statements;
};

DateRange lastDays(int days)
{
    const QDate last = BenchShop::instance().lastDay();
    return DateRange::of(last.addDays(1 - days), last);
}

// Cards are numbered from 100000 in the generated shop.
QString someCard()
{
    return QStringLiteral("%1").arg(100000 + BenchShop::instance().size().members / 3);
}

QList<Report> reportsOver(const QString &span, int days)
{
    using reports::TurnoverScope;
    auto range = [days] { return lastDays(days); };
    return {
        {"turnover lines/" + span, [=] { return QList<ReportQuery>{reports::turnoverLines(TurnoverScope::WithoutCardPayments, range())}; }},
        {"turnover by day/" + span, [=] { return QList<ReportQuery>{reports::turnoverByDay(TurnoverScope::WithoutCardPayments, range())}; }},
        {"turnover by pay type/" + span, [=] { return QList<ReportQuery>{reports::turnoverByPayType(TurnoverScope::WithoutCardPayments, range())}; }},
        {"all business lines/" + span, [=] { return QList<ReportQuery>{reports::turnoverLines(TurnoverScope::AllBusiness, range())}; }},
        {"statistics/" + span, [=] {
             const DateRange r = range();
             return QList<ReportQuery>{reports::paidBillFiguresQuery(r), reports::topUpFiguresQuery(r),
                                       reports::cardSaleFiguresQuery(r), reports::cardBalanceQuery(),
                                       reports::turnoverPerPeriodQuery(r, reports::BusinessStatistics::periodFor(r))};
         }},
        {"service summary/" + span, [=] { return QList<ReportQuery>{reports::serviceSummary(range())}; }},
        {"service summary of a card/" + span, [=] { return QList<ReportQuery>{reports::serviceSummary(range(), someCard())}; }},
        {"service income/" + span, [=] { return QList<ReportQuery>{reports::serviceIncome(range())}; }},
        {"members last seen/" + span, [=] { return QList<ReportQuery>{reports::membersLastSeenIn(range())}; }},
        {"card sales/" + span, [=] { return QList<ReportQuery>{reports::cardSales(range())}; }},
        {"log/" + span, [=] { return QList<ReportQuery>{reports::logEntries(range())}; }},
    };
}

QList<Report> allReports()
{
    QList<Report> all = reportsOver(QStringLiteral("month"), 30) + reportsOver(QStringLiteral("year"), 365);
    all.append({QStringLiteral("member bills/card"), [] { return QList<ReportQuery>{reports::memberBills(someCard())}; }});
    all.append({QStringLiteral("card movements/card"), [] { return QList<ReportQuery>{reports::cardMovements(someCard())}; }});
    return all;
}

// Every row and column through Qt SQL; returns the rows read.
long runThroughQt(const QSqlDatabase &db, const ReportQuery &statement)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!db::execBound(q, statement.sql, statement.values)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
    const int columns = q.record().count();
    long rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The same statement with the same values through the sqlite3 C API.
long runThroughSqlite(sqlite3 *handle, const ReportQuery &statement)
{
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s\n", sqlite3_errmsg(handle));
        std::exit(1);
    }
    for (int i = 0; i < statement.values.size(); ++i) {
        const QVariant &v = statement.values.at(i);
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
            break;
        default: {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
    const int columns = sqlite3_column_count(stmt);
    long rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

void runReport(benchmark::State &state, const Report &report, bool floor)
{
    const QSqlDatabase db = BenchShop::instance().db();
    sqlite3 *handle = handleOf(db);
    if (floor && !handle) {
        state.SkipWithError("the connection has no sqlite3 handle");
        return;
    }
    const QList<ReportQuery> statements = report.statements();
    long rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const ReportQuery &statement : statements)
            rows += floor ? runThroughSqlite(handle, statement) : runThroughQt(db, statement);
    }
    state.counters["rows"] = double(rows);
}

QString nameAfter(const std::string &runName, const char *prefix)
{
    const QString name = QString::fromStdString(runName);
    return name.startsWith(QLatin1String(prefix)) ? name.mid(int(qstrlen(prefix))) : QString();
}

} // namespace

void registerReportBenchmarks()
{
    for (const Report &report : allReports()) {
        benchmark::RegisterBenchmark(("BM_Report/" + report.name).toStdString().c_str(),
                                     [report](benchmark::State &state) { runReport(state, report, false); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ReportFloor/" + report.name).toStdString().c_str(),
                                     [report](benchmark::State &state) { runReport(state, report, true); })
            ->Unit(benchmark::kMillisecond);
    }
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.run_type != Run::RT_Iteration || run.iterations == 0)
            continue;
        // Processor time: the machine is shared, and the statements run on this one thread.
        const double ms = run.cpu_accumulated_time * 1000.0 / double(run.iterations);
        // The name without the settings (a fixed iteration count) that some benchmarks carry.
        const std::string name = run.run_name.function_name;
        // Reports and front-desk operations, each beside its floor.
        QString floor = nameAfter(name, "BM_ReportFloor/");
        if (floor.isEmpty())
            if (const QString f = nameAfter(name, "BM_FrontDeskFloor/"); !f.isEmpty())
                floor = QStringLiteral("front desk: ") + f;
        QString report = nameAfter(name, "BM_Report/");
        if (report.isEmpty())
            if (const QString r = nameAfter(name, "BM_FrontDesk/"); !r.isEmpty())
                report = QStringLiteral("front desk: ") + r;
        if (!floor.isEmpty()) {
            m_floor.insert(floor, ms);
        } else if (!report.isEmpty()) {
            m_report.insert(report, ms);
            if (const auto rows = run.counters.find("rows"); rows != run.counters.end())
                m_rows.insert(report, rows->second.value);
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    if (m_report.isEmpty())
        return;
    const ShopSize &size = BenchShop::instance().size();
    std::printf("\nReports against the sqlite3 C API on the same connection (%d days, %d members, %d bills a day)\n",
                size.days, size.members, size.billsPerDay);
    std::printf("%-36s %10s %12s %12s %7s\n", "report", "rows", "Qt SQL cpu ms", "sqlite3 cpu ms", "ratio");
    for (auto it = m_report.constBegin(); it != m_report.constEnd(); ++it) {
        const double floor = m_floor.value(it.key(), 0.0);
        std::printf("%-36s %10.0f %12.3f %12.3f %7.2f\n", qPrintable(it.key()), m_rows.value(it.key()), it.value(),
                    floor, floor > 0 ? it.value() / floor : 0.0);
    }
}

} // namespace kirn::bench
