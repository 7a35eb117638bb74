/*
 * Drives the card windows of the demo shop's main window from end to end. Cards are created and
 * inserted with the separate kirn-card tool, and sale, top-up, loss report, unblock and
 * replacement are then done through menu entries by filling named widgets and clicking buttons.
 * Each step is checked on the simulated card, in the database rows and in the prompts, and the log
 * and the balance invariant are checked at the end. A second test prints the sale and top-up
 * receipts through a private CUPS scheduler with a PDF queue and reads the PDFs back for the order
 * of their text and the position of the shop name.
 */
#include "ExactMoney.h"
#include "CardTestRig.h"
#include "CardWindowFixture.h"
#include "CupsTestServer.h"
#include "DemoMainWindow.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "WidgetLookup.h"
#include "WindowCatalog.h"

#include "Tfmbinfo_mb.h"
#include "db/DemoData.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"
#include "windows/CardUseStateWindow.h"
#include "windows/Tfmadd_money1.h"
#include "windows/Tfmhuanka.h"
#include "windows/Tfmsellcard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;
using namespace kirn::test::widgets;

namespace {


// The demo shop with the card layer on over simulated cards, and the main window.
class Shop : public test::DemoMainWindow
{
public:
    Shop()
        : test::DemoMainWindow(Cards::Simulated, [](TestEnvironment &shop) {
              // The manager login is set before the main window is built, so every menu entry the
              // tests use is reachable.
              shop.context().loggedInOperator().loginName = QString::fromUtf8(demo::ManagerLogin);
          })
    {
        QVERIFY2(ok, qPrintable(error));
    }

    // The window a menu entry opens.
    template <typename Window>
    Window *open(const char *entry)
    {
        // The entry is triggered and the active subwindow's widget is cast to Window, giving null
        // when no subwindow is active or it is of another class. Triggering an entry whose window
        // is already open returns that same window, which the loss-report step relies on.
        main->entry(QString::fromLatin1(entry))->trigger();
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<Window *>(sub->widget()) : nullptr;
    }

