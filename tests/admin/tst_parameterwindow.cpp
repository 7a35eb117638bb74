/*
 * Drives the system-parameter window Tfm_parameter through its widgets and actions, then checks
 * what reached the MyParameter and Shop tables and the running context's parameters. Each test
 * builds a fresh TestEnvironment and opens the window, usually through ParameterWindow, which
 * finds child edits and actions by object name. Editing follows the window's own order: spmodify
 * before typing, then spsave. Messages and questions go to env.prompter, whose recorded texts show
 * whether the window complained and whose queued answers steer the close and delete questions. The
 * shop-text tests also cover the ShopTextsPanel inside the same window, once as an ordinary desk
 * and once as the built-in administrator.
 */
#include "TestEnvironment.h"

#include "ShopTextsPanel.h"
#include "Tfm_parameter.h"

#include "services/ShopDirectory.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QPointer>
#include <QtTest>

using namespace kirn;
using kirn::admin::Tfm_parameter;
using kirn::test::TestEnvironment;

namespace {

struct ParameterWindow
{
    // The window is built on env.context(), so it reads and writes the environment's database and
    // settings. Here env is declared before the wrapper, so it outlives the window.
    explicit ParameterWindow(TestEnvironment &env) : window(env.context()) {}
    // Shows the window and waits until it is exposed; returns false if that does not happen within
    // QtTest's default wait.
    bool open()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // findChild returns null for an unknown name, and the helpers below dereference it unchecked,
    // so a mistyped object name crashes the test instead of failing a check.
    QLineEdit *edit(const char *name) { return window.findChild<QLineEdit *>(name); }
    QAction *action(const char *name) { return window.findChild<QAction *>(name); }
    void click(const char *name) { action(name)->trigger(); }
    void type(const char *name, const QString &text)
    {
        // Selecting all first makes insert replace the whole text, as typing over a selection
        // would. QLineEdit::insert also truncates to the edit's maxLength, which
        // textsAreLimitedToTheirColumns relies on.
        edit(name)->selectAll();
        edit(name)->insert(text);
    }

    // The window is a plain member, so it is destroyed when the wrapper leaves the test's scope.
    Tfm_parameter window;
};

} // namespace

class TestParameterWindow : public QObject
{
    Q_OBJECT

private slots:
    // A window opened on an existing row starts out browsing: fields are read-only, save is
    // disabled and check boxes cannot be changed.
    void viewAndEditStates()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        QCOMPARE(p.window.windowTitle(), QStringLiteral("系统参数设置"));
        QVERIFY(!p.window.isEditing());
        QVERIFY(p.edit("DBEdit2")->isReadOnly());
        QCOMPARE(p.edit("DBEdit2")->text(), QStringLiteral("美发店"));
        QVERIFY(!p.action("spsave")->isEnabled());
        QVERIFY(!p.window.findChild<QCheckBox *>("DBCheckBox1")->isEnabled());

