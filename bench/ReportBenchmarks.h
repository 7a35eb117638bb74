#pragma once

#include <benchmark/benchmark.h>

#include <QMap>
#include <QString>

namespace kirn::bench {

// Registers one pair of benchmarks per report statement set and range: "BM_Report/<name>" runs
// the report's statements through Qt SQL as the report windows do (every row and column read),
// "BM_ReportFloor/<name>" runs the same statements with the same values through the sqlite3 C
// API on the same connection, the least any client could spend.
void registerReportBenchmarks();

// The console output followed by a table of each report's time against its floor.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    QMap<QString, double> m_report;  // name -> processor time per iteration, ms
    QMap<QString, double> m_floor;
    QMap<QString, double> m_rows;
};

} // namespace kirn::bench
