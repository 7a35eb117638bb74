#include "TestEnvironment.h"

#include "Tfm_parameter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kirn;
using kirn::admin::Tfm_parameter;
using kirn::test::TestEnvironment;

namespace {

struct ParameterWindow
{
    explicit ParameterWindow(TestEnvironment &env) : window(env.context()) {}
    bool open()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    QLineEdit *edit(const char *name) { return window.findChild<QLineEdit *>(name); }
    void click(const char *name) { QTest::mouseClick(window.findChild<QPushButton *>(name), Qt::LeftButton); }
    void type(const char *name, const QString &text)
    {
        edit(name)->selectAll();
        edit(name)->insert(text);
    }

    Tfm_parameter window;
};

} // namespace

class TestParameterWindow : public QObject
{
    Q_OBJECT

private slots:
    void viewAndEditStates()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        QCOMPARE(p.window.windowTitle(), QStringLiteral("系统参数设置"));
        QVERIFY(!p.window.isEditing());
        QVERIFY(p.edit("DBEdit2")->isReadOnly());
        QCOMPARE(p.edit("DBEdit2")->text(), QStringLiteral("美发店"));
        QVERIFY(!p.window.findChild<QPushButton *>("spsave")->isEnabled());
        QVERIFY(!p.window.findChild<QCheckBox *>("DBCheckBox1")->isEnabled());

        p.click("spmodify");
        QVERIFY(p.window.isEditing());
        QVERIFY(!p.edit("DBEdit2")->isReadOnly());
        QVERIFY(p.window.findChild<QPushButton *>("spsave")->isEnabled());
        QVERIFY(!p.window.findChild<QPushButton *>("spmodify")->isEnabled());
    }

    void saveStoresAndReloadsTheRunningSettings()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        p.click("spmodify");
        p.type("DBEdit2", "新店名");
        p.type("DBEdit11", "10");
        p.type("DBEdit8", "欢迎光临");
        p.window.findChild<QCheckBox *>("DBCheckBox2")->setChecked(true);
        p.click("spsave");
        QCOMPARE(env.prompter.texts(), QStringList());
        QVERIFY(!p.window.isEditing());
        QCOMPARE(env.scalar("SELECT count(*) FROM MyParameter").toInt(), 1);
        QCOMPARE(env.scalar("SELECT SysShopName FROM MyParameter").toString(), QStringLiteral("新店名"));
        QCOMPARE(env.scalar("SELECT SysStockClue FROM MyParameter").toInt(), 1);
        QCOMPARE(env.context().parameters().shopName, QStringLiteral("新店名"));
        QCOMPARE(env.context().parameters().sysCent, 10);
        QCOMPARE(env.context().parameters().printFootTitle, QStringLiteral("欢迎光临"));
        // Settings the window does not offer are left as they were.
        QVERIFY(env.scalar("SELECT SysICcomID FROM MyParameter").isNull());
        QCOMPARE(env.scalar("SELECT SysTreatClueDate FROM MyParameter").toInt(), 0);
    }

    void emptyTableStartsANewRow()
    {
        TestEnvironment env;
        QVERIFY(env.exec("DELETE FROM MyParameter"));
        ParameterWindow p(env);
        QVERIFY(p.open());
        QVERIFY(p.window.isEditing());
        p.type("DBEdit1", "07");
        p.type("DBEdit11", "5");
        p.click("spsave");
        QCOMPARE(env.scalar("SELECT count(*) FROM MyParameter").toInt(), 1);
        QCOMPARE(env.context().parameters().pointId, QStringLiteral("07"));
        QCOMPARE(env.context().parameters().sysCent, 5);
    }

    void textsAreLimitedToTheirColumns_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("shop number") << "DBEdit1" << "123" << "12";
        QTest::newRow("telephone") << "DBEdit4" << "0123456789012" << "0123456789";
        QTest::newRow("title") << "DBEdit7" << QString(20, QChar(0x5e97)) << QString(13, QChar(0x5e97));
    }
    void textsAreLimitedToTheirColumns()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        p.click("spmodify");
        p.type(qPrintable(edit), typed);
        QCOMPARE(p.edit(qPrintable(edit))->text(), kept);
    }

    void activationKeepsPendingEdits()
    {
        TestEnvironment env;
        ParameterWindow p(env);
        QVERIFY(p.open());
        p.click("spmodify");
        p.type("DBEdit3", "新地址");
        p.window.activate();
        QVERIFY(p.window.isEditing());
        QCOMPARE(p.edit("DBEdit3")->text(), QStringLiteral("新地址"));
        p.click("spsave");
        QCOMPARE(env.scalar("SELECT SysShopAddress FROM MyParameter").toString(), QStringLiteral("新地址"));
    }

    void failedSaveStaysInEditAndKeepsSettings()
    {
        TestEnvironment env;
        QVERIFY(env.exec("CREATE TRIGGER refuse BEFORE UPDATE ON MyParameter BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ParameterWindow p(env);
        QVERIFY(p.open());
        p.click("spmodify");
        p.type("DBEdit2", "改不了");
        p.click("spsave");
        QCOMPARE(env.prompter.messages.size(), 1);
        QVERIFY(env.prompter.lastText().startsWith(QStringLiteral("数据保存出错")));
        QVERIFY(p.window.isEditing());
        QCOMPARE(p.edit("DBEdit2")->text(), QStringLiteral("改不了"));
        QCOMPARE(env.context().parameters().shopName, QStringLiteral("美发店"));
    }
};

QTEST_MAIN(TestParameterWindow)
#include "tst_parameterwindow.moc"
