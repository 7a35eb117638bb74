/*
 * Drives the program's MDI main window over the demo shop and checks how its base-data windows are
 * registered, opened, laid out and given the keyboard. Registration is checked against a fresh
 * WindowRegistry that only one subsystem's registrar has filled. The other tests build a
 * test::DemoMainWindow, or a DemoDesk that also activates it at a fixed size, then trigger menu
 * entries by their code, click side-bar lists and press function keys. Several tests end by
 * checking that the prompter recorded no message. The exit test queues prompter answers before
 * each click that will ask.
 */
#include "DemoMainWindow.h"
#include "TestEnvironment.h"
#include "WindowCatalog.h"
#include "AdminWindows.h"
#include "MembersWindows.h"
#include "db/DemoData.h"
#include "permissions/CoreWindows.h"
#include "windows/CardsWindows.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"
#include "ui/DataGrid.h"
#include "ui/GridFooter.h"
#include "ui/recordwindow/RecordWindow.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolBox>
#include <QToolButton>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

// The demo shop and its main window of 1024 by 768, active, with every right.
struct DemoDesk : test::DemoMainWindow
{
    // Stops the whole run with qFatal when the demo data could not be loaded, because a desk
    // without its data cannot serve any test. The window is activated only after that check.
    DemoDesk()
    {
        if (!ok)
            qFatal("demo data: %s", qPrintable(error));
        // The fitting test measures against this fixed size. For example, the parameter grid is
        // judged against a window laid out inside 1024 pixels.
        activateAt(1024, 768);
    }
};

