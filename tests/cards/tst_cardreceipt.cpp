/*
 * Checks the receipt pages built for a card sale and for a top-up. Each test starts from one fixed
 * sale or top-up, builds its page and compares the positioned texts line by line. Data-driven
 * cases then check amount formatting, the header's x for shop names of different widths, and which
 * configured printer names actually print. Further cases check how a failed print is reported, and
 * that a page printed to PDF reads back in order with the header at its layout position. The
 * anonymous-namespace helpers build the expected PositionedText values, and textAt looks lines up
 * by their y.
 */
#include "PdfText.h"
#include "ExactMoney.h"
#include "TestEnvironment.h"
#include "printing/PdfFileOutput.h"
#include "windows/CardReceipts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using kirn::test::yuan;
using namespace kirn::cards;
using kirn::printing::PositionedText;
using kirn::printing::PrintResult;
using kirn::printing::ReceiptPage;
using kirn::printing::ReceiptPrinter;
using kirn::test::TestEnvironment;

namespace {

// Every body line sits at x = 1 in the same font and size. plain and bold differ only in the fifth
// field, and header is the only helper that also sets the sixth.
PositionedText plain(int y, const QString &text)
{
    return {1, y, QStringLiteral("宋体"), 9, false, false, text};
}

PositionedText bold(int y, const QString &text)
{
    return {1, y, QStringLiteral("宋体"), 9, true, false, text};
}

// The header's x depends on the shop name's width (see eightByteShopNameAt140AndLongerNamesLeft),
// and its y of 1 puts it above every other line.
PositionedText header(int x, const QString &shopName)
{
    return {x, 1, QStringLiteral("宋体"), 10, true, true, shopName};
}

printing::ShopTexts shop()
{
    return {QStringLiteral("美发沙龙"), QStringLiteral("0571-88886666"), QStringLiteral("文一路1号"),
            QStringLiteral("欢迎光临")};
}

// Fixed card sale that every sale test starts from; the data-driven tests change single fields of
// a copy.
CardSaleReceipt sale()
{
    CardSaleReceipt r;
    r.shop = shop();
    r.outDate = QStringLiteral("2026-12-12");
    r.consumeId = QStringLiteral("ZD00000003");
    r.memberName = QStringLiteral("100001");
    r.cardId = QStringLiteral(" 100001 ");
    r.salePrice = yuan(1200);
    r.usableAmount = yuan(1000);
    r.operatorName = QStringLiteral("小李");
    return r;
}

// Fixed top-up: 100 paid in with 20 reward leaves a balance of 240.5. The page therefore shows
// 120.50 as the balance before (240.5 − 100 − 20) and 120.00 as this top-up's total.
TopUpReceipt topUp()
{
    TopUpReceipt r;
    r.shop = shop();
    r.date = QStringLiteral("2026-12-12");
    r.topUpId = QStringLiteral("CZ00000001");
    r.memberName = QStringLiteral("王芳");
    r.money = yuan(100);
    r.reward = yuan(20);
    r.memberCardId = QStringLiteral("100001");
    r.balance = yuan(240.5);
    r.operatorName = QStringLiteral("小李");
    return r;
}

// Returns the text of the first line at height y, or an empty string when no line sits there, so a
// missing line fails the comparison instead of crashing.
QString textAt(const ReceiptPage &page, int y)
{
    for (const PositionedText &t : page.texts)
        if (t.y == y)
            return t.text;
    return QString();
}

} // namespace

class TestCardReceipt : public QObject
{
    Q_OBJECT

private slots:
    void saleReceipt()
    {
        // The sale page uses this rule twice: under the amounts and above the shop's contact
        // lines.
        const QString rule = QStringLiteral("－－－－－－－－－－－－－");
        const QList<PositionedText> expected{
            header(140, QStringLiteral("美发沙龙")),
            plain(40, QStringLiteral("日  期:2026-12-12")),
            plain(70, QStringLiteral("消费号:ZD00000003顾客姓名:100001")),
            bold(100, QStringLiteral("消费类型 卡号   金额 ")),
            plain(130, QStringLiteral("  购卡   100001  ￥1,200.00")),
            plain(155, rule),
            plain(180, QStringLiteral(" 卡内可用金额：￥1,000.00")),
            plain(350, QStringLiteral("操作员：小李")),
            plain(375, rule),
            plain(400, QStringLiteral("预约电话:0571-88886666")),
            plain(425, QStringLiteral("店铺地址:文一路1号")),
            plain(455, QStringLiteral("欢迎光临")),
        };
        // The whole list is compared, so an extra, missing or reordered line fails as well as a
        // wrong text.
        const ReceiptPage page = cardSaleReceiptPage(sale());
        QCOMPARE(page.texts, expected);
        QCOMPARE(page.jobName, QStringLiteral("售卡单据 100001"));
    }

