/*
 * Checks a shop database against the rules its bookkeeping must keep and reports each breach as
 * one readable line, so an empty list means every checked rule holds. Most checks are SQL queries
 * that select exactly the offending rows and hand them to problemRows, which fills a message
 * template column by column. The others read rows in C++ and compare money to the cent with
 * sameCents and isWholeCents. all() runs the SQLite integrity check first and the bookkeeping
 * checks only after it passes, while footprint() dumps every table to sorted text so that two
 * database states can be compared with footprintDifference().
 */
#include "ShopInvariants.h"

#include "cardlayer/CardLayout.h"
#include "db/Dialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>

namespace kirn::test::invariants {
namespace {

// Runs a query whose rows each describe one problem (first column, as text).
QStringList problemRows(const QSqlDatabase &db, const QString &sql, const QString &format)
{
    QSqlQuery q(db);
    // A failed query becomes one problem that quotes the SQL, so a broken check shows up as a
    // failure instead of an empty, passing list.
    if (!q.exec(sql))
        return {QStringLiteral("query failed: %1 (%2)").arg(q.lastError().text(), sql)};
    QStringList problems;
    while (q.next()) {
        // Each column fills the lowest-numbered placeholder still left, so placeholder numbers
        // follow the select order. With columns (7, 12.5) and "paid bill %1 of %2 has no lines"
        // the line reads "paid bill 7 of 12.5 has no lines"; a template may put %4 before %3 in
        // its text, as long as the columns come in number order.
        QString line = format;
        for (int i = 0; i < q.record().count(); ++i)
            line = line.arg(q.value(i).toString());
        problems << line;
    }
    return problems;
}

// The tables of the database, by name.
QString tableNames(const QSqlDatabase &db)
{
    // Returns the listing query, not the names: QSQLITE reads sqlite_master, and any other driver
    // gets the pg_tables query for the current schema. Both sort by name, which keeps footprint's
    // table order stable.
    return db.driverName() == QLatin1String("QSQLITE")
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
        : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY tablename");
}

// What names a row of any table in messages: SQLite's rowid, PostgreSQL's ctid.
QString rowKey(const QSqlDatabase &db)
{
    // Lets wholeCents point at the offending row in any table without knowing that table's key
    // column.
    return db.driverName() == QLatin1String("QSQLITE") ? QStringLiteral("rowid") : QStringLiteral("ctid");
}

// Whole cents, judged without the program's own rounding (so a rounding that does nothing is
// caught): the amount is the double nearest to its number of cents divided by a hundred.
bool isWholeCents(double yuan)
{
    // Worked example: 12.34 * 100 is 1233.9999999999998, llround gives 1234, and 1234 / 100.0 is
    // again the double 12.34, so it passes. For 12.345, llround gives 1234 or 1235, and either one
    // divided back differs from 12.345, so it fails. NaN and infinities are rejected before
    // llround sees them.
    return std::isfinite(yuan) && double(std::llround(yuan * 100)) / 100.0 == yuan;
}

bool sameCents(double a, double b)
{
    return std::llround(a * 100) == std::llround(b * 100);
}

// One document-number series: the prefix its numbers carry, the DJBH column that holds the highest
// number issued, and every column where such numbers are stored.
struct Counter
{
    const char *prefix;
    const char *column;   // of DJBH
    QStringList sources;  // "table.column" holding numbers of this prefix
};

// Built once, on the first call; documentNumbers walks the series in this order.
const QList<Counter> &counters()
{
    static const QList<Counter> list = {
        {"ZD", "XFLSD", {"Consume.ConsumeID", "CardSailer.ConsumeID", "Card_AddReduce.Consumeid"}},
        {"FW", "FWXFD", {"ServerConsume.ServerconsumeID"}},
        {"CP", "CPXFD", {"GoodsConsume.GoodsconsumeID"}},
        {"SK", "KXSDH", {"CardSailer.SailCardID"}},
        {"CZ", "CZDBH", {"Card_AddReduce.Card_AddReduceID"}},
    };
    return list;
}

// Money columns, as "table.column".
const char *const MoneyColumns[] = {
    "Member.MemberRemainSuM", "Member.owemoney", "Member.MemberConsumeAllMoney",
    "Member.MemberServerConsumeMoney", "Member.MemberGoodsConsumeMoney",
    "ICcard.ICcardPrice", "ICcard.ICcardSailPrice", "ICcard.ICUseMoney", "ICcard.icown",
    "Card_AddReduce.Card_AddReduceMoney", "Card_AddReduce.RewardMoney",
    "Consume.ConsumeMoney", "Consume.ConsumeGoodsMoney", "Consume.ConsumeServerMoney",
    "Consume.ConsumeTicket", "Consume.ConsumeCash",
    "ServerConsume.ServerPrice", "ServerConsume.ServerSailPrcie", "ServerConsume.Servermoney",
    "Server.ServerPrice",
    "Goods.GoodsPrice", "Goods.GoodsCost", "GoodsMove.MoveCost", "GoodsMove.MoveMoney",
    "GoodsConsume.GoodsPrice", "GoodsConsume.GoodsSailPrice", "GoodsConsume.Goodsmoney",
};

} // namespace

QStringList integrity(const QSqlDatabase &db)
{
    if (db::engineOf(db) != db::Engine::Sqlite)
        return {}; // a server keeps its own files sound
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return {QStringLiteral("integrity check could not run: ") + q.lastError().text()};
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString();
    if (lines == QStringList{QStringLiteral("ok")})
        return {};
    return {QStringLiteral("integrity check: ") + lines.mid(0, 5).join(QStringLiteral("; "))};
}

// Each member's stored balance must be in whole cents and must equal, to the cent, the sum of XFJE
// over vw_memberconall for his card. IFNULL makes the sum 0 for a member with no movements, so his
// balance must then be 0.
QStringList balances(const QSqlDatabase &db)
{
    QStringList problems;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT m.MemberID, m.MemberCardID, m.MemberRemainSuM,"
                               " (SELECT IFNULL(sum(XFJE), 0) FROM vw_memberconall v WHERE v.cardid = m.MemberCardID)"
                               " FROM Member m ORDER BY m.MemberID")))
        return {QStringLiteral("balances: ") + q.lastError().text()};
    while (q.next()) {
        const double balance = q.value(2).toDouble();
        const double movements = q.value(3).toDouble();
        if (!isWholeCents(balance) || !sameCents(balance, movements))
            problems << QStringLiteral("member %1 (card %2): balance %3, movements sum to %4")
                            .arg(q.value(0).toString(), q.value(1).toString(), QString::number(balance, 'g', 17),
                                 QString::number(movements, 'g', 17));
    }
    // Movements on cards that no member carries must net to zero. The IS NOT NULL filter matters:
    // NOT IN against a list holding a NULL is never true, so one member without a card would hide
    // every such card. If this query fails, the findings of the first part are kept and the error
    // is appended.
    if (!q.exec(QStringLiteral("SELECT cardid, sum(XFJE) FROM vw_memberconall"
                               " WHERE cardid NOT IN (SELECT MemberCardID FROM Member WHERE MemberCardID IS NOT NULL)"
                               " GROUP BY cardid")))
        return problems << QStringLiteral("movements: ") + q.lastError().text();
    while (q.next()) {
        if (!sameCents(q.value(1).toDouble(), 0))
            problems << QStringLiteral("card %1: movements of %2 without a member")
                            .arg(q.value(0).toString(), q.value(1).toString());
    }
    return problems;
}

