/*
 * Drives the Tfm_updatembdis window through its widgets and grid to test changing a member's card
 * type, discounts and debt. A search by card number in the edticid box fills the name box and the
 * grid. Picking a type in the grid's pick list writes that type's four discounts to the member at
 * once and enables save, while the type name, the log entry and typed cells are written by save.
 * Each test starts from addTypesAndMember in a fresh TestEnvironment and reads the result back
 * from Member, logrecord and the prompter's recorded messages.
 */
#include "ExactMoney.h"
#include "CardTestRig.h"
#include "TestEnvironment.h"

#include "GridEditors.h"
#include "MembersWindows.h"
#include "Tfm_updatembdis.h"
#include "mainwindow/WindowRegistry.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlTableModel>
#include <QtTest>

using namespace kirn;
using kirn::members::Tfm_updatembdis;
using kirn::test::TestEnvironment;

namespace {

// Two card types named 金卡 (one name, offered once) and 银卡; member 1001 holds a 银卡 and has
// reported it lost.
void addTypesAndMember(TestEnvironment &env)
{
    // Types 01 and 03 share the name 金卡 with different discounts. The pick list must show that
    // name once, and choosing it is expected to copy 01's 90/95/88/85.
    QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Goodsdis, Nursedis, Treatdis) VALUES"
                     " ('01', '金卡', 90, 95, 88, 85), ('02', '银卡', 95, 100, 100, 100), ('03', '金卡', 80, 80, 80, 80)"));
    // Both members hold 银卡 at its discounts and differ in MemberUseState. 1001 also has a balance
    // of 300 and 12 points, which saving must leave alone.
    QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName, MemberCardType, MemberUseState,"
                     " MemberDiscount, MemberconGoodsdis, MemberconNursedis, MemberconTreatdis, owemoney, MemberRemainSuM, MemberCent)"
                     " VALUES ('1001', '1001', '张三', '银卡', 0, 95, 100, 100, 100, 0, 300, 12),"
                     " ('1002', '1002', '李四', '银卡', 1, 95, 100, 100, 100, 0, 50, 0)"));
}

QPushButton *button(Tfm_updatembdis &w, const char *name) { return w.findChild<QPushButton *>(name); }

void searchCard(Tfm_updatembdis &w, const QString &card)
{
    auto *box = w.findChild<QLineEdit *>("edticid");
    box->setText(card);
    QTest::keyClick(box, Qt::Key_Return);
}

// Chooses a type in the pick list of the type cell, as the operator does.
bool chooseType(Tfm_updatembdis &w, const QString &type)
{
    DataGrid *grid = w.grid();
    // Cell (0,0) is the type column; editing it makes the grid create its pick-list editor.
    const QModelIndex cell = grid->model()->index(0, 0);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *list = grid->findChild<QComboBox *>("picklist");
    if (!list)
        return false;
    const int i = list->findText(type);
    if (i < 0)
        return false;
    list->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which QComboBox sends only for user choices, so the
    // signal is emitted here to act as the operator.
    emit list->activated(i);
    return true;
}

QVariant memberValue(TestEnvironment &env, const QString &column)
{
    return env.scalar(QStringLiteral("SELECT %1 FROM Member WHERE MemberID = '1001'").arg(column));
}

} // namespace