    void saleAmounts_data()
    {
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<double>("usable");
        QTest::addColumn<QString>("saleLine");
        QTest::addColumn<QString>("usableLine");
        // The rows cover the ￥ sign, two decimals, a comma every three digits, and 0.00 for a free
        // card.
        QTest::newRow("800 sold, 1000 usable") << 800.0 << 1000.0 << "  购卡   100001  ￥800.00" << " 卡内可用金额：￥1,000.00";
        QTest::newRow("cents") << 99.5 << 120.25 << "  购卡   100001  ￥99.50" << " 卡内可用金额：￥120.25";
        QTest::newRow("thousands in both amounts") << 12345.0 << 12345.0 << "  购卡   100001  ￥12,345.00"
                                                   << " 卡内可用金额：￥12,345.00";
        QTest::newRow("free card") << 0.0 << 0.0 << "  购卡   100001  ￥0.00" << " 卡内可用金额：￥0.00";
    }
    void saleAmounts()
    {
        QFETCH(double, salePrice);
        QFETCH(double, usable);
        QFETCH(QString, saleLine);
        QFETCH(QString, usableLine);
        CardSaleReceipt receipt = sale();
        // Only the two amount lines change; the rest of the page is covered by saleReceipt.
        receipt.salePrice = yuan(salePrice);
        receipt.usableAmount = yuan(usable);
        const ReceiptPage page = cardSaleReceiptPage(receipt);
        QCOMPARE(textAt(page, 130), saleLine);
        QCOMPARE(textAt(page, 180), usableLine);
    }

    void topUpReceipt()
    {
        // The top-up page draws a longer rule than the sale page, again once under the amounts and
        // once above the contact lines.
        const QString rule = QStringLiteral("－－－－－－－－－－－－－－－");
        const QList<PositionedText> expected{
            header(140, QStringLiteral("美发沙龙")),
            plain(40, QStringLiteral("日  期:2026-12-12")),
            plain(70, QStringLiteral("消费号:CZ00000001顾客姓名:王芳")),
            bold(100, QStringLiteral("服务类型  金额  奖励")),
            plain(130, QStringLiteral("  充值   ￥100.00    ￥20.00")),
            plain(155, rule),
            plain(180, QStringLiteral(" 本次冲值合计金额：￥120.00")),
            plain(225, QStringLiteral("卡号：100001")),
            plain(250, QStringLiteral("充值前余额：￥120.50")),
            plain(300, QStringLiteral("充值后累额：￥240.50")),
            plain(350, QStringLiteral("操作员：小李")),
            plain(375, rule),
            plain(400, QStringLiteral("预约电话:0571-88886666")),
            plain(425, QStringLiteral("店铺地址:文一路1号")),
            plain(455, QStringLiteral("欢迎光临")),
        };
        const ReceiptPage page = topUpReceiptPage(topUp());
        QCOMPARE(page.texts, expected);
        QCOMPARE(page.jobName, QStringLiteral("充值单据 CZ00000001"));
    }

    void topUpAmounts_data()
    {
        QTest::addColumn<double>("money");
        QTest::addColumn<double>("reward");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QStringList>("lines"); // y 130, 180, 250, 300
        // Paying 200 with no reward and ending at 200 means the balance before was 0.00.
        QTest::newRow("no reward") << 200.0 << 0.0 << 200.0
                                   << QStringList{"  充值   ￥200.00    ￥0.00", " 本次冲值合计金额：￥200.00", "充值前余额：￥0.00", "充值后累额：￥200.00"};
        // The total must read 100.30 (100.1 + 0.2) and the balance before 801.50 (901.8 − 100.1 −
        // 0.2), exact to the cent.
        QTest::newRow("cents without binary noise")
            << 100.1 << 0.2 << 901.8
            << QStringList{"  充值   ￥100.10    ￥0.20", " 本次冲值合计金额：￥100.30", "充值前余额：￥801.50", "充值后累额：￥901.80"};
        // Ending at 20 after paying 50 means the account stood at −30 before, and the minus is
        // printed ahead of the ￥ sign.
        QTest::newRow("balance was in debt") << 50.0 << 0.0 << 20.0
                                             << QStringList{"  充值   ￥50.00    ￥0.00", " 本次冲值合计金额：￥50.00", "充值前余额：-￥30.00",
                                                            "充值后累额：￥20.00"};
    }
    void topUpAmounts()
    {
        QFETCH(double, money);
        QFETCH(double, reward);
        QFETCH(double, balance);
        QFETCH(QStringList, lines);
        TopUpReceipt receipt = topUp();
        receipt.money = yuan(money);
        receipt.reward = yuan(reward);
        receipt.balance = yuan(balance);
        const ReceiptPage page = topUpReceiptPage(receipt);
        // The four y values match the column comment: the amounts line, the total, the balance
        // before and the balance after.
        QCOMPARE((QStringList{textAt(page, 130), textAt(page, 180), textAt(page, 250), textAt(page, 300)}), lines);
    }

