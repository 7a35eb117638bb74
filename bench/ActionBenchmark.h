#pragma once

#include "BenchShop.h"

#include <benchmark/benchmark.h>

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace kirn::bench {

// One action of the program, repeated through the program's own code ("ours") and, as its
// floor, the very statements it sent to SQLite run again through the bare C API on the same
// connection with the same values, stepped as far.
//
// `prepare` builds what the operator has before the action (an open window, a chosen member)
// and hands back the action itself; the preparing is not timed. The action must send the same
// statements every time it runs: the floor replays those of one run.
struct Action
{
    using Run = std::function<void()>;
    QString group;  // "report", "front desk", "cards"
    QString name;
    BenchShop::Which shop;
    std::function<Run(BenchShop &)> prepare;
    // For a window: prepares as above, does the action once and hands back a run that only
    // draws the window again with its result on screen. Drawing is work the floor has no part
    // of; measured on its own, it tells the drawing apart from the statements.
    std::function<Run(BenchShop &)> redraw;
};

// Registers "Ours/<group>/<name>/<shop>" and "Floor/<group>/<name>/<shop>" (and
// "Redraw/<group>/<name>/<shop>" for a window).
void registerAction(const Action &action);

// Marks a benchmark's time as the manual time it set (a child process's processor time).
inline constexpr const char *ManualTimeCounter = "manual_time";

// The console output, then the table of every action beside its floor: processor time per
// run, their ratio, and for actions measured on both shops the ten-year time over the one-year.
// For windows also the time of drawing the window again and the ratio without it.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    void printOtherProcesses() const;

    struct Figures
    {
        double ours = -1;
        double floor = -1;
        double redraw = -1;
        double rows = -1;
        double oursWall = -1, floorWall = -1;  // ms, for other processes
        double oursPeak = -1, floorPeak = -1;  // MB, for other processes
    };
    // group/name -> shop label -> figures
    QMap<QString, QMap<QString, Figures>> m_actions;
    QStringList m_order;
};

} // namespace kirn::bench
