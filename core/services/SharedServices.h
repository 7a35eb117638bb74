#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kirn {

// The counters of the DJBH row that issue document numbers.
enum class DocCounter { XFLSD, FWXFD, CPXFD, KXSDH, CZDBH, SPJHD, CPLYH, PDDH, BSDH };

namespace services {

// Column name and number prefix of a counter: XFLSD "ZD", FWXFD "FW" (service lines), CPXFD "CP"
// (goods lines), KXSDH "SK", CZDBH "CZ", and
// the goods documents SPJHD "JH" (stock-in), CPLYH "LY" (staff use), PDDH "PD" (stock count),
// BSDH "BS" (write-off).
QString counterColumn(DocCounter counter);
QString counterPrefix(DocCounter counter);

// Advances the counter in one statement and returns the new value as eight digits. Past
// 99999999 (the counter is still advanced) or on any database error the result is empty.
QString nextDocNumber(const QSqlDatabase &db, DocCounter counter);

// Sets every counter to 0, only while no bill exists.
enum class CounterReset { Done, BillsExist, Failed };
CounterReset resetDocCounters(const QSqlDatabase &db);

// Appends one operation-log entry. False (with the reason) when the insert fails.
bool writeLog(const QSqlDatabase &db, const QString &type, const QString &operatorName,
              const QString &date, const QString &time, const QString &memo, QString *error = nullptr);

// A tenth of the money taken when the card was sold; 0 for a card never sold.
double cardSaleMoneyTenth(const QSqlDatabase &db, const QString &cardNumber);

// Whether any bill is still unpaid.
bool hasUnpaidBills(const QSqlDatabase &db);

} // namespace services
} // namespace kirn
