/*
 * Tests the goods stock reports: the stock flow, the stock-in, use and sale lists, the purchases
 * figure in the business statistics, and the windows that show them. Each test builds a fresh
 * TestEnvironment. Most then call addDecember, which fills in a month of movements through
 * StockBook, plus a hand-written paid sale. Report rows are compared as pipe-joined strings, with
 * money columns in cents. Passing shop "02" checks that another shop of the chain sees none of
 * shop 01's movements.
 */
#include "GoodsTestShop.h"
#include "ReportTestSupport.h"
#include "ShopInvariants.h"

#include "queries/GoodsQueries.h"
#include "stock/GoodsCatalog.h"
#include "stock/StockBook.h"
#include "queries/BusinessStatistics.h"
#include "windows/GoodsReportWindows.h"
#include "windows/Tfm_count.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kirn;
using namespace kirn::reports;
using kirn::goods::StockBook;
using kirn::goods::StockDocument;
using kirn::test::TestEnvironment;
using kirn::test::statementRows;

namespace {

// The goods shop's December: JH00000001 (12-01: 10 G01 at 10.00, 4 G02 at 25.50), then
// 12-05 stock-in of 5 G01 at 11.00, 12-06 use of 2 G01 by A01, 12-07 one G01 sold on the paid
// bill ZD00000001 of 王芳 (and one on an open bill, which has not left the shelf), 12-08
// write-off of 1 G02, 12-09 count of G01 at 11 (one missing), 12-15 stock-in of 3 G01 at 11.00.
// Use goes out at the latest purchase cost of its day, 11.00.
void addDecember(TestEnvironment &env)
{
    // addGoodsShop already books JH00000001 on 12-01, so the stock-ins below are numbered from
    // JH00000002.
    test::addGoodsShop(env);
    const StockBook book(env.context());
    // Builds a one-line document. Cost is given only for stock-ins; use, write-off and count pass
    // 0 and take their cost from the book.
    const auto lines = [](const char *id, int quantity, int cents) {
        return QList<goods::StockLine>{{QString::fromLatin1(id), quantity, Money::fromCents(cents)}};
    };
    QVERIFY(book.stockIn(StockDocument{"2026-12-05", "美源批发", QString(), QString(), lines("G01", 5, 1100)}).done());
    QVERIFY(book.staffUse(StockDocument{"2026-12-06", QString(), "A01", "烫染用", lines("G01", 2, 0)}).done());
    // ZD00000002 is left unpaid (ConsumePayBoolean 0). It never gets a GoodsMove, which is why
    // only one G01 leaves the shelf.
    QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, MemberCardNo, CardID, ConsumeName, ConsumeDate, ConsumeMoney,"
                     " ConsumeGoodsMoney, PayTypeName, ConsumePayBoolean, JMSID) VALUES"
                     " ('ZD00000001', NULL, NULL, '王芳', '2026-12-07', 61.2, 61.2, '现金', 1, '01'),"
                     " ('ZD00000002', NULL, NULL, '散客', '2026-12-07', 68, 68, NULL, 0, '01')"));
    QVERIFY(env.exec("INSERT INTO GoodsConsume (GoodsconsumeID, ConsumeID, GoodsID, GoodsName, GoodsNumber, GoodsPrice,"
                     " GoodsSailPrice, discount, Goodsmoney, EmployeeID, JMSID) VALUES"
                     " ('CP00000001', 'ZD00000001', 'G01', '洗发水', 1, 68, 61.2, 90, 61.2, 'A01', '01'),"
                     " ('CP00000002', 'ZD00000002', 'G01', '洗发水', 1, 68, 68, 100, 68, NULL, '01')"));
    // The paid sale's move is written by hand with a negative quantity at the 11.00 cost of its
    // day. The flow and the statistics must then find this move by its GoodsconsumeID.
    QVERIFY(env.exec("INSERT INTO GoodsMove (MoveKind, MoveDocID, MoveDate, GoodsID, MoveQuantity, MoveCost, MoveMoney,"
                     " GoodsconsumeID, JMSID) VALUES ('XS', 'ZD00000001', '2026-12-07', 'G01', -1, 11, -11, 'CP00000001', '01')"));
    QVERIFY(book.writeOff(StockDocument{"2026-12-08", QString(), QString(), "过期", lines("G02", 1, 0)}).done());
    // For a count, 11 is the stock found, not a change. Stock before the count is 10 + 5 - 2 - 1 =
    // 12, so the count moves -1.
    QVERIFY(book.count(StockDocument{"2026-12-09", QString(), QString(), QString(), lines("G01", 11, 0)}).done());
    QVERIFY(book.stockIn(StockDocument{"2026-12-15", "美源批发", QString(), QString(), lines("G01", 3, 1100)}).done());
    // An empty list means the stock tables still agree after every document.
    QCOMPARE(test::invariants::goodsStock(env.db()), QStringList());
}

