/*
 * Tests StockBook's stock documents (stock-in, staff use, write-off, count and taking back)
 * against the shop that test::addGoodsShop sets up, and reads the results back through
 * GoodsCatalog and plain SQL. Each test builds its own TestEnvironment, so no state passes between
 * tests. The table-driven case checks, for each outcome, the status, the number or message, the
 * resulting stocks, the shop invariants, the log count and the document-number counters. The other
 * tests cover costs and amounts, counts, taking back, transaction rollback, catalogue lookups,
 * barcode uniqueness, a consumption view and a seeded random sequence of documents.
 */
#include "GoodsTestShop.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"

#include "stock/GoodsCatalog.h"
#include "stock/StockBook.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <map>

using namespace kirn;
using namespace kirn::goods;
using kirn::test::TestEnvironment;
using Status = StockOutcome::Status;

// Registers Status with Qt's meta-type system so it can be a column type in QTest data tables and
// be read back with QFETCH.
Q_DECLARE_METATYPE(kirn::goods::StockOutcome::Status)

namespace {

void addShop(TestEnvironment &env)
{
    test::addGoodsShop(env);
}

// "G01:3:12.50,G02:1" as document lines (the cost in yuan, missing: 0).
QList<StockLine> linesOf(const QString &text)
{
    QList<StockLine> lines;
    // Empty pieces between commas are skipped, so an empty text yields no lines, which the "no
    // lines" case relies on.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        StockLine line;
        line.goodsId = f.value(0);
        // toLongLong gives 0 for a missing or non-numeric field, and negative values pass through
        // as the "counted below zero" case needs.
        line.quantity = f.value(1).toLongLong();
        // The cost field defaults to "0" when absent; a cost that does not parse falls back to a
        // default-constructed Money instead of stopping the helper.
        line.unitCost = Money::parse(f.value(2, QStringLiteral("0"))).value.value_or(Money());
        lines << line;
    }
    return lines;
}

// "G01=13,G02=4,G03=0" from the catalogue.
QString stocks(const TestEnvironment &env)
{
    QString error;
    const auto all = GoodsCatalog(env.db()).all(true, &error);
    // On a catalogue failure the error text is returned in place of the stock list, so the
    // QCOMPARE that uses it fails and shows the error.
    if (!all)
        return error;
    QStringList parts;
    for (const GoodsRecord &g : *all)
        parts << QStringLiteral("%1=%2").arg(g.id).arg(g.stock);
    return parts.join(QLatin1Char(','));
}

// The quantities of one document, by goods.
std::map<QString, std::int64_t> movementsOf(const TestEnvironment &env, const QString &documentId)
{
    std::map<QString, std::int64_t> quantities;
    QSqlQuery q(env.db());
    q.prepare("SELECT GoodsID, MoveQuantity FROM GoodsMove WHERE MoveDocID = ?");
    q.addBindValue(documentId);
    // A failed query leaves the map empty; rows of the same goods are summed, so several rows for
    // one goods give one net quantity.
    if (q.exec())
        while (q.next())
            quantities[q.value(0).toString()] += q.value(1).toLongLong();
    return quantities;
}

// Reads the row of document-number counters; documents() compares it before and after to show that
// a refused or short document used up no number.
QString counters(const TestEnvironment &env)
{
    return env.rowText("SELECT SPJHD, CPLYH, PDDH, BSDH FROM DJBH");
}

// Dispatches by operation name. Any name other than in, use, off or count is treated as taking
// back, with the target number carried in document.memo and a fixed reason. stockIn and count take
// no BelowZero choice.
StockOutcome run(TestEnvironment &env, const QString &operation, const StockDocument &document, BelowZero belowZero)
{
    const StockBook book(env.context());
    if (operation == "in")
        return book.stockIn(document);
    if (operation == "use")
        return book.staffUse(document, belowZero);
    if (operation == "off")
        return book.writeOff(document, belowZero);
    if (operation == "count")
        return book.count(document);
    return book.reverse(document.memo, document.date, QStringLiteral("录错"), belowZero);
}

} // namespace

