/*
 * Exercises the generic record window: a grid of stored rows above text edits, with actions for
 * save, cancel, add, modify, delete, find, print and close. These actions switch the window
 * between browsing, adding and modifying. Most tests build a small fixture window over a table of
 * its own and drive it through RecordWindowDriver. They then compare the mode, the enabled
 * actions, the edits' text, the grid, the stored rows and the prompts recorded by the test
 * prompter. Further tests cover the find dialog, MDI activation, closing with unsaved edits,
 * number and GBK-width validators, the discount editor and delegate, and print preview.
 */
#include "ExactMoney.h"
#include "RecordWindowDriver.h"
#include "TestEnvironment.h"
#include "text/Gbk.h"
#include "ui/recordwindow/FieldEditors.h"
#include "ui/recordwindow/RecordWindow.h"
#include "ui/recordwindow/TFmfind.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSqlTableModel>
#include <QStandardItemModel>
#include <QtTest>

using namespace kirn;
using kirn::test::RecordWindowDriver;
using kirn::test::TestEnvironment;
using Action = RecordWindow::Action;
using Mode = RecordWindow::Mode;

namespace {

// A small record window over a table of its own: a 4-byte code, a 6-byte name and an amount
// that Add presets. Names "bad" are refused by the database; codes used by FixtureUse cannot
// be deleted.
class FixtureWindow final : public RecordWindow
{
public:
    // Declares the Code and Name grid columns and two edits bound to those columns, with widths of
    // 4 and 6 bytes. It marks them as the key and name edits and gives Find its prompt and search
    // column.
    explicit FixtureWindow(AppContext &context)
        : RecordWindow(context, QStringLiteral("Fixture"), QStringLiteral("测试窗口"), nullptr)
    {
        setGridColumns({GridColumn(QStringLiteral("Code"), QStringLiteral("编号")),
                        GridColumn(QStringLiteral("Name"), QStringLiteral("名称"))});
        QLineEdit *code = addTextEdit(QStringLiteral("编号："), QStringLiteral("edtCode"), QStringLiteral("Code"), 4);
        QLineEdit *name = addTextEdit(QStringLiteral("名称："), QStringLiteral("edtName"), QStringLiteral("Name"), 6);
        setKeyAndNameEdits(code, name);
        setFind(QStringLiteral("请输入代码:"), QStringLiteral("Code"));
    }

protected:
    // Runs for each added row. The Add test reads this 7.5 back from the stored row exactly.
    void fillNewRow() override { setFieldValue(QStringLiteral("Amount"), 7.5); }
};

struct Fixture
{
    // Tables and rows are created before the window, so its first open already sees them. Seeded
    // rows get the name 名 followed by the code, and the amount 1.
    explicit Fixture(const QStringList &codes = {})
    {
        // The CHECK makes the database itself refuse the name bad, which gives a save error that
        // is not a duplicate key.
        env.exec("CREATE TABLE Fixture (Code TEXT NOT NULL PRIMARY KEY,"
                 " Name TEXT CHECK (Name IS NULL OR Name <> 'bad'), Amount REAL)");
        // ON DELETE RESTRICT makes deleting a code that is still referenced here fail, which the
        // refused row of the delete test needs.
        env.exec("CREATE TABLE FixtureUse (Id INTEGER PRIMARY KEY,"
                 " Code TEXT REFERENCES Fixture (Code) ON DELETE RESTRICT)");
        for (const QString &code : codes)
            env.exec("INSERT INTO Fixture (Code, Name, Amount) VALUES (?, ?, 1)", {code, QStringLiteral("名") + code});
        window = std::make_unique<FixtureWindow>(env.context());
        driver = std::make_unique<RecordWindowDriver>(*window);
    }
    // Counts the rows actually stored, independent of what the grid shows.
    int storedRows() const { return env.scalar("SELECT count(*) FROM Fixture").toInt(); }
    // The texts of every prompt shown so far, in order.
    QStringList messages() const { return env.prompter.texts(); }

    // Declared first, so it is destroyed last: the driver goes first, then the window, then the
    // environment they use.
    TestEnvironment env;
    std::unique_ptr<FixtureWindow> window;
    std::unique_ptr<RecordWindowDriver> driver;
};

} // namespace

