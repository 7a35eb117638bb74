/*
 * Tests the goods windows: registered captions and object names, the demo shop's menu entries,
 * record-window round trips for goods and goods types, barcode and deletion rules, stock-in and
 * staff-use documents with their confirmations, taking a document back, the goods picker alone and
 * from a document, and the stock window's count and write-off. The helpers below find widgets by
 * object name and type into them; outcomes are read from the prompter's recorded messages, answers
 * queued on it beforehand, SQL on the test database, and the shop invariant checks, which return
 * an empty list when they hold.
 */
#include "DemoMainWindow.h"
#include "GoodsTestShop.h"
#include "RecordWindowDriver.h"
#include "RecordWindowSmoke.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"

#include "GoodsWindows.h"
#include "mainwindow/WindowRegistry.h"
#include "stock/GoodsCatalog.h"
#include "ui/DataGrid.h"
#include "picker/Tfmbf_goods.h"
#include "windows/StockDocumentWindow.h"
#include "windows/Tfm_goodsstock.h"
#include "windows/Tfmjc_goods.h"
#include "windows/Tfmjc_goodstype.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTimer>
#include <QtTest>

using namespace kirn;
using namespace kirn::goods;
using kirn::test::RecordWindowDriver;
using kirn::test::TestEnvironment;
using Action = RecordWindow::Action;

namespace {

std::int64_t stockOf(TestEnvironment &env, const char *id)
{
    QString error;
    // A failed lookup gives -999, a stock no test expects, so it shows as a mismatch instead of a
    // crash; the error text is dropped.
    return GoodsCatalog(env.db()).stockOf(QString::fromLatin1(id), &error).value_or(-999);
}

bool show(QWidget &window)
{
    window.show();
    // Returns whether the window became exposed, so callers can QVERIFY it before sending any
    // input.
    return QTest::qWaitForWindowExposed(&window);
}

void click(QWidget &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
    // QVERIFY2 names the missing button and returns from this helper only, leaving the calling
    // test to fail at a later check.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void type(QWidget &window, const char *name, const QString &text)
{
    auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name));
    QVERIFY2(edit, name);
    // Selecting all first makes the typed text replace what the box held, so the same box can be
    // typed into again.
    edit->selectAll();
    test::typeKeys(edit, text);
}

// Types one line of a document and adds it.
void addLine(QWidget &window, const QString &goods, const QString &quantity)
{
    // The cost box is not touched here, so a stock-in line takes whatever edtcost holds at the
    // click, as the 110.50 total in stockInDocument shows.
    type(window, "edtgoods", goods);
    type(window, "edtquantity", quantity);
    click(window, "btnaddline");
}

DataGrid *grid(QWidget &window, const char *name)
{
    return window.findChild<DataGrid *>(QString::fromLatin1(name));
}

} // namespace

