#include "TestEnvironment.h"
#include "login/AdministratorAccount.h"
#include "login/OperatorLogin.h"
#include "login/Tfmlogin.h"
#include "text/Gbk.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QSet>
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
        const QString adminPassword = TestEnvironment::administratorPassword();
        QTest::newRow("administrator") << "admin" << adminPassword << int(O::Accepted) << "超级用户";
        QTest::newRow("admin with other password is looked up") << "admin" << "9999" << int(O::Accepted) << "admin";
        QTest::newRow("admin with leading blank is not built in") << " admin" << adminPassword << int(O::Refused) << "";
        QTest::newRow("administrator password compared untrimmed") << "admin" << adminPassword + " " << int(O::Refused) << "";
        QTest::newRow("operator") << "Anna" << "pw1" << int(O::Accepted) << "Anna";
        QTest::newRow("password trimmed") << "Anna" << "  pw1\t" << int(O::Accepted) << "Anna";
        QTest::newRow("name trimmed") << " Anna " << "pw1" << int(O::Accepted) << "Anna";
        QTest::newRow("wrong password") << "Anna" << "pw2" << int(O::Refused) << "";
        QTest::newRow("empty name") << "" << "pw1" << int(O::NameMissing) << "";
        QTest::newRow("blanks only looked up as empty") << "   " << "" << int(O::Refused) << "";
        QTest::newRow("quote in name") << "O'Hara" << "x'y" << int(O::Accepted) << "O'Hara";
        QTest::newRow("chinese name") << "店长" << "密码" << int(O::Accepted) << "店长";
        // Stored as "a?" if its missing GBK form stood in as "?": the operator whose password
        // is "a?" must not be let in by it.
        QTest::newRow("character without a GBK form")
            << "Bo" << QString::fromUtf8("a\xF0\x9F\x98\x80") << int(O::Refused) << "";
        QTest::newRow("lone surrogate") << "Bo" << QString(QStringLiteral("a") + QChar(0xD83D)) << int(O::Refused) << "";
        QTest::newRow("the password itself") << "Bo" << "a?" << int(O::Accepted) << "Bo";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(QString, loginName);
        TestEnvironment env;
        env.enableAdministrator();
        addOperator(env, "000001", "Anna", "pw1", "01");
        addOperator(env, "000002", "admin", "9999", "02");
        addOperator(env, "000003", "O'Hara", "x'y", "01");
        addOperator(env, "000004", "店长", "密码", "01");
        addOperator(env, "000005", "Bo", "a?", "01");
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
        env.enableAdministrator();
        Window w = open(env);
        QCOMPARE(w.dialog->windowTitle(), QStringLiteral("操作员登录"));
        QCOMPARE(w.name->count(), 2);
        QCOMPARE(w.name->itemText(0), QStringLiteral("Anna"));
        // An installed shop does not show the administrator's password.
        QCOMPARE(w.dialog->findChild<QLabel *>("Label2")->text(), QStringLiteral("管理员密码见安装记录"));
        QCOMPARE(w.password->echoMode(), QLineEdit::Password);
        QVERIFY(w.dialog->findChild<QPushButton *>("btlose"));
        QVERIFY(env.prompter.messages.isEmpty());
        delete w.dialog;
    }

    void emptyOperatorTableStillLetsAdministratorIn()
    {
        TestEnvironment env;
        const QString adminPassword = env.enableAdministrator();
        Window w = open(env);
        QCOMPARE(env.prompter.texts(), QStringList{"操作员名单为空"});
        w.name->setEditText("admin");
        w.password->setText(adminPassword);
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

    // Picking the name from the list with the mouse leaves the typing to the password box;
    // browsing the names with the arrow keys in the closed box does not move the focus.
    void choosingANameMovesToPassword()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        addOperator(env, "000002", "Bert", "pw2", "01");
        Window w = open(env);
        QApplication::setActiveWindow(w.dialog);
        QVERIFY(QTest::qWaitForWindowActive(w.dialog));
        w.name->setFocus();
        QTest::keyClick(w.name, Qt::Key_Down);
        QCOMPARE(w.name->currentText(), QStringLiteral("Anna"));
        QCOMPARE(QApplication::focusWidget(), w.name);

        w.name->showPopup();
        QAbstractItemView *list = w.name->view();
        QTRY_VERIFY(list->isVisible());
        const QRect bert = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, bert.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(w.name->currentText(), QStringLiteral("Bert"));
        QCOMPARE(QApplication::focusWidget(), w.password);

        // The password typed now lands in the password box and logs in.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw2"));
        QCOMPARE(w.name->currentText(), QStringLiteral("Bert"));
        QTest::keyClick(w.password, Qt::Key_Return);
        QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(env.context().loggedInOperator().loginName, QStringLiteral("Bert"));
        delete w.dialog;
    }

    void administratorPasswordSetChangedVerified()
    {
        TestEnvironment env;
        AdministratorAccount account(env.db());
        QVERIFY(!account.isSet());
        QVERIFY(!account.verify(QString()));
        // Without a stored password "admin" is an ordinary name, looked up in the table.
        QCOMPARE(int(OperatorLogin(env.db()).check("admin", "").outcome), int(OperatorLogin::Outcome::Refused));

        QString error;
        QVERIFY2(account.setPassword("4821", false, &error), qPrintable(error));
        QVERIFY(account.isSet());
        QVERIFY(account.verify("4821"));
        for (const char *wrong : {"4822", "482", "48210", " 4821", ""})
            QVERIFY2(!account.verify(QLatin1String(wrong)), wrong);
        QVERIFY(account.shownPassword().isEmpty());
        // Only a salted hash is stored, never the password.
        const QString salt = env.scalar("SELECT PasswordSalt FROM AdminAccount").toString();
        const QString hash = env.scalar("SELECT PasswordHash FROM AdminAccount").toString();
        QVERIFY(!hash.contains("4821"));
        QVERIFY(env.scalar("SELECT ShownPassword FROM AdminAccount").isNull());

        // Changing it: the old one stops working, the same password gets a new salt.
        QVERIFY(account.setPassword("0007", false, &error));
        QVERIFY(account.verify("0007"));
        QVERIFY(!account.verify("4821"));
        QVERIFY(account.setPassword("4821", false, &error));
        QVERIFY(env.scalar("SELECT PasswordSalt FROM AdminAccount").toString() != salt);
        QVERIFY(env.scalar("SELECT PasswordHash FROM AdminAccount").toString() != hash);
        QCOMPARE(env.scalar("SELECT count(*) FROM AdminAccount").toInt(), 1);
        QCOMPARE(OperatorLogin(env.db()).check("admin", "4821").loggedIn.loginName, QStringLiteral("超级用户"));

        // A demo shop shows it on the login window.
        QVERIFY(account.setPassword("2580", true, &error));
        QCOMPARE(account.shownPassword(), QStringLiteral("2580"));
        Window w = open(env);
        QCOMPARE(w.dialog->findChild<QLabel *>("Label2")->text(), QStringLiteral("管理员初始密码：2580"));
        delete w.dialog;
    }

    void administratorPasswordIsFourDigits_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four digits") << "0123" << true;
        QTest::newRow("three digits") << "123" << false;
        QTest::newRow("five digits") << "12345" << false;
        QTest::newRow("letters") << "12a4" << false;
        QTest::newRow("blank inside") << "12 4" << false;
        QTest::newRow("full-width digits") << "１２３４" << false;
        QTest::newRow("empty") << "" << false;
    }
    void administratorPasswordIsFourDigits()
    {
        QFETCH(QString, password);
        QFETCH(bool, valid);
        QCOMPARE(AdministratorAccount::isValidPassword(password), valid);
        TestEnvironment env;
        QString error;
        QCOMPARE(AdministratorAccount(env.db()).setPassword(password, false, &error), valid);
        QCOMPARE(AdministratorAccount(env.db()).isSet(), valid);
    }

    void randomAdministratorPasswords()
    {
        QSet<QString> seen;
        for (int i = 0; i < 20; ++i) {
            const QString password = AdministratorAccount::randomPassword();
            QVERIFY2(AdministratorAccount::isValidPassword(password), qPrintable(password));
            seen.insert(password);
        }
        QVERIFY(seen.size() > 1);
    }

    void lastLoginNameIsPreselected()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        addOperator(env, "000002", "Bert", "pw2", "01");
        {
            Window w = open(env);
            QVERIFY(w.name->currentText().isEmpty()); // nobody logged in here yet
            w.name->setEditText("Bert");
            w.password->setText("pw2");
            w.ok->click();
            QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
            delete w.dialog;
        }
        Window w = open(env);
        QCOMPARE(w.name->currentText(), QStringLiteral("Bert"));
        QCOMPARE(w.dialog->focusWidget(), w.password);
        delete w.dialog;

        // The administrator is not remembered; a name no longer in the list is not offered.
        QVERIFY(env.exec("DELETE FROM Operator WHERE OperatorLoginName = 'Bert'"));
        const QString adminPassword = env.enableAdministrator();
        Window again = open(env);
        QVERIFY(again.name->currentText().isEmpty());
        again.name->setEditText("admin");
        again.password->setText(adminPassword);
        again.ok->click();
        QCOMPARE(again.dialog->result(), int(QDialog::Accepted));
        delete again.dialog;
        QFile remembered(env.home() + "/lastlogin.txt");
        QVERIFY(remembered.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(remembered.readAll()).trimmed(), QStringLiteral("Bert"));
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
