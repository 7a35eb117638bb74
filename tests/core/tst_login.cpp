#include "TestEnvironment.h"
#include "login/OperatorLogin.h"
#include "login/Tfmlogin.h"
#include "text/Gbk.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

class TestLogin : public QObject
{
    Q_OBJECT

    static void addOperator(TestEnvironment &env, const QString &id, const QString &name,
                            const QString &password, const QString &group)
    {
        QVERIFY(env.exec("INSERT INTO Operator VALUES (?, ?, ?, ?)",
                         {id, name, gbk::storedPasswordForm(password), group}));
    }

    struct Window
    {
        Tfmlogin *dialog;
        QComboBox *name;
        QLineEdit *password;
        QPushButton *ok;
    };
    static Window open(TestEnvironment &env)
    {
        auto *dialog = new Tfmlogin(env.context());
        dialog->loadOperatorNames();
        dialog->show();
        return {dialog, dialog->findChild<QComboBox *>("cmbname"), dialog->findChild<QLineEdit *>("edtpwd"),
                dialog->findChild<QPushButton *>("btok")};
    }

private slots:
    void storedPasswordForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("digits") << "1234" << QByteArray(";<=>");
        QTest::newRow("wraps past 255") << "z~" << QByteArray("\x84\x88");
        QTest::newRow("chinese bytes") << "美" << QByteArray("\xCD\xCA"); // GBK C3 C0
    }
    void storedPasswordForm()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QCOMPARE(gbk::storedPasswordForm(typed).toLatin1(), stored);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("loginName");
        using O = OperatorLogin::Outcome;
        QTest::newRow("administrator") << "admin" << OperatorLogin::administratorPassword() << int(O::Accepted) << "超级用户";
        QTest::newRow("admin with other password is looked up") << "admin" << "9999" << int(O::Accepted) << "admin";
        QTest::newRow("admin with leading blank is not built in") << " admin" << OperatorLogin::administratorPassword() << int(O::Refused) << "";
        QTest::newRow("operator") << "Anna" << "pw1" << int(O::Accepted) << "Anna";
        QTest::newRow("password trimmed") << "Anna" << "  pw1\t" << int(O::Accepted) << "Anna";
        QTest::newRow("name trimmed") << " Anna " << "pw1" << int(O::Accepted) << "Anna";
        QTest::newRow("wrong password") << "Anna" << "pw2" << int(O::Refused) << "";
        QTest::newRow("empty name") << "" << "pw1" << int(O::NameMissing) << "";
        QTest::newRow("blanks only looked up as empty") << "   " << "" << int(O::Refused) << "";
        QTest::newRow("quote in name") << "O'Hara" << "x'y" << int(O::Accepted) << "O'Hara";
        QTest::newRow("chinese name") << "店长" << "密码" << int(O::Accepted) << "店长";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(QString, loginName);
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        addOperator(env, "000002", "admin", "9999", "02");
        addOperator(env, "000003", "O'Hara", "x'y", "01");
        addOperator(env, "000004", "店长", "密码", "01");
        const auto result = OperatorLogin(env.db()).check(name, password);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.loggedIn.loginName, loginName);
    }

    void storedNameCaseIsKept()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "07");
        // SQLite compares case-sensitively, so the typed case must match; the record keeps the
        // stored name and its group.
        const auto result = OperatorLogin(env.db()).check("Anna", "pw1");
        QCOMPARE(result.loggedIn.loginName, QStringLiteral("Anna"));
        QCOMPARE(result.loggedIn.powerGroupId, QStringLiteral("07"));
        QVERIFY(!result.loggedIn.builtInAdministrator);
    }

    void windowControlsAndHint()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        addOperator(env, "000002", "Bert", "pw2", "01");
        Window w = open(env);
        QCOMPARE(w.dialog->windowTitle(), QStringLiteral("操作员登录"));
        QCOMPARE(w.name->count(), 2);
        QCOMPARE(w.name->itemText(0), QStringLiteral("Anna"));
        QCOMPARE(w.dialog->findChild<QLabel *>("Label2")->text(),
                 QStringLiteral("管理员初始密码：") + OperatorLogin::administratorPassword());
        QCOMPARE(w.password->echoMode(), QLineEdit::Password);
        QVERIFY(w.dialog->findChild<QPushButton *>("btlose"));
        QVERIFY(env.prompter.messages.isEmpty());
        delete w.dialog;
    }

    void emptyOperatorTableStillLetsAdministratorIn()
    {
        TestEnvironment env;
        Window w = open(env);
        QCOMPARE(env.prompter.texts(), QStringList{"操作员名单为空"});
        w.name->setEditText("admin");
        w.password->setText(OperatorLogin::administratorPassword());
        w.ok->click();
        QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(env.context().loggedInOperator().loginName, QStringLiteral("超级用户"));
        QVERIFY(env.context().loggedInOperator().powerGroupId.isEmpty());
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), 0);
        delete w.dialog;
    }

    void ordinaryLoginWritesOneLogEntry()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "03");
        Window w = open(env);
        w.name->setEditText("Anna");
        w.password->setText("pw1");
        // Enter in the password box logs in.
        QTest::keyClick(w.password, Qt::Key_Return);
        QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(env.context().loggedInOperator().powerGroupId, QStringLiteral("03"));
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), 1);
        QCOMPARE(env.scalar("SELECT logtype || logoperator || logdate || logtime || logmemo FROM logrecord").toString(),
                 QStringLiteral("登录Anna2026-12-1210:00:00系统启动"));
        delete w.dialog;
    }

    void refusals()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        Window w = open(env);
        w.ok->click();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("请输入登录用户名"));
        QCOMPARE(env.prompter.messages.last().caption, QStringLiteral("程序提示"));
        QVERIFY(w.dialog->isVisible());
        QVERIFY(w.dialog->focusWidget() == w.name || w.dialog->focusWidget() == w.name->lineEdit());

        w.name->setEditText("Anna");
        w.password->setText("bad");
        w.ok->click();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("用户登录错误请重新登录！"));
        QVERIFY(w.password->text().isEmpty());
        QCOMPARE(w.dialog->focusWidget(), w.password);
        QVERIFY(w.dialog->isVisible());
        QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), 0);
        delete w.dialog;
    }

    void enterInNameMovesToPassword()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        Window w = open(env);
        QApplication::setActiveWindow(w.dialog);
        w.name->setFocus();
        QTest::keyClick(w.name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.password);
        QVERIFY(w.dialog->isVisible());
        delete w.dialog;
    }

    void cancelRejects()
    {
        TestEnvironment env;
        Window w = open(env);
        w.dialog->findChild<QPushButton *>("btlose")->click();
        QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
        QVERIFY(env.context().loggedInOperator().loginName.isEmpty());
        delete w.dialog;
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
