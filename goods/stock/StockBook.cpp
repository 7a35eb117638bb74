/*
 * Records stock documents as rows of GoodsMove, one transaction per document, and never stores
 * stock itself. Stock is always the sum of a goods' MoveQuantity. Each StockBook method first
 * checks the typed input, then opens a db::Transaction on the writer's connection and locks every
 * goods through DocumentWriter::lock, which also sums its current stock. It then builds signed
 * Movement lists and can stop with ShortOfStock. DocumentWriter::write draws a document number,
 * inserts one row per movement and writes the log entry. Every path commits only after write
 * returned Done; each earlier return leaves the transaction uncommitted.
 */
#include "stock/StockBook.h"

#include "app/AppContext.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/ServerConnection.h"
#include "db/Transaction.h"
#include "employees/EmployeeRepository.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::goods {

// Gives the code stored in GoodsMove.MoveKind. reverse maps it back through documentKindOfCode, so
// changing a code makes existing rows of that kind unreadable as their kind.
QString moveKindCode(MoveKind kind)
{
    switch (kind) {
    case MoveKind::StockIn: return QStringLiteral("JH");
    case MoveKind::StaffUse: return QStringLiteral("LY");
    case MoveKind::Sale: return QStringLiteral("XS");
    case MoveKind::CountAdjustment: return QStringLiteral("PD");
    case MoveKind::WriteOff: return QStringLiteral("BS");
    }
    // Reached only for a value outside the listed enumerators; callers then get an empty code.
    return {};
}

// Gives the display name of each kind, with the same empty fallback as moveKindCode.
QString moveKindName(MoveKind kind)
{
    switch (kind) {
    case MoveKind::StockIn: return QStringLiteral("进货");
    case MoveKind::StaffUse: return QStringLiteral("领用");
    case MoveKind::Sale: return QStringLiteral("零售");
    case MoveKind::CountAdjustment: return QStringLiteral("盘点");
    case MoveKind::WriteOff: return QStringLiteral("报损");
    }
    return {};
}

