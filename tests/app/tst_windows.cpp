#include "TestEnvironment.h"
#include "WindowCatalog.h"
#include "db/DemoData.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

// The program's windows, opened the way the operator opens them on the demo shop.
class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void baseDataWindowsOpenFromMenuAndSideBar_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("caption");
        QTest::newRow("参数设定") << "A1" << "系统管理" << "参数设定" << "Tfm_parameter" << "系统参数设置";
        QTest::newRow("权限组设置") << "A2" << "系统管理" << " 权限组定义" << "Tfm_powergroup" << "权限组设置";
        QTest::newRow("操作员设置") << "A3" << "系统管理" << "操作员定义" << "Tfmjc_operator" << "登录员设置";
        QTest::newRow("数据维护") << "A4" << "系统管理" << "数据维护" << "Tfmxt_data" << "数据维护";
        QTest::newRow("支付类型") << "B20" << "基础档案" << "支付类型" << "TFm_paytype" << "支付类型";
        QTest::newRow("会员等级") << "B4" << "基础档案" << "会员等级" << "Tfmjc_garden" << "基础档案-会员等级";
        QTest::newRow("服务类别") << "B61" << "基础档案" << "服务大类" << "Tfmsertype" << "服务类别设置";
        QTest::newRow("服务定义") << "B62" << "基础档案" << "服务设置" << "Tfmjc_server" << "基础档案－服务设置";
        QTest::newRow("卡类型") << "B1" << "基础档案" << "卡类型" << "Tfmjc_cardtype" << "基础档案－卡类型设置";
    }
    void baseDataWindowsOpenFromMenuAndSideBar()
    {
        QFETCH(QString, entry);
        QFETCH(QString, page);
        QFETCH(QString, item);
        QFETCH(QString, className);
        QFETCH(QString, caption);
        TestEnvironment env;
        QSqlDatabase db = env.db();
        QString error;
        QVERIFY(demo::insertDemoData(db, QDate(2026, 12, 12), &error));
        WindowRegistry registry;
        registerAllWindows(registry);
        TFmMain main(env.context(), registry);
        main.applyPermissions(OperatorPermissions::everything());
        main.show();

        main.entry(entry)->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow *sub = main.mdiArea()->subWindowList().first();
        QCOMPARE(sub->widget()->objectName(), className);
        QCOMPARE(QString::fromLatin1(sub->widget()->metaObject()->className()).section("::", -1), className);
        QCOMPARE(sub->windowTitle(), caption);
        sub->close();
        QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);

        auto *list = main.findChild<QListWidget *>(QStringLiteral("Outbar1_") + page);
        QVERIFY(list);
        const auto items = list->findItems(item, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        emit list->itemClicked(items.first());
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(main.mdiArea()->subWindowList().first()->widget()->objectName(), className);
        // Choosing it again brings the same window forward.
        main.entry(entry)->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QVERIFY(env.prompter.messages.isEmpty());
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