class TestStockBook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    // Each case starts from the shop above: G01=10, G02=4, G03=0. A refused or short document
    // writes nothing and uses up no number.
    void documents_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("allowBelowZero");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("text");    // the document number, or what the operator is told
        QTest::addColumn<QString>("after");

        // Worked example for the first row: G01 goes from 10 to 13 and G03 from 0 to 6. Taking
        // back JH00000001 empties all three goods, so the shop's stock came in on that number, and
        // the next stock-in is JH00000002.
        const QString day = "2026-12-10";
        QTest::newRow("stock-in of two goods") << "in" << "G01:3:12.50,G03:6:8" << "美源批发" << "" << day << false
                                               << Status::Done << "JH00000002" << "G01=13,G02=4,G03=6";
        // The supplier is a single space, so the check must trim before it tests for empty.
        QTest::newRow("stock-in needs a supplier") << "in" << "G01:3:12.50" << " " << "" << day << false
                                                   << Status::Refused << "请输入供货商" << "G01=10,G02=4,G03=0";
        // Month 13 makes the date invalid even though its shape is right.
        QTest::newRow("stock-in needs a date") << "in" << "G01:3:12.50" << "美源批发" << "" << "2026-13-01" << false
                                               << Status::Refused << "日期不正确，请按 2026-01-31 的格式输入"
                                               << "G01=10,G02=4,G03=0";
        // X99 is unknown, so the valid G01 line is not written either: the whole document is
        // checked before anything is stored.
        QTest::newRow("stock-in of unknown goods writes none of its lines")
            << "in" << "G01:3:12.50,X99:1:1" << "美源批发" << "" << day << false << Status::Refused << "没有这个产品：X99"
            << "G01=10,G02=4,G03=0";
        QTest::newRow("no quantity") << "in" << "G01:0:12.50" << "美源批发" << "" << day << false << Status::Refused
                                     << "产品 G01 的数量必须大于0" << "G01=10,G02=4,G03=0";
        QTest::newRow("a goods twice") << "in" << "G01:1:1,G01:2:1" << "美源批发" << "" << day << false << Status::Refused
                                       << "产品 G01 在单据中出现了两次，请合并成一行" << "G01=10,G02=4,G03=0";
        QTest::newRow("no lines") << "in" << "" << "美源批发" << "" << day << false << Status::Refused << "请输入产品明细"
                                  << "G01=10,G02=4,G03=0";
        QTest::newRow("staff use") << "use" << "G01:2,G02:4" << "" << "A01" << day << false << Status::Done
                                   << "LY00000001" << "G01=8,G02=0,G03=0";
        // G02 has 4 and 5 are asked for, so the whole document is short and G01 keeps its 10, even
        // though its own line would fit; the message names the goods with its stock.
        QTest::newRow("use beyond the stock is short") << "use" << "G01:2,G02:5" << "" << "A01" << day << false
                                                       << Status::ShortOfStock << "库存不足：染膏（库存 4）"
                                                       << "G01=10,G02=4,G03=0";
        // With allowBelowZero true the same shortfall is written, and G02 ends at 4 − 5 = −1.
        QTest::newRow("use beyond the stock on the operator's word")
            << "use" << "G02:5" << "" << "A01" << day << true << Status::Done << "LY00000001" << "G01=10,G02=-1,G03=0";
        // The employee must exist and be in service, not just be filled in.
        QTest::newRow("use by someone out of service") << "use" << "G01:1" << "" << "A02" << day << false
                                                       << Status::Refused << "没有这个工号的在职员工" << "G01=10,G02=4,G03=0";
        QTest::newRow("use by nobody") << "use" << "G01:1" << "" << "" << day << false << Status::Refused
                                       << "请输入领用员工的工号" << "G01=10,G02=4,G03=0";
        QTest::newRow("write-off") << "off" << "G01:1" << "" << "" << day << false << Status::Done << "BS00000001"
                                   << "G01=9,G02=4,G03=0";
        QTest::newRow("write-off of goods never in stock") << "off" << "G03:1" << "" << "" << day << false
                                                           << Status::ShortOfStock << "库存不足：护发素（库存 0）"
                                                           << "G01=10,G02=4,G03=0";
        // A count sets each listed goods to the counted number: G01 goes from 10 to 7 and G03 from
        // 0 to 2, while G02's matching 4 adds nothing.
        QTest::newRow("count with differences") << "count" << "G01:7,G02:4,G03:2" << "" << "" << day << false
                                                << Status::Done << "PD00000001" << "G01=7,G02=4,G03=2";
        // Every counted value matches, so the outcome is Done with an empty number, and
        // documents() then expects no log entry and unchanged counters.
        QTest::newRow("count that agrees writes nothing") << "count" << "G01:10,G02:4" << "" << "" << day << false
                                                          << Status::Done << "" << "G01=10,G02=4,G03=0";
        QTest::newRow("counted below zero") << "count" << "G01:-1" << "" << "" << day << false << Status::Refused
                                            << "产品 G01 的盘点数不能小于0" << "G01=10,G02=4,G03=0";
        // Taking back gets the next number in the original's series and removes its quantities.
        QTest::newRow("taking a stock-in back") << "reverse" << "JH00000001" << "" << "" << day << false << Status::Done
                                                << "JH00000002" << "G01=0,G02=0,G03=0";
        QTest::newRow("taking back a document that is not there")
            << "reverse" << "JH00000099" << "" << "" << day << false << Status::Refused << "没有这个单据：JH00000099"
            << "G01=10,G02=4,G03=0";
    }
    void documents()
    {
        QFETCH(QString, operation);
        QFETCH(QString, lines);
        QFETCH(QString, supplier);
        QFETCH(QString, employee);
        QFETCH(QString, date);
        QFETCH(bool, allowBelowZero);
        QFETCH(Status, status);
        QFETCH(QString, text);
        QFETCH(QString, after);
        TestEnvironment env;
        addShop(env);
        const QString countersBefore = counters(env);
        const int logBefore = env.scalar("SELECT count(*) FROM logrecord").toInt();
        // The fields are date, supplier, employee, memo, lines. For a reversal the lines column
        // holds the target number and is moved into memo, which run passes to reverse.
        StockDocument document{date, supplier, employee, QString(), {}};
        if (operation == "reverse")
            document.memo = lines;
        else
            document.lines = linesOf(lines);
        const StockOutcome outcome = run(env, operation, document, allowBelowZero ? BelowZero::Allow : BelowZero::Refuse);
        QCOMPARE(outcome.status, status);
        // A Done document is identified by its number and anything else by the operator message,
        // so one text column covers both.
        QCOMPARE(outcome.done() ? outcome.documentId : outcome.message, text);
        QCOMPARE(stocks(env), after);
        // The invariant helpers return a list of violations, and an empty list is required after
        // every case, refused ones included.
        QCOMPARE(test::invariants::goodsStock(env.db()), QStringList());
        QCOMPARE(test::invariants::wholeCents(env.db()), QStringList());
        // Only a Done outcome with a number counts as written: exactly one log row then, none
        // otherwise, because a count that changed nothing has no number.
        const bool written = outcome.done() && !outcome.documentId.isEmpty();
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), logBefore + (written ? 1 : 0));
        // Counters are compared only when nothing was written, since a written document advances
        // one of them.
        if (!written)
            QCOMPARE(counters(env), countersBefore);
    }

    // Amounts are quantity times cost to the cent; the latest purchase cost is the last stock-in's.
    void stockInCostsAndAmounts()
    {
        TestEnvironment env;
        addShop(env);
        const StockOutcome outcome = StockBook(env.context()).stockIn(
            {"2026-12-11", "美源批发", QString(), "年底补货", linesOf("G01:3:12.35,G03:7:0.15")});
        QVERIFY2(outcome.done(), qPrintable(outcome.message));
        // MoveMoney is 3 × 12.35 = 37.05; the row also carries kind JH, the supplier, the memo and
        // the point id from the context's parameters.
        QCOMPARE(env.rowText("SELECT MoveKind, MoveDate, MoveQuantity, MoveCost, MoveMoney, SupplierName, MoveMemo, JMSID"
                             " FROM GoodsMove WHERE MoveDocID = ? AND GoodsID = 'G01'",
                             {outcome.documentId}),
                 QStringLiteral("JH|2026-12-11|3|12.35|37.05|美源批发|年底补货|%1").arg(env.context().parameters().pointId));
        // 7 × 0.15 = 1.05 to the cent.
        QCOMPARE(env.scalar("SELECT MoveMoney FROM GoodsMove WHERE MoveDocID = ? AND GoodsID = 'G03'", {outcome.documentId})
                     .toDouble(),
                 1.05);
        // The stock-in sets G01's GoodsCost to its new unit cost, while G02, which is not on the
        // document, keeps 25.5.
        QCOMPARE(env.rowText("SELECT GoodsCost FROM Goods WHERE GoodsID = 'G01'"), QStringLiteral("12.35"));
        QCOMPARE(env.rowText("SELECT GoodsCost FROM Goods WHERE GoodsID = 'G02'"), QStringLiteral("25.5"));
        QCOMPARE(env.rowText("SELECT logtype, logmemo FROM logrecord ORDER BY logid DESC"),
                 QStringLiteral("产品进货|单据号：%1").arg(outcome.documentId));
        // Use and write-off go out at the latest cost.
        const StockOutcome use = StockBook(env.context()).staffUse({"2026-12-12", QString(), "A01", QString(), linesOf("G01:2")});
        QVERIFY(use.done());
        // Use goes out as a negative quantity at G01's latest cost: −2 × 12.35 = −24.7, with the
        // employee recorded.
        QCOMPARE(env.rowText("SELECT MoveQuantity, MoveCost, MoveMoney, EmployeeID FROM GoodsMove WHERE MoveDocID = ?",
                             {use.documentId}),
                 QStringLiteral("-2|12.35|-24.7|A01"));
    }

    // A count writes one document with a row for each goods that differs, at its latest cost.
    void countWritesTheDifferences()
    {
        TestEnvironment env;
        addShop(env);
        const StockOutcome outcome = StockBook(env.context()).count({"2026-12-12", QString(), QString(), QString(),
                                                                     linesOf("G01:12,G02:4,G03:0")});
        QVERIFY(outcome.done());
        // G02 and G03 match their stock, so G01 is the only row.
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsMove WHERE MoveDocID = ?", {outcome.documentId}).toInt(), 1);
        // G01 counted at 12 against 10 gives +2, and 2 × its cost of 10.00 gives 20.0.
        QCOMPARE(env.rowText("SELECT GoodsID, MoveQuantity, MoveMoney FROM GoodsMove WHERE MoveDocID = ?", {outcome.documentId}),
                 QStringLiteral("G01|2|20.0"));
    }

    // A document is taken back once; the taking back is not taken back; a sale is not taken back
    // here; taking back a stock-in whose goods were used meanwhile is short.
    void takingBack()
    {
        TestEnvironment env;
        addShop(env);
        const StockBook book(env.context());
        // Using 9 of G01 leaves 1, so taking back JH00000001 would need its 10 and is short,
        // reported per goods with the stock left.
        const StockOutcome use = book.staffUse({"2026-12-11", QString(), "A01", QString(), linesOf("G01:9")});
        QVERIFY(use.done());
        const StockOutcome short_ = book.reverse("JH00000001", "2026-12-12", QString());
        QCOMPARE(short_.status, Status::ShortOfStock);
        QCOMPARE(short_.shortGoods, QStringList{"洗发水（库存 1）"});
        // Reversing the use gets the next LY number, adds the 9 back, keeps the employee and
        // records the original in ReversedDocID.
        const StockOutcome back = book.reverse(use.documentId, "2026-12-12", "领错了");
        QVERIFY2(back.done(), qPrintable(back.message));
        QCOMPARE(back.documentId, QStringLiteral("LY00000002"));
        QCOMPARE(env.rowText("SELECT MoveQuantity, EmployeeID, ReversedDocID FROM GoodsMove WHERE MoveDocID = ?", {back.documentId}),
                 QStringLiteral("9|A01|%1").arg(use.documentId));
        // A second reversal of the same document, and any reversal of a reversal, are refused with
        // a message that names the document.
        QCOMPARE(book.reverse(use.documentId, "2026-12-12", QString()).message,
                 QStringLiteral("单据 %1 已经冲销过了").arg(use.documentId));
        QCOMPARE(book.reverse(back.documentId, "2026-12-12", QString()).message,
                 QStringLiteral("单据 %1 是冲销单据，不能再冲销").arg(back.documentId));
        QCOMPARE(env.rowText("SELECT logtype, logmemo FROM logrecord ORDER BY logid DESC"),
                 QStringLiteral("冲销产品单据|冲销单据：%1，原单据：%2").arg(back.documentId, use.documentId));
        // A sale row of kind XS is inserted directly and reverse refuses it. The final G01 = 9 is
        // 10 − 9 + 9 − 1: the inserted sale counts toward stock and the refused reversal does not.
        QVERIFY(env.exec("INSERT INTO GoodsMove (MoveKind, MoveDocID, MoveDate, GoodsID, MoveQuantity, MoveCost, MoveMoney)"
                         " VALUES ('XS', 'ZD00000001', '2026-12-12', 'G01', -1, 10, -10)"));
        QCOMPARE(book.reverse("ZD00000001", "2026-12-12", QString()).status, Status::Refused);
        QCOMPARE(stocks(env), QStringLiteral("G01=9,G02=4,G03=0"));
    }

    // One transaction: when the log entry cannot be written, no movement stays and the cost is
    // what it was.
    void failedDocumentLeavesNothing()
    {
        TestEnvironment env;
        addShop(env);
        // footprint captures the whole database state, so the comparison afterwards covers more
        // than stock.
        const QString before = test::invariants::footprint(env.db());
        // With inserts into logrecord refused the document fails at its log entry, and the empty
        // footprint difference shows that its movements and cost change did not stay either.
        QVERIFY(env.refuseWrites("INSERT", "logrecord"));
        const StockOutcome outcome = StockBook(env.context()).stockIn({"2026-12-11", "美源批发", QString(), QString(),
                                                                       linesOf("G01:3:99")});
        QCOMPARE(outcome.status, Status::Failed);
        QVERIFY(outcome.message.contains("refused"));
        QVERIFY(env.allowWrites());
        QCOMPARE(test::invariants::footprintDifference(before, test::invariants::footprint(env.db())), QString());
    }

    // The catalogue: stock, value at the latest cost, below the reorder level, barcode lookup.
    void catalogue()
    {
        TestEnvironment env;
        addShop(env);
        // Using 6 of G01 leaves 4, which is below its reorder level and worth 4 × 10.00 = 40.00,
        // that is 4000 cents.
        QVERIFY(StockBook(env.context()).staffUse({"2026-12-11", QString(), "A01", QString(), linesOf("G01:6")}).done());
        QString error;
        // The barcode has spaces around it, so the lookup trims, and an empty barcode finds
        // nothing.
        const auto g01 = GoodsCatalog(env.db()).findByBarcode(" 6901234567892 ", &error);
        QVERIFY2(g01, qPrintable(error));
        QCOMPARE(g01->id, QStringLiteral("G01"));
        QCOMPARE(g01->stock, 4);
        QCOMPARE(g01->stockValue(), Money::fromCents(4000));
        QVERIFY(g01->belowReorder());
        QCOMPARE(g01->typeName, QStringLiteral("洗护"));
        QVERIFY(!GoodsCatalog(env.db()).findByBarcode("", &error));
        const auto g02 = GoodsCatalog(env.db()).find("G02", &error);
        QVERIFY(g02 && !g02->belowReorder());   // no reorder level
        const auto g03 = GoodsCatalog(env.db()).find("G03", &error);
        // G03 at stock 0 counts as below reorder and has zero value.
        QVERIFY(g03 && g03->belowReorder() && g03->stockValue().isZero());
        // An unknown id returns nothing with an empty error, so absence is not treated as an
        // error.
        QVERIFY(!GoodsCatalog(env.db()).find("G99", &error) && error.isEmpty());
        QVERIFY(env.exec("UPDATE Goods SET GoodsActive = 0 WHERE GoodsID = 'G02'"));
        // Once G02 is inactive, all(false) returns two goods.
        QCOMPARE(GoodsCatalog(env.db()).all(false, &error)->size(), 2);
        QCOMPARE(GoodsCatalog(env.db()).stockOf("G01", &error), std::optional<std::int64_t>(4));
    }

    // A barcode, when given, names one goods; many goods may have none.
    void barcodesAreUnique()
    {
        TestEnvironment env;
        addShop(env);
        // Reusing G01's barcode is refused by the database.
        QVERIFY(!env.exec("INSERT INTO Goods (GoodsID, GoodsName, GoodsBarcode) VALUES ('G04', 'x', '6901234567892')"));
        // Empty and NULL barcodes may repeat across goods.
        QVERIFY(env.exec("INSERT INTO Goods (GoodsID, GoodsName, GoodsBarcode) VALUES ('G05', 'y', ''), ('G06', 'z', NULL)"));
    }

    // Goods lines of a member's paid bill are his 产品消费; an open bill's are not.
    void goodsLinesAreTheMembersGoodsConsumption()
    {
        TestEnvironment env;
        // Bill ZD00000001 is paid (ConsumePayBoolean 1) and ZD00000002 is open, and each has one
        // G01 line.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, MemberCardNo, CardID, ConsumeName, ConsumeDate, ConsumeMoney,"
                         " ConsumePayBoolean) VALUES ('ZD00000001', '0001', '', '王芳', '2026-12-12', 136, 1),"
                         " ('ZD00000002', '0001', '', '王芳', '2026-12-12', 68, 0)"));
        QVERIFY(env.exec("INSERT INTO GoodsConsume (GoodsconsumeID, ConsumeID, GoodsID, GoodsName, GoodsNumber, GoodsPrice,"
                         " GoodsSailPrice, discount, Goodsmoney) VALUES"
                         " ('CP00000001', 'ZD00000001', 'G01', '洗发水', 2, 68, 68, 100, 136),"
                         " ('CP00000002', 'ZD00000002', 'G01', '洗发水', 1, 68, 68, 100, 68)"));
        // Only the paid bill's line appears, under the member's card number, with quantity, unit
        // price and amount.
        QCOMPARE(env.rowText("SELECT contype, XFID, XFNAME, XFSL, XFDJ, XFJE, XFRQ FROM vw_mb_con_brow WHERE mbcardid = '0001'"),
                 QStringLiteral("产品消费|G01|洗发水|2|68.0|136.0|2026-12-12"));
        QCOMPARE(env.scalar("SELECT count(*) FROM vw_mb_con_brow").toInt(), 1);
    }

    // A random sequence of documents: after every one the stock the catalogue shows is the sum
    // this test keeps of what it asked for, and the sum of the movements.
    void randomSequenceKeepsStockTheSumOfMovements()
    {
        TestEnvironment env;
        addShop(env);
        // expected starts from the shop's stocks and is updated by hand after each outcome.
        // std::map iterates in key order, G01, G02, G03, and the catalogue's string must match
        // that order.
        std::map<QString, std::int64_t> expected{{"G01", 10}, {"G02", 4}, {"G03", 0}};
        const QStringList ids{"G01", "G02", "G03"};
        // A fixed seed makes the 80 steps the same on every run, so a failure can be replayed.
        QRandomGenerator random(20261212);
        const StockBook book(env.context());
        QStringList written;
        const auto checkStocks = [&] {
            QString parts;
            for (const auto &[goods, stock] : expected)
                parts += QStringLiteral("%1%2=%3").arg(parts.isEmpty() ? "" : ",", goods).arg(stock);
            QCOMPARE(stocks(env), parts);
            QCOMPARE(test::invariants::goodsStock(env.db()), QStringList());
        };
        for (int step = 0; step < 80; ++step) {
            const QString id = ids.at(random.bounded(3));
            // bounded(1, 6) gives 1 to 5 and the cost 1 to 4999 cents. A count sets the stock to
            // the quantity, hence change = quantity − expected.
            const std::int64_t quantity = random.bounded(1, 6);
            const bool allow = random.bounded(2) == 1;
            StockDocument document{"2026-12-12", "美源批发", "A01", QString(),
                                   {{id, quantity, Money::fromCents(random.bounded(1, 5000))}}};
            StockOutcome outcome;
            std::int64_t change = 0;
            // Cases 0 to 3 pick a document type; 4 takes back a randomly chosen document written
            // earlier.
            switch (random.bounded(5)) {
            case 0: outcome = book.stockIn(document); change = quantity; break;
            case 1: outcome = book.staffUse(document, allow ? BelowZero::Allow : BelowZero::Refuse); change = -quantity; break;
            case 2: outcome = book.writeOff(document, allow ? BelowZero::Allow : BelowZero::Refuse); change = -quantity; break;
            case 3: outcome = book.count(document); change = quantity - expected[id]; break;
            default: {
                // With nothing written yet the step is skipped without a stock check.
                if (written.isEmpty())
                    continue;
                const QString target = written.at(random.bounded(int(written.size())));
                // The target's quantities are read before reversing, because taking back subtracts
                // each goods' net movement from expected; change stays 0 for this case.
                const std::map<QString, std::int64_t> taken = movementsOf(env, target);
                // Taking back allows below zero, so it does not come back short; refusals here
                // come from documents already taken back or from reversals themselves.
                outcome = book.reverse(target, "2026-12-12", QString(), BelowZero::Allow);
                if (outcome.status == Status::Refused) {
                    // Taken back before, or a taking back itself.
                    QVERIFY2(outcome.message.contains("冲销"), qPrintable(outcome.message));
                    continue;
                }
                for (const auto &[goods, moved] : taken)
                    expected[goods] -= moved;
                break;
            }
            }
            // Short is expected only when below zero was refused and the quantity exceeds the
            // expected stock. Nothing moved then, so change is reset.
            if (outcome.status == Status::ShortOfStock) {
                QVERIFY(!allow);
                QVERIFY(expected[id] - quantity < 0);
                change = 0;
            } else {
                QVERIFY2(outcome.done(), qPrintable(outcome.message));
                // A count that changed nothing has no number and is not added to the pool of
                // reversible documents.
                if (!outcome.documentId.isEmpty())
                    written << outcome.documentId;
            }
            expected[id] += change;
            checkStocks();
            // A failing QCOMPARE inside the lambda returns only from the lambda, so the loop
            // checks for failure itself and stops.
            if (QTest::currentTestFailed())
                return;
        }
        // At least 21 documents must have been written, so the sequence did more than get refused.
        QVERIFY(written.size() > 20);
    }
};

QTEST_MAIN(TestStockBook)
#include "tst_stockbook.moc"
