/*
 * Tests operator login, from the password's stored form up to the login window. OperatorLogin
 * checks a name and password against the Operator table or against the built-in administrator held
 * by AdministratorAccount. attempt adds LoginThrottle, whose per-name failure count lives in the
 * LoginFailure table and decides waits and fifteen-minute locks. Tfmlogin is the dialog: it calls
 * these, reports through the environment's prompter, writes logrecord rows and remembers the last
 * name. Every test builds its own TestEnvironment, whose clock stands still unless advanced, so
 * the times in the log and in the waits are exact.
 */
#include "TestEnvironment.h"
#include "login/AdministratorAccount.h"
#include "login/LoginThrottle.h"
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
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QtTest>

using namespace kirn;
using kirn::test::TestEnvironment;

class TestLogin : public QObject
{
    Q_OBJECT

    static void addOperator(TestEnvironment &env, const QString &id, const QString &name,
                            const QString &password, const QString &group)
    {
        // Stores the password in the form gbk::storedPasswordForm gives, which is what the login
        // checks expect to find in the table. A failing QVERIFY here returns only from this
        // helper, not from the calling test.
        QVERIFY(env.exec("INSERT INTO Operator VALUES (?, ?, ?, ?)",
                         {id, name, gbk::storedPasswordForm(password), group}));
    }

