#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>

namespace kirn::bench {

// The shape of a generated shop: ten busy years by default. Every figure is a total over the
// whole simulated period; the day-to-day rhythm spreads them over the days.
struct ShopPlan
{
    QDate lastDay{2026, 12, 12};
    // The cashier's clock on the last day: that day's business ends here, and the last bills
    // begun before it are still open.
    QString now = QStringLiteral("16:00:00");
    int days = 3650;
    int cardSales = 60000;     // one member per card sold
    int bills = 800000;        // 2.5 lines a bill on average
    int topUps = 100000;
    int openBillsToday = 6;
    int stockCards = 300;      // cards in stock, not sold yet
    int goods = 5000;          // the goods catalogue (at most 5,000: brand x product x size)
    std::uint64_t seed = 20261212;

    // The same shop with every total multiplied by `factor` (days stay), for quick runs.
    ShopPlan scaled(double factor) const;
    QDate firstDay() const { return lastDay.addDays(1 - days); }
};

// What one generated file holds.
struct ShopFigures
{
    qint64 members = 0;
    qint64 cards = 0;
    qint64 cardSales = 0;
    qint64 bills = 0;
    qint64 openBills = 0;
    qint64 lines = 0;
    qint64 commissionRows = 0;  // one per paid line and person
    qint64 topUps = 0;
    qint64 logEntries = 0;
    qint64 goods = 0;           // the catalogue
    qint64 goodsMoves = 0;      // stock-in, staff use, sales, counts and write-offs
    qint64 goodsLines = 0;      // goods sold on bills
    qint64 bytes = 0;
};

// One database file the simulation writes. With `keptDays` > 0 only the business of the last
// `keptDays` days is kept: the shop as it would be had it opened then, except that the members
// that business touches came over from before with their cards, their balance brought in by an
// opening top-up dated the day before. Reports over the kept days then see exactly the same
// rows as in the full shop.
struct ShopTarget
{
    QString file;
    int keptDays = 0;
    ShopFigures figures;
};

// Creates every target file (schema and reference rows) and fills them from one simulation of
// the plan, through the sqlite3 C API in one transaction per file. The simulation is
// deterministic: the same plan gives the same shop, row for row.
bool generateShops(const ShopPlan &plan, QList<ShopTarget> &targets, QString *error);

} // namespace kirn::bench
