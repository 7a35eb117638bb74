#include "DemoCards.h"
#include "LoginTyping.h"
#include "NewShop.h"
#include "../reports/ReportTestSupport.h"
#include "TestEnvironment.h"
#include "WindowCatalog.h"
#include "app/Startup.h"
#include "cardlayer/CardLayer.h"
#include "db/DemoData.h"
#include "login/Tfmlogin.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "windows/Tfm_count.h"
#include "windows/TurnoverChart.h"
#include "windows/TurnoverWindows.h"
#include "text/Money.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

// The first day at the desk, walked on a demo home made as `kirn --init --demo` makes it, with
// the program's own start-up, card layer and windows, and no file edited by hand: the cashier
// logs in and reads the member's card, the owner takes over the desk and looks at the reports.
class TestDemoWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The start-up registers the document type: into a folder of this test alone.
        QVERIFY(m_desktopData.isValid());
        qputenv("XDG_DATA_HOME", m_desktopData.filePath("user").toUtf8());
        qputenv("XDG_DATA_DIRS", m_desktopData.filePath("system").toUtf8());
    }

    void firstDayOnTheDemoShop()
    {
        TestEnvironment env(false);
        const QString home = env.home() + "/kirn-demo";
        QString error;
        QString adminPassword;
        QVERIFY2(createShop(home, true, env.clock.today(), QString(), &adminPassword, &error), qPrintable(error));

        AppContext context(home, env.prompter, env.clock, env.desktop, QStringLiteral("demowalk"));
        WindowRegistry registry;
        registerAllWindows(registry);
        std::unique_ptr<cards::CardLayer> cardLayer;
        Startup startup(context, registry, "/usr/bin/kirn");
        startup.setCardLayerSetup([&cardLayer](AppContext &ctx) {
            cardLayer = cards::makeCardLayer(ctx);
            ctx.setCardLayer(cardLayer.get());
        });
        int code = -1;
        // The cashier picks her name and types her password.
        auto main = startup.run(test::loginByTyping(QString::fromUtf8(demo::CashierLogin),
                                                    QString::fromUtf8(demo::CashierPassword)),
                                &code);
        QVERIFY2(main, qPrintable(env.prompter.texts().join('\n')));
        QVERIFY(context.configuration().cardLayerOn());
        // Only the first start's word on the cards; the reader opened without complaint.
        QCOMPARE(env.prompter.texts(), QStringList{demo::demoCardsNote(home)});
        env.prompter.clear();
        main->resize(1366, 768);
        main->show();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QCOMPARE(main->panelText(2), QStringLiteral("登录员:小美"));

        // The front desk opens; the member's card is in the reader.
        main->entry("C2")->trigger();
        QVERIFY(main->mdiArea()->activeSubWindow());
        QCOMPARE(main->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("Tfmpos_tem"));
        QCOMPARE(cardLayer->readCardNumber(), std::optional(QString::fromLatin1(demo::MemberCardNumber)));

        // 卡充值 reads the card: its number and the balance on it, in the one money format.
        main->entry("D3")->trigger();
        QWidget *topUp = main->mdiArea()->activeSubWindow()->widget();
        QCOMPARE(topUp->objectName(), QStringLiteral("Tfmadd_money1"));
        QTest::mouseClick(topUp->findChild<QPushButton *>("sptdk"), Qt::LeftButton);
        QCOMPARE(topUp->findChild<QLineEdit *>("Edit1")->text(), QString::fromLatin1(demo::MemberCardNumber));
        QSqlQuery q(context.database());
        QVERIFY(q.exec("SELECT MemberRemainSuM FROM Member WHERE MemberCardID = '1001'") && q.next());
        QCOMPARE(topUp->findChild<QLineEdit *>("icmoney")->text(), Money::fromYuan(q.value(0).toDouble()).toDisplayText());
        QVERIFY2(env.prompter.messages.isEmpty(), qPrintable(env.prompter.texts().join('\n')));

        // The owner takes over the desk with Ctrl+L: the windows close, her rights apply.
        main->setLoginRunner(test::loginByTyping(QString::fromUtf8(demo::ManagerLogin),
                                                 QString::fromUtf8(demo::ManagerPassword)));
        QTest::keyClick(main.get(), Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(main->mdiArea()->subWindowList().isEmpty());
        QCOMPARE(context.loggedInOperator().loginName, QString::fromUtf8(demo::ManagerLogin));
        QVERIFY(main->entry("A1")->isEnabled());
        QVERIFY(main->entry("G2")->isEnabled());

        // The turnover report opens maximised and goes out to a spreadsheet she names.
        main->entry("G12")->trigger();
        auto *report = qobject_cast<reports::TurnoverListWindow *>(main->mdiArea()->activeSubWindow()->widget());
        QVERIFY(report);
        QVERIFY(main->mdiArea()->activeSubWindow()->isMaximized());
        report->startEdit(1)->setDate(env.clock.today().addDays(-34));
        report->endEdit(1)->setDate(env.clock.today());
        report->query(1);
        QVERIFY(report->grid(1)->rowCountOfResult() > 20);
        QTemporaryDir exports;
        env.desktop.choices << exports.filePath(QStringLiteral("营业额.xlsx"));
        report->exportToSpreadsheet(1);
        QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("已导出到 ") +
                                                   QDir::toNativeSeparators(exports.filePath(QStringLiteral("营业额.xlsx")))});
        const test::Workbook book(exports.filePath(QStringLiteral("营业额.xlsx")));
        QVERIFY(book.isNumber("B4"));
        QCOMPARE(book.text(QStringLiteral("A%1").arg(book.lastRow())), QStringLiteral("合计："));

        // The statistics of five weeks: every bar label stands in full.
        auto *statistics = qobject_cast<reports::Tfm_count *>(main->openChild(QStringLiteral("Tfm_count")));
        QVERIFY(statistics);
        statistics->startEdit()->setDate(env.clock.today().addDays(-34));
        statistics->endEdit()->setDate(env.clock.today());
        QTest::mouseClick(statistics->findChild<QPushButton *>("bntcount"), Qt::LeftButton);
        QTRY_VERIFY(!statistics->chart()->barLabels().isEmpty());
        QVERIFY(statistics->chart()->barLabels().size() < 35);

        // 关于本系统 names the database the demo runs on.
        env.prompter.clear();
        main->entry("About1")->trigger();
        QVERIFY(env.prompter.lastText().contains(QDir::toNativeSeparators(home + "/kirnhair.db")));

        main.reset();
        context.setCardLayer(nullptr);
        db::close(context.connectionName());
    }

private:
    QTemporaryDir m_desktopData;
};

QTEST_MAIN(TestDemoWalk)
#include "tst_demowalk.moc"
