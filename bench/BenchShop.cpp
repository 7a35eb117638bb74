#include "BenchShop.h"

#include "db/Database.h"

#include <cstdio>
#include <cstdlib>

namespace kirn::bench {
namespace {

const char *const Connection = "kirnbench";

} // namespace

BenchShop &BenchShop::instance()
{
    static BenchShop shop;
    return shop;
}

BenchShop::BenchShop()
{
    if (const QByteArray days = qgetenv("KIRN_BENCH_DAYS"); !days.isEmpty() && days.toInt() > 0)
        m_size.days = days.toInt();
    const QString file = m_dir.filePath(QStringLiteral("kirnhair.db"));
    QString error;
    if (!kirn::db::create(file, &error) || !kirn::db::open(file, QLatin1String(Connection), &error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        std::exit(1);
    }
    QSqlDatabase connection = db();
    std::fprintf(stderr, "bench: generating %d days of business...\n", m_size.days);
    if (!generateShop(connection, m_size, lastDay(), &error)) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        std::exit(1);
    }
}

QSqlDatabase BenchShop::db() const
{
    return QSqlDatabase::database(QLatin1String(Connection));
}

} // namespace kirn::bench