// The program's windows, opened the way the operator opens them on the demo shop.
class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    // Every base-data window is registered under its class name by its own subsystem, and built
    // from the registry it carries its caption.
    void registeredByTheirSubsystems_data()
    {
        // Each row has four columns: the subsystem key into the registrar table below, the
        // registry key, the expected qualified meta-object class name, and the caption. An empty
        // qualified name means only the last "::" section is compared.
        QTest::addColumn<QString>("subsystem");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("qualifiedName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("支付类型") << "admin" << "TFm_paytype" << "kirn::admin::TFm_paytype" << "支付类型";
        QTest::newRow("服务类别") << "admin" << "Tfmsertype" << "kirn::admin::Tfmsertype" << "服务类别设置";
        QTest::newRow("服务定义") << "admin" << "Tfmjc_server" << "kirn::admin::Tfmjc_server" << "基础档案－服务设置";
        QTest::newRow("操作员设置") << "admin" << "Tfmjc_operator" << "kirn::admin::Tfmjc_operator" << "登录员设置";
        QTest::newRow("参数设定") << "admin" << "Tfm_parameter" << "kirn::admin::Tfm_parameter" << "系统参数设置";
        QTest::newRow("权限组设置") << "core" << "Tfm_powergroup" << "" << "权限组设置";
        QTest::newRow("卡类型") << "cards" << "Tfmjc_cardtype" << "" << "基础档案－卡类型设置";
        QTest::newRow("会员等级") << "members" << "Tfmjc_garden" << "" << "基础档案-会员等级";
        QTest::newRow("会员管理") << "members" << "Tfmjc_member" << "" << "会员管理－会员增加";
        QTest::newRow("修改会员折扣") << "members" << "Tfm_updatembdis" << "" << "修改会员折扣";
    }
    // Each row registers only the one subsystem it names into an empty registry. A window created
    // there therefore proves that this subsystem registers the class itself.
    void registeredByTheirSubsystems()
    {
        QFETCH(QString, subsystem);
        QFETCH(QString, className);
        QFETCH(QString, qualifiedName);
        QFETCH(QString, caption);
        // Maps each subsystem key to its registration function. value() on any other key returns
        // an empty std::function, and calling that throws std::bad_function_call, so every data
        // row must use one of these four keys.
        const QHash<QString, std::function<void(WindowRegistry &)>> registrars{
            {QStringLiteral("core"), [](WindowRegistry &r) { registerCoreWindows(r); }},
            {QStringLiteral("admin"), [](WindowRegistry &r) { admin::registerWindows(r); }},
            {QStringLiteral("cards"), [](WindowRegistry &r) { cards::registerWindows(r); }},
            {QStringLiteral("members"), [](WindowRegistry &r) { members::registerWindows(r); }},
        };
        // The environment supplies the context that the registry passes to the window's factory.
        TestEnvironment env;
        WindowRegistry registry;
        registrars.value(subsystem)(registry);
        // The unique_ptr owns the built window, so it is deleted at the end of each row. A null
        // result fails the row with the class name as its message.
        std::unique_ptr<QWidget> window(registry.create(className, env.context(), nullptr));
        QVERIFY2(window, qPrintable(className));
        QCOMPARE(window->windowTitle(), caption);
        // metaObject()->className() names the most derived class, for example
        // "kirn::admin::TFm_paytype" for the first row. The factory must therefore build that
        // class itself and not a base class.
        const QString built = QString::fromLatin1(window->metaObject()->className());
        // section("::", -1) keeps the text after the last "::". For a name such as
        // "kirn::cards::Tfmjc_cardtype" that gives "Tfmjc_cardtype", so only the bare class name
        // is pinned and the namespace is not.
        if (qualifiedName.isEmpty())
            QCOMPARE(built.section(QStringLiteral("::"), -1), className);
        else
            QCOMPARE(built, qualifiedName);
    }

    void baseDataWindowsOpenFromMenuAndSideBar_data()
    {
        // entry is the menu action's code; page and item name the side-bar list and its line. The
        // item is found with MatchExactly, so the leading space in one item text is part of the
        // match.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::newRow("参数设定") << "A1" << "系统管理" << "参数设定" << "Tfm_parameter" << "系统参数设置";
        QTest::newRow("权限组设置") << "A2" << "系统管理" << " 权限组定义" << "Tfm_powergroup" << "权限组设置";
        QTest::newRow("操作员设置") << "A3" << "系统管理" << "操作员定义" << "Tfmjc_operator" << "登录员设置";
        QTest::newRow("数据维护") << "A4" << "系统管理" << "数据维护" << "Tfmxt_data" << "数据维护";
        QTest::newRow("支付类型") << "B20" << "基础档案" << "支付类型" << "TFm_paytype" << "支付类型";
        QTest::newRow("会员等级") << "B4" << "基础档案" << "会员等级" << "Tfmjc_garden" << "基础档案-会员等级";
        QTest::newRow("服务类别") << "B61" << "基础档案" << "服务大类" << "Tfmsertype" << "服务类别设置";
        QTest::newRow("服务定义") << "B62" << "基础档案" << "服务设置" << "Tfmjc_server" << "基础档案－服务设置";
        QTest::newRow("卡类型") << "B1" << "基础档案" << "卡类型" << "Tfmjc_cardtype" << "基础档案－卡类型设置";
    }
    // Opens each window twice by two routes, the menu action and then a side-bar click, closing it
    // in between. It then triggers the menu a third time and checks that the open window is reused
    // instead of a second one being made.
    void baseDataWindowsOpenFromMenuAndSideBar()
    {
        QFETCH(QString, entry);
        QFETCH(QString, page);
        QFETCH(QString, item);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        // No activation is needed here, because this test checks only which sub-window exists, not
        // focus or geometry.
        test::DemoMainWindow demo;
        QVERIFY2(demo.ok, qPrintable(demo.error));
        TFmMain &main = *demo.main;

        main.entry(entry)->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow *sub = main.mdiArea()->subWindowList().first();
        // Both the widget's objectName and the last section of its class name must equal the
        // registry key.
        QCOMPARE(sub->widget()->objectName(), className);
        QCOMPARE(QString::fromLatin1(sub->widget()->metaObject()->className()).section("::", -1), className);
        QCOMPARE(sub->windowTitle(), caption);
        sub->close();
        // QTRY_COMPARE keeps processing events until the list is empty, which allows for a
        // sub-window that leaves the list only after close() has returned.
        QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);

        // The page's list is found by its object name, "Outbar1_" followed by the page caption.
        auto *list = main.findChild<QListWidget *>(QStringLiteral("Outbar1_") + page);
        QVERIFY(list);
        const auto items = list->findItems(item, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // Emitting itemClicked runs the connected handler without a real mouse event. The real
        // mouse route is covered by sideBarClickHandsTheKeyboardToTheWindow.
        emit list->itemClicked(items.first());
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(main.mdiArea()->subWindowList().first()->widget()->objectName(), className);
        // Choosing it again brings the same window forward.
        main.entry(entry)->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        // None of the opens, the close or the reuse may have put a message in front of the
        // operator.
        QVERIFY(demo.env.prompter.messages.isEmpty());
    }

    void baseDataWindowsFitAndTakeTheKeyboard_data()
    {
        QTest::addColumn<QString>("entry");
        // minimumRows is how many whole grid rows must be visible below the header, not counting
        // the rows hidden under the footer.
        QTest::addColumn<int>("minimumRows");
        // The parameter row has more columns than a 1024 screen is wide: its grid runs across
        // the whole window and scrolls.
        QTest::newRow("参数设定") << "A1" << 1;
        QTest::newRow("权限组设置") << "A2" << 15;
        QTest::newRow("操作员设置") << "A3" << 15;
        QTest::newRow("支付类型") << "B20" << 15;
        QTest::newRow("会员等级") << "B4" << 15;
        QTest::newRow("服务类别") << "B61" << 15;
        QTest::newRow("服务定义") << "B62" << 15;
        QTest::newRow("卡类型") << "B1" << 15;
    }
    // After a window is opened from its menu entry on an active desk, checks three things: it has
    // the focus, it fits the client area without sideways scrolling, and its function keys act at
    // once.
    void baseDataWindowsFitAndTakeTheKeyboard()
    {
        QFETCH(QString, entry);
        QFETCH(int, minimumRows);
        DemoDesk desk;
        // Focus checks mean something only once the platform reports the main window active, so
        // the test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(desk.main.get()));
        desk.main->entry(entry)->trigger();
        // The window just opened is the active sub-window.
        QMdiSubWindow *sub = desk.main->mdiArea()->activeSubWindow();
        QVERIFY(sub);
        QWidget *window = sub->widget();

        // The keyboard is in the window at once.
        QVERIFY(QApplication::focusWidget());
        // The focus widget must lie inside the opened window, not merely exist somewhere in the
        // application.
        QVERIFY(window->isAncestorOf(QApplication::focusWidget()));

        // The window lies inside the client area and its grid shows every column and row it
        // needs without scrolling sideways.
        QApplication::processEvents();
        // The sub-window's geometry is relative to the viewport, as the viewport's own rect is, so
        // contains() checks that no edge reaches past the client area. The failure message gives
        // the size, for example "900x600".
        const QRect area = desk.main->mdiArea()->viewport()->rect();
        QTRY_VERIFY2(area.contains(sub->geometry()), qPrintable(QStringLiteral("%1x%2").arg(sub->width()).arg(sub->height())));
        auto *grid = window->findChild<DataGrid *>();
        QVERIFY(grid);
        // The parameter window (A1) may scroll sideways. Its grid need only span nine tenths of
        // the window in integer arithmetic: a 1000-pixel window needs a grid at least 900 pixels
        // wide.
        if (entry == QLatin1String("A1")) {
            QVERIFY(grid->width() >= window->width() * 9 / 10);
        } else {
            // Every other grid needs no horizontal scrolling. The scroll range's maximum must
            // settle at 0, and the summed widths of the non-hidden columns must fit the viewport.
            QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
            int shownWidth = 0;
            for (int c = 0; c < grid->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    shownWidth += grid->columnWidth(c);
            QVERIFY(shownWidth <= grid->viewport()->width());
        }
        // Rows in view, those under the footer not counted.
        const int rowHeight = grid->verticalHeader()->defaultSectionSize();
        auto *footerRow = grid->findChild<GridFooter *>();
        // The footer's height is subtracted only when the grid reports it visible and a GridFooter
        // child exists. For example, a 500-pixel viewport with a 25-pixel footer and 24-pixel rows
        // gives (500 - 25) / 24 = 19 rows, which meets 15.
        const int footer = grid->footerVisible() && footerRow ? footerRow->height() : 0;
        QVERIFY2((grid->viewport()->height() - footer) / rowHeight >= minimumRows,
                 qPrintable(QString::number(grid->viewport()->height() / rowHeight)));
        // Every visible tab of every tab bar in the window must lie inside its bar and be at least
        // as wide as its text, so no tab caption is clipped.
        for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i))
                    continue;
                const QRect tab = tabs->tabRect(i);
                QVERIFY2(tabs->rect().contains(tab), qPrintable(tabs->tabText(i)));
                QVERIFY(tab.width() >= tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
            }
        }

        // Its function keys work without a click first.
        if (auto *record = qobject_cast<RecordWindow *>(window)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            QCOMPARE(record->mode(), RecordWindow::Mode::Adding);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
            QCOMPARE(record->mode(), RecordWindow::Mode::Browse);
        } else {
            // For other windows, F5 counts as working if it either sets the "editing" property or
            // puts the focus in the line edit named DBEdit1.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            QVERIFY(window->property("editing").toBool() || window->findChild<QLineEdit *>("DBEdit1")->hasFocus());
        }
        // No step of the open, the layout or the key presses may have prompted the operator.
        QVERIFY(desk.env.prompter.messages.isEmpty());
    }

    // Clicks side-bar items with real mouse events at each item's centre. After every click,
    // whether it opens a window or brings one forward, the active window must hold the focus.
    void sideBarClickHandsTheKeyboardToTheWindow()
    {
        DemoDesk desk;
        QVERIFY(QTest::qWaitForWindowActive(desk.main.get()));
        auto *list = desk.main->findChild<QListWidget *>(QStringLiteral("Outbar1_基础档案"));
        auto *toolBox = desk.main->findChild<QToolBox *>(QStringLiteral("Outbar1"));
        // The page is made the tool box's current one so its list is shown and the mouse click
        // lands on it.
        toolBox->setCurrentWidget(list);
        auto click = [list](const QString &text) {
            QListWidgetItem *item = list->findItems(text, Qt::MatchExactly).first();
            // The click carries no modifiers, and visualItemRect gives the position in viewport
            // coordinates, which is where the click is sent.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        };
        click(QStringLiteral("支付类型"));
        QWidget *payTypes = desk.main->mdiArea()->activeSubWindow()->widget();
        QVERIFY(payTypes->isAncestorOf(QApplication::focusWidget()));
        click(QStringLiteral("卡类型"));
        QWidget *cardTypes = desk.main->mdiArea()->activeSubWindow()->widget();
        // A different item opens a different window.
        QVERIFY(cardTypes != payTypes);
        QVERIFY(cardTypes->isAncestorOf(QApplication::focusWidget()));
        // Brought forward again, the window has the keyboard again.
        click(QStringLiteral("支付类型"));
        // Clicking the first item again activates the existing window, the very same widget.
        QCOMPARE(desk.main->mdiArea()->activeSubWindow()->widget(), payTypes);
        QVERIFY(payTypes->isAncestorOf(QApplication::focusWidget()));
        // F4 reaches the window that was brought forward, which proves the keyboard moved with it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(qobject_cast<RecordWindow *>(payTypes)->mode(), RecordWindow::Mode::Adding);
    }

    // F5 in the services window enters Modifying, and the focus must land on the field whose
    // object name is dbedt_Sname. Renaming that field breaks this test.
    void modifyFocusesTheFirstEditableField()
    {
        DemoDesk desk;
        QVERIFY(QTest::qWaitForWindowActive(desk.main.get()));
        desk.main->entry("B62")->trigger(); // services: the code stays, the name comes next
        auto *window = qobject_cast<RecordWindow *>(desk.main->mdiArea()->activeSubWindow()->widget());
        QVERIFY(window);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(window->mode(), RecordWindow::Mode::Modifying);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("dbedt_Sname"));
    }

    // Exiting with unsaved edits asks once. Cancel keeps the program, the edit and an empty log;
    // Save stores the record and lets the exit go through.
    void exitWaitsForAWindowWithUnsavedEdits()
    {
        DemoDesk desk;
        QVERIFY(QTest::qWaitForWindowActive(desk.main.get()));
        QVERIFY(desk.env.exec("UPDATE Consume SET ConsumePayBoolean = 1"));
        // Emptying the log means the count of 0 after Cancel and the single memo read after Save
        // can only come from this exit.
        QVERIFY(desk.env.exec("DELETE FROM logrecord"));
        desk.main->entry("B20")->trigger();
        auto *window = qobject_cast<RecordWindow *>(desk.main->mdiArea()->activeSubWindow()->widget());
        // Entering Adding and typing an id and a name leaves the window holding edits that are not
        // yet saved.
        window->execute(RecordWindow::Action::Add);
        window->findChild<QLineEdit *>("DBEdtID")->setText("09");
        window->findChild<QLineEdit *>("DBEdtName")->setText("支付宝");
        // The spy counts exitConfirmed, which shows whether the exit went through independently of
        // the window's visibility.
        QSignalSpy exited(desk.main.get(), &TFmMain::exitConfirmed);

        // The prompter answers from a queue, so each answer must be queued before the click that
        // asks; the first answer is Cancel.
        desk.env.prompter.queue(PromptAnswer::Cancel);
        desk.main->findChild<QToolButton *>("ToolButton2")->click();
        // Exactly one prompt was shown, and it carried this text.
        QCOMPARE(desk.env.prompter.texts(), QStringList{"数据已修改，是否保存？"});
        QCOMPARE(exited.count(), 0);
        QVERIFY(desk.main->isVisible());
        QCOMPARE(window->mode(), RecordWindow::Mode::Adding);
        // Cancel writes nothing to the log.
        QCOMPARE(desk.env.scalar("SELECT count(*) FROM logrecord").toInt(), 0);

        desk.env.prompter.queue(PromptAnswer::Save);
        desk.main->findChild<QToolButton *>("ToolButton2")->click();
        // After Save, exitConfirmed fires once, the typed record is in PayType under id "09", and
        // the one log row holds the exit memo.
        QCOMPARE(exited.count(), 1);
        QCOMPARE(desk.env.scalar("SELECT PayTypeName FROM PayType WHERE PayTypeID = '09'").toString(), QStringLiteral("支付宝"));
        QCOMPARE(desk.env.scalar("SELECT logmemo FROM logrecord").toString(), QStringLiteral("正常退出系统"));
    }
};

// QTEST_MAIN creates a QApplication, which these widget tests need.
QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
