#pragma once

#include "stock/StockBook.h"
#include "text/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <optional>

namespace kirn::goods {

// One line of a document being typed, with what the catalogue says of its goods.
struct DraftLine
{
    QString goodsId;
    QString name;
    QString unit;
    std::int64_t quantity = 0;
    Money unitCost;

    Money amount() const { return unitCost.times(quantity); }
};

// The lines of a stock document while the operator types them: goods are found by code or
// barcode, the same goods typed again adds to its line. The document itself is written by the
// stock book, which checks everything again inside its transaction.
class DocumentDraft
{
public:
    explicit DocumentDraft(QSqlDatabase db) : m_db(std::move(db)) {}

    // Adds `quantity` of the goods whose code or barcode is `codeOrBarcode`, at `unitCost`
    // (nothing: the goods' latest purchase cost). Empty on success, else what to tell the operator.
    QString add(const QString &codeOrBarcode, std::int64_t quantity, std::optional<Money> unitCost);
    void remove(int index);
    void clear() { m_lines.clear(); }

    const QList<DraftLine> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    Money total() const;
    QList<StockLine> stockLines() const;

private:
    QSqlDatabase m_db;
    QList<DraftLine> m_lines;
};

} // namespace kirn::goods
