/*
 * Qt Test cases for the Tfm_count statistics window and its TurnoverChart. Computing a range fills
 * named labels with money figures and a grid with one row per payment type. It also gives the
 * chart one period per day, or per month for a year's range. Print and renderStatement render all
 * of this as a one-page statement. The chart's label thinning is also tested alone, both on screen
 * at several widths and painted straight onto a PDF. Tests reach computation the operator's way,
 * through the count button, and read results from the labels, the grid, figures() and the chart.
 */
#include "ExactMoney.h"
#include "ReportTestSupport.h"
#include "ui/DataGrid.h"
#include "windows/TurnoverChart.h"
#include "windows/Tfm_count.h"
#include "ui/CjkFont.h"

#include <QDateEdit>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using namespace kirn::reports;
using kirn::test::TestEnvironment;

namespace {

// Returns the label's text by object name. A missing label gives a text naming it, so a comparison
// fails readably instead of dereferencing null.
QString shown(const QWidget &window, const char *label)
{
    auto *l = window.findChild<QLabel *>(QLatin1String(label));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(label));
}

// Sets the range and clicks the count button, the same path the operator takes.
void compute(Tfm_count &window, const QDate &from, const QDate &to)
{
    window.startEdit()->setDate(from);
    window.endEdit()->setDate(to);
    QTest::mouseClick(window.findChild<QPushButton *>("bntcount"), Qt::LeftButton);
}

