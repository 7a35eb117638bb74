/*
 * Drives the member record window Tfmjc_member against a fresh TestEnvironment database in each
 * slot, through a RecordWindowDriver that opens it, runs its actions and types into its edits. The
 * slots check the page layout and the toolbar, adding and saving, the save checks, key filters and
 * widths, carrying a new name over to bills and card sales, refused and allowed deletes, finding
 * by number, the level lookup, the picture box and the print settings. The anonymous helpers seed
 * members and bills, read bill names back, select a grid row by member number and write a small
 * picture file. Every message the window gives is collected in env.prompter, and the slots compare
 * it as a list.
 */
#include "ExactMoney.h"
#include "RecordWindowDriver.h"
#include "RecordWindowSmoke.h"
#include "TestEnvironment.h"

#include "MemberPassword.h"
#include "MembersWindows.h"
#include "PictureBox.h"
#include "Tfmjc_member.h"
#include "mainwindow/WindowRegistry.h"
#include "ui/recordwindow/FieldEditors.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace kirn;
using kirn::members::PictureBox;
using kirn::members::Tfmjc_member;
using kirn::test::RecordWindowDriver;
using kirn::test::TestEnvironment;
using Action = RecordWindow::Action;
using Mode = RecordWindow::Mode;

namespace {

// Member 1001 (card 1001) with three bills, a card sale and a stranger's bill beside them.
void addMemberWithBills(TestEnvironment &env)
{
    // Both members store ';', which the add test ties to the stored form of the initial password
    // "1". Member 1001's name equals his number, so a carried-over name is easy to tell apart from
    // the old one.
    QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName, MemberPassword, MemberFristTime)"
                     " VALUES ('1001', '1001', '1001', ';', '2026-12-01'), ('1002', '1002', '李四', ';', '2026-12-01')"));
    // Bills 1 to 3 belong to card 1001, and bill 3 is still unpaid. Bill 4 belongs to card 1002
    // and bill 5 is a walk-in with no card. These rows must keep or take a name exactly as the
    // carry-over slots expect.
    QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, CardID, ConsumeName, ConsumePayBoolean, nourseup, doctorup) VALUES"
                     " ('ZD00000001', '1001', '1001', 1, 0, 0), ('ZD00000002', '1001', '1001', 1, 0, 0),"
                     " ('ZD00000003', '1001', '1001', 0, 0, 0), ('ZD00000004', '1002', '李四', 1, 0, 0),"
                     " ('ZD00000005', NULL, '散客', 1, 0, 0)"));
    // A bill of member 1001 paid in cash: no paying card, tied to him by his card number.
    QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, CardID, MemberCardNo, ConsumeName, ConsumePayBoolean, nourseup, doctorup)"
                     " VALUES ('ZD00000006', NULL, '1001', '1001', 1, 0, 0)"));
    // One card sale per member. The sale of member 1002 is what makes his delete refused.
    QVERIFY(env.exec("INSERT INTO CardSailer (SailCardID, CardID, MemberName) VALUES ('SK00000001', '1001', '1001'),"
                     " ('SK00000002', '1002', '李四')"));
}

// Reads ConsumeName of bills ZD00000001 to ZD00000006 in id order, so slots can compare all six
// bills in one list. For example, i = 3 is padded to width 8 in base 10 with zeros, giving
// "ZD00000003". A missing row reads back as an empty string.
QStringList billNames(TestEnvironment &env)
{
    QStringList names;
    for (int i = 1; i <= 6; ++i)
        names << env.scalar("SELECT ConsumeName FROM Consume WHERE ConsumeID = ?", {QStringLiteral("ZD%1").arg(i, 8, 10, QLatin1Char('0'))}).toString();
    return names;
}

// Finds the tab widget by object name. It returns null if the window has no child called "pg1",
// which the first slot checks before using it.
QTabWidget *pages(Tfmjc_member &w) { return w.findChild<QTabWidget *>("pg1"); }

// Scans column 0 of the window's table model and selects each row whose value matches id. If
// nothing matches, the selection stays as it was. The slots read the edits right after this, so
// selecting a grid row is expected to make that member the current record.
void selectMember(Tfmjc_member &window, const QString &id)
{
    for (int row = 0; row < window.tableModel()->rowCount(); ++row)
        if (window.tableModel()->data(window.tableModel()->index(row, 0)).toString() == id)
            window.grid()->selectRow(row);
}

