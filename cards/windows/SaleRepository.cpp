/*
 * Stores and reads card sales over one database connection: a sale writes an ICcard row, a Member
 * row under the card number and a CardSailer row, and later loads, corrects or deletes them. Every
 * query goes through db::execBound with positional values, and each failure is passed to
 * records::failed together with the caller's error string. Reads return std::optional, where an
 * empty result means the query failed. The checks hasBills and hasTopUps carry an inner bool that
 * says whether any row matched. Writes of several statements stop at the first failing one and
 * leave the rows already written to the caller's transaction.
 */
#include "windows/SaleRepository.h"

#include "db/Database.h"
#include "windows/CardRecords.h"
#include "text/Money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::cards {
namespace {

// An empty discount counts as full price.
double percent(const QVariant &value)
{
    // Example: a NULL Normaldis reads as 100.0, and a stored 85 reads as 85.0.
    return value.isNull() ? 100.0 : value.toDouble();
}

// Serves queries that only need to find a row: the result is nullopt when the query fails, and
// otherwise says whether at least one row came back.
std::optional<bool> exists(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    if (!db::execBound(q, sql, values)) {
        records::failed(q, error);
        return std::nullopt;
    }
    // The first next() answers the question, so further rows are never read.
    return q.next();
}

// The three salesperson columns and their commission columns, in order: a 工号 (NULL for
// nobody) and an amount (0 for nobody).
QVariantList salespeopleValues(const SaleSalespeople &people)
{
    // The result always has exactly six values, three ids and then three commissions, whatever the
    // lengths of the lists, and entries past the third are ignored. Example: ids {"007", " "} with
    // one commission of 5 yuan give {"007", NULL, NULL, 5.0, 0.0, 0.0}, because the blank id trims
    // to empty.
    QVariantList values;
    for (int i = 0; i < 3; ++i) {
        const QString id = i < people.ids.size() ? people.ids.at(i).trimmed() : QString();
        // The null is typed as a string, so the bound Sailer column receives a string-typed NULL.
        values << (id.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(id));
    }
    for (size_t i = 0; i < 3; ++i)
        values << (i < people.commissions.size() ? people.commissions[i].toYuan() : 0.0);
    return values;
}

} // namespace