// Five weeks of days, each with some turnover.
QList<PeriodTurnover> fiveWeeks()
{
    // Day i of the 35, from 2026-11-08, takes 100 + 37 × (i mod 7) yuan; for example i = 9 gives
    // 100 + 74 = ￥174.00. Uneven heights cover ￥100 to ￥322.
    QList<PeriodTurnover> days;
    const QDate first(2026, 11, 8);
    for (int i = 0; i < 35; ++i)
        days.append({first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")), kirn::Money::fromCents(100'00 + 37'00 * (i % 7))});
    return days;
}

} // namespace

class TestStatisticsWindow : public QObject
{
    Q_OBJECT

private slots:
    void figuresOfTheRange_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The figures are listed in the order of the labels array in the test.
        QTest::addColumn<QStringList>("figures"); // all cash member yinlian ticket server goods cardin sailcard cardremain benefit
        QTest::newRow("range") << QDate(2026, 12, 1) << QDate(2026, 12, 10)
                               << QStringList{"￥1,414.00", "￥788.00", "￥134.40", "￥606.00", "￥20.00", "￥436.40", "￥12.00",
                                              "￥300.00", "￥800.00", "￥985.60", "￥1,414.00"};
        // The one-day total, ￥406.00, is also the chart's bar for 12-03 in the chart test.
        QTest::newRow("one day") << QDate(2026, 12, 3) << QDate(2026, 12, 3)
                                 << QStringList{"￥406.00", "￥200.00", "￥88.00", "￥206.00", "￥0.00", "￥294.00", "￥0.00",
                                                "￥200.00", "￥0.00", "￥985.60", "￥406.00"};
        // The eleventh has only open bills, so every range figure is zero.
        QTest::newRow("open bills only") << QDate(2026, 12, 11) << QDate(2026, 12, 11)
                                         << QStringList{"￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00",
                                                        "￥0.00", "￥0.00", "￥985.60", "￥0.00"};
        QTest::newRow("empty range") << QDate(2027, 1, 1) << QDate(2027, 1, 31)
                                     << QStringList{"￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00",
                                                    "￥0.00", "￥0.00", "￥985.60", "￥0.00"};
    }
    void figuresOfTheRange()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, figures);
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_count window(env.context());
        window.show();
        compute(window, from, to);
        const char *const labels[] = {"all", "cash", "member", "yinlian", "ticket", "server",
                                      "goods", "cardin", "sailcard", "cardremain", "benefit"};
        QStringList actual;
        for (const char *l : labels)
            actual << shown(window, l);
        QCOMPARE(actual, figures);
        // The fixture shop bought no goods in: nothing went out.
        QCOMPARE(shown(window, "goodsin"), QStringLiteral("￥0.00"));
        QCOMPARE(shown(window, "outall"), QStringLiteral("￥0.00"));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    // A row per payment type that occurs in the range: what each took at the till from bills,
    // top-ups and card sales, then the card payments.
    void rowPerPaymentType()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_count window(env.context());
        window.show();
        // The payment-type grid exists before any computation.
        DataGrid *grid = window.payTypeGrid();
        QVERIFY(grid);
        QCOMPARE(grid->objectName(), QStringLiteral("DBGridpaytype"));
        compute(window, QDate(2026, 12, 1), QDate(2026, 12, 10));
        QStringList rows;
        for (int r = 0; r < grid->rowCountOfResult(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->displayText(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        // Each row ends with the sum of its three amounts; for cash, 108 + 200 + 500 = ￥808.00.
        QCOMPARE(rows, (QStringList{"现金|￥108.00|￥200.00|￥500.00|￥808.00", "银联|￥206.00|￥100.00|￥300.00|￥606.00",
                                    "卡付|￥134.40|￥0.00|￥0.00|￥134.40"}));
        // A day without card payments has no card row; one without business no row at all.
        compute(window, QDate(2026, 12, 1), QDate(2026, 12, 1));
        QCOMPARE(grid->rowCountOfResult(), 1);
        QCOMPARE(grid->displayText(0, 0), QStringLiteral("现金"));
        compute(window, QDate(2027, 1, 1), QDate(2027, 1, 31));
        QCOMPARE(grid->rowCountOfResult(), 0);
    }

    // A reversed range is refused with a prompt, and the earlier figures and computed range stay
    // as they were.
    void startAfterEndIsRefused()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_count window(env.context());
        window.show();
        compute(window, QDate(2026, 12, 1), QDate(2026, 12, 10));
        compute(window, QDate(2026, 12, 10), QDate(2026, 12, 9));
        QCOMPARE(env.prompter.texts(), QStringList{"统计开始日期不能大于结束日期"});
        // The shown figures stay until the next computation.
        QCOMPARE(shown(window, "all"), QStringLiteral("￥1,414.00"));
        QCOMPARE(window.computedRange().to, QStringLiteral("2026-12-10"));
    }

    // Activation sets both edits to today and leaves the labels empty until the first computation.
    void activationSetsTodayAndKeepsTheFigures()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_count window(env.context());
        window.show();
        QCOMPARE(window.startEdit()->date(), QDate(2026, 12, 12));
        QCOMPARE(window.endEdit()->date(), QDate(2026, 12, 12));
        QVERIFY(shown(window, "all").isEmpty());
        compute(window, QDate(2026, 12, 1), QDate(2026, 12, 10));
        QCOMPARE(shown(window, "cash"), QStringLiteral("￥788.00"));
    }

    // The chart has one period per day of the range, and the periods add up exactly to the
    // computed turnover.
    void chartShowsTheTurnoverPerDay()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_count window(env.context());
        window.show();
        compute(window, QDate(2026, 12, 1), QDate(2026, 12, 10));
        const QList<PeriodTurnover> &days = window.chart()->periods();
        QCOMPARE(days.size(), 10);
        kirn::Money sum;
        for (const PeriodTurnover &d : days)
            sum += d.turnover;
        QCOMPARE(sum, window.figures()->turnover);
        // The third period is 12-03, whose turnover matches the one-day figures above.
        KIRN_COMPARE_EXACT(days.at(2).turnover, 406.0);
        QCOMPARE(window.chart()->title(), QStringLiteral("每日营业额（元）"));
    }

    // On screen the bars are labelled every n-th day: each label in full, with the room of its
    // n bars, n no larger than it must be; a narrower chart labels fewer days.
    void chartLabelsEveryNthDayOnScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("maximised on a 1366 screen") << 1180;
        QTest::newRow("800 pixels") << 800;
        QTest::newRow("narrow") << 360;
    }
    void chartLabelsEveryNthDayOnScreen()
    {
        QFETCH(int, width);
        TurnoverChart chart;
        chart.resize(width, 320);
        chart.show();
        // The chart needs a real, exposed window, so its plot area gets a width.
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QList<PeriodTurnover> days = fiveWeeks();
        chart.setPeriods(days, ChartPeriod::Day);
        // Waits until layout gives the plot area a width, then lets pending events repaint the
        // labels.
        QTRY_VERIFY(chart.plotArea().width() > 0);
        QApplication::processEvents();
        const QStringList labels = chart.barLabels();
        QVERIFY2(labels.size() >= 2, qPrintable(labels.join(',')));
        // n is the day index whose MM-dd matches the second label, that is, the labelling step.
        int n = 0;
        for (int i = 1; i < days.size(); ++i)
            if (days.at(i).period.mid(5) == labels.at(1))
                n = i;
        QVERIFY(n >= 1);
        // Labels fall on days 0, n, 2n and so on: ceil(35 / n); n = 3 gives (35 + 2) / 3 = 12
        // labels.
        QCOMPARE(labels.size(), (days.size() + n - 1) / n);
        for (int k = 0; k < labels.size(); ++k)
            QCOMPARE(labels.at(k), days.at(k * n).period.mid(5));
        // Widths are measured with the 8-point CJK font that the test takes the chart to draw its
        // labels in.
        const QFontMetricsF metrics(cjkFont(QStringLiteral("宋体"), 8));
        const qreal perBar = chart.plotArea().width() / days.size();
        qreal widest = 0;
        for (const QString &label : labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // Every label fits within the width of its n bars.
        QVERIFY2(widest <= n * perBar, qPrintable(QStringLiteral("label %1 on %2 bars of %3").arg(widest).arg(n).arg(perBar)));
        // n is the smallest step that fits: one bar fewer would be narrower than the widest label
        // plus two average characters.
        QVERIFY2(n == 1 || (n - 1) * perBar < widest + 2 * metrics.averageCharWidth(),
                 qPrintable(QStringLiteral("every %1th day while %2 would do").arg(n).arg(n - 1)));
        // At 360 pixels the chart must label fewer than every third day.
        if (width == 360)
            QVERIFY(n > 3);
    }

    // On paper the labels stand in full too, every n-th day at the same distance.
    void chartLabelsNeverCollapseInPrint()
    {
        QTemporaryDir dir;
        QPdfWriter pdf(dir.filePath("chart.pdf"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        {
            QPainter painter(&pdf);
            // Paints into the top third of an A4 page through the static paint, without any
            // widget.
            TurnoverChart::paint(painter, QRectF(0, 0, pdf.width(), pdf.height() / 3.0), fiveWeeks(), ChartPeriod::Day);
        }
        const QString text = test::pdfText(dir.filePath("chart.pdf"));
        // No ellipsis of either kind means no label was shortened or collapsed.
        QVERIFY2(!text.contains(QStringLiteral("…")) && !text.contains(QStringLiteral("⋮")), qPrintable(text));
        QStringList shown;
        // Picks standalone MM-dd tokens of November or December out of the PDF text.
        static const QRegularExpression label(QStringLiteral("(?:^|\\s)(1[12]-\\d\\d)(?=\\s|$)"));
        for (auto it = label.globalMatch(text); it.hasNext();)
            shown << it.next().captured(1);
        QVERIFY2(shown.size() >= 5, qPrintable(text));
        QCOMPARE(shown.first(), QStringLiteral("11-08"));
        const QDate first(2026, 11, 8);
        // The step is the distance in days from the first label, 11-08, to the second.
        const int n = int(first.daysTo(QDate::fromString(QStringLiteral("2026-") + shown.at(1), QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(n >= 1);
        for (int k = 0; k < shown.size(); ++k)
            QCOMPARE(shown.at(k), first.addDays(k * n).toString(QStringLiteral("MM-dd")));
    }

    // Dropping a table the computation reads makes it fail: one error prompt and no figures.
    void failedComputationIsReported()
    {
        TestEnvironment env;
        Tfm_count window(env.context());
        window.show();
        QVERIFY(env.exec("DROP TABLE Card_AddReduce"));
        compute(window, QDate(2026, 12, 1), QDate(2026, 12, 10));
        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(env.prompter.messages.first().kind, PromptKind::Error);
        QVERIFY(!window.figures());
    }

    // Printing before computing opens no preview, so the helper returns an empty name, and it
    // prompts instead.
    void printBeforeComputingAsksToComputeFirst()
    {
        TestEnvironment env;
        Tfm_count window(env.context());
        window.show();
        QTemporaryDir dir;
        QCOMPARE(test::printPreviewToPdf([&] { QTest::mouseClick(window.findChild<QPushButton *>("bntprint"), Qt::LeftButton); },
                                         dir.filePath("none.pdf")),
                 QString());
        QCOMPARE(env.prompter.texts(), QStringList{"请先统计后，再打印"});
    }

    void printGivesTheOnePageStatement()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        QVERIFY(env.exec("UPDATE MyParameter SET SysShopName = '丽人坊'"));
        // Parameters are reloaded so the window reads the new shop name.
        env.context().reloadParameters();
        Tfm_count window(env.context());
        window.show();
        compute(window, QDate(2026, 12, 1), QDate(2026, 12, 10));

        QTemporaryDir dir;
        const QString pdf = dir.filePath("statement.pdf");
        QCOMPARE(test::printPreviewToPdf([&] { window.print(); }, pdf), QStringLiteral("QPrintPreviewDialog"));
        const QString raw = test::pdfText(pdf);
        // The extracted text separates pages with form feeds; one means a single page.
        QCOMPARE(raw.count(QLatin1Char('\f')), 1); // one page
        const QString text = test::squeezed(raw);
        // The printed time is the environment's fixed clock; blanks are squeezed out, so date and
        // time run together.
        for (const char *expected : {"丽人坊", "营业额统计分析表", "统计时间从：2026-12-01到：2026-12-10",
                                     "总营业额金额：￥1,414.00", "现金消费金额：￥788.00", "刷卡消费金额：￥134.40",
                                     "银联消费金额：￥606.00", "消费券消费额：￥20.00", "服务消费金额：￥436.40",
                                     "产品消费金额：￥12.00", "卡充值现金额：￥300.00", "卡销售现金额：￥800.00",
                                     "会员卡余额：￥985.60", "利润：￥1,414.00", "按支付方式", "现金：￥808.00",
                                     "银联：￥606.00", "卡付：￥134.40", "每日营业额", "12-03",
                                     "打印时间：2026-12-1210:00:00"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // A full-year range charts twelve monthly periods. renderStatement writes straight to the
    // given PDF writer, without a preview.
    void statementOfALongRangeChartsMonths()
    {
        TestEnvironment env;
        QVERIFY(test::createFixtureShop(env));
        Tfm_count window(env.context());
        window.show();
        compute(window, QDate(2026, 1, 1), QDate(2026, 12, 31));
        QCOMPARE(window.chart()->periods().size(), 12);
        QTemporaryDir dir;
        QPdfWriter pdf(dir.filePath("year.pdf"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(window.renderStatement(pdf));
        const QString text = test::squeezed(test::pdfText(dir.filePath("year.pdf")));
        QVERIFY(text.contains("每月营业额"));
        QVERIFY2(text.contains("2026-11"), qPrintable(text));
    }
};

QTEST_MAIN(TestStatisticsWindow)
#include "tst_statisticswindow.moc"
