/*
 * Runs whole checkouts through the point-of-sale window with PosDriver and checks the receipt that
 * results. It looks at the pages captured by the environment's page output and the prompts shown.
 * Where a private CUPS scheduler can run, it also checks the text and paper width of the PDF
 * produced. Expected pages come from billReceiptPage, fed a BillReceipt filled in by hand or by
 * frontDeskReceipt, so the checks cover both the figures and their place in the layout. Each test
 * sets up a fresh TestEnvironment with addShop and drives a shown Tfmpos_tem window; payMemberBill
 * is the shared member checkout.
 */
#include "ExactMoney.h"
#include "CupsTestServer.h"
#include "PdfText.h"
#include "PosDriver.h"
#include "receipt/BillReceipt.h"
#include "receipt/FrontDeskReceipt.h"

#include <QtTest>

using namespace kirn;
using namespace kirn::frontdesk;
using namespace kirn::test::pos;
using kirn::printing::ReceiptLayout;
using kirn::test::TestEnvironment;

namespace {

// 王芳 (card 0002, 90 %, balance 500) pays 3 × 洗剪吹 (list 50) from her card: list 150, 135 due.
QString payMemberBill(TestEnvironment &env, PosDriver &pos)
{
    pos.openMember(QStringLiteral("0002"));
    pos.addService(QStringLiteral("0101"));
    DataGrid *grid = pos.lines();
    // Setting the count to 3 through the grid model reprices the line: 3 × 50 = 150 list, and 90 %
    // of 150 is 135 due.
    grid->model()->setData(grid->model()->index(0, grid->columnOf("ServerNumber")), 3);
    Settlement s;
    s.password = QStringLiteral("222");
    pos.pay(s); // OK to the receipt question
    return pos.currentBillId();
}

} // namespace