// Bills: a paid, non-zero bill needs at least one service or goods line. Its goods part must match
// its goods lines to the cent, and every line must point to an existing bill. A card-paid bill's
// card must be carried by some member and must be the bill's own member card, and every paid bill
// must have a settling time and a payment type.
QStringList paidBills(const QSqlDatabase &db)
{
    // IFNULL(ConsumeMoney, 0) <> 0 lets a paid bill of zero or NULL amount pass without lines.
    QStringList problems = problemRows(
        db,
        QStringLiteral("SELECT b.ConsumeID, b.ConsumeMoney FROM Consume b WHERE b.ConsumePayBoolean = 1"
                       " AND IFNULL(b.ConsumeMoney, 0) <> 0"
                       " AND NOT EXISTS (SELECT 1 FROM ServerConsume l WHERE l.ConsumeID = b.ConsumeID)"
                       " AND NOT EXISTS (SELECT 1 FROM GoodsConsume g WHERE g.ConsumeID = b.ConsumeID)"),
        QStringLiteral("paid bill %1 of %2 has no lines"));
    // The goods part of a bill is what its goods lines add up to, to the cent.
    problems << problemRows(db,
                            QStringLiteral("SELECT b.ConsumeID, b.ConsumeGoodsMoney, (SELECT IFNULL(sum(g.Goodsmoney), 0)"
                                           "  FROM GoodsConsume g WHERE g.ConsumeID = b.ConsumeID) FROM Consume b"
                                           " WHERE round(IFNULL(b.ConsumeGoodsMoney, 0) * 100) <> round((SELECT IFNULL(sum(g.Goodsmoney), 0)"
                                           "  FROM GoodsConsume g WHERE g.ConsumeID = b.ConsumeID) * 100)"),
                            QStringLiteral("bill %1 has a goods sum of %2, its goods lines add up to %3"));
    problems << problemRows(db,
                            QStringLiteral("SELECT g.GoodsconsumeID, g.ConsumeID FROM GoodsConsume g"
                                           " WHERE NOT EXISTS (SELECT 1 FROM Consume b WHERE b.ConsumeID = g.ConsumeID)"),
                            QStringLiteral("goods line %1 belongs to no bill (%2)"));
    problems << problemRows(db,
                            QStringLiteral("SELECT l.ServerconsumeID, l.ConsumeID FROM ServerConsume l"
                                           " WHERE NOT EXISTS (SELECT 1 FROM Consume b WHERE b.ConsumeID = l.ConsumeID)"),
                            QStringLiteral("line %1 belongs to no bill (%2)"));
    problems << problemRows(db,
                            QStringLiteral("SELECT b.ConsumeID, b.CardID FROM Consume b WHERE b.ConsumePayBoolean = 1"
                                           " AND IFNULL(b.CardID, '') <> ''"
                                           " AND NOT EXISTS (SELECT 1 FROM Member m WHERE m.MemberCardID = b.CardID)"),
                            QStringLiteral("paid bill %1 was paid with card %2, which no member carries"));
    // A missing member card becomes '', which never equals the non-empty CardID, so a card-paid
    // bill with no member card is reported as well.
    problems << problemRows(db,
                            QStringLiteral("SELECT b.ConsumeID, b.CardID, b.MemberCardNo FROM Consume b"
                                           " WHERE b.ConsumePayBoolean = 1 AND IFNULL(b.CardID, '') <> ''"
                                           " AND IFNULL(b.MemberCardNo, '') <> b.CardID"),
                            QStringLiteral("paid bill %1 was paid with card %2 but belongs to the member of card %3"));
    problems << problemRows(db,
                            QStringLiteral("SELECT b.ConsumeID FROM Consume b WHERE b.ConsumePayBoolean = 1"
                                           " AND (IFNULL(b.ConsumeEndTime, '') = '' OR IFNULL(b.PayTypeName, '') = '')"),
                            QStringLiteral("paid bill %1 has no settling time or payment type"));
    return problems;
}

