// Speed of the lookups the front desk and the reports make, on a shop with a year of business
// (KIRN_BENCH_DAYS sets another length).

#include "BenchShop.h"
#include "FrontDeskBenchmarks.h"
#include "ReportBenchmarks.h"

#include "db/Database.h"
#include "services/SharedServices.h"

#include <QApplication>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using kirn::bench::BenchShop;

double scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(BenchShop::instance().db());
    return kirn::db::execBound(q, sql, values) && q.next() ? q.value(0).toDouble() : 0;
}

void BM_NextDocNumber(benchmark::State &state)
{
    const QSqlDatabase db = BenchShop::instance().db();
    for (auto _ : state)
        benchmark::DoNotOptimize(kirn::services::nextDocNumber(db, kirn::DocCounter::FWXFD));
}
BENCHMARK(BM_NextDocNumber);

// The balance of record of one card, as the front desk recomputes it at every member lookup.
void BM_CardBalanceFromMovements(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        const QString card = QStringLiteral("%1").arg(100000 + (i++ * 37) % BenchShop::instance().size().members);
        benchmark::DoNotOptimize(scalar(QStringLiteral("SELECT sum(xfje) FROM vw_memberconall WHERE cardid = ?"), {card}));
    }
}
BENCHMARK(BM_CardBalanceFromMovements);

void BM_CardConsumptionTotals(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        const QString card = QStringLiteral("%1").arg(100000 + (i++ * 37) % BenchShop::instance().size().members);
        benchmark::DoNotOptimize(scalar(QStringLiteral("SELECT sum(iif(contype = '服务消费', xfje, 0)) FROM vw_mb_con_brow"
                                                       " WHERE mbcardid = ?"), {card}));
    }
}
BENCHMARK(BM_CardConsumptionTotals);

// A month of turnover split by payment type, as the turnover report sums it.
void BM_MonthTurnoverByPayType(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(scalar(QStringLiteral("SELECT sum(iif(paytype = '现金', conmoney, 0)) FROM vw_yye_conall"
                                                       " WHERE condate BETWEEN ? AND ?"),
                                        {QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")}));
}
BENCHMARK(BM_MonthTurnoverByPayType);

void BM_BirthdaysInMarch(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(scalar(QStringLiteral("SELECT count(*) FROM Member WHERE substr(MemberBrithday, -5)"
                                                       " BETWEEN ? AND ?"),
                                        {QStringLiteral("03-01"), QStringLiteral("03-31")}));
}
BENCHMARK(BM_BirthdaysInMarch);

void BM_UnpaidBillCheckAtExit(benchmark::State &state)
{
    const QSqlDatabase db = BenchShop::instance().db();
    for (auto _ : state)
        benchmark::DoNotOptimize(kirn::services::hasUnpaidBills(db));
}
BENCHMARK(BM_UnpaidBillCheckAtExit);

} // namespace

int main(int argc, char **argv)
{
    // The front-desk benchmarks build real windows; without a display they are drawn offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchShop::instance();
    kirn::bench::registerReportBenchmarks();
    kirn::bench::registerFrontDeskBenchmarks();
    kirn::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kirn::bench::releaseFrontDesk();
    benchmark::Shutdown();
    return 0;
}
