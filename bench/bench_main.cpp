// Speed of the program's actions on a generated shop of ten busy years and on one of one year,
// each beside its floor: the same statements straight through the sqlite3 C API. Google
// Benchmark options pass through (--benchmark_filter=report).

#include "ActionBenchmark.h"
#include "BenchShop.h"
#include "FrontDeskBenchmarks.h"
#include "GoodsBenchmarks.h"
#include "ReportBenchmarks.h"
#include "StartupBenchmarks.h"

#include "ui/CjkFont.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char **argv)
{
    // The windows are real windows, shown on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kirn::installCjkSubstitutions();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kirn::bench::BenchShop::get(kirn::bench::BenchShop::OneYear);
    kirn::bench::registerStartupBenchmarks();
    kirn::bench::registerFrontDeskBenchmarks();
    kirn::bench::registerReportBenchmarks();
    kirn::bench::registerGoodsBenchmarks();
    kirn::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kirn::bench::releaseFrontDesk();
    std::printf("\nShops generated in %.1f s.\n", kirn::bench::BenchShop::generationSeconds());
    benchmark::Shutdown();
    return 0;
}
