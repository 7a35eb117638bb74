#pragma once

#include <QDate>
#include <QSqlDatabase>

namespace kirn::bench {

struct ShopSize
{
    int members = 2000;
    int days = 365;
    int billsPerDay = 60;
    int linesPerBill = 2;
};

// Fills a new database with a large shop of the given size: services, members with sold cards,
// weekly top-ups, a year of paid bills (half of them paid by card), each member's last visit and
// a login and an exit in the operation log every day. Dates end at `lastDay`.
bool generateShop(QSqlDatabase &db, const ShopSize &size, const QDate &lastDay, QString *error);

} // namespace kirn::bench
