/*
 * Drives the main window TFmMain through its menus, toolbar, side bar, status bar, themes and
 * operator switch, and checks each result against a TestEnvironment that supplies a database, a
 * recording prompter and a scripted desktop. Every test builds its own environment and main window
 * through makeMain, and all of them share the one WindowRegistry filled in initTestCase, so
 * opening a child window goes through the two factory functions in the anonymous namespace.
 * Prompts are answered ahead of time by queuing PromptAnswer values, and launches and file choices
 * are read back from env.desktop. Database effects are checked with SQL on the same connection,
 * through env.scalar and logLines.
 */
#include "LoginTyping.h"
#include "RecordWindowDriver.h"
#include "TestEnvironment.h"
#include "AdminWindows.h"
#include "app/Desktop.h"
#include "config/Configuration.h"
#include "login/Tfmlogin.h"
#include "mainwindow/ChildWindowOptions.h"
#include "mainwindow/MachineAddress.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/Themes.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"
#include "text/Gbk.h"
#include "ui/recordwindow/RecordWindow.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QToolButton>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

// Registers QList<InterfaceAddresses> with the meta-type system, so that QTest::addColumn and
// QFETCH in machineAddressChoice can carry it as a data column.
Q_DECLARE_METATYPE(QList<kirn::InterfaceAddresses>)

namespace {

// A stand-in business window that counts how often it was built.
int g_created = 0;
QWidget *makeFakeWindow(AppContext &, QWidget *parent)
{
    // Tests zero g_created before an action and read it afterwards, so a window that is brought
    // forward instead of rebuilt leaves the count unchanged. This function sets no object name,
    // yet the tests expect the registry key as the child's object name.
    ++g_created;
    auto *w = new QLabel(QStringLiteral("窗口"), parent);
    w->setWindowTitle(QStringLiteral("支付类型"));
    return w;
}

// A report-like window that asks to be opened maximised.
QWidget *makeMaximisedWindow(AppContext &, QWidget *parent)
{
    auto *w = new QLabel(QStringLiteral("报表"), parent);
    w->setWindowTitle(QStringLiteral("营业统计分析"));
    // 600 by 400 is far below the 1366-wide main window in reportWindowsOpenMaximised, so a
    // sub-window wider than 1000 there can only come from maximising, not from this size.
    w->resize(600, 400);
    setOpensMaximised(w);
    return w;
}

// The cashier of the switch-operator tests: front desk and cards, no system or base data.
bool addCashier(TestEnvironment &env)
{
    // The two inserts run in order, and && stops at the first failure, so no operator row is added
    // without its group. The seven group texts are the columns AA to GG in order. The switch test
    // reads them back: AA '0000' turns A1 off, BB '0' turns BB off, CC '110' keeps C2 on and GG
    // '10000' turns G2 off. The password is bound to the ? parameter in the form
    // gbk::storedPasswordForm produces, so typing 1111 at login matches it.
    return env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupAA, PowerGroupBB, PowerGroupCC,"
                    " PowerGroupDD, PowerGroupEE, PowerGroupFF, PowerGroupGG) VALUES ('02', '收银员', '0000', '0', '110',"
                    " '1111', '0000000', '0', '10000')")
        && env.exec("INSERT INTO Operator (OperatorID, OperatorLoginName, OperatorPassword, OperatorPowerGroupID)"
                    " VALUES ('000002', '小美', ?, '02')",
                    {gbk::storedPasswordForm(QStringLiteral("1111"))});
}

