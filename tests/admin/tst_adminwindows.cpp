/*
 * Drives the admin record windows (payment types, service types, services and operators) through
 * RecordWindowDriver, each slot against a fresh TestEnvironment. The tests check what the window
 * shows, which texts the prompter received and what reached the database. runRecordWindowSmoke
 * covers the plain round trip from a SmokeCase. The other slots pin each window's own rules:
 * reserved payment types, messages for duplicates and for types still in use, service grid
 * lookups, and the operator password shifting, ten-character limit and login check.
 */
#include "ExactMoney.h"
#include "RecordWindowDriver.h"
#include "RecordWindowSmoke.h"
#include "TestEnvironment.h"

#include "AdminWindows.h"
#include "TFm_paytype.h"
#include "Tfmjc_operator.h"
#include "Tfmjc_server.h"
#include "Tfmsertype.h"
#include "login/OperatorLogin.h"
#include "mainwindow/WindowRegistry.h"
#include "text/Gbk.h"
#include "ui/recordwindow/FieldEditors.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace kirn;
using namespace kirn::admin;
using kirn::test::RecordWindowDriver;
using kirn::test::SmokeCase;
using kirn::test::TestEnvironment;
using Action = RecordWindow::Action;
using Mode = RecordWindow::Mode;

namespace {

// Selects the item whose data is the group ID; an ID not in the list makes findData return -1,
// which leaves the box with no selection.
void chooseGroup(RecordWindow &window, const QString &group)
{
    auto *box = window.findChild<LookupComboBox *>(QStringLiteral("dbedtgroupid"));
    box->setCurrentIndex(box->findData(group));
}

} // namespace

class TestAdminWindows : public QObject
{
    Q_OBJECT

private slots:
    void paymentTypeRoundTrip()
    {
        // Each slot builds its own environment, so no rows or prompts carry over from one test to
        // the next.
        TestEnvironment env;
        TFm_paytype window(env.context());
        // Table, key column, key value, then editor object names with the texts typed into them;
        // this window's editors are named DBEdtID and DBEdtName.
        test::runRecordWindowSmoke(env, window, {"PayType", "PayTypeID", "09", {{"DBEdtID", "09"}, {"DBEdtName", "支付宝"}}});
    }

    void paymentTypeFindPromptAndPrintHeader()
    {
        TestEnvironment env;
        TFm_paytype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        QCOMPARE(driver.gridRows(), 3); // the reference rows
        // find reports the prompt it asked with and then positions on the matching row, whose name
        // then fills the name edit.
        QCOMPARE(driver.find(QStringLiteral("02")), QStringLiteral("请输入员工类型代码:"));
        QCOMPARE(driver.text("DBEdtName"), QStringLiteral("卡付"));
        QCOMPARE(window.printSettings().centreText, QStringList{"基础档案------员工类型信息表"});
    }

    void paymentTypeDuplicateCode()
    {
        TestEnvironment env;
        TFm_paytype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("DBEdtID", "01");
        driver.type("DBEdtName", "重复");
        driver.run(Action::Save);
        // A code already in the table is refused with the duplicate message, and the window stays
        // in Adding so the code can be corrected; the count stays at the three seeded rows.
        QCOMPARE(env.prompter.texts(), QStringList{"代码已经存在,\n\r请重新输入代码!"});
        QCOMPARE(window.mode(), Mode::Adding);
        QCOMPARE(env.scalar("SELECT count(*) FROM PayType").toInt(), 3);
    }

