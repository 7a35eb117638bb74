/*
 * Prints a DataGrid through GridPrinter into A4 PDFs and into a print preview, then reads the
 * output back to check it. Each test builds rows through the fixture and shows them in a grid with
 * the shared column set. It then sets header lines in the printer's settings and renders with
 * preparePage before render. The page count that render returns drives the per-page checks. Text
 * comes back through pdfText and is compared after squeezed; page geometry is checked on a picture
 * made by the external pdftoppm tool. The preview tests reach the modal dialog from a zero-delay
 * timer, read it and reject it so that preview returns.
 */
#include "GridFixture.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "ui/CjkFont.h"
#include "ui/DataGrid.h"
#include "ui/GridPrinter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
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

// Column set shared by the print tests. Two titles are joined by a bar, and the first test expects
// to find each part on the page. The name column carries a footer label and the money column a
// footer sum. One hidden column must never reach the page, and one column has a percent format.
QList<GridColumn> printColumns()
{
    return {
        GridColumn("name", "顾客|姓名").withFooterText("合计："),
        GridColumn("money", "顾客|金额").withFormat("￥#,##0.00").withFooterSum(),
        GridColumn("qty", "数量").hidden(),
        GridColumn("rate", "折扣").withFormat("##%"),
    };
}

using kirn::test::pdfText;
using kirn::test::squeezed;

// True when needle occurs in haystack once both have gone through squeezed, so both sides are
// compared in the same normalised form.
bool containsText(const QString &haystack, const QString &needle)
{
    return squeezed(haystack).contains(squeezed(needle));
}

// Collects, in page order, every number written right after the customer prefix. The grid tests
// compare this list with 1..n to prove each row printed once and in order. Text with no match
// gives an empty list.
QList<int> customerNumbers(const QString &text)
{
    QList<int> numbers;
    auto it = QRegularExpression(QStringLiteral("顾客(\\d+)")).globalMatch(text);
    while (it.hasNext())
        numbers << it.next().captured(1).toInt();
    return numbers;
}

