#pragma once

#include "BillLineCache.h"
#include "BillTypes.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace kirn::frontdesk {

// Further writes a caller adds to the transaction that saves a bill (the member row at
// checkout, for instance). False with the reason in `error` rolls everything back.
using ExtraWrites = std::function<bool(QSqlDatabase &db, QString *error)>;

// The reason an ExtraWrites gives when the operator called the operation off inside the
// transaction (a question answered No): everything is rolled back and nothing more is said.
QString withdrawnByOperator();

// Reads and writes bill headers (Consume) and their lines: services (ServerConsume) and goods
// (GoodsConsume). Every value is bound.
class BillRepository
{
public:
    explicit BillRepository(QSqlDatabase db);

    bool insertHeader(const BillHeader &header, QString *error) const;
    // Writes the columns the front desk changes after opening a bill; fails when the row is gone.
    bool saveHeader(const BillHeader &header, QString *error) const;

    std::optional<BillHeader> loadHeader(const QString &consumeId, QString *error) const;
    std::optional<QList<BillLine>> loadLines(const QString &consumeId, QString *error) const;
    std::optional<QList<GoodsLine>> loadGoodsLines(const QString &consumeId, QString *error) const;

    // One transaction: the line changes, the header, then `extra`. On any failure the
    // transaction is rolled back and the database holds what it held before.
    bool saveBill(const BillHeader &header, const BillChanges &lines, const ExtraWrites &extra,
                  QString *error) const;
    // One transaction: the bill's header, only while it is unpaid, its stored lines of both kinds,
    // then `extra`.
    // A bill paid (by another desk) or removed meanwhile fails and nothing is removed.
    bool deleteOpenBill(const QString &consumeId, const ExtraWrites &extra, QString *error) const;

private:
    bool applyLineChanges(const LineChanges<BillLine> &changes, QString *error) const;
    bool applyGoodsChanges(const LineChanges<GoodsLine> &changes, QString *error) const;

    QSqlDatabase m_db;
};

} // namespace kirn::frontdesk