// Reads the whole log table in logid order as "type|operator|memo" strings, e.g. "退出|anna|切换操作员",
// so a test can compare the exact sequence of entries in one QCOMPARE. An empty table gives an
// empty list.
QStringList logLines(TestEnvironment &env)
{
    QStringList out;
    QSqlQuery q(env.db());
    q.exec("SELECT logtype, logoperator, logmemo FROM logrecord ORDER BY logid");
    while (q.next())
        out << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString();
    return out;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    WindowRegistry registry;

    std::unique_ptr<TFmMain> makeMain(TestEnvironment &env)
    {
        // The login name is set before construction, so the operator panel and the log rows this
        // window writes read "anna". Each call builds a fresh window on the test's own environment
        // and the shared registry.
        env.context().loggedInOperator().loginName = QStringLiteral("anna");
        return std::make_unique<TFmMain>(env.context(), registry);
    }

    static QListWidgetItem *sideBarItem(TFmMain &main, const QString &page, const QString &text)
    {
        // Each side-bar page is a QListWidget named "Outbar1_" followed by the page title. The
        // first exact text match wins, and a missing page or item yields nullptr instead of
        // failing.
        auto *list = main.findChild<QListWidget *>(QStringLiteral("Outbar1_") + page);
        const auto items = list ? list->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem *>();
        return items.isEmpty() ? nullptr : items.first();
    }
    static bool sideBarItemEnabled(TFmMain &main, const QString &page, const QString &text)
    {
        QListWidgetItem *item = sideBarItem(main, page, text);
        // A missing item reads as disabled, because the flag is only tested when the pointer is
        // non-null.
        return item && (item->flags() & Qt::ItemIsEnabled);
    }

    // Relative luminance contrast of two colours (1 to 21).
    static double contrast(const QColor &a, const QColor &b)
    {
        // The lambda linearises each sRGB channel (divide by 12.92 up to 0.03928, otherwise the
        // 2.4 power curve) and weights the channels 0.2126, 0.7152 and 0.0722. The ratio adds 0.05
        // to both luminances, so white against black gives 1.05 / 0.05 = 21 and a colour against
        // itself gives 1.
        auto luminance = [](const QColor &c) {
            auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    static bool clickSideBarItem(TFmMain &main, const QString &page, const QString &text)
    {
        // Emits itemClicked directly instead of simulating a mouse click, so the signal reaches
        // the main window's handler even for an item without Qt::ItemIsEnabled. The greyed-item
        // tests therefore check that the handler itself refuses. Returns false only when the page
        // or the item is not found.
        auto *list = main.findChild<QListWidget *>(QStringLiteral("Outbar1_") + page);
        if (!list)
            return false;
        const auto items = list->findItems(text, Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        emit list->itemClicked(items.first());
        return true;
    }

private slots:
    void initTestCase()
    {
        // Registers makeFakeWindow under every key the tests open, and makeMaximisedWindow as
        // Tfm_count. The registry is a member that outlives each test's main window, so this runs
        // once for the whole case.
        for (const char *name : {"TFm_paytype", "Tfmadd_money1", "Tfm_undisic", "Tfmhuanka", "Tfm_parameter",
                                 "Tfm_powergroup", "Tfmjc_operator", "Tfmxt_data", "Tfmpos_tem", "Tfmjc_member"})
            registry.add(QLatin1String(name), makeFakeWindow);
        registry.add(QStringLiteral("Tfm_count"), makeMaximisedWindow);
    }

    void frameLayout()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        // entry looks up a menu action by its object name. This test fixes captions, hints and
        // visibility that other tests rely on, including that G10 and C3 stay hidden.
        QCOMPARE(main->windowTitle(), QStringLiteral("Tavilo软件"));
        QCOMPARE(main->entry("DD")->text(), QStringLiteral("  卡处理"));
        QCOMPARE(main->entry("D3")->text(), QStringLiteral("充值处理"));
        QCOMPARE(main->entry("D3")->statusTip(), QStringLiteral("冲值处理"));
        QCOMPARE(main->entry("A4")->statusTip(), QStringLiteral("数据备份"));
        QVERIFY(main->entry("B61")->statusTip().isEmpty());
        QVERIFY(!main->entry("G10")->isVisible());
        QVERIFY(!main->entry("C3")->isVisible());
        for (const char *name : {"ToolButton3", "ToolButton5", "ToolButton4", "tlb_C1", "tlb_C2", "ToolButton2"})
            QVERIFY2(main->findChild<QToolButton *>(QLatin1String(name)), name);
        QCOMPARE(main->findChild<QToolButton *>("ToolButton2")->statusTip(), QStringLiteral("退出系统"));
        // The status bar has five labels, Stbar_panel0 to Stbar_panel4. Later tests show that
        // panel 1 takes hints and panel 2 the operator.
        for (int i = 0; i < 5; ++i)
            QVERIFY(main->findChild<QLabel *>(QStringLiteral("Stbar_panel%1").arg(i)));
        // Theming starts on with theme 3, which themeMenuTicksTheCurrentTheme shows as the ticked
        // N22 entry.
        QVERIFY(main->themingOn());
        QCOMPARE(main->theme(), 3);
    }

    void openChildBringsOpenWindowForward()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        g_created = 0;
        // B20 opens TFm_paytype as the first sub-window. Tfm_parameter is opened next and the
        // first window is minimised. Triggering B20 again must then restore and activate the
        // existing widget, so g_created stays at 2, one per distinct window, and the list still
        // holds 2.
        main->entry("B20")->trigger();
        QWidget *first = main->mdiArea()->subWindowList().value(0)->widget();
        QCOMPARE(first->objectName(), QStringLiteral("TFm_paytype"));
        main->openChild("Tfm_parameter");
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("Tfm_parameter"));
        main->mdiArea()->subWindowList().value(0)->showMinimized();
        main->entry("B20")->trigger();
        QCOMPARE(g_created, 2);
        QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget(), first);
        QVERIFY(!main->mdiArea()->activeSubWindow()->isMinimized());
        // An unregistered name opens nothing, returns null and leaves the two windows as they are.
        QVERIFY(!main->openChild("Tfm_nothing"));
        QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    }

    void permissionsGovernMenusToolbarAndSideBar()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        g_created = 0;
        // As the expectations below show, position n of a text governs entry n of its group.
        // "0110" leaves A1 and A4 off and A2 and A3 on. "101" turns C2 and its button tlb_C2 off
        // and keeps tlb_C1 on. "1101" turns D3 off and D4 on, and D5, past the end of the text,
        // stays on. "11" covers G1 and G2, and the later G entries stay on. The second text "0"
        // turns off the BB menu.
        main->applyPermissions(OperatorPermissions::fromTexts(
            {"0110", "0", "101", "1101", "", "", "11"}));
        QVERIFY(!main->entry("A1")->isEnabled());
        QVERIFY(main->entry("A2")->isEnabled());
        QVERIFY(main->entry("A3")->isEnabled());
        QVERIFY(!main->entry("A4")->isEnabled());
        QVERIFY(!main->entry("BB")->isEnabled());
        QVERIFY(!main->entry("C2")->isEnabled());
        QVERIFY(!main->findChild<QToolButton *>("tlb_C2")->isEnabled());
        QVERIFY(main->findChild<QToolButton *>("tlb_C1")->isEnabled());
        QVERIFY(!main->entry("D3")->isEnabled());
        QVERIFY(main->entry("D4")->isEnabled());
        QVERIFY(main->entry("D5")->isEnabled());
        QVERIFY(main->entry("G1")->isEnabled());
        QVERIFY(main->entry("G2")->isEnabled());
        for (const char *name : {"G4", "G15", "G16", "G17"})
            QVERIFY2(main->entry(QLatin1String(name))->isEnabled(), name);

        // The base-data page still opens its windows with the menu switched off.
        QVERIFY(clickSideBarItem(*main, "基础档案", "支付类型"));
        // The count moves from 0 to 1 although BB is off.
        QCOMPARE(g_created, 1);
        // A disabled entry does nothing from the side bar or its toolbar button.
        QVERIFY(clickSideBarItem(*main, "会员卡处理", "卡充值"));
        QVERIFY(clickSideBarItem(*main, "业务处理", "前台收银"));
        main->findChild<QToolButton *>("tlb_C2")->click();
        QCOMPARE(g_created, 1);
        // "1101" leaves these two items enabled, so each builds one window and the count reaches
        // 3.
        QVERIFY(clickSideBarItem(*main, "会员卡处理", "卡解挂"));
        QVERIFY(clickSideBarItem(*main, "会员卡处理", "旧卡换新卡"));
        QCOMPARE(g_created, 3);
    }

    // The seven characters of PowerGroupEE govern the seven entries of 产品进销存, one each; the
    // goods base data goes with 基础档案.
    void goodsRightsGovernTheirEntries_data()
    {
        // Each row holds the fifth text, PowerGroupEE, and the expected E1 to E7 states as a
        // string of 0s and 1s. "00" gives "0011111": characters past the end of the text grant, so
        // only E1 and E2 go off. An empty text grants all seven.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("all") << "1111111" << "1111111";
        QTest::newRow("stock-in and stock only") << "1010000" << "1010000";
        QTest::newRow("reports only") << "0001111" << "0001111";
        QTest::newRow("short text grants the rest") << "00" << "0011111";
        QTest::newRow("empty grants everything") << "" << "1111111";
    }
    void goodsRightsGovernTheirEntries()
    {
        QFETCH(QString, rights);
        QFETCH(QString, enabled);
        TestEnvironment env;
        auto main = makeMain(env);
        // Only the fifth text varies. The second text "0" keeps BB off whatever the goods rights
        // are, while B7 and B8 stay in the same menu as B1.
        main->applyPermissions(OperatorPermissions::fromTexts({"", "0", "", "", rights, "", ""}));
        QString shown;
        for (const char *name : {"E1", "E2", "E3", "E4", "E5", "E6", "E7"})
            shown += main->entry(QLatin1String(name))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(shown, enabled);
        QVERIFY(!main->entry("BB")->isEnabled());
        QCOMPARE(main->entry("B7")->parent(), main->entry("B1")->parent());
        QCOMPARE(main->entry("B8")->parent(), main->entry("B1")->parent());
        QCOMPARE(main->entry("EE")->text(), QStringLiteral("产品进销存"));
    }

    void nothingGrantedDisablesEveryGovernedElement()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        // nothing() must turn off every element listed by governedElements() as well as the tlb_C1
        // button, and everything() must then turn them on again.
        main->applyPermissions(OperatorPermissions::nothing());
        for (const GovernedElement &e : governedElements())
            QVERIFY2(!main->entry(QLatin1String(e.objectName))->isEnabled(), e.objectName);
        QVERIFY(!main->findChild<QToolButton *>("tlb_C1")->isEnabled());
        main->applyPermissions(OperatorPermissions::everything());
        for (const GovernedElement &e : governedElements())
            if (main->entry(QLatin1String(e.objectName))->isVisible()) // the hidden expense entry stays off
                QVERIFY2(main->entry(QLatin1String(e.objectName))->isEnabled(), e.objectName);
    }

    void guardedExitWithoutUnpaidBills()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        main->show();
        // The open child window checks that exiting closes the sub-windows. With no unpaid bill
        // the toolbar exit asks nothing, emits exitConfirmed once, hides the window and logs a
        // normal exit by anna.
        main->openChild("TFm_paytype");
        QSignalSpy exited(main.get(), &TFmMain::exitConfirmed);
        main->findChild<QToolButton *>("ToolButton2")->click();
        QCOMPARE(exited.count(), 1);
        QVERIFY(env.prompter.messages.isEmpty());
        QVERIFY(main->mdiArea()->subWindowList().isEmpty());
        QVERIFY(!main->isVisible());
        QCOMPARE(env.scalar("SELECT logtype || '|' || logoperator || '|' || logmemo FROM logrecord").toString(),
                 QStringLiteral("退出|anna|正常退出系统"));
    }

    void guardedExitWithUnpaidBills()
    {
        TestEnvironment env;
        // A Consume row with ConsumePayBoolean 0 is an open bill, which makes the guarded exit ask
        // first.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumePayBoolean) VALUES ('ZD00000001', 0)"));
        auto main = makeMain(env);
        main->show();
        QSignalSpy exited(main.get(), &TFmMain::exitConfirmed);

        // Answers are queued before the action that prompts. With Cancel, close() returns false,
        // the window stays visible, nothing is emitted and nothing is logged.
        env.prompter.queue(PromptAnswer::Cancel);
        QVERIFY(!main->close()); // a close request runs the same check
        QCOMPARE(env.prompter.lastText(), QStringLiteral("尚有未结业务，您一定要退出吗？"));
        QCOMPARE(env.prompter.messages.last().caption, QStringLiteral("程序退出提示"));
        QVERIFY(main->isVisible());
        QCOMPARE(exited.count(), 0);
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), 0);

        // With Ok the same guard proceeds, and the log memo records that bills were open.
        env.prompter.queue(PromptAnswer::Ok);
        main->findChild<QToolButton *>("ToolButton2")->click();
        QCOMPARE(exited.count(), 1);
        QCOMPARE(env.scalar("SELECT logmemo FROM logrecord").toString(),
                 QStringLiteral("非正常退出系统,关闭系统时有未结业务"));
    }

    void plainExitAsksAndLogsNothing()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumePayBoolean) VALUES ('ZD00000001', 0)"));
        auto main = makeMain(env);
        main->show();
        QSignalSpy exited(main.get(), &TFmMain::exitConfirmed);
        env.prompter.queue(PromptAnswer::Cancel);
        // N15 asks its own question on every trigger, with the 系统提示 caption even though a bill is
        // open. It writes no log row on either answer, and only Ok emits exitConfirmed.
        main->entry("N15")->trigger();
        QCOMPARE(exited.count(), 0);
        QVERIFY(main->isVisible());
        env.prompter.queue(PromptAnswer::Ok);
        main->entry("N15")->trigger();
        QCOMPARE(exited.count(), 1);
        QCOMPARE(env.prompter.texts(), QStringList({"确定退出系统吗？", "确定退出系统吗？"}));
        QCOMPARE(env.prompter.messages.last().caption, QStringLiteral("系统提示"));
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), 0);
    }

    void hintsGoToPanelOne()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        // A status tip sent to the main window lands in panel 1. An empty tip leaves the last hint
        // in place, and panel 0 stays empty.
        QStatusTipEvent tip(QStringLiteral("参数设定"));
        QApplication::sendEvent(main.get(), &tip);
        QCOMPARE(main->panelText(1), QStringLiteral("参数设定"));
        QStatusTipEvent empty{QString()};
        QApplication::sendEvent(main.get(), &empty);
        QCOMPARE(main->panelText(1), QStringLiteral("参数设定"));
        QVERIFY(main->panelText(0).isEmpty());
    }

    void activationShowsOperator()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        main->show();
        // The operator panel is filled on activation, so the test waits for the window to become
        // active before reading panel 2.
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QCOMPARE(main->panelText(2), QStringLiteral("登录员:anna"));
    }

    void counterReset()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        // B30 resets the DJBH counters XFLSD and FWXFD only when Consume is empty. First the row
        // ZD00000041 blocks it and XFLSD stays 41. After the row is deleted both counters become
        // 0, so their sum is 0. With no DJBH row at all the reset reports failure.
        QVERIFY(env.exec("UPDATE DJBH SET XFLSD = 41, FWXFD = 9"));
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumePayBoolean) VALUES ('ZD00000041', 1)"));
        main->entry("B30")->trigger();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("已有交易记录，单据将不能被初始化"));
        QCOMPARE(env.scalar("SELECT XFLSD FROM DJBH").toInt(), 41);
        QVERIFY(env.exec("DELETE FROM Consume"));
        main->entry("B30")->trigger();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("单据编号维护成功！"));
        QCOMPARE(env.scalar("SELECT XFLSD + FWXFD FROM DJBH").toInt(), 0);
        QVERIFY(env.exec("DELETE FROM DJBH"));
        main->entry("B30")->trigger();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("单据编号维护失败！"));
    }

    void desktopPicture()
    {
        TestEnvironment env;
        const QString bmp = env.home() + "/tile.bmp";
        // 7 by 5 is a size the built-in picture does not have, so the picture size tells which
        // source was used.
        QImage image(7, 5, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(bmp, "BMP"));

        // The picture path is taken from the configuration when the window is built. A missing
        // file falls back to the built-in picture, and a second window built after pigfile points
        // at the BMP shows 7 by 5.
        env.context().configuration().pigfile = env.home() + "/missing.bmp";
        auto main = makeMain(env);
        const QSize builtIn = main->desktopPicture().size();
        QVERIFY(builtIn != QSize(7, 5));

        env.context().configuration().pigfile = bmp;
        auto second = std::make_unique<TFmMain>(env.context(), registry);
        QCOMPARE(second->desktopPicture().size(), QSize(7, 5));

        // Changing the picture: a warning, the chooser, the ini key and the new picture.
        QImage other(3, 3, QImage::Format_RGB32);
        other.fill(Qt::blue);
        const QString otherBmp = env.home() + "/other.bmp";
        QVERIFY(other.save(otherBmp, "BMP"));
        // env.desktop.choices queues what the file chooser returns. N210 warns about the BMP
        // format first, then loads the chosen 3 by 3 picture and writes its path to the
        // configuration under env.home(), where readConfiguration finds it.
        env.desktop.choices << otherBmp;
        main->entry("N210")->trigger();
        QCOMPARE(env.prompter.texts().first(),
                 QStringLiteral("你要更换的图片必须为【BMP格式图片】\r\n否则系统将不能正确显示"));
        QCOMPARE(main->desktopPicture().size(), QSize(3, 3));
        QCOMPARE(config::readConfiguration(env.home()).pigfile, otherBmp);

        // Cancelling the chooser changes nothing.
        env.desktop.choices << QString();
        main->entry("N210")->trigger();
        QCOMPARE(main->desktopPicture().size(), QSize(3, 3));
    }

    void themes()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        // N8 selects theme 1 and N23 theme 4, both with theming on and a non-empty style sheet.
        // N24 turns theming off and clears the style sheet. N5 selects theme 0 and leaves theming
        // off.
        main->entry("N8")->trigger();
        QCOMPARE(main->theme(), 1);
        QVERIFY(main->themingOn());
        QVERIFY(!main->styleSheet().isEmpty());
        main->entry("N24")->trigger();
        QVERIFY(!main->themingOn());
        QVERIFY(main->styleSheet().isEmpty());
        main->entry("N5")->trigger();
        QCOMPARE(main->theme(), 0);
        QVERIFY(!main->themingOn());
        main->entry("N23")->trigger();
        QCOMPARE(main->theme(), 4);
        QVERIFY(main->themingOn());
    }

    void helpersAndHelpFile()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        // N19 and ToolButton5 start the calculator and the editor, recorded in env.desktop.calls
        // in that order. N14 with no help.htm in env.home() opens nothing and shows one message.
        // Once the file exists, its path is opened.
        main->entry("N19")->trigger();
        main->findChild<QToolButton *>("ToolButton5")->click();
        QCOMPARE(env.desktop.calls, QStringList({"calculator", "editor"}));
        main->entry("N14")->trigger();
        QVERIFY(env.desktop.opened.isEmpty());
        QCOMPARE(env.prompter.messages.size(), 1);
        QFile help(env.home() + "/help.htm");
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        main->entry("N14")->trigger();
        QCOMPARE(env.desktop.opened, QStringList{env.home() + "/help.htm"});
    }

    void sideBarItemsFollowTheirEntries()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        g_created = 0;
        main->applyPermissions(OperatorPermissions::fromTexts({"0110", "0", "010", "1101", "", "", "01"}));
        // Each row names a side-bar page, an item caption and whether the item should be enabled
        // under these rights. The leading space in " 权限组定义" belongs to the caption, since the
        // lookup matches exactly.
        const struct
        {
            const char *page;
            const char *item;
            bool enabled;
        } expected[] = {
            {"系统管理", "参数设定", false},   {"系统管理", "数据维护", false},   {"系统管理", " 权限组定义", true},
            {"系统管理", "操作员定义", true},  {"业务处理", "前台收银", true},    {"业务处理", "会员管理", false},
            {"会员卡处理", "售会员卡", true},  {"会员卡处理", "卡充值", false},   {"会员卡处理", "卡解挂", true},
            {"会员卡处理", "旧卡换新卡", true}, {"报表查询", "营业额表", false},  {"报表查询", "服务分析表", true},
            // The base-data page acts on entries inside the switched-off menu, which stay on.
            {"基础档案", "支付类型", true},    {"基础档案", "初始单据", true},
        };
        for (const auto &e : expected)
            QVERIFY2(sideBarItemEnabled(*main, QString::fromUtf8(e.page), QString::fromUtf8(e.item)) == e.enabled, e.item);
        QVERIFY(!main->entry("BB")->isEnabled());

        // A greyed item does nothing when clicked: no window, no menu.
        QVERIFY(clickSideBarItem(*main, "系统管理", "参数设定"));
        QVERIFY(clickSideBarItem(*main, "业务处理", "会员管理"));
        QCOMPARE(g_created, 0);
        QVERIFY(!main->findChild<QMenu *>("Popmenu")->isVisible());

        // everything() re-enables every listed item, so disabling is not one-way.
        main->applyPermissions(OperatorPermissions::everything());
        for (const auto &e : expected)
            QVERIFY2(sideBarItemEnabled(*main, QString::fromUtf8(e.page), QString::fromUtf8(e.item)), e.item);
    }

    void sideBarAndToolBarPictures()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        QList<QImage> seen;
        QStringList names;
        // Renders every icon on the Outbar1_ pages at 48 by 48 and compares each with all earlier
        // ones, so no two of the 26 items share a picture. A failure message names both captions.
        for (QListWidget *list : main->findChildren<QListWidget *>()) {
            if (!list->objectName().startsWith("Outbar1_"))
                continue;
            for (int i = 0; i < list->count(); ++i) {
                const QImage image = list->item(i)->icon().pixmap(48, 48).toImage();
                QCOMPARE(image.size(), QSize(48, 48));
                for (int k = 0; k < seen.size(); ++k)
                    QVERIFY2(seen.at(k) != image, qPrintable(names.at(k) + " / " + list->item(i)->text()));
                seen << image;
                names << list->item(i)->text();
            }
        }
        QCOMPARE(seen.size(), 26);

        // The toolbar's pictures share one size, so captions sit on one line.
        auto *bar = main->findChild<QToolBar *>("ToolBar1");
        // Only buttons named ToolButton… or tlb_… count, and there must be 6. Each has a 32 by 32
        // icon size, an icon that fills it, and the first button's height hint.
        const QList<QToolButton *> buttons = bar->findChildren<QToolButton *>(QRegularExpression("^(ToolButton|tlb_)"));
        QCOMPARE(buttons.size(), 6);
        for (QToolButton *b : buttons) {
            QCOMPARE(b->iconSize(), QSize(32, 32));
            QCOMPARE(b->icon().actualSize(QSize(32, 32)), QSize(32, 32));
            QCOMPARE(b->sizeHint().height(), buttons.first()->sizeHint().height());
        }
    }

    void themeMenuTicksTheCurrentTheme()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        // ticked lists the checked theme entries in a fixed order, joined by commas, so "N22"
        // means exactly one tick.
        auto ticked = [&main] {
            QStringList out;
            for (const char *name : {"N24", "N22", "N8", "N3", "N23", "N5"})
                if (main->entry(QLatin1String(name))->isChecked())
                    out << QLatin1String(name);
            return out.join(',');
        };
        QCOMPARE(ticked(), QStringLiteral("N22")); // XP, the start-up theme
        main->entry("N8")->trigger();
        QCOMPARE(ticked(), QStringLiteral("N8"));
        main->entry("N8")->trigger(); // choosing the ticked theme again keeps it ticked
        QCOMPARE(ticked(), QStringLiteral("N8"));
        main->entry("N24")->trigger();
        QCOMPARE(ticked(), QStringLiteral("N24"));
        main->entry("N5")->trigger(); // the player theme leaves theming off
        QCOMPARE(ticked(), QStringLiteral("N24"));
        QCOMPARE(main->theme(), 0);
        // After N5 has set theme 0 with theming off, N24 moves the tick to N5.
        main->entry("N24")->trigger();
        QCOMPARE(ticked(), QStringLiteral("N5"));
        main->entry("N23")->trigger();
        QCOMPARE(ticked(), QStringLiteral("N23"));
    }

    void statusBarReadableInEveryTheme_data()
    {
        QTest::addColumn<QString>("entry");
        for (const char *entry : {"N5", "N8", "N3", "N22", "N23", "N24"})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }
    void statusBarReadableInEveryTheme()
    {
        QFETCH(QString, entry);
        TestEnvironment env;
        auto main = makeMain(env);
        // A fixed size and an exposed window make the grab render the panel with a real layout.
        // For the N5 row, N22 is applied first. The long operator text gives the panel enough text
        // pixels to measure.
        main->resize(1024, 768);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        if (entry == "N5")
            main->entry("N22")->trigger();
        main->entry(entry)->trigger();
        auto *panel = main->findChild<QLabel *>("Stbar_panel2");
        panel->setText(QStringLiteral("登录员:店长店长店长"));
        QApplication::processEvents();
        const QImage image = panel->grab().toImage();
        // The pixel 3 across at mid-height is taken as the background. best starts at 1, the
        // lowest possible ratio, and keeps the highest contrast of any pixel against that
        // background. It must reach 4.5, so at least some text stands out; black text on white
        // would give 21.
        const QColor background = image.pixelColor(3, image.height() / 2);
        double best = 1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrast(background, image.pixelColor(x, y)));
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("contrast %1").arg(best)));
    }

    void desktopTileHasNoSeams()
    {
        // Compares the left column with the right one and the top row with the bottom one of the
        // built-in tile, each channel within 2. Repeating the tile therefore shows no visible
        // edge.
        const QImage tile = themes::defaultDesktopPicture().toImage();
        auto close = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                && std::abs(a.blue() - b.blue()) <= 2;
        };
        const int w = tile.width(), h = tile.height();
        for (int y = 0; y < h; ++y)
            QVERIFY2(close(tile.pixelColor(0, y), tile.pixelColor(w - 1, y)), qPrintable(QString::number(y)));
        for (int x = 0; x < w; ++x)
            QVERIFY2(close(tile.pixelColor(x, 0), tile.pixelColor(x, h - 1)), qPrintable(QString::number(x)));
    }

    void failedLaunchesAreReported()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        // Setting env.desktop.failure makes launches fail with that text. The calculator and the
        // editor show it as it is, while the help entry's message contains it next to 帮助. All
        // three messages are warnings.
        env.desktop.failure = QStringLiteral("没有找到计算器程序，请安装以下程序之一：galculator");
        main->entry("N19")->trigger();
        QCOMPARE(env.prompter.lastText(), env.desktop.failure);
        env.desktop.failure = QStringLiteral("没有找到记事本（文本编辑器）程序，请安装以下程序之一：mousepad");
        main->findChild<QToolButton *>("ToolButton5")->click();
        QCOMPARE(env.prompter.lastText(), env.desktop.failure);
        QFile help(env.home() + "/help.htm");
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.close();
        env.desktop.failure = QStringLiteral("没有找到打开文件的程序 xdg-open（请安装 xdg-utils）");
        main->entry("N14")->trigger();
        QVERIFY(env.prompter.lastText().contains(env.desktop.failure));
        QVERIFY(env.prompter.lastText().contains(QStringLiteral("帮助")));
        QCOMPARE(env.prompter.messages.size(), 3);
        for (const auto &m : env.prompter.messages)
            QCOMPARE(m.kind, PromptKind::Warning);
    }

    // "切换操作员" (系统管理, Ctrl+L): the open windows close, the login window comes back and
    // the new operator's rights apply at once; the change is logged.
    void switchOperatorAppliesTheNewOperatorsRights()
    {
        TestEnvironment env;
        QVERIFY(addCashier(env));
        auto main = makeMain(env);
        // Rights are set to everything first, so the disabled states checked later can only come
        // from the new operator's group.
        main->applyPermissions(OperatorPermissions::everything());
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->openChild("TFm_paytype");
        main->openChild("Tfm_parameter");
        QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
        int logins = 0;
        // The login runner takes the place of the interactive login. It counts its calls and types
        // 小美 and 1111 into the login window.
        main->setLoginRunner([&logins](Tfmlogin &login) {
            ++logins;
            return test::loginByTyping(QStringLiteral("小美"), QStringLiteral("1111"))(login);
        });

        QCOMPARE(main->entry("N16")->text(), QStringLiteral("切换操作员"));
        QCOMPARE(main->entry("N16")->parent(), main->findChild<QMenu *>("AA"));
        QCOMPARE(main->entry("N16")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        // The key is sent to the main window, so the test goes through the Ctrl+L binding and not
        // through the action itself.
        QTest::keyClick(main.get(), Qt::Key_L, Qt::ControlModifier);

        QCOMPARE(logins, 1);
        // QTRY_VERIFY spins the event loop until the sub-window list empties or the wait times
        // out.
        QTRY_VERIFY(main->mdiArea()->subWindowList().isEmpty());
        QCOMPARE(env.context().loggedInOperator().loginName, QStringLiteral("小美"));
        QCOMPARE(main->panelText(2), QStringLiteral("登录员:小美"));
        // The cashier's group: no 参数设定, no 基础档案, the front desk and cards.
        QVERIFY(!main->entry("A1")->isEnabled());
        QVERIFY(!main->entry("BB")->isEnabled());
        QVERIFY(main->entry("C2")->isEnabled());
        QVERIFY(!main->entry("G2")->isEnabled());
        QVERIFY(!sideBarItemEnabled(*main, "系统管理", "参数设定"));
        // The switch writes an exit row for the old operator and then a login row for the new one,
        // and shows no message.
        QCOMPARE(logLines(env), (QStringList{"退出|anna|切换操作员", "登录|小美|系统启动"}));
        QVERIFY(env.prompter.messages.isEmpty());
        QVERIFY(main->isVisible());
    }

    // A window with unsaved edits asks first; keeping the edits keeps the operator.
    void switchOperatorAsksAboutUnsavedEdits()
    {
        TestEnvironment env;
        QVERIFY(addCashier(env));
        WindowRegistry real;
        // Real windows are registered here, so that TFm_paytype is a RecordWindow whose pending
        // added row counts as unsaved edits.
        admin::registerWindows(real);
        env.context().loggedInOperator().loginName = QStringLiteral("anna");
        TFmMain main(env.context(), real);
        main.show();
        auto *payTypes = qobject_cast<RecordWindow *>(main.openChild("TFm_paytype"));
        QVERIFY(payTypes);
        test::RecordWindowDriver(*payTypes).run(RecordWindow::Action::Add); // a new row being typed
        int logins = 0;
        main.setLoginRunner([&logins](Tfmlogin &login) {
            ++logins;
            return test::loginByTyping(QStringLiteral("小美"), QStringLiteral("1111"))(login);
        });

        // Cancel keeps the edits: switchOperator returns false before any login runs, the window
        // stays open and nothing is logged. Discard then lets the switch go ahead.
        env.prompter.queue(PromptAnswer::Cancel);
        QVERIFY(!main.switchOperator());
        QCOMPARE(env.prompter.texts(), QStringList{Prompter::unsavedEditsQuestion()});
        QCOMPARE(logins, 0);
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(env.context().loggedInOperator().loginName, QStringLiteral("anna"));
        QVERIFY(logLines(env).isEmpty());

        env.prompter.clear();
        env.prompter.queue(PromptAnswer::Discard);
        QVERIFY(main.switchOperator());
        QCOMPARE(logins, 1);
        QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
        QCOMPARE(env.context().loggedInOperator().loginName, QStringLiteral("小美"));
    }

    // Leaving the login window leaves the program as "退出" does: asked first about open bills,
    // the login window comes back when the operator stays.
    void leavingTheLoginWindowLeavesTheProgram()
    {
        TestEnvironment env;
        QVERIFY(addCashier(env));
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumePayBoolean) VALUES ('ZD00000001', 0)"));
        auto main = makeMain(env);
        main->show();
        QSignalSpy exited(main.get(), &TFmMain::exitConfirmed);
        int logins = 0;
        // A runner that returns false is an abandoned login. The first Cancel keeps the program
        // open for the open bill and runs the login again. That call also returns false, and the
        // queued Ok then exits. So logins is 2, the question appears twice, exitConfirmed fires
        // once and switchOperator returns false.
        main->setLoginRunner([&logins](Tfmlogin &) { ++logins; return false; });
        env.prompter.queue(PromptAnswer::Cancel); // stay for the open bill: the login comes back
        env.prompter.queue(PromptAnswer::Ok);
        QVERIFY(!main->switchOperator());
        QCOMPARE(logins, 2);
        QCOMPARE(env.prompter.texts(), (QStringList{"尚有未结业务，您一定要退出吗？", "尚有未结业务，您一定要退出吗？"}));
        QCOMPARE(exited.count(), 1);
        // The switch is logged once, before the first login, and is followed by the abnormal-exit
        // row.
        QCOMPARE(logLines(env), (QStringList{"退出|anna|切换操作员", "退出|anna|非正常退出系统,关闭系统时有未结业务"}));
    }

    // The toolbar's 会员管理 opens the member window on a click; its arrow offers the menu.
    void memberButtonOpensTheMemberWindow()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        g_created = 0;
        auto *button = main->findChild<QToolButton *>("tlb_C1");
        // The button's arrow menu is Popmenu, while a plain click opens Tfmjc_member. Later, the
        // third text "011" turns off C1 and the button with it, although the other texts grant
        // everything.
        QCOMPARE(button->menu(), main->findChild<QMenu *>("Popmenu"));
        button->click();
        QCOMPARE(g_created, 1);
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("Tfmjc_member"));
        main->applyPermissions(OperatorPermissions::fromTexts({"1111", "1", "011", "1111", "", "", "11111"}));
        QVERIFY(!button->isEnabled());
    }

    // 帮助 opens the help page, or says why it cannot.
    void helpButtonOpensTheHelpPage()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        auto *help = main->findChild<QToolButton *>("ToolButton4");
        // help.htm is removed first, so the first click hits the missing-file message. The second
        // click opens the page without a new message. With a launch failure set, the third click
        // adds a message that carries the failure text.
        QFile::remove(env.home() + "/help.htm");
        help->click();
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("系统帮助文件没有找到")});
        QVERIFY(env.desktop.opened.isEmpty());
        QFile page(env.home() + "/help.htm");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        help->click();
        QCOMPARE(env.desktop.opened, QStringList{env.home() + "/help.htm"});
        QCOMPARE(env.prompter.messages.size(), 1);
        env.desktop.failure = QStringLiteral("没有找到打开文件的程序 xdg-open（请安装 xdg-utils）");
        help->click();
        QCOMPARE(env.prompter.messages.size(), 2);
        QVERIFY(env.prompter.lastText().contains(env.desktop.failure));
    }

    // 关于本系统: a Chinese box with the version, the database engine and file, and the licence.
    void aboutBoxNamesVersionDatabaseAndLicence()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        QCOMPARE(main->entry("About1")->text(), QStringLiteral("关于本系统"));
        main->entry("About1")->trigger();
        QCOMPARE(env.prompter.messages.size(), 1);
        const auto &box = env.prompter.messages.first();
        QCOMPARE(box.caption, QStringLiteral("关于本系统"));
        QCOMPARE(box.kind, PromptKind::Information);
        QVERIFY2(box.text.contains(QRegularExpression(QStringLiteral("版本：\\d+\\.\\d+"))), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("许可：")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("Tavilo软件工作室 版权所有")), qPrintable(box.text));
        // The engine name and the database file are checked only under SQLite. The version text
        // must show digits, a dot and more digits.
        if (TestEnvironment::engine() == db::Engine::Sqlite) {
            QVERIFY2(box.text.contains(QStringLiteral("数据库：SQLite 3.")), qPrintable(box.text));
            QVERIFY2(box.text.contains(QStringLiteral("数据库文件：") + QDir::toNativeSeparators(env.databaseFile())),
                     qPrintable(box.text));
        }
    }

    // A greyed side-bar item says why it does nothing.
    void greyedSideBarItemsSayWhy()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        main->applyPermissions(OperatorPermissions::fromTexts({"0110", "0", "010", "1101", "", "", "01"}));
        // Greyed items carry the no-rights tooltip and allowed items have none. everything()
        // clears the tooltip again.
        QCOMPARE(sideBarItem(*main, "系统管理", "参数设定")->toolTip(), QStringLiteral("没有此功能的权限"));
        QCOMPARE(sideBarItem(*main, "报表查询", "营业额表")->toolTip(), QStringLiteral("没有此功能的权限"));
        QVERIFY(sideBarItem(*main, "系统管理", "操作员定义")->toolTip().isEmpty());
        main->applyPermissions(OperatorPermissions::everything());
        QVERIFY(sideBarItem(*main, "系统管理", "参数设定")->toolTip().isEmpty());
    }

    // Report windows open maximised inside the main window; other windows keep their size.
    void reportWindowsOpenMaximised()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        main->resize(1366, 768);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QWidget *report = main->openChild("Tfm_count");
        QVERIFY(report);
        // openChild returns the widget, whose parent is its QMdiSubWindow. QTRY_COMPARE waits for
        // the maximised sub-window to reach the viewport size.
        auto *sub = qobject_cast<QMdiSubWindow *>(report->parentWidget());
        QVERIFY(sub->isMaximized());
        QTRY_COMPARE(sub->size(), main->mdiArea()->viewport()->size());
        QVERIFY(sub->size().width() > 1000);
    }

    void systemDesktopNamesWhatIsMissing()
    {
        // PATH points at a newly made empty directory, so no helper program can be found. It is
        // restored straight after the two launches and before any check, because a failed QVERIFY
        // returns from the test and would otherwise leave PATH changed.
        const QByteArray path = qgetenv("PATH");
        const QString empty = QDir::temp().filePath(QStringLiteral("kirn-empty-path"));
        QDir().mkpath(empty);
        qputenv("PATH", empty.toLocal8Bit());
        SystemDesktop desktop;
        const bool calculator = desktop.startCalculator();
        const QString calculatorFailure = desktop.lastFailure();
        const bool editor = desktop.startTextEditor();
        const QString editorFailure = desktop.lastFailure();
        qputenv("PATH", path);
        QVERIFY(!calculator);
        QVERIFY2(calculatorFailure.contains(QStringLiteral("计算器")) && calculatorFailure.contains("galculator"),
                 qPrintable(calculatorFailure));
        QVERIFY(!editor);
        QVERIFY2(editorFailure.contains(QStringLiteral("记事本")) && editorFailure.contains("mousepad"),
                 qPrintable(editorFailure));
        // Opening a file that does not exist fails, and the failure text says the file does not
        // exist.
        QVERIFY(!desktop.openFile(empty + "/missing.htm"));
        QVERIFY(desktop.lastFailure().contains(QStringLiteral("文件不存在")));
    }

    void machineAddressChoice_data()
    {
        QTest::addColumn<QList<InterfaceAddresses>>("interfaces");
        QTest::addColumn<QString>("shown");
        // The first flag is false only for eth1, the row named as down, and the second flag is
        // true only for lo. The rows fix the preference: a routable IPv4 address of an up
        // interface comes before a link-local 169.254 one, which comes before loopback. IPv6
        // addresses are never chosen, and the result is empty when no IPv4 address remains. Within
        // eth0 the IPv4 address is taken even though fe80::1 is listed first, and among routable
        // interfaces the first in the list wins: wlan0 before eth0.
        const InterfaceAddresses lo{"lo", true, true, {QHostAddress("127.0.0.1"), QHostAddress("::1")}};
        const InterfaceAddresses eth{"eth0", true, false, {QHostAddress("fe80::1"), QHostAddress("192.168.1.23")}};
        const InterfaceAddresses wifi{"wlan0", true, false, {QHostAddress("10.0.0.7")}};
        const InterfaceAddresses down{"eth1", false, false, {QHostAddress("172.16.0.2")}};
        const InterfaceAddresses linkLocal{"eth2", true, false, {QHostAddress("169.254.10.20")}};
        const InterfaceAddresses v6only{"eth3", true, false, {QHostAddress("2001:db8::5")}};
        QTest::newRow("loopback first, then the network") << QList<InterfaceAddresses>{lo, eth} << "192.168.1.23";
        QTest::newRow("first of two networks") << QList<InterfaceAddresses>{lo, wifi, eth} << "10.0.0.7";
        QTest::newRow("interface that is down skipped") << QList<InterfaceAddresses>{down, eth} << "192.168.1.23";
        QTest::newRow("link-local after routable") << QList<InterfaceAddresses>{linkLocal, eth} << "192.168.1.23";
        QTest::newRow("link-local before loopback") << QList<InterfaceAddresses>{lo, linkLocal} << "169.254.10.20";
        QTest::newRow("loopback only when nothing else") << QList<InterfaceAddresses>{lo, v6only, down} << "127.0.0.1";
        QTest::newRow("no IPv4 at all") << QList<InterfaceAddresses>{v6only} << "";
        QTest::newRow("no interfaces") << QList<InterfaceAddresses>{} << "";
    }
    void machineAddressChoice()
    {
        QFETCH(QList<InterfaceAddresses>, interfaces);
        QFETCH(QString, shown);
        QCOMPARE(chooseMachineAddress(interfaces), shown);
    }

    void machineAddressNeverEndsTheProgram()
    {
        TestEnvironment env;
        auto main = makeMain(env);
        main->show();
        // IP1 shows exactly one message whatever the network, and the window stays open. When
        // systemInterfaces returns a list, the text must show what chooseMachineAddress picks from
        // it, or the empty-address text when it picks nothing.
        main->entry("IP1")->trigger();
        QCOMPARE(env.prompter.messages.size(), 1);
        const QString text = env.prompter.lastText();
        QVERIFY2(text.startsWith("IP地址为：") || text == "IP地址为空！" || text == "没有成功返回IP地址",
                 qPrintable(text));
        // Never the host-name lookup's 127.0.1.1: a loopback address only when the machine has
        // nothing else.
        if (const auto interfaces = systemInterfaces()) {
            const QString chosen = chooseMachineAddress(*interfaces);
            QCOMPARE(text, chosen.isEmpty() ? QStringLiteral("IP地址为空！") : QStringLiteral("IP地址为：") + chosen);
        }
        QVERIFY(text != QStringLiteral("IP地址为：127.0.1.1"));
        QVERIFY(main->isVisible());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot. Each
// _data slot feeds its rows to the test of the same name.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
