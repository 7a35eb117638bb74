/*
 * Reads and writes one front-desk bill: its header in Consume and its service and goods lines in
 * ServerConsume and GoodsConsume, through prepared statements on a single connection. Every method
 * reports failure by returning false or nullopt and, when an error pointer is given, fills it with
 * the driver's reason or with a message naming the missing row. The line writers apply a cache's
 * pending changes as deletions, then inserts, then updates. saveBill runs both line kinds, the
 * header and the caller's extra writes in one transaction, and deleteOpenBill removes header and
 * lines the same way. Amounts cross into the database as yuan doubles and are held as Money
 * everywhere else.
 */
#include "BillRepository.h"

#include "db/Database.h"
#include "db/ServerConnection.h"
#include "db/Transaction.h"
#include "text/Money.h"

#include <QMetaType>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace kirn::frontdesk {
namespace {

// Empty text is bound as a typed NULL, not an empty string; a NULL read back through toString
// gives an empty QString again, so the round trip holds.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// An unset optional becomes a NULL of type double, which loadHeader reads back as an unset
// discount.
QVariant numberOrNull(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

// The database edge: amounts are written as yuan from their cents and read back to cents.
QVariant cents(Money amount)
{
    return amount.toYuan();
}

Money moneyAt(const QSqlQuery &q, int column)
{
    return Money::fromYuan(q.value(column).toDouble());
}

// The error is filled only when the caller passed a pointer; the driver's reason comes from
// db::failureReason.
bool run(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    if (error)
        *error = db::failureReason(q);
    return false;
}

// Always returns false, so a failure can be written as `return fail(...)` or as the last term of a
// || chain, as deleteOpenBill's lambda does.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// A statement that does not prepare (a changed or damaged database) is reported with the
// driver's reason, not with the binding error that running it unprepared would give.
bool prepare(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.prepare(sql))
        return true;
    return fail(error, db::failureReason(q));
}

// This order is the index order lineFrom reads and the bind order of the insert in
// applyLineChanges; a column added or moved must change in all three places.
const QString LineColumns = QStringLiteral(
    "ServerconsumeID, ConsumeID, ServerID, SerTypeID, ServerName, ServerconDATE, ServerPrice,"
    " ServerNumber, discount, ServerSailPrcie, Servermoney, JMSID, EmployeeID, AssistantID, Designated");

BillLine lineFrom(const QSqlQuery &q)
{
    BillLine line;
    line.lineId = q.value(0).toString();
    line.consumeId = q.value(1).toString();
    line.serverId = q.value(2).toString();
    line.serTypeId = q.value(3).toString();
    line.serverName = q.value(4).toString();
    line.date = q.value(5).toString();
    line.listPrice = moneyAt(q, 6);
    line.quantity = q.value(7).toInt();
    line.discount = q.value(8).toDouble();
    line.salePrice = moneyAt(q, 9);
    line.amount = moneyAt(q, 10);
    line.jmsId = q.value(11).toString();
    line.employeeId = q.value(12).toString();
    line.assistantId = q.value(13).toString();
    // Designated is stored as an integer: any nonzero value reads as true, and the writers store 1
    // or 0.
    line.designated = q.value(14).toInt() != 0;
    return line;
}

// Runs `sql`, one bound key, once for each of `ids`.
bool deleteRows(const QSqlDatabase &db, const QString &sql, const QStringList &ids, QString *error)
{
    // An empty id list runs nothing and succeeds. Each id gets its own prepared query, and the
    // first failure stops the loop, leaving the earlier deletes to the caller's transaction.
    for (const QString &id : ids) {
        QSqlQuery q(db);
        if (!prepare(q, sql, error))
            return false;
        q.addBindValue(id);
        if (!run(q, error))
            return false;
    }
    return true;
}

// As with LineColumns, this order matches goodsLineFrom's indexes and the bind order of the goods
// insert.
const QString GoodsLineColumns = QStringLiteral(
    "GoodsconsumeID, ConsumeID, GoodsID, GoodsName, GoodsPrice, GoodsNumber, discount, GoodsSailPrice,"
    " Goodsmoney, EmployeeID, JMSID");

GoodsLine goodsLineFrom(const QSqlQuery &q)
{
    GoodsLine line;
    line.lineId = q.value(0).toString();
    line.consumeId = q.value(1).toString();
    line.goodsId = q.value(2).toString();
    line.goodsName = q.value(3).toString();
    line.listPrice = moneyAt(q, 4);
    line.quantity = q.value(5).toInt();
    line.discount = q.value(6).toDouble();
    line.salePrice = moneyAt(q, 7);
    line.amount = moneyAt(q, 8);
    line.employeeId = q.value(9).toString();
    line.jmsId = q.value(10).toString();
    return line;
}

} // namespace