// The connection is held by value, and every query of the repository runs on it.
SaleRepository::SaleRepository(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<std::optional<CardTypeValues>> SaleRepository::cardTypeNamed(const QString &name, QString *error) const
{
    QSqlQuery q(m_db);
    // When several types share the name, only the first row by ICcardTypeID is read.
    if (!db::execBound(q,
                       QStringLiteral("SELECT ICcardTypeID, ICcardTypeName, Cent, Normaldis, Goodsdis, Treatdis, Nursedis"
                                      " FROM ICcardType WHERE ICcardTypeName = ? ORDER BY ICcardTypeID"),
                       {name})) {
        records::failed(q, error);
        return std::nullopt;
    }
    // An unknown name gives an engaged outer optional with an empty inner one, so callers can tell
    // it apart from a failed query.
    if (!q.next())
        return std::optional<CardTypeValues>();
    CardTypeValues type;
    type.id = q.value(0).toString();
    type.name = q.value(1).toString();
    type.cent = q.value(2).toInt();
    // All four discounts go through percent, so a NULL column reads as 100.
    type.normaldis = percent(q.value(3));
    type.goodsdis = percent(q.value(4));
    type.treatdis = percent(q.value(5));
    type.nursedis = percent(q.value(6));
    return std::optional<CardTypeValues>(type);
}

std::optional<QList<CardTypeChoice>> SaleRepository::cardTypes(QString *error) const
{
    QSqlQuery q(m_db);
    // Reads the view vw_cardtype, not ICcardType, and only its Normaldis, which becomes the
    // choice's serviceDiscount.
    if (!q.exec(QStringLiteral("SELECT ICcardTypeID, ICcardTypeName, Normaldis FROM vw_cardtype ORDER BY ICcardTypeID"))) {
        records::failed(q, error);
        return std::nullopt;
    }
    QList<CardTypeChoice> types;
    while (q.next())
        types.append({q.value(0).toString(), q.value(1).toString(), percent(q.value(2))});
    return types;
}

bool SaleRepository::insertSale(const NewSale &s, QString *error) const
{
    QSqlQuery q(m_db);
    // Three inserts run in order: card, member, sale row. The member row uses the card number as
    // its MemberID, its MemberCardID and its MemberName. The member starts with MemberUseState 1
    // and the card starts with ISUSE 1.
    if (!db::execBound(q,
                       QStringLiteral("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice,"
                                      " ICUseMoney, icown, ICcent, JMSID, ISUSE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                       {s.cardNumber, s.type.id, s.date, s.listPrice.toYuan(),
                        s.salePrice.toYuan(), s.usableAmount.toYuan(),
                        s.owed.toYuan(), s.type.cent, s.pointId}))
        return records::failed(q, error);
    // The member starts with the usable amount as his balance, the money his card holds; the
    // selling price is the money the shop took, counted in the turnover.
    if (!db::execBound(q,
                       QStringLiteral("INSERT INTO Member (MemberID, MemberCardID, MemberCardType, MemberName, MemberPassword,"
                                      " MemberUseState, MemberRemainSuM, MemberCent, MemberDiscount, MemberconGoodsdis,"
                                      " MemberconTreatdis, MemberconNursedis, owemoney, MemberFristTime)"
                                      " VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {s.cardNumber, s.cardNumber, s.type.name, s.cardNumber, s.memberPassword,
                        s.usableAmount.toYuan(), s.type.cent, s.type.normaldis, s.type.goodsdis,
                        s.type.treatdis, s.type.nursedis, s.owed.toYuan(), s.date}))
        return records::failed(q, error);
    // The seven sale values plus the six from salespeopleValues fill the thirteen placeholders.
    // The MemberName written here is the card number as well.
    if (!db::execBound(q,
                       QStringLiteral("INSERT INTO CardSailer (ConsumeID, SailCardID, SailCardManID, CardID, MemberName,"
                                      " Sailcarddate, paytype, Sailer1, Sailer2, Sailer3, Expound1, Expound2, Expound3)"
                                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList{s.consumeId, s.saleId, s.manualNumber, s.cardNumber, s.cardNumber, s.date, s.payType}
                           + salespeopleValues(s.salespeople)))
        return records::failed(q, error);
    return true;
}

std::optional<SaleRecord> SaleRepository::loadSale(const QString &saleId, QString *error) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q,
                       QStringLiteral("SELECT s.SailCardID, s.ConsumeID, s.SailCardManID, s.CardID, s.MemberName,"
                                      " s.Sailcarddate, s.paytype, c.ICLicenseID, c.ICcardTypeID, c.ICOutDate,"
                                      " c.ICcardPrice, c.ICcardSailPrice, c.ICUseMoney, c.icown,"
                                      " s.Sailer1, s.Sailer2, s.Sailer3, s.Expound1, s.Expound2, s.Expound3, c.JMSID"
                                      " FROM CardSailer s LEFT JOIN ICcard c ON c.ICLicenseID = s.CardID"
                                      " WHERE s.SailCardID = ?"),
                       {saleId})) {
        records::failed(q, error);
        return std::nullopt;
    }
    // A missing sale is reported as an error naming the sale id, so nullopt covers both a failed
    // query and an absent sale.
    if (!q.next()) {
        records::failed(error, QStringLiteral("售卡单据%1已不存在").arg(saleId));
        return std::nullopt;
    }
    SaleRecord r;
    r.saleId = q.value(0).toString();
    r.consumeId = q.value(1).toString();
    r.manualNumber = q.value(2).toString();
    r.cardId = q.value(3).toString();
    r.memberName = q.value(4).toString();
    r.saleDate = q.value(5).toString();
    r.payType = q.value(6).toString();
    r.cardFound = !q.value(7).isNull();
    r.typeId = q.value(8).toString();
    r.outDate = q.value(9).toString();
    r.listPrice = Money::fromYuan(q.value(10).toDouble());
    r.salePrice = Money::fromYuan(q.value(11).toDouble());
    r.usableAmount = Money::fromYuan(q.value(12).toDouble());
    r.owed = Money::fromYuan(q.value(13).toDouble());
    // Columns 14 to 16 are Sailer1–3 and 17 to 19 are Expound1–3. NULL ids read as empty strings,
    // so the record always carries three ids and three commissions.
    for (int i = 0; i < 3; ++i) {
        r.salespeople.ids << q.value(14 + i).toString();
        r.salespeople.commissions.push_back(Money::fromYuan(q.value(17 + i).toDouble()));
    }
    // Column 20 is c.JMSID, which is empty when the card row is missing.
    r.shop = q.value(20).toString();
    return r;
}

