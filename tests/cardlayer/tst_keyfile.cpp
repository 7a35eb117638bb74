/*
 * Tests the key file holding the two card codes, a SQLite database at keyfile::path in the home
 * folder with a userpwd table. writeKeyTable builds such a file from arbitrary SQL, and
 * keyfile::read and readKeys then decide whether it serves, is missing or is damaged. The layer
 * tests go through CardTestRig: loadKeys falls back to the default codes and prompts when the file
 * is missing or damaged, and the codes it loads are the ones paycard presents to the card.
 * writeDefaultKeyFile is checked to refuse an existing file, to leave no SQL connections behind
 * and to give the file owner-only permissions.
 */
#include "CardTestRig.h"
#include "ExactMoney.h"
#include "TestEnvironment.h"
#include "cardlayer/KeyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

using namespace kirn;
using namespace kirn::cards;
using kirn::test::CardTestRig;
using kirn::test::TestEnvironment;
using kirn::test::yuan;

namespace {

// Writes a key file with any content, as another tool might have left it.
bool writeKeyTable(const QString &file, const QStringList &statements)
{
    bool ok = true;
    {
        // The connection gets its own name and lives in an inner block so that every QSqlDatabase
        // and QSqlQuery on it is destroyed before removeDatabase; Qt warns about a connection
        // still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("keysetup"));
        db.setDatabaseName(file);
        ok = db.open();
        // Because of the short-circuit, once one statement fails the later ones are not executed
        // and ok stays false.
        QSqlQuery q(db);
        for (const QString &s : statements)
            ok = ok && q.exec(s);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("keysetup"));
    return ok;
}

} // namespace

class TestKeyFile : public QObject
{
    Q_OBJECT

private slots:
    void defaultKeyFileIsWrittenOnce();
    void keyFileContents_data();
    void keyFileContents();
    void missingKeyFileSaidOnceUntilFound();
    void damagedKeyFileSaidSo_data();
    void damagedKeyFileSaidSo();
    void keyFileIsPrivate();
    void keyFileUsedByTheLayer();
};

void TestKeyFile::defaultKeyFileIsWrittenOnce()
{
    TestEnvironment env(false);
    // Names recorded up front let the end of the test check that writing and reading added no
    // lasting connections.
    const QStringList connections = QSqlDatabase::connectionNames();
    QString error;
    QVERIFY2(writeDefaultKeyFile(env.home(), &error), qPrintable(error));
    QVERIFY(QFile::exists(env.home() + QStringLiteral("/ICPWD.db")));
    const auto keys = keyfile::read(env.home());
    QVERIFY(keys);
    QCOMPARE(keys->beforeformatpwd, QStringLiteral("2B2B2B"));
    QCOMPARE(keys->afterformatpwd, QStringLiteral("7C5E19"));

    // After the stored code is changed, a second writeDefaultKeyFile must fail with an error text
    // and keep ABCDEF, so an existing file is never overwritten.
    QVERIFY(writeKeyTable(keyfile::path(env.home()),
                          {QStringLiteral("update userpwd set afterformatpwd = 'ABCDEF'")}));
    QVERIFY(!writeDefaultKeyFile(env.home(), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(keyfile::read(env.home())->afterformatpwd, QStringLiteral("ABCDEF"));
    // The short-lived connections are gone again.
    QCOMPARE(QSqlDatabase::connectionNames(), connections);
}

void TestKeyFile::keyFileContents_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("before");   // empty: unreadable
    QTest::addColumn<QString>("after");
    // Rows with an empty before expect read to return nothing and readKeys to report Damaged.
    const QString table = QStringLiteral("create table userpwd (beforeformatpwd text, afterformatpwd text)");
    QTest::newRow("own codes") << QStringList{table, "insert into userpwd values ('A1B2C3', '0f0f0f')"}
                               << "A1B2C3" << "0f0f0f";
    // With two rows only the first one supplies the codes.
    QTest::newRow("first row counts")
        << QStringList{table, "insert into userpwd values ('111111', '222222')",
                       "insert into userpwd values ('333333', '444444')"}
        << "111111" << "222222";
    QTest::newRow("no row") << QStringList{table} << "" << "";
    QTest::newRow("no table") << QStringList{"create table other (x text)"} << "" << "";
    // '7C5E1' has five digits, so the whole file is refused even though the other code is valid.
    QTest::newRow("not six hex digits")
        << QStringList{table, "insert into userpwd values ('2B2B2B', '7C5E1')"} << "" << "";
    QTest::newRow("null code") << QStringList{table, "insert into userpwd values (NULL, '7C5E19')"} << "" << "";
}

void TestKeyFile::keyFileContents()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TestEnvironment env(false);
    QVERIFY(writeKeyTable(keyfile::path(env.home()), statements));

    const auto keys = keyfile::read(env.home());
    // read yields codes exactly when the row expects them.
    QCOMPARE(keys.has_value(), !before.isEmpty());
    // A file that is there but cannot serve is damaged, not missing.
    QCOMPARE(keyfile::readKeys(env.home()).state, before.isEmpty() ? keyfile::State::Damaged : keyfile::State::Read);
    if (keys) {
        QCOMPARE(keys->beforeformatpwd, before);
        QCOMPARE(keys->afterformatpwd, after);
    }
}