// Within each series, every stored number must be the prefix followed by exactly eight digits,
// must not exceed the DJBH counter, and must occur only once across the series' sources. Example:
// with XFLSD at 11, a Consume row holding ZD00000012 is reported, because 12 lies above what the
// counter has handed out.
QStringList documentNumbers(const QSqlDatabase &db)
{
    QStringList problems;
    for (const Counter &counter : counters()) {
        const QString prefix = QString::fromLatin1(counter.prefix);
        const QRegularExpression form(QStringLiteral("^%1(\\d{8})$").arg(prefix));
        QSqlQuery q(db);
        // Only the first row of DJBH is read. An empty table or a failed query skips the whole
        // series and leaves one problem.
        if (!q.exec(QStringLiteral("SELECT %1 FROM DJBH").arg(QLatin1String(counter.column))) || !q.next()) {
            problems << QStringLiteral("counter %1 unreadable").arg(QLatin1String(counter.column));
            continue;
        }
        const qlonglong issuedUpTo = q.value(0).toLongLong();
        // Reset for each series, so the same digits under two prefixes are never compared. A
        // number found in two sources of one series, or twice in one column, is reported at each
        // repeat.
        QHash<QString, QString> seen;  // number -> where
        for (const QString &source : counter.sources) {
            // "Consume.ConsumeID" splits into table Consume and column ConsumeID, and both are
            // pasted into the SQL unquoted.
            const QString table = source.section(QLatin1Char('.'), 0, 0);
            const QString column = source.section(QLatin1Char('.'), 1, 1);
            // Reuses q; exec drops the counter query's result, which was already read into
            // issuedUpTo.
            if (!q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table))) {
                problems << QStringLiteral("%1: %2").arg(source, q.lastError().text());
                continue;
            }
            while (q.next()) {
                const QString number = q.value(0).toString();
                const auto match = form.match(number);
                // A malformed number is reported and skipped, so it is neither compared with the
                // counter nor recorded in seen.
                if (!match.hasMatch()) {
                    problems << QStringLiteral("%1 holds %2, not a %3 number").arg(source, number, prefix);
                    continue;
                }
                // The second .arg fills %4 once the first call has filled %1 to %3.
                if (match.captured(1).toLongLong() > issuedUpTo)
                    problems << QStringLiteral("%1 holds %2 beyond the counter %3 (%4): it would be issued again")
                                    .arg(source, number, QLatin1String(counter.column))
                                    .arg(issuedUpTo);
                if (seen.contains(number))
                    problems << QStringLiteral("%1 issued twice: %2 and %3").arg(number, seen.value(number), source);
                seen.insert(number, source);
            }
        }
    }
    return problems;
}

