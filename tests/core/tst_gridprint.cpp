#include "GridFixture.h"
#include "TestEnvironment.h"
#include "ui/CjkFont.h"
#include "ui/DataGrid.h"
#include "ui/GridPrinter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

namespace {

QList<GridColumn> printColumns()
{
    return {
        GridColumn("name", "顾客|姓名").withFooterText("合计："),
        GridColumn("money", "顾客|金额").withFormat("￥#,##0.00").withFooterSum(),
        GridColumn("qty", "数量").hidden(),
        GridColumn("rate", "折扣").withFormat("##%"),
    };
}

// Text of a PDF (or of its pages first..last) as pdftotext reads it.
QString pdfText(const QString &file, int first = 0, int last = 0)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    args << file << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdftotext leaves out or adds blanks between Chinese characters and digits: compare texts
// without any white space.
QString squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

bool containsText(const QString &haystack, const QString &needle)
{
    return squeezed(haystack).contains(squeezed(needle));
}

QList<int> customerNumbers(const QString &text)
{
    QList<int> numbers;
    auto it = QRegularExpression(QStringLiteral("顾客(\\d+)")).globalMatch(text);
    while (it.hasNext())
        numbers << it.next().captured(1).toInt();
    return numbers;
}

int renderToPdf(const GridPrinter &printer, const QString &file)
{
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    printer.preparePage(pdf);
    return printer.render(pdf);
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT

private slots:
    void cjkFamilies_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("mapped");
        QTest::newRow("宋体") << "宋体" << true;
        QTest::newRow("黑体") << "黑体" << true;
        QTest::newRow("SimSun") << "SimSun" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("not installed") << "No Such Family" << true;
        QTest::newRow("installed family kept") << "Noto Sans Mono" << false;
    }
    void cjkFamilies()
    {
        QFETCH(QString, requested);
        QFETCH(bool, mapped);
        const QString cjk = installedCjkFamily();
        QVERIFY2(!cjk.isEmpty(), "no CJK font installed");
        const QFont font = cjkFont(requested, 10);
        QCOMPARE(font.pointSize(), 10);
        if (mapped)
            QCOMPARE(font.family(), cjk);
        else if (QFontDatabase::families().contains(requested))
            QCOMPARE(font.family(), requested);
    }

    void pageShowsHeaderTitlesRowsAndFooter()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 3));
        DataGrid grid;
        grid.setColumns(printColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM GridRows ORDER BY id"));
        GridPrinter printer(grid);
        printer.settings().centreText = {QStringLiteral("会员卡余额查询表"), QStringLiteral("第二行标题")};
        printer.settings().linesBeforeGrid = {QStringLiteral("查询条件: 2026-12-01 到： 2026-12-12")};

        QTemporaryDir dir;
        const QString file = dir.filePath("grid.pdf");
        QCOMPARE(renderToPdf(printer, file), 1);
        const QString text = pdfText(file);
        for (const QString &expected : {QStringLiteral("会员卡余额查询表"), QStringLiteral("第二行标题"),
                                        QStringLiteral("查询条件: 2026-12-01 到： 2026-12-12"),
                                        QStringLiteral("顾客"), QStringLiteral("姓名"), QStringLiteral("金额"),
                                        QStringLiteral("折扣"), QStringLiteral("合计："), QStringLiteral("-￥22.50"),
                                        QStringLiteral("-￥7.50"), QStringLiteral("3%"), QStringLiteral("第 1 页 共 1 页")})
            QVERIFY2(containsText(text, expected), qPrintable(expected + " missing in:\n" + text));
        QVERIFY2(!text.contains(QStringLiteral("数量")), "hidden column printed");
        QCOMPARE(customerNumbers(text), (QList<int>{1, 2, 3}));
        // The header lines come before the grid titles.
        const QString flat = squeezed(text);
        QVERIFY(flat.indexOf(QStringLiteral("会员卡余额查询表")) < flat.indexOf(QStringLiteral("查询条件")));
        QVERIFY(flat.indexOf(QStringLiteral("查询条件")) < flat.indexOf(QStringLiteral("姓名")));
    }

    void longGridPrintsEveryRowPageByPage()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 300));
        DataGrid grid;
        grid.setColumns(printColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM GridRows ORDER BY id"));
        QVERIFY(grid.model()->rowCount() < 300); // still loading lazily
        GridPrinter printer(grid);
        printer.settings().centreText = {QStringLiteral("营业额报表")};
        printer.settings().linesBeforeGrid = {QStringLiteral("查询条件: 2026-12-01 到： 2026-12-12")};

        QTemporaryDir dir;
        const QString file = dir.filePath("long.pdf");
        const int pages = renderToPdf(printer, file);
        QVERIFY(pages >= 3);

        QList<int> all;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(file, page, page);
            QVERIFY2(text.contains(QStringLiteral("营业额报表")), "page header on every page");
            QVERIFY2(text.contains(QStringLiteral("姓名")), "titles on every page");
            QVERIFY(containsText(text, QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages)));
            QCOMPARE(text.contains(QStringLiteral("查询条件")), page == 1);
            QCOMPARE(text.contains(QStringLiteral("合计：")), page == pages);
            const QList<int> numbers = customerNumbers(text);
            if (page == 2)
                QVERIFY(!numbers.isEmpty());
            all += numbers;
        }
        QList<int> expected;
        for (int i = 1; i <= 300; ++i)
            expected << i;
        QCOMPARE(all, expected); // every row once, in order
        QVERIFY(containsText(pdfText(file, pages, pages), QStringLiteral("￥53,437.50")));
    }

    void emptyGridPrintsTitlesAndFooter()
    {
        TestEnvironment env;
        DataGrid grid;
        grid.setColumns(printColumns());
        GridPrinter printer(grid);
        printer.settings().centreText = {QStringLiteral("日志表")};
        QTemporaryDir dir;
        const QString file = dir.filePath("empty.pdf");
        QCOMPARE(renderToPdf(printer, file), 1);
        const QString text = pdfText(file);
        QVERIFY(text.contains(QStringLiteral("日志表")));
        QVERIFY(text.contains(QStringLiteral("姓名")));
        QVERIFY(text.contains(QStringLiteral("合计：")));
    }

    void previewRendersThePages()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 5));
        DataGrid grid;
        grid.setColumns(printColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM GridRows"));
        GridPrinter printer(grid);
        printer.settings().centreText = {QStringLiteral("新会员跟踪")};
        int previewPages = -1;
        QString title;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(w)) {
                    title = dialog->windowTitle();
                    if (auto *preview = dialog->findChild<QPrintPreviewWidget *>())
                        previewPages = preview->pageCount();
                    dialog->reject();
                }
            }
        });
        printer.preview(nullptr);
        QCOMPARE(title, QStringLiteral("打印预览"));
        QCOMPARE(previewPages, 1);
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
