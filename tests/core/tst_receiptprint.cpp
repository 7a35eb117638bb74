/*
 * Tests receipt printing from page layout to output. It covers shop headers centred by their GBK
 * byte count, printer model names that choose a layout, failures shown to the operator, and PDF
 * files whose page size and text positions are measured back. The last test runs a private CUPS
 * scheduler with a cups-pdf queue. It checks the default-printer path end to end, including
 * missing, refused and deleted queues.
 */
#include "CupsTestServer.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "printing/DefaultPrinterOutput.h"
#include "printing/PdfFileOutput.h"
#include "printing/ReceiptPrinter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using namespace kirn::printing;
using kirn::test::CapturingPageOutput;
using kirn::test::CupsTestServer;
using kirn::test::TestEnvironment;

namespace {

// Converts layout units to PDF points, the unit in which measured word boxes are compared.
double unitsToPoints(int units)
{
    return units * 72.0 / UnitsPerInch;
}

// There are 25.4 mm and 72 points to the inch, so 2 mm is about 5.67 points.
double mmToPoints(double mm)
{
    return mm * 72.0 / 25.4;
}

// The shop-name header plus three lines. The PDF tests locate the shop name and the total line by
// their text.
ReceiptPage samplePage(const QString &shopName = QStringLiteral("美发沙龙"))
{
    ReceiptPage page = pageWithShopHeader(QStringLiteral("测试单据"), shopName);
    page.add(1, 40, TextStyle::plain(9), QStringLiteral("日  期:2026-12-12 10:00:00"));
    page.add(1, 70, TextStyle::boldFace(9), QStringLiteral("消费号:ZD00000001"));
    page.add(120, 100, TextStyle::plain(9), QStringLiteral("合计金额:1,234.50"));
    return page;
}

} // namespace

class TestReceiptPrint : public QObject
{
    Q_OBJECT

private slots:
    // The expected x values follow (400 − bytes × 15) / 2, truncated toward zero. For example, 16
    // bytes give (400 − 240) / 2 = 80, and three ASCII bytes give 355 / 2 = 177. At 27 bytes the
    // result is −5 / 2 = −2, so an overlong name starts left of the margin.
    void shopHeaderCentredByGbkBytes_data()
    {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<int>("x");
        QTest::newRow("8 Chinese characters, 16 bytes") << "王氏美发沙龙会所" << 80;
        QTest::newRow("4 Chinese characters, 8 bytes") << "美发沙龙" << 140;
        QTest::newRow("empty name") << "" << 200;
        QTest::newRow("odd byte count truncates") << "ABC" << 177;
        // Two letters and three characters make 2 + 6 = 8 bytes, giving the same 140 as four
        // characters.
        QTest::newRow("mixed: 2 letters and 3 characters") << "KK美发屋" << 140;
        QTest::newRow("26 bytes still fits") << "一二三四五六七八九十一二三" << 5;
        QTest::newRow("27 bytes: negative, truncated toward zero") << "一二三四五六七八九十一二三A" << -2;
    }
    void shopHeaderCentredByGbkBytes()
    {
        QFETCH(QString, shopName);
        QFETCH(int, x);
        const ReceiptPage page = pageWithShopHeader(QStringLiteral("单据"), shopName);
        QCOMPARE(page.jobName, QStringLiteral("单据"));
        QCOMPARE(page.texts.size(), 1);
        const PositionedText header = page.texts.first();
        // The header is a single text at y 1, in 宋体 size 10, carrying the name unchanged.
        QCOMPARE(header, (PositionedText{x, 1, QStringLiteral("宋体"), 10, true, true, shopName}));
    }

    void centringAtTwelveUnitsPerByte()
    {
        // At 12 units per byte, the 8 bytes of the first line give (400 − 96) / 2 = 152, and the
        // 18 bytes of the second give (400 − 216) / 2 = 92.
        QCOMPARE(centredX(QStringLiteral("欢迎光临"), 12), 152);
        QCOMPARE(centredX(QStringLiteral("谢谢惠顾，欢迎再来"), 12), 92);
        // On the 508 units of 76 mm paper.
        QCOMPARE(centredX(QStringLiteral("欢迎光临"), 12, WideReceiptWidth), 206);
    }