// Every card named by a sale, top-up or member bill must be carried by a member, and a sold card
// must also have a stock row in ICcard. No card may be carried by two members, and a member who
// carries a sold card must have that card number as his MemberID.
QStringList cardNumbers(const QSqlDatabase &db)
{
    QStringList problems = problemRows(
        db,
        QStringLiteral("SELECT s.SailCardID, s.CardID FROM CardSailer s"
                       " WHERE NOT EXISTS (SELECT 1 FROM ICcard c WHERE c.ICLicenseID = s.CardID)"),
        QStringLiteral("sale %1 sold card %2, which has no stock row"));
    problems << problemRows(db,
                            QStringLiteral("SELECT s.SailCardID, s.CardID FROM CardSailer s"
                                           " WHERE NOT EXISTS (SELECT 1 FROM Member m WHERE m.MemberCardID = s.CardID)"),
                            QStringLiteral("sale %1 sold card %2, which no member carries"));
    problems << problemRows(db,
                            QStringLiteral("SELECT a.Card_AddReduceID, a.ICID FROM Card_AddReduce a"
                                           " WHERE NOT EXISTS (SELECT 1 FROM Member m WHERE m.MemberCardID = a.ICID)"),
                            QStringLiteral("top-up %1 went to card %2, which no member carries"));
    problems << problemRows(db,
                            QStringLiteral("SELECT b.ConsumeID, b.MemberCardNo FROM Consume b WHERE IFNULL(b.MemberCardNo, '') <> ''"
                                           " AND NOT EXISTS (SELECT 1 FROM Member m WHERE m.MemberCardID = b.MemberCardNo)"),
                            QStringLiteral("member bill %1 belongs to card %2, which no member carries"));
    // Empty and NULL cards are excluded before grouping, so many members without a card pass.
    problems << problemRows(db,
                            QStringLiteral("SELECT MemberCardID, count(*) FROM Member WHERE IFNULL(MemberCardID, '') <> ''"
                                           " GROUP BY MemberCardID HAVING count(*) > 1"),
                            QStringLiteral("card %1 is carried by %2 members"));
    problems << problemRows(db,
                            QStringLiteral("SELECT m.MemberID, m.MemberCardID FROM Member m"
                                           " WHERE EXISTS (SELECT 1 FROM CardSailer s WHERE s.CardID = m.MemberCardID)"
                                           " AND m.MemberID <> m.MemberCardID"),
                            QStringLiteral("member %1 carries the sold card %2 under another number"));
    return problems;
}