    // Pointers to the dialog's controls, found by object name; a renamed control gives a null
    // pointer.
    struct Window
    {
        Tfmlogin *dialog;
        QComboBox *name;
        QLineEdit *password;
        QPushButton *ok;
    };
    static Window open(TestEnvironment &env)
    {
        // Created without a parent, so each test deletes the dialog itself. loadOperatorNames
        // fills the name box before the dialog is shown.
        auto *dialog = new Tfmlogin(env.context());
        dialog->loadOperatorNames();
        dialog->show();
        return {dialog, dialog->findChild<QComboBox *>("cmbname"), dialog->findChild<QLineEdit *>("edtpwd"),
                dialog->findChild<QPushButton *>("btok")};
    }

private slots:
    // The rows pin the stored form byte for byte: plain digits, characters that wrap past 255, and
    // a Chinese character taken through its two GBK bytes.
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
        // toLatin1 turns each character of the stored string back into one byte for the
        // comparison.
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
        // The built-in administrator logs in under its own fixed display name. The same name with
        // another password is looked up as the ordinary operator of that name.
        QTest::newRow("administrator") << "admin" << adminPassword << int(O::Accepted) << "超级用户";
        QTest::newRow("admin with other password is looked up") << "admin" << "9999" << int(O::Accepted) << "admin";
        // The built-in check compares the name and password untrimmed, so a leading or trailing
        // blank sends the try to the table. There both are trimmed, and the password does not
        // match that operator's.
        QTest::newRow("admin with leading blank is not built in") << " admin" << adminPassword << int(O::Refused) << "";
        QTest::newRow("administrator password compared untrimmed") << "admin" << adminPassword + " " << int(O::Refused) << "";
        QTest::newRow("operator") << "Anna" << "pw1" << int(O::Accepted) << "Anna";
        QTest::newRow("password trimmed") << "Anna" << "  pw1\t" << int(O::Accepted) << "Anna";
        QTest::newRow("name trimmed") << " Anna " << "pw1" << int(O::Accepted) << "Anna";
        QTest::newRow("wrong password") << "Anna" << "pw2" << int(O::Refused) << "";
        // Only a truly empty name gives NameMissing. A name of blanks passes that check and is
        // refused after trimming.
        QTest::newRow("empty name") << "" << "pw1" << int(O::NameMissing) << "";
        QTest::newRow("blanks only looked up as empty") << "   " << "" << int(O::Refused) << "";
        // Quotes in the name and password must not break the lookup.
        QTest::newRow("quote in name") << "O'Hara" << "x'y" << int(O::Accepted) << "O'Hara";
        QTest::newRow("chinese name") << "店长" << "密码" << int(O::Accepted) << "店长";
        // Stored as "a?" if its missing GBK form stood in as "?": the operator whose password
        // is "a?" must not be let in by it.
        QTest::newRow("character without a GBK form")
            << "Bo" << QString::fromUtf8("a\xF0\x9F\x98\x80") << int(O::Refused) << "";
        // A lone surrogate has no GBK form either and is refused the same way.
        QTest::newRow("lone surrogate") << "Bo" << QString(QStringLiteral("a") + QChar(0xD83D)) << int(O::Refused) << "";
        // Typed exactly, the stored password still logs in, so the two refusals above come from
        // the missing GBK form and not from the operator's record.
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
        // check only compares. attempt, used further down, also applies the throttle and writes
        // the failure log.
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
        // An operator's login is not marked as the built-in administrator.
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
        // Only the two operators are listed; the built-in administrator is not offered in the name
        // box.
        QCOMPARE(w.name->count(), 2);
        QCOMPARE(w.name->itemText(0), QStringLiteral("Anna"));
        // An installed shop does not show the administrator's password.
        QCOMPARE(w.dialog->findChild<QLabel *>("Label2")->text(), QStringLiteral("管理员密码见安装记录"));
        QCOMPARE(w.password->echoMode(), QLineEdit::Password);
        QVERIFY(w.dialog->findChild<QPushButton *>("btlose"));
        // Opening with operators present raises no message.
        QVERIFY(env.prompter.messages.isEmpty());
        delete w.dialog;
    }

    void emptyOperatorTableStillLetsAdministratorIn()
    {
        TestEnvironment env;
        const QString adminPassword = env.enableAdministrator();
        Window w = open(env);
        // An empty operator table is reported once on opening, but the dialog still lets the
        // administrator in.
        QCOMPARE(env.prompter.texts(), QStringList{"操作员名单为空"});
        w.name->setEditText("admin");
        w.password->setText(adminPassword);
        w.ok->click();
        QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(env.context().loggedInOperator().loginName, QStringLiteral("超级用户"));
        // The administrator belongs to no power group, and its login writes no log entry, unlike
        // an operator's.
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
        // The single row holds the type, the operator, the date and time from the environment's
        // clock, and the memo, joined into one string for the check.
        QCOMPARE(env.scalar("SELECT logtype || logoperator || logdate || logtime || logmemo FROM logrecord").toString(),
                 QStringLiteral("登录Anna2026-12-1210:00:00系统启动"));
        delete w.dialog;
    }

    void refusals()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        Window w = open(env);
        // OK with an empty name shows a prompt with the program's caption and keeps the dialog
        // open. Focus goes back to the name box, or to the line edit inside it because the box is
        // editable.
        w.ok->click();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("请输入登录用户名"));
        QCOMPARE(env.prompter.messages.last().caption, QStringLiteral("程序提示"));
        QVERIFY(w.dialog->isVisible());
        QVERIFY(w.dialog->focusWidget() == w.name || w.dialog->focusWidget() == w.name->lineEdit());

        w.name->setEditText("Anna");
        w.password->setText("bad");
        w.ok->click();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("用户登录错误请重新登录！"));
        // A wrong password is cleared and focus moves to the password box, ready for the next try.
        QVERIFY(w.password->text().isEmpty());
        QCOMPARE(w.dialog->focusWidget(), w.password);
        QVERIFY(w.dialog->isVisible());
        QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
        // The failure is seen in the log; an empty name is not a failed login.
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord").toInt(), 1);
        QCOMPARE(env.rowText("SELECT logtype, logoperator, logdate, logtime FROM logrecord"),
                 QStringLiteral("登录失败|Anna|2026-12-12|10:00:00"));
        // The memo starts with the station label followed by this machine's host name.
        QVERIFY(env.scalar("SELECT logmemo FROM logrecord").toString().startsWith(
            QStringLiteral("站点：") + QSysInfo::machineHostName()));
        delete w.dialog;
    }

    void enterInNameMovesToPassword()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        Window w = open(env);
        // Focus is only reported for the active window, so the dialog is made active first.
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
        // Down in the closed box moves to the first name without moving the focus.
        QTest::keyClick(w.name, Qt::Key_Down);
        QCOMPARE(w.name->currentText(), QStringLiteral("Anna"));
        QCOMPARE(QApplication::focusWidget(), w.name);

        w.name->showPopup();
        QAbstractItemView *list = w.name->view();
        // QTRY_VERIFY polls, because the popup opens and closes through the event loop.
        QTRY_VERIFY(list->isVisible());
        const QRect bert = list->visualRect(list->model()->index(1, 0));
        // Clicks the centre of the second entry's row.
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
        // A fresh database has no administrator password, and no password verifies, not even an
        // empty one.
        QVERIFY(!account.isSet());
        QVERIFY(!account.verify(QString()));
        // Without a stored password "admin" is an ordinary name, looked up in the table.
        QCOMPARE(int(OperatorLogin(env.db()).check("admin", "").outcome), int(OperatorLogin::Outcome::Refused));

        QString error;
        QVERIFY2(account.setPassword("4821", false, &error), qPrintable(error));
        QVERIFY(account.isSet());
        QVERIFY(account.verify("4821"));
        // A password off by one digit, too short, too long, with a leading blank, or empty: all
        // are refused.
        for (const char *wrong : {"4822", "482", "48210", " 4821", ""})
            QVERIFY2(!account.verify(QLatin1String(wrong)), wrong);
        // With shown set to false, nothing is kept for display.
        QVERIFY(account.shownPassword().isEmpty());
        // Only a salted hash is stored, never the password.
        const QString salt = env.scalar("SELECT PasswordSalt FROM AdminAccount").toString();
        const QString hash = env.scalar("SELECT PasswordHash FROM AdminAccount").toString();
        QVERIFY(!hash.contains("4821"));
        // ShownPassword stays NULL when the password is not to be shown.
        QVERIFY(env.scalar("SELECT ShownPassword FROM AdminAccount").isNull());

        // Changing it: the old one stops working, the same password gets a new salt.
        QVERIFY(account.setPassword("0007", false, &error));
        QVERIFY(account.verify("0007"));
        QVERIFY(!account.verify("4821"));
        QVERIFY(account.setPassword("4821", false, &error));
        // Setting the same password again draws a new salt, so the hash changes too, while the
        // table still holds one row.
        QVERIFY(env.scalar("SELECT PasswordSalt FROM AdminAccount").toString() != salt);
        QVERIFY(env.scalar("SELECT PasswordHash FROM AdminAccount").toString() != hash);
        QCOMPARE(env.scalar("SELECT count(*) FROM AdminAccount").toInt(), 1);
        // After the changes the built-in administrator logs in with the current password under its
        // fixed name.
        QCOMPARE(OperatorLogin(env.db()).check("admin", "4821").loggedIn.loginName, QStringLiteral("超级用户"));

        // A demo shop shows it on the login window.
        QVERIFY(account.setPassword("2580", true, &error));
        QCOMPARE(account.shownPassword(), QStringLiteral("2580"));
        Window w = open(env);
        // With shown set to true, the hint on the login window includes the password.
        QCOMPARE(w.dialog->findChild<QLabel *>("Label2")->text(), QStringLiteral("管理员初始密码：2580"));
        delete w.dialog;
    }

    void administratorPasswordRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");    // may be stored (and still logs in)
        QTest::addColumn<bool>("newValid"); // may be chosen as a new one
        // Four or five characters may still be stored and still log in, but may not be chosen
        // anew. Six to sixteen characters pass both checks. Seventeen characters, whitespace,
        // full-width digits, Chinese and an empty password pass neither.
        QTest::newRow("four digits of an older shop") << "0123" << true << false;
        QTest::newRow("five characters") << "12345" << true << false;
        QTest::newRow("six characters") << "a1b2c3" << true << true;
        QTest::newRow("eight digits") << "04711815" << true << true;
        QTest::newRow("symbols") << "#A-b_9!" << true << true;
        QTest::newRow("sixteen characters") << "0123456789abcdef" << true << true;
        QTest::newRow("seventeen characters") << "0123456789abcdefg" << false << false;
        QTest::newRow("three digits") << "123" << false << false;
        QTest::newRow("blank inside") << "1234 678" << false << false;
        QTest::newRow("tab") << "1234\t678" << false << false;
        QTest::newRow("full-width digits") << "１２３４５６" << false << false;
        QTest::newRow("chinese") << "管理员密码" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void administratorPasswordRules()
    {
        QFETCH(QString, password);
        QFETCH(bool, valid);
        QFETCH(bool, newValid);
        QCOMPARE(AdministratorAccount::isValidPassword(password), valid);
        QCOMPARE(AdministratorAccount::newPasswordProblem(password).isEmpty(), newValid);
        TestEnvironment env;
        QString error;
        // setPassword follows valid, not newValid, so it accepts an older four-character password.
        QCOMPARE(AdministratorAccount(env.db()).setPassword(password, false, &error), valid);
        QCOMPARE(AdministratorAccount(env.db()).isSet(), valid);
        // A password that could be stored must then also log in as the administrator.
        if (valid)
            QCOMPARE(int(OperatorLogin(env.db()).check("admin", password).outcome), int(OperatorLogin::Outcome::Accepted));
    }

    void randomAdministratorPasswords()
    {
        QSet<QString> seen;
        for (int i = 0; i < 20; ++i) {
            const QString password = AdministratorAccount::randomPassword();
            // Each password is eight ASCII digits and passes the rules for a new password.
            QVERIFY2(QRegularExpression("^[0-9]{8}$").match(password).hasMatch(), qPrintable(password));
            QVERIFY2(AdministratorAccount::newPasswordProblem(password).isEmpty(), qPrintable(password));
            seen.insert(password);
        }
        // More than one distinct value among twenty draws shows that the result varies.
        QVERIFY(seen.size() > 1);
    }

    void waitAfterFailures_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        // Up to two failures cost nothing. From the third the wait doubles: 1, 2, 4, up to 16 at
        // the seventh. The eighth's 32 is held to 30, as is every later wait.
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("two") << 2 << 0;
        QTest::newRow("third") << 3 << 1;
        QTest::newRow("fourth") << 4 << 2;
        QTest::newRow("fifth") << 5 << 4;
        QTest::newRow("seventh") << 7 << 16;
        QTest::newRow("eighth, at most 30") << 8 << 30;
        QTest::newRow("ninth") << 9 << 30;
        QTest::newRow("far beyond") << 40 << 30;
    }
    void waitAfterFailures()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        QCOMPARE(LoginThrottle::waitSeconds(failures), seconds);
    }

    void standingOfAName_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("secondsSince"); // since the last failure
        QTest::addColumn<int>("wait");
        QTest::addColumn<bool>("locked");
        // secondsToWait is the rule's wait less the time since the last failure: eight failures
        // wait 30, so ten seconds later 20 remain. From ten failures the name is locked for 900
        // seconds, so a minute after the twelfth 840 remain, and at exactly 900 the lock is over.
        QTest::newRow("two failures, no wait") << 2 << 0 << 0 << false;
        QTest::newRow("three, just now") << 3 << 0 << 1 << false;
        QTest::newRow("three, a second later") << 3 << 1 << 0 << false;
        QTest::newRow("eight, ten seconds later") << 8 << 10 << 20 << false;
        QTest::newRow("ten, just now") << 10 << 0 << 900 << true;
        QTest::newRow("ten, a second before the end") << 10 << 899 << 1 << true;
        QTest::newRow("ten, fifteen minutes later") << 10 << 900 << 0 << false;
        QTest::newRow("twelve, a minute later") << 12 << 60 << 840 << true;
        // A last failure in the future, after the clock was put back, counts as just now. It gives
        // the full wait: 1 second at three failures, 900 at ten.
        QTest::newRow("clock put back an hour: the rule's wait") << 3 << -3600 << 1 << false;
        QTest::newRow("clock put back a day: fifteen minutes") << 10 << -86400 << 900 << true;
    }
    void standingOfAName()
    {
        QFETCH(int, failures);
        QFETCH(int, secondsSince);
        QFETCH(int, wait);
        QFETCH(bool, locked);
        // A fixed last failure keeps the comparison independent of the real clock.
        const QDateTime last(QDate(2026, 12, 12), QTime(10, 0, 0));
        const LoginThrottle::Standing standing = LoginThrottle::standingAt(failures, last, last.addSecs(secondsSince));
        QCOMPARE(standing.failures, failures);
        QCOMPARE(standing.secondsToWait, wait);
        QCOMPARE(standing.locked, locked);
    }

    // Someone tries "admin" with 0000, 0001, ... . After three failures each try waits,
    // after ten the name is refused for fifteen minutes even with the right password; tries made
    // while waiting are not checked; the right password after the lock ends the count. The clock
    // stands still unless moved: nothing sleeps.
    void guessingTheAdministratorIsSlowedAndStopped()
    {
        TestEnvironment env;
        const QString password = env.enableAdministrator(); // four digits, from an older shop
        const OperatorLogin login(env.db());
        const QString desk = QStringLiteral("desk-1 192.168.1.20");
        using O = OperatorLogin::Outcome;
        // waits[n - 1] is the wait after the nth failure, matching waitAfterFailures.
        const int waits[] = {0, 0, 1, 2, 4, 8, 16, 30, 30};
        for (int n = 1; n <= 9; ++n) {
            // Tries the numbers 1 to 9 as four digits with leading zeros, all from the same desk.
            const auto result = login.attempt("admin", QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')), desk, env.clock);
            QCOMPARE(int(result.outcome), int(O::Refused));
            QCOMPARE(result.standing.failures, n);
            QCOMPARE(result.standing.secondsToWait, waits[n - 1]);
            // While a wait runs, even the right password is answered Waiting and is not counted.
            // Advancing one second short of the wait still waits, and the last second ends it
            // before the next try.
            if (waits[n - 1] > 0) {
                // Even the right password is not checked before the wait is over, nor counted.
                const auto early = login.attempt("admin", password, desk, env.clock);
                QCOMPARE(int(early.outcome), int(O::Waiting));
                QCOMPARE(early.standing.secondsToWait, waits[n - 1]);
                env.clock.advanceSeconds(waits[n - 1] - 1);
                QCOMPARE(int(login.attempt("admin", password, desk, env.clock).outcome), int(O::Waiting));
                env.clock.advanceSeconds(1);
            }
        }
        // The tenth failure locks the name for 900 seconds.
        const auto tenth = login.attempt("admin", "0010", desk, env.clock);
        QCOMPARE(int(tenth.outcome), int(O::Refused));
        QVERIFY(tenth.standing.locked);
        QCOMPARE(tenth.standing.secondsToWait, 900);
        // Fourteen minutes later, 60 seconds of the lock remain, and the right password is
        // answered Locked. The count of ten log rows shows that Waiting and Locked answers are not
        // logged.
        env.clock.advanceSeconds(14 * 60);
        const auto locked = login.attempt("admin", password, desk, env.clock);
        QCOMPARE(int(locked.outcome), int(O::Locked));
        QCOMPARE(locked.standing.secondsToWait, 60);
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord WHERE logtype = '登录失败'").toInt(), 10);

        // Every failure in the log, with the name, the time and the desk.
        QSqlQuery log(env.db());
        QVERIFY(log.exec("SELECT logoperator, logdate, logtime, logmemo FROM logrecord ORDER BY logid"));
        QStringList rows;
        while (log.next())
            rows << QStringList{log.value(0).toString(), log.value(1).toString(), log.value(2).toString(),
                                log.value(3).toString()}.join('|');
        QCOMPARE(rows.size(), 10);
        // The clock moves only by the waits. The fourth failure comes 1 second in, and the tenth
        // comes after 1 + 2 + 4 + 8 + 16 + 30 + 30 = 91 seconds, one minute 31 after the first.
        // From the third failure the memo also states the wait.
        QCOMPARE(rows[0], QStringLiteral("admin|2026-12-12|10:00:00|站点：desk-1 192.168.1.20，连续失败1次"));
        QCOMPARE(rows[2], QStringLiteral("admin|2026-12-12|10:00:00|站点：desk-1 192.168.1.20，连续失败3次，1秒后才能再试"));
        QCOMPARE(rows[3], QStringLiteral("admin|2026-12-12|10:00:01|站点：desk-1 192.168.1.20，连续失败4次，2秒后才能再试"));
        QCOMPARE(rows[9], QStringLiteral("admin|2026-12-12|10:01:31|站点：desk-1 192.168.1.20，连续失败10次，暂停登录15分钟"));

        // Fifteen minutes after the last failure the old four-digit password logs in and ends the
        // count.
        env.clock.advanceSeconds(60);
        const auto in = login.attempt("admin", password, desk, env.clock);
        QCOMPARE(int(in.outcome), int(O::Accepted));
        QCOMPARE(in.loggedIn.loginName, QStringLiteral("超级用户"));
        // A success deletes the name's LoginFailure row, so the next failure counts as the first
        // again.
        QCOMPARE(env.scalar("SELECT count(*) FROM LoginFailure").toInt(), 0);
        QCOMPARE(login.attempt("admin", "0011", desk, env.clock).standing.failures, 1);
    }

    // Past the tenth failure every further one refuses the name for fifteen minutes again.
    void lockReturnsAfterEveryFurtherFailure()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        // Ten failures are stored long enough before the clock's time that their lock has run out,
        // so the wrong password is checked and counted.
        QVERIFY(env.exec("INSERT INTO LoginFailure (LoginName, FailureCount, LastFailure) VALUES ('Anna', 10, ?)",
                         {QStringLiteral("2026-12-12 09:40:00")}));
        const OperatorLogin login(env.db());
        const auto wrong = login.attempt("Anna", "guess", "desk", env.clock);
        QCOMPARE(int(wrong.outcome), int(OperatorLogin::Outcome::Refused));
        // The eleventh failure starts a new 900-second lock, so the right password is then
        // answered Locked.
        QCOMPARE(wrong.standing.failures, 11);
        QVERIFY(wrong.standing.locked);
        QCOMPARE(int(login.attempt("Anna", "pw1", "desk", env.clock).outcome), int(OperatorLogin::Outcome::Locked));
        // Another name is not held up.
        addOperator(env, "000002", "Bert", "pw2", "01");
        // The count is kept per name, so another operator logs in at once.
        QCOMPARE(int(login.attempt("Bert", "pw2", "desk", env.clock).outcome), int(OperatorLogin::Outcome::Accepted));
    }

    // The count lives in the database: the program started again finds the name still waiting.
    void countSurvivesARestart()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        for (int i = 0; i < 4; ++i) {
            // A leading blank in the typed name is trimmed before counting. A fresh OperatorLogin
            // each time shows that no state is kept in the object.
            QCOMPARE(int(OperatorLogin(env.db()).attempt(" Anna", "guess", "desk", env.clock).outcome),
                     int(OperatorLogin::Outcome::Refused));
            env.clock.advanceSeconds(1);
        }
        const QString connection = env.context().connectionName();
        const db::ConnectionSettings settings = env.connectionSettings();
        // Closes and reopens the same connection with the same settings, so the count can only
        // come from the database.
        db::close(connection);
        QString error;
        QVERIFY2(db::open(settings, connection, &error), qPrintable(error));
        // The trimmed name is the one counted: "Anna" waits 2 seconds from the fourth failure.
        const auto result = OperatorLogin(env.db()).attempt("Anna", "pw1", "desk", env.clock);
        QCOMPARE(int(result.outcome), int(OperatorLogin::Outcome::Waiting));
        QCOMPARE(result.standing.failures, 4);
        // The four failures came one second apart: the fourth at 3 seconds, with the clock now at
        // 4, so of its 2-second wait 1 remains.
        QCOMPARE(result.standing.secondsToWait, 1);
    }

    // The login window waits after the third failure and says so; the wait ends with the clock,
    // and a success ends the count. The window's timer only asks the clock.
    void loginWindowWaitsAndSaysSo()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        Window w = open(env);
        auto *hint = w.dialog->findChild<QLabel *>("Label2");
        const QString hintText = hint->text();
        // Three wrong tries with OK enabled each time; the third message adds the failure count
        // and the wait.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(w.ok->isEnabled());
            w.name->setEditText("Anna");
            w.password->setText("bad");
            w.ok->click();
        }
        QCOMPARE(env.prompter.texts(), (QStringList{"用户登录错误请重新登录！", "用户登录错误请重新登录！",
                                                    "用户登录错误请重新登录！\n已连续失败3次，请1秒后再试"}));
        // isWaiting and the disabled OK button show that the dialog holds back any try until
        // refreshWait sees the wait is over.
        QVERIFY(w.dialog->isWaiting());
        QVERIFY(!w.ok->isEnabled());
        QCOMPARE(hint->text(), QStringLiteral("请等待1秒后再登录"));
        w.dialog->refreshWait(); // the clock has not moved
        QVERIFY(!w.ok->isEnabled());

        env.clock.advanceSeconds(1);
        // refreshWait reads the clock. Once the second has passed, it re-enables OK and restores
        // the original hint.
        w.dialog->refreshWait();
        QVERIFY(!w.dialog->isWaiting());
        QVERIFY(w.ok->isEnabled());
        QCOMPARE(hint->text(), hintText);

        w.password->setText("bad");
        w.ok->click();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("用户登录错误请重新登录！\n已连续失败4次，请2秒后再试"));
        // The fourth failure's 2-second wait counts down in the hint as the clock moves.
        QCOMPARE(hint->text(), QStringLiteral("请等待2秒后再登录"));
        env.clock.advanceSeconds(1);
        w.dialog->refreshWait();
        QCOMPARE(hint->text(), QStringLiteral("请等待1秒后再登录"));
        env.clock.advanceSeconds(1);
        w.dialog->refreshWait();

        // After both seconds have passed, the right password logs in and deletes the name's
        // failure row. The four failures stay in the log.
        w.password->setText("pw1");
        w.ok->click();
        QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(env.scalar("SELECT count(*) FROM LoginFailure").toInt(), 0);
        QCOMPARE(env.scalar("SELECT count(*) FROM logrecord WHERE logtype = '登录失败'").toInt(), 4);
        delete w.dialog;
    }

    // A name refused for fifteen minutes says so in the window, the administrator included.
    void loginWindowRefusesALockedName()
    {
        TestEnvironment env;
        const QString password = env.enableAdministrator();
        // Nine failures are stored 60 seconds before the clock's time, so the ninth's 30-second
        // wait is over. The next wrong try is therefore checked and becomes the tenth, which locks
        // the name.
        QVERIFY(env.exec("INSERT INTO LoginFailure (LoginName, FailureCount, LastFailure) VALUES ('admin', 9, ?)",
                         {QStringLiteral("2026-12-12 09:59:00")}));
        Window w = open(env);
        w.name->setEditText("admin");
        w.password->setText("0000");
        w.ok->click();
        QCOMPARE(env.prompter.lastText(), QStringLiteral("登录失败次数过多，请15分钟后再试"));
        QVERIFY(w.ok->isEnabled()); // another name may still log in
        w.password->setText(password);
        w.ok->click();
        // The right password gets the same message while the lock lasts, and nobody is logged in.
        QCOMPARE(env.prompter.lastText(), QStringLiteral("登录失败次数过多，请15分钟后再试"));
        QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
        QVERIFY(env.context().loggedInOperator().loginName.isEmpty());
        delete w.dialog;
    }

    void lastLoginNameIsPreselected()
    {
        TestEnvironment env;
        addOperator(env, "000001", "Anna", "pw1", "01");
        addOperator(env, "000002", "Bert", "pw2", "01");
        {
            Window w = open(env);
            // With no remembered name, the box starts empty.
            QVERIFY(w.name->currentText().isEmpty()); // nobody logged in here yet
            w.name->setEditText("Bert");
            w.password->setText("pw2");
            w.ok->click();
            QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
            delete w.dialog;
        }
        Window w = open(env);
        QCOMPARE(w.name->currentText(), QStringLiteral("Bert"));
        // A remembered name is filled in, and focus starts in the password box.
        QCOMPARE(w.dialog->focusWidget(), w.password);
        delete w.dialog;

        // The administrator is not remembered; a name no longer in the list is not offered.
        QVERIFY(env.exec("DELETE FROM Operator WHERE OperatorLoginName = 'Bert'"));
        const QString adminPassword = env.enableAdministrator();
        Window again = open(env);
        // The file still names the deleted operator, but a name that is not in the list is not
        // offered.
        QVERIFY(again.name->currentText().isEmpty());
        again.name->setEditText("admin");
        again.password->setText(adminPassword);
        again.ok->click();
        QCOMPARE(again.dialog->result(), int(QDialog::Accepted));
        delete again.dialog;
        // The remembered name is plain UTF-8 text in lastlogin.txt under the environment's home
        // folder.
        QFile remembered(env.home() + "/lastlogin.txt");
        QVERIFY(remembered.open(QIODevice::ReadOnly));
        // The administrator's login did not overwrite it, so the file still holds the last
        // operator's name.
        QCOMPARE(QString::fromUtf8(remembered.readAll()).trimmed(), QStringLiteral("Bert"));
    }

    void cancelRejects()
    {
        TestEnvironment env;
        Window w = open(env);
        // Cancel rejects the dialog and leaves no one logged in.
        w.dialog->findChild<QPushButton *>("btlose")->click();
        QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
        QVERIFY(env.context().loggedInOperator().loginName.isEmpty());
        delete w.dialog;
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