class TestRecordWindow : public QObject
{
    Q_OBJECT

private slots:
    void findDialogLayout()
    {
        // The dialog has fixed child names Label1 and Edit1, and a default prompt that setPrompt
        // replaces only with a non-empty text.
        TFmfind dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("代码查找"));
        auto *label = dialog.findChild<QLabel *>("Label1");
        QCOMPARE(label->text(), QStringLiteral("输入代码："));
        dialog.setPrompt(QString());
        QCOMPARE(label->text(), QStringLiteral("输入代码："));
        dialog.setPrompt(QStringLiteral("请输入员工类型代码:"));
        QCOMPARE(label->text(), QStringLiteral("请输入员工类型代码:"));
        QVERIFY(dialog.findChild<QLineEdit *>("Edit1"));
        QStringList buttons;
        for (const QPushButton *b : dialog.findChildren<QPushButton *>())
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{"确定", "取消"}));
    }

    void actionsCarryTheirCaptionsAndKeys_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("save") << int(Action::Save) << "Actsave" << "保存F2" << QKeySequence(Qt::Key_F2);
        QTest::newRow("undo") << int(Action::Undo) << "Actundo" << "取消F3" << QKeySequence(Qt::Key_F3);
        QTest::newRow("add") << int(Action::Add) << "Actadd" << "新增F4" << QKeySequence(Qt::Key_F4);
        QTest::newRow("modify") << int(Action::Modify) << "Actmodify" << "修改F5" << QKeySequence(Qt::Key_F5);
        QTest::newRow("delete") << int(Action::Delete) << "Actdelete" << "删除F6" << QKeySequence(Qt::Key_F6);
        QTest::newRow("find") << int(Action::Find) << "Actfind" << "查找F7" << QKeySequence(Qt::Key_F7);
        QTest::newRow("print") << int(Action::Print) << "Actprint" << "打印F10" << QKeySequence(Qt::Key_F10);
        QTest::newRow("close") << int(Action::Close) << "Actclose" << "关闭F12" << QKeySequence(Qt::Key_F12);
    }
    void actionsCarryTheirCaptionsAndKeys()
    {
        QFETCH(int, action);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        Fixture f;
        QAction *a = f.window->action(Action(action));
        QCOMPARE(a->objectName(), name);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut(), key);
        // Each action is also a child of the window under its object name.
        QCOMPARE(f.window->findChild<QAction *>(name), a);
    }

    // Enabled actions after a sequence of steps, Save first: 1 enabled, 0 disabled.
    void modesAndEnabling_data()
    {
        // Reading the string with Save first and Close last, as in the captions test, an empty
        // table offers only Add, Find and Close. While editing, all eight stay enabled;
        // editingHoldsOffOtherRowActions shows what the row actions then do. Mode 0 is Browse, 1
        // is Adding and 2 is Modifying.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("emptyFlag");
        const QStringList two{"01", "02"};
        QTest::newRow("empty table") << QStringList() << QList<int>() << 0 << "00100101" << true;
        QTest::newRow("rows") << two << QList<int>() << 0 << "00111111" << false;
        QTest::newRow("adding on empty") << QStringList() << QList<int>{int(Action::Add)} << 1 << "11111111" << true;
        QTest::newRow("modifying") << two << QList<int>{int(Action::Modify)} << 2 << "11111111" << false;
        QTest::newRow("cancel adding") << two << QList<int>{int(Action::Add), int(Action::Undo)} << 0 << "00111111" << false;
        QTest::newRow("cancel adding on empty") << QStringList() << QList<int>{int(Action::Add), int(Action::Undo)}
                                                << 0 << "00111111" << true;
        // With no answer queued, the delete goes ahead: the table ends empty and the window is
        // browsing.
        QTest::newRow("last row deleted") << QStringList{"01"} << QList<int>{int(Action::Delete)} << 0 << "00111111" << true;
    }
    void modesAndEnabling()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, steps);
        QFETCH(int, mode);
        QFETCH(QString, enabled);
        QFETCH(bool, emptyFlag);
        Fixture f(rows);
        QVERIFY(f.driver->open());
        for (int step : steps)
            f.driver->run(Action(step));
        QCOMPARE(int(f.window->mode()), mode);
        QCOMPARE(f.driver->enabledActions(), enabled);
        QCOMPARE(f.window->isTableEmpty(), emptyFlag);
    }

    void modesSwitchEditsGridAndFocus()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        QLineEdit *code = f.driver->edit("edtCode");
        QLineEdit *name = f.driver->edit("edtName");
        // While browsing, both edits are read-only and the grid can change the current row.
        QVERIFY(code->isReadOnly() && name->isReadOnly());
        QVERIFY(f.window->grid()->isEnabled());

        // Adding unlocks both edits, locks the grid on the new row and focuses the code. Modifying
        // unlocks only the name and focuses it.
        f.driver->run(Action::Add);
        QVERIFY(!code->isReadOnly() && !name->isReadOnly());
        QVERIFY(!f.window->grid()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), code);
        f.driver->run(Action::Undo);

        f.driver->run(Action::Modify);
        QVERIFY(code->isReadOnly());
        QVERIFY(!name->isReadOnly());
        QVERIFY(!f.window->grid()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), name);
        f.driver->run(Action::Undo);
        QVERIFY(code->isReadOnly() && name->isReadOnly());
        QVERIFY(f.window->grid()->isEnabled());
    }

    void functionKeysRunTheActions()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        // Window shortcuts reach the window only while it is active, hence the wait before F4 and
        // F3 are pressed inside the edits.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.driver->edit("edtName"), Qt::Key_F4);
        QCOMPARE(f.window->mode(), Mode::Adding);
        QTest::keyClick(f.driver->edit("edtCode"), Qt::Key_F3);
        QCOMPARE(f.window->mode(), Mode::Browse);
    }

    void addSavesTheRowWithItsDefaults()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        f.driver->run(Action::Add);
        f.driver->type("edtCode", "05");
        f.driver->type("edtName", "新的");
        f.driver->run(Action::Save);
        QVERIFY(f.messages().isEmpty());
        QCOMPARE(f.window->mode(), Mode::Browse);
        // The row is stored with the typed code and name, and the window returns to browsing with
        // the new row current.
        QCOMPARE(f.env.scalar("SELECT Name FROM Fixture WHERE Code = '05'").toString(), QStringLiteral("新的"));
        // Amount was never typed: the 7.5 comes from fillNewRow.
        KIRN_COMPARE_EXACT(f.env.scalar("SELECT Amount FROM Fixture WHERE Code = '05'").toDouble(), 7.5);
        QCOMPARE(f.driver->gridRows(), 2);
        QCOMPARE(f.driver->text("edtCode"), QStringLiteral("05"));
        // The grid's selection follows the saved row.
        QCOMPARE(f.window->grid()->currentIndex().row(), f.window->currentRow());
    }

    void saveRefusesBlankCodeOrName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Whitespace alone counts as blank. When both are blank, only the code message is shown,
        // and focus goes to the edit that failed.
        QTest::newRow("empty code") << "" << "名字" << "代码不能为空!" << "edtCode";
        QTest::newRow("blank code") << "   " << "名字" << "代码不能为空!" << "edtCode";
        QTest::newRow("blank name") << "07" << "  " << "名称不能为空!" << "edtName";
        QTest::newRow("both blank: code first") << " " << " " << "代码不能为空!" << "edtCode";
    }
    void saveRefusesBlankCodeOrName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture f;
        QVERIFY(f.driver->open());
        f.driver->run(Action::Add);
        f.driver->type("edtCode", code);
        f.driver->type("edtName", name);
        f.driver->run(Action::Save);
        QCOMPARE(f.messages(), QStringList{message});
        QCOMPARE(f.env.prompter.messages.first().kind, PromptKind::Warning);
        QCOMPARE(f.window->mode(), Mode::Adding);
        QCOMPARE(QApplication::focusWidget(), f.driver->edit(focus));
        QCOMPARE(f.storedRows(), 0);
    }

    void duplicateCodeKeepsTheTypedRowForCorrection()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        f.driver->run(Action::Add);
        f.driver->type("edtCode", "01");
        f.driver->type("edtName", "重复");
        f.driver->run(Action::Save);
        // A duplicate key is reported as an error, not a warning. The window keeps everything
        // typed, so only the code has to change.
        QCOMPARE(f.messages(), QStringList{"代码已经存在,\n\r请重新输入代码!"});
        QCOMPARE(f.env.prompter.messages.first().kind, PromptKind::Error);
        QCOMPARE(f.window->mode(), Mode::Adding);
        QCOMPARE(f.driver->text("edtName"), QStringLiteral("重复"));
        QCOMPARE(QApplication::focusWidget(), f.driver->edit("edtCode"));
        QCOMPARE(f.driver->gridRows(), 1); // the unsaved row is not shown as if stored

        // Retyping the code alone is enough; the kept name is saved with it.
        f.driver->type("edtCode", "02");
        f.driver->run(Action::Save);
        QCOMPARE(f.window->mode(), Mode::Browse);
        QCOMPARE(f.storedRows(), 2);
        QCOMPARE(f.env.scalar("SELECT Name FROM Fixture WHERE Code = '02'").toString(), QStringLiteral("重复"));
    }

    void cancelAfterFailedSaveShowsOnlyStoredRows()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        f.driver->run(Action::Add);
        f.driver->type("edtCode", "01");
        f.driver->type("edtName", "重复");
        f.driver->run(Action::Save);
        // Undo after the refused save drops the typed row and shows stored row 01 again, with the
        // grid back to one row.
        f.driver->run(Action::Undo);
        QCOMPARE(f.window->mode(), Mode::Browse);
        QCOMPARE(f.driver->gridRows(), 1);
        QCOMPARE(f.driver->text("edtCode"), QStringLiteral("01"));
        QCOMPARE(f.driver->text("edtName"), QStringLiteral("名01"));
        QCOMPARE(f.storedRows(), 1);
    }

    void otherDatabaseErrorIsReported()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        f.driver->run(Action::Modify);
        // The CHECK constraint refuses this name. The window reports a general save error and
        // stays in Modifying, with the stored name unchanged.
        f.driver->type("edtName", "bad");
        f.driver->run(Action::Save);
        QCOMPARE(f.messages(), QStringList{"数据保存出错,请重新确认!"});
        QCOMPARE(f.window->mode(), Mode::Modifying);
        QCOMPARE(f.env.scalar("SELECT Name FROM Fixture").toString(), QStringLiteral("名01"));
    }

    void modifyChangesTheRowButNotItsCode()
    {
        Fixture f({"01", "02"});
        QVERIFY(f.driver->open());
        f.window->grid()->selectRow(1);
        QCOMPARE(f.driver->text("edtCode"), QStringLiteral("02"));
        f.driver->run(Action::Modify);
        // Keys typed into the read-only code edit change nothing.
        QTest::keyClicks(f.driver->edit("edtCode"), "9");
        QCOMPARE(f.driver->text("edtCode"), QStringLiteral("02"));
        f.driver->type("edtName", "改名");
        f.driver->run(Action::Save);
        QCOMPARE(f.window->mode(), Mode::Browse);
        // Only row 02 changed; row 01 keeps its seeded name.
        QCOMPARE(f.env.scalar("SELECT Name FROM Fixture WHERE Code = '02'").toString(), QStringLiteral("改名"));
        QCOMPARE(f.env.scalar("SELECT Name FROM Fixture WHERE Code = '01'").toString(), QStringLiteral("名01"));
        QCOMPARE(f.driver->text("edtCode"), QStringLiteral("02"));
    }

    void cancelDiscardsChanges()
    {
        Fixture f({"01", "02"});
        QVERIFY(f.driver->open());
        f.window->grid()->selectRow(1);
        f.driver->run(Action::Modify);
        f.driver->type("edtName", "改名");
        // Undo restores the edits from the stored row and writes nothing.
        f.driver->run(Action::Undo);
        QCOMPARE(f.window->mode(), Mode::Browse);
        QCOMPARE(f.driver->text("edtName"), QStringLiteral("名02"));
        QCOMPARE(f.env.scalar("SELECT Name FROM Fixture WHERE Code = '02'").toString(), QStringLiteral("名02"));
    }

    void remove_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("rowsLeft");
        const QString question = QStringLiteral("该代码是否真的要删除吗?");
        // Answering No leaves both rows in place. In the refused row, FixtureUse still references
        // 01, so the database refuses the delete and a second message follows the question.
        QTest::newRow("yes") << true << false << QStringList{question} << 1;
        QTest::newRow("no") << false << false << QStringList{question} << 2;
        QTest::newRow("refused") << true << true << QStringList{question, "该代码不能被删除"} << 2;
    }
    void remove()
    {
        QFETCH(bool, yes);
        QFETCH(bool, inUse);
        QFETCH(QStringList, messages);
        QFETCH(int, rowsLeft);
        Fixture f({"01", "02"});
        if (inUse)
            QVERIFY(f.env.exec("INSERT INTO FixtureUse (Code) VALUES ('01')"));
        QVERIFY(f.driver->open());
        // The queued answer is what the test prompter returns to the delete question.
        f.env.prompter.queue(yes ? PromptAnswer::Yes : PromptAnswer::No);
        f.driver->run(Action::Delete);
        QCOMPARE(f.messages(), messages);
        QCOMPARE(f.env.prompter.messages.first().buttons, PromptButtons::YesNo);
        // Enter answers No: a hurried Enter never deletes.
        QCOMPARE(f.env.prompter.messages.first().defaultAnswer, PromptAnswer::No);
        QCOMPARE(f.storedRows(), rowsLeft);
        QCOMPARE(f.driver->gridRows(), rowsLeft);
        // Whatever the answer, the window ends up browsing, with the grid and the table agreeing.
        QCOMPARE(f.window->mode(), Mode::Browse);
        // After 01 is deleted the window moves to the remaining row, 02; otherwise 01 stays
        // current.
        QCOMPARE(f.driver->text("edtCode"), rowsLeft == 1 ? QStringLiteral("02") : QStringLiteral("01"));
    }

    void find_data()
    {
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("found") << std::optional<QString>("03") << "03" << QStringList();
        // The typed text is trimmed before the lookup. An empty text is still searched and
        // reported as not found rather than ignored.
        QTest::newRow("found after trimming") << std::optional<QString>(" 03 ") << "03" << QStringList();
        QTest::newRow("not found") << std::optional<QString>("09") << "02" << QStringList{"该代码没有找到!"};
        QTest::newRow("empty input") << std::optional<QString>("") << "02" << QStringList{"该代码没有找到!"};
        // An absent typed value stands for the find dialog being cancelled: no message is shown
        // and the current row stays 02.
        QTest::newRow("cancel") << std::optional<QString>() << "02" << QStringList();
    }
    void find()
    {
        QFETCH(std::optional<QString>, typed);
        QFETCH(QString, current);
        QFETCH(QStringList, messages);
        Fixture f({"01", "02", "03"});
        QVERIFY(f.driver->open());
        // Row 1, code 02, is current before the search, so a failed or cancelled find must leave
        // it there.
        f.window->grid()->selectRow(1);
        // find returns the prompt the dialog showed, which is the one given to setFind.
        QCOMPARE(f.driver->find(typed), QStringLiteral("请输入代码:"));
        QCOMPARE(f.messages(), messages);
        QCOMPARE(f.driver->text("edtCode"), current);
        QCOMPARE(f.window->grid()->currentIndex().row(), f.window->currentRow());
        QCOMPARE(f.driver->gridRows(), 3);
    }

    void editingHoldsOffOtherRowActions_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("add") << int(Action::Add);
        QTest::newRow("modify") << int(Action::Modify);
        QTest::newRow("delete") << int(Action::Delete);
        QTest::newRow("find") << int(Action::Find);
    }
    void editingHoldsOffOtherRowActions()
    {
        QFETCH(int, action);
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        f.driver->run(Action::Add);
        f.driver->type("edtCode", "02");
        f.driver->run(Action(action));
        // While adding, each row action is refused with one message, and the typed code stays
        // untouched.
        QCOMPARE(f.messages(), QStringList{"请先保存或取消正在编辑的记录!"});
        QCOMPARE(f.window->mode(), Mode::Adding);
        QCOMPARE(f.driver->text("edtCode"), QStringLiteral("02"));
        QCOMPARE(f.storedRows(), 1);
    }

    void editsAreLimitedToTheColumnWidth_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Widths are counted in GBK bytes: 4 for the code and 6 for the name. 会员等级 is 8 bytes and
        // keeps 6. abc会员 is 7 bytes: 会 ends at byte 5 and 员 would end at byte 7, so one byte stays
        // unused.
        QTest::newRow("ascii code") << "edtCode" << "123456" << "1234";
        QTest::newRow("chinese name") << "edtName" << "会员等级" << "会员等";
        QTest::newRow("mixed name") << "edtName" << "a会员b" << "a会员b";
        QTest::newRow("mixed name cut") << "edtName" << "ab会员" << "ab会员";
        QTest::newRow("odd byte left") << "edtName" << "abc会员" << "abc会";
    }
    void editsAreLimitedToTheColumnWidth()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Fixture f;
        QVERIFY(f.driver->open());
        f.driver->run(Action::Add);
        f.driver->type(edit, typed);
        QCOMPARE(f.driver->text(edit), kept);
        // The same limit holds for text inserted over a selection, as a paste would be.
        f.driver->edit(edit)->selectAll();
        f.driver->edit(edit)->insert(typed); // pasted
        QCOMPARE(f.driver->text(edit), kept);
    }

    void enterMovesTheFocus()
    {
        Fixture f;
        QVERIFY(f.driver->open());
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.driver->run(Action::Add);
        QCOMPARE(QApplication::focusWidget(), f.driver->edit("edtCode"));
        // Return moves the focus to the next edit without saving, so the mode stays Adding.
        QTest::keyClick(f.driver->edit("edtCode"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.driver->edit("edtName"));
        QCOMPARE(f.window->mode(), Mode::Adding);
    }

    void activationReopensTheTable()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        // This row is inserted behind the window's back. The grid shows it only after activate()
        // reloads the table, and the current row stays 01.
        QVERIFY(f.env.exec("INSERT INTO Fixture (Code, Name) VALUES ('02', 'x')"));
        QCOMPARE(f.driver->gridRows(), 1);
        f.window->activate();
        QCOMPARE(f.driver->gridRows(), 2);
        QCOMPARE(f.window->mode(), Mode::Browse);
        QCOMPARE(f.driver->text("edtCode"), QStringLiteral("01"));
    }

    void activationKeepsARowBeingTyped()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        f.driver->run(Action::Add);
        f.driver->type("edtCode", "02");
        f.driver->type("edtName", "typed");
        // Activating while adding does not discard the typed row, which then saves normally.
        f.window->activate();
        QCOMPARE(f.window->mode(), Mode::Adding);
        QCOMPARE(f.driver->text("edtName"), QStringLiteral("typed"));
        f.driver->run(Action::Save);
        QCOMPARE(f.storedRows(), 2);
    }

    void activatedSubWindowMovesToTheCorner()
    {
        TestEnvironment env;
        env.exec("CREATE TABLE Fixture (Code TEXT NOT NULL PRIMARY KEY, Name TEXT, Amount REAL)");
        QMdiArea area;
        area.resize(900, 700);
        auto *window = new FixtureWindow(env.context());
        QMdiSubWindow *sub = area.addSubWindow(window);
        // WA_DeleteOnClose makes Close delete the subwindow. Qt defers that deletion to the event
        // loop, hence QTRY_VERIFY on the guard below.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *other = area.addSubWindow(new QWidget);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        window->show();
        other->show();
        // The subwindow is moved away from the corner and deactivated, and then a row is inserted
        // while another subwindow is active.
        sub->move(120, 80);
        area.setActiveSubWindow(other);
        QVERIFY(env.exec("INSERT INTO Fixture (Code, Name) VALUES ('01', 'x')"));
        area.setActiveSubWindow(sub);
        // Reactivation both moves the subwindow to the area's top-left corner and reloads the
        // table.
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QCOMPARE(window->tableModel()->rowCount(), 1);

        QPointer<QMdiSubWindow> guard(sub);
        window->execute(Action::Close);
        QTRY_VERIFY(guard.isNull());
    }

    void closingWithUnsavedEdits_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("modifying");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("storedName");
        // The how column indexes these ways: 0 presses F12 in the name edit, 1 closes the
        // subwindow, and 2 closes every subwindow of the area.
        const char *ways[] = {"F12", "close box", "closing every window"};
        for (int how = 0; how < 3; ++how) {
            const QString way = QLatin1String(ways[how]);
            QTest::newRow(qPrintable(way + ", adding, save")) << how << false << int(PromptAnswer::Save) << true << "新名";
            // Discarding an added row stores nothing, so no row 02 exists and the expected name is
            // empty.
            QTest::newRow(qPrintable(way + ", adding, discard")) << how << false << int(PromptAnswer::Discard) << true << "";
            // Cancel keeps the window open in its editing mode, holding the typed name.
            QTest::newRow(qPrintable(way + ", adding, cancel")) << how << false << int(PromptAnswer::Cancel) << false << "";
        }
        // Modifying is checked with F12 for save and discard, and with the close box for cancel.
        QTest::newRow("F12, modifying, save") << 0 << true << int(PromptAnswer::Save) << true << "新名";
        QTest::newRow("F12, modifying, discard") << 0 << true << int(PromptAnswer::Discard) << true << "名01";
        QTest::newRow("close box, modifying, cancel") << 1 << true << int(PromptAnswer::Cancel) << false << "名01";
    }
    void closingWithUnsavedEdits()
    {
        QFETCH(int, how);
        QFETCH(bool, modifying);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, storedName);
        TestEnvironment env;
        QVERIFY(env.exec("CREATE TABLE Fixture (Code TEXT NOT NULL PRIMARY KEY, Name TEXT, Amount REAL)"));
        QVERIFY(env.exec("INSERT INTO Fixture (Code, Name) VALUES ('01', '名01')"));
        QMdiArea area;
        area.resize(900, 700);
        // The area owns the window through its subwindow, so the test never deletes it itself.
        auto *window = new FixtureWindow(env.context());
        QMdiSubWindow *sub = area.addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        // The area must be the active window for the F12 shortcut to reach the subwindow.
        QApplication::setActiveWindow(&area);
        QVERIFY(QTest::qWaitForWindowActive(&area));
        window->show();
        // The driver works here on a window not made by Fixture, so the same steps apply inside
        // the MDI area.
        RecordWindowDriver driver(*window);
        if (modifying) {
            driver.run(Action::Modify);
        } else {
            driver.run(Action::Add);
            driver.type("edtCode", "02");
        }
        driver.type("edtName", "新名");

        QPointer<QMdiSubWindow> guard(sub);
        // The single queued answer goes to the save question, whichever way the close is
        // requested.
        env.prompter.queue(PromptAnswer(answer));
        if (how == 0)
            QTest::keyClick(window->findChild<QLineEdit *>("edtName"), Qt::Key_F12);
        else if (how == 1)
            sub->close();
        else
            area.closeAllSubWindows();

        // Each way of closing asks exactly once, offering save, discard and cancel.
        QCOMPARE(env.prompter.texts(), QStringList{"数据已修改，是否保存？"});
        QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("系统提示"));
        QCOMPARE(env.prompter.messages.first().buttons, PromptButtons::SaveDiscardCancel);
        // Adding uses the new code 02 and modifying uses the seeded 01; the stored name is read
        // for that code.
        const QString code = modifying ? QStringLiteral("01") : QStringLiteral("02");
        QCOMPARE(env.scalar("SELECT Name FROM Fixture WHERE Code = ?", {code}).toString(), storedName);
        if (closed) {
            QTRY_VERIFY(guard.isNull());
            return;
        }
        // After Cancel the subwindow is still shown, and the edits keep what was typed.
        QVERIFY(guard && sub->isVisible());
        QCOMPARE(window->mode(), modifying ? Mode::Modifying : Mode::Adding);
        QCOMPARE(driver.text("edtName"), QStringLiteral("新名"));
    }

    void closingKeepsARowThatCannotBeSaved()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        f.driver->run(Action::Add);
        f.driver->type("edtCode", "02");
        QVERIFY(!f.window->close()); // Save is the answer; the name is missing
        // The failed save vetoes the close: the window stays visible in Adding, and the refusal is
        // shown after the question.
        QCOMPARE(f.messages(), QStringList({"数据已修改，是否保存？", "名称不能为空!"}));
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.window->mode(), Mode::Adding);
        QCOMPARE(f.driver->text("edtCode"), QStringLiteral("02"));

        // Browsing, the window closes without a question.
        f.driver->run(Action::Undo);
        // Clearing the recorded prompts lets the next check see only what the second close asks.
        f.env.prompter.clear();
        QVERIFY(f.window->close());
        QVERIFY(f.messages().isEmpty());
    }

    void numberValidator_data()
    {
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        const int ok = QValidator::Acceptable, partial = QValidator::Intermediate, refused = QValidator::Invalid;
        QTest::newRow("discount: full price") << 0.0 << 100.0 << 4 << "100" << ok;
        QTest::newRow("discount: free") << 0.0 << 100.0 << 4 << "0" << ok;
        QTest::newRow("discount: with places") << 0.0 << 100.0 << 4 << "85.25" << ok;
        QTest::newRow("discount: above 100") << 0.0 << 100.0 << 4 << "150" << refused;
        QTest::newRow("discount: just above 100") << 0.0 << 100.0 << 4 << "100.01" << refused;
        QTest::newRow("discount: negative") << 0.0 << 100.0 << 4 << "-5" << refused;
        // With a lowest of 0, a minus sign can never lead to a valid value, so it is refused at
        // once. With a lowest of -10, it is Intermediate.
        QTest::newRow("discount: minus sign alone") << 0.0 << 100.0 << 4 << "-" << refused;
        QTest::newRow("discount: too many places") << 0.0 << 100.0 << 4 << "85.12345" << refused;
        QTest::newRow("discount: exponent") << 0.0 << 100.0 << 4 << "1e2" << refused;
        QTest::newRow("discount: letters") << 0.0 << 100.0 << 4 << "9a" << refused;
        // An empty text and a lone point are Intermediate, since either may still become a number.
        QTest::newRow("empty means no value yet") << 0.0 << 100.0 << 4 << "" << partial;
        QTest::newRow("point alone") << 0.0 << 100.0 << 4 << "." << partial;
        QTest::newRow("integer: places") << 0.0 << 2147483647.0 << 0 << "12.5" << refused;
        QTest::newRow("integer: negative") << 0.0 << 2147483647.0 << 0 << "-1" << refused;
        // 2147483648 is one above the highest value allowed.
        QTest::newRow("integer: too large") << 0.0 << 2147483647.0 << 0 << "2147483648" << refused;
        QTest::newRow("signed: minus sign") << -10.0 << 10.0 << 2 << "-" << partial;
        QTest::newRow("signed: in range") << -10.0 << 10.0 << 2 << "-9.5" << ok;
        QTest::newRow("signed: below") << -10.0 << 10.0 << 2 << "-11" << refused;
        // 2 is below the lowest of 5 but is Intermediate, since further digits, as in 25, can
        // bring it into range.
        QTest::newRow("lowest above zero: growing") << 5.0 << 50.0 << 0 << "2" << partial;
    }
    void numberValidator()
    {
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QFETCH(int, decimals);
        QFETCH(QString, input);
        QFETCH(int, state);
        NumberValidator validator(lowest, highest, decimals, nullptr);
        // The cursor is placed at the end of the input, as it would be after typing.
        int pos = int(input.size());
        QCOMPARE(int(validator.validate(input, pos)), state);
    }

    // A text box bound to a GBK column takes only what the column can hold: GBK characters on one
    // line, cut at the width; a paste with anything else is refused whole.
    void gbkWidthValidator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("kept");
        const int ok = QValidator::Acceptable, refused = QValidator::Invalid;
        QTest::newRow("fits") << "美发a" << ok << "美发a";
        // 美发沙龙店 is 10 bytes. It is cut in place to 美发沙, 6 bytes, and still counts as Acceptable.
        QTest::newRow("cut at the width") << "美发沙龙店" << ok << "美发沙";
        // Each € is one GBK byte, so seven of them are cut to six.
        QTest::newRow("euro sign is one byte") << "€€€€€€€" << ok << "€€€€€€";
        // Anything GBK cannot encode, and any control character such as tab, line break or NUL,
        // makes the whole input Invalid rather than being dropped.
        QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80") << refused << "";
        QTest::newRow("Korean") << "한국" << refused << "";
        QTest::newRow("tab") << "a\tb" << refused << "";
        QTest::newRow("line break") << "a\r\nb" << refused << "";
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + "b") << refused << "";
    }
    void gbkWidthValidator()
    {
        QFETCH(QString, input);
        QFETCH(int, state);
        QFETCH(QString, kept);
        GbkWidthValidator validator(6, nullptr);
        QString text = input;
        int pos = int(text.size());
        QCOMPARE(int(validator.validate(text, pos)), state);
        // validate() shortens accepted text in place, so the kept text is checked only when the
        // input is Acceptable.
        if (state == QValidator::Acceptable)
            QCOMPARE(text, kept);
        // Pasted behind what the box holds.
        QLineEdit edit;
        edit.setValidator(new GbkWidthValidator(6, &edit));
        // With ab already held, an accepted paste is cut to 6 bytes in total: ab plus 美发a is 7
        // bytes and keeps ab美发. A refused paste leaves ab.
        edit.insert(QStringLiteral("ab"));
        edit.insert(input);
        QCOMPARE(edit.text(), state == QValidator::Acceptable ? gbk::truncateToBytes(QStringLiteral("ab") + input, 6)
                                                              : QStringLiteral("ab"));
    }

    void discountEditKeepsTypingInBounds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QVariant>("number");
        // Each keystroke is validated on its own. Typing 150 would exceed 100, so the 0 is refused
        // and 15 stays. Likewise 100.5 stops at 100., whose number is 100.
        QTest::newRow("150 stops at 15") << "150" << "15" << QVariant(15.0);
        QTest::newRow("minus sign dropped") << "-5" << "5" << QVariant(5.0);
        QTest::newRow("100.5 stops at 100.") << "100.5" << "100." << QVariant(100.0);
        QTest::newRow("places") << "88.5" << "88.5" << QVariant(88.5);
        // No text gives a null double, not zero.
        QTest::newRow("nothing is no value") << "" << "" << QVariant(QMetaType::fromType<double>());
    }
    void discountEditKeepsTypingInBounds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QVariant, number);
        DiscountEdit edit;
        // keyClicks sends one key at a time, so the editor's validator judges every prefix.
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), kept);
        QCOMPARE(edit.number(), number);
        KIRN_COMPARE_EXACT(edit.lowest(), 0.0);
        KIRN_COMPARE_EXACT(edit.highest(), 100.0);
    }

    void discountColumnOfAnEditableGrid()
    {
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("name"), QStringLiteral("discount")});
        model.setData(model.index(0, 0), QStringLiteral("张三"));
        model.setData(model.index(0, 1), 90.0);
        DataGrid grid;
        grid.setColumns({GridColumn(QStringLiteral("name"), QStringLiteral("姓名")),
                         GridColumn(QStringLiteral("discount"), QStringLiteral("服务折扣"))});
        // The grid must be editable for the delegate's editor to open on the cell.
        grid.setReadOnly(false);
        grid.setSourceModel(&model);
        DiscountDelegate delegate;
        // Only the discount column gets the delegate; the name column keeps the default editor.
        grid.setItemDelegateForColumn(1, &delegate);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const QModelIndex cell = grid.model()->index(0, 1);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        // The editor the delegate created is found as the grid's child while editing is in
        // progress.
        auto *editor = grid.findChild<DiscountEdit *>();
        QVERIFY(editor);
        // The stored 90.0 is shown as 90.
        QCOMPARE(editor->text(), QStringLiteral("90"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("150"));
        QCOMPARE(editor->text(), QStringLiteral("15"));
        QTest::keyClick(editor, Qt::Key_Return); // commits once the event loop runs
        QTRY_COMPARE(model.data(model.index(0, 1)).toDouble(), 15.0);

        // A value outside the bounds never reaches the model.
        DiscountEdit outside;
        // setNumber puts 150 into the editor without typing. The delegate still refuses to write
        // it, so the model keeps 15.
        outside.setNumber(150);
        delegate.setModelData(&outside, grid.model(), cell);
        KIRN_COMPARE_EXACT(model.data(model.index(0, 1)).toDouble(), 15.0);
    }

    void printPreviewsTheGridUnderTheCaption()
    {
        Fixture f({"01"});
        QVERIFY(f.driver->open());
        // The centre line of the print heading is the caption given to the RecordWindow
        // constructor.
        QCOMPARE(f.window->printSettings().centreText, QStringList{"测试窗口"});
        QString shown;
        // The preview is modal, so this timer, firing every 20 ms from inside its loop, records
        // the dialog's class and closes it.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
                poll.stop();
            }
        });
        poll.start();
        f.driver->run(Action::Print);
        QCOMPARE(shown, QStringLiteral("QPrintPreviewDialog"));
        // Closing the preview leaves the window browsing.
        QCOMPARE(f.window->mode(), Mode::Browse);
    }
};

QTEST_MAIN(TestRecordWindow)
#include "tst_recordwindow.moc"
