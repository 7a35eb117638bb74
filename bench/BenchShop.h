#pragma once

#include "ShopGenerator.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

namespace kirn::bench {

// The one generated shop every benchmark of a run shares. Its size follows the environment:
// KIRN_BENCH_DAYS (default 365) days of business ending on 2026-12-12.
class BenchShop
{
public:
    static BenchShop &instance();

    QSqlDatabase db() const;
    const ShopSize &size() const { return m_size; }
    QDate lastDay() const { return QDate(2026, 12, 12); }

private:
    BenchShop();
    QTemporaryDir m_dir;
    ShopSize m_size;
};

} // namespace kirn::bench