    // Runs the card tool on this shop's home folder.
    bool kirnCard(const QStringList &arguments)
    {
        QProcess tool;
        // The tool gets this shop's home folder, so it works on the same simulated cards the
        // window reads.
        tool.start(qEnvironmentVariable("KIRN_TEST_BINARY_DIR") + QStringLiteral("/kirn-card"),
                   QStringList{QStringLiteral("--home"), env.home()} + arguments);
        // Success needs a finish within 30 seconds, a normal exit and exit code 0; if the tool
        // fails to start, waitForFinished returns false.
        return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

};

} // namespace

class TestCardMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString tool = qEnvironmentVariable("KIRN_TEST_BINARY_DIR") + QStringLiteral("/kirn-card");
        // A failure in initTestCase stops the whole run, since every test needs the tool.
        QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool + " is not built"));
    }

    // Sale, top-up, loss report, unblock and replacement from the menu of the demo shop, on
    // cards made with the card tool.
    void cardLifeFromTheMenu()
    {
        Shop shop;
        TestEnvironment &env = shop.env;
        QVERIFY(shop.kirnCard({"create", "blue"}));
        QVERIFY(shop.kirnCard({"insert", "blue"}));

        // 售会员卡: a 金卡 for 1000, 1100 on the card.
        auto *sale = shop.open<Tfmsellcard>("D1");
        QVERIFY(sale);
        QCOMPARE(sale->objectName(), QStringLiteral("Tfmsellcard"));
        box(*sale, "edticid")->setText(QStringLiteral("880001"));
        combo(*sale, "cmbctype")->setEditText(QStringLiteral("金卡"));
        box(*sale, "kbj")->setText(QStringLiteral("1000"));
        box(*sale, "ksj")->setText(QStringLiteral("1000"));
        box(*sale, "kye")->setText(QStringLiteral("1100"));
        combo(*sale, "cmbpaytype")->setCurrentIndex(0);
        click(*sale, "SpeedButton1");
        QCOMPARE(env.prompter.texts(), QStringList{"打印收款单据吗？"});
        QCOMPARE(env.pageOutput.pages.size(), 1);
        QCOMPARE(shop.rig->contents("blue").number, QStringLiteral("880001"));
        QCOMPARE(shop.rig->contents("blue").balance, 1100.0f);
        QCOMPARE(shop.rig->contents("blue").points, 100.0f);
        QCOMPARE(env.scalar("SELECT MemberRemainSuM || '|' || MemberCardType || '|' || MemberDiscount FROM Member"
                            " WHERE MemberCardID = '880001'").toString(),
                 QStringLiteral("1100.0|金卡|80.0"));
        env.prompter.clear();

        // 充值处理: the card read, the member found, 500 with 50 reward.
        auto *topUp = shop.open<Tfmadd_money1>("D3");
        QVERIFY(topUp);
        // sptdk reads the card and fills the number and the formatted balance; BitBtn1 then looks
        // up the member. With 500 and a reward of 50, both card and books go from 1100 to 1650.
        click(*topUp, "sptdk");
        QCOMPARE(box(*topUp, "Edit1")->text(), QStringLiteral("880001"));
        QCOMPARE(box(*topUp, "icmoney")->text(), QStringLiteral("￥1,100.00"));
        click(*topUp, "BitBtn1");
        box(*topUp, "sncmoney")->setText(QStringLiteral("500"));
        box(*topUp, "czjeyz")->setText(QStringLiteral("500"));
        box(*topUp, "reward")->setText(QStringLiteral("50"));
        combo(*topUp, "cmbpaytype")->setCurrentIndex(1);
        click(*topUp, "sptadd");
        QCOMPARE(env.prompter.texts(), QStringList{"打印收款单据吗？"});
        // Card and books agree on the 1100 usable from the sale and the 550 topped up.
        QCOMPARE(shop.rig->contents("blue").balance, 1650.0f);
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberRemainSuM FROM Member WHERE MemberCardID = '880001'").toDouble(), 1650.0);
        env.prompter.clear();

        // 挂失处理: the lost card can no longer be topped up.
        auto *loss = shop.open<Tfmdis_ic>("D2");
        QVERIFY(loss);
        box(*loss, "Edit1")->setText(QStringLiteral("880001"));
        click(*loss, "bntfind");
        click(*loss, "bntdis");
        QCOMPARE(env.scalar("SELECT MemberUseState FROM Member WHERE MemberCardID = '880001'").toInt(), 0);
        // Reopening D3 gives back the same window. The member is now lost, so the lookup is
        // refused with the loss prompt.
        QCOMPARE(shop.open<Tfmadd_money1>("D3"), topUp);
        click(*topUp, "BitBtn1");
        QCOMPARE(env.prompter.texts(), QStringList{"密码不对，或者该卡号的会员卡是挂失状态，不能冲值！"});
        env.prompter.clear();

        // 解挂处理.
        auto *unblock = shop.open<Tfm_undisic>("D4");
        QVERIFY(unblock);
        box(*unblock, "Edit1")->setText(QStringLiteral("880001"));
        click(*unblock, "bntfind");
        click(*unblock, "bntundis");
        QCOMPARE(env.scalar("SELECT MemberUseState FROM Member WHERE MemberCardID = '880001'").toInt(), 1);
        QCOMPARE(env.prompter.texts(), QStringList());

        // 旧卡换新卡 onto a second card.
        QVERIFY(shop.kirnCard({"create", "green"}));
        // The blue card is removed and the green one inserted, so the replacement writes onto the
        // new card.
        QVERIFY(shop.kirnCard({"remove"}));
        QVERIFY(shop.kirnCard({"insert", "green"}));
        auto *replacement = shop.open<Tfmhuanka>("D5");
        QVERIFY(replacement);
        // The picker is modal. driveModal fills it once it shows and returns false if it never
        // appears.
        QVERIFY(test::driveModal<members::Tfmbinfo_mb>([&] { click(*replacement, "bntpick"); },
                                                       [&](members::Tfmbinfo_mb &picker) {
            picker.findChild<QLineEdit *>("edtcardid")->setText(QStringLiteral("880001"));
            click(picker, "bntfilter");
            click(picker, "BitBtn1");
        }));
        QCOMPARE(box(*replacement, "edtmoney")->text(), QStringLiteral("￥1,650.00"));
        box(*replacement, "DBEdit1")->setText(QStringLiteral("880002"));
        click(*replacement, "bntchange");
        // The new card carries 880002 and the full 1650, and the books gain one member row and one
        // Card_AddReduce row for the new number.
        QCOMPARE(env.prompter.texts(), (QStringList{"换卡后，老卡的所有消费将转到新卡中", "换卡成功完毕！"}));
        QCOMPARE(shop.rig->contents("green").number, QStringLiteral("880002"));
        QCOMPARE(shop.rig->contents("green").balance, 1650.0f);
        QCOMPARE(env.scalar("SELECT count(*) FROM Member WHERE MemberCardID = '880002'").toInt(), 1);
        QCOMPARE(env.scalar("SELECT count(*) FROM Card_AddReduce WHERE ICID = '880002'").toInt(), 1);

        // Log entries of the environment's day, logins excluded and in logid order; the sale adds
        // none.
        QCOMPARE(env.scalar("SELECT group_concat(logtype, ',') FROM (SELECT logtype FROM logrecord"
                            " WHERE logdate = '2026-12-12' AND logtype <> '登录' ORDER BY logid)").toString(),
                 QStringLiteral("卡充值,卡挂失,卡解失,换卡"));
        KIRN_VERIFY_BALANCES(env);
    }

    // The two receipts on the system's default printer, a cups-pdf queue, read back from the
    // PDFs: their texts in order, the 8-byte shop name centred at x = 140.
    void receiptsThroughCups()
    {
        test::CupsTestServer cups;
        if (!cups.isRunning())
            QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler: ") + cups.skipReason()));
        // Both steps must succeed so that the receipts land in the PDF queue as the default
        // printer.
        QVERIFY2(cups.addPdfQueue(QStringLiteral("receipts")), qPrintable(cups.lastError()));
        QVERIFY2(cups.setDefaultQueue(QStringLiteral("receipts")), qPrintable(cups.lastError()));

        Shop shop;
        TestEnvironment &env = shop.env;
        // Output goes to the default printer instead of env.pageOutput.
        env.printToDefaultPrinter();
        QVERIFY(env.exec("UPDATE MyParameter SET SysShopName = '美发沙龙'"));
        env.context().reloadParameters();
        QVERIFY(shop.kirnCard({"create", "blue"}));
        QVERIFY(shop.kirnCard({"insert", "blue"}));

        auto *sale = shop.open<Tfmsellcard>("D1");
        box(*sale, "edticid")->setText(QStringLiteral("880001"));
        combo(*sale, "cmbctype")->setEditText(QStringLiteral("银卡"));
        box(*sale, "kbj")->setText(QStringLiteral("500"));
        box(*sale, "ksj")->setText(QStringLiteral("450"));
        box(*sale, "kye")->setText(QStringLiteral("500"));
        combo(*sale, "cmbpaytype")->setCurrentIndex(0);
        click(*sale, "SpeedButton1");
        auto *topUp = shop.open<Tfmadd_money1>("D3");
        // This time the number is typed in rather than read from the card.
        box(*topUp, "Edit1")->setText(QStringLiteral("880001"));
        click(*topUp, "BitBtn1");
        box(*topUp, "sncmoney")->setText(QStringLiteral("100"));
        box(*topUp, "czjeyz")->setText(QStringLiteral("100"));
        box(*topUp, "reward")->setText(QStringLiteral("20.5"));
        combo(*topUp, "cmbpaytype")->setCurrentIndex(0);
        click(*topUp, "sptadd");
        QCOMPARE(env.prompter.texts(), (QStringList{"打印收款单据吗？", "打印收款单据吗？"}));

        // Fewer than two PDFs within the wait fails with the scheduler log's tail attached.
        const QStringList pdfs = cups.waitForPdfs(2);
        QVERIFY2(pdfs.size() == 2, qPrintable(QStringLiteral("%1 PDFs; scheduler log:\n%2").arg(pdfs.size()).arg(cups.logTail())));
        const QString operatorLine = QStringLiteral("操作员：") + QString::fromUtf8(demo::ManagerLogin);
        const QList<QStringList> expected{
            {"美发沙龙", "日  期:2026-12-12", "消费号:ZD", "顾客姓名:880001", "消费类型 卡号   金额", "购卡   880001  ￥450.00",
             " 卡内可用金额：￥500.00", operatorLine, "预约电话:0571-8888666", "店铺地址:解放路88号", "谢谢惠顾，欢迎再次光临！"},
            {"美发沙龙", "日  期:2026-12-12", "顾客姓名:880001", "服务类型  金额  奖励", "充值   ￥100.00    ￥20.50",
             " 本次冲值合计金额：￥120.50", "卡号：880001", "充值前余额：￥500.00", "充值后累额：￥620.50", operatorLine,
             "预约电话:0571-8888666", "店铺地址:解放路88号", "谢谢惠顾，欢迎再次光临！"},
        };
        for (int i = 0; i < 2; ++i) {
            const QString text = test::pdfText(pdfs.at(i));
            QString why;
            // containsInOrder allows other text between the expected lines.
            QVERIFY2(test::containsInOrder(text, expected.at(i), &why), qPrintable(why + "\n" + text));
            const QList<test::PdfWord> words = test::pdfWords(pdfs.at(i));
            const auto name = test::pdfWord(words, QStringLiteral("美发沙龙"));
            const auto left = test::pdfWord(words, operatorLine);
            QVERIFY2(name && left, "words not found in the PDF");
            // The operator's line starts at x = 1, the name 139 units (of 203 per inch) further right.
            const double x = (name->xMin - left->xMin) * 203 / 72 + 1;
            QVERIFY2(qAbs(x - 140) < 3, qPrintable(QString::number(x)));
        }
    }
};

// QTEST_MAIN creates a full application object, since the windows and modal dialogs need widgets.
QTEST_MAIN(TestCardMenu)
#include "tst_cardmenu.moc"