void TestKeyFile::missingKeyFileSaidOnceUntilFound()
{
    TestEnvironment env;
    CardTestRig rig(env);
    // The rig's environment starts with a key file; removing it makes loadKeys take the
    // missing-file path.
    QVERIFY(QFile::remove(keyfile::path(env.home())));
    env.prompter.clear();

    rig.layer().loadKeys();
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("IC卡密钥文件没有发现")});
    QCOMPARE(env.prompter.messages.first().caption, QStringLiteral("软件提示"));
    // The defaults are used in memory only: the file is not recreated, as the next check shows.
    QCOMPARE(rig.layer().keys().beforeformatpwd, QStringLiteral("2B2B2B"));
    QCOMPARE(rig.layer().keys().afterformatpwd, QStringLiteral("7C5E19"));
    QVERIFY(!QFile::exists(keyfile::path(env.home())));

    // Closing the message re-activates the main window: the codes are loaded again quietly.
    rig.layer().loadKeys();
    // A second loadKeys while the file is still missing adds no message; the warning is given once
    // until a file has been found again.
    QCOMPARE(env.prompter.messages.size(), 1);

    QVERIFY(keyfile::write(env.home(), {QStringLiteral("2B2B2B"), QStringLiteral("5A5A5A")}, nullptr));
    rig.layer().loadKeys();
    QCOMPARE(rig.layer().keys().afterformatpwd, QStringLiteral("5A5A5A"));
    // After a file was read, losing it again warns a second time and puts the default after-format
    // code back.
    QVERIFY(QFile::remove(keyfile::path(env.home())));
    rig.layer().loadKeys();
    QCOMPARE(env.prompter.messages.size(), 2);
    QCOMPARE(rig.layer().keys().afterformatpwd, QStringLiteral("7C5E19"));
}

void TestKeyFile::damagedKeyFileSaidSo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
}

void TestKeyFile::damagedKeyFileSaidSo()
{
    QFETCH(QString, kind);
    TestEnvironment env;
    CardTestRig rig(env);
    const QString file = keyfile::path(env.home());
    QVERIFY(QFile::remove(file));
    // Each kind leaves something at the key path that is not a key database: a directory, a FIFO,
    // a text file or an empty file.
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(env.home()).mkdir(QStringLiteral("ICPWD.db")));
    } else if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading would wait for a writer for ever.
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    } else {
        // Opening for write and writing nothing leaves an empty file; the text kind adds lines
        // that only look like codes.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            f.write("beforeformatpwd=2B2B2B\nafterformatpwd=7C5E19\n");
    }
    env.prompter.clear();

    // All four kinds must count as Damaged rather than missing, and loadKeys must warn once and
    // use the default code.
    QCOMPARE(keyfile::readKeys(env.home()).state, keyfile::State::Damaged);
    rig.layer().loadKeys();
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("IC卡密钥文件已损坏")});
    QCOMPARE(rig.layer().keys().afterformatpwd, QStringLiteral("7C5E19"));
    // Nothing was created or changed in its place.
    QCOMPARE(QFileInfo(file).isFile(), kind == QLatin1String("text") || kind == QLatin1String("empty"));
    // For the empty file this also shows that reading did not turn it into a fresh database.
    if (kind == QLatin1String("empty"))
        QCOMPARE(QFileInfo(file).size(), 0);
}

void TestKeyFile::keyFileIsPrivate()
{
    TestEnvironment env(false);
    QString error;
    QVERIFY2(writeDefaultKeyFile(env.home(), &error), qPrintable(error));
    // Masking st_mode with 07777 drops the file-type bits and keeps permission, setuid, setgid and
    // sticky bits, so 0600 means owner read and write and nothing else.
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(keyfile::path(env.home())).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
}

void TestKeyFile::keyFileUsedByTheLayer()
{
    // Without the key file the defaults still serve: a card issued with 7C5E19 can be paid from.
    TestEnvironment env;
    CardTestRig rig(env);
    QVERIFY(QFile::remove(keyfile::path(env.home())));
    rig.layer().loadKeys();
    // The card is issued with the layer's current before-format code, which after the removal is
    // the default.
    CardIssue issue{QStringLiteral("1001"), yuan(100), yuan(100), 0, rig.layer().keys().beforeformatpwd};
    QVERIFY(rig.insertIssuedCard(QStringLiteral("c1"), issue));
    QVERIFY(rig.layer().paycard(QStringLiteral("1001"), yuan(80), yuan(20), 2));
    // The last CheckPass the rig's reader recorded shows which code paycard presented: the default
    // after-format code.
    QCOMPARE(rig.reader().calls().filter(QStringLiteral("CheckPass")).last(),
             QStringLiteral("IC_CheckPass_4442hex 7C5E19"));
    // The stored balance ends at the 80 passed to paycard.
    QCOMPARE(rig.contents(QStringLiteral("c1")).balance, 80.0f);

    // With the installation's own codes the layer presents those.
    QVERIFY(keyfile::write(env.home(), {QStringLiteral("2B2B2B"), QStringLiteral("5A5A5A")}, nullptr));
    rig.layer().loadKeys();
    // The card accepted 7C5E19 above, so a payment presenting the newly loaded 5A5A5A fails, and
    // presentedPsc confirms that code was the one tried.
    QVERIFY(!rig.layer().paycard(QStringLiteral("1001"), yuan(60), yuan(20), 2));
    QCOMPARE(rig.layer().presentedPsc(), QStringLiteral("5A5A5A"));
}

QTEST_GUILESS_MAIN(TestKeyFile)
#include "tst_keyfile.moc"
