/*
 * Drives the card type editing window and checks what its edits put into the ICcardType table.
 * Each test builds its own TestEnvironment, may seed rows with SQL, and opens a Tfmjc_cardtype
 * window on the environment's context. It then works the window through RecordWindowDriver:
 * running Add, Modify and Save, and typing into edits found by object name. Afterwards it reads
 * back the edit texts, the messages collected by the prompter, the window mode and the stored
 * column values.
 */
#include "ExactMoney.h"
#include "RecordWindowDriver.h"
#include "RecordWindowSmoke.h"
#include "TestEnvironment.h"

#include "mainwindow/WindowRegistry.h"
#include "windows/CardsWindows.h"
#include "windows/Tfmjc_cardtype.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace kirn;
using kirn::cards::Tfmjc_cardtype;
using kirn::test::RecordWindowDriver;
using kirn::test::TestEnvironment;
using Action = RecordWindow::Action;
using Mode = RecordWindow::Mode;

class TestCardTypeWindow : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        TestEnvironment env;
        Tfmjc_cardtype window(env.context());
        // The smoke run is given the table name, its key column, a code, and the text to type into
        // each named edit.
        test::runRecordWindowSmoke(env, window, {"ICcardType", "ICcardTypeID", "01", {{"dbedtid", "01"}, {"DBEdtname", "金卡"}}});
    }

    void newTypeDiscountsFromOneHundred()
    {
        TestEnvironment env;
        Tfmjc_cardtype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        // After Add, both discount edits start at 100 and the cent edit is empty, so saving
        // without touching the discounts stores 100 for both.
        QCOMPARE(driver.text("dbedtnormal"), QStringLiteral("100"));
        QCOMPARE(driver.text("dbedtgoodsdis"), QStringLiteral("100"));
        QCOMPARE(driver.text("DBEdtcent"), QString());
        driver.type("dbedtid", "02");
        driver.type("DBEdtname", "银卡");
        driver.type("DBEdtcent", "50");
        driver.run(Action::Save);
        // An empty prompter list means the save raised no message.
        QCOMPARE(env.prompter.texts(), QStringList());
        KIRN_COMPARE_EXACT(env.scalar("SELECT Normaldis FROM ICcardType").toDouble(), 100.0);
        QCOMPARE(env.scalar("SELECT Cent FROM ICcardType").toInt(), 50);
        KIRN_COMPARE_EXACT(env.scalar("SELECT Goodsdis FROM ICcardType").toDouble(), 100.0);
    }

    // The goods discount (产品折扣) is shown and edited beside the service discount, within 0 to 100.
    void goodsDiscountIsEdited()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Goodsdis) VALUES ('01', '金卡', 100, 95)"));
        Tfmjc_cardtype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        QCOMPARE(driver.text("dbedtgoodsdis"), QStringLiteral("95"));
        driver.run(Action::Modify);
        // Typing 150 leaves "15": the final 0 is not accepted because it would take the value
        // above 100.
        driver.type("dbedtgoodsdis", "150");
        QCOMPARE(driver.text("dbedtgoodsdis"), QStringLiteral("15"));
        // The goods discount accepts one decimal place, and changing it leaves the service
        // discount at 100.
        driver.type("dbedtgoodsdis", "88.5");
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        KIRN_COMPARE_EXACT(env.scalar("SELECT Goodsdis FROM ICcardType").toDouble(), 88.5);
        KIRN_COMPARE_EXACT(env.scalar("SELECT Normaldis FROM ICcardType").toDouble(), 100.0);
    }

    void modifiedDiscountIsStored()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis) VALUES ('01', '金卡', 100)"));
        Tfmjc_cardtype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Modify);
        driver.type("dbedtnormal", "85.5");
        driver.run(Action::Save);
        KIRN_COMPARE_EXACT(env.scalar("SELECT Normaldis FROM ICcardType").toDouble(), 85.5);
        // The same value is read through vw_cardtype, so the view must show Normaldis as stored.
        KIRN_COMPARE_EXACT(env.scalar("SELECT Normaldis FROM vw_cardtype").toDouble(), 85.5);
    }

    void discountStaysWithinBounds()
    {
        TestEnvironment env;
        Tfmjc_cardtype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("dbedtid", "03");
        driver.type("DBEdtname", "铜卡");
        // At the edit: 150 and -5 cannot be typed.
        driver.type("dbedtnormal", "150");
        QCOMPARE(driver.text("dbedtnormal"), QStringLiteral("15"));
        // The minus sign is refused, so "-5" becomes "5"; the cent edit behaves the same way with
        // "-20".
        driver.type("dbedtnormal", "-5");
        QCOMPARE(driver.text("dbedtnormal"), QStringLiteral("5"));
        driver.type("DBEdtcent", "-20");
        QCOMPARE(driver.text("DBEdtcent"), QStringLiteral("20"));
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        // The stored value is the last accepted text, 5, not any of the refused inputs.
        KIRN_COMPARE_EXACT(env.scalar("SELECT Normaldis FROM ICcardType").toDouble(), 5.0);
    }

    // The seeded values could never be typed into the edit, so they reach the range check made on
    // save.
    void storedDiscountOutOfBoundsIsRefusedOnSave_data()
    {
        QTest::addColumn<double>("stored");
        QTest::newRow("above 100") << 150.0;
        QTest::newRow("negative") << -5.0;
    }
    void storedDiscountOutOfBoundsIsRefusedOnSave()
    {
        QFETCH(double, stored);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis) VALUES ('01', '金卡', ?)", {stored}));
        Tfmjc_cardtype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        // The window is made active so the focus check after the refused save has a real focus
        // widget to compare.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        driver.run(Action::Modify);
        driver.type("DBEdtname", "新金卡");
        driver.run(Action::Save);
        // The save is refused with this message. The window stays in Modifying with focus on the
        // discount edit, and the name change is not written.
        QCOMPARE(env.prompter.texts(), QStringList{"折扣只能在0到100之间（100表示不打折）!"});
        QCOMPARE(window.mode(), Mode::Modifying);
        QCOMPARE(QApplication::focusWidget(), driver.edit("dbedtnormal"));
        QCOMPARE(env.scalar("SELECT ICcardTypeName FROM ICcardType").toString(), QStringLiteral("金卡"));

        // Corrected, it is stored.
        env.prompter.clear();
        // Typing 95 replaces the bad stored discount, and the next save passes with no message.
        driver.type("dbedtnormal", "95");
        driver.run(Action::Save);
        QCOMPARE(env.prompter.texts(), QStringList());
        KIRN_COMPARE_EXACT(env.scalar("SELECT Normaldis FROM ICcardType").toDouble(), 95.0);
    }

    void existingCodeIsRefused()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName) VALUES ('01', '金卡')"));
        Tfmjc_cardtype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        driver.run(Action::Add);
        driver.type("dbedtid", "01");
        driver.type("DBEdtname", "重复");
        driver.run(Action::Save);
        // A code that already exists gives this message, keeps the window in Adding, and adds no
        // grid row.
        QCOMPARE(env.prompter.texts(), QStringList{"代码已经存在,\n\r请重新输入代码!"});
        QCOMPARE(window.mode(), Mode::Adding);
        QCOMPARE(driver.gridRows(), 1);
    }

    void unknownCodeLeavesTheRowSelected()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName) VALUES ('01', '金卡'), ('02', '银卡')"));
        Tfmjc_cardtype window(env.context());
        RecordWindowDriver driver(window);
        QVERIFY(driver.open());
        window.grid()->selectRow(1);
        // Finding the unknown code 99 returns the prompt text and shows a not-found message. The
        // selection made on row 1 (code 02) stays in place.
        QCOMPARE(driver.find(QStringLiteral("99")), QStringLiteral("请输入员工类型代码:"));
        QCOMPARE(env.prompter.texts(), QStringList{"该代码没有找到!"});
        QCOMPARE(driver.text("dbedtid"), QStringLiteral("02"));
    }
};

// QTEST_MAIN supplies main, which creates the QApplication and runs each private slot as a test.
QTEST_MAIN(TestCardTypeWindow)
#include "tst_cardtypewindow.moc"