// Writes a 20 × 30 solid blue BMP into the environment's home folder. It returns the path, or an
// empty string when saving fails, so callers check isEmpty before using it.
QString writePicture(TestEnvironment &env, const QString &name)
{
    QImage image(20, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = env.home() + QLatin1Char('/') + name;
    return image.save(path, "BMP") ? path : QString();
}

} // namespace

// QTEST_MAIN runs each private slot in turn. A slot named with _data supplies the rows for the
// slot of the same name.
class TestMemberWindow : public QObject
{
    Q_OBJECT

private slots:
    // The window is created through unique_ptr and reached by a plain pointer, so it is destroyed
    // at the end of the slot like the stack windows elsewhere.
    void itsPagesAndNoAddButton()
    {
        TestEnvironment env;
        auto created = std::make_unique<Tfmjc_member>(env.context());
        Tfmjc_member *window = created.get();
        QCOMPARE(window->windowTitle(), QStringLiteral("会员管理－会员增加"));
        QCOMPARE(window->findChild<QLabel *>("lbtitle")->text(), QStringLiteral("会员管理－会员申请单"));
        QTabWidget *tabs = pages(*window);
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("基本信息"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("联系信息"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("其他信息"));
        for (const char *name : {"DBEdtID", "DBEdtname", "dbedtbirthday", "DBEdtpost", "DBEdtphono", "DBEdtaddress",
                                 "dbedtmobiler", "dbedtfirstdate", "dbedtpicture"})
            QVERIFY2(window->findChild<QLineEdit *>(name), name);
        // Sex and level are lookup combos rather than line edits, so they are checked apart from
        // the loop above.
        QVERIFY(window->findChild<LookupComboBox *>("dbedtsex"));
        QVERIFY(window->findChild<LookupComboBox *>("dbedtmembergarden"));
        QVERIFY(window->findChild<ShiftedPasswordEdit *>("DBEdtpw"));
        QVERIFY(window->findChild<QPlainTextEdit *>("DBMemo1"));
        QVERIFY(window->findChild<PictureBox *>("Image1"));
        // The hint names the same initial password that an added member gets.
        QCOMPARE(window->findChild<QLabel *>("lbpwhint")->text(), QStringLiteral("[初始密码：1]"));
        auto *bar = window->findChild<QToolBar *>("ToolBar1");
        // Add is kept off the toolbar, but it stays a window action so its F4 shortcut still
        // fires.
        QVERIFY(!bar->actions().contains(window->action(Action::Add)));
        QVERIFY(window->actions().contains(window->action(Action::Add)));
        QCOMPARE(window->action(Action::Add)->shortcut(), QKeySequence(Qt::Key_F4));
    }

    void smokeRound()
    {
        TestEnvironment env;
        Tfmjc_member window(env.context());
        // The smoke round is given the table, its key column, a key value and the edits to fill
        // for a full round.
        test::runRecordWindowSmoke(env, window, {"Member", "MemberID", "000123", {{"DBEdtID", "000123"}, {"DBEdtname", "张三"}}});
    }

    void addFillsInitialPasswordAndToday()
    {
        TestEnvironment env;
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        // Starting on the last page lets the slot prove that F4 brings the window back to page 0
        // and to the number edit.
        pages(window)->setCurrentIndex(2);
        QTest::keyClick(&window, Qt::Key_F4);
        QCOMPARE(window.mode(), Mode::Adding);
        QCOMPARE(pages(window)->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), driver.edit("DBEdtID"));
        // The first-visit date is filled in from the environment's clock when adding starts.
        QCOMPARE(driver.text("dbedtfirstdate"), QStringLiteral("2026-12-12"));
        driver.type("DBEdtID", "000777");
        driver.type("DBEdtname", "王五");
        window.findChild<LookupComboBox *>("dbedtsex")->setValue("女");
        driver.type("dbedtbirthday", "1990-02-28");
        // The password edit is left as Add filled it. An empty prompter list after Save means
        // every save check passed.
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(window.mode(), Mode::Browse);
        QCOMPARE(env.scalar("SELECT MemberPassword FROM Member WHERE MemberID = '000777'").toString(), QStringLiteral(";"));
        // Comparing with storedForm("1") as well as the literal ties the stored default to the
        // initial password itself.
        QCOMPARE(env.scalar("SELECT MemberPassword FROM Member WHERE MemberID = '000777'").toString(),
                 members::password::storedForm("1"));
        QCOMPARE(env.scalar("SELECT MemberFristTime FROM Member WHERE MemberID = '000777'").toString(), QStringLiteral("2026-12-12"));
        QCOMPARE(env.scalar("SELECT MemberSex FROM Member WHERE MemberID = '000777'").toString(), QStringLiteral("女"));
        QCOMPARE(env.scalar("SELECT MemberBrithday FROM Member WHERE MemberID = '000777'").toString(), QStringLiteral("1990-02-28"));
    }

