/*
 * Tests the export of a DataGrid's rows to an Excel workbook: how a field name picks a cell class,
 * how a title becomes a sheet name, and what the written file holds. Each test puts rows into a
 * table in the test database, fills a DataGrid with showQuery, queues the save-dialog answer in
 * env.desktop.choices, calls ExportGridToExcel and reads the result back with Workbook. The
 * environment's prompter and desktop record the messages shown, the paths offered and the files
 * opened. So each test checks both the workbook's cells and what the operator was told.
 */
#include "ExactMoney.h"
#include "GridFixture.h"
#include "TestEnvironment.h"
#include "Workbook.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;
using kirn::test::Workbook;

// QTest::addColumn and QFETCH need ExportFieldClass registered as a metatype before it can be a
// data column.
Q_DECLARE_METATYPE(kirn::ExportFieldClass)

namespace {

// The first title gives the sheet name and the file name offered in the dialog; the second fills
// row 2 when two titles are used.
const QStringList TwoTitles{QStringLiteral("营业额明细表"), QStringLiteral("查询日期 从：2026-12-01 到: 2026-12-12")};

// Field names are chosen to hit each class: ID and memo are text (so '001' and '007' keep their
// zeros), MCNAME is plain, JE money, ZKL percentage, SL plain. The second row's empty memo checks
// that an empty text leaves no cell. It returns false if either statement fails.
bool createExportRows(TestEnvironment &env)
{
    return env.exec("CREATE TABLE ExportRows (ID TEXT, MCNAME TEXT, JE REAL, ZKL REAL, SL INTEGER, memo TEXT, secret TEXT)")
        && env.exec("INSERT INTO ExportRows VALUES ('001', '剪发', 38, 85, 2, '007', 'x'), "
                    "('002', '烫发', 26.6, 100, 1, '', 'y')");
}

// The hidden secret column sits second, so the export must close the gap it leaves. The pipe in
// "服务|编号" must reach the header unchanged.
QList<GridColumn> exportColumns()
{
    return {
        GridColumn("ID", "服务|编号"),
        GridColumn("secret", "内部").hidden(),
        GridColumn("MCNAME", "名称"),
        GridColumn("JE", "金额").withFormat("￥#,##0.00"),
        GridColumn("ZKL", "折扣率"),
        GridColumn("SL", "数量"),
        GridColumn("memo", "备注"),
    };
}

// The file the operator picks in the save dialog of the next export.
QString chooseExportFile(TestEnvironment &env, const QString &name)
{
    // The exports folder is not created here; unusableSheetNameFails relies on it still being
    // absent when the export is refused.
    const QString path = env.home() + QStringLiteral("/exports/") + name;
    // The fake dialog answers from this list in order, so two choices queued before two exports
    // give each export its own file.
    env.desktop.choices << path;
    return path;
}

// Accepts a custom format containing '%' or built-in formats 9 and 10, the spreadsheet's standard
// percentage formats, which Workbook reports as "builtin:N".
bool isPercentFormat(const QString &format)
{
    return format.contains(QLatin1Char('%')) || format == QLatin1String("builtin:9") || format == QLatin1String("builtin:10");
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT

private slots:
    // Only upper-case names are classed; lower case falls to Text. MC works as a prefix (MC,
    // MCNAME), while ZKL and JEL match only whole: ZKL2 is Text.
    void fieldClasses_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<ExportFieldClass>("expected");
        QTest::newRow("SL") << "SL" << ExportFieldClass::Plain;
        QTest::newRow("QMSL") << "QMSL" << ExportFieldClass::Plain;
        QTest::newRow("ZK") << "ZK" << ExportFieldClass::Plain;
        QTest::newRow("MC prefix") << "MCNAME" << ExportFieldClass::Plain;
        QTest::newRow("MC alone") << "MC" << ExportFieldClass::Plain;
        QTest::newRow("JE") << "JE" << ExportFieldClass::Money;
        QTest::newRow("DJ_S") << "DJ_S" << ExportFieldClass::Money;
        QTest::newRow("CKJ") << "CKJ" << ExportFieldClass::Money;
        QTest::newRow("ZKL") << "ZKL" << ExportFieldClass::Percentage;
        QTest::newRow("JEL") << "JEL" << ExportFieldClass::Percentage;
        QTest::newRow("lower case is text") << "je" << ExportFieldClass::Text;
        QTest::newRow("mc lower is text") << "mcname" << ExportFieldClass::Text;
        QTest::newRow("ZKL2 is text") << "ZKL2" << ExportFieldClass::Text;
        QTest::newRow("other") << "conmoney" << ExportFieldClass::Text;
    }
    void fieldClasses()
    {
        QFETCH(QString, field);
        QFETCH(ExportFieldClass, expected);
        QCOMPARE(exportFieldClass(field), expected);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // empty: no usable name
        QTest::newRow("plain") << "营业额明细表" << "营业额明细表";
        QTest::newRow("forbidden characters") << "a[b]:c*d?e/f\\g" << "a_b__c_d_e_f_g";
        QTest::newRow("apostrophes at the ends") << "'报表'" << "报表";
        QTest::newRow("too long") << QString(40, QChar(0x8868)) << QString(31, QChar(0x8868));
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("only apostrophes") << "''" << "";
        QTest::newRow("reserved") << "History" << "";
    }
    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        // value_or turns "no name" into an empty string, which is what the empty expected values
        // stand for.
        const std::optional<QString> name = exportSheetName(title);
        QCOMPARE(name.value_or(QString()), expected);
    }

    void exportWritesTitlesHeaderAndClassedCells()
    {
        TestEnvironment env;
        QVERIFY(createExportRows(env));
        DataGrid grid;
        grid.setColumns(exportColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM ExportRows ORDER BY ID"));

        const QString chosen = chooseExportFile(env, QStringLiteral("十二月.xlsx"));
        // The count of 2 says how many of the titles to write above the header; the result is the
        // saved path, or nothing when the export did not happen.
        const std::optional<QString> saved = ExportGridToExcel(env.context(), TwoTitles, 2, grid);
        QVERIFY(saved);
        // The dialog offered the title as the name in the documents folder; the operator chose
        // another file and is told where the workbook went.
        QCOMPARE(env.desktop.suggestedPaths,
                 QStringList{QDir(env.desktop.documentsFolder()).filePath(QStringLiteral("营业额明细表.xlsx"))});
        // The operator typed another name, and the returned path is that choice, not the offered
        // one.
        QCOMPARE(*saved, chosen);
        // The message shows the path with the platform's native separators.
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("已导出到 ") + QDir::toNativeSeparators(chosen)});
        QCOMPARE(env.prompter.messages.first().kind, PromptKind::Information);
        QCOMPARE(env.desktop.opened, QStringList{*saved});
        // The workbook is written under a ".part" name first; none may remain after success.
        QVERIFY(!QFileInfo::exists(chosen + QStringLiteral(".part")));

        const Workbook book(*saved);
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("营业额明细表")});
        QCOMPARE(book.text("A1"), TwoTitles.at(0));
        QCOMPARE(book.text("A2"), TwoTitles.at(1));
        // Header on row 3; the hidden column leaves no gap.
        QCOMPARE(book.columnsOfRow(3), (QStringList{"A", "B", "C", "D", "E", "F"}));
        QCOMPARE(book.text("A3"), QStringLiteral("服务|编号"));
        QCOMPARE(book.text("B3"), QStringLiteral("名称"));
        QCOMPARE(book.text("F3"), QStringLiteral("备注"));
        // Text class: kept as text, without an apostrophe.
        QVERIFY(book.isText("A4"));
        QCOMPARE(book.text("A4"), QStringLiteral("001"));
        QVERIFY(book.isText("F4"));
        QCOMPARE(book.text("F4"), QStringLiteral("007"));
        // "MC…": plain.
        QVERIFY(book.isText("B4"));
        QCOMPARE(book.text("B4"), QStringLiteral("剪发"));
        // builtin:0 is the General format: plain fields get no number style.
        QCOMPARE(book.numberFormat("B4"), QStringLiteral("builtin:0"));
        // Money with a currency format.
        QVERIFY(book.isNumber("C5"));
        // The stored double must read back exactly as 26.6, with no rounding remainder.
        KIRN_COMPARE_EXACT(book.number("C5"), 26.6);
        QVERIFY2(book.numberFormat("C4").contains(QStringLiteral("¥"))
                     && book.numberFormat("C4").contains(QStringLiteral("#,##0.00")),
                 qPrintable(book.numberFormat("C4")));
        // ZKL 85 -> 0.85 as a percentage.
        QVERIFY(book.isNumber("D4"));
        // The stored 85 is divided by 100 so that a percentage format shows 85%; D5's 100 becomes
        // 1.0.
        KIRN_COMPARE_EXACT(book.number("D4"), 0.85);
        QVERIFY2(isPercentFormat(book.numberFormat("D4")), qPrintable(book.numberFormat("D4")));
        KIRN_COMPARE_EXACT(book.number("D5"), 1.0);
        // Plain numbers stay numbers without a style.
        QVERIFY(book.isNumber("E4"));
        KIRN_COMPARE_EXACT(book.number("E4"), 2.0);
        QCOMPARE(book.numberFormat("E4"), QStringLiteral("builtin:0"));
        // An empty text leaves the cell empty; nothing beyond the last record.
        QVERIFY(!book.cells.contains("F5"));
        // Two titles, the header and two records make five rows.
        QCOMPARE(book.lastRow(), 5);
    }

    void emptyResultGivesTitlesAndHeaderOnly()
    {
        TestEnvironment env;
        QVERIFY(createExportRows(env));
        DataGrid grid;
        grid.setColumns(exportColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM ExportRows WHERE ID = ?", {QStringLiteral("none")}));
        chooseExportFile(env, QStringLiteral("empty.xlsx"));
        const std::optional<QString> saved = ExportGridToExcel(env.context(), TwoTitles, 2, grid);
        QVERIFY(saved);
        const Workbook book(*saved);
        // With no records, the last row is the header under the two titles.
        QCOMPARE(book.lastRow(), 3);
        QCOMPARE(book.text("E3"), QStringLiteral("数量"));
    }

    void titleCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("headerRow");
        // With no titles, the sheet falls back to "Sheet1" and the header is row 1.
        QTest::newRow("none") << 0 << "Sheet1" << 1;
        QTest::newRow("first only") << 1 << "营业额明细表" << 2;
        // A count beyond the two titles given is capped at two, so the header is row 3.
        QTest::newRow("more than given") << 5 << "营业额明细表" << 3;
    }
    void titleCount()
    {
        QFETCH(int, count);
        QFETCH(QString, sheet);
        QFETCH(int, headerRow);
        TestEnvironment env;
        QVERIFY(createExportRows(env));
        DataGrid grid;
        grid.setColumns(exportColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM ExportRows"));
        chooseExportFile(env, QStringLiteral("titles.xlsx"));
        const std::optional<QString> saved = ExportGridToExcel(env.context(), TwoTitles, count, grid);
        QVERIFY(saved);
        const Workbook book(*saved);
        QCOMPARE(book.sheetNames, QStringList{sheet});
        QCOMPARE(book.text(QStringLiteral("B%1").arg(headerRow)), QStringLiteral("名称"));
        // The two records follow the header, so the last row is the header's plus two.
        QCOMPARE(book.lastRow(), headerRow + 2);
    }

    void unusableSheetNameFails()
    {
        TestEnvironment env;
        QVERIFY(createExportRows(env));
        DataGrid grid;
        grid.setColumns(exportColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM ExportRows"));
        chooseExportFile(env, QStringLiteral("never.xlsx"));
        // A blank first title yields no sheet name, so the export fails before any dialog or
        // folder is touched.
        QVERIFY(!ExportGridToExcel(env.context(), {QStringLiteral("  "), QStringLiteral("第二行")}, 2, grid));
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("Excel转换失败！")});
        QVERIFY(env.desktop.opened.isEmpty());
        QVERIFY(env.desktop.suggestedPaths.isEmpty()); // refused before the dialog
        QVERIFY(!QFileInfo::exists(env.home() + QStringLiteral("/exports")));
    }

    void everyRowIsExportedAndRepeatedExportsKeepBothFiles()
    {
        TestEnvironment env;
        // 600 rows check that every record goes out, not only the rows the grid has shown.
        QVERIFY(test::createGridRows(env, 600));
        DataGrid grid;
        grid.setColumns({GridColumn("name", "姓名"), GridColumn("money", "金额")});
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM GridRows ORDER BY id"));
        chooseExportFile(env, QStringLiteral("first.xlsx"));
        chooseExportFile(env, QStringLiteral("second"));
        // The title "a/b" gives the sheet name "a_b" and the offered file name "a_b.xlsx".
        const std::optional<QString> first = ExportGridToExcel(env.context(), {QStringLiteral("a/b")}, 1, grid);
        const std::optional<QString> second = ExportGridToExcel(env.context(), {QStringLiteral("a/b")}, 1, grid);
        QVERIFY(first && second);
        // The two exports go to different files, and the first file still exists after the second.
        QVERIFY(*first != *second);
        // The title names the file offered; the extension is added to a name typed without it.
        QCOMPARE(QFileInfo(env.desktop.suggestedPaths.first()).fileName(), QStringLiteral("a_b.xlsx"));
        // "second" was typed without an extension, so ".xlsx" is added.
        QCOMPARE(QFileInfo(*second).fileName(), QStringLiteral("second.xlsx"));
        QVERIFY(QFileInfo::exists(*first));
        const Workbook book(*second);
        // One title, the header and 600 records: row 602, holding the 600th customer.
        QCOMPARE(book.lastRow(), 602);
        QCOMPARE(book.text("A602"), QStringLiteral("顾客600"));
        QCOMPARE(book.sheetNames, QStringList{QStringLiteral("a_b")});
    }

    // Amount, figure and percentage columns whatever their field names are numbers the
    // spreadsheet can add up; codes go out as the names the grid shows; the footer's texts and
    // totals make the last row.
    void amountsAreNumbersAndFooterTotalsTheLastRow()
    {
        TestEnvironment env;
        QVERIFY(env.exec("CREATE TABLE Sales (billno TEXT, level TEXT, conmoney REAL, discount REAL, qty REAL)"));
        QVERIFY(env.exec("INSERT INTO Sales VALUES ('ZD01', '01', 1000, 85, 2), ('ZD02', '02', 46.4, 100, 1),"
                         " ('ZD03', '01', 0.1, 90, 3)"));
        DataGrid grid;
        grid.setColumns({
            GridColumn("billno", "单号").withFooterText(QStringLiteral("合计")),
            GridColumn("level", "等级").withLookup([](const QVariant &code) {
                // The lookup maps each stored code to the label the grid shows; the export must
                // write the label.
                return code.toString() == QLatin1String("01") ? QStringLiteral("普通会员") : QStringLiteral("VIP会员");
            }),
            GridColumn("conmoney", "金额").withFormat(QStringLiteral("￥#,##0.00")).withFooterSum(),
            GridColumn("discount", "折扣").withFormat(QStringLiteral("##%")),
            GridColumn("qty", "数量").withFormat(QStringLiteral("0")).withFooterCount(),
        });
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM Sales ORDER BY billno"));
        chooseExportFile(env, QStringLiteral("sales.xlsx"));
        const std::optional<QString> saved = ExportGridToExcel(env.context(), {QStringLiteral("销售")}, 1, grid);
        QVERIFY(saved);
        const Workbook book(*saved);
        // Rows 3 to 5 hold the records.
        QVERIFY(book.isText("A3"));
        QCOMPARE(book.text("B3"), QStringLiteral("普通会员"));
        QCOMPARE(book.text("B4"), QStringLiteral("VIP会员"));
        QVERIFY(book.isNumber("C3"));
        // The amount goes out as a number; its text is the plain value, while the currency format
        // only affects display.
        QCOMPARE(book.text("C3"), QStringLiteral("1000"));
        QCOMPARE(book.text("C4"), QStringLiteral("46.4"));
        QVERIFY2(book.numberFormat("C4").contains(QStringLiteral("#,##0.00")), qPrintable(book.numberFormat("C4")));
        QVERIFY(book.isNumber("D3"));
        // "discount" is not a percentage field name, yet its "##%" format makes it a percentage:
        // 85 is written as 0.85.
        QCOMPARE(book.text("D3"), QStringLiteral("0.85"));
        QVERIFY2(isPercentFormat(book.numberFormat("D3")), qPrintable(book.numberFormat("D3")));
        QVERIFY(book.isNumber("E5"));
        QCOMPARE(book.text("E5"), QStringLiteral("3"));
        // The footer: its text, the sum to the cent as money, the count.
        QCOMPARE(book.lastRow(), 6);
        QCOMPARE(book.text("A6"), QStringLiteral("合计"));
        QVERIFY(book.isNumber("C6"));
        // 1000 + 46.4 + 0.1 totals 1046.5 to the cent; comparing the text catches any binary
        // remainder.
        QCOMPARE(book.text("C6"), QStringLiteral("1046.5"));
        QVERIFY2(book.numberFormat("C6").contains(QStringLiteral("#,##0.00")), qPrintable(book.numberFormat("C6")));
        QVERIFY(book.isNumber("E6"));
        // withFooterCount counts the three records; it does not sum the quantities, which would
        // give 6.
        QCOMPARE(book.text("E6"), QStringLiteral("3"));
        // Only columns with a footer text or total get a cell in the footer row; B and D stay
        // empty.
        QCOMPARE(book.columnsOfRow(6), (QStringList{"A", "C", "E"}));
    }

    // The dialog opens where the last export went (also after the program was started again);
    // cancelling it does nothing; a failed export leaves the file that was there.
    void saveDialogRemembersTheFolderAndCancelDoesNothing()
    {
        TestEnvironment env;
        QVERIFY(createExportRows(env));
        DataGrid grid;
        grid.setColumns(exportColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM ExportRows ORDER BY ID"));
        const QString folder = env.home() + QStringLiteral("/月报");
        QVERIFY(QDir().mkpath(folder));
        env.desktop.choices << folder + QStringLiteral("/一月.xlsx");
        // This export sets the folder the next dialog opens in.
        QVERIFY(ExportGridToExcel(env.context(), TwoTitles, 2, grid));

        env.prompter.clear();
        env.desktop.opened.clear();
        // An empty choice stands for a cancelled dialog.
        env.desktop.choices << QString(); // cancelled
        QVERIFY(!ExportGridToExcel(env.context(), TwoTitles, 2, grid));
        // The cancelled dialog still offered the title's file name in the folder of the last
        // export.
        QCOMPARE(env.desktop.suggestedPaths.last(), folder + QStringLiteral("/营业额明细表.xlsx"));
        QVERIFY(env.prompter.messages.isEmpty());
        QVERIFY(env.desktop.opened.isEmpty());
        // Cancelling wrote nothing: the folder holds only the first workbook.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("一月.xlsx")});

        // A name typed without the extension: the workbook of that name is replaced only when
        // the operator says so.
        env.desktop.choices << folder + QStringLiteral("/一月");
        // The replace question is answered No, so the existing workbook stays and nothing is
        // opened.
        env.prompter.queue(PromptAnswer::No);
        QVERIFY(!ExportGridToExcel(env.context(), TwoTitles, 2, grid));
        QCOMPARE(env.prompter.texts(),
                 QStringList{QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(QDir::toNativeSeparators(folder + QStringLiteral("/一月.xlsx")))});
        // The question defaults to No, so pressing Enter does not replace the file.
        QCOMPARE(env.prompter.messages.first().defaultAnswer, PromptAnswer::No);
        QVERIFY(env.desktop.opened.isEmpty());
        env.prompter.clear();
        env.desktop.choices << folder + QStringLiteral("/一月");
        // This time the operator agrees; the workbook is replaced and opened under its name with
        // ".xlsx" added.
        env.prompter.queue(PromptAnswer::Yes);
        QVERIFY(ExportGridToExcel(env.context(), TwoTitles, 2, grid));
        QCOMPARE(env.desktop.opened, QStringList{folder + QStringLiteral("/一月.xlsx")});
        env.prompter.clear();

        // A workbook that cannot be written (here: a folder stands where it is written first)
        // leaves the file of that name as it was, and the operator is told.
        const QString kept = folder + QStringLiteral("/kept.xlsx");
        QFile existing(kept);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        // A folder at the ".part" path stops the temporary file from being written, so the export
        // fails before kept.xlsx is touched.
        QVERIFY(QDir().mkpath(kept + QStringLiteral(".part/in-the-way")));
        env.desktop.choices << kept;
        QVERIFY(!ExportGridToExcel(env.context(), TwoTitles, 2, grid));
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("Excel转换失败！")});
        QVERIFY(existing.open(QIODevice::ReadOnly));
        // The old content survives the failed export.
        QCOMPARE(existing.readAll(), QByteArray("old"));
    }
};

// Unlike the other test files, this one uses QTEST_MAIN, which starts a full application object
// rather than a GUI-less one.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