    void layoutNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("prints");
        // Only the exact names POS58 and POS76 select a layout. Case, surrounding spaces and other
        // models do not.
        QTest::newRow("POS58") << "POS58" << true;
        QTest::newRow("POS76") << "POS76" << true;
        QTest::newRow("lower case") << "pos58" << false;
        QTest::newRow("empty: no kirn.ini") << "" << false;
        QTest::newRow("other model") << "POS80" << false;
        QTest::newRow("blank around") << " POS58" << false;
    }
    void layoutNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, prints);
        CapturingPageOutput capture;
        TestEnvironment env(false);
        const ReceiptPrinter printer(capture, name);
        QCOMPARE(printer.layout().has_value(), prints);
        // Without a layout the page is skipped quietly: the result is NotPrinted rather than a
        // failure, no page is captured and no message is shown.
        const PrintResult result = printer.print(samplePage(), env.prompter, QStringLiteral("打印出错！"));
        QCOMPARE(result.status, prints ? PrintResult::Status::Printed : PrintResult::Status::NotPrinted);
        QCOMPARE(capture.pages.size(), prints ? 1 : 0);
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void layoutOfTheName()
    {
        QCOMPARE(receiptLayoutNamed(QStringLiteral("POS58")), std::optional(ReceiptLayout::Pos58));
        QCOMPARE(receiptLayoutNamed(QStringLiteral("POS76")), std::optional(ReceiptLayout::Pos76));
    }

    void failureShowsTheCallersMessageAndIsReturned()
    {
        TestEnvironment env(false);
        // Only the next print fails, with this error; the one after it succeeds.
        env.pageOutput.failNext(QStringLiteral("打印机缺纸"));
        const ReceiptPrinter printer(env.context());
        const PrintResult result = printer.print(samplePage(), env.prompter, QStringLiteral("打印出错!"));
        QVERIFY(result.hasFailed());
        QVERIFY(!result.wasPrinted());
        QCOMPARE(result.error, QStringLiteral("打印机缺纸"));
        // The operator sees the caller's text, while the output's own error is kept in the result.
        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(env.prompter.messages.first().text, QStringLiteral("打印出错!"));
        QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("软件提示"));
        QVERIFY(env.pageOutput.pages.isEmpty());

        // The next receipt prints again.
        QVERIFY(printer.print(samplePage(), env.prompter, QStringLiteral("打印出错!")).wasPrinted());
        QCOMPARE(env.pageOutput.pages.size(), 1);
        QCOMPARE(env.prompter.messages.size(), 1);
    }

    void contextPrintsWithItsConfiguredLayout()
    {
        TestEnvironment env(false);
        // A printer built after the configuration is changed to an unknown model has no layout.
        QCOMPARE(env.context().configuration().printer, QStringLiteral("POS58"));
        QCOMPARE(ReceiptPrinter(env.context()).layout(), std::optional(ReceiptLayout::Pos58));
        env.context().configuration().printer = QStringLiteral("EPSON");
        QVERIFY(!ReceiptPrinter(env.context()).layout());

        // Until printToDefaultPrinter is called, the context prints to the test environment's
        // capturing output.
        QCOMPARE(&env.context().pageOutput(), static_cast<PageOutput *>(&env.pageOutput));
        env.printToDefaultPrinter();
        QVERIFY(dynamic_cast<DefaultPrinterOutput *>(&env.context().pageOutput()));
    }

    void pdfFileShowsTheTextsAtTheirPositions()
    {
        QTemporaryDir dir;
        PdfFileOutput output(dir.filePath(QStringLiteral("receipt.pdf")));
        const ReceiptPage page = samplePage();
        QVERIFY(output.print(page).wasPrinted());

        QString why;
        const QString text = test::pdfText(output.filePath());
        QVERIFY2(test::containsInOrder(text, test::textsOf(page), &why), qPrintable(why + "\n" + text));

        // Receipt paper: 58 mm wide, the 400 units centred on it, 2 mm above the first line.
        const double left = mmToPoints((58 - 400 * 25.4 / 203) / 2);
        const double top = mmToPoints(2);
        const QList<test::PdfWord> boxes = test::pdfWords(output.filePath());
        const auto shop = test::pdfWord(boxes, QStringLiteral("美发沙龙"));
        const auto total = test::pdfWord(boxes, QStringLiteral("合计金额:1,234.50"));
        QVERIFY2(shop && total, "words not found in the PDF");
        // The shop name sits at unit x 140 and y 1, and the total at x 120 and y 100. Each
        // position is checked within 1.5 points across and 2 points down.
        QVERIFY2(qAbs(shop->xMin - (left + unitsToPoints(140))) < 1.5, qPrintable(QString::number(shop->xMin)));
        QVERIFY2(qAbs(shop->yMin - (top + unitsToPoints(1))) < 2.0, qPrintable(QString::number(shop->yMin)));
        QVERIFY2(qAbs(total->xMin - (left + unitsToPoints(120))) < 1.5, qPrintable(QString::number(total->xMin)));
        QVERIFY2(qAbs(total->yMin - (top + unitsToPoints(100))) < 2.0, qPrintable(QString::number(total->yMin)));
    }

    // The printer's model decides the paper: 58 or 76 mm across, the line centred on it, as
    // long as the page needs.
    void paperFollowsTheLayout_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<double>("paperMm");
        QTest::newRow("POS58, 400 units") << "POS58" << 400 << 58.0;
        QTest::newRow("POS76, 508 units") << "POS76" << 508 << 76.0;
        QTest::newRow("POS76, a 400-unit card receipt") << "POS76" << 400 << 76.0;
    }
    void paperFollowsTheLayout()
    {
        QFETCH(QString, printer);
        QFETCH(int, lineWidth);
        QFETCH(double, paperMm);
        QTemporaryDir dir;
        PdfFileOutput output(dir.filePath(QStringLiteral("receipt.pdf")));
        // The header is centred on lineWidth, which may be narrower than the paper, as in the
        // 400-unit row on POS76.
        ReceiptPage page = pageWithShopHeader(QStringLiteral("单据"), QStringLiteral("美发沙龙"), lineWidth);
        page.add(1, 40, TextStyle::plain(9), QStringLiteral("消费号:ZD00000001"));
        page.add(1, 1200, TextStyle::plain(9), QStringLiteral("谢谢光临"));
        QVERIFY(ReceiptPrinter(output, printer).print(page).wasPrinted());
        const std::optional<QSizeF> size = test::pdfPageSize(output.filePath());
        QVERIFY(size);
        QVERIFY2(qAbs(size->width() - mmToPoints(paperMm)) < 1, qPrintable(QString::number(size->width())));
        // Long enough for the lowest line (1200 units, about 150 mm) and the paper below it.
        QVERIFY2(size->height() > unitsToPoints(1200), qPrintable(QString::number(size->height())));
        // The line is centred: the shop name sits where the line's centre puts it.
        const double left = mmToPoints((paperMm - lineWidth * 25.4 / 203) / 2);
        const auto shop = test::pdfWord(test::pdfWords(output.filePath()), QStringLiteral("美发沙龙"));
        QVERIFY(shop);
        QVERIFY2(qAbs(shop->xMin - (left + unitsToPoints(centredX(QStringLiteral("美发沙龙"), 15, lineWidth)))) < 1.5,
                 qPrintable(QString::number(shop->xMin)));
    }

    void pdfFileThatCannotBeWrittenFails()
    {
        // The folder does not exist, so the file cannot be created.
        PdfFileOutput output(QStringLiteral("/nonexistent-folder/receipt.pdf"));
        QVERIFY(output.print(samplePage()).hasFailed());
    }

    // The real path: the system's default printer is a cups-pdf queue of a private cupsd.
    void defaultPrinterThroughCups()
    {
        CupsTestServer cups;
        // The test is skipped, not failed, when the private scheduler cannot be started, and the
        // reason is reported.
        if (!cups.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.skipReason()));
        DefaultPrinterOutput output;

        // No printer at all: a failure, never a success.
        const PrintResult none = output.print(samplePage());
        QVERIFY(none.hasFailed());
        QCOMPARE(none.error, QStringLiteral("没有默认打印机"));

        // A queue that is not the default one is not used.
        QVERIFY2(cups.addPdfQueue(QStringLiteral("receipts")), qPrintable(cups.lastError()));
        // A queue now exists but none is the default, so the print still fails.
        QVERIFY(output.print(samplePage()).hasFailed());

        // Once receipts is the default queue, both receipts print, each as its own job.
        QVERIFY2(cups.setDefaultQueue(QStringLiteral("receipts")), qPrintable(cups.lastError()));
        const ReceiptPage first = samplePage(QStringLiteral("美发沙龙"));
        const ReceiptPage second = samplePage(QStringLiteral("剪艺工作室"));
        QVERIFY(output.print(first).wasPrinted());
        QVERIFY(output.print(second).wasPrinted());

        // One job, one PDF, per receipt.
        const QStringList pdfs = cups.waitForPdfs(2);
        // Waits for two PDFs to appear. If fewer arrive, the tail of the scheduler's log is shown
        // with the failure.
        QVERIFY2(pdfs.size() == 2, qPrintable(QStringLiteral("%1 PDFs; scheduler log:\n%2").arg(pdfs.size()).arg(cups.logTail())));
        QString why;
        const QString firstText = test::pdfText(pdfs.at(0));
        const QString secondText = test::pdfText(pdfs.at(1));
        QVERIFY2(test::containsInOrder(firstText, test::textsOf(first), &why), qPrintable(why + "\n" + firstText));
        // On receipt paper, although the queue's own paper is A4.
        const std::optional<QSizeF> size = test::pdfPageSize(pdfs.at(0));
        QVERIFY(size);
        QVERIFY2(qAbs(size->width() - mmToPoints(58)) < 1.5, qPrintable(QString::number(size->width())));
        QVERIFY2(test::containsInOrder(secondText, test::textsOf(second), &why), qPrintable(why + "\n" + secondText));
        // The first PDF must not hold the second receipt's shop name, so each job carries only its
        // own page.
        QVERIFY(!test::squeezed(firstText).contains(QStringLiteral("剪艺工作室")));

        // A queue that refuses jobs: the refusal reaches the caller.
        QVERIFY2(cups.rejectJobs(QStringLiteral("receipts")), qPrintable(cups.lastError()));
        const PrintResult refused = output.print(samplePage());
        QVERIFY(refused.hasFailed());
        QVERIFY2(refused.error.startsWith(QStringLiteral("打印机 receipts 拒绝了打印作业")), qPrintable(refused.error));

        // The default printer removed: a failure again.
        QVERIFY2(cups.deleteQueue(QStringLiteral("receipts")), qPrintable(cups.lastError()));
        QVERIFY(output.print(samplePage()).hasFailed());
        // Neither the refused print nor the print after deletion left a third PDF within the wait
        // given by the second argument.
        QCOMPARE(cups.waitForPdfs(2, 2000).size(), 2);
    }
};

QTEST_MAIN(TestReceiptPrint)
#include "tst_receiptprint.moc"
