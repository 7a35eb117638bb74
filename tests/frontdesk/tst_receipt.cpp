#include "CupsTestServer.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "printing/PdfFileOutput.h"
#include "receipt/BillReceipt.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(kirn::frontdesk::BillReceiptLine)

using namespace kirn;
using namespace kirn::frontdesk;
using kirn::printing::PositionedText;
using kirn::printing::PrintResult;
using kirn::printing::ReceiptLayout;
using kirn::printing::ReceiptPage;
using kirn::printing::ReceiptPrinter;
using kirn::test::TestEnvironment;

namespace {

using Texts = QList<PositionedText>;

PositionedText plain(int x, int y, const QString &text)
{
    return {x, y, QStringLiteral("宋体"), 9, false, false, text};
}

PositionedText header(int x, const QString &shopName)
{
    return {x, 1, QStringLiteral("宋体"), 10, true, true, shopName};
}

const QString Dashes14 = QStringLiteral("－－－－－－－－－－－－－－");
const QString Rule36 = QStringLiteral("------------------------------------");

printing::ShopTexts shop()
{
    return {QStringLiteral("美发沙龙"), QStringLiteral("0571-88886666"), QStringLiteral("文一路1号"),
            QStringLiteral("欢迎光临")};
}

// A member bill of one line: 3 × 20 at 90 % → list 60, amount 54.
BillReceipt memberBill()
{
    BillReceipt r;
    r.shop = shop();
    r.operatorName = QStringLiteral("小李");
    r.printedAt = QDateTime(QDate(2026, 12, 12), QTime(10, 5, 9));
    r.consumeId = QStringLiteral("ZD00000001");
    r.consumeName = QStringLiteral("王芳");
    r.cardId = QStringLiteral("100001");
    r.payTypeName = QStringLiteral("会员卡");
    r.consumeMoney = 54;
    r.lines = {{QStringLiteral("洗剪吹"), 3.0, 20.0, 90.0, 54.0}};
    r.member = {946.5, 54.0, 1354.0};
    return r;
}

BillReceipt walkInBill()
{
    BillReceipt r = memberBill();
    r.consumeName = QStringLiteral("散客");
    r.cardId.clear();
    r.payTypeName = QStringLiteral("现金");
    r.member = {};
    return r;
}

Texts pageTexts(ReceiptLayout layout, const BillReceipt &receipt)
{
    return billReceiptPage(layout, receipt).texts;
}

// Compares text by text, so that a failure names the first difference.
bool sameTexts(const Texts &actual, const Texts &expected, QString *why)
{
    const auto describe = [](const PositionedText &t) {
        return QStringLiteral("(%1,%2 %3%4%5 \"%6\")")
            .arg(t.x).arg(t.y).arg(t.pointSize).arg(t.bold ? "b" : "").arg(t.underline ? "u" : "").arg(t.text);
    };
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        if (i >= actual.size() || i >= expected.size() || !(actual.at(i) == expected.at(i))) {
            *why = QStringLiteral("text %1: got %2, expected %3")
                       .arg(i)
                       .arg(i < actual.size() ? describe(actual.at(i)) : QStringLiteral("nothing"),
                            i < expected.size() ? describe(expected.at(i)) : QStringLiteral("nothing"));
            return false;
        }
    }
    return true;
}

std::optional<PositionedText> textStartingWith(const Texts &texts, const QString &prefix)
{
    for (const PositionedText &t : texts)
        if (t.text.startsWith(prefix))
            return t;
    return std::nullopt;
}

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT

private slots:
    void pos58MemberBill()
    {
        const int b = 190;
        const Texts expected{
            header(140, QStringLiteral("美发沙龙")),
            plain(1, 40, QStringLiteral("日  期:2026-12-12 10:05:09")),
            plain(1, 70, QStringLiteral("消费号:ZD00000001")),
            plain(1, 100, QStringLiteral("顾客姓名:王芳")),
            plain(1, 130, QStringLiteral("名   称  数量 单价 折扣 小计 ")),
            plain(1, 160, Dashes14),
            plain(1, b, QStringLiteral("洗剪吹")),
            plain(120, b, QStringLiteral(" 3")),
            plain(189, b, QStringLiteral("20")),
            plain(250, b, QStringLiteral("90%")),
            plain(312, b, QStringLiteral("54")),
            plain(1, b + 70, QStringLiteral("顾客签名:       支付方式:会员卡")),
            plain(1, b + 100, Dashes14),
            plain(1, b + 130, QStringLiteral("合计金额:60.00")),
            plain(1, b + 160, QStringLiteral("优惠金额:6.00")),
            plain(1, b + 190, QStringLiteral("应付金额:54.00")),
            plain(1, b + 220, Dashes14),
            plain(1, b + 250, QStringLiteral("卡号:100001")),
            plain(180, b + 250, QStringLiteral("卡内余额:946.5")),
            plain(1, b + 280, QStringLiteral("积分:54")),
            plain(180, b + 280, QStringLiteral("总消费额:1354")),
            plain(1, b + 310, Dashes14),
            plain(1, b + 340, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 370, QStringLiteral("店铺地址:文一路1号")),
            plain(1, b + 400, QStringLiteral("欢迎光临")),
        };
        QString why;
        QVERIFY2(sameTexts(pageTexts(ReceiptLayout::Pos58, memberBill()), expected, &why), qPrintable(why));
    }

    void pos58WalkInBillHasNoCardLines()
    {
        const int b = 190;
        const Texts expected{
            header(140, QStringLiteral("美发沙龙")),
            plain(1, 40, QStringLiteral("日  期:2026-12-12 10:05:09")),
            plain(1, 70, QStringLiteral("消费号:ZD00000001")),
            plain(1, 100, QStringLiteral("顾客姓名:散客")),
            plain(1, 130, QStringLiteral("名   称  数量 单价 折扣 小计 ")),
            plain(1, 160, Dashes14),
            plain(1, b, QStringLiteral("洗剪吹")),
            plain(120, b, QStringLiteral(" 3")),
            plain(189, b, QStringLiteral("20")),
            plain(250, b, QStringLiteral("90%")),
            plain(312, b, QStringLiteral("54")),
            plain(1, b + 70, QStringLiteral("顾客签名：     支付方式:现金")),
            plain(1, b + 100, Dashes14),
            plain(1, b + 130, QStringLiteral("合计金额:60.00")),
            plain(1, b + 160, QStringLiteral("优惠金额:6.00")),
            plain(1, b + 190, QStringLiteral("应付金额:54.00")),
            plain(1, b + 220, Dashes14),
            plain(1, b + 250, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 280, QStringLiteral("店铺地址:文一路1号")),
            plain(1, b + 310, QStringLiteral("欢迎光临")),
            plain(50, b + 340, QStringLiteral("谢谢光临，欢迎再次光临")),
        };
        QString why;
        QVERIFY2(sameTexts(pageTexts(ReceiptLayout::Pos58, walkInBill()), expected, &why), qPrintable(why));
    }

    void pos76MemberBill()
    {
        const int b = 55;
        const Texts expected{
            header(140, QStringLiteral("美发沙龙")),
            plain(1, 20, QStringLiteral("日  期:2026-12-12 10:05:09收银员:小李")),
            plain(1, 30, QStringLiteral("消费号:ZD00000001   顾客姓名:王芳")),
            {1, 40, QStringLiteral("宋体"), 10, true, true, QStringLiteral("名称      工号 数量 单价 折扣 小计")},
            plain(1, b, QStringLiteral("洗剪吹")),
            plain(180, b, QStringLiteral("3")),
            plain(240, b, QStringLiteral("20")),
            plain(300, b, QStringLiteral("90%")),
            plain(355, b, QStringLiteral("54")),
            plain(1, b + 20, QStringLiteral("顾客签名:            支付方式:会员卡")),
            plain(1, b + 30, Rule36),
            plain(1, b + 40, QStringLiteral("合计金额:60.00")),
            plain(1, b + 50, QStringLiteral("优惠金额:6.00")),
            plain(1, b + 60, QStringLiteral("应付金额:54.00")),
            plain(1, b + 70, Rule36),
            plain(1, b + 80, QStringLiteral("会员卡号:100001")),
            plain(230, b + 80, QStringLiteral("卡内余额:946.5")),
            plain(1, b + 90, QStringLiteral("总消费额:1354")),
            plain(230, b + 90, QStringLiteral("当前积分:54")),
            plain(1, b + 100, Rule36),
            plain(1, b + 110, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 120, QStringLiteral("店铺地址:文一路1号")),
            plain(152, b + 130, QStringLiteral("欢迎光临")),
        };
        QString why;
        QVERIFY2(sameTexts(pageTexts(ReceiptLayout::Pos76, memberBill()), expected, &why), qPrintable(why));
    }

    void pos76WalkInBillHasNoCardLinesNorThanks()
    {
        BillReceipt receipt = walkInBill();
        receipt.shop.footer = QStringLiteral("谢谢惠顾，欢迎再来");
        const Texts texts = pageTexts(ReceiptLayout::Pos76, receipt);
        const int b = 55;
        const Texts tail{
            plain(1, b + 20, QStringLiteral("顾客签名:            支付方式:现金")),
            plain(1, b + 30, Rule36),
            plain(1, b + 40, QStringLiteral("合计金额:60.00")),
            plain(1, b + 50, QStringLiteral("优惠金额:6.00")),
            plain(1, b + 60, QStringLiteral("应付金额:54.00")),
            plain(1, b + 70, Rule36),
            plain(1, b + 80, QStringLiteral("预约电话:0571-88886666")),
            plain(1, b + 90, QStringLiteral("店铺地址:文一路1号")),
            plain(92, b + 100, QStringLiteral("谢谢惠顾，欢迎再来")),
        };
        QString why;
        QVERIFY2(sameTexts(texts.mid(texts.size() - tail.size()), tail, &why), qPrintable(why));
        QCOMPARE(texts.size(), 9 + tail.size());
    }

    void billWithoutLines_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<int>("signatureY");
        QTest::addColumn<int>("lastY");
        QTest::addColumn<int>("count");
        QTest::newRow("POS58 member: b = 165") << int(ReceiptLayout::Pos58) << false << 235 << 565 << 20;
        QTest::newRow("POS58 walk-in: b = 165") << int(ReceiptLayout::Pos58) << true << 235 << 505 << 16;
        QTest::newRow("POS76 member: b = 45") << int(ReceiptLayout::Pos76) << false << 65 << 175 << 18;
        QTest::newRow("POS76 walk-in: b = 45") << int(ReceiptLayout::Pos76) << true << 65 << 145 << 13;
    }
    void billWithoutLines()
    {
        QFETCH(int, layout);
        QFETCH(bool, walkIn);
        QFETCH(int, signatureY);
        QFETCH(int, lastY);
        QFETCH(int, count);
        BillReceipt receipt = walkIn ? walkInBill() : memberBill();
        receipt.lines.clear();
        receipt.consumeMoney = 0;
        const Texts texts = pageTexts(ReceiptLayout(layout), receipt);
        QCOMPARE(texts.size(), count);
        QCOMPARE(textStartingWith(texts, QStringLiteral("顾客签名"))->y, signatureY);
        QCOMPARE(texts.last().y, lastY);
        QCOMPARE(textStartingWith(texts, QStringLiteral("合计金额"))->text, QStringLiteral("合计金额:0.00"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("优惠金额"))->text, QStringLiteral("优惠金额:0.00"));
    }

    void lineRowsGrowDownwards_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QList<int>>("rowYs");
        QTest::addColumn<int>("signatureY");
        QTest::newRow("POS58: 25 apart from 190") << int(ReceiptLayout::Pos58) << QList<int>{190, 215, 240} << 310;
        QTest::newRow("POS76: 10 apart from 55") << int(ReceiptLayout::Pos76) << QList<int>{55, 65, 75} << 95;
    }
    void lineRowsGrowDownwards()
    {
        QFETCH(int, layout);
        QFETCH(QList<int>, rowYs);
        QFETCH(int, signatureY);
        BillReceipt receipt = memberBill();
        receipt.lines = {{QStringLiteral("洗发"), 1.0, 30.0, 100.0, 30.0},
                         {QStringLiteral("剪发"), 2.0, 25.0, 80.0, 40.0},
                         {QStringLiteral("焗油"), 1.0, 88.8, 100.0, 88.8}};
        receipt.consumeMoney = 158.8;
        const Texts texts = pageTexts(ReceiptLayout(layout), receipt);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(textStartingWith(texts, receipt.lines.at(i).serviceName)->y, rowYs.at(i));
        QCOMPARE(textStartingWith(texts, QStringLiteral("顾客签名"))->y, signatureY);
        QCOMPARE(textStartingWith(texts, QStringLiteral("合计金额"))->text, QStringLiteral("合计金额:168.80"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("优惠金额"))->text, QStringLiteral("优惠金额:10.00"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("应付金额"))->text, QStringLiteral("应付金额:158.80"));
    }

    void valueFormats_data()
    {
        QTest::addColumn<BillReceiptLine>("line");
        QTest::addColumn<double>("consumeMoney");
        QTest::addColumn<QStringList>("rowTexts");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("due");
        QTest::newRow("3 x 20 at 90 %")
            << BillReceiptLine{QStringLiteral("洗剪吹"), 3.0, 20.0, 90.0, 54.0} << 54.0
            << QStringList{"洗剪吹", " 3", "20", "90%", "54"} << "60.00" << "6.00" << "54.00";
        QTest::newRow("thousands in computed amounts, none in column values")
            << BillReceiptLine{QStringLiteral("烫发"), 2.0, 1234.5, 80.0, 1975.2} << 1975.2
            << QStringList{"烫发", " 2", "1234.5", "80%", "1975.2"} << "2,469.00" << "493.80" << "1,975.20";
        QTest::newRow("decimals of a column without trailing zeros")
            << BillReceiptLine{QStringLiteral("护理"), 1.0, 38.0, 70.0, 26.6} << 26.6
            << QStringList{"护理", " 1", "38", "70%", "26.6"} << "38.00" << "11.40" << "26.60";
        QTest::newRow("empty columns print nothing")
            << BillReceiptLine{QStringLiteral("赠送"), std::nullopt, std::nullopt, std::nullopt, std::nullopt} << 0.0
            << QStringList{"赠送", " ", "", "%", ""} << "0.00" << "0.00" << "0.00";
        QTest::newRow("coupon takes the due below the list")
            << BillReceiptLine{QStringLiteral("染发"), 1.0, 100.0, 100.0, 100.0} << 0.0
            << QStringList{"染发", " 1", "100", "100%", "100"} << "100.00" << "100.00" << "0.00";
        QTest::newRow("binary noise never shows")
            << BillReceiptLine{QStringLiteral("修眉"), 3.0, 0.1, 100.0, 0.3} << 0.3
            << QStringList{"修眉", " 3", "0.1", "100%", "0.3"} << "0.30" << "0.00" << "0.30";
    }
    void valueFormats()
    {
        QFETCH(BillReceiptLine, line);
        QFETCH(double, consumeMoney);
        QFETCH(QStringList, rowTexts);
        QFETCH(QString, list);
        QFETCH(QString, discount);
        QFETCH(QString, due);
        BillReceipt receipt = memberBill();
        receipt.lines = {line};
        receipt.consumeMoney = consumeMoney;
        const Texts texts = pageTexts(ReceiptLayout::Pos58, receipt);
        QStringList row;
        for (const PositionedText &t : texts)
            if (t.y == 190)
                row << t.text;
        QCOMPARE(row, rowTexts);
        QCOMPARE(textStartingWith(texts, QStringLiteral("合计金额"))->text, QStringLiteral("合计金额:") + list);
        QCOMPARE(textStartingWith(texts, QStringLiteral("优惠金额"))->text, QStringLiteral("优惠金额:") + discount);
        QCOMPARE(textStartingWith(texts, QStringLiteral("应付金额"))->text, QStringLiteral("应付金额:") + due);
    }

    void memberValuesFormats()
    {
        BillReceipt receipt = memberBill();
        receipt.member = {901.8, 12.0, std::nullopt};
        const Texts texts = pageTexts(ReceiptLayout::Pos58, receipt);
        QCOMPARE(textStartingWith(texts, QStringLiteral("卡内余额"))->text, QStringLiteral("卡内余额:901.8"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("积分"))->text, QStringLiteral("积分:12"));
        QCOMPARE(textStartingWith(texts, QStringLiteral("总消费额"))->text, QStringLiteral("总消费额:"));
    }

    void sixteenByteShopNameStartsAt80()
    {
        BillReceipt receipt = memberBill();
        receipt.shop.name = QStringLiteral("王氏美发沙龙会所");
        for (ReceiptLayout layout : {ReceiptLayout::Pos58, ReceiptLayout::Pos76})
            QCOMPARE(pageTexts(layout, receipt).first(), header(80, QStringLiteral("王氏美发沙龙会所")));
    }

    void billValuesFromTheBillModel()
    {
        BillHeader header;
        header.consumeId = QStringLiteral("ZD00000007");
        header.consumeName = QStringLiteral("散客");
        header.payTypeName = QStringLiteral("现金");
        header.money = 54;
        BillLine line;
        line.serverName = QStringLiteral("洗剪吹");
        line.quantity = 3;
        line.listPrice = 20;
        line.discount = 90;
        line.salePrice = 18;
        line.amount = 54;
        const BillReceipt receipt = BillReceipt::forBill(header, {line});
        QVERIFY(receipt.isWalkIn());
        QCOMPARE(receipt.consumeId, QStringLiteral("ZD00000007"));
        QCOMPARE(receipt.consumeMoney, 54.0);
        QCOMPARE(receipt.lines.size(), 1);
        QCOMPARE(receiptListTotal(receipt.lines), 60.0);
        QCOMPARE(receipt.lines.first().amount, std::optional(54.0));
        QCOMPARE(receipt.lines.first().discount, std::optional(90.0));
    }

    void printsInTheConfiguredLayout_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("layout"); // -1: nothing printed
        QTest::newRow("POS58") << "POS58" << int(ReceiptLayout::Pos58);
        QTest::newRow("POS76") << "POS76" << int(ReceiptLayout::Pos76);
        QTest::newRow("other name prints nothing") << "POS80" << -1;
        QTest::newRow("empty prints nothing") << "" << -1;
    }
    void printsInTheConfiguredLayout()
    {
        QFETCH(QString, printer);
        QFETCH(int, layout);
        TestEnvironment env(false);
        env.context().configuration().printer = printer;
        const PrintResult result = printBillReceipt(ReceiptPrinter(env.context()), env.prompter, memberBill());
        QVERIFY(env.prompter.messages.isEmpty());
        if (layout < 0) {
            QCOMPARE(result.status, PrintResult::Status::NotPrinted);
            QVERIFY(env.pageOutput.pages.isEmpty());
            return;
        }
        QVERIFY(result.wasPrinted());
        QCOMPARE(env.pageOutput.pages.size(), 1);
        QCOMPARE(env.pageOutput.lastPage().texts, pageTexts(ReceiptLayout(layout), memberBill()));
        QCOMPARE(env.pageOutput.lastPage().jobName, QStringLiteral("收款单据 ZD00000001"));
    }

    void printFailureSaysSoAndIsPassedOn()
    {
        TestEnvironment env(false);
        env.pageOutput.failNext();
        const PrintResult result = printBillReceipt(ReceiptPrinter(env.context()), env.prompter, walkInBill());
        QVERIFY(result.hasFailed());
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("打印出错！")});
        QVERIFY(env.pageOutput.pages.isEmpty());
    }

    void pos58ReceiptReadBackFromPdf_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::newRow("member") << false;
        QTest::newRow("walk-in") << true;
    }
    void pos58ReceiptReadBackFromPdf()
    {
        QFETCH(bool, walkIn);
        QTemporaryDir dir;
        printing::PdfFileOutput pdf(dir.filePath(QStringLiteral("bill.pdf")));
        const ReceiptPage page = billReceiptPage(ReceiptLayout::Pos58, walkIn ? walkInBill() : memberBill());
        QVERIFY(ReceiptPrinter(pdf, QStringLiteral("POS58")).print(page).wasPrinted());
        const QString text = test::pdfText(pdf.filePath());
        QString why;
        QVERIFY2(test::containsInOrder(text, test::textsOf(page), &why), qPrintable(why + "\n" + text));
        QCOMPARE(test::squeezed(text).contains(QStringLiteral("卡号:100001")), !walkIn);
    }

    // A member receipt on the system's default printer: a cups-pdf queue of a private cupsd.
    void pos58MemberReceiptThroughCups()
    {
        test::CupsTestServer cups;
        if (!cups.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.skipReason()));
        QVERIFY2(cups.addPdfQueue(QStringLiteral("pos58")), qPrintable(cups.lastError()));
        QVERIFY2(cups.setDefaultQueue(QStringLiteral("pos58")), qPrintable(cups.lastError()));

        TestEnvironment env(false);
        env.printToDefaultPrinter();
        const BillReceipt receipt = memberBill();
        QVERIFY(printBillReceipt(ReceiptPrinter(env.context()), env.prompter, receipt).wasPrinted());
        QVERIFY(env.prompter.messages.isEmpty());

        const QStringList pdfs = cups.waitForPdfs(1);
        QVERIFY2(pdfs.size() == 1, qPrintable(cups.logTail()));
        const QString text = test::pdfText(pdfs.first());
        QString why;
        QVERIFY2(test::containsInOrder(text, test::textsOf(billReceiptPage(ReceiptLayout::Pos58, receipt)), &why),
                 qPrintable(why + "\n" + text));
    }

    void noDefaultPrinterIsAFailure()
    {
        test::CupsTestServer cups;
        if (!cups.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.skipReason()));
        TestEnvironment env(false);
        env.printToDefaultPrinter();
        const PrintResult result = printBillReceipt(ReceiptPrinter(env.context()), env.prompter, memberBill());
        QVERIFY(result.hasFailed());
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("打印出错！")});
    }
};

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