BillRepository::BillRepository(QSqlDatabase db) : m_db(std::move(db)) {}

// Binds all sixteen columns in order: empty card, member card, manual number, operator and JMSID
// become NULL, totals go in as yuan and paid as 1 or 0. End time, ticket and cash are left for
// saveHeader.
bool BillRepository::insertHeader(const BillHeader &h, QString *error) const
{
    QSqlQuery q(m_db);
    if (!prepare(q, QStringLiteral(
        "INSERT INTO Consume (ConsumeID, ConsumeName, CardID, MemberCardNo, ConsumeManID, ConsumeDate,"
        " ConsumeBeginTime, ConsumeMoney, ConsumeServerMoney, ConsumeGoodsMoney, ConsumeDiscount,"
        " PayTypeName, ConsumePayBoolean, Consumeflag, OperatorID, JMSID)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), error))
        return false;
    q.addBindValue(h.consumeId);
    q.addBindValue(h.consumeName);
    q.addBindValue(textOrNull(h.cardId));
    q.addBindValue(textOrNull(h.memberCard));
    q.addBindValue(textOrNull(h.manualNumber));
    q.addBindValue(h.date);
    q.addBindValue(h.beginTime);
    q.addBindValue(cents(h.money));
    q.addBindValue(cents(h.serverMoney));
    q.addBindValue(cents(h.goodsMoney));
    q.addBindValue(numberOrNull(h.discount));
    q.addBindValue(h.payTypeName);
    q.addBindValue(h.paid ? 1 : 0);
    q.addBindValue(h.flag);
    q.addBindValue(textOrNull(h.operatorId));
    q.addBindValue(textOrNull(h.jmsId));
    return run(q, error);
}

// Only the fields that change during a bill's life are updated; name, date, begin time, flag,
// operator, JMSID and MemberCardNo stay as inserted.
bool BillRepository::saveHeader(const BillHeader &h, QString *error) const
{
    QSqlQuery q(m_db);
    if (!prepare(q, QStringLiteral(
        "UPDATE Consume SET CardID = ?, ConsumeManID = ?, ConsumeEndTime = ?, ConsumeMoney = ?,"
        " ConsumeServerMoney = ?, ConsumeGoodsMoney = ?, ConsumeDiscount = ?, ConsumeTicket = ?,"
        " ConsumeCash = ?, PayTypeName = ?, ConsumePayBoolean = ? WHERE ConsumeID = ?"), error))
        return false;
    q.addBindValue(textOrNull(h.cardId));
    q.addBindValue(textOrNull(h.manualNumber));
    q.addBindValue(textOrNull(h.endTime));
    q.addBindValue(cents(h.money));
    q.addBindValue(cents(h.serverMoney));
    q.addBindValue(cents(h.goodsMoney));
    q.addBindValue(numberOrNull(h.discount));
    q.addBindValue(cents(h.ticket));
    q.addBindValue(cents(h.cash));
    q.addBindValue(textOrNull(h.payTypeName));
    q.addBindValue(h.paid ? 1 : 0);
    q.addBindValue(h.consumeId);
    if (!run(q, error))
        return false;
    // No row affected means the bill was deleted elsewhere; instead of passing as success, this
    // becomes an error naming the bill.
    if (q.numRowsAffected() != 1)
        return fail(error, QStringLiteral("单据 %1 已不存在").arg(h.consumeId));
    return true;
}

std::optional<BillHeader> BillRepository::loadHeader(const QString &consumeId, QString *error) const
{
    QSqlQuery q(m_db);
    if (!prepare(q, QStringLiteral(
        "SELECT ConsumeID, ConsumeName, CardID, ConsumeManID, ConsumeDate, ConsumeBeginTime,"
        " ConsumeEndTime, ConsumeMoney, ConsumeServerMoney, ConsumeGoodsMoney, ConsumeDiscount,"
        " ConsumeTicket, ConsumeCash, PayTypeName, ConsumePayBoolean, Consumeflag, OperatorID, JMSID,"
        " MemberCardNo FROM Consume WHERE ConsumeID = ?"), error))
        return std::nullopt;
    q.addBindValue(consumeId);
    if (!run(q, error))
        return std::nullopt;
    // A missing bill is a failure with its own message, apart from a failed query.
    if (!q.next()) {
        fail(error, QStringLiteral("单据 %1 不存在").arg(consumeId));
        return std::nullopt;
    }
    BillHeader h;
    h.consumeId = q.value(0).toString();
    h.consumeName = q.value(1).toString();
    h.cardId = q.value(2).toString();
    h.manualNumber = q.value(3).toString();
    h.date = q.value(4).toString();
    h.beginTime = q.value(5).toString();
    h.endTime = q.value(6).toString();
    h.money = moneyAt(q, 7);
    h.serverMoney = moneyAt(q, 8);
    h.goodsMoney = moneyAt(q, 9);
    // A NULL discount leaves the optional unset, keeping "no overall discount" apart from a
    // discount of 0.
    if (!q.value(10).isNull())
        h.discount = q.value(10).toDouble();
    h.ticket = moneyAt(q, 11);
    h.cash = moneyAt(q, 12);
    h.payTypeName = q.value(13).toString();
    // Any nonzero value from db::boolValue counts as paid.
    h.paid = db::boolValue(q.value(14)) != 0;
    h.flag = q.value(15).toString();
    h.operatorId = q.value(16).toString();
    h.jmsId = q.value(17).toString();
    h.memberCard = q.value(18).toString();
    return h;
}

std::optional<QList<BillLine>> BillRepository::loadLines(const QString &consumeId, QString *error) const
{
    QSqlQuery q(m_db);
    // Lines come back ordered by their line id, so repeated loads show them in the same order.
    if (!prepare(q, QStringLiteral("SELECT %1 FROM ServerConsume WHERE ConsumeID = ? ORDER BY ServerconsumeID")
                  .arg(LineColumns), error))
        return std::nullopt;
    q.addBindValue(consumeId);
    if (!run(q, error))
        return std::nullopt;
    QList<BillLine> lines;
    // A bill without lines gives an empty list; nullopt means only that the query failed.
    while (q.next())
        lines.append(lineFrom(q));
    return lines;
}

std::optional<QList<GoodsLine>> BillRepository::loadGoodsLines(const QString &consumeId, QString *error) const
{
    QSqlQuery q(m_db);
    if (!prepare(q, QStringLiteral("SELECT %1 FROM GoodsConsume WHERE ConsumeID = ? ORDER BY GoodsconsumeID")
                  .arg(GoodsLineColumns), error))
        return std::nullopt;
    q.addBindValue(consumeId);
    if (!run(q, error))
        return std::nullopt;
    QList<GoodsLine> lines;
    while (q.next())
        lines.append(goodsLineFrom(q));
    return lines;
}

bool BillRepository::applyGoodsChanges(const LineChanges<GoodsLine> &changes, QString *error) const
{
    // Deletions run before inserts and updates, in the order LineChanges keeps them.
    if (!deleteRows(m_db, QStringLiteral("DELETE FROM GoodsConsume WHERE GoodsconsumeID = ?"), changes.deletedIds, error))
        return false;
    // One prepared insert per new line, binding every goods column in GoodsLineColumns order.
    for (const GoodsLine &line : changes.inserted) {
        QSqlQuery q(m_db);
        if (!prepare(q, QStringLiteral("INSERT INTO GoodsConsume (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(GoodsLineColumns), error))
            return false;
        q.addBindValue(line.lineId);
        q.addBindValue(line.consumeId);
        q.addBindValue(textOrNull(line.goodsId));
        q.addBindValue(textOrNull(line.goodsName));
        q.addBindValue(cents(line.listPrice));
        q.addBindValue(line.quantity);
        q.addBindValue(line.discount);
        q.addBindValue(cents(line.salePrice));
        q.addBindValue(cents(line.amount));
        q.addBindValue(textOrNull(line.employeeId));
        q.addBindValue(textOrNull(line.jmsId));
        if (!run(q, error))
            return false;
    }
    // Updates set only price, quantity, discount, sale price, amount and seller; the line's bill,
    // goods id, name and JMSID stay as inserted.
    for (const GoodsLine &line : changes.updated) {
        QSqlQuery q(m_db);
        if (!prepare(q, QStringLiteral(
            "UPDATE GoodsConsume SET GoodsPrice = ?, GoodsNumber = ?, discount = ?, GoodsSailPrice = ?,"
            " Goodsmoney = ?, EmployeeID = ? WHERE GoodsconsumeID = ?"), error))
            return false;
        q.addBindValue(cents(line.listPrice));
        q.addBindValue(line.quantity);
        q.addBindValue(line.discount);
        q.addBindValue(cents(line.salePrice));
        q.addBindValue(cents(line.amount));
        q.addBindValue(textOrNull(line.employeeId));
        q.addBindValue(line.lineId);
        if (!run(q, error))
            return false;
        // A line removed elsewhere since loading makes its update touch no row; that is reported
        // instead of being lost.
        if (q.numRowsAffected() != 1)
            return fail(error, QStringLiteral("产品消费记录 %1 已不存在").arg(line.lineId));
    }
    return true;
}

// Same pattern as the goods lines: deletions, inserts of all fifteen columns, then updates that
// also carry the assistant and the designated flag.
bool BillRepository::applyLineChanges(const LineChanges<BillLine> &changes, QString *error) const
{
    if (!deleteRows(m_db, QStringLiteral("DELETE FROM ServerConsume WHERE ServerconsumeID = ?"), changes.deletedIds, error))
        return false;
    for (const BillLine &line : changes.inserted) {
        QSqlQuery q(m_db);
        if (!prepare(q, QStringLiteral("INSERT INTO ServerConsume (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(LineColumns), error))
            return false;
        q.addBindValue(line.lineId);
        q.addBindValue(line.consumeId);
        q.addBindValue(textOrNull(line.serverId));
        q.addBindValue(textOrNull(line.serTypeId));
        q.addBindValue(textOrNull(line.serverName));
        q.addBindValue(line.date);
        q.addBindValue(cents(line.listPrice));
        q.addBindValue(line.quantity);
        q.addBindValue(line.discount);
        q.addBindValue(cents(line.salePrice));
        q.addBindValue(cents(line.amount));
        q.addBindValue(textOrNull(line.jmsId));
        q.addBindValue(textOrNull(line.employeeId));
        q.addBindValue(textOrNull(line.assistantId));
        q.addBindValue(line.designated ? 1 : 0);
        if (!run(q, error))
            return false;
    }
    for (const BillLine &line : changes.updated) {
        QSqlQuery q(m_db);
        if (!prepare(q, QStringLiteral(
            "UPDATE ServerConsume SET ServerPrice = ?, ServerNumber = ?, discount = ?,"
            " ServerSailPrcie = ?, Servermoney = ?, EmployeeID = ?, AssistantID = ?, Designated = ?"
            " WHERE ServerconsumeID = ?"), error))
            return false;
        q.addBindValue(cents(line.listPrice));
        q.addBindValue(line.quantity);
        q.addBindValue(line.discount);
        q.addBindValue(cents(line.salePrice));
        q.addBindValue(cents(line.amount));
        q.addBindValue(textOrNull(line.employeeId));
        q.addBindValue(textOrNull(line.assistantId));
        q.addBindValue(line.designated ? 1 : 0);
        q.addBindValue(line.lineId);
        if (!run(q, error))
            return false;
        if (q.numRowsAffected() != 1)
            return fail(error, QStringLiteral("服务消费记录 %1 已不存在").arg(line.lineId));
    }
    return true;
}

QString withdrawnByOperator()
{
    return QStringLiteral("\x01withdrawn by the operator");
}

bool BillRepository::saveBill(const BillHeader &header, const BillChanges &lines,
                              const ExtraWrites &extra, QString *error) const
{
    // A non-const copy of the handle, since this method is const; a copied QSqlDatabase refers to
    // the same connection.
    QSqlDatabase db = m_db;
    db::Transaction transaction(db);
    // If the transaction cannot start, nothing is written and its start error is passed on.
    if (!transaction.started())
        return fail(error, transaction.startError());
    // Service lines, goods lines, header and the caller's extra writes run in that order and stop
    // at the first failure; an empty extra counts as done.
    const bool written = applyLineChanges(lines.services, error) && applyGoodsChanges(lines.goods, error)
        && saveHeader(header, error)
        && (!extra || extra(db, error));
    // Commit is tried only after every write succeeded; a failed write returns false without
    // committing.
    return written && transaction.commit(error);
}

bool BillRepository::deleteOpenBill(const QString &consumeId, const ExtraWrites &extra, QString *error) const
{
    QSqlDatabase db = m_db;
    // Here the connection's own transaction calls are used, so commit and rollback are handled by
    // hand below.
    if (!db.transaction())
        return fail(error, db.lastError().text());
    // Each delete binds the bill id; with exactlyOne set, anything but one removed row fails with
    // the message that the bill is paid or gone, which is how a paid bill is refused.
    const auto remove = [&](const QString &sql, bool exactlyOne) {
        QSqlQuery q(db);
        if (!prepare(q, sql, error))
            return false;
        q.addBindValue(consumeId);
        if (!run(q, error))
            return false;
        return !exactlyOne || q.numRowsAffected() == 1
            || fail(error, QStringLiteral("单据 %1 已结账或已不存在").arg(consumeId));
    };
    // The header first: the paid flag decides, as it stands inside the transaction.
    const bool removed = remove(QStringLiteral("DELETE FROM Consume WHERE ConsumeID = ? AND ConsumePayBoolean = 0"), true)
        && remove(QStringLiteral("DELETE FROM ServerConsume WHERE ConsumeID = ?"), false)
        && remove(QStringLiteral("DELETE FROM GoodsConsume WHERE ConsumeID = ?"), false)
        && (!extra || extra(db, error));
    if (removed && db.commit())
        return true;
    // A failed commit after successful deletes reports the driver's error; when a delete or the
    // extra writes failed, their message is already in error and is kept.
    if (removed && error)
        *error = db.lastError().text();
    // Any failure, in a delete, the extra writes or the commit, ends in a rollback so no lines are
    // removed without their header.
    db.rollback();
    return false;
}

} // namespace kirn::frontdesk