class TestPosReceipt : public QObject
{
    Q_OBJECT

private slots:
    // The receipt of a real checkout, in each layout: the bill as paid and the member's figures
    // after the payment, at the positions of the layout.
    void receiptOfAMemberCheckout_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::newRow("POS58") << "POS58";
        QTest::newRow("POS76") << "POS76";
    }
    void receiptOfAMemberCheckout()
    {
        QFETCH(QString, printer);
        TestEnvironment env;
        addShop(env);
        // The printer name picks the receipt layout and is set before the window is built.
        env.context().configuration().printer = printer;
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        const QString id = payMemberBill(env, pos);
        // The payment printed exactly one receipt page.
        QCOMPARE(env.pageOutput.pages.size(), 1);
        const printing::ReceiptPage &page = env.pageOutput.lastPage();

        BillReceipt expected;
        expected.shop = {QStringLiteral("丽人坊美发沙龙"), QStringLiteral("0571-8888666"), QStringLiteral("解放路88号"),
                         QStringLiteral("谢谢惠顾")};
        expected.operatorName = QStringLiteral("小美");
        expected.printedAt = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));
        expected.consumeId = id;
        expected.consumeName = QStringLiteral("王芳");
        expected.cardId = QStringLiteral("0002");
        expected.payTypeName = QStringLiteral("卡付");
        // 135 is the 150 list less 10 %. The line carries the count 3, the price 50, the discount
        // 90 and the amount 135, as paid in payMemberBill.
        expected.consumeMoney = 135;
        expected.lines = {{QStringLiteral("洗剪吹"), 3.0, 50.0, 90.0, 135.0}};
        const MemberFigures after = figures(env, "0002");
        // 500 − 135 = 365 is left on the card. The points and total are read back from the stored
        // figures rather than worked out here.
        KIRN_COMPARE_EXACT(after.remainSum, 365.0);
        expected.member = {365.0, double(after.cent), after.consumeAllMoney.toYuan()};
        const ReceiptLayout layout = printer == QStringLiteral("POS58") ? ReceiptLayout::Pos58 : ReceiptLayout::Pos76;
        // Comparing every text together with its position ties the page to the chosen layout, not
        // just to the figures.
        QCOMPARE(page.texts, billReceiptPage(layout, expected).texts);
        const QStringList texts = test::textsOf(page);
        // The discount line is 150 − 135 = 15.
        QVERIFY(texts.contains(QStringLiteral("合计金额:￥150.00")));
        QVERIFY(texts.contains(QStringLiteral("优惠金额:￥15.00")));
        // A card payment has no cash received nor change.
        QVERIFY(!texts.contains(QStringLiteral("实收金额:￥0.00")));
        for (const QString &t : texts)
            QVERIFY2(!t.startsWith(QStringLiteral("实收金额")) && !t.startsWith(QStringLiteral("找")), qPrintable(t));
    }

    void walkInReceiptHasNoCardLines()
    {
        TestEnvironment env;
        addShop(env);
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        pos.openWalkIn();
        pos.addService(QStringLiteral("0101"));
        pos.pay(Settlement{});
        // A walk-in receipt ends with the walk-in closing line and has no card number, balance or
        // points line.
        const QStringList texts = test::textsOf(env.pageOutput.lastPage());
        QVERIFY(texts.contains(QStringLiteral("谢谢光临，欢迎再次光临")));
        for (const QString &t : texts)
            QVERIFY2(!t.startsWith(QStringLiteral("卡号")) && !t.startsWith(QStringLiteral("卡内余额"))
                         && !t.startsWith(QStringLiteral("积分")),
                     qPrintable(t));
    }

    // Under "未结" the paid bill leaves the list, but the receipt is still its own.
    void receiptUnderTheUnpaidFilterIsThePaidBills()
    {
        TestEnvironment env;
        addShop(env);
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        pos.openWalkIn();
        // Two bills are opened so that one unpaid bill is left after the second is paid.
        pos.openWalkIn();
        pos.addService(QStringLiteral("0102"));
        const QString paid = pos.currentBillId();
        pos.filter(QStringLiteral("未结"));
        // Applying the filter keeps the current bill selected.
        QCOMPARE(pos.currentBillId(), paid);
        pos.pay(Settlement{});
        QVERIFY(test::textsOf(env.pageOutput.lastPage()).contains(QStringLiteral("消费号:") + paid));
        QVERIFY(test::textsOf(env.pageOutput.lastPage()).contains(QStringLiteral("应付金额:￥80.00")));
        // The paid bill leaves the unpaid list, so one bill remains. That bill becomes current and
        // can be paid.
        QCOMPARE(pos.billCount(), 1);
        QVERIFY(pos.currentBillId() != paid);
        QVERIFY(pos.enabled("bntpay"));
    }

    // A printer that fails says so; the payment is stored all the same.
    void printerFailureKeepsThePayment()
    {
        TestEnvironment env;
        addShop(env);
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        pos.openWalkIn();
        pos.addService(QStringLiteral("0101"));
        // Only the next page output fails.
        env.pageOutput.failNext();
        pos.pay(Settlement{});
        // The print question comes first, then the error message.
        QCOMPARE(env.prompter.texts(), (QStringList{"打印收款单据吗？", "打印出错！"}));
        // The Consume row is marked paid despite the printing error.
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume WHERE ConsumeID = ?", {pos.currentBillId()}).toInt(), 1);
    }

    // A layout name that names no receipt printer prints nothing, without a message.
    void otherLayoutNamePrintsNothing()
    {
        TestEnvironment env;
        addShop(env);
        // A name that is neither POS58 nor POS76.
        env.context().configuration().printer = QStringLiteral("EPSON");
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        pos.openWalkIn();
        pos.addService(QStringLiteral("0101"));
        pos.pay(Settlement{});
        // The question is still asked, but no page is produced and no error message follows.
        QCOMPARE(env.prompter.texts(), QStringList{"打印收款单据吗？"});
        QVERIFY(env.pageOutput.pages.isEmpty());
    }

    // A cash checkout's receipt says what the customer handed over and the change, on the
    // receipt paper of a private cupsd's queue, read back from the PDF; the reprint, which no
    // longer knows them, has neither.
    void cashReceiptOfACheckoutThroughCups()
    {
        test::CupsTestServer cups;
        // Skips rather than fails when no private scheduler can be started, and reports the
        // reason.
        if (!cups.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.skipReason()));
        QVERIFY2(cups.addPdfQueue(QStringLiteral("pos58")), qPrintable(cups.lastError()));
        QVERIFY2(cups.setDefaultQueue(QStringLiteral("pos58")), qPrintable(cups.lastError()));

        TestEnvironment env;
        addShop(env);
        env.context().configuration().printer = QStringLiteral("POS58");
        // Sends receipts to the system's default printer instead of the captured page output. Here
        // that printer is the cups-pdf queue just made the default.
        env.printToDefaultPrinter();
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        pos.openWalkIn();
        pos.addService(QStringLiteral("0101"));
        Settlement s;
        // 100 handed over for 50 due gives 50 in change.
        s.received = 100;
        pos.pay(s);
        QCOMPARE(env.prompter.texts(), QStringList{"打印收款单据吗？"});

        // The queue writes the PDF on its own, so the test waits for one file.
        const QStringList pdfs = cups.waitForPdfs(1);
        QVERIFY2(pdfs.size() == 1, qPrintable(cups.logTail()));
        const QString text = test::pdfText(pdfs.first());
        QString why;
        QVERIFY2(test::containsInOrder(text, {QStringLiteral("应付金额:￥50.00"), QStringLiteral("实收金额:￥100.00"),
                                              QStringLiteral("找零:￥50.00"), QStringLiteral("谢谢光临，欢迎再次光临")},
                                       &why),
                 qPrintable(why + "\n" + text));
        const std::optional<QSizeF> size = test::pdfPageSize(pdfs.first());
        QVERIFY(size);
        // 58 mm is 58 × 72 / 25.4 ≈ 164.4 points, and up to 1.5 points of difference is allowed.
        QVERIFY2(qAbs(size->width() - 58 * 72 / 25.4) < 1.5, qPrintable(QString::number(size->width())));
    }

    // The real thing: the member's receipt of a real checkout on the system's default printer, a
    // cups-pdf queue of a private cupsd, read back from the PDF.
    void pos58MemberReceiptOfACheckoutThroughCups()
    {
        test::CupsTestServer cups;
        if (!cups.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.skipReason()));
        QVERIFY2(cups.addPdfQueue(QStringLiteral("pos58")), qPrintable(cups.lastError()));
        QVERIFY2(cups.setDefaultQueue(QStringLiteral("pos58")), qPrintable(cups.lastError()));

        TestEnvironment env;
        addShop(env);
        env.context().configuration().printer = QStringLiteral("POS58");
        env.printToDefaultPrinter();
        Tfmpos_tem window(env.context());
        window.show();
        PosDriver pos(window);
        // The same member checkout as above, this time printed through CUPS.
        const QString id = payMemberBill(env, pos);
        QCOMPARE(env.prompter.texts(), QStringList{"打印收款单据吗？"});

        const QStringList pdfs = cups.waitForPdfs(1);
        QVERIFY2(pdfs.size() == 1, qPrintable(cups.logTail()));
        const QString text = test::pdfText(pdfs.first());
        // Key lines, in the order they must appear in the extracted PDF text.
        QStringList expected{QStringLiteral("丽人坊美发沙龙"), QStringLiteral("消费号:") + id, QStringLiteral("顾客姓名:王芳"),
                             QStringLiteral("洗剪吹"), QStringLiteral("合计金额:￥150.00"), QStringLiteral("优惠金额:￥15.00"),
                             QStringLiteral("应付金额:￥135.00"), QStringLiteral("卡号:0002"), QStringLiteral("卡内余额:￥365.00"),
                             QStringLiteral("预约电话:0571-8888666"), QStringLiteral("店铺地址:解放路88号"),
                             QStringLiteral("谢谢惠顾")};
        QString why;
        QVERIFY2(test::containsInOrder(text, expected, &why), qPrintable(why + "\n" + text));
        // Every text of the page, in the layout's order.
        const BillReceipt receipt = frontDeskReceipt(env.context(), window.currentBill()->header(),
                                                     window.currentBill()->lines(), figures(env, "0002"));
        // Rebuilds the receipt from the window's current bill and the member's stored figures. It
        // then requires every text of the Pos58 page to appear in the PDF in the same order.
        QVERIFY2(test::containsInOrder(text, test::textsOf(billReceiptPage(ReceiptLayout::Pos58, receipt)), &why),
                 qPrintable(why + "\n" + text));
    }
};

// QTEST_MAIN, because the tests show a window.
QTEST_MAIN(TestPosReceipt)
#include "tst_posreceipt.moc"