    // Each row leaves one thing wrong, and the message and focused edit show which check fired.
    // The second row has both password and name empty and expects the password message, so the
    // password is checked before the name.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("clearPassword");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A number made only of spaces is treated as blank.
        QTest::newRow("blank number") << "   " << "张三" << false << "" << "会员编号不能为空!" << "DBEdtID";
        QTest::newRow("no password, no name: password first") << "000001" << "" << true << "" << "密码不能为空" << "DBEdtpw";
        QTest::newRow("no name") << "000001" << "" << false << "" << "会员姓名不能为空!" << "DBEdtname";
        // The message asks for zero-padded year-month-day, and a birthday that is not in that form
        // is refused.
        QTest::newRow("birthday not a date") << "000001" << "张三" << false << "1990-2-30" << "生日格式不对，请按[2000-12-12]的格式输入!" << "dbedtbirthday";
    }
    void saveChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(bool, clearPassword);
        QFETCH(QString, birthday);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestEnvironment env;
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("DBEdtID", number);
        driver.type("DBEdtname", name);
        driver.type("dbedtbirthday", birthday);
        if (clearPassword)
            driver.edit("DBEdtpw")->clear();
        // Switching to page 2 before Save lets the slot see that a refused save returns to page 0
        // and focuses the bad edit.
        pages(window)->setCurrentIndex(2);
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList{message});
        QCOMPARE(window.mode(), Mode::Adding);
        QCOMPARE(pages(window)->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // No check lets anything reach the Member table.
        QCOMPARE(env.scalar("SELECT count(*) FROM Member").toInt(), 0);
    }

    void repeatedNumberIsToldApart()
    {
        TestEnvironment env;
        addMemberWithBills(env);
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("DBEdtID", "1001");
        driver.type("DBEdtname", "重号");
        driver.run(Action::Save);
        // A repeated number is refused while the window stays in Adding with the typed name kept.
        // The existing member row keeps its name.
        QCOMPARE(env.prompter.texts(), QStringList{"代码已经存在,\n\r请重新输入代码!"});
        QCOMPARE(window.mode(), Mode::Adding);
        QCOMPARE(driver.text("DBEdtname"), QStringLiteral("重号"));
        QCOMPARE(env.scalar("SELECT MemberName FROM Member WHERE MemberID = '1001'").toString(), QStringLiteral("1001"));
    }

    // Per these rows, letters and digits move up ten code points, so 'a' becomes 'k' and '1'
    // becomes ';', while '.' stays. Input is cut to MaximumLength characters first. For example,
    // "12345678" keeps "123456" and is stored as ";<=>?@".
    void passwordIsStoredShifted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("abc") << "abc" << "klm";
        QTest::newRow("digits") << "123" << ";<=";
        QTest::newRow("dot stays") << "1.5" << ";.?";
        QTest::newRow("six at most") << "12345678" << ";<=>?@";
    }
    void passwordIsStoredShifted()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The rule is checked directly first and then through the window's password edit, which
        // must cut the input at the same length.
        QCOMPARE(members::password::storedForm(typed.left(members::password::MaximumLength)), stored);
        TestEnvironment env;
        addMemberWithBills(env);
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        selectMember(window, "1002");
        driver.run(Action::Modify);
        driver.type("DBEdtpw", typed);
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(env.scalar("SELECT MemberPassword FROM Member WHERE MemberID = '1002'").toString(), stored);
    }

    // The member's goods discount (产品折扣) is shown and edited on the page 其他信息.
    void goodsDiscountIsEdited()
    {
        TestEnvironment env;
        addMemberWithBills(env);
        // Only member 1002 gets 95. Member 1001 was inserted without a discount and is expected to
        // read 100 after the save, so a save must touch only the selected member.
        QVERIFY(env.exec("UPDATE Member SET MemberconGoodsdis = 95 WHERE MemberID = '1002'"));
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        selectMember(window, "1002");
        QCOMPARE(driver.text("dbedtgoodsdis"), QStringLiteral("95"));
        driver.run(Action::Modify);
        driver.type("dbedtgoodsdis", "90");
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberconGoodsdis FROM Member WHERE MemberID = '1002'").toDouble(), 90.0);
        KIRN_COMPARE_EXACT(env.scalar("SELECT MemberconGoodsdis FROM Member WHERE MemberID = '1001'").toDouble(), 100.0);
    }

    // Each row types a string into one edit and gives what is left. Characters not allowed are
    // dropped and the rest is cut at the edit's width.
    void keyFiltersAndWidths_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The telephone edit keeps digits, '-' and '.' and drops the letters: "0571-8a8.1b2"
        // becomes "0571-88.12".
        QTest::newRow("telephone ignores letters") << "DBEdtphono" << "0571-8a8.1b2" << "0571-88.12";
        QTest::newRow("telephone at most 13") << "DBEdtphono" << "0571-12345678999" << "0571-12345678";
        // Keeping digits and dots gives "3100.12", and the six-character width cuts it to
        // "3100.1".
        QTest::newRow("post code digits and dot") << "DBEdtpost" << "31a0-0.12" << "3100.1";
        // Dropping '-' and 'x' leaves eleven digits, which fit.
        QTest::newRow("mobile digits and dot") << "dbedtmobiler" << "138-0013x8000" << "13800138000";
        // Each Chinese character counts as two bytes, so ten bytes hold five of the seven
        // characters.
        QTest::newRow("name within ten bytes") << "DBEdtname" << "欧阳长长长名字" << "欧阳长长长";
        // Forty bytes at two per character leave 20 of the 25 typed.
        QTest::newRow("address within forty bytes") << "DBEdtaddress" << QString(25, QChar(0x8def)) << QString(20, QChar(0x8def));
    }
    void keyFiltersAndWidths()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TestEnvironment env;
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        // The name is on page 0 and the contact edits are on page 1. Showing the right page makes
        // the typed edit visible.
        pages(window)->setCurrentIndex(edit == "DBEdtname" ? 0 : 1);
        driver.type(edit, typed);
        QCOMPARE(driver.text(edit), shown);
    }

    void remarkIsLimitedToItsColumn()
    {
        TestEnvironment env;
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        auto *memo = window.findChild<QPlainTextEdit *>("DBMemo1");
        // Text set from code is limited as well: 200 characters are cut to 127.
        memo->setPlainText(QString(200, QChar(0x5907)));
        QCOMPARE(memo->toPlainText(), QString(127, QChar(0x5907)));
    }

    // The saved name reaches the member's bills (also the one paid in cash) and his card sale, nothing else.
    void nameIsCarriedOverToBillsAndCardSale()
    {
        TestEnvironment env;
        addMemberWithBills(env);
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        selectMember(window, "1001");
        driver.run(Action::Modify);
        driver.type("DBEdtname", "张三丰");
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(window.mode(), Mode::Browse);
        // Bills 1 to 3 are renamed, including the unpaid one, and so is bill 6, which is matched
        // by MemberCardNo. The other member's bill and the walk-in bill keep their names.
        QCOMPARE(billNames(env), (QStringList{"张三丰", "张三丰", "张三丰", "李四", "散客", "张三丰"}));
        QCOMPARE(env.scalar("SELECT MemberName FROM CardSailer WHERE CardID = '1001'").toString(), QStringLiteral("张三丰"));
        // The other member's card sale keeps its name.
        QCOMPARE(env.scalar("SELECT MemberName FROM CardSailer WHERE CardID = '1002'").toString(), QStringLiteral("李四"));
        QCOMPARE(env.scalar("SELECT MemberName FROM Member WHERE MemberID = '1001'").toString(), QStringLiteral("张三丰"));
    }

    void failedSaveCarriesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("member row refused") << "Member";
        QTest::newRow("card sale refused") << "CardSailer";
    }
    void failedSaveCarriesNothing()
    {
        QFETCH(QString, table);
        TestEnvironment env;
        addMemberWithBills(env);
        // refuseWrites makes UPDATEs on the given table fail. One row refuses the member row and
        // the other refuses the card sale, so a failure at either step can be seen.
        QVERIFY(env.refuseWrites("UPDATE", table));
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        selectMember(window, "1001");
        driver.run(Action::Modify);
        driver.type("DBEdtname", "张三丰");
        driver.run(Action::Save);
        // On either refusal, none of the bills, the card sale or the member row change, so the
        // save is all or nothing. The window stays in Modifying with the typed name, ready to save
        // again.
        QCOMPARE(env.prompter.texts(), QStringList{"数据保存出错,请重新确认!"});
        QCOMPARE(window.mode(), Mode::Modifying);
        QCOMPARE(driver.text("DBEdtname"), QStringLiteral("张三丰"));
        QCOMPARE(billNames(env), (QStringList{"1001", "1001", "1001", "李四", "散客", "1001"}));
        QCOMPARE(env.scalar("SELECT MemberName FROM CardSailer WHERE CardID = '1001'").toString(), QStringLiteral("1001"));
        QCOMPARE(env.scalar("SELECT MemberName FROM Member WHERE MemberID = '1001'").toString(), QStringLiteral("1001"));

        // Once the refusal is gone the same typed row saves.
        QVERIFY(env.allowWrites());
        // Clearing the prompter means only the second save's messages are compared.
        env.prompter.clear();
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(billNames(env), (QStringList{"张三丰", "张三丰", "张三丰", "李四", "散客", "张三丰"}));
    }

    void deleteRefusedForAMemberWithACardSale_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("membersLeft");
        // Member 1002 has a card sale, so the confirmation is followed by the refusal and all
        // three members remain.
        QTest::newRow("card sale") << "1002" << QStringList{"该代码是否真的要删除吗?", "此会员已经有买卡消费记录不能被删除"} << 3;
        // Member 2001 has no card sale, so the confirmed delete leaves two members. Either way the
        // window returns to Browse.
        QTest::newRow("no card sale") << "2001" << QStringList{"该代码是否真的要删除吗?"} << 2;
    }
    void deleteRefusedForAMemberWithACardSale()
    {
        QFETCH(QString, member);
        QFETCH(QStringList, messages);
        QFETCH(int, membersLeft);
        TestEnvironment env;
        addMemberWithBills(env);
        // This third member has no bills and no card sale.
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberPassword) VALUES ('2001', '周七', ';')"));
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        selectMember(window, member);
        driver.run(Action::Delete);
        QCOMPARE(env.prompter.texts(), messages);
        QCOMPARE(env.scalar("SELECT count(*) FROM Member").toInt(), membersLeft);
        QCOMPARE(window.mode(), Mode::Browse);
    }

    void findByNumber()
    {
        TestEnvironment env;
        addMemberWithBills(env);
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        // find returns the prompt text it was shown. The number is trimmed, so " 1002 " still
        // finds member 1002.
        QCOMPARE(driver.find(QStringLiteral(" 1002 ")), QStringLiteral("请输入会员卡号:"));
        QCOMPARE(driver.text("DBEdtname"), QStringLiteral("李四"));
        // A number that is not found gives a message and leaves the current record where it was.
        driver.find(QStringLiteral("9999"));
        QCOMPARE(env.prompter.texts(), QStringList{"该代码没有找到!"});
        QCOMPARE(driver.text("DBEdtname"), QStringLiteral("李四"));
    }

    void levelListShowsNamesAndStoresCodes()
    {
        TestEnvironment env;
        addMemberWithBills(env);
        // Two levels given as code and name, in that column order.
        QVERIFY(env.exec("INSERT INTO MemberGarden VALUES ('01', '普通'), ('02', '金卡')"));
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        auto *level = window.findChild<LookupComboBox *>("dbedtmembergarden");
        QCOMPARE(level->count(), 2);
        // The combo lists level names. Choosing index 1 stores that name's code, "02", on save.
        QCOMPARE(level->itemText(1), QStringLiteral("金卡"));
        selectMember(window, "1002");
        driver.run(Action::Modify);
        level->setCurrentIndex(1);
        driver.run(Action::Save);
        QCOMPARE(env.scalar("SELECT MemberGardenID FROM Member WHERE MemberID = '1002'").toString(), QStringLiteral("02"));
        // The grid shows the level's name, not its number.
        DataGrid *grid = window.grid();
        // The grid keeps the code as the cell value but shows the looked-up name as its display
        // text.
        const int column = grid->columnOf("MemberGardenID");
        for (int row = 0; row < grid->rowCountOfResult(); ++row)
            if (grid->value(row, "MemberID").toString() == QLatin1String("1002")) {
                QCOMPARE(grid->displayText(row, column), QStringLiteral("金卡"));
                QCOMPARE(grid->value(row, column).toString(), QStringLiteral("02"));
            }
    }

    void pictureFollowsTheRow()
    {
        TestEnvironment env;
        addMemberWithBills(env);
        const QString picture = writePicture(env, "p.bmp");
        QVERIFY(!picture.isEmpty());
        // This file has a .bmp name but holds plain text, so it cannot be read as a picture.
        const QString notAPicture = env.home() + "/n.bmp";
        QFile f(notAPicture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        QVERIFY(env.exec("UPDATE Member SET MemberPicture = ? WHERE MemberID = '1001'", {picture}));
        QVERIFY(env.exec("UPDATE Member SET MemberPicture = ? WHERE MemberID = '1002'", {notAPicture}));
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberPassword) VALUES ('2001', '周七', ';')"));
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        PictureBox *box = window.pictureBox();
        selectMember(window, "1001");
        // The box state follows each selected row: a readable file is Shown, an unreadable one is
        // Unreadable with a message, and no path is Empty with no text.
        QCOMPARE(box->state(), PictureBox::State::Shown);
        selectMember(window, "1002");
        QCOMPARE(box->state(), PictureBox::State::Unreadable);
        QCOMPARE(box->text(), QStringLiteral("照片无法打开"));
        selectMember(window, "2001");
        QCOMPARE(box->state(), PictureBox::State::Empty);
        QCOMPARE(box->text(), QString());
    }

    void pictureIsChosenOnlyWhileEditing()
    {
        TestEnvironment env;
        addMemberWithBills(env);
        const QString picture = writePicture(env, "p.bmp");
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        selectMember(window, "1002");
        PictureBox *box = window.pictureBox();
        // The recording desktop hands out the queued path as the next file chosen, so the queue's
        // size shows whether a chooser was opened.
        env.desktop.choices << picture;
        emit box->clicked();
        QCOMPARE(env.desktop.choices.size(), 1); // browsing: no chooser
        driver.run(Action::Modify);
        emit box->clicked();
        // While modifying, a click uses the queued choice, shows the picture and writes its path
        // into the dbedtpicture edit, and Save then stores it.
        QVERIFY(env.desktop.choices.isEmpty());
        QCOMPARE(box->state(), PictureBox::State::Shown);
        QCOMPARE(driver.text("dbedtpicture"), picture);
        driver.run(Action::Save);
        QCOMPARE(env.scalar("SELECT MemberPicture FROM Member WHERE MemberID = '1002'").toString(), picture);

        driver.run(Action::Modify);
        // The path is 1 + 60 + 4 = 65 characters, over the 50 allowed. It is refused with a
        // message and the earlier path stays.
        env.desktop.choices << "/" + QString(60, QLatin1Char('a')) + ".bmp";
        emit box->clicked();
        QCOMPARE(env.prompter.texts(), QStringList{"照片文件的路径太长（不能超过50个字符），请把照片放到路径较短的文件夹中!"});
        QCOMPARE(driver.text("dbedtpicture"), picture);
    }

    void printShowsTheDateAboveTheGrid()
    {
        TestEnvironment env;
        addMemberWithBills(env);
        Tfmjc_member window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        QString shown;
        // Print opens a modal preview that would block run(). The timer checks every 20 ms for an
        // active modal widget, records its class name and closes it so run() can return.
        QTimer poll;
        poll.setInterval(20);
        // The lambda holds shown and poll by reference. Both are locals of this slot and outlive
        // the dialog.
        connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
                poll.stop();
            }
        });
        poll.start();
        driver.run(Action::Print);
        QCOMPARE(shown, QStringLiteral("QPrintPreviewDialog"));
        QCOMPARE(window.printSettings().centreText, QStringList{"会员信息"});
        // The line before the grid is the print date, taken from the environment's clock.
        QCOMPARE(window.printSettings().linesBeforeGrid, QStringList{"打印日期2026-12-12"});
        QCOMPARE(window.printSettings().marginsMm, QMarginsF(2, 2, 2, 2));
    }
};

// QTEST_MAIN creates the application and runs the slots. The moc include supplies the meta-object
// code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_MAIN(TestMemberWindow)
#include "tst_memberwindow.moc"