class TestDiscountWindow : public QObject
{
    Q_OBJECT

private slots:
    void offersEachTypeOnce()
    {
        TestEnvironment env;
        addTypesAndMember(env);
        QMdiArea area;
        auto *window = new Tfm_updatembdis(env.context());
        QCOMPARE(window->windowTitle(), QStringLiteral("修改会员折扣"));
        QMdiSubWindow *sub = area.addSubWindow(window);
        QMdiSubWindow *other = area.addSubWindow(new QWidget);
        area.show();
        window->show();
        other->show();
        area.setActiveSubWindow(other);
        // Activating another sub-window and then this one makes the window go through activation
        // inside the MDI area before the checks.
        area.setActiveSubWindow(sub);
        auto *types = window->grid()->itemDelegateForColumn(0);
        QVERIFY(types);
        // Three type rows but two names, so the duplicate 金卡 is offered once.
        QCOMPARE(static_cast<members::PickListDelegate *>(types)->items(), (QStringList{"金卡", "银卡"}));
        QVERIFY(!button(*window, "sptsave")->isEnabled());
        // Without a CardTestRig card the read-card button is hidden; readCardPutsTheNumberInTheBox
        // shows it once a card is issued.
        QVERIFY(button(*window, "ICread")->isHidden());
        QStringList titles;
        for (const GridColumn &c : window->grid()->columns())
            titles << c.title;
        QCOMPARE(titles, (QStringList{"会员|卡类型", "会员|服务折扣", "会员|欠款"}));
        QVERIFY(env.prompter.messages.isEmpty());
    }