    void referencePaymentTypesStayAsTheyAre_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("action");
        // Two rows per reference code, one for modify and one for delete, six in all; the action
        // is stored as an int for the QTest column.
        for (const char *code : {"01", "02", "03"}) {
            QTest::newRow(qPrintable(QStringLiteral("modify %1").arg(code))) << code << int(Action::Modify);
            QTest::newRow(qPrintable(QStringLiteral("delete %1").arg(code))) << code << int(Action::Delete);
        }
    }
    void referencePaymentTypesStayAsTheyAre()
    {
        QFETCH(QString, code);
        QFETCH(int, action);
        TestEnvironment env;
        const QString name = env.scalar("SELECT PayTypeName FROM PayType WHERE PayTypeID = ?", {code}).toString();
        // Guards the premise that the seeded name is one isReservedName recognises; otherwise the
        // checks below would prove nothing.
        QVERIFY(TFm_paytype::isReservedName(name));
        TFm_paytype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.find(code);
        driver.run(Action(action));
        // Both actions give the same single message and leave the window browsing with the name
        // read-only, and the stored name still equals the one read before.
        QCOMPARE(env.prompter.texts(), QStringList{"系统保留的支付方式不能删除或修改"});
        QCOMPARE(window.mode(), Mode::Browse);
        QVERIFY(driver.edit("DBEdtName")->isReadOnly());
        QCOMPARE(env.scalar("SELECT PayTypeName FROM PayType WHERE PayTypeID = ?", {code}).toString(), name);
    }

    void otherPaymentTypesChangeFreely()
    {
        TestEnvironment env;
        // Code 04 is not one of the seeded rows, so its name is not reserved and the window must
        // let it change.
        QVERIFY(env.exec("INSERT INTO PayType VALUES ('04', '支付宝')"));
        TFm_paytype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.find(QStringLiteral("04"));
        driver.run(Action::Modify);
        QCOMPARE(window.mode(), Mode::Modifying);
        driver.type("DBEdtName", "微信");
        driver.run(Action::Save);
        QCOMPARE(env.scalar("SELECT PayTypeName FROM PayType WHERE PayTypeID = '04'").toString(), QStringLiteral("微信"));
        driver.run(Action::Delete);
        QCOMPARE(env.prompter.texts(), QStringList{"该代码是否真的要删除吗?"});
        // The confirmation was the only prompt and the count is back to the three seeded rows, so
        // the row went after the confirmation.
        QCOMPARE(env.scalar("SELECT count(*) FROM PayType").toInt(), 3);
    }

    void serviceTypeRoundTrip()
    {
        TestEnvironment env;
        Tfmsertype window(env.context());
        test::runRecordWindowSmoke(env, window, {"ServerClass", "SerTypeID", "01", {{"dbedtid", "01"}, {"dbedtname", "剪发"}}});
    }

    void serviceTypeFailuresUseItsMessages_data()
    {
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QStringList>("messages");
        // A repeated code on this window gives the generic save error, not the duplicate message
        // the payment window uses.
        QTest::newRow("repeated code: plain save error") << true << QStringList{"数据保存出错,请重新确认!"};
        // Deleting a type that a Server row still names first asks for confirmation and then
        // refuses.
        QTest::newRow("type still used") << false << QStringList{"该代码是否真的要删除吗?", "该代码不能被删除"};
    }
    void serviceTypeFailuresUseItsMessages()
    {
        QFETCH(bool, duplicate);
        QFETCH(QStringList, messages);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ServerClass VALUES ('01', '剪发')"));
        // Service 0101 points at type 01, which is what blocks the delete in the second row.
        QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID) VALUES ('0101', '男剪', '01')"));
        Tfmsertype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        if (duplicate) {
            driver.run(Action::Add);
            driver.type("dbedtid", "01");
            driver.type("dbedtname", "again");
            driver.run(Action::Save);
            QCOMPARE(window.mode(), Mode::Adding);
            QCOMPARE(driver.text("dbedtname"), QStringLiteral("again"));
        } else {
            driver.run(Action::Delete);
            QCOMPARE(window.mode(), Mode::Browse);
        }
        QCOMPARE(env.prompter.texts(), messages);
        // Either way the stored type keeps its name and the grid still holds its single row.
        QCOMPARE(env.scalar("SELECT SerTypeName FROM ServerClass WHERE SerTypeID = '01'").toString(), QStringLiteral("剪发"));
        QCOMPARE(driver.gridRows(), 1);
    }

    void serviceRoundTrip()
    {
        TestEnvironment env;
        Tfmjc_server window(env.context());
        test::runRecordWindowSmoke(env, window, {"Server", "ServerID", "0101", {{"DBEdt_Sid", "0101"}, {"dbedt_Sname", "男士剪发"}}});
    }

    void newServiceStartsAtPriceZeroNotSpecial()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ServerClass VALUES ('01', '剪发'), ('02', '烫发')"));
        Tfmjc_server window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        auto *price = window.findChild<QDoubleSpinBox *>("DBedt_Sprice");
        auto *special = window.findChild<QCheckBox *>("DBCheckBox1");
        auto *type = window.findChild<LookupComboBox *>("dbedtsertypeid");
        // Exact comparison: the default price must be precisely zero, not merely close to it.
        KIRN_COMPARE_EXACT(price->value(), 0.0);
        QVERIFY(!special->isChecked());
        // The type box is filled from ServerClass in code order, so index 1 holds type 02.
        QCOMPARE(type->count(), 2);
        QCOMPARE(type->itemText(1), QStringLiteral("烫发"));

        driver.type("DBEdt_Sid", "0201");
        type->setCurrentIndex(1);
        driver.type("dbedt_Sname", "烫发A");
        price->setValue(88.5);
        special->setChecked(true);
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        // The saved row carries the type chosen by index, the price exactly as set and the special
        // flag as 1.
        QCOMPARE(env.scalar("SELECT SerTypeID FROM Server").toString(), QStringLiteral("02"));
        KIRN_COMPARE_EXACT(env.scalar("SELECT ServerPrice FROM Server").toDouble(), 88.5);
        QCOMPARE(env.scalar("SELECT tejia FROM Server").toInt(), 1);
    }

    void serviceGridShowsTypeNameAndSpecialMark()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ServerClass VALUES ('01', '剪发'), ('02', '烫发')"));
        QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice, tejia) VALUES"
                         " ('0101', '男剪', '01', 30, 0), ('0201', '冷烫', '02', 188, 1), ('0301', '无类别', NULL, 5, 0)"));
        Tfmjc_server window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        DataGrid *grid = window.grid();
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->column(c).title;
        // The type code and the type name are separate columns, and the name is resolved through
        // the lookup.
        QCOMPARE(titles, QStringList({"编号", "服务类别", "类别名称", "名称", "价格", "是否特价"}));
        const auto row = [grid](int r) {
            QStringList texts;
            for (int c = 0; c < grid->columnCount(); ++c)
                texts << grid->displayText(r, c);
            return texts.join('|');
        };
        // Prices show with the ￥ sign and two decimals; the special column shows √ only where
        // tejia is 1 and is empty otherwise.
        QCOMPARE(row(0), QStringLiteral("0101|01|剪发|男剪|￥30.00|"));
        QCOMPARE(row(1), QStringLiteral("0201|02|烫发|冷烫|￥188.00|√"));
        // A NULL type leaves both the code and its looked-up name empty.
        QCOMPARE(row(2), QStringLiteral("0301|||无类别|￥5.00|"));
        // A type renamed elsewhere shows its new name after the next activation.
        QVERIFY(env.exec("UPDATE ServerClass SET SerTypeName = '烫染' WHERE SerTypeID = '02'"));
        // activate reloads the lookups, so the new name shows without reopening the window.
        window.activate();
        QCOMPARE(grid->displayText(1, 2), QStringLiteral("烫染"));
    }

    void serviceChecksUseItsTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A code made only of a space is refused as empty, and 0001 clashes with the row inserted
        // below.
        QTest::newRow("code") << " " << "x" << "服务编号不能为空!";
        QTest::newRow("name") << "0101" << " " << "服务名称不能为空!";
        QTest::newRow("duplicate") << "0001" << "x" << "代码已经存在,\n\r请重新输入代码!";
    }
    void serviceChecksUseItsTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName) VALUES ('0001', '洗发')"));
        Tfmjc_server window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("DBEdt_Sid", code);
        driver.type("dbedt_Sname", name);
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList{message});
        QCOMPARE(window.mode(), Mode::Adding);
        // In every case the window keeps adding and only the preset row exists.
        QCOMPARE(env.scalar("SELECT count(*) FROM Server").toInt(), 1);
    }

    void operatorRoundTrip()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName) VALUES ('01', '收银')"));
        Tfmjc_operator window(env.context());
        SmokeCase smoke{"Operator", "OperatorID", "000001",
                        {{"DBEdtid", "000001"}, {"DBEdtname", "小王"}, {"DBEdtpwd", "123456"}}, {}, {{"DBEdtpwd", ";<=>?@"}}};
        // The group has to be chosen before saving, because a save without a group is refused.
        smoke.beforeSave = [](RecordWindow &w) { chooseGroup(w, QStringLiteral("01")); };
        test::runRecordWindowSmoke(env, window, smoke);
    }

    void operatorPasswordIsStoredShiftedAndLogsIn()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName) VALUES ('01', '收银'), ('02', '经理')"));
        Tfmjc_operator window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("DBEdtid", "000007");
        driver.type("DBEdtname", "小李");
        driver.type("DBEdtpwd", "12ab");
        // The edit shows the shifted form as it is typed: '1' becomes ';' and 'a' (0x61) becomes
        // 'k' (0x6B).
        QCOMPARE(driver.text("DBEdtpwd"), QStringLiteral(";<kl"));
        // typeKeys sends real key events, used here for a character that is not plain ASCII.
        test::typeKeys(driver.edit("DBEdtpwd"), QStringLiteral("码"));
        chooseGroup(window, QStringLiteral("02"));
        // The label beside the box shows the chosen group's name.
        QCOMPARE(window.findChild<QLabel *>("DBText1")->text(), QStringLiteral("经理"));
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());

        const QString stored = env.scalar("SELECT OperatorPassword FROM Operator").toString();
        // Every GBK byte moved up by ten: "12ab" 31 32 61 62, 码 C2 EB.
        QCOMPARE(stored.toLatin1(), QByteArray(";<kl\xCC\xF5"));
        QCOMPARE(env.scalar("SELECT OperatorPowerGroupID FROM Operator").toString(), QStringLiteral("02"));

        // Login takes the plain text and matches it against the shifted stored bytes. The full
        // password is accepted and carries the operator's group, while a prefix of it is refused.
        const OperatorLogin::Result result = OperatorLogin(env.db()).check(QStringLiteral("小李"), QStringLiteral("12ab码"));
        QCOMPARE(result.outcome, OperatorLogin::Outcome::Accepted);
        QCOMPARE(result.loggedIn.powerGroupId, QStringLiteral("02"));
        QCOMPARE(OperatorLogin(env.db()).check(QStringLiteral("小李"), QStringLiteral("12ab")).outcome,
                 OperatorLogin::Outcome::Refused);
    }

    void operatorPasswordRefusesCharactersWithoutGbkForm()
    {
        TestEnvironment env;
        Tfmjc_operator window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("DBEdtpwd", "1");
        // A character with no GBK form is refused while typing with one message about the
        // password, and only the earlier '1', shown as ';', stays in the edit.
        test::typeKeys(driver.edit("DBEdtpwd"), QStringLiteral("😀"));
        QCOMPARE(env.prompter.texts().size(), 1);
        QVERIFY(env.prompter.lastText().contains(QStringLiteral("密码")));
        QCOMPARE(driver.text("DBEdtpwd"), QStringLiteral(";"));
    }

    void operatorPasswordLimitedToTenBytes()
    {
        TestEnvironment env;
        Tfmjc_operator window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        // Twelve characters are typed and the last two are dropped, leaving "1234567890"; its '0'
        // (0x30) shows as ':' (0x3A).
        driver.type("DBEdtpwd", "123456789012");
        // Ten characters kept, each moved up by ten.
        QCOMPARE(driver.text("DBEdtpwd"), QStringLiteral(";<=>?@ABC:"));
    }

    void operatorChecks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row leaves out one required part; focus is the object name of the widget that
        // should hold focus after the refusal.
        QTest::newRow("no password") << "" << true << "密码不能为空!" << "DBEdtpwd";
        QTest::newRow("no group") << "123456" << false << "权限组不能为空，请选择权限组!" << "dbedtgroupid";
    }
    void operatorChecks()
    {
        QFETCH(QString, password);
        QFETCH(bool, group);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName) VALUES ('01', '收银')"));
        Tfmjc_operator window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("DBEdtid", "000001");
        driver.type("DBEdtname", "小王");
        driver.type("DBEdtpwd", password);
        if (group)
            chooseGroup(window, QStringLiteral("01"));
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList{message});
        // The refused save moves focus to the offending editor, and nothing reaches Operator.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(env.scalar("SELECT count(*) FROM Operator").toInt(), 0);
    }

    void operatorGroupBoxFollowsTheMode()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName) VALUES ('01', '收银')"));
        QVERIFY(env.exec("INSERT INTO Operator VALUES ('000001', '小王', 'x', '01')"));
        Tfmjc_operator window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        auto *group = window.findChild<LookupComboBox *>("dbedtgroupid");
        // While browsing the group box is disabled, yet the label still shows the stored group's
        // name.
        QVERIFY(!group->isEnabled());
        QCOMPARE(window.findChild<QLabel *>("DBText1")->text(), QStringLiteral("收银"));
        // The grid names the group; a group that is gone shows its number.
        DataGrid *grid = window.grid();
        const int groupColumn = grid->columnOf("OperatorPowerGroupID");
        QCOMPARE(grid->column(groupColumn).title, QStringLiteral("登录|权限组"));
        QCOMPARE(grid->displayText(0, groupColumn), QStringLiteral("收银"));
        // The cell shows the group name while its underlying value stays the code.
        QCOMPARE(grid->value(0, groupColumn).toString(), QStringLiteral("01"));
        QVERIFY(env.exec("UPDATE Operator SET OperatorPowerGroupID = '09'"));
        window.activate();
        // With no PowerGroup 09, the lookup shows the raw code once activate has reloaded it.
        QCOMPARE(grid->displayText(0, groupColumn), QStringLiteral("09"));
        driver.run(Action::Modify);
        QVERIFY(group->isEnabled());
        // Modifying enables the group box and the password but keeps the key read-only, and the
        // password keeps Password echo.
        QVERIFY(driver.edit("DBEdtid")->isReadOnly());
        QVERIFY(!driver.edit("DBEdtpwd")->isReadOnly());
        QCOMPARE(driver.edit("DBEdtpwd")->echoMode(), QLineEdit::Password);
    }
};

QTEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"