namespace {

// The document kinds the book writes, with their counters and log texts.
struct DocumentKind
{
    MoveKind kind;
    // The counter that AppContext::nextDocumentId draws this kind's document numbers from.
    DocCounter counter;
    // UTF-8 log type text, turned into a QString with fromUtf8 when write logs a document that is
    // not a reversal.
    const char *logType;
};

// Sale has no entry here. So documentKind(Sale) and documentKindOfCode of the sale code both give
// null, and reverse uses that null to refuse sale documents.
constexpr DocumentKind DocumentKinds[] = {
    {MoveKind::StockIn, DocCounter::SPJHD, "产品进货"},
    {MoveKind::StaffUse, DocCounter::CPLYH, "产品领用"},
    {MoveKind::CountAdjustment, DocCounter::PDDH, "产品盘点"},
    {MoveKind::WriteOff, DocCounter::BSDH, "产品报损"},
};

// Linear search over DocumentKinds; null for Sale. write dereferences the result, so only listed
// kinds may reach it.
const DocumentKind *documentKind(MoveKind kind)
{
    for (const DocumentKind &k : DocumentKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// Maps a stored MoveKind code back to its entry by comparing each entry's moveKindCode. It gives
// null for sale rows or any unknown code.
const DocumentKind *documentKindOfCode(const QString &code)
{
    for (const DocumentKind &k : DocumentKinds)
        if (moveKindCode(k.kind) == code)
            return &k;
    return nullptr;
}

// Refused means the operator's input is at fault, while failed (below) means the database reported
// an error.
StockOutcome refused(const QString &message)
{
    StockOutcome o;
    o.status = StockOutcome::Status::Refused;
    o.message = message;
    return o;
}

StockOutcome failed(const QString &reason)
{
    StockOutcome o;
    o.status = StockOutcome::Status::Failed;
    o.message = reason;
    return o;
}

// A goods as the transaction found it, its row locked.
struct LockedGoods
{
    QString name;
    // GoodsCost as read from Goods: the latest purchase cost that use, write-off and count
    // movements are valued at.
    Money cost;
    // Sum of the goods' MoveQuantity, read after the row lock is taken.
    std::int64_t stock = 0;
};

// One movement to write: signed quantity at a unit cost.
struct Movement
{
    QString goodsId;
    // Signed: positive adds to stock, negative takes out. MoveMoney is cost times this
    // sign-carrying quantity.
    std::int64_t quantity = 0;
    Money cost;
};

// What a document writes besides its movements.
struct DocumentHeader
{
    // Must not be null when passed to write, which reads its counter and kind.
    const DocumentKind *kind = nullptr;
    QString date;
    QString supplier;
    QString employeeId;
    QString memo;
    // Empty for an ordinary document; set only by reverse to the number of the document taken
    // back.
    QString reversedDocId;
};

bool isDateText(const QString &date)
{
    // The length check rejects short forms like "2026-1-31" even before parsing. The parse then
    // rejects impossible days such as a 31st of a 30-day month.
    return date.size() == 10 && QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid();
}

QVariant textOrNull(const QString &text)
{
    // An empty text becomes a typed null variant, so the column is stored as SQL NULL rather than
    // an empty string. reverse reads ReversedDocID back with toString(), where NULL and empty both
    // count as not a reversal.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// Checks what the operator typed before anything is read: a date, lines, each goods once,
// quantities above zero (a count may be zero), costs not below zero.
QString inputProblem(const StockDocument &document, bool countedQuantities)
{
    if (!isDateText(document.date))
        return QStringLiteral("日期不正确，请按 2026-01-31 的格式输入");
    if (document.lines.isEmpty())
        return QStringLiteral("请输入产品明细");
    QSet<QString> seen;
    for (const StockLine &line : document.lines) {
        const QString id = line.goodsId.trimmed();
        if (id.isEmpty())
            return QStringLiteral("请输入产品编号");
        if (seen.contains(id))
            return QStringLiteral("产品 %1 在单据中出现了两次，请合并成一行").arg(id);
        seen.insert(id);
        // With countedQuantities a zero quantity passes, so 0 is a valid count. Otherwise 0 or
        // less is refused.
        if (countedQuantities ? line.quantity < 0 : line.quantity <= 0)
            return countedQuantities ? QStringLiteral("产品 %1 的盘点数不能小于0").arg(id)
                                     : QStringLiteral("产品 %1 的数量必须大于0").arg(id);
        if (line.unitCost.isNegative())
            return QStringLiteral("产品 %1 的进价不能小于0").arg(id);
    }
    return {};
}

// Writes on the context's database connection. Callers open their Transaction on db(), so every
// query here runs inside that one transaction.
class DocumentWriter
{
public:
    explicit DocumentWriter(const AppContext &context) : m_context(context), m_db(context.database()) {}

    // Locks the goods and reads its name, cost and stock; nothing (with `problem` set) when there
    // is no such goods or the database failed.
    std::optional<LockedGoods> lock(const QString &id, StockOutcome *problem)
    {
        QSqlQuery q(m_db);
        // The dialect adds its row-lock clause, so a second desk locking the same goods waits
        // until this transaction ends.
        if (!db::execBound(q, QStringLiteral("SELECT GoodsName, GoodsCost FROM Goods WHERE GoodsID = ?")
                                  + db::dialect::forUpdate(m_db),
                           {id})) {
            *problem = failed(db::failureReason(q));
            return std::nullopt;
        }
        // A goods id with no row is the operator's mistake and is refused, not failed.
        if (!q.next()) {
            *problem = refused(QStringLiteral("没有这个产品：%1").arg(id));
            return std::nullopt;
        }
        // Stock starts at 0 and is filled by the next query, which reuses the same QSqlQuery.
        LockedGoods g{q.value(0).toString(), Money::fromYuan(q.value(1).toDouble()), 0};
        // IFNULL makes a goods without any movement read as stock 0 instead of NULL.
        if (!db::execBound(q, QStringLiteral("SELECT IFNULL(sum(MoveQuantity), 0) FROM GoodsMove WHERE GoodsID = ?"), {id})
            || !q.next()) {
            *problem = failed(db::failureReason(q));
            return std::nullopt;
        }
        g.stock = q.value(0).toLongLong();
        return g;
    }

    // The goods whose stock the movements would take below zero, as "name（库存 n）".
    static QStringList shortGoods(const QList<Movement> &movements, const QHash<QString, LockedGoods> &goods)
    {
        // Sums per goods first, so two movements of the same goods are judged together.
        QHash<QString, std::int64_t> after;
        for (const Movement &m : movements)
            after[m.goodsId] += m.quantity;
        QStringList names;
        for (const Movement &m : movements) {
            const LockedGoods &g = goods.value(m.goodsId);
            // take() removes the entry, so a goods reached again gets 0 and is listed once. For
            // example, stock 5 with movements -3 and -4 gives a net -7 and is named once. Only a
            // negative net change counts, so a goods already below zero that gains stock is not
            // named.
            const std::int64_t change = after.take(m.goodsId);
            if (change < 0 && g.stock + change < 0)
                names << QStringLiteral("%1（库存 %2）").arg(g.name).arg(g.stock);
        }
        return names;
    }

    // Writes the movements under a new number of the document's counter, with the log entry.
    StockOutcome write(const DocumentHeader &header, const QList<Movement> &movements)
    {
        const QString documentId = m_context.nextDocumentId(header.kind->counter);
        // A number not exactly 10 characters long means the counter has run out. Nothing is
        // inserted then.
        if (documentId.size() != 10)
            return failed(QStringLiteral("单据号已经用完，请与软件供应商联系"));
        QSqlQuery q(m_db);
        for (const Movement &m : movements) {
            // Signed amount: with cost 2.50 and quantity -4, MoveMoney is -10.00.
            const Money amount = m.cost.times(m.quantity);
            if (!db::execBound(q,
                               QStringLiteral("INSERT INTO GoodsMove (MoveKind, MoveDocID, MoveDate, GoodsID, MoveQuantity,"
                                              " MoveCost, MoveMoney, EmployeeID, SupplierName, OperatorName, MoveMemo,"
                                              " ReversedDocID, JMSID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {moveKindCode(header.kind->kind), documentId, header.date, m.goodsId,
                                qlonglong(m.quantity), m.cost.toYuan(), amount.toYuan(), textOrNull(header.employeeId),
                                textOrNull(header.supplier), m_context.loggedInOperator().loginName,
                                textOrNull(header.memo), textOrNull(header.reversedDocId),
                                textOrNull(m_context.parameters().pointId)}))
                return failed(db::failureReason(q));
        }
        // The log memo names the new number and, for a reversal, also the document taken back.
        const QString memo = header.reversedDocId.isEmpty()
            ? QStringLiteral("单据号：%1").arg(documentId)
            : QStringLiteral("冲销单据：%1，原单据：%2").arg(documentId, header.reversedDocId);
        QString error;
        if (!m_context.writeLog(header.reversedDocId.isEmpty() ? QString::fromUtf8(header.kind->logType)
                                                               : QStringLiteral("冲销产品单据"),
                                memo, &error))
            return failed(error);
        // write does not commit; the caller commits only on this Done outcome.
        StockOutcome done;
        done.status = StockOutcome::Status::Done;
        done.documentId = documentId;
        return done;
    }

    // Sets each goods' GoodsCost to its movement's cost, in movement order, so a later movement of
    // the same goods wins. It stops at the first failed update, with `error` set.
    bool setLatestCost(const QList<Movement> &movements, QString *error)
    {
        QSqlQuery q(m_db);
        for (const Movement &m : movements)
            if (!db::execBound(q, QStringLiteral("UPDATE Goods SET GoodsCost = ? WHERE GoodsID = ?"),
                               {m.cost.toYuan(), m.goodsId})) {
                *error = db::failureReason(q);
                return false;
            }
        return true;
    }

    // Handed to db::Transaction by callers so the transaction and the writer share one connection.
    QSqlDatabase db() const { return m_db; }

private:
    const AppContext &m_context;
    QSqlDatabase m_db;
};

// Locks every goods of the lines; nothing (with `problem`) when one is missing or the read failed.
std::optional<QHash<QString, LockedGoods>> lockAll(DocumentWriter &writer, const QStringList &ids, StockOutcome *problem)
{
    QHash<QString, LockedGoods> goods;
    for (const QString &id : ids) {
        // A repeated id is locked once. The first lock's data serves every line of that goods.
        if (goods.contains(id))
            continue;
        const auto g = writer.lock(id, problem);
        if (!g)
            return std::nullopt;
        goods.insert(id, *g);
    }
    return goods;
}

QStringList idsOf(const QList<StockLine> &lines)
{
    // Trimmed in the same way as inputProblem checked them, so lookups into the locked goods
    // match.
    QStringList ids;
    for (const StockLine &line : lines)
        ids << line.goodsId.trimmed();
    return ids;
}

StockOutcome shortOf(const QStringList &names)
{
    StockOutcome o;
    o.status = StockOutcome::Status::ShortOfStock;
    o.shortGoods = names;
    // The message names each short goods with its stock, joined by the list separator.
    o.message = QStringLiteral("库存不足：%1").arg(names.join(QStringLiteral("、")));
    return o;
}

// A document that takes goods out of stock at their latest cost (use, write-off).
StockOutcome takeOut(const AppContext &context, MoveKind kind, const StockDocument &document, BelowZero belowZero,
                     const QString &employeeId)
{
    DocumentWriter writer(context);
    db::Transaction transaction(writer.db());
    if (!transaction.started())
        return failed(transaction.startError());
    StockOutcome problem;
    const auto goods = lockAll(writer, idsOf(document.lines), &problem);
    if (!goods)
        return problem;
    QList<Movement> movements;
    for (const StockLine &line : document.lines) {
        const QString id = line.goodsId.trimmed();
        // Each line becomes a negative movement at the goods' current cost. The cost typed on the
        // line is not used.
        movements << Movement{id, -line.quantity, goods->value(id).cost};
    }
    // With Allow the shortage list is still computed but ignored, so stock may go below zero.
    if (const QStringList names = DocumentWriter::shortGoods(movements, *goods);
        !names.isEmpty() && belowZero == BelowZero::Refuse)
        return shortOf(names);
    // These documents carry no supplier. The employee id is empty for write-off.
    StockOutcome outcome = writer.write({documentKind(kind), document.date, QString(), employeeId, document.memo.trimmed(), QString()},
                                        movements);
    QString error;
    // The transaction is committed only when write succeeded. A failed or refused outcome leaves
    // it uncommitted.
    if (outcome.done() && !transaction.commit(&error))
        return failed(error);
    return outcome;
}

} // namespace

StockOutcome StockBook::stockIn(const StockDocument &document) const
{
    if (const QString problem = inputProblem(document, false); !problem.isEmpty())
        return refused(problem);
    // Checked after inputProblem, so a bad date or bad lines are reported before a missing
    // supplier.
    if (document.supplier.trimmed().isEmpty())
        return refused(QStringLiteral("请输入供货商"));
    DocumentWriter writer(m_context);
    db::Transaction transaction(writer.db());
    if (!transaction.started())
        return failed(transaction.startError());
    StockOutcome problem;
    // The locked data is not needed here. Locking only confirms that every goods exists and holds
    // the rows until commit.
    if (!lockAll(writer, idsOf(document.lines), &problem))
        return problem;
    QList<Movement> movements;
    for (const StockLine &line : document.lines)
        movements << Movement{line.goodsId.trimmed(), line.quantity, line.unitCost};
    StockOutcome outcome = writer.write({documentKind(MoveKind::StockIn), document.date, document.supplier.trimmed(),
                                         QString(), document.memo.trimmed(), QString()},
                                        movements);
    QString error;
    // The new latest costs are written in the same transaction as the movements, so both commit
    // together or neither does.
    if (outcome.done() && !writer.setLatestCost(movements, &error))
        return failed(error);
    if (outcome.done() && !transaction.commit(&error))
        return failed(error);
    return outcome;
}

StockOutcome StockBook::staffUse(const StockDocument &document, BelowZero belowZero) const
{
    if (const QString problem = inputProblem(document, false); !problem.isEmpty())
        return refused(problem);
    const QString employeeId = document.employeeId.trimmed();
    if (employeeId.isEmpty())
        return refused(QStringLiteral("请输入领用员工的工号"));
    QString error;
    // The employee lookup runs before the transaction. A lookup error counts as failed, while an
    // unknown or inactive id is refused.
    const auto employee = staff::EmployeeRepository(m_context.database()).findActive(employeeId, &error);
    if (!error.isEmpty())
        return failed(error);
    if (!employee)
        return refused(staff::EmployeeRepository::unknownMessage());
    return takeOut(m_context, MoveKind::StaffUse, document, belowZero, employeeId);
}

StockOutcome StockBook::writeOff(const StockDocument &document, BelowZero belowZero) const
{
    if (const QString problem = inputProblem(document, false); !problem.isEmpty())
        return refused(problem);
    return takeOut(m_context, MoveKind::WriteOff, document, belowZero, QString());
}

// Computes each difference against stock read under the lock, so a sale committed before the lock
// is already counted.
StockOutcome StockBook::count(const StockDocument &counted) const
{
    if (const QString problem = inputProblem(counted, true); !problem.isEmpty())
        return refused(problem);
    DocumentWriter writer(m_context);
    db::Transaction transaction(writer.db());
    if (!transaction.started())
        return failed(transaction.startError());
    StockOutcome problem;
    const auto goods = lockAll(writer, idsOf(counted.lines), &problem);
    if (!goods)
        return problem;
    QList<Movement> movements;
    for (const StockLine &line : counted.lines) {
        const QString id = line.goodsId.trimmed();
        const LockedGoods &g = goods->value(id);
        // Only goods whose count differs get a movement. For example, stock 7 counted as 4 gives
        // -3 at the current cost, and stock -2 counted as 0 gives +2.
        if (line.quantity != g.stock)
            movements << Movement{id, line.quantity - g.stock, g.cost};
    }
    // When every count agrees, nothing is written and no number is drawn. The outcome is Done with
    // an empty documentId, and the transaction is never committed.
    if (movements.isEmpty()) {
        StockOutcome agreed;
        agreed.status = StockOutcome::Status::Done;
        return agreed;
    }
    StockOutcome outcome = writer.write({documentKind(MoveKind::CountAdjustment), counted.date, QString(), QString(),
                                         counted.memo.trimmed(), QString()},
                                        movements);
    QString error;
    if (outcome.done() && !transaction.commit(&error))
        return failed(error);
    return outcome;
}

StockOutcome StockBook::reverse(const QString &documentId, const QString &date, const QString &memo,
                                BelowZero belowZero) const
{
    // Only the date is checked up front. An empty or unknown id finds no rows and is refused
    // below.
    if (!isDateText(date))
        return refused(QStringLiteral("日期不正确，请按 2026-01-31 的格式输入"));
    const QString id = documentId.trimmed();
    DocumentWriter writer(m_context);
    db::Transaction transaction(writer.db());
    if (!transaction.started())
        return failed(transaction.startError());
    QSqlQuery q(writer.db());
    if (!db::execBound(q,
                       QStringLiteral("SELECT MoveKind, GoodsID, MoveQuantity, MoveCost, ReversedDocID, EmployeeID, SupplierName"
                                      " FROM GoodsMove WHERE MoveDocID = ? ORDER BY GoodsMoveID"),
                       {id}))
        return failed(db::failureReason(q));
    QList<Movement> movements;
    QString kindCode;
    QString reversed;
    DocumentHeader header;
    // Each row's movement is negated. Kind, reversed id, employee and supplier are overwritten on
    // every row, so the values of the last row are the ones kept.
    while (q.next()) {
        kindCode = q.value(0).toString();
        movements << Movement{q.value(1).toString(), -q.value(2).toLongLong(), Money::fromYuan(q.value(3).toDouble())};
        reversed = q.value(4).toString();
        header.employeeId = q.value(5).toString();
        header.supplier = q.value(6).toString();
    }
    if (movements.isEmpty())
        return refused(QStringLiteral("没有这个单据：%1").arg(id));
    // Null for sale rows and for any code outside DocumentKinds, so those documents cannot be
    // taken back here.
    header.kind = documentKindOfCode(kindCode);
    if (!header.kind)
        return refused(QStringLiteral("零售的产品随收银单据修改，不能在这里冲销"));
    // A document that itself reverses another cannot be reversed again.
    if (!reversed.isEmpty())
        return refused(QStringLiteral("单据 %1 是冲销单据，不能再冲销").arg(id));
    QStringList ids;
    for (const Movement &m : movements)
        ids << m.goodsId;
    StockOutcome problem;
    // The goods are locked first: a second desk taking the same document back waits here and
    // then finds it taken back.
    const auto goods = lockAll(writer, ids, &problem);
    if (!goods)
        return problem;
    // Counted only after the locks are held, so two desks reversing the same document cannot both
    // see zero.
    if (!db::execBound(q, QStringLiteral("SELECT count(*) FROM GoodsMove WHERE ReversedDocID = ?"), {id}) || !q.next())
        return failed(db::failureReason(q));
    if (q.value(0).toLongLong() > 0)
        return refused(QStringLiteral("单据 %1 已经冲销过了").arg(id));
    // Reversing a stock-in takes goods out, so it can leave stock short like any take-out
    // document.
    if (const QStringList names = DocumentWriter::shortGoods(movements, *goods);
        !names.isEmpty() && belowZero == BelowZero::Refuse)
        return shortOf(names);
    header.date = date;
    header.memo = memo.trimmed();
    header.reversedDocId = id;
    // The new document keeps the original's kind, employee and supplier, and records the original
    // in ReversedDocID.
    StockOutcome outcome = writer.write(header, movements);
    QString error;
    if (outcome.done() && !transaction.commit(&error))
        return failed(error);
    return outcome;
}

} // namespace kirn::goods