        // Modify switches to editing. Save and modify then swap their enabled states, so only one
        // of them can be used at a time.
        p.click("spmodify");
        QVERIFY(p.window.isEditing());
        QVERIFY(!p.edit("DBEdit2")->isReadOnly());
        QVERIFY(p.action("spsave")->isEnabled());
        QVERIFY(!p.action("spmodify")->isEnabled());
    }

    void saveStoresAndReloadsTheRunningSettings()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        p.click("spmodify");
        p.type("DBEdit2", "新店名");
        p.type("DBEdit11", "10");
        p.type("DBEdit8", "欢迎光临");
        p.window.findChild<QCheckBox *>("DBCheckBox2")->setChecked(true);
        p.click("spsave");
        // An empty list of prompter texts means the save raised no error or warning.
        QCOMPARE(env.prompter.texts(), QStringList());
        QVERIFY(!p.window.isEditing());
        // There is still exactly one row, so saving updated the existing row rather than adding
        // another.
        QCOMPARE(env.scalar("SELECT count(*) FROM MyParameter").toInt(), 1);
        QCOMPARE(env.scalar("SELECT SysShopName FROM MyParameter").toString(), QStringLiteral("新店名"));
        // A checked box is stored as 1.
        QCOMPARE(env.scalar("SELECT SysStockClue FROM MyParameter").toInt(), 1);
        // The context's parameters already hold the typed values, with no reload called by the
        // test, so a successful save refreshes the running settings. For example, "10" typed into
        // DBEdit11 reads back as sysCent 10.
        QCOMPARE(env.context().parameters().shopName, QStringLiteral("新店名"));
        QCOMPARE(env.context().parameters().sysCent, 10);
        QCOMPARE(env.context().parameters().printFootTitle, QStringLiteral("欢迎光临"));
        // Settings the window does not offer are left as they were.
        QVERIFY(env.scalar("SELECT SysICcomID FROM MyParameter").isNull());
        QCOMPARE(env.scalar("SELECT SysTreatClueDate FROM MyParameter").toInt(), 0);
    }

    // "收银时必须输入工号" starts off, is edited with the other checkout settings and is taken by
    // the running program at once.
    void staffRequiredAtCheckout()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        auto *box = p.window.findChild<QCheckBox *>("dbchkstaff");
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("收银时必须输入工号"));
        QVERIFY(!box->isChecked());
        QVERIFY(!box->isEnabled());
        // The running settings also start with the staff requirement off.
        QVERIFY(!env.context().parameters().staffRequired);
        p.click("spmodify");
        QVERIFY(box->isEnabled());
        box->setChecked(true);
        p.click("spsave");
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(env.scalar("SELECT SysStaffRequired FROM MyParameter").toInt(), 1);
        QVERIFY(env.context().parameters().staffRequired);
        // A second round clears the box and checks that 0 is written back, so the value is saved
        // in both directions.
        p.click("spmodify");
        box->setChecked(false);
        p.click("spsave");
        QCOMPARE(env.scalar("SELECT SysStaffRequired FROM MyParameter").toInt(), 0);
        QVERIFY(!env.context().parameters().staffRequired);
    }

    // With no parameter row there is nothing to browse, so the window opens straight into editing,
    // and the first save inserts exactly one row.
    void emptyTableStartsANewRow()
    {
        TestEnvironment env;
        QVERIFY(env.exec("DELETE FROM MyParameter"));
        ParameterWindow p(env);
        QVERIFY(p.open());
        QVERIFY(p.window.isEditing());
        p.type("DBEdit1", "07");
        p.type("DBEdit11", "5");
        p.click("spsave");
        QCOMPARE(env.scalar("SELECT count(*) FROM MyParameter").toInt(), 1);
        QCOMPARE(env.context().parameters().pointId, QStringLiteral("07"));
        QCOMPARE(env.context().parameters().sysCent, 5);
    }

    // Each row types more than the column holds and expects the prefix that fits. For example,
    // "123" in DBEdit1 keeps "12", a 13-digit telephone keeps 10 digits, and 20 copies of one
    // non-ASCII character keep 13, so the limit counts characters.
    void textsAreLimitedToTheirColumns_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("shop number") << "DBEdit1" << "123" << "12";
        QTest::newRow("telephone") << "DBEdit4" << "0123456789012" << "0123456789";
        QTest::newRow("title") << "DBEdit7" << QString(20, QChar(0x5e97)) << QString(13, QChar(0x5e97));
    }
    void textsAreLimitedToTheirColumns()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        p.click("spmodify");
        // qPrintable's pointer lives only until the end of the full expression, which is long
        // enough because edit() uses it at once.
        p.type(qPrintable(edit), typed);
        QCOMPARE(p.edit(qPrintable(edit))->text(), kept);
    }

    // Activating the window while editing must not reload the row over the typed text. The later
    // save proves the typed address is still the one written.
    void activationKeepsPendingEdits()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        p.click("spmodify");
        p.type("DBEdit3", "新地址");
        p.window.activate();
        QVERIFY(p.window.isEditing());
        QCOMPARE(p.edit("DBEdit3")->text(), QStringLiteral("新地址"));
        p.click("spsave");
        QCOMPARE(env.scalar("SELECT SysShopAddress FROM MyParameter").toString(), QStringLiteral("新地址"));
    }

    void functionKeyBar()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        // Key events reach the window's shortcuts only once it is the active window, so the test
        // activates it and waits before pressing keys.
        QApplication::setActiveWindow(&p.window);
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        QCOMPARE(p.action("spsave")->text(), QStringLiteral("保存F2"));
        QCOMPARE(p.action("spmodify")->text(), QStringLiteral("修改F5"));
        QCOMPARE(p.action("SpeedButton3")->text(), QStringLiteral("关闭F12"));

        // F5 modifies with the first field focused, F2 saves.
        QTest::keyClick(&p.window, Qt::Key_F5);
        QVERIFY(p.window.isEditing());
        // After F5 the first field, DBEdit1, holds the focus.
        QCOMPARE(QApplication::focusWidget(), p.edit("DBEdit1"));
        p.type("DBEdit2", "键盘店");
        // F2 goes to the focused edit rather than to the window, so the save shortcut must work
        // while an edit has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(!p.window.isEditing());
        QCOMPARE(env.scalar("SELECT SysShopName FROM MyParameter").toString(), QStringLiteral("键盘店"));
    }

    // The grid shows all 12 parameter columns, none hidden. The last one maps SysMemo1 and is
    // empty in the first row.
    void gridShowsEveryParameterColumn()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        auto *grid = p.window.findChild<DataGrid *>("DBGridEh1");
        QCOMPARE(grid->columnCount(), 12);
        QCOMPARE(grid->column(11).title, QStringLiteral("磁卡通信口"));
        QCOMPARE(grid->column(11).field, QStringLiteral("SysMemo1"));
        QVERIFY(grid->displayText(0, 11).isEmpty());
        for (int c = 0; c < grid->columnCount(); ++c)
            QVERIFY2(!grid->isColumnHidden(c), qPrintable(grid->column(c).title));
    }

    // The receipt texts of a chain's shops. A desk sees and edits its own shop only: the form
    // shows its number, fixed, and the first save adds the shop's row; the owner (the built-in
    // administrator) sees every shop, adds one by its number (a number taken is refused) and
    // deletes one after a question whose default is No.
    void shopTextsOfADeskAndOfTheOwner()
    {
        TestEnvironment env;
        // The desk's point number becomes '02', and the reload makes the context see it before the
        // window is built.
        QVERIFY(env.exec("UPDATE MyParameter SET PointID = '02'"));
        env.context().reloadParameters();
        // Shop 01 is stored directly, so there is a shop that belongs to no desk the test uses and
        // must stay out of the desk's list.
        QVERIFY(services::ShopDirectory(env.db()).save({"01", "总店", "解放路88号", "", ""}, nullptr));
        {
            ParameterWindow p(env);
            QVERIFY(p.open());
            admin::ShopTextsPanel *shops = p.window.shops();
            QVERIFY(!shops->ownerView());
            QCOMPARE(shops->grid()->rowCountOfResult(), 0); // shop 01 is not this desk's
            QCOMPARE(p.edit("edtshopid")->text(), QStringLiteral("02"));
            QVERIFY(p.edit("edtshopid")->isReadOnly());
            QVERIFY(p.window.findChild<QPushButton *>("bntshopadd")->isHidden());
            QVERIFY(p.window.findChild<QPushButton *>("bntshopdelete")->isHidden());
            p.type("edtshopname", QStringLiteral("湖滨店"));
            p.type("edtshoptel", QStringLiteral("87775555"));
            QTest::keyClick(p.edit("edtshopname"), Qt::Key_End); // typing marks the form edited
            QTest::keyClicks(p.edit("edtshopname"), QStringLiteral("A"));
            QVERIFY(shops->hasUnsavedEdits());
            p.window.findChild<QPushButton *>("bntshopsave")->click();
            QVERIFY(!shops->hasUnsavedEdits());
            // The expected text shows the columns joined by '|', with the empty address last and
            // the appended "A" kept in the name.
            QCOMPARE(env.rowText("SELECT ShopID, ShopName, ShopTel, ShopAddress FROM Shop WHERE ShopID = '02'"),
                     QStringLiteral("02|湖滨店A|87775555|"));
            QCOMPARE(shops->grid()->rowCountOfResult(), 1);
        }

        // The flag is set before the second window is built, and that window opens in the owner
        // view with both shops listed.
        env.context().loggedInOperator().builtInAdministrator = true;
        ParameterWindow owner(env);
        QVERIFY(owner.open());
        admin::ShopTextsPanel *shops = owner.window.shops();
        QVERIFY(shops->ownerView());
        QCOMPARE(shops->grid()->rowCountOfResult(), 2);
        QCOMPARE(owner.edit("edtshopid")->text(), QStringLiteral("02")); // the desk's own shop first
        // Adding clears the way for a new shop: its number edit becomes writable.
        owner.window.findChild<QPushButton *>("bntshopadd")->click();
        QVERIFY(!owner.edit("edtshopid")->isReadOnly());
        owner.type("edtshopid", QStringLiteral("01"));
        owner.type("edtshopname", QStringLiteral("又一个总店"));
        owner.window.findChild<QPushButton *>("bntshopsave")->click();
        // The duplicate number is refused with a message, and shop 01 keeps its old name.
        QCOMPARE(env.prompter.texts(), QStringList{"店号 01 已经存在，请重新输入！"});
        QCOMPARE(env.scalar("SELECT ShopName FROM Shop WHERE ShopID = '01'").toString(), QStringLiteral("总店"));
        // Clearing the recorded texts lets the next check see only what the second save produces.
        env.prompter.clear();
        // Only the number is retyped; the name typed before is still in its edit and is saved with
        // shop 03.
        owner.type("edtshopid", QStringLiteral("03"));
        owner.window.findChild<QPushButton *>("bntshopsave")->click();
        QVERIFY(env.prompter.texts().isEmpty());
        QCOMPARE(env.scalar("SELECT ShopName FROM Shop WHERE ShopID = '03'").toString(), QStringLiteral("又一个总店"));
        QCOMPARE(shops->grid()->rowCountOfResult(), 3);

        // Deleting asks first; No keeps the shop.
        QCOMPARE(owner.edit("edtshopid")->text(), QStringLiteral("03"));
        // The answer is queued before the click, so the prompter has it ready when the delete
        // question is asked.
        env.prompter.queue(PromptAnswer::No);
        owner.window.findChild<QPushButton *>("bntshopdelete")->click();
        // Exactly one question was asked, and its default is No.
        QCOMPARE(env.prompter.messages.size(), 1);
        QCOMPARE(env.prompter.messages.first().defaultAnswer, PromptAnswer::No);
        QCOMPARE(env.scalar("SELECT count(*) FROM Shop").toInt(), 3);
        // A second delete answered Yes removes shop 03, and the grid falls back to two rows.
        env.prompter.queue(PromptAnswer::Yes);
        owner.window.findChild<QPushButton *>("bntshopdelete")->click();
        QCOMPARE(env.scalar("SELECT count(*) FROM Shop WHERE ShopID = '03'").toInt(), 0);
        QCOMPARE(shops->grid()->rowCountOfResult(), 2);
    }

    // Typed shop texts are not lost when the window closes: the question, as for the parameters.
    void closingWithUnsavedShopTexts_data()
    {
        // The answer is stored as an int and cast back to PromptAnswer in the test. The rows
        // column is 1 only when shop 01 named "HQ" ends up in the table.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("rows");
        QTest::newRow("save") << int(PromptAnswer::Save) << true << 1;
        QTest::newRow("discard") << int(PromptAnswer::Discard) << true << 0;
        QTest::newRow("cancel") << int(PromptAnswer::Cancel) << false << 0;
    }
    void closingWithUnsavedShopTexts()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, rows);
        TestEnvironment env;
        // The window sits in an MDI sub-window with WA_DeleteOnClose, so closing really destroys
        // it and the QPointer guard can show that. addSubWindow takes ownership of the window
        // created with new.
        QMdiArea area;
        area.resize(1000, 700);
        auto *window = new Tfm_parameter(env.context());
        QMdiSubWindow *sub = area.addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        window->show();
        auto *name = window->findChild<QLineEdit *>("edtshopname");
        // Real key clicks go into the shop name without pressing modify, which leaves the shop
        // panel with unsaved edits.
        QTest::keyClicks(name, QStringLiteral("HQ"));
        QPointer<QMdiSubWindow> guard(sub);
        env.prompter.queue(PromptAnswer(answer));
        // SpeedButton3 is the close action, labelled F12.
        window->findChild<QAction *>("SpeedButton3")->trigger();
        QCOMPARE(env.prompter.texts(), QStringList{"数据已修改，是否保存？"});
        QCOMPARE(env.scalar("SELECT count(*) FROM Shop WHERE ShopID = '01' AND ShopName = 'HQ'").toInt(), rows);
        if (closed)
            QTRY_VERIFY(guard.isNull());
        else
            QVERIFY(sub->isVisible() && window->shops()->hasUnsavedEdits());
    }

    void closingWhileEditing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        // The stored column is the shop name expected in MyParameter afterwards. Discard and
        // cancel both leave the original name.
        QTest::newRow("save") << int(PromptAnswer::Save) << true << "新店名";
        QTest::newRow("discard") << int(PromptAnswer::Discard) << true << "美发店";
        QTest::newRow("cancel") << int(PromptAnswer::Cancel) << false << "美发店";
    }
    void closingWhileEditing()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        TestEnvironment env;
        QMdiArea area;
        area.resize(1000, 700);
        auto *window = new Tfm_parameter(env.context());
        QMdiSubWindow *sub = area.addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        window->show();
        window->findChild<QAction *>("spmodify")->trigger();
        auto *name = window->findChild<QLineEdit *>("DBEdit2");
        name->selectAll();
        name->insert(QStringLiteral("新店名"));

        QPointer<QMdiSubWindow> guard(sub);
        env.prompter.queue(PromptAnswer(answer));
        window->findChild<QAction *>("SpeedButton3")->trigger(); // 关闭F12
        QCOMPARE(env.prompter.texts(), QStringList{"数据已修改，是否保存？"});
        // The question offers Save, Discard and Cancel, matching the three data rows.
        QCOMPARE(env.prompter.messages.first().buttons, PromptButtons::SaveDiscardCancel);
        QCOMPARE(env.scalar("SELECT SysShopName FROM MyParameter").toString(), stored);
        // Whatever the answer, the table still holds a single row.
        QCOMPARE(env.scalar("SELECT count(*) FROM MyParameter").toInt(), 1);
        if (closed) {
            QTRY_VERIFY(guard.isNull());
            // After saving or discarding, the running settings match what the table holds.
            QCOMPARE(env.context().parameters().shopName, stored);
            return;
        }
        QVERIFY(sub->isVisible());
        // Cancel leaves the window editing with the typed name untouched.
        QVERIFY(window->isEditing());
        QCOMPARE(name->text(), QStringLiteral("新店名"));

        // Browsing, it closes without a question.
        env.prompter.clear();
        // Saving returns the window to browsing, so the direct close below asks nothing.
        window->findChild<QAction *>("spsave")->trigger();
        sub->close();
        QVERIFY(env.prompter.texts().isEmpty());
        QTRY_VERIFY(guard.isNull());
    }

    void failedSaveStaysInEditAndKeepsSettings()
    {
        TestEnvironment env;
        // Updates on MyParameter are made to fail, so the save below takes its error path.
        QVERIFY(env.refuseWrites("UPDATE", "MyParameter"));
        ParameterWindow p(env);
        QVERIFY(p.open());
        p.click("spmodify");
        p.type("DBEdit2", "改不了");
        p.click("spsave");
        // One message reports the failure. The window stays in editing with the typed text, and
        // the running settings keep the old name, because they change only after a successful
        // write.
        QCOMPARE(env.prompter.messages.size(), 1);
        QVERIFY(env.prompter.lastText().startsWith(QStringLiteral("数据保存出错")));
        QVERIFY(p.window.isEditing());
        QCOMPARE(p.edit("DBEdit2")->text(), QStringLiteral("改不了"));
        QCOMPARE(env.context().parameters().shopName, QStringLiteral("美发店"));
    }
};

// QTEST_MAIN builds the application and runs every private slot as a test. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestParameterWindow)
#include "tst_parameterwindow.moc"