// Reads every money column row by row and judges it in C++, so the result does not depend on the
// engine's own rounding. Each bad value is printed with 17 significant digits, enough to show the
// stray fraction.
QStringList wholeCents(const QSqlDatabase &db)
{
    QStringList problems;
    for (const char *source : MoneyColumns) {
        const QString name = QLatin1String(source);
        const QString table = name.section(QLatin1Char('.'), 0, 0);
        const QString column = name.section(QLatin1Char('.'), 1, 1);
        QSqlQuery q(db);
        // The row key comes first (value 0) and the amount second (value 1); NULL amounts are not
        // checked.
        if (!q.exec(QStringLiteral("SELECT %3, %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, table, rowKey(db)))) {
            problems << QStringLiteral("%1: %2").arg(name, q.lastError().text());
            continue;
        }
        while (q.next()) {
            const double value = q.value(1).toDouble();
            if (!isWholeCents(value))
                problems << QStringLiteral("%1 of row %2 holds %3, not whole cents")
                                .arg(name, q.value(0).toString(), QString::number(value, 'g', 17));
        }
    }
    return problems;
}

// A member's visit count, with NULL read as 0, must equal the number of paid bills under his
// member card. all() does not run this check.
QStringList memberVisits(const QSqlDatabase &db)
{
    return problemRows(db,
                       QStringLiteral("SELECT m.MemberCardID, m.MemberConsumeCount, (SELECT count(*) FROM Consume b"
                                      " WHERE b.MemberCardNo = m.MemberCardID AND b.ConsumePayBoolean = 1)"
                                      " FROM Member m WHERE IFNULL(m.MemberConsumeCount, 0) <> (SELECT count(*) FROM Consume b"
                                      " WHERE b.MemberCardNo = m.MemberCardID AND b.ConsumePayBoolean = 1)"),
                       QStringLiteral("member of card %1 counts %2 visits but has %3 paid bills"));
}

// Adds three money totals to the visit check of memberVisits. Columns 1 to 4 hold the stored count
// and sums, and columns 5 to 8 hold the same figures rebuilt from paid bills in the same order, so
// value(n) is paired with value(n + 4). The count must match exactly and the sums to the cent.
QStringList memberTotals(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT m.MemberCardID, m.MemberConsumeCount, m.MemberConsumeAllMoney,"
                               " m.MemberServerConsumeMoney, m.MemberGoodsConsumeMoney,"
                               " (SELECT count(*) FROM Consume b WHERE b.MemberCardNo = m.MemberCardID AND b.ConsumePayBoolean = 1),"
                               " (SELECT IFNULL(sum(b.ConsumeMoney), 0) FROM Consume b"
                               "  WHERE b.MemberCardNo = m.MemberCardID AND b.ConsumePayBoolean = 1),"
                               " (SELECT IFNULL(sum(b.ConsumeServerMoney), 0) FROM Consume b"
                               "  WHERE b.MemberCardNo = m.MemberCardID AND b.ConsumePayBoolean = 1),"
                               " (SELECT IFNULL(sum(b.ConsumeGoodsMoney), 0) FROM Consume b"
                               "  WHERE b.MemberCardNo = m.MemberCardID AND b.ConsumePayBoolean = 1)"
                               " FROM Member m ORDER BY m.MemberID")))
        return {QStringLiteral("member totals: ") + q.lastError().text()};
    QStringList problems;
    while (q.next()) {
        const bool agree = q.value(1).toInt() == q.value(5).toInt()
            && sameCents(q.value(2).toDouble(), q.value(6).toDouble())
            && sameCents(q.value(3).toDouble(), q.value(7).toDouble())
            && sameCents(q.value(4).toDouble(), q.value(8).toDouble());
        if (!agree)
            problems << QStringLiteral("member of card %1 counts %2 visits, %3 in all, %4 services, %5 goods;"
                                       " his paid bills: %6, %7, %8, %9")
                            .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                 q.value(6).toString(), q.value(7).toString(), q.value(8).toString());
    }
    return problems;
}

// An empty memory image, or one that decodes as not issued, yields no problem, so a blank card
// passes. An issued card must be carried by a member, and its settled balance must agree with his
// MemberRemainSuM to the cent.
QStringList cardBalance(const QSqlDatabase &db, const QByteArray &cardMemory)
{
    if (cardMemory.isEmpty())
        return {};
    const cards::layout::CardContents card = cards::layout::decode(cardMemory);
    if (!card.issued)
        return {};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT MemberRemainSuM FROM Member WHERE MemberCardID = ?"));
    q.addBindValue(card.number);
    if (!q.exec())
        return {QStringLiteral("card %1: ").arg(card.number) + q.lastError().text()};
    if (!q.next())
        return {QStringLiteral("card %1 is issued, but no member carries it").arg(card.number)};
    const double books = q.value(0).toDouble();
    const double onCard = card.settledValues().balance;
    // The card holds single-precision floats: agreement is to the cent.
    if (!sameCents(onCard, books))
        return {QStringLiteral("card %1 holds a balance of %2, the books %3")
                    .arg(card.number, QString::number(onCard, 'f', 2), QString::number(books, 'f', 2))};
    return {};
}

