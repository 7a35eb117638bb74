#pragma once

#include "text/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kirn {
class AppContext;
}

namespace kirn::goods {

// The kinds of goods movement, as GoodsMove.MoveKind holds them.
enum class MoveKind { StockIn, StaffUse, Sale, CountAdjustment, WriteOff };
QString moveKindCode(MoveKind kind);   // "JH", "LY", "XS", "PD", "BS"
QString moveKindName(MoveKind kind);   // "进货", "领用", "零售", "盘点", "报损"

// One line of a stock document: the goods and how many of it. The unit cost counts for
// stock-in only; the other documents take the goods' latest purchase cost.
struct StockLine
{
    QString goodsId;
    std::int64_t quantity = 0;
    Money unitCost;
};

// A stock document as the operator fills it in.
struct StockDocument
{
    QString date;          // "YYYY-MM-DD", the day the goods came or went
    QString supplier;      // stock-in
    QString employeeId;    // staff use: who used the goods
    QString memo;
    QList<StockLine> lines;
};

// What became of a document.
struct StockOutcome
{
    enum class Status {
        Done,          // written; `documentId` holds its number (empty: nothing to write)
        Refused,       // the operator's input cannot be taken; `message` says why
        ShortOfStock,  // taking the goods would leave less than nothing; `shortGoods` names them
        Failed,        // the database failed; `message` holds its reason, nothing was written
    };
    Status status = Status::Failed;
    QString documentId;
    QString message;
    QStringList shortGoods;   // "name（库存 n）" of each goods that would go below zero

    bool done() const { return status == Status::Done; }
};

// Whether stock may go below zero on the operator's word.
enum class BelowZero { Refuse, Allow };

// The stock documents: each writes its movements, one row per goods, in one transaction with its
// document number and its entry in the operation log. Stock is never written anywhere; it is what
// the movements add up to.
class StockBook
{
public:
    explicit StockBook(const AppContext &context) : m_context(context) {}

    // Goods received from a supplier: positive movements at the typed costs; each goods' latest
    // purchase cost becomes the cost of its (last) line.
    StockOutcome stockIn(const StockDocument &document) const;
    // Goods used up at the chair by one employee in service.
    StockOutcome staffUse(const StockDocument &document, BelowZero belowZero = BelowZero::Refuse) const;
    // Goods damaged, expired or lost.
    StockOutcome writeOff(const StockDocument &document, BelowZero belowZero = BelowZero::Refuse) const;
    // A stock count: the lines hold the counted quantities (0 is a count too). The differences
    // from the stock, read inside the transaction, become one count document; a count that
    // agrees everywhere writes nothing (Done without a number).
    StockOutcome count(const StockDocument &counted) const;
    // Takes a stock-in, use, count or write-off document back with a document of its own kind
    // holding the opposite movements, dated `date`. A document is taken back once; a document
    // that takes another back is not taken back itself.
    StockOutcome reverse(const QString &documentId, const QString &date, const QString &memo,
                         BelowZero belowZero = BelowZero::Refuse) const;

private:
    const AppContext &m_context;
};

} // namespace kirn::goods