    void eightByteShopNameAt140AndLongerNamesLeft_data()
    {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<int>("x");
        // Width is counted in bytes with a CJK character as two. Four characters and eight letters
        // therefore both land at 140, while the sixteen-byte name moves left to 80.
        QTest::newRow("8 bytes") << "美发沙龙" << 140;
        QTest::newRow("8 bytes of letters") << "HAIRCUTS" << 140;
        QTest::newRow("16 bytes") << "王氏美发沙龙会所" << 80;
    }
    void eightByteShopNameAt140AndLongerNamesLeft()
    {
        QFETCH(QString, shopName);
        QFETCH(int, x);
        CardSaleReceipt s = sale();
        s.shop.name = shopName;
        TopUpReceipt t = topUp();
        t.shop.name = shopName;
        // Both receipt kinds get the same name and must place the header identically.
        QCOMPARE(cardSaleReceiptPage(s).texts.first(), header(x, shopName));
        QCOMPARE(topUpReceiptPage(t).texts.first(), header(x, shopName));
    }

    void printingFollowsTheLayoutName_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("prints");
        QTest::newRow("POS58") << "POS58" << true;
        QTest::newRow("POS76") << "POS76" << true;
        QTest::newRow("other name prints nothing") << "TM-U220" << false;
    }
    void printingFollowsTheLayoutName()
    {
        QFETCH(QString, printer);
        QFETCH(bool, prints);
        // Only the configured printer name changes between rows.
        TestEnvironment env(false);
        env.context().configuration().printer = printer;
        const ReceiptPrinter receiptPrinter(env.context());
        // POS58 and POS76 print. Any other name gives a result that was not printed, shows no
        // message and sends no page.
        QCOMPARE(printCardSaleReceipt(receiptPrinter, env.prompter, sale()).wasPrinted(), prints);
        QCOMPARE(printTopUpReceipt(receiptPrinter, env.prompter, topUp()).wasPrinted(), prints);
        QVERIFY(env.prompter.messages.isEmpty());
        QCOMPARE(env.pageOutput.pages.size(), prints ? 2 : 0);
        if (prints) {
            // The printed pages must carry the same texts as pages built directly, in the order
            // the two receipts were printed.
            QCOMPARE(env.pageOutput.pages.at(0).texts, cardSaleReceiptPage(sale()).texts);
            QCOMPARE(env.pageOutput.pages.at(1).texts, topUpReceiptPage(topUp()).texts);
        }
    }

    void printFailureSaysSo()
    {
        TestEnvironment env(false);
        const ReceiptPrinter receiptPrinter(env.context());
        // failNext makes only the next page output fail, so it is armed again before the second
        // receipt.
        env.pageOutput.failNext();
        QVERIFY(printCardSaleReceipt(receiptPrinter, env.prompter, sale()).hasFailed());
        env.pageOutput.failNext();
        QVERIFY(printTopUpReceipt(receiptPrinter, env.prompter, topUp()).hasFailed());
        // Each failure shows its own message, and no page reaches the output.
        QCOMPARE(env.prompter.texts(), (QStringList{QStringLiteral("打印出错!"), QStringLiteral("打印出错!")}));
        QVERIFY(env.pageOutput.pages.isEmpty());
    }

    void receiptsReadBackFromPdf_data()
    {
        QTest::addColumn<bool>("isSale");
        QTest::newRow("card sale") << true;
        QTest::newRow("top-up") << false;
    }
    void receiptsReadBackFromPdf()
    {
        QFETCH(bool, isSale);
        QTemporaryDir dir;
        printing::PdfFileOutput pdf(dir.filePath(QStringLiteral("card.pdf")));
        const ReceiptPage page = isSale ? cardSaleReceiptPage(sale()) : topUpReceiptPage(topUp());
        // The page goes straight to a PDF file through a printer built for the POS58 layout.
        QVERIFY(ReceiptPrinter(pdf, QStringLiteral("POS58")).print(page).wasPrinted());

        const QString text = test::pdfText(pdf.filePath());
        QString why;
        // Every text of the page must appear in the extracted PDF text in page order; on failure
        // the reason and the whole text are reported.
        QVERIFY2(test::containsInOrder(text, test::textsOf(page), &why), qPrintable(why + "\n" + text));

        // The 8-byte shop name starts 140 units (of 203 per inch) right of the line's start,
        // which the operator's line at x = 1 marks.
        const QList<test::PdfWord> words = test::pdfWords(pdf.filePath());
        const auto name = test::pdfWord(words, QStringLiteral("美发沙龙"));
        const auto operatorLine = test::pdfWord(words, QStringLiteral("操作员：小李"));
        QVERIFY2(name && operatorLine, "words not found in the PDF");
        // PDF coordinates are in points, 72 per inch; multiplying by 203/72 turns the gap into
        // printer units, and adding 1 restores the operator line's own x. A gap of about 49.3
        // points gives 49.3 × 203 / 72 ≈ 139, plus 1 is 140.
        const double unitsRight = (name->xMin - operatorLine->xMin) * 203 / 72 + 1;
        // A difference of up to three printer units from 140 is accepted.
        QVERIFY2(qAbs(unitsRight - 140) < 3, qPrintable(QString::number(unitsRight)));
    }
};

QTEST_MAIN(TestCardReceipt)
#include "tst_cardreceipt.moc"