// The stock vw_goodsstock shows must equal the summed MoveQuantity for each goods. The LEFT JOIN
// together with Stock IS NULL also reports a goods that the view leaves out.
QStringList goodsStock(const QSqlDatabase &db)
{
    // The stock the program shows against the movements summed here, goods by goods.
    QStringList problems = problemRows(
        db,
        QStringLiteral("SELECT g.GoodsID, s.Stock, (SELECT IFNULL(sum(m.MoveQuantity), 0) FROM GoodsMove m"
                       "  WHERE m.GoodsID = g.GoodsID)"
                       " FROM Goods g LEFT JOIN vw_goodsstock s ON s.GoodsID = g.GoodsID"
                       " WHERE s.Stock IS NULL OR s.Stock <> (SELECT IFNULL(sum(m.MoveQuantity), 0) FROM GoodsMove m"
                       "  WHERE m.GoodsID = g.GoodsID)"),
        QStringLiteral("goods %1 shows a stock of %2, its movements sum to %3"));
    // A movement's value must be its quantity times its unit cost to the cent: 3 at 2.5 must be
    // worth 7.50, since round(750) equals round(750).
    problems << problemRows(db,
                            QStringLiteral("SELECT m.GoodsMoveID, m.MoveQuantity, m.MoveCost, m.MoveMoney FROM GoodsMove m"
                                           " WHERE round(m.MoveQuantity * m.MoveCost * 100) <> round(m.MoveMoney * 100)"),
                            QStringLiteral("goods movement %1 of %2 at %3 is worth %4"));
    // The stock documents: a number of the kind's own counter, never one beyond it.
    const std::pair<const char *, const char *> documents[] = {{"JH", "SPJHD"}, {"LY", "CPLYH"}, {"PD", "PDDH"}, {"BS", "BSDH"}};
    // For each stock document kind, the counter is read first; prepare then replaces that query on
    // the same q. DISTINCT reports a document once, however many movements carry it, and no
    // duplicate check is made here.
    for (const auto &[kind, column] : documents) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT %1 FROM DJBH").arg(QLatin1String(column))) || !q.next()) {
            problems << QStringLiteral("counter %1 unreadable").arg(QLatin1String(column));
            continue;
        }
        const qlonglong issuedUpTo = q.value(0).toLongLong();
        const QRegularExpression form(QStringLiteral("^%1(\\d{8})$").arg(QLatin1String(kind)));
        q.prepare(QStringLiteral("SELECT DISTINCT MoveDocID FROM GoodsMove WHERE MoveKind = ?"));
        q.addBindValue(QLatin1String(kind));
        if (!q.exec()) {
            problems << QStringLiteral("goods documents: ") + q.lastError().text();
            continue;
        }
        while (q.next()) {
            const QString number = q.value(0).toString();
            const auto match = form.match(number);
            // A malformed number and a number above the counter get the same message.
            if (!match.hasMatch() || match.captured(1).toLongLong() > issuedUpTo)
                problems << QStringLiteral("%1 document %2 is not a number its counter %3 (%4) issued")
                                .arg(QLatin1String(kind), number, QLatin1String(column))
                                .arg(issuedUpTo);
        }
    }
    // A goods line of a paid bill took its quantity from stock; nothing else is a sale.
    problems << problemRows(db,
                            QStringLiteral("SELECT g.GoodsconsumeID, g.GoodsNumber, (SELECT IFNULL(-sum(m.MoveQuantity), 0)"
                                           "  FROM GoodsMove m WHERE m.MoveKind = 'XS' AND m.GoodsconsumeID = g.GoodsconsumeID)"
                                           " FROM GoodsConsume g JOIN Consume b ON b.ConsumeID = g.ConsumeID"
                                           " WHERE b.ConsumePayBoolean = 1 AND g.GoodsNumber <> (SELECT IFNULL(-sum(m.MoveQuantity), 0)"
                                           "  FROM GoodsMove m WHERE m.MoveKind = 'XS' AND m.GoodsconsumeID = g.GoodsconsumeID)"),
                            QStringLiteral("goods line %1 sold %2, its sale movements took %3"));
    // The reverse of the check above: every XS movement must point at a goods line of a paid bill,
    // so a sale movement left over from an unpaid or missing bill is reported.
    problems << problemRows(db,
                            QStringLiteral("SELECT m.GoodsMoveID, m.GoodsconsumeID FROM GoodsMove m WHERE m.MoveKind = 'XS'"
                                           " AND NOT EXISTS (SELECT 1 FROM GoodsConsume g JOIN Consume b ON b.ConsumeID = g.ConsumeID"
                                           "  WHERE g.GoodsconsumeID = m.GoodsconsumeID AND b.ConsumePayBoolean = 1)"),
                            QStringLiteral("sale movement %1 belongs to no goods line %2 of a paid bill"));
    return problems;
}

