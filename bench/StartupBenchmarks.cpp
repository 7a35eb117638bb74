/*
 * Registers Google Benchmark cases that start the program as a separate process with a preloaded
 * probe and time it up to a named window. runProbed builds the child's environment and arguments,
 * spawns it, polls until it exits or 30 s pass, then reads the probe's report file for the paint
 * moment and the peak memory. ProgramHome prepares a private copy of a shop's database with its
 * own home and XDG folders, and homeFor keeps one per shop for the whole run after one unmeasured
 * start. measure turns each run into manual time taken from CPU use, with wall time and peak
 * memory as counters, and registerStart pairs each measured start with a minimal-window floor.
 */
#include "StartupBenchmarks.h"

#include "ActionBenchmark.h"
#include "BenchShop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The parent's environment, copied as the base of the child's environment.
extern char **environ;

namespace kirn::bench {
namespace {

// Its figures are filled only when error stays empty; measure skips the benchmark on any error.
struct ProbeRun
{
    double wallMs = 0;   // process start to the window painted
    double cpuMs = 0;    // processor time the process used until then
    double peakMb = 0;   // peak resident memory until then
    std::string error;
};

// Nanoseconds on a clock that does not jump with wall-clock changes, so differences give elapsed
// time.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Absolute path of a file in the bench executable's own folder; posix_spawn below takes it as is,
// with no PATH search.
QString besideBench(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

// Runs a program with the probe preloaded until the probe ends it (30 s at most).
ProbeRun runProbed(const QString &program, const QStringList &arguments, const std::map<std::string, std::string> &settings)
{
    ProbeRun result;
    QTemporaryDir scratch;
    const std::string reportFile = scratch.filePath(QStringLiteral("probe.txt")).toStdString();

    // The inherited environment goes in first and later assignments replace keys, so the fixed
    // probe settings override it and `settings` overrides both; the map also sorts the final list.
    std::map<std::string, std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["LD_PRELOAD"] = besideBench("libkirn_probe.so").toStdString();
    env["KIRN_PROBE_REPORT"] = reportFile;
    for (const auto &[key, value] : settings)
        env[key] = value;
    std::vector<std::string> envText;
    for (const auto &[key, value] : env)
        envText.push_back(key + "=" + value);
    std::vector<char *> envp;
    for (std::string &s : envText)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argText{program.toStdString()};
    for (const QString &a : arguments)
        argText.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &s : argText)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const qint64 started = monotonicNs();
    pid_t pid = 0;
    // posix_spawn returns the error number itself rather than setting errno, hence strerror(rc).
    if (const int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()); rc != 0) {
        result.error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return result;
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        // With WNOHANG, wait4 returns 0 while the child still runs; polling every 2 ms lets the 30
        // s limit be checked, and on exit wait4 fills in the child's resource usage.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            result.error = "lost the child process";
            return result;
        }
        if (monotonicNs() - started > 30'000'000'000LL) {
            // The killed child is reaped so it does not linger; any report it left is ignored.
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            result.error = program.toStdString() + " showed no window within 30 s (a message box waiting?)";
            return result;
        }
        usleep(2000);
    }
    // No report file means the probe never wrote one, so the window counts as not shown.
    QFile report(QString::fromStdString(reportFile));
    if (!report.open(QIODevice::ReadOnly)) {
        result.error = program.toStdString() + " ended without showing the window (exit status "
            + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return result;
    }
    qint64 shown = 0;
    long maxRss = 0;
    // The report must hold both fields, e.g. shown_ns=1234567890 maxrss_kb=204800; anything else
    // is an error.
    if (std::sscanf(report.readAll().constData(), "shown_ns=%lld maxrss_kb=%ld", &shown, &maxRss) != 2) {
        result.error = "unreadable probe report";
        return result;
    }
    // Wall time subtracts the spawn moment from the reported shown_ns, so both must count on the
    // same monotonic clock. CPU time sums user and system: 1 s 200000 µs user plus 50000 µs system
    // gives 1250 ms; a 204800 kB peak gives 200 MB.
    result.wallMs = double(shown - started) / 1e6;
    result.cpuMs = (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    result.peakMb = double(maxRss) / 1024.0;
    return result;
}

// A home folder for the program holding a copy of the shop's database (the bench itself keeps
// the shop open, and the program takes its database for itself alone).
class ProgramHome
{
public:
    explicit ProgramHome(BenchShop &shop)
    {
        // Keeps the shop's file name for the copy inside the home folder; a failed copy is only
        // reported and the start goes on.
        const QString file = QDir(m_home.path()).filePath(QFileInfo(shop.file()).fileName());
        if (!QFile::copy(shop.file(), file))
            std::fprintf(stderr, "bench: cannot copy %s\n", qPrintable(shop.file()));
        // A minimal kirn.ini with its [DATABASE] section is written beside the copy, with CRLF
        // line ends.
        QFile ini(QDir(m_home.path()).filePath(QStringLiteral("kirn.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[DATABASE]\r\nSRC=KIRNhair\r\n");
        // The program registers its document type in the user's data folder on its first start.
        m_settings["HOME"] = m_desktop.path().toStdString();
        m_settings["XDG_DATA_HOME"] = m_desktop.filePath(QStringLiteral("data")).toStdString();
        m_settings["XDG_CONFIG_HOME"] = m_desktop.filePath(QStringLiteral("config")).toStdString();
        m_settings["XDG_CACHE_HOME"] = m_desktop.filePath(QStringLiteral("cache")).toStdString();
    }

    QStringList arguments() const { return {QStringLiteral("--home"), m_home.path()}; }
    const std::map<std::string, std::string> &settings() const { return m_settings; }

private:
    // Both folders are removed with the object; homeFor keeps each object until the process ends.
    QTemporaryDir m_home;
    QTemporaryDir m_desktop;
    std::map<std::string, std::string> m_settings;
};

ProgramHome &homeFor(BenchShop::Which which)
{
    // One home per shop for the whole process, so every measured start reuses the same copy and
    // desktop folders.
    static std::map<BenchShop::Which, std::unique_ptr<ProgramHome>> homes;
    auto &home = homes[which];
    if (!home) {
        home = std::make_unique<ProgramHome>(BenchShop::get(which));
        // The first start registers the document type; the starts measured are the usual ones.
        runProbed(besideBench("kirn"), home->arguments(), [&] {
            auto s = home->settings();
            s["KIRN_PROBE_WINDOW"] = "Tfmlogin";
            return s;
        }());
    }
    return *home;
}

void measure(benchmark::State &state, const std::function<ProbeRun()> &start)
{
    double wall = 0, peak = 0;
    for (auto _ : state) {
        const ProbeRun run = start();
        if (!run.error.empty()) {
            // The first failed run stops the benchmark, and no counters are set.
            state.SkipWithError(run.error.c_str());
            return;
        }
        // Manual time is the child's CPU time in seconds, not its wall time; wall time goes into
        // wall_ms averaged over iterations, and peak_mb keeps the largest peak seen.
        state.SetIterationTime(run.cpuMs / 1000.0);
        wall += run.wallMs;
        peak = std::max(peak, run.peakMb);
    }
    state.counters["wall_ms"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
    state.counters["peak_mb"] = peak;
    state.counters[ManualTimeCounter] = 1;
}

void registerStart(const char *name, BenchShop::Which which, const std::map<std::string, std::string> &probe)
{
    const QString shop = which == BenchShop::OneYear ? QStringLiteral("1y") : QStringLiteral("10y");
    const std::string ours = QStringLiteral("Ours/start-up/%1/%2").arg(QLatin1String(name), shop).toStdString();
    const std::string floor = QStringLiteral("Floor/start-up/%1/%2").arg(QLatin1String(name), shop).toStdString();
    benchmark::RegisterBenchmark(ours.c_str(), [which, probe](benchmark::State &state) {
        ProgramHome &home = homeFor(which);
        auto settings = home.settings();
        // insert keeps existing keys, so the home's HOME and XDG entries win over a probe entry of
        // the same name.
        settings.insert(probe.begin(), probe.end());
        measure(state, [&] { return runProbed(besideBench("kirn"), home.arguments(), settings); });
    })->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
    // The floor starts kirn_minimal_window with no home or arguments; each call registers it again
    // under its own name, so every start-up case has a floor row beside it.
    benchmark::RegisterBenchmark(floor.c_str(), [](benchmark::State &state) {
        measure(state, [] {
            return runProbed(besideBench("kirn_minimal_window"), {}, {{"KIRN_PROBE_WINDOW", "MinimalWindow"}});
        });
    })->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
}

} // namespace

void registerStartupBenchmarks()
{
    for (const BenchShop::Which which : {BenchShop::OneYear, BenchShop::TenYears}) {
        registerStart("process start to login window", which, {{"KIRN_PROBE_WINDOW", "Tfmlogin"}});
        // Logged in as the manager and 前台收银 chosen: the memory the cashier's day starts with.
        registerStart("process start to the open POS window", which,
                      {{"KIRN_PROBE_WINDOW", "Tfmpos_tem"}, {"KIRN_PROBE_LOGIN", "店长/1234"}, {"KIRN_PROBE_OPEN", "C2"}});
    }
}

} // namespace kirn::bench
