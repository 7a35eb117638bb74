/*
 * Builds the two benchmark shops once per process and opens each as the program would. ShopPair is
 * created on the first use of pair(). It generates one year and ten years of business together
 * from one plan, which KIRN_BENCH_SCALE can scale, reports both shops' sizes and then opens them.
 * Any failure ends the process. BenchShop::get and the other static calls all reach the shops
 * through that single pair. Each shop lives in a temporary folder, with a clock fixed at the
 * plan's last day and time.
 */
#include "BenchShop.h"

#include "db/Database.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace kirn::bench {

struct ShopPair
{
    ShopPair()
    {
        plan = ShopPlan();
        // Only a positive number scales the plan; an unset, empty or unparsable value keeps the
        // full plan.
        if (const QByteArray scale = qgetenv("KIRN_BENCH_SCALE"); !scale.isEmpty() && scale.toDouble() > 0)
            plan = plan.scaled(scale.toDouble());
        oneYear.reset(new BenchShop(BenchShop::OneYear, plan));
        tenYears.reset(new BenchShop(BenchShop::TenYears, plan));
        // generateShops fills both targets in one pass, so the possibly updated copies are written
        // back in the same order, ten years at index 0.
        QList<ShopTarget> targets{tenYears->m_target, oneYear->m_target};
        std::fprintf(stderr, "bench: generating %d days of business (%d bills, %d card sales, %d top-ups)...\n", plan.days,
                     plan.bills, plan.cardSales, plan.topUps);
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!generateShops(plan, targets, &error)) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(error));
            std::exit(1);
        }
        seconds = double(timer.nsecsElapsed()) / 1e9;
        tenYears->m_target = targets[0];
        oneYear->m_target = targets[1];
        for (BenchShop *shop : {tenYears.get(), oneYear.get()}) {
            const ShopFigures &f = shop->figures();
            std::fprintf(stderr,
                         "bench: %s shop: %lld members, %lld bills (%lld open), %lld lines, %lld commission rows,"
                         " %lld top-ups, %lld card sales, %lld log entries, %lld goods, %lld goods movements,"
                         " %lld goods lines, %.0f MB\n",
                         qPrintable(shop->label()), f.members, f.bills, f.openBills, f.lines, f.commissionRows, f.topUps,
                         f.cardSales, f.logEntries, f.goods, f.goodsMoves, f.goodsLines, double(f.bytes) / 1e6);
            // Each shop is opened only after generation, so the connection sees the finished file.
            shop->open();
        }
        std::fprintf(stderr, "bench: both shops generated in %.1f s\n", seconds);
    }

    ShopPlan plan;
    std::unique_ptr<BenchShop> oneYear, tenYears;
    double seconds = 0;
};

namespace {

ShopPair &pair()
{
    // This function-local static is built on the first call to get, plan or generationSeconds and
    // shared after that.
    static ShopPair shops;
    return shops;
}

} // namespace

BenchShop &BenchShop::get(Which which)
{
    return which == OneYear ? *pair().oneYear : *pair().tenYears;
}

const ShopPlan &BenchShop::plan()
{
    return pair().plan;
}

double BenchShop::generationSeconds()
{
    return pair().seconds;
}

BenchShop::BenchShop(Which which, const ShopPlan &plan)
    : m_label(which == OneYear ? QStringLiteral("1 year") : QStringLiteral("10 years"))
    , m_lastDay(plan.lastDay)
    , m_clock(QDateTime(plan.lastDay, QTime::fromString(plan.now, QStringLiteral("HH:mm:ss"))))
{
    m_target.file = db::fileForAlias(m_home.path(), QStringLiteral("KIRNhair"));
    // KIRN_BENCH_KEEP=1 leaves the shops behind, to look at their query plans afterwards.
    if (qEnvironmentVariableIntValue("KIRN_BENCH_KEEP") != 0) {
        m_home.setAutoRemove(false);
        std::fprintf(stderr, "bench: %s shop kept in %s\n", qPrintable(m_label), qPrintable(m_target.file));
    }
    // keptDays also tells the shops apart in open(), where a non-zero value names the 1y
    // connection.
    m_target.keptDays = which == OneYear ? 365 : 0;
}

void BenchShop::open()
{
    // Each shop gets a distinct connection name, so the two stay open side by side.
    const QString connection = QStringLiteral("kirnbench-") + (m_target.keptDays ? QStringLiteral("1y") : QStringLiteral("10y"));
    QString error;
    if (!db::open(m_target.file, connection, &error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        std::exit(1);
    }
    m_context = std::make_unique<AppContext>(m_home.path(), m_prompter, m_clock, m_desktop, connection);
    m_context->reloadParameters();
    m_context->loggedInOperator() = LoggedInOperator{QStringLiteral("店长"), QStringLiteral("01"), false};
    // The busiest card of the last month among those the one-year shop also holds.
    QSqlQuery q(db());
    // The window starts 30 days before the last day, and ties in count go to the lowest CardID, so
    // the choice is repeatable. When no card matches, m_busyCard stays empty.
    if (db::execBound(q,
                      QStringLiteral("SELECT CardID FROM Consume WHERE ConsumeDate >= ? AND CardID IS NOT NULL"
                                     " GROUP BY CardID ORDER BY count(*) DESC, CardID LIMIT 1"),
                      {m_lastDay.addDays(-30).toString(QStringLiteral("yyyy-MM-dd"))})
        && q.next())
        m_busyCard = q.value(0).toString();
}

QSqlDatabase BenchShop::db() const
{
    return m_context->database();
}

sqlite3 *BenchShop::handle() const
{
    const QVariant handle = db().driver()->handle();
    // Only a handle whose type name is exactly "sqlite3*" is unwrapped; anything else yields
    // nullptr, which runFloor reports as a skip.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace kirn::bench