// A commission row must belong to a paid bill and to one of that bill's lines. Its ServerconsumeID
// holds either a service line id or a goods line id, so both joins are tried, each restricted to
// the same bill.
QStringList commission(const QSqlDatabase &db)
{
    QStringList problems = problemRows(
        db,
        QStringLiteral("SELECT k.LineCommissionID, k.ConsumeID, k.ServerconsumeID FROM LineCommission k"
                       " LEFT JOIN Consume b ON b.ConsumeID = k.ConsumeID"
                       " LEFT JOIN ServerConsume l ON l.ServerconsumeID = k.ServerconsumeID AND l.ConsumeID = k.ConsumeID"
                       " LEFT JOIN GoodsConsume g ON g.GoodsconsumeID = k.ServerconsumeID AND g.ConsumeID = k.ConsumeID"
                       " WHERE b.ConsumeID IS NULL OR b.ConsumePayBoolean <> 1"
                       "  OR (l.ServerconsumeID IS NULL AND g.GoodsconsumeID IS NULL)"),
        QStringLiteral("commission row %1 of bill %2 line %3 belongs to no paid bill's line"));
    // On a service line, role 主 must name the line's EmployeeID and any other role its
    // AssistantID. COALESCE turns an unnamed person into '', so any row naming someone against an
    // empty slot is reported.
    problems << problemRows(
        db,
        QStringLiteral("SELECT k.LineCommissionID, k.EmployeeID, k.Role, k.ServerconsumeID FROM LineCommission k"
                       " JOIN ServerConsume l ON l.ServerconsumeID = k.ServerconsumeID"
                       " WHERE k.EmployeeID <> COALESCE(CASE WHEN k.Role = '主' THEN l.EmployeeID ELSE l.AssistantID END, '')"),
        QStringLiteral("commission row %1 names %2 as %3 of line %4, which names someone else"));
    // A goods line has its seller only, as 主 and not designated.
    problems << problemRows(
        db,
        QStringLiteral("SELECT k.LineCommissionID, k.EmployeeID, k.Role, k.ServerconsumeID FROM LineCommission k"
                       " JOIN GoodsConsume g ON g.GoodsconsumeID = k.ServerconsumeID"
                       " WHERE k.Role <> '主' OR k.Designated <> 0 OR k.EmployeeID <> COALESCE(g.EmployeeID, '')"),
        QStringLiteral("commission row %1 names %2 as %3 of goods line %4, which is not its seller"));
    // A goods line of a paid bill must have exactly one commission row when it names a seller, and
    // none otherwise. Rows are counted per line regardless of role.
    problems << problemRows(
        db,
        QStringLiteral("SELECT g.GoodsconsumeID, g.ConsumeID, COALESCE(n.cnt, 0) FROM GoodsConsume g"
                       " JOIN Consume b ON b.ConsumeID = g.ConsumeID AND b.ConsumePayBoolean = 1"
                       " LEFT JOIN (SELECT ServerconsumeID, COUNT(*) AS cnt FROM LineCommission GROUP BY ServerconsumeID) n"
                       "  ON n.ServerconsumeID = g.GoodsconsumeID"
                       " WHERE COALESCE(n.cnt, 0) <> CASE WHEN COALESCE(g.EmployeeID, '') = '' THEN 0 ELSE 1 END"),
        QStringLiteral("goods line %1 of paid bill %2 has %3 commission rows"));
    // The CROSS JOIN gives every service line of a paid bill one row for 主 and one for 助. Each
    // role must have one commission row if the line names that person and none otherwise: a line
    // with EmployeeID set and no AssistantID needs one 主 row and no 助 row. Role is column 3 and
    // count column 4, which is why the template reads %4 before %3.
    problems << problemRows(
        db,
        QStringLiteral("SELECT l.ServerconsumeID, l.ConsumeID, r.role, COALESCE(n.cnt, 0) FROM ServerConsume l"
                       " JOIN Consume b ON b.ConsumeID = l.ConsumeID AND b.ConsumePayBoolean = 1"
                       " CROSS JOIN (SELECT '主' AS role UNION ALL SELECT '助') r"
                       " LEFT JOIN (SELECT ServerconsumeID, Role, COUNT(*) AS cnt FROM LineCommission"
                       "  GROUP BY ServerconsumeID, Role) n ON n.ServerconsumeID = l.ServerconsumeID AND n.Role = r.role"
                       " WHERE COALESCE(n.cnt, 0) <> CASE WHEN COALESCE(CASE WHEN r.role = '主' THEN l.EmployeeID"
                       "  ELSE l.AssistantID END, '') = '' THEN 0 ELSE 1 END"),
        QStringLiteral("line %1 of paid bill %2 has %4 commission rows as %3"));
    // Applies only to paid bills where every service and goods line names someone. The 主 rows'
    // Performance must add up to the bill total to the cent. The inner JOIN drops bills with no 主
    // rows at all, so they are not reported here.
    problems << problemRows(
        db,
        QStringLiteral("SELECT b.ConsumeID, b.ConsumeMoney, SUM(k.Performance) FROM Consume b"
                       " JOIN LineCommission k ON k.ConsumeID = b.ConsumeID AND k.Role = '主'"
                       " WHERE b.ConsumePayBoolean = 1 AND NOT EXISTS (SELECT 1 FROM ServerConsume l"
                       "  WHERE l.ConsumeID = b.ConsumeID AND COALESCE(l.EmployeeID, '') = '')"
                       " AND NOT EXISTS (SELECT 1 FROM GoodsConsume g"
                       "  WHERE g.ConsumeID = b.ConsumeID AND COALESCE(g.EmployeeID, '') = '')"
                       " GROUP BY b.ConsumeID, b.ConsumeMoney"
                       " HAVING ROUND(SUM(k.Performance) * 100) <> ROUND(COALESCE(b.ConsumeMoney, 0) * 100)"),
        QStringLiteral("paid bill %1 of %2 has its stylists' and sellers' performance at %3"));
    return problems;
}