std::optional<bool> SaleRepository::hasBills(const QString &card, QString *error) const
{
    // A member's bills carry his card in MemberCardNo whatever they were paid with; CardID only
    // names the card that paid.
    return exists(m_db, QStringLiteral("SELECT 1 FROM Consume WHERE MemberCardNo = ? OR CardID = ? LIMIT 1"),
                  {card, card}, error);
}

std::optional<bool> SaleRepository::hasTopUps(const QString &card, QString *error) const
{
    return exists(m_db, QStringLiteral("SELECT 1 FROM Card_AddReduce WHERE ICID = ? LIMIT 1"), {card}, error);
}

bool SaleRepository::deleteSale(const QString &card, QString *error) const
{
    QSqlQuery q(m_db);
    // Each statement removes every row keyed by the card number: the member, the card, and all
    // sale rows of that card, not only a single sale id.
    const QString statements[] = {
        QStringLiteral("DELETE FROM Member WHERE MemberID = ?"),
        QStringLiteral("DELETE FROM ICcard WHERE ICLicenseID = ?"),
        QStringLiteral("DELETE FROM CardSailer WHERE CardID = ?"),
    };
    // The same query object is reused for each statement. The first failing statement ends the
    // loop, and the deletes already done are left to the caller's transaction.
    for (const QString &sql : statements) {
        if (!db::execBound(q, sql, {card}))
            return records::failed(q, error);
    }
    return true;
}

bool SaleRepository::changeSale(const SaleChange &c, QString *error) const
{
    QSqlQuery q(m_db);
    // The card update must touch exactly one row. A count of zero or of several is reported with
    // the card number, and the sale row is then left untouched.
    if (!db::execBound(q,
                       QStringLiteral("UPDATE ICcard SET ICcardPrice = ?, ICcardSailPrice = ?, ICUseMoney = ?, icown = ?,"
                                      " ICcardTypeID = ? WHERE ICLicenseID = ?"),
                       {c.listPrice.toYuan(), c.salePrice.toYuan(),
                        c.usableAmount.toYuan(), c.owed.toYuan(), c.type.id, c.cardId}))
        return records::failed(q, error);
    if (q.numRowsAffected() != 1)
        return records::failed(error, QStringLiteral("卡%1的卡信息记录已不存在").arg(c.cardId));
    // The values are payType, then the six salesperson values, then saleId, matching the eight
    // placeholders.
    if (!db::execBound(q,
                       QStringLiteral("UPDATE CardSailer SET paytype = ?, Sailer1 = ?, Sailer2 = ?, Sailer3 = ?,"
                                      " Expound1 = ?, Expound2 = ?, Expound3 = ? WHERE SailCardID = ?"),
                       QVariantList{c.payType} + salespeopleValues(c.salespeople) + QVariantList{c.saleId}))
        return records::failed(q, error);
    // The same one-row check applies to the sale row, and a failure is reported with the sale id.
    if (q.numRowsAffected() != 1)
        return records::failed(error, QStringLiteral("售卡单据%1已不存在").arg(c.saleId));
    // The member is matched by MemberCardID and receives the type's name and its serviceDiscount.
    if (!db::execBound(q, QStringLiteral("UPDATE Member SET MemberCardType = ?, MemberDiscount = ? WHERE MemberCardID = ?"),
                       {c.type.name, c.type.serviceDiscount, c.cardId}))
        return records::failed(q, error);
    return true;
}

} // namespace kirn::cards