class TestGoodsWindows : public QObject
{
    Q_OBJECT

private slots:
    void registeredWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("goods") << "Tfmjc_goods" << "基础档案－产品档案";
        QTest::newRow("goods types") << "Tfmjc_goodstype" << "基础档案－产品类别";
        QTest::newRow("stock-in") << "Tfm_goodsin" << "产品进货";
        QTest::newRow("staff use") << "Tfm_goodsuse" << "产品领用";
        QTest::newRow("stock") << "Tfm_goodsstock" << "产品库存";
    }
    void registeredWithTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        TestEnvironment env;
        WindowRegistry registry;
        goods::registerWindows(registry);
        // The window is created without a parent and owned by the unique_ptr, which deletes it
        // when the row ends.
        std::unique_ptr<QWidget> window(registry.create(name, env.context(), nullptr));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->objectName(), name);
    }

    // The base-data entries and the menu 产品进销存 open their windows in the demo shop, whose
    // stock shows the goods below their reorder level.
    void menuEntriesOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("className");
        QTest::newRow("B7") << "B7" << "Tfmjc_goods";
        QTest::newRow("B8") << "B8" << "Tfmjc_goodstype";
        QTest::newRow("E1") << "E1" << "Tfm_goodsin";
        QTest::newRow("E2") << "E2" << "Tfm_goodsuse";
        QTest::newRow("E3") << "E3" << "Tfm_goodsstock";
    }
    void menuEntriesOpenTheirWindows()
    {
        QFETCH(QString, entry);
        QFETCH(QString, className);
        test::DemoMainWindow shop;
        QVERIFY(shop.ok);
        QAction *action = shop.main->entry(entry);
        QVERIFY(action);
        action->trigger();
        // The entry must open one window whose object name is its class name, with no message
        // shown on the way.
        QWidget *window = shop.onlyWindow();
        QVERIFY(window);
        QCOMPARE(window->objectName(), className);
        QVERIFY(shop.env.prompter.messages.isEmpty());
        // Only the stock and staff-use entries carry extra checks: the demo shop lists 12 goods in
        // stock with exactly one below its reorder level, and at least four staff-use documents.
        if (entry == "E3") {
            DataGrid *stock = grid(*window, "gridstock");
            int below = 0;
            for (int row = 0; row < stock->rowCountOfResult(); ++row)
                below += stock->value(row, "BelowReorder").toBool() ? 1 : 0;
            QCOMPARE(stock->rowCountOfResult(), 12);
            QCOMPARE(below, 1);
        }
        if (entry == "E2")
            QVERIFY(grid(*window, "griddocuments")->rowCountOfResult() >= 4);
    }

    void goodsTypeRoundTrip()
    {
        TestEnvironment env;
        Tfmjc_goodstype window(env.context());
        test::runRecordWindowSmoke(env, window, {"GoodsType", "GoodsTypeID", "03", {{"dbedtid", "03"}, {"dbedtname", "造型"}}});
    }

    void goodsRoundTrip()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfmjc_goods window(env.context());
        test::runRecordWindowSmoke(env, window,
                                   {"Goods", "GoodsID", "G10", {{"dbedtid", "G10"}, {"dbedtname", "发蜡"}, {"dbedtunit", "盒"},
                                                               {"dbedtbarcode", "6900000000017"}},
                                    [](RecordWindow &w) {
                                        auto *types = w.findChild<QComboBox *>("dbedttype");
                                        QVERIFY(types);
                                        // The type is chosen by part of its text; findText gives
                                        // -1 when nothing matches, which leaves the combo box with
                                        // no current item.
                                        types->setCurrentIndex(types->findText(QStringLiteral("洗护"), Qt::MatchContains));
                                    }});
    }

    // A new goods is on sale without a reorder level; prices are stored to the cent; a barcode of
    // another goods is refused with the goods that has it, an empty one stored as none.
    void newGoodsAndBarcodes()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfmjc_goods window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("dbedtid", "G20");
        driver.type("dbedtname", "发胶");
        driver.type("dbedtbarcode", "6901234567892");
        window.findChild<QDoubleSpinBox *>("dbedtprice")->setValue(58.5);
        window.findChild<QDoubleSpinBox *>("dbedtcost")->setValue(21.35);
        // The first save is refused because the barcode already belongs to G01 and no G20 row is
        // written; the same window then saves once the barcode box holds only spaces.
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList{"条码 6901234567892 已是产品 G01 洗发水 的条码"});
        QCOMPARE(env.scalar("SELECT count(*) FROM Goods WHERE GoodsID = 'G20'").toInt(), 0);
        env.prompter.clear();
        driver.type("dbedtbarcode", "  ");
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        // 58.5 and 21.35 come back unchanged, the reorder level is 0 and the goods active, and the
        // blank barcode is stored as NULL, read here as 1 for IS NULL.
        QCOMPARE(env.rowText("SELECT GoodsPrice, GoodsCost, GoodsReorder, GoodsActive, GoodsBarcode IS NULL FROM Goods"
                             " WHERE GoodsID = 'G20'"),
                 QStringLiteral("58.5|21.35|0|1|1"));
        QCOMPARE(test::invariants::wholeCents(env.db()), QStringList());
    }

    // Goods with movements stay (taken off sale instead); a type with goods stays.
    void deletionsRefused()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        {
            Tfmjc_goods window(env.context());
            RecordWindowDriver driver(window);
            QVERIFY(driver.open());
            // The window opens on G01; its delete is refused and all three goods of the test shop
            // stay.
            QCOMPARE(driver.text("dbedtid"), QStringLiteral("G01"));
            driver.run(Action::Delete);
            QCOMPARE(env.prompter.lastText(), QStringLiteral("这个产品已有进货、领用或销售记录，不能删除，请把它设为停售"));
            QCOMPARE(env.scalar("SELECT count(*) FROM Goods").toInt(), 3);
        }
        {
            Tfmjc_goodstype window(env.context());
            RecordWindowDriver driver(window);
            QVERIFY(driver.open());
            // The first goods type opened still has goods, so its delete is refused and both types
            // stay.
            driver.run(Action::Delete);
            QCOMPARE(env.prompter.lastText(), QStringLiteral("还有产品属于这个类别，不能删除"));
            QCOMPARE(env.scalar("SELECT count(*) FROM GoodsType").toInt(), 2);
        }
    }

    // A stock-in typed line by line: goods by code or barcode (the same goods again adds to its
    // line), unknown goods told and left out; saved as one document that updates the cost.
    void stockInDocument()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfm_goodsin window(env.context());
        QVERIFY(show(window));
        // The test shop starts with one stock-in document, JH00000001, so the save below is
        // numbered JH00000002.
        QCOMPARE(grid(window, "griddocuments")->rowCountOfResult(), 1);
        type(window, "edtsupplier", "美源批发");
        window.findChild<QDoubleSpinBox *>("edtcost")->setValue(12.5);
        addLine(window, "G01", "3");
        // 6901234567892 is G01's barcode, so these 2 join G01's line: 5 at 12.5 makes 62.5, and 6
        // of G03 at 8 adds 48, giving two lines and the 110.50 total below.
        addLine(window, "6901234567892", "2");
        addLine(window, "X9", "1");
        // An unknown code is told through the prompter and adds no line.
        QCOMPARE(env.prompter.texts(), QStringList{"没有这个产品：X9"});
        window.findChild<QDoubleSpinBox *>("edtcost")->setValue(8);
        addLine(window, "G03", "6");
        QCOMPARE(grid(window, "gridlines")->rowCountOfResult(), 2);
        QCOMPARE(window.findChild<QLabel *>("lbtotal")->text(), QStringLiteral("共 2 种，金额 ￥110.50"));
        env.prompter.clear();
        click(window, "btnsave");
        QCOMPARE(env.prompter.texts(), QStringList{"单据已保存，单据号：JH00000002"});
        // G01 goes from the 10 it held to 15, and its cost becomes this document's 12.5.
        QCOMPARE(stockOf(env, "G01"), 15);
        QCOMPARE(stockOf(env, "G03"), 6);
        QCOMPARE(env.rowText("SELECT GoodsCost FROM Goods WHERE GoodsID = 'G01'"), QStringLiteral("12.5"));
        // A saved document clears its lines and joins the document list.
        QCOMPARE(grid(window, "gridlines")->rowCountOfResult(), 0);
        QCOMPARE(grid(window, "griddocuments")->rowCountOfResult(), 2);
        QCOMPARE(test::invariants::goodsStock(env.db()), QStringList());
    }

    // The goods picker lists the goods on sale that the typed text names; Enter takes the goods of
    // a typed code or barcode, or the only one listed, and otherwise leaves the choice to the list.
    void goodsPicker_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("picked");
        // With two goods listed and no code typed, Enter picks nothing; with "发", G01 and G03 both
        // match by name but G03 is off sale, so the only one listed is taken.
        QTest::newRow("nothing typed: everything on sale") << "" << QStringList{"G01", "G02"} << "";
        QTest::newRow("a code") << "G02" << QStringList{"G02"} << "G02";
        QTest::newRow("a scanned barcode") << "6901234567892" << QStringList{"G01"} << "G01";
        QTest::newRow("part of a name, one of them on sale") << "发" << QStringList{"G01"} << "G01";
        QTest::newRow("part of a name, any case") << "SHAMPOO" << QStringList{"G02"} << "G02";
        QTest::newRow("a wildcard is a character") << "%" << QStringList{} << "";
        QTest::newRow("a goods off sale") << "护发" << QStringList{} << "";
    }
    void goodsPicker()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(QString, picked);
        TestEnvironment env;
        test::addGoodsShop(env);
        // G03 is taken off sale and G02 renamed with a Latin word, so the rows can check that
        // off-sale goods are not listed and that name matching ignores case.
        QVERIFY(env.exec("UPDATE Goods SET GoodsActive = 0 WHERE GoodsID = 'G03'"));
        QVERIFY(env.exec("UPDATE Goods SET GoodsName = 'Shampoo 染膏' WHERE GoodsID = 'G02'"));
        Tfmbf_goods picker(env.context(), typed);
        QVERIFY(show(picker));
        QStringList ids;
        for (const GoodsRecord &g : picker.listed())
            ids << g.id;
        QCOMPARE(ids, listed);
        QTest::keyClick(picker.findChild<QLineEdit *>("edtfind"), Qt::Key_Return);
        QCOMPARE(picker.picked() ? picker.picked()->id : QString(), picked);
        // The dialog is accepted exactly when Enter picked a goods, and rejected otherwise.
        QCOMPARE(picker.result() == QDialog::Accepted, !picked.isEmpty());
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // F4 in a document's goods box opens the picker; its pick fills the box.
    void pickerFromTheDocument()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfm_goodsin window(env.context());
        QVERIFY(show(window));
        auto *goods = window.findChild<QLineEdit *>("edtgoods");
        goods->setFocus();
        test::typeKeys(goods, QStringLiteral("洗发"));
        QString shown;
        // F4 opens the picker modally, so keyClick blocks until it closes; this 20 ms timer polls
        // until the picker is the active modal widget, stops itself, records the find text it
        // opened with and presses Enter there.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<Tfmbf_goods *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            shown = dialog->findChild<QLineEdit *>("edtfind")->text();
            QTest::keyClick(dialog->findChild<QLineEdit *>("edtfind"), Qt::Key_Return);
        });
        answer.start();
        QTest::keyClick(goods, Qt::Key_F4);
        QCOMPARE(shown, QStringLiteral("洗发"));
        // The picker opened with the typed text, which lists only G01, so Enter picked it and its
        // code replaced the typed text.
        QCOMPARE(goods->text(), QStringLiteral("G01"));
    }

    // A stock-in without a supplier is refused and keeps its lines.
    void stockInNeedsASupplier()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfm_goodsin window(env.context());
        QVERIFY(show(window));
        addLine(window, "G01", "3");
        click(window, "btnsave");
        QCOMPARE(env.prompter.texts(), QStringList{"请输入供货商"});
        QCOMPARE(grid(window, "gridlines")->rowCountOfResult(), 1);
        // G01 stays at the 10 the test shop gives it.
        QCOMPARE(stockOf(env, "G01"), 10);
    }

    // Use beyond the stock asks first, No being the default; stock goes below zero only on Yes.
    void useBeyondTheStockAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<qint64>("stock");
        QTest::newRow("no") << false << qint64(4);
        QTest::newRow("yes") << true << qint64(-1);
    }
    void useBeyondTheStockAsks()
    {
        QFETCH(bool, yes);
        QFETCH(qint64, stock);
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfm_goodsuse window(env.context());
        QVERIFY(show(window));
        type(window, "edtemployee", "A01");
        addLine(window, "G02", "5");
        env.prompter.clear();
        // The answer is queued before the click; G02 holds 4, so using 5 asks, and No leaves it at
        // 4 while Yes takes it to -1.
        env.prompter.queue(yes ? PromptAnswer::Yes : PromptAnswer::No);
        click(window, "btnsave");
        QCOMPARE(env.prompter.messages.first().text, QStringLiteral("库存不足：染膏（库存 4）\n仍然出库吗？"));
        QCOMPARE(env.prompter.messages.first().defaultAnswer, PromptAnswer::No);
        QCOMPARE(stockOf(env, "G02"), stock);
        QCOMPARE(grid(window, "gridlines")->rowCountOfResult(), yes ? 0 : 1);
        // The staff-use move stores the employee, the quantity as -5 and the money as -127.5, that
        // is 5 × 25.5 with the sign of the quantity.
        if (yes)
            QCOMPARE(env.rowText("SELECT EmployeeID, MoveQuantity, MoveMoney FROM GoodsMove WHERE MoveKind = 'LY'"),
                     QStringLiteral("A01|-5|-127.5"));
    }

    // A document chosen below is taken back by a document of its own; a second time is refused.
    void takingBackADocument()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfm_goodsin window(env.context());
        QVERIFY(show(window));
        DataGrid *documents = grid(window, "griddocuments");
        documents->setCurrentRow(0);
        click(window, "btnreverse");
        // Reversing asks first and then gives the new number; G01 and G02 both end at 0, so their
        // 10 and 4 came wholly from JH00000001.
        QCOMPARE(env.prompter.texts(), (QStringList{"确定冲销单据 JH00000001 吗？", "单据已冲销，冲销单据号：JH00000002"}));
        QCOMPARE(stockOf(env, "G01"), 0);
        QCOMPARE(stockOf(env, "G02"), 0);
        env.prompter.clear();
        QCOMPARE(documents->rowCountOfResult(), 2);
        // The original is found by its docid, since the order of the two listed rows is not
        // assumed.
        for (int row = 0; row < 2; ++row)
            if (documents->value(row, "docid").toString() == "JH00000001")
                documents->setCurrentRow(row);
        click(window, "btnreverse");
        QCOMPARE(env.prompter.lastText(), QStringLiteral("单据 JH00000001 已经冲销过了"));
        // The refused second reversal writes no moves: only the two documents have GoodsMove rows.
        QCOMPARE(env.scalar("SELECT count(DISTINCT MoveDocID) FROM GoodsMove").toInt(), 2);
    }

    // Writing off goods that are not in stock asks a second time, No being the default.
    void writeOffBeyondTheStockAsks()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfm_goodsstock window(env.context());
        QVERIFY(show(window));
        // Row 2 is G03, which holds nothing; the first queued Yes confirms the write-off and the
        // No declines the shortfall question, so no BS move is written.
        grid(window, "gridstock")->setCurrentRow(2);
        type(window, "edtquantity", "1");
        env.prompter.queue(PromptAnswer::Yes);
        env.prompter.queue(PromptAnswer::No);
        click(window, "btnwriteoff");
        QCOMPARE(env.prompter.texts(), (QStringList{"确定报损 护发素 1瓶 吗？", "库存不足：护发素（库存 0）\n仍然报损吗？"}));
        QCOMPARE(env.prompter.messages.last().defaultAnswer, PromptAnswer::No);
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsMove WHERE MoveKind = 'BS'").toInt(), 0);
        env.prompter.clear();
        // With nothing queued, this second click gets through both questions and saves under the
        // first write-off number, leaving G03 at -1.
        click(window, "btnwriteoff");
        QCOMPARE(env.prompter.lastText(), QStringLiteral("报损已保存，报损单号：BS00000001"));
        QCOMPARE(stockOf(env, "G03"), -1);
    }

    // The stock list: stock, value, below-reorder rows; a count of the typed quantities and a
    // write-off of the selected goods.
    void stockCountAndWriteOff()
    {
        TestEnvironment env;
        test::addGoodsShop(env);
        Tfm_goodsstock window(env.context());
        QVERIFY(show(window));
        DataGrid *stock = grid(window, "gridstock");
        QCOMPARE(stock->rowCountOfResult(), 3);
        // Row 0's stock value is ￥100.00, and the footer sums the whole column to ￥202.00.
        QCOMPARE(stock->displayText(0, stock->columnOf("StockValue")), QStringLiteral("￥100.00"));
        QCOMPARE(stock->value(0, "BelowReorder").toBool(), false);
        QCOMPARE(stock->value(2, "BelowReorder").toBool(), true); // G03: nothing, level 2
        QCOMPARE(stock->footerText(stock->columnOf("StockValue")), QStringLiteral("￥202.00"));

        click(window, "btncount");
        // Counting with nothing typed in the Counted column only shows a hint.
        QCOMPARE(env.prompter.lastText(), QStringLiteral("请在『盘点数』一栏输入清点的数量"));
        QAbstractItemModel *shown = stock->model();
        // Row 1 is counted at 4, which is G02's stock already, so only G01 changes and a single PD
        // move is written below.
        QVERIFY(shown->setData(shown->index(0, stock->columnOf("Counted")), QStringLiteral("7"), Qt::EditRole));
        QVERIFY(shown->setData(shown->index(1, stock->columnOf("Counted")), QStringLiteral("4"), Qt::EditRole));
        // Reading the stock again (刷新, or coming back to the window) keeps what was typed.
        click(window, "btnrefresh");
        QCOMPARE(stock->value(0, "Counted").toString(), QStringLiteral("7"));
        env.prompter.clear();
        click(window, "btncount");
        QCOMPARE(env.prompter.texts(), QStringList{"盘点已保存，盘点单号：PD00000001"});
        // Saving the count empties the typed column and reads the stock again, so row 0 now shows
        // 7.
        QVERIFY(stock->value(0, "Counted").toString().isEmpty());
        QCOMPARE(stockOf(env, "G01"), 7);
        QCOMPARE(env.scalar("SELECT count(*) FROM GoodsMove WHERE MoveKind = 'PD'").toInt(), 1);
        QCOMPARE(stock->value(0, "Stock").toLongLong(), 7);

        env.prompter.clear();
        stock->setCurrentRow(1);
        click(window, "btnwriteoff");
        // A write-off with no quantity asks for one and writes nothing.
        QCOMPARE(env.prompter.texts(), QStringList{"请输入报损数量"});
        env.prompter.clear();
        type(window, "edtquantity", "1");
        type(window, "edtmemo", "摔碎");
        click(window, "btnwriteoff");
        QCOMPARE(env.prompter.texts(), (QStringList{"确定报损 染膏 1支 吗？", "报损已保存，报损单号：BS00000001"}));
        // G02 goes from 4 to 3, and the move carries -1 with the typed memo.
        QCOMPARE(stockOf(env, "G02"), 3);
        QCOMPARE(env.rowText("SELECT MoveQuantity, MoveMemo FROM GoodsMove WHERE MoveKind = 'BS'"), QStringLiteral("-1|摔碎"));
        QCOMPARE(test::invariants::goodsStock(env.db()), QStringList());
    }
};

QTEST_MAIN(TestGoodsWindows)
#include "tst_goodswindows.moc"