// A damaged file returns only the integrity finding, and the remaining checks do not run.
// memberVisits, memberTotals and cardBalance are not part of this list.
QStringList all(const QSqlDatabase &db)
{
    QStringList problems = integrity(db);
    if (!problems.isEmpty())
        return problems;
    return problems << balances(db) << paidBills(db) << documentNumbers(db) << cardNumbers(db) << wholeCents(db)
                    << commission(db) << goodsStock(db);
}

// Dumps each table as its name line followed by its rows, one per line, with fields joined by '|'
// and NULL written as the word NULL so that it differs from empty text. Rows are sorted, so two
// states holding the same rows in another order give the same text. A table that cannot be read is
// noted and the dump goes on.
QString footprint(const QSqlDatabase &db)
{
    QSqlQuery tables(db);
    if (!tables.exec(tableNames(db)))
        return QStringLiteral("unreadable: ") + tables.lastError().text();
    QString text;
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : std::as_const(names)) {
        QSqlQuery rows(db);
        // The name is double-quoted, so PostgreSQL keeps a mixed-case table name's case when
        // matching it.
        if (!rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table))) {
            text += table + QStringLiteral(": unreadable\n");
            continue;
        }
        QStringList lines;
        while (rows.next()) {
            QStringList fields;
            for (int i = 0; i < rows.record().count(); ++i) {
                const QVariant v = rows.value(i);
                fields << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            lines << fields.join(QLatin1Char('|'));
        }
        lines.sort();
        text += table + QStringLiteral(":\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return text;
}

} // namespace kirn::test::invariants

namespace kirn::test::invariants {

// Compares two footprints line by line as sets: a line of first that is missing from second gets
// "- ", and a line of second missing from first gets "+ ". Order and repeats are ignored, so an
// empty result means every line occurs in both, not that the texts are equal. Example: "A:\n1|x\n"
// against "A:\n1|y\n" gives "- 1|x" then "+ 1|y".
QString footprintDifference(const QString &first, const QString &second)
{
    const QStringList a = first.split(QLatin1Char('\n'));
    const QStringList b = second.split(QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : a) {
        if (!b.contains(line))
            lines << QStringLiteral("- ") + line;
    }
    for (const QString &line : b) {
        if (!a.contains(line))
            lines << QStringLiteral("+ ") + line;
    }
    // Keeps at most the first 20 lines, with removed lines listed before added ones; mid copes
    // with shorter lists.
    return lines.mid(0, 20).join(QLatin1Char('\n'));
}

} // namespace kirn::test::invariants
