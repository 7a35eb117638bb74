/*
 * Drives the staff windows end to end against a fresh TestEnvironment per test. The registry must
 * create each window by name with its caption. The level and employee windows must pass the shared
 * record round-trip smoke run. A new employee starts active with today's hire date, and a
 * malformed date is refused. Deleting an employee or a level is refused while other records still
 * name them. EmployeeRepository finds only staff in service. addStaff seeds the levels and people
 * the later tests rely on.
 */
#include "RecordWindowDriver.h"
#include "RecordWindowSmoke.h"
#include "TestEnvironment.h"

#include "StaffWindows.h"
#include "employees/EmployeeRepository.h"
#include "mainwindow/WindowRegistry.h"
#include "windows/Tfmjc_employee.h"
#include "windows/Tfmjc_employeelevel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

using namespace kirn;
using namespace kirn::staff;
using kirn::test::RecordWindowDriver;
using kirn::test::TestEnvironment;
using Action = RecordWindow::Action;

namespace {

// Seeds two levels and three employees. A01 and D01 are in service; A02 is not (EmployeeActive 0).
// Both levels have at least one employee.
void addStaff(TestEnvironment &env)
{
    QVERIFY(env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师'), ('02', '总监')"));
    QVERIFY(env.exec("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID, EmployeeActive) VALUES"
                     " ('A01', '阿杰', '01', 1), ('A02', '小林', '01', 0), ('D01', '陈总监', '02', 1)"));
}

} // namespace

class TestStaffWindows : public QObject
{
    Q_OBJECT

private slots:
    void registeredWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("staff") << "Tfmjc_employee" << "基础档案－员工档案";
        QTest::newRow("levels") << "Tfmjc_employeelevel" << "基础档案－员工职级";
        QTest::newRow("commission rules") << "Tfm_commission" << "提成方案";
    }
    void registeredWithTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        TestEnvironment env;
        WindowRegistry registry;
        staff::registerWindows(registry);
        // The window is owned by the unique_ptr and deleted when the test ends. A null result
        // fails QVERIFY before the caption is read.
        std::unique_ptr<QWidget> window(registry.create(name, env.context(), nullptr));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), caption);
    }

    void levelRoundTrip()
    {
        TestEnvironment env;
        Tfmjc_employeelevel window(env.context());
        // The smoke run gets the table, its key column, the key of the new record and the field
        // values to type into the named editors.
        test::runRecordWindowSmoke(env, window, {"EmployeeLevel", "EmployeeLevelID", "03", {{"dbedtid", "03"}, {"dbedtname", "助理"}}});
    }

    void employeeRoundTrip()
    {
        TestEnvironment env;
        addStaff(env);
        Tfmjc_employee window(env.context());
        test::runRecordWindowSmoke(env, window,
                                   {"Employee", "EmployeeID", "B07", {{"dbedtid", "B07"}, {"dbedtname", "王小美"}, {"dbedtphone", "13900001111"}},
                                    [](RecordWindow &w) {
                                        auto *level = w.findChild<QComboBox *>("dbedtlevel");
                                        QVERIFY(level);
                                        level->setCurrentIndex(level->findText(QStringLiteral("总监"), Qt::MatchContains));
                                    }});
    }

    // A new employee is in service from today; a hire date that is no date is refused.
    void newEmployeeAndHireDate()
    {
        TestEnvironment env;
        addStaff(env);
        Tfmjc_employee window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        // Add fills the new record with active checked and today's date from the context's clock
        // before anything is typed.
        QVERIFY(window.findChild<QCheckBox *>("dbchkactive")->isChecked());
        QCOMPARE(driver.text("dbedthiredate"), env.context().clock().todayText());
        driver.type("dbedtid", "C01");
        driver.type("dbedtname", "周周");
        // Month 13 makes the date invalid. The save is refused with a message giving the expected
        // format, and no C01 row is written.
        driver.type("dbedthiredate", "2026-13-01");
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList{"入职日期不正确，请按 2026-01-31 的格式输入"});
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM Employee WHERE EmployeeID = 'C01'").toInt(), 0);
        env.prompter.clear();
        driver.type("dbedthiredate", "2026-03-01");
        driver.run(Action::Save);
        QVERIFY(env.prompter.texts().isEmpty());
        // Concatenating hire date and EmployeeActive checks both in one value: "2026-03-01/1"
        // means the date as typed and the record active.
        QCOMPARE(env.scalar("SELECT EmployeeHireDate || '/' || EmployeeActive FROM Employee WHERE EmployeeID = 'C01'").toString(),
                 QStringLiteral("2026-03-01/1"));
    }

    // Someone a line, a sale or a top-up names stays: only set out of service. A level with
    // staff stays too.
    void deletionRefusedWhileNamed_data()
    {
        QTest::addColumn<QString>("record");
        // Each row inserts one record naming A01 in a different role: server, assistant, card
        // seller or top-up seller.
        QTest::newRow("service line") << "INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, EmployeeID) VALUES ('L1', 'ZD1', 'A01')";
        QTest::newRow("assistant") << "INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, AssistantID) VALUES ('L1', 'ZD1', 'A01')";
        QTest::newRow("card sale") << "INSERT INTO CardSailer (SailCardID, Sailer2) VALUES ('SK1', 'A01')";
        QTest::newRow("top-up") << "INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate, sailer1) VALUES ('CZ1', '0001', '2026-12-01', 'A01')";
    }
    void deletionRefusedWhileNamed()
    {
        QFETCH(QString, record);
        TestEnvironment env;
        addStaff(env);
        QVERIFY(env.exec(record));
        Tfmjc_employee window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        // The window opens on A01, so the delete below acts on the employee the inserted record
        // names.
        QCOMPARE(driver.text("dbedtid"), QStringLiteral("A01"));
        driver.run(Action::Delete);
        QCOMPARE(env.prompter.texts().last(), QStringLiteral("这个员工已有服务、售卡或充值记录，不能删除，请把他设为不在职"));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM Employee WHERE EmployeeID = 'A01'").toInt(), 1);
    }
    void levelWithStaffStays()
    {
        TestEnvironment env;
        addStaff(env);
        Tfmjc_employeelevel window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        // Both seeded levels have staff, so whichever level the window opens on, the deletion is
        // refused and both rows remain.
        driver.run(Action::Delete);
        QCOMPARE(env.prompter.texts().last(), QStringLiteral("还有员工属于这个职级，不能删除"));
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM EmployeeLevel").toInt(), 2);
    }

    // The front desk finds only staff in service.
    void onlyStaffInServiceAreFound()
    {
        TestEnvironment env;
        addStaff(env);
        EmployeeRepository staff(env.db());
        QString error;
        // The spaces around D01 do not stop the lookup from finding D01.
        const auto found = staff.findActive(QStringLiteral(" D01 "), &error);
        QVERIFY(found);
        QCOMPARE(found->name + found->levelName, QStringLiteral("陈总监总监"));
        // The inactive A02 and the unknown Z99 both come back empty, while error stays empty: not
        // finding someone is not an error.
        QVERIFY(!staff.findActive(QStringLiteral("A02"), &error));
        QVERIFY(!staff.findActive(QStringLiteral("Z99"), &error));
        QVERIFY(error.isEmpty());
        const auto active = staff.activeStaff(&error);
        QVERIFY(active);
        QStringList ids;
        for (const EmployeeRecord &e : *active)
            ids << e.id;
        // The active list holds A01 and D01 in that order, without A02.
        QCOMPARE(ids, (QStringList{"A01", "D01"}));
    }
};

QTEST_MAIN(TestStaffWindows)
#include "tst_staffwindows.moc"
