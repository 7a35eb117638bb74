/*
 * Opens each member window on the demo shop twice: first through its main-window entry code, then
 * through the caption of the same window in the Popmenu popup. The data rows pair an entry code
 * with a popup caption, an object name and a caption. Between the two openings, the test body
 * casts the widget to the window kind it expects and runs it once on the demo rows. That run must
 * raise no prompter message. The subwindow must close before the popup path starts, so each path
 * is seen opening exactly one subwindow.
 */
#include "DemoMainWindow.h"
#include "TestEnvironment.h"

#include "MemberQueryWindow.h"
#include "Tfm_updatembdis.h"
#include "Tfmjc_member.h"
#include "WindowCatalog.h"
#include "db/DemoData.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlTableModel>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

// The member windows, opened the way the operator opens them on the demo shop.
class TestMemberMenus : public QObject
{
    Q_OBJECT

private slots:
    void openFromMenuAndPopupOnTheDemoShop_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("popupCaption");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::newRow("会员资料修改") << "C11" << "会员资料修改" << "Tfmjc_member" << "会员管理－会员增加";
        QTest::newRow("会员生日查询") << "C17" << "会员生日查询" << "Tfm_browbirthday" << "会员生日查询";
        QTest::newRow("会员卡信息查询") << "C18" << "会员卡信息查询" << "Tfm_mbyue" << "会员卡余额查询";
        QTest::newRow("会员升级") << "C19" << "会员升级" << "Tfm_updatembdis" << "修改会员折扣";
        QTest::newRow("新会员跟踪") << "C110" << "新会员跟踪" << "Tfm_mbgz" << "新会员跟踪";
    }
    void openFromMenuAndPopupOnTheDemoShop()
    {
        QFETCH(QString, entry);
        QFETCH(QString, popupCaption);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        test::DemoMainWindow demo;
        QVERIFY2(demo.ok, qPrintable(demo.error));
        TestEnvironment &env = demo.env;
        TFmMain &main = *demo.main;

        // Triggering the entry must open exactly one MDI subwindow, and the objectName of its
        // widget equals the class name given in the data row.
        main.entry(entry)->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow *sub = main.mdiArea()->subWindowList().first();
        QCOMPARE(sub->widget()->objectName(), className);
        QCOMPARE(sub->windowTitle(), caption);
        QWidget *window = sub->widget();

        // The window does its work on the demo shop's rows.
        if (auto *member = qobject_cast<members::Tfmjc_member *>(window)) {
            QVERIFY(member->tableModel()->rowCount() > 0);
        } else if (auto *query = qobject_cast<members::MemberQueryWindow *>(window)) {
            // The days box of Tfm_mbgz is set through its value property; 365 widens the query so
            // that the demo rows fall inside it, which the row-count check needs.
            if (className == "Tfm_mbgz")
                window->findChild<QWidget *>("dateedt")->setProperty("value", 365);
            // A birthday range covering a whole year lets every full birth date match, so the
            // result cannot be empty merely because of today's date.
            if (className == "Tfm_browbirthday") {
                window->findChild<QWidget *>("DateEdit1")->setProperty("date", QDate(2026, 1, 1));
                window->findChild<QWidget *>("DateEdit2")->setProperty("date", QDate(2026, 12, 31));
            }
            QTest::mouseClick(window->findChild<QPushButton *>("bntquery"), Qt::LeftButton);
            QVERIFY(query->grid()->rowCountOfResult() > 0);
        } else if (auto *discounts = qobject_cast<members::Tfm_updatembdis *>(window)) {
            // ORDER BY makes scalar return the lowest card number, so the same member is chosen on
            // each run; pressing Return in the card box then loads that one member.
            const QString card = env.scalar("SELECT MemberCardID FROM Member ORDER BY MemberCardID").toString();
            auto *box = window->findChild<QLineEdit *>("edticid");
            box->setText(card);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(discounts->memberModel()->rowCount(), 1);
        }
        // This check covers all three window kinds: working on the demo rows must not have raised
        // any message.
        QVERIFY(env.prompter.messages.isEmpty());

        // A close may finish after the call returns, so QTRY_COMPARE polls until the subwindow
        // list is empty before the popup path is tried; otherwise the later count of one could
        // include the old window.
        sub->close();
        QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);
        auto *popup = main.findChild<QMenu *>("Popmenu");
        QVERIFY(popup);
        QAction *item = nullptr;
        // Scans every popup action by its text; if captions repeat, the last match is the one
        // triggered.
        for (QAction *a : popup->actions())
            if (a->text() == popupCaption)
                item = a;
        QVERIFY(item);
        item->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(main.mdiArea()->subWindowList().first()->widget()->objectName(), className);
    }
};

QTEST_MAIN(TestMemberMenus)
#include "tst_membermenus.moc"
