/*
 * Database helpers shared by many screens: document numbers drawn from the DJBH counter row, the
 * reset of those counters, operation-log entries, a card's sale money and the unpaid-bill check.
 * Each call builds its own query on the given connection and reports failure through an empty
 * string, false, 0 or a CounterReset value rather than an exception.
 */
#include "services/SharedServices.h"

#include "db/Database.h"
#include "db/ServerConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::services {
namespace {
constexpr qlonglong LargestDocNumber = 99999999;
}

QString counterColumn(DocCounter counter)
{
    switch (counter) {
    case DocCounter::XFLSD: return QStringLiteral("XFLSD");
    case DocCounter::FWXFD: return QStringLiteral("FWXFD");
    case DocCounter::CPXFD: return QStringLiteral("CPXFD");
    case DocCounter::KXSDH: return QStringLiteral("KXSDH");
    case DocCounter::CZDBH: return QStringLiteral("CZDBH");
    case DocCounter::SPJHD: return QStringLiteral("SPJHD");
    case DocCounter::CPLYH: return QStringLiteral("CPLYH");
    case DocCounter::PDDH: return QStringLiteral("PDDH");
    case DocCounter::BSDH: return QStringLiteral("BSDH");
    }
    return {};
}

QString counterPrefix(DocCounter counter)
{
    switch (counter) {
    case DocCounter::XFLSD: return QStringLiteral("ZD");
    case DocCounter::FWXFD: return QStringLiteral("FW");
    case DocCounter::CPXFD: return QStringLiteral("CP");
    case DocCounter::KXSDH: return QStringLiteral("SK");
    case DocCounter::CZDBH: return QStringLiteral("CZ");
    case DocCounter::SPJHD: return QStringLiteral("JH");
    case DocCounter::CPLYH: return QStringLiteral("LY");
    case DocCounter::PDDH: return QStringLiteral("PD");
    case DocCounter::BSDH: return QStringLiteral("BS");
    }
    return {};
}

QString nextDocNumber(const QSqlDatabase &db, DocCounter counter)
{
    // The column name comes from the fixed list above, never from input.
    const QString column = counterColumn(counter);
    QSqlQuery q(db);
    // Increment and read are one statement; a failed statement or no returned row gives an empty
    // number.
    if (!q.exec(QStringLiteral("UPDATE DJBH SET %1 = %1 + 1 RETURNING %1").arg(column)) || !q.next())
        return QString();
    const qlonglong n = q.value(0).toLongLong();
    q.finish();
    if (n < 1 || n > LargestDocNumber)
        return QString();
    // Padded to eight digits: a counter value of 42 gives "00000042"; the prefix from
    // counterPrefix is not added here.
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

CounterReset resetDocCounters(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM Consume LIMIT 1")))
        return CounterReset::Failed;
    // Any row in Consume means bills exist, so the counters stay as they are.
    if (q.next())
        return CounterReset::BillsExist;
    // Also zeroes LCXFD, HLXFD, OUTDH and CPTHD, which have no DocCounter; fewer than one affected
    // row, as when DJBH is empty, counts as Failed.
    if (!q.exec(QStringLiteral("UPDATE DJBH SET SPJHD = 0, XFLSD = 0, FWXFD = 0, CPXFD = 0, LCXFD = 0,"
                               " HLXFD = 0, OUTDH = 0, CZDBH = 0, CPLYH = 0, KXSDH = 0, CPTHD = 0,"
                               " PDDH = 0, BSDH = 0"))
        || q.numRowsAffected() < 1)
        return CounterReset::Failed;
    return CounterReset::Done;
}

bool writeLog(const QSqlDatabase &db, const QString &type, const QString &operatorName,
              const QString &date, const QString &time, const QString &memo, QString *error)
{
    QSqlQuery q(db);
    if (db::execBound(q, QStringLiteral("INSERT INTO logrecord (logtype, logoperator, logdate, logtime, logmemo)"
                                        " VALUES (?, ?, ?, ?, ?)"),
                      {type, operatorName, date, time, memo}))
        return true;
    // The reason is written only when the caller passes a place for it.
    if (error)
        *error = db::failureReason(q);
    return false;
}

double cardSaleMoneyTenth(const QSqlDatabase &db, const QString &cardNumber)
{
    QSqlQuery q(db);
    if (!db::execBound(q, QStringLiteral("SELECT sailcardmoney FROM vw_sailcardmoney WHERE cardid = ?"), {cardNumber})
        || !q.next())
        return 0;
    // A sale money of 500 gives 50; no row or a failed query gives 0, the same as a card never
    // sold.
    return q.value(0).toDouble() * 0.1;
}

bool hasUnpaidBills(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // A failed query reads as no unpaid bill.
    return q.exec(QStringLiteral("SELECT 1 FROM Consume WHERE ConsumePayBoolean = 0 LIMIT 1")) && q.next();
}

} // namespace kirn::services