// Column order for statementRows in the flow tests. The money column named beside it comes back in
// cents, e.g. 11 x 11.00 gives 12100.
const QStringList FlowFields{"goodsid", "opening", "stockin", "used", "sold", "counted", "writtenoff", "closing", "closingvalue"};

} // namespace

class TestGoodsReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    void flowOfDecember()
    {
        TestEnvironment env;
        addDecember(env);
        // For G01 over 12-02..12-10: opening 10 from JH00000001, in 5, used 2, sold 1, counted -1,
        // closing 11 worth 12100. G02 loses its one written-off unit: 3 x 25.50 = 7650. G03 never
        // moved but still has a row.
        QCOMPARE(statementRows(env, goodsFlow(DateRange{"2026-12-02", "2026-12-10"}), FlowFields, {"closingvalue"}),
                 (QStringList{"G01|10|5|2|1|-1|0|11|12100", "G02|4|0|0|0|0|1|3|7650", "G03|0|0|0|0|0|0|0|0"}));
        // Another shop of the chain moved nothing.
        QCOMPARE(statementRows(env, goodsFlow(DateRange{"2026-12-02", "2026-12-10"}, "02"), FlowFields, {"closingvalue"}),
                 (QStringList{"G01|0|0|0|0|0|0|0|0", "G02|0|0|0|0|0|0|0|0", "G03|0|0|0|0|0|0|0|0"}));
    }

    // Whatever the range: opening + in - used - sold + counted - written off = closing, the
    // closing stock is the sum of the movements up to the range's end, and the opening stock
    // that of the movements before its start.
    void openingPlusMovementsIsClosing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("before everything") << "2026-11-01" << "2026-11-30";
        QTest::newRow("the first day") << "2026-12-01" << "2026-12-01";
        QTest::newRow("from the first day") << "2026-12-01" << "2026-12-31";
        QTest::newRow("the sale's day") << "2026-12-07" << "2026-12-07";
        QTest::newRow("count to the end") << "2026-12-09" << "2026-12-20";
        QTest::newRow("after everything") << "2027-01-01" << "2027-01-31";
    }
    // Checks the identity on the raw query for every row. It also checks closing and opening
    // against GoodsMove sums taken at the range's end and before its start. This holds even for
    // ranges with no movement at all.
    void openingPlusMovementsIsClosing()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        TestEnvironment env;
        addDecember(env);
        QSqlQuery q(env.db());
        const ReportQuery flow = goodsFlow(DateRange{from, to});
        QVERIFY(db::execBound(q, flow.sql, flow.values));
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QString id = q.value("goodsid").toString();
            const qlonglong closing = q.value("closing").toLongLong();
            QCOMPARE(q.value("opening").toLongLong() + q.value("stockin").toLongLong() - q.value("used").toLongLong()
                         - q.value("sold").toLongLong() + q.value("counted").toLongLong() - q.value("writtenoff").toLongLong(),
                     closing);
            QCOMPARE(closing, env.scalar("SELECT IFNULL(sum(MoveQuantity), 0) FROM GoodsMove WHERE GoodsID = ? AND MoveDate <= ?",
                                         {id, to}).toLongLong());
            QCOMPARE(q.value("opening").toLongLong(),
                     env.scalar("SELECT IFNULL(sum(MoveQuantity), 0) FROM GoodsMove WHERE GoodsID = ? AND MoveDate < ?",
                                {id, from}).toLongLong());
        }
        // All three goods are listed whatever the range, including the ranges before and after
        // every movement.
        QCOMPARE(rows, 3);
    }

    void detailLists()
    {
        TestEnvironment env;
        addDecember(env);
        const DateRange december{"2026-12-01", "2026-12-31"};
        QCOMPARE(statementRows(env, goodsStockIns(december), {"docid", "movedate", "supplier", "goodsid", "quantity", "unitcost", "amount"},
                               {"unitcost", "amount"}),
                 (QStringList{"JH00000001|2026-12-01|美源批发|G01|10|1000|10000", "JH00000001|2026-12-01|美源批发|G02|4|2550|10200",
                              "JH00000002|2026-12-05|美源批发|G01|5|1100|5500", "JH00000003|2026-12-15|美源批发|G01|3|1100|3300"}));
        // The use is valued at 2 x 11.00 = 2200, the latest purchase cost on 12-06, set by the
        // 12-05 stock-in.
        QCOMPARE(statementRows(env, goodsUses(december), {"docid", "movedate", "employeename", "goodsid", "quantity", "amount", "memo"},
                               {"amount"}),
                 QStringList{"LY00000001|2026-12-06|阿杰|G01|2|2200|烫染用"});
        // Only the paid bill's line is a sale.
        QCOMPARE(statementRows(env, goodsSales(december), {"consumedate", "consumeid", "consumename", "goodsid", "quantity", "price",
                                                           "sailprice", "amount", "employeename", "paytype"},
                               {"price", "sailprice", "amount"}),
                 QStringList{"2026-12-07|ZD00000001|王芳|G01|1|6800|6120|6120|阿杰|现金"});
        // Shop 02 booked no stock-in, so its list is empty.
        QCOMPARE(statementRows(env, goodsStockIns(DateRange{"2026-12-02", "2026-12-10"}, "02"), {"docid"}), QStringList());
    }

    // 产品进货金额 is the stock-in documents dated in the range (of the shop); it is what went out
    // (支出合计), and the profit is the turnover less it.
    void purchasesInTheStatistics_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("purchases");
        QTest::addColumn<QString>("profit");
        // Purchases: 12-01 is 10 x 10.00 + 4 x 25.50 = 202.00. 12-02..12-10 is 5 x 11.00 = 55.00,
        // against the paid 61.20: profit 6.20. The month adds 3 x 11.00, so 290.00 and 61.20 -
        // 290.00 = -228.80.
        QTest::newRow("the first document") << "2026-12-01" << "2026-12-01" << "" << "￥202.00" << "-￥202.00";
        QTest::newRow("a sale and a document") << "2026-12-02" << "2026-12-10" << "" << "￥55.00" << "￥6.20";
        QTest::newRow("the whole month") << "2026-12-01" << "2026-12-31" << "" << "￥290.00" << "-￥228.80";
        QTest::newRow("another shop") << "2026-12-01" << "2026-12-31" << "02" << "￥0.00" << "￥0.00";
    }
    void purchasesInTheStatistics()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, shop);
        QFETCH(QString, purchases);
        QFETCH(QString, profit);
        TestEnvironment env;
        addDecember(env);
        QString error;
        // compute gives an empty result on failure and fills error, so the message is shown before
        // anything is dereferenced.
        const auto figures = BusinessStatistics(env.db(), shop).compute(DateRange{from, to}, &error);
        QVERIFY2(figures, qPrintable(error));
        QCOMPARE(figures->goodsPurchases.toDisplayText(), purchases);
        QCOMPARE(figures->expenditure.toDisplayText(), purchases);
        QCOMPARE(figures->profit().toDisplayText(), profit);
        // The window has no shop choice here, so it is checked only for the chain-wide rows.
        if (!shop.isEmpty())
            return;
        Tfm_count window(env.context());
        window.show();
        window.startEdit()->setDate(QDate::fromString(from, Qt::ISODate));
        window.endEdit()->setDate(QDate::fromString(to, Qt::ISODate));
        // Clicking bntcount computes the figures into the goodsin and outall labels, which must
        // match the statistics above.
        QTest::mouseClick(window.findChild<QPushButton *>("bntcount"), Qt::LeftButton);
        QCOMPARE(window.findChild<QLabel *>("goodsin")->text(), purchases);
        QCOMPARE(window.findChild<QLabel *>("outall")->text(), purchases);
    }

    // A shop that only moved goods is on the shop list of the goods reports, which then show its
    // movements alone.
    void shopWithGoodsOnlyIsListed()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        // PointID is changed and the parameters reloaded before the StockBook is built, so the
        // 12-12 stock-in is booked for shop 02.
        QVERIFY(env.exec("UPDATE MyParameter SET PointID = '02'"));
        env.context().reloadParameters();
        QVERIFY(StockBook(env.context()).stockIn(StockDocument{"2026-12-12", "湖滨批发", QString(), QString(),
                                                               {{"G02", 6, Money::fromCents(2400)}}}).done());
        Tfm_goodsinbrow window(env.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShopFilter *shops = window.shopFilter();
        QVERIFY(shops && shops->isVisible());
        auto *list = shops->findChild<QComboBox *>();
        QVERIFY(list);
        // Shop 02 holds no bills, only this movement, yet it must still be offered in the list.
        QCOMPARE(list->count(), 3);
        list->setCurrentIndex(list->findData(QStringLiteral("02")));
        window.startEdit()->setDate(QDate(2026, 12, 1));
        window.endEdit()->setDate(QDate(2026, 12, 12));
        QTest::mouseClick(window.findChild<QPushButton *>("bntquery"), Qt::LeftButton);
        // The range also covers the 12-01 JH00000001 of the other shop. A single row shows that
        // choosing "02" keeps shop 02's document alone.
        QCOMPARE(window.grid()->rowCountOfResult(), 1);
        QCOMPARE(window.grid()->value(0, "supplier").toString(), QStringLiteral("湖滨批发"));
    }

    // The window runs the flow of the range it is given, with its footer sums; print and export
    // wait for a query.
    void flowWindow()
    {
        TestEnvironment env;
        addDecember(env);
        Tfm_goodsflow window(env.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Export before any query only prompts. The test environment's prompter records that text
        // instead of opening a dialog.
        QTest::mouseClick(window.findChild<QPushButton *>("bntexcel"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList{"尚未进行查询"});
        window.startEdit()->setDate(QDate(2026, 12, 2));
        window.endEdit()->setDate(QDate(2026, 12, 10));
        QTest::mouseClick(window.findChild<QPushButton *>("bntquery"), Qt::LeftButton);
        DataGrid *grid = window.grid();
        QCOMPARE(grid->rowCountOfResult(), 3);
        // Footers over 12-02..12-10: opening 10 + 4 + 0 = 14 and closing 11 + 3 + 0 = 14. The
        // value is 121.00 + 76.50 = 197.50.
        QCOMPARE(grid->footerText(grid->columnOf("opening")), QStringLiteral("14"));
        QCOMPARE(grid->footerText(grid->columnOf("closing")), QStringLiteral("14"));
        QCOMPARE(grid->footerText(grid->columnOf("closingvalue")), QStringLiteral("￥197.50"));
        // The print header carries the range queried.
        QCOMPARE(window.printSettings().linesBeforeGrid, QStringList{"查询日期从:2026-12-02到：2026-12-10"});
    }
};

QTEST_MAIN(TestGoodsReports)
#include "tst_goodsreports.moc"