// The first page of a PDF as a picture of `dpi` dots per inch (pdftoppm).
QImage firstPage(const QString &file, int dpi)
{
    // With -singlefile, pdftoppm writes exactly prefix.png, with no page number in the name, so
    // the path can be built here.
    const QString prefix = file + QStringLiteral("-page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), file, prefix});
    // A missing tool, a run longer than 30 seconds or a non-zero exit gives a null image, which
    // the caller turns into a skip rather than a failure.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png"));
}

// Leftmost and rightmost dark pixel columns in a band of rows.
QPair<int, int> inkSpan(const QImage &image, int top, int bottom)
{
    // Starts inverted so that any dark pixel narrows the span. A band with no pixel darker than
    // grey 128 returns (width, -1), which fails the margin checks instead of passing them.
    int left = image.width(), right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

int renderToPdf(const GridPrinter &printer, const QString &file)
{
    QPdfWriter pdf(file);
    // A fixed A4 page at 300 dpi makes the page breaks depend only on the grid and the settings.
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    // preparePage sets the page up from the printer's settings before render draws. render returns
    // the number of pages, which the tests compare with the PDF.
    printer.preparePage(pdf);
    return printer.render(pdf);
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT

private slots:
    // Rows marked mapped expect cjkFont to fall back to the installed CJK family. The other rows
    // name a family that must be kept as asked when it is installed here.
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
        QTest::newRow("installed Latin family kept") << "DejaVu Sans Mono" << false;
    }
    void cjkFamilies()
    {
        QFETCH(QString, requested);
        QFETCH(bool, mapped);
        const QString cjk = installedCjkFamily();
        // Without any CJK family the mapped rows have nothing to compare against, so the test
        // fails outright.
        QVERIFY2(!cjk.isEmpty(), "no CJK font installed");
        const QFont font = cjkFont(requested, 10);
        QCOMPARE(font.pointSize(), 10);
        if (mapped) {
            QCOMPARE(font.family(), cjk);
            return;
        }
        // A kept family can only be checked where it exists, so a machine without it skips the
        // row.
        if (!QFontDatabase::families().contains(requested))
            QSKIP(qPrintable(QStringLiteral("the font family \"%1\" is not installed here").arg(requested)));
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
        // Two centred title lines and one line above the grid; the order checks at the end need
        // both kinds present.
        printer.settings().centreText = {QStringLiteral("会员卡余额查询表"), QStringLiteral("第二行标题")};
        printer.settings().linesBeforeGrid = {QStringLiteral("查询条件: 2026-12-01 到： 2026-12-12")};

        QTemporaryDir dir;
        const QString file = dir.filePath("grid.pdf");
        // Three rows fit on one page, so render must report exactly one.
        QCOMPARE(renderToPdf(printer, file), 1);
        const QString text = pdfText(file);
        for (const QString &expected : {QStringLiteral("会员卡余额查询表"), QStringLiteral("第二行标题"),
                                        QStringLiteral("查询条件: 2026-12-01 到： 2026-12-12"),
                                        QStringLiteral("顾客"), QStringLiteral("姓名"), QStringLiteral("金额"),
                                        QStringLiteral("折扣"), QStringLiteral("合计："), QStringLiteral("-￥22.50"),
                                        QStringLiteral("-￥7.50"), QStringLiteral("3%"), QStringLiteral("第 1 页 共 1 页")})
            QVERIFY2(containsText(text, expected), qPrintable(expected + " missing in:\n" + text));
        // The hidden column's title must not appear anywhere in the text.
        QVERIFY2(!text.contains(QStringLiteral("数量")), "hidden column printed");
        QCOMPARE(customerNumbers(text), (QList<int>{1, 2, 3}));
        // The header lines come before the grid titles.
        const QString flat = squeezed(text);
        // Positions in the squeezed text give the reading order: the centred title, then the line
        // before the grid, then the column titles.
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
        // The grid loads rows lazily, so fewer than 300 are fetched at this point. The printer
        // must fetch the rest itself, or the later comparison with 1..300 fails.
        QVERIFY(grid.model()->rowCount() < 300); // still loading lazily
        GridPrinter printer(grid);
        printer.settings().centreText = {QStringLiteral("营业额报表")};
        printer.settings().linesBeforeGrid = {QStringLiteral("查询条件: 2026-12-01 到： 2026-12-12")};

        QTemporaryDir dir;
        const QString file = dir.filePath("long.pdf");
        const int pages = renderToPdf(printer, file);
        // Three hundred rows need at least three pages. The exact count is left to the printer and
        // reused for the page numbers below.
        QVERIFY(pages >= 3);

        QList<int> all;
        for (int page = 1; page <= pages; ++page) {
            // pdfText with equal first and last page reads one page, so each check here applies to
            // that page alone.
            const QString text = pdfText(file, page, page);
            QVERIFY2(text.contains(QStringLiteral("营业额报表")), "page header on every page");
            QVERIFY2(text.contains(QStringLiteral("姓名")), "titles on every page");
            QVERIFY(containsText(text, QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages)));
            // The line before the grid prints only on page 1 and the footer total only on the last
            // page. The page header and the column titles repeat on every page.
            QCOMPARE(text.contains(QStringLiteral("查询条件")), page == 1);
            QCOMPARE(text.contains(QStringLiteral("合计：")), page == pages);
            const QList<int> numbers = customerNumbers(text);
            // Checked on its own because the combined order check would still pass if page 2
            // carried no rows.
            if (page == 2)
                QVERIFY(!numbers.isEmpty());
            all += numbers;
        }
        QList<int> expected;
        for (int i = 1; i <= 300; ++i)
            expected << i;
        QCOMPARE(all, expected); // every row once, in order
        // The footer sum over all 300 rows appears on the last page, in the money column's format
        // with thousands separators.
        QVERIFY(containsText(pdfText(file, pages, pages), QStringLiteral("￥53,437.50")));
    }

    void emptyGridPrintsTitlesAndFooter()
    {
        TestEnvironment env;
        // No query is shown, so the grid has columns but no rows. Printing still yields one page
        // with the titles and the footer.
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

    // A narrow grid still spans the page between the margins the window asks for.
    void tableUsesThePageWidthWithinItsMargins_data()
    {
        QTest::addColumn<double>("marginMm");
        QTest::newRow("default 15 mm") << 15.0;
        QTest::newRow("member levels: 2 mm") << 2.0;
    }
    void tableUsesThePageWidthWithinItsMargins()
    {
        QFETCH(double, marginMm);
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 3));
        DataGrid grid;
        grid.setColumns({GridColumn("id", "编号"), GridColumn("name", "名称")});
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM GridRows ORDER BY id"));
        GridPrinter printer(grid);
        printer.settings().marginsMm = QMarginsF(marginMm, marginMm, marginMm, marginMm);
        QTemporaryDir dir;
        const QString file = dir.filePath("narrow.pdf");
        QCOMPARE(renderToPdf(printer, file), 1);
        // At 100 dpi a millimetre is 100 / 25.4, about 3.94 pixels. The 15 mm row gives
        // qRound(59.06) = 59 pixels of margin and the 2 mm row gives qRound(7.87) = 8.
        const int dpi = 100;
        const QImage page = firstPage(file, dpi);
        if (page.isNull())
            QSKIP("pdftoppm (poppler-utils) is needed to look at the printed page");
        const double dotsPerMm = dpi / 25.4;
        const int margin = qRound(marginMm * dotsPerMm);
        // The grid's rows: below the page header, above the page number.
        const auto [left, right] = inkSpan(page, page.height() / 20, page.height() / 5);
        // Two pixels of tolerance absorb rounding in the margin and in the rasterising. The right
        // edge is measured from the last pixel column, width - 1.
        QVERIFY2(std::abs(left - margin) <= 2, qPrintable(QStringLiteral("left edge %1, margin %2").arg(left).arg(margin)));
        QVERIFY2(std::abs(right - (page.width() - 1 - margin)) <= 2,
                 qPrintable(QStringLiteral("right edge %1 of %2, margin %3").arg(right).arg(page.width()).arg(margin)));
    }

    void previewOpensLargeWithItsPrintButton()
    {
        TestEnvironment env;
        QVERIFY(test::createGridRows(env, 5));
        DataGrid grid;
        grid.setColumns(printColumns());
        QVERIFY(grid.showQuery(env.db(), "SELECT * FROM GridRows"));
        GridPrinter printer(grid);
        printer.settings().marginsMm = QMarginsF(2, 2, 2, 2);
        bool large = false;
        bool printVisible = false;
        QMarginsF margins;
        QPageLayout::Mode mode = QPageLayout::StandardMode;
        // The zero-delay timer fires once preview's modal dialog runs its own event loop. The
        // lambda can then inspect the dialog and reject it, which lets preview return to the
        // checks below.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const QSize screen = dialog->screen()->availableGeometry().size();
            // The dialog counts as opened large when it is maximised, or when it is within one
            // pixel of 90 % of the available screen in both directions.
            large = dialog->isMaximized()
                || (dialog->width() >= screen.width() * 0.9 - 1 && dialog->height() >= screen.height() * 0.9 - 1);
            for (QAction *action : dialog->findChildren<QAction *>()) {
                // The print action is found by object name or by its English or Chinese text. It
                // counts only if a widget it is attached to is visible.
                if (action->objectName() == QLatin1String("printAction") || action->text() == QLatin1String("Print")
                    || action->text() == QStringLiteral("打印")) {
                    for (QObject *w : action->associatedObjects())
                        if (auto *button = qobject_cast<QWidget *>(w); button && button->isVisible())
                            printVisible = true;
                }
            }
            margins = dialog->printer()->pageLayout().margins(QPageLayout::Millimeter);
            mode = dialog->printer()->pageLayout().mode();
            // Rejecting closes the dialog without printing and ends its event loop, so preview
            // returns.
            dialog->reject();
        });
        printer.preview(nullptr);
        // These stay at their false defaults if no preview dialog was the active modal widget when
        // the timer fired.
        QVERIFY(large);
        QVERIFY(printVisible);
        // The margins asked for, whatever minimum the default printer reports.
        QCOMPARE(mode, QPageLayout::FullPageMode);
        QVERIFY2(std::abs(margins.left() - 2) < 0.01 && std::abs(margins.top() - 2) < 0.01
                     && std::abs(margins.right() - 2) < 0.01 && std::abs(margins.bottom() - 2) < 0.01,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(margins.left()).arg(margins.top()).arg(margins.right()).arg(margins.bottom())));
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
            // Searches all top-level widgets rather than only the active modal one, and reads the
            // page count from the preview widget inside the dialog.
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
        // Five rows fit on one page, so the preview must show exactly one.
        QCOMPARE(previewPages, 1);
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
