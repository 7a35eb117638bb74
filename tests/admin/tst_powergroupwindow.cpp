/*
 * Tests the permission-group window Tfm_powergroup, whose tab pages hold check boxes that are
 * saved as text columns PowerGroupAA to PowerGroupGG of the PowerGroup table. In those columns
 * each character stands for one box, and '1' means checked. RecordWindowDriver opens the window
 * and runs Add, Modify and Save as the toolbar would. The helpers find widgets by name and read
 * stored columns of group '09'. The tests run from a smoke round trip, through page layout and the
 * initial state, to how select-all, clear-all and single boxes become characters, and how a stored
 * row sets the boxes back.
 */
#include "RecordWindowDriver.h"
#include "RecordWindowSmoke.h"
#include "TestEnvironment.h"

#include "mainwindow/WindowRegistry.h"
#include "permissions/CoreWindows.h"
#include "permissions/Tfm_powergroup.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace kirn;
using kirn::test::RecordWindowDriver;
using kirn::test::TestEnvironment;
using Action = RecordWindow::Action;

namespace {

// qFatal ends the whole run with the missing name, rather than returning null and crashing in a
// later check.
QCheckBox *box(QWidget &window, const QString &name)
{
    auto *b = window.findChild<QCheckBox *>(name);
    if (!b)
        qFatal("no check box %s", qPrintable(name));
    return b;
}

QPushButton *button(QWidget &window, const QString &name)
{
    auto *b = window.findChild<QPushButton *>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

// Always reads group '09'. The column name is pasted into the SQL, so it must be a column name
// written by the test itself.
QString stored(const TestEnvironment &env, const QString &column)
{
    return env.scalar(QStringLiteral("SELECT %1 FROM PowerGroup WHERE PowerGroupID = '09'").arg(column)).toString();
}

} // namespace

class TestPowerGroupWindow : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        TestEnvironment env;
        Tfm_powergroup window(env.context());
        test::runRecordWindowSmoke(env, window, {"PowerGroup", "PowerGroupID", "09", {{"Dbedtid", "09"}, {"dbedtname", "收银员"}}});
    }

    void pagesAndInitialState()
    {
        TestEnvironment env;
        Tfm_powergroup window(env.context());
        QVERIFY(RecordWindowDriver(window).open());
        auto *pages = window.findChild<QTabWidget *>("PageControl1");
        // The card page is the one current when the window opens.
        QCOMPARE(pages->tabText(pages->currentIndex()), QStringLiteral("卡处理"));
        QStringList shown;
        // Only visible tabs are collected, so the comparison below lists the pages a user can
        // reach.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                shown << pages->tabText(i);
        QCOMPARE(shown, (QStringList{"系统维护", "基础档案", "业务处理", "卡处理", "产品进销存", "员工管理", "汇总分析"}));
        QCOMPARE(box(window, "F1")->text(), QStringLiteral("员工档案"));
        QCOMPARE(box(window, "F2")->text(), QStringLiteral("员工职级"));
        QCOMPARE(box(window, "F3")->text(), QStringLiteral("提成方案"));
        QCOMPARE(box(window, "G17")->text(), QStringLiteral("员工业绩提成"));
        QCOMPARE(box(window, "G16")->text(), QStringLiteral("日志表"));
        QCOMPARE(box(window, "C5")->text(), QStringLiteral("单据修改"));
        QVERIFY(!box(window, "C5")->isHidden());
        // While browsing, boxes and select-all buttons are disabled. The page for BB has no
        // select-all button at all.
        QVERIFY(!box(window, "A1")->isEnabled());
        QVERIFY(!button(window, "SelectAllCC")->isEnabled());
        QVERIFY(!window.findChild<QPushButton *>("SelectAllBB"));
    }

    // "全选" on the business page checks the invisible expense box too, so unchecking the
    // member box leaves "011" for the first three; the attendance box keeps its character ("0"
    // on a new group) and "单据修改" follows its box.
    void selectAllThenUncheckStoresTheTexts()
    {
        TestEnvironment env;
        Tfm_powergroup window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        QVERIFY(box(window, "C1")->isEnabled());
        driver.type("Dbedtid", "09");
        driver.type("dbedtname", "前台");
        QTest::mouseClick(button(window, "SelectAllCC"), Qt::LeftButton);
        box(window, "C1")->setChecked(false);
        QTest::mouseClick(button(window, "SelectAllGG"), Qt::LeftButton);
        box(window, "G4")->setChecked(false);
        box(window, "A2")->setChecked(true);
        box(window, "D3")->setChecked(true);
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(stored(env, "PowerGroupAA"), QStringLiteral("0100"));
        QCOMPARE(stored(env, "PowerGroupBB"), QStringLiteral("0"));
        // Characters map C1 to C5 in order: C1 0 (unchecked), C2 1, C3 1 (the invisible box set by
        // select-all), C4 0 (attendance, new group), C5 1.
        QCOMPARE(stored(env, "PowerGroupCC"), QStringLiteral("01101"));
        QCOMPARE(stored(env, "PowerGroupDD"), QStringLiteral("0010"));
        QCOMPARE(stored(env, "PowerGroupEE"), QStringLiteral("0000000"));
        QCOMPARE(stored(env, "PowerGroupFF"), QStringLiteral("000"));
        // GG is laid out as G1, G2, G4, G15, G16, G17; unchecking G4 after select-all turns only
        // the third character to 0.
        QCOMPARE(stored(env, "PowerGroupGG"), QStringLiteral("110111"));
    }

    // The page 产品进销存 is shown with its seven boxes, which its 全选 checks and Save writes in
    // order.
    void goodsPageStoresItsSevenRights()
    {
        TestEnvironment env;
        Tfm_powergroup window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        const char *const captions[][2] = {{"E1", "产品进货"}, {"E2", "产品领用"}, {"E3", "产品库存"}, {"E4", "产品进货明细"},
                                           {"E5", "产品领用明细"}, {"E6", "产品零售明细"}, {"E7", "产品进销存流"}};
        for (const auto &[name, caption] : captions) {
            QCOMPARE(box(window, name)->text(), QString::fromUtf8(caption));
            QVERIFY(!box(window, name)->isHidden());
        }
        driver.run(Action::Add);
        driver.type("Dbedtid", "09");
        driver.type("dbedtname", "库管");
        QTest::mouseClick(button(window, "SelectAllEE"), Qt::LeftButton);
        box(window, "E6")->setChecked(false);
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        // Select-all followed by unchecking E6 leaves a 0 only in the sixth of seven places.
        QCOMPARE(stored(env, "PowerGroupEE"), QStringLiteral("1111101"));
        driver.run(Action::Modify);
        QTest::mouseClick(button(window, "ClearAllEE"), Qt::LeftButton);
        driver.run(Action::Save);
        QCOMPARE(stored(env, "PowerGroupEE"), QStringLiteral("0000000"));
    }

    void clearAllClearsThePage()
    {
        TestEnvironment env;
        // The seeded DD column is all ones, so clear-all must turn each of its four characters to
        // 0.
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupDD) VALUES ('09', 'x', '1111')"));
        Tfm_powergroup window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Modify);
        QTest::mouseClick(button(window, "ClearAllDD"), Qt::LeftButton);
        driver.run(Action::Save);
        QCOMPARE(stored(env, "PowerGroupDD"), QStringLiteral("0000"));
    }

    // Saving a group writes every business right in its place: the attendance character as the
    // row holds it, "单据修改" as its box says.
    void attendanceKeptAndBillModificationWritten_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("billModification");
        QTest::addColumn<QString>("after");
        // Only the fifth character follows the C5 box; the first four are written back as read.
        // For example, "11111" with the box off becomes "11110".
        QTest::newRow("unchanged") << "01011" << true << "01011";
        QTest::newRow("right taken away") << "11111" << false << "11110";
        QTest::newRow("right given") << "11000" << true << "11001";
    }
    void attendanceKeptAndBillModificationWritten()
    {
        QFETCH(QString, before);
        QFETCH(bool, billModification);
        QFETCH(QString, after);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupCC) VALUES ('09', 'x', ?)", {before}));
        Tfm_powergroup window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Modify);
        box(window, "C5")->setChecked(billModification);
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(stored(env, "PowerGroupCC"), after);
    }

    void rowsSetTheBoxes_data()
    {
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("gg");
        QTest::addColumn<QStringList>("checked");
        // Only a '1' checks a box. "2x1" checks just C3, texts shorter than their boxes leave the
        // rest unchecked, and empty texts check nothing.
        QTest::newRow("full") << "1101" << "111111" << QStringList{"C1", "C2", "C4", "G1", "G2", "G4", "G15", "G16", "G17"};
        QTest::newRow("before the staff report") << "1101" << "11111" << QStringList{"C1", "C2", "C4", "G1", "G2", "G4", "G15", "G16"};
        QTest::newRow("the staff report alone") << "" << "000001" << QStringList{"G17"};
        QTest::newRow("bill modification") << "01001" << "" << QStringList{"C2", "C5"};
        QTest::newRow("short texts") << "1" << "01" << QStringList{"C1", "G2"};
        QTest::newRow("empty") << "" << "" << QStringList();
        QTest::newRow("other characters") << "2x1" << "0" << QStringList{"C3"};
    }
    void rowsSetTheBoxes()
    {
        QFETCH(QString, cc);
        QFETCH(QString, gg);
        QFETCH(QStringList, checked);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupCC, PowerGroupGG)"
                         " VALUES ('01', 'a', '1111', '11111'), ('02', 'b', ?, ?)", {cc, gg}));
        Tfm_powergroup window(env.context());
        QVERIFY(RecordWindowDriver(window).open());
        // Row 1 is group '02', the second row of the grid.
        window.grid()->selectRow(1);
        QStringList actual;
        for (const QString name : {"C1", "C2", "C3", "C4", "C5", "G1", "G2", "G4", "G15", "G16", "G17"})
            if (box(window, name)->isChecked())
                actual << name;
        QCOMPARE(actual, checked);
    }
};

QTEST_MAIN(TestPowerGroupWindow)
#include "tst_powergroupwindow.moc"
