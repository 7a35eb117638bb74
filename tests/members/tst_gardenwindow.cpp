/*
 * Tests the member-level window Tfmjc_garden against a TestEnvironment database. The tests cover a
 * shared smoke run over table MemberGarden, a find by typed code that either lands on the matching
 * row or raises one message, and the window's print header and margins. Each test builds its own
 * environment, so rows inserted in one test never reach another.
 */
#include "RecordWindowDriver.h"
#include "RecordWindowSmoke.h"
#include "TestEnvironment.h"

#include "MembersWindows.h"
#include "Tfmjc_garden.h"
#include "mainwindow/WindowRegistry.h"

#include <QtTest>

using namespace kirn;
using kirn::members::Tfmjc_garden;
using kirn::test::RecordWindowDriver;
using kirn::test::TestEnvironment;
using Action = RecordWindow::Action;

class TestGardenWindow : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        TestEnvironment env;
        Tfmjc_garden window(env.context());
        // The spec gives the table, its key field, a key value and the edit values that
        // runRecordWindowSmoke drives through the window; here that is level 01 and its name.
        test::runRecordWindowSmoke(env, window, {"MemberGarden", "MemberGardenID", "01", {{"DBEdtID", "01"}, {"DBEdtName", "金卡会员"}}});
    }

    void findMovesToTheLevel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        // Only codes 01 to 03 are seeded, so 02 is found without a message, while 07 is not found
        // and leaves exactly one message.
        QTest::newRow("known") << "02" << "银卡" << QStringList();
        QTest::newRow("unknown") << "07" << "普通" << QStringList{"该代码没有找到!"};
    }
    void findMovesToTheLevel()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO MemberGarden VALUES ('01', '普通'), ('02', '银卡'), ('03', '金卡')"));
        Tfmjc_garden window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        // The value find returns is compared with the prompt caption, so this checks which
        // question the window asked before the code was typed.
        QCOMPARE(driver.find(typed), QStringLiteral("请输入员工类型代码:"));
        QCOMPARE(env.prompter.texts(), messages);
        QCOMPARE(driver.text("DBEdtName"), name);
    }

    void printHeaderAndMargins()
    {
        TestEnvironment env;
        Tfmjc_garden window(env.context());
        QCOMPARE(window.printSettings().centreText, QStringList{"基础档案----会员等级"});
        QCOMPARE(window.printSettings().marginsMm, QMarginsF(2, 2, 2, 2));
    }
};

QTEST_MAIN(TestGardenWindow)
#include "tst_gardenwindow.moc"
