#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kirn::goods {

// The stock side of a bill's goods lines. A paid bill's goods leave stock as one sale movement
// (XS) per goods line, numbered by the bill and naming its line, at the goods' latest cost and
// dated the bill's date; reopening the bill takes them back. Both calls run inside the caller's
// transaction (the payment's or the reopening's) on the lines as it has already written them.
class SaleStock
{
public:
    enum class Result {
        Done,
        ShortOfStock, // a goods would go below zero; `shortGoods` names them, nothing was written
        Failed,       // the database failed or a goods is missing; `error` says why
    };

    // Writes the sale movements of the bill `consumeId` (any it had before go first). With
    // `allowBelowZero` false a sale that would take a goods below zero writes nothing and says
    // which goods, as "name（库存 n）".
    static Result recordBill(QSqlDatabase &db, const QString &consumeId, const QString &operatorName,
                             bool allowBelowZero, QStringList *shortGoods, QString *error);

    // Takes the sale movements of a bill that is reopened.
    static bool removeBill(QSqlDatabase &db, const QString &consumeId, QString *error);

    // The question asked before stock is let go below zero (No is the default answer).
    static QString belowZeroQuestion() { return QStringLiteral("库存不足，仍然销售吗？"); }
};

} // namespace kirn::goods