    void searchFindsAnyUseState_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("messages");
        // The padded number is trimmed before the search, and MemberUseState 0 does not hide the
        // member.
        QTest::newRow("lost card still found") << " 1001 " << "张三" << 1 << QStringList();
        QTest::newRow("usable card") << "1002" << "李四" << 1 << QStringList();
        QTest::newRow("unknown card") << "9999" << "" << 0 << QStringList{"没有此会员信息"};
        // The quote and OR text are matched as a literal card number, so nothing is found and the
        // not-found message is shown.
        QTest::newRow("quote is a value") << "1001' OR '1'='1" << "" << 0 << QStringList{"没有此会员信息"};
    }
    void searchFindsAnyUseState()
    {
        QFETCH(QString, card);
        QFETCH(QString, name);
        QFETCH(int, rows);
        QFETCH(QStringList, messages);
        TestEnvironment env;
        addTypesAndMember(env);
        Tfm_updatembdis window(env.context());
        window.show();
        searchCard(window, card);
        QCOMPARE(window.findChild<QLineEdit *>("mbname")->text(), name);
        QCOMPARE(window.grid()->rowCountOfResult(), rows);
        QCOMPARE(env.prompter.texts(), messages);
    }

    // Choosing 金卡 (90/95/88/85) stores the four discounts at once; the type name waits for "保存".
    void choosingATypeCopiesItsDiscounts()
    {
        TestEnvironment env;
        addTypesAndMember(env);
        Tfm_updatembdis window(env.context());
        window.show();
        searchCard(window, "1001");
        QVERIFY(chooseType(window, "金卡"));
        QVERIFY(button(window, "sptsave")->isEnabled());
        // The discounts are stored as soon as the type is chosen, while MemberCardType still reads
        // 银卡 and no log row exists yet.
        KIRN_COMPARE_EXACT(memberValue(env, "MemberDiscount").toDouble(), 90.0);
        KIRN_COMPARE_EXACT(memberValue(env, "MemberconGoodsdis").toDouble(), 95.0);
        KIRN_COMPARE_EXACT(memberValue(env, "MemberconNursedis").toDouble(), 88.0);
        KIRN_COMPARE_EXACT(memberValue(env, "MemberconTreatdis").toDouble(), 85.0);
        QCOMPARE(memberValue(env, "MemberCardType").toString(), QStringLiteral("银卡"));
        // The discount cell shows the stored 90 with a percent sign.
        QCOMPARE(window.grid()->displayText(0, 1), QStringLiteral("90%"));
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), 0);

        QTest::mouseClick(button(window, "sptsave"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList());
        QCOMPARE(memberValue(env, "MemberCardType").toString(), QStringLiteral("金卡"));
        QVERIFY(!button(window, "sptsave")->isEnabled());
        // Saving writes the type name and one log row holding the type, a memo with the card
        // number, a date and a time.
        QCOMPARE(env.scalar("SELECT logtype || '|' || logmemo || '|' || logdate || '|' || logtime FROM logrecord").toString(),
                 QStringLiteral("更改卡折扣|修改卡号：1001折扣|2026-12-12|10:00:00"));
        // Balance and points are not touched.
        KIRN_COMPARE_EXACT(memberValue(env, "MemberRemainSuM").toDouble(), 300.0);
        QCOMPARE(memberValue(env, "MemberCent").toInt(), 12);
    }

    void discountAndDebtAreSavedToTheCent()
    {
        TestEnvironment env;
        addTypesAndMember(env);
        Tfm_updatembdis window(env.context());
        window.show();
        searchCard(window, "1001");
        QAbstractItemModel *cells = window.grid()->model();
        QVERIFY(cells->setData(cells->index(0, 1), 87.5));
        QVERIFY(button(window, "sptsave")->isEnabled());
        // 12.345 is saved as 12.35, and the goods discount, which was not edited, stays 100.
        QVERIFY(cells->setData(cells->index(0, 2), 12.345));
        window.save();
        QCOMPARE(env.prompter.texts(), QStringList());
        KIRN_COMPARE_EXACT(memberValue(env, "MemberDiscount").toDouble(), 87.5);
        KIRN_COMPARE_EXACT(memberValue(env, "owemoney").toDouble(), 12.35);
        KIRN_COMPARE_EXACT(memberValue(env, "MemberconGoodsdis").toDouble(), 100.0);
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord WHERE logtype = '更改卡折扣'").toInt(), 1);
    }

    void failedSaveKeepsTheTypedValues()
    {
        TestEnvironment env;
        addTypesAndMember(env);
        // Only updates that change owemoney are refused, so the debt edit makes the save fail.
        QVERIFY(env.refuseWrites("UPDATE", "Member", "NEW.owemoney IS NOT OLD.owemoney"));
        Tfm_updatembdis window(env.context());
        window.show();
        searchCard(window, "1001");
        QAbstractItemModel *cells = window.grid()->model();
        QVERIFY(cells->setData(cells->index(0, 2), 40.0));
        QTest::mouseClick(button(window, "sptsave"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList{"数据保存出错！"});
        // After the failure the grid still holds the typed 40, while the database keeps 0 and no
        // log row is written.
        KIRN_COMPARE_EXACT(window.grid()->value(0, 2).toDouble(), 40.0);
        KIRN_COMPARE_EXACT(memberValue(env, "owemoney").toDouble(), 0.0);
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), 0);
    }

    void readCardPutsTheNumberInTheBox()
    {
        TestEnvironment env;
        addTypesAndMember(env);
        test::CardTestRig rig(env);
        cards::CardIssue issue;
        issue.cardNumber = "1001";
        issue.blankPsc = "2B2B2B";
        // The rig holds an issued card numbered 1001, and with it the read-card button becomes
        // visible.
        QVERIFY(rig.insertIssuedCard("c1", issue));
        Tfm_updatembdis window(env.context());
        window.show();
        QVERIFY(!button(window, "ICread")->isHidden());
        QTest::mouseClick(button(window, "ICread"), Qt::LeftButton);
        QCOMPARE(window.findChild<QLineEdit *>("edticid")->text(), QStringLiteral("1001"));
        // Reading fills the box but does not search, so the name stays empty until Enter is
        // pressed.
        QCOMPARE(window.findChild<QLineEdit *>("mbname")->text(), QString()); // the search needs Enter
        QVERIFY(env.prompter.messages.isEmpty());

        // With the card store removed, reading reports that no card was detected.
        QVERIFY(rig.store().remove());
        QTest::mouseClick(button(window, "ICread"), Qt::LeftButton);
        QCOMPARE(env.prompter.texts(), QStringList{"没有检测到IC卡，请插卡卡！"});
    }
};

QTEST_MAIN(TestDiscountWindow)
#include "tst_discountwindow.moc"
