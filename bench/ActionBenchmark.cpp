/*
 * Registers each program action as Google Benchmark cases and tabulates the results. Ours times
 * the action through the program's code. Floor records the SQLite statements of one untimed run
 * and replays them on the bare connection. Redraw times only the redrawing of a window. Any case
 * whose action showed a message is skipped with that message. RatioReporter splits each registered
 * name back into side, action and shop and keeps milliseconds per iteration. After the console
 * output it prints one table of actions beside their floors, plus a table for actions run as other
 * processes.
 */
#include "ActionBenchmark.h"

#include "StatementTrace.h"

#include <algorithm>
#include <cstdio>

namespace kirn::bench {
namespace {

QString shopKey(BenchShop::Which which)
{
    // Any value other than OneYear maps to the ten-year key.
    return which == BenchShop::OneYear ? QStringLiteral("1y") : QStringLiteral("10y");
}

std::string benchmarkName(const char *side, const Action &action)
{
    return QStringLiteral("%1/%2/%3/%4").arg(QLatin1String(side), action.group, action.name, shopKey(action.shop)).toStdString();
}

// The messages an action showed: an action that ends in a message measured nothing.
bool ranCleanly(benchmark::State &state, BenchShop &shop, qsizetype before)
{
    // The count is compared with one taken before the action, so messages left on the shared shop
    // by earlier benchmarks don't count.
    if (shop.prompter().messages.size() == before)
        return true;
    state.SkipWithError(("the action showed: " + shop.prompter().messages.last().toStdString()).c_str());
    return false;
}

void runOurs(benchmark::State &state, const Action &action)
{
    BenchShop &shop = BenchShop::get(action.shop);
    const Action::Run run = action.prepare(shop);
    // The count is taken after prepare, so messages shown while preparing don't mark the run.
    const qsizetype messages = shop.prompter().messages.size();
    for (auto _ : state)
        run();
    // This is checked after the timing loop: the loop has already been timed, but a message from
    // any iteration turns the result into an error.
    ranCleanly(state, shop, messages);
}

void runFloor(benchmark::State &state, const Action &action)
{
    BenchShop &shop = BenchShop::get(action.shop);
    sqlite3 *db = shop.handle();
    if (!db) {
        state.SkipWithError("the connection has no sqlite3 handle");
        return;
    }
    QList<TracedStatement> statements;
    {
        const Action::Run run = action.prepare(shop);
        const qsizetype messages = shop.prompter().messages.size();
        StatementTrace trace(db);
        run();
        if (!ranCleanly(state, shop, messages))
            return;
        statements = trace.statements();
    }
    long rows = 0;
    std::string error;
    for (auto _ : state) {
        // Each iteration replays the whole captured list. A negative row count means the replay
        // failed, and its error ends the benchmark.
        rows = replay(db, statements, &error);
        if (rows < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    // This is the row count of the last replay, which RatioReporter files beside the floor time.
    state.counters["rows"] = double(rows);
    state.counters["statements"] = double(statements.size());
}

void runRedraw(benchmark::State &state, const Action &action)
{
    BenchShop &shop = BenchShop::get(action.shop);
    const qsizetype messages = shop.prompter().messages.size();
    // Here redraw itself does the action once, so the message count is taken before calling it,
    // not after.
    const Action::Run run = action.redraw(shop);
    if (!ranCleanly(state, shop, messages))
        return;
    for (auto _ : state)
        run();
}

// "Ours/group/name/shop" -> side, "group/name", shop key
bool splitName(const std::string &full, QString *side, QString *action, QString *shop)
{
    const QString name = QString::fromStdString(full);
    const qsizetype first = name.indexOf(QLatin1Char('/'));
    const qsizetype last = name.lastIndexOf(QLatin1Char('/'));
    // The name needs at least two slashes, and the middle may hold more. For example,
    // "Ours/report/daily/1y" gives side Ours, action "report/daily" and shop "1y".
    if (first < 0 || last <= first)
        return false;
    *side = name.left(first);
    *action = name.mid(first + 1, last - first - 1);
    *shop = name.mid(last + 1);
    return *side == QLatin1String("Ours") || *side == QLatin1String("Floor") || *side == QLatin1String("Redraw");
}

QString shopLabel(const QString &key)
{
    if (key == QLatin1String("1y"))
        return QStringLiteral("1 year");
    if (key == QLatin1String("10y"))
        return QStringLiteral("10 years");
    return key;
}

} // namespace

void registerAction(const Action &action)
{
    benchmark::RegisterBenchmark(benchmarkName("Ours", action).c_str(),
                                 [action](benchmark::State &state) { runOurs(state, action); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(benchmarkName("Floor", action).c_str(),
                                 [action](benchmark::State &state) { runFloor(state, action); })
        ->Unit(benchmark::kMillisecond);
    // Redraw is registered only when the action supplies a redraw function.
    if (action.redraw)
        benchmark::RegisterBenchmark(benchmarkName("Redraw", action).c_str(),
                                     [action](benchmark::State &state) { runRedraw(state, action); })
            ->Unit(benchmark::kMillisecond);
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // Aggregate rows, runs with no iterations and failed runs are left out of the table.
        if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
            continue;
        QString side, action, shop;
        // The registered name, without the "/iterations:8/manual_time" the run adds to it.
        if (!splitName(run.run_name.function_name, &side, &action, &shop))
            continue;
        // Processor time: the machine is shared, and each action runs on this one thread. A
        // benchmark of another process sets the manual time to that process's processor time.
        const bool manual = run.counters.find(ManualTimeCounter) != run.counters.end();
        const double seconds = manual ? run.real_accumulated_time : run.cpu_accumulated_time;
        // For example, 0.8 s accumulated over 8 iterations gives 100 ms per run.
        const double ms = seconds * 1000.0 / double(run.iterations);
        // m_order keeps the order in which actions first appear, since the QMap would sort them.
        if (!m_actions.contains(action))
            m_order << action;
        Figures &f = m_actions[action][shop];
        (side == QLatin1String("Ours") ? f.ours : side == QLatin1String("Floor") ? f.floor : f.redraw) = ms;
        const bool ours = side == QLatin1String("Ours");
        // Ours never supplies the row count; only the other sides' rows counter is kept.
        if (const auto rows = run.counters.find("rows"); rows != run.counters.end() && !ours)
            f.rows = rows->second.value;
        // Any side other than Ours files wall time and peak memory under the floor columns.
        if (const auto wall = run.counters.find("wall_ms"); wall != run.counters.end())
            (ours ? f.oursWall : f.floorWall) = wall->second.value;
        if (const auto peak = run.counters.find("peak_mb"); peak != run.counters.end())
            (ours ? f.oursPeak : f.floorPeak) = peak->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    if (m_actions.isEmpty())
        return;
    std::printf("\n%-44s %-9s %10s %10s %7s %8s %10s %9s\n", "action", "shop", "ours ms", "floor ms", "ratio", "10y/1y",
                "redraw ms", "ratio w/o");
    QString group;
    for (const QString &action : std::as_const(m_order)) {
        const QString thisGroup = action.section(QLatin1Char('/'), 0, 0);
        if (thisGroup != group) {
            std::printf("%s\n", qPrintable(thisGroup));
            group = thisGroup;
        }
        const QMap<QString, Figures> &shops = m_actions.value(action);
        // The one-year time is the base of the 10y/1y column. It stays -1 when that shop is
        // missing, which leaves the column blank.
        const double oneYear = shops.value(QStringLiteral("1y")).ours;
        // 1y and 10y print first, then any other shop keys in the QMap's sorted order.
        QStringList keys{QStringLiteral("1y"), QStringLiteral("10y")};
        for (const QString &key : shops.keys())
            if (!keys.contains(key))
                keys << key;
        bool first = true;
        for (const QString &key : std::as_const(keys)) {
            if (!shops.contains(key))
                continue;
            const Figures &f = shops.value(key);
            // Missing figures stay -1, so times show as "-" and ratios stay blank.
            char ours[16] = "-", floor[16] = "-", ratio[16] = "", growth[16] = "", redraw[16] = "", bare[16] = "";
            if (f.ours >= 0)
                std::snprintf(ours, sizeof ours, "%.3f", f.ours);
            if (f.floor >= 0)
                std::snprintf(floor, sizeof floor, "%.3f", f.floor);
            if (f.ours > 0 && f.floor > 0)
                std::snprintf(ratio, sizeof ratio, "%.2f", f.ours / f.floor);
            if (key == QLatin1String("10y") && oneYear > 0 && f.ours > 0)
                std::snprintf(growth, sizeof growth, "%.2f", f.ours / oneYear);
            if (f.redraw >= 0)
                std::snprintf(redraw, sizeof redraw, "%.3f", f.redraw);
            if (f.redraw >= 0 && f.ours > 0 && f.floor > 0)
                std::snprintf(bare, sizeof bare, "%.2f", std::max(f.ours - f.redraw, 0.0) / f.floor);
            // The action name, without its group, prints only on its first shop's row; the group
            // has its own heading line.
            const QByteArray name = first ? ("  " + action.section(QLatin1Char('/'), 1)).toUtf8() : QByteArray();
            std::printf("%-44s %-9s %10s %10s %7s %8s %10s %9s\n", name.constData(), qPrintable(shopLabel(key)), ours,
                        floor, ratio, growth, redraw, bare);
            first = false;
        }
    }
    printOtherProcesses();
    std::fflush(stdout);
}

void RatioReporter::printOtherProcesses() const
{
    bool header = false;
    for (const QString &action : std::as_const(m_order)) {
        const QMap<QString, Figures> &shops = m_actions.value(action);
        for (auto it = shops.constBegin(); it != shops.constEnd(); ++it) {
            const Figures &f = it.value();
            // Only shops with an ours wall time or peak memory are listed, and the header prints
            // once, before the first of them.
            if (f.oursWall < 0 && f.oursPeak < 0)
                continue;
            if (!header) {
                std::printf("\n%-44s %-9s %12s %12s %12s %12s\n", "process (wall time; peak memory)", "shop", "ours ms",
                            "floor ms", "ours MB", "floor MB");
                header = true;
            }
            std::printf("%-44s %-9s %12.1f %12.1f %12.1f %12.1f\n", qPrintable(action), qPrintable(shopLabel(it.key())),
                        f.oursWall, f.floorWall, f.oursPeak, f.floorPeak);
        }
    }
}

} // namespace kirn::bench
