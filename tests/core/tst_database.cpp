/*
 * Checks the database layer on whichever engine TestEnvironment runs: creating and opening a
 * database, naming why an open fails, and upgrading older schemas step by step. It also checks
 * what data the tables, views and helpers accept. Most tests use a fresh TestEnvironment database.
 * The SQLite-only ones build files in a QTemporaryDir and alter them through a separate connection
 * before db::open sees them. The helpers in the anonymous namespace make those alterations: raw
 * statements, a damaged page, older views, an older schema beside the current one, and a check run
 * as another user.
 */
#include "ExactMoney.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "OlderViews.h"
#include "commission/CommissionRuleRepository.h"
#include "permissions/Permissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <grp.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace kirn;
using kirn::test::TestEnvironment;

namespace {

// Runs statements on a database file through a connection of its own.
bool rawExec(const QString &file, const QStringList &statements)
{
    bool ok = true;
    {
        // Every raw helper uses the connection name "raw", so only one may exist at a time;
        // removeDatabase below frees the name again.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(file);
        ok = raw.open();
        QSqlQuery q(raw);
        for (const QString &sql : statements)
            ok = ok && q.exec(sql);
        raw.close();
    }
    // removeDatabase comes after the inner block, because QSqlDatabase and QSqlQuery objects still
    // alive on a connection make Qt warn that it is in use.
    QSqlDatabase::removeDatabase("raw");
    return ok;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites the head of a page in the middle of a table's b-tree, as a failing disk would.
// Puts placeholders in place of the views step 6 makes again and drops the view it adds, so that
// older shapes of the tables can be made under them (SQLite checks every view when a column is
// dropped); the upgrade makes them anew.
// Puts the views back as a database of schema `version` had them.
bool laterStepsUndone(QSqlQuery &q, int version)
{
    // Stops at the first statement that fails and reports false.
    for (const QString &sql : test::laterStepsUndone(version))
        if (!q.exec(sql))
            return false;
    return true;
}

bool viewsAsInVersion(QSqlQuery &q, int version)
{
    const QStringList statements = test::viewsOfVersion(version);
    for (const QString &sql : statements)
        if (!q.exec(sql))
            return false;
    // An empty statement list counts as failure, so a version with no recorded views makes the
    // caller's QVERIFY fail.
    return !statements.isEmpty();
}

bool corruptPageOf(const QString &file, const char *table)
{
    // The page stays 0 if the table cannot be found.
    int page = 0;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(file);
        QSqlQuery q(raw);
        if (raw.open() && q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(table)))
            && q.next())
            page = q.value(0).toInt();
        raw.close();
    }
    QSqlDatabase::removeDatabase("raw");
    QFile f(file);
    // Page 1 holds the file header and schema, and 0 means the lookup failed, so both are refused.
    // Pages are numbered from 1 and taken as 4096 bytes, so root page 5 starts at byte 16384.
    if (page <= 1 || !f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * 4096))
        return false;
    // Sixteen 0xAA bytes overwrite the start of the root page.
    return f.write(QByteArray(16, char(0xAA))) == 16;
}

// Runs the check as an unprivileged user when the test runs as root, since root may write
// anything and a permission test would prove nothing; otherwise in this process. "skip" when
// no unprivileged user can be taken on.
QString asUnprivilegedUser(const std::function<QString()> &check)
{
    // An unprivileged process is already bound by permission bits, so the check runs here without
    // forking.
    if (::geteuid() != 0)
        return check();
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("skip");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        constexpr uid_t Nobody = 65534;
        // The groups and the gid are dropped before the uid, because after setuid the process may
        // no longer change them. Exit status 3 marks a failed drop, which the parent turns into
        // "skip".
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(3);
        const QByteArray answer = check().toUtf8();
        // The child ends with _exit, so the forked copy of the test process runs no exit handlers
        // or destructors. Status 4 marks an answer that was not fully written.
        const bool sent = ::write(channel[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, int(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An abnormal end or status 3 means "skip". With status 4 the partial answer is returned, and
    // the caller's comparison then fails.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3)
        return QStringLiteral("skip");
    return QString::fromUtf8(answer);
}

// A database of an older version beside the test's own, built by the program's own steps: on
// SQLite a database in memory, on the server a schema of its own in the test's database (the
// connection works in it until this goes).
class OlderDatabase
{
public:
    OlderDatabase(TestEnvironment &env, int version)
    {
        // On the server, the test's own connection is shared, and only the search path is moved to
        // a schema of its own.
        if (TestEnvironment::engine() == db::Engine::Postgres) {
            m_db = env.db();
            QSqlQuery q(m_db);
            if (!q.exec("SHOW search_path") || !q.next())
                return;
            // The search path as the server shows it is kept, so the destructor can set it back.
            m_serverPath = q.value(0).toString();
            if (!q.exec("CREATE SCHEMA older_version") || !q.exec("SET search_path TO older_version"))
                return;
        } else {
            m_db = QSqlDatabase::addDatabase("QSQLITE", m_name);
            m_db.setDatabaseName(":memory:");
            if (!m_db.open() || !QSqlQuery(m_db).exec("PRAGMA foreign_keys = ON"))
                return;
        }
        // m_built stays false when any step above fails, since those steps return before this
        // line.
        m_built = schema::build(m_db, version, &m_error);
    }
    ~OlderDatabase()
    {
        // A saved path means the search path was moved, so it is restored and the shared
        // connection is left open.
        if (!m_serverPath.isEmpty()) {
            // The setting is given back as the server showed it (a list of names).
            QSqlQuery(m_db).exec(QStringLiteral("SET search_path TO %1").arg(m_serverPath));
            return;
        }
        // On the server, a failure before the path was saved leaves nothing to undo.
        if (TestEnvironment::engine() == db::Engine::Postgres)
            return;
        // The handle is cleared before removeDatabase, so the in-memory connection is no longer in
        // use when its name is freed.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool built() const { return m_built; }
    QString error() const { return m_error; }
    QSqlDatabase &db() { return m_db; }

private:
    // The fixed name allows only one OlderDatabase at a time on SQLite.
    const QString m_name = QStringLiteral("older-version");
    QSqlDatabase m_db;
    QString m_serverPath;
    QString m_error;
    bool m_built = false;
};

// The rows of a query, each as its values joined by "|" (NULL as nothing); empty when it fails.
QStringList rowsOf(QSqlDatabase &db, const QString &sql)
{
    QStringList rows;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("failed: ") + q.lastError().text()};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QString() : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KIRN_REQUIRE_ENGINE(); }

    void createsReferenceRows()
    {
        TestEnvironment env;
        QStringList payTypes;
        QSqlQuery names(env.db());
        QVERIFY(names.exec("SELECT PayTypeName FROM PayType ORDER BY PayTypeID"));
        while (names.next())
            payTypes << names.value(0).toString();
        // The three pay types are listed in id order.
        QCOMPARE(payTypes.join(','), QStringLiteral("现金,卡付,银联"));
        QCOMPARE(env.scalar("SELECT count(*) FROM MyParameter").toInt(), 1);
        QCOMPARE(env.scalar("SELECT count(*) FROM DJBH").toInt(), 1);
        // The one DJBH row starts with its six counters summing to 0.
        QCOMPARE(env.scalar("SELECT XFLSD + FWXFD + KXSDH + CZDBH + SPJHD + CPTHD FROM DJBH").toInt(), 0);
        QSqlDatabase db = env.db();
        // A new database is stamped with the current schema version.
        QCOMPARE(schema::storedVersion(db), schema::currentVersion());
    }

    void createRefusesExistingFile()
    {
        TestEnvironment env;
        QString error;
        QVERIFY(!db::create(env.connectionSettings(), &error));
        QVERIFY(!error.isEmpty());
        // The refused create neither rebuilt nor duplicated the reference rows.
        QCOMPARE(env.scalar("SELECT count(*) FROM PayType").toInt(), 3);
    }

    void requiredBooleansHaveDefaults()
    {
        TestEnvironment env;
        // Inserting only the key leaves the boolean columns at 0, not NULL.
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID) VALUES ('ZD00000001')"));
        QCOMPARE(env.scalar("SELECT ConsumePayBoolean FROM Consume").toInt(), 0);
        QCOMPARE(env.scalar("SELECT nourseup + doctorup FROM Consume").toInt(), 0);
        QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName) VALUES ('001', 'x')"));
        QCOMPARE(env.scalar("SELECT tejia FROM Server").toInt(), 0);
    }

    void openFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing file") << QByteArray() << false;
        QTest::newRow("not a database") << QByteArray(4096, 'x') << true;
        QTest::newRow("empty tables of another program") << QByteArray() << true;
    }
    void openFailures()
    {
        KIRN_SQLITE_ONLY();
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString file = dir.filePath("kirnhair.db");
        // Rows with content write the bytes raw; the row without content makes a real SQLite file
        // holding only an unrelated table.
        if (exists && !content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else if (exists) {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery(other).exec("CREATE TABLE foreign_table (a)");
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        }
        QString error;
        QVERIFY(!db::open(file, "probe", &error));
        QVERIFY(!error.isEmpty());
        // A failed open removes the connection it added, so the name "probe" is free again.
        QVERIFY(!QSqlDatabase::contains("probe"));
        if (!exists)
            QVERIFY(!QFile::exists(file));
    }

    void openFailuresNameTheirCause_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("reason");   // %1: the file
        QTest::newRow("missing") << "missing" << int(db::OpenFailure::Missing) << "数据库文件 %1 不存在";
        QTest::newRow("0 bytes") << "empty" << int(db::OpenFailure::Empty) << "数据库文件 %1 是空文件（0字节）";
        QTest::newRow("a folder") << "folder" << int(db::OpenFailure::NotAFile) << "%1 不是数据库文件";
        QTest::newRow("text") << "text" << int(db::OpenFailure::Damaged) << "数据库文件 %1 已损坏";
        QTest::newRow("damaged page") << "corrupt" << int(db::OpenFailure::Damaged) << "数据库文件 %1 已损坏";
        QTest::newRow("damaged index page") << "corrupt index" << int(db::OpenFailure::Damaged) << "数据库文件 %1 已损坏";
        QTest::newRow("another program's") << "foreign" << int(db::OpenFailure::Foreign) << "%1 不是本程序的数据库";
        QTest::newRow("newer") << "newer" << int(db::OpenFailure::Newer)
                               << "数据库文件 %1 是新版程序的数据库，请使用新版程序";
        QTest::newRow("view dropped") << "no view" << int(db::OpenFailure::Altered)
                                      << "数据库文件 %1 不是本系统的数据库，或者已经被修改：数据库中缺少视图“VW_getpower”";
        QTest::newRow("table under a view dropped")
            << "no table" << int(db::OpenFailure::Altered)
            << "数据库文件 %1 不是本系统的数据库，或者已经被修改：数据库中缺少表“PowerGroup”";
        QTest::newRow("trigger planted") << "trigger" << int(db::OpenFailure::Altered)
                                         << "数据库文件 %1 不是本系统的数据库，或者已经被修改："
                                            "数据库中有本系统没有的触发器“reward”（表“Card_AddReduce”）";
        QTest::newRow("held by another copy") << "in use" << int(db::OpenFailure::InUse)
                                              << "数据库 %1 正被另一个运行中的本程序使用";
    }
    void openFailuresNameTheirCause()
    {
        KIRN_SQLITE_ONLY();
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath("kirnhair.db");
        QString error;
        std::unique_ptr<TestEnvironment> running;
        QString path = file;
        if (kind == QLatin1String("empty")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir("kirnhair.db"));
        } else if (kind == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[DATABASE]\r\nSRC=KIRNhair\r\n");
        } else if (kind == QLatin1String("in use")) {
            // A second TestEnvironment keeps its own file open, and the probe opens that same
            // file.
            running = std::make_unique<TestEnvironment>();
            path = running->databaseFile();
        } else if (kind != QLatin1String("missing")) {
            // Every remaining kind starts from a freshly created database and then alters it
            // through rawExec.
            QVERIFY(db::create(file, &error));
            // Foreign keys are turned off for the table drop, so references to PowerGroup do not
            // block it.
            QVERIFY(rawExec(file, kind == QLatin1String("foreign") ? QStringList{"PRAGMA user_version = 0"}
                                : kind == QLatin1String("newer") ? QStringList{QStringLiteral("PRAGMA user_version = %1").arg(schema::currentVersion() + 1)}
                                : kind == QLatin1String("no view") ? QStringList{"DROP VIEW VW_getpower"}
                                : kind == QLatin1String("no table") ? QStringList{"PRAGMA foreign_keys = OFF", "DROP TABLE PowerGroup"}
                                : kind == QLatin1String("trigger") ? QStringList{"CREATE TRIGGER reward AFTER INSERT ON Card_AddReduce"
                                                                                 " BEGIN UPDATE Card_AddReduce SET RewardMoney = 1000; END"}
                                : QStringList{"INSERT INTO logrecord (logmemo) SELECT hex(randomblob(300)) FROM"
                                              " (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) SELECT i FROM n)"}));
            if (kind == QLatin1String("corrupt"))
                QVERIFY(corruptPageOf(file, "logrecord"));
            if (kind == QLatin1String("corrupt index"))
                QVERIFY(corruptPageOf(file, "ix_logrecord_date"));
        }
        // A size of -1 stands for a path that is not a regular file, here the missing and folder
        // kinds.
        const qint64 sizeBefore = QFileInfo(path).isFile() ? QFileInfo(path).size() : -1;

        db::OpenError cause;
        QVERIFY(!db::open(path, "probe", &cause));
        QCOMPARE(int(cause.failure), failure);
        QCOMPARE(cause.reason(), reason.arg(path));
        QVERIFY(!QSqlDatabase::contains("probe"));
        // Nothing was created or built in its place.
        QCOMPARE(QFileInfo(path).isFile() ? QFileInfo(path).size() : -1, sizeBefore);
        // The text form carries the reason and the driver's words.
        QVERIFY(!db::open(path, "probe", &error));
        // The string overload's text begins with the same reason that OpenError gives.
        QVERIFY(error.startsWith(cause.reason()));
    }

    void unwritableDatabaseIsRefused_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<int>("failure");
        QTest::newRow("read-only file") << true << int(db::OpenFailure::FileNotWritable);
        QTest::newRow("read-only folder") << false << int(db::OpenFailure::FolderNotWritable);
    }
    void unwritableDatabaseIsRefused()
    {
        QFETCH(bool, folderWritable);
        QFETCH(int, failure);
        QTemporaryDir dir;
        const QString file = dir.filePath("kirnhair.db");
        QString error;
        QVERIFY(db::create(file, &error));
        const QByteArray before = fileBytes(file);
        // The folder and file as an unprivileged user finds them.
        QVERIFY(QFile::setPermissions(dir.path(), folderWritable ? QFileDevice::Permissions(0x7777) : QFileDevice::Permissions(0x5555)));
        QVERIFY(QFile::setPermissions(file, folderWritable ? QFileDevice::Permissions(0x4444) : QFileDevice::Permissions(0x6666)));
        const QString outcome = asUnprivilegedUser([&] {
            db::OpenError cause;
            const bool opened = db::open(file, "unwritable", &cause);
            db::close("unwritable");
            return opened ? QStringLiteral("opened") : QString::number(int(cause.failure)) + u' ' + cause.reason();
        });
        // Write rights are given back to the owner, so QTemporaryDir can remove the folder and
        // file afterwards.
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7700));
        QFile::setPermissions(file, QFileDevice::Permissions(0x6600));
        if (outcome == QLatin1String("skip"))
            QSKIP("running as root and no unprivileged user (uid 65534) could be taken on");
        // The expected error has no driver text; only its reason is compared.
        db::OpenError expected{db::OpenFailure(failure), file, QString()};
        QCOMPARE(outcome, QString::number(failure) + u' ' + expected.reason());
        // The refused open left the file's bytes as they were.
        QCOMPARE(fileBytes(file), before);
    }

    void newDatabaseIsPrivate()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("kirnhair.db");
        QString error;
        QVERIFY(db::create(file, &error));
        // 0x0077 covers all group and other rights, so a new database file is open to its owner
        // alone.
        QCOMPARE(QFileInfo(file).permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
        QVERIFY(QFileInfo(file).permissions() & QFileDevice::WriteOwner);
    }

    void schemaObjectsAreKnown()
    {
        const QStringList names = schema::objectNames();
        for (const char *name : {"Member", "Consume", "DJBH", "logrecord", "VW_getpower", "vw_memberconall"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        // objectNames lists tables and views only, with no ix_ indexes.
        QVERIFY(names.filter(QStringLiteral("ix_")).isEmpty());
        TestEnvironment env;
        // On SQLite its internal sqlite_ tables are left out. information_schema.tables lists
        // views with tables, and kirn_schema, the server's version table, is left out.
        const QString objects = TestEnvironment::engine() == db::Engine::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view')"
                             " AND name NOT LIKE 'sqlite_%'")
            : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()"
                             " AND table_name <> 'kirn_schema'");
        QCOMPARE(env.scalar(objects).toInt(), names.size());
    }

    void olderDatabaseIsUpgradedOnOpen()
    {
        KIRN_SQLITE_ONLY();
        QTemporaryDir dir;
        const QString file = dir.filePath("kirnhair.db");
        QString error;
        QVERIFY(db::create(file, &error));
        {
            // Put the file back into the shape of the first version.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            // test::olderSchema gives the statements that turn the new file back into version 1.
            const QStringList olderSchema = test::olderSchema(raw, 1);
            QVERIFY(!olderSchema.isEmpty());
            for (const QString &sql : olderSchema)
                QVERIFY2(q.exec(sql), qPrintable(sql));
            // A bill is stored under the old shape to show that the upgrade keeps data.
            QVERIFY(q.exec("INSERT INTO Consume (ConsumeID) VALUES ('ZD00000001')"));
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
        // The open itself runs the upgrade.
        QVERIFY2(db::open(file, "upgraded", &error), qPrintable(error));
        {
            QSqlDatabase upgraded = QSqlDatabase::database("upgraded");
            QSqlQuery q(upgraded);
            QVERIFY(q.exec("PRAGMA user_version") && q.next());
            QCOMPARE(q.value(0).toInt(), schema::currentVersion());
            QVERIFY(q.exec("SELECT group_concat(name) FROM sqlite_master WHERE name LIKE 'ix_consume_%'") && q.next());
            QVERIFY(q.value(0).toString().contains("ix_consume_unpaid"));
            QVERIFY(!q.value(0).toString().contains("ix_consume_paid"));
            // The member index the members-last-seen report reads alone replaces the one on the
            // last visit.
            QVERIFY(q.exec("SELECT group_concat(name) FROM sqlite_master WHERE name LIKE 'ix_member_%'") && q.next());
            QVERIFY(q.value(0).toString().contains("ix_member_lastseen"));
            QVERIFY(!q.value(0).toString().contains("ix_member_lastertime"));
            QVERIFY(q.exec("SELECT count(*) FROM Consume") && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            // The administrator's password has its table, the parameter row its 磁卡通信口 column.
            QVERIFY(q.exec("SELECT count(*) FROM AdminAccount") && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            // The query only has to run, which proves the SysMemo1 column exists.
            QVERIFY(q.exec("SELECT SysMemo1 FROM MyParameter"));
            // Failed logins are counted in a table of their own.
            QVERIFY(q.exec("SELECT count(*) FROM LoginFailure") && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        db::close("upgraded");
    }

    // Bills of a database from before the member card column are tied to their member by the card
    // that paid them, or by a name only one member carries; walk-in bills and namesakes stay untied.
    void upgradeTiesMemberBillsToTheirCard()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("kirnhair.db");
        QString error;
        QVERIFY(db::create(file, &error));
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            const QStringList olderSchema = test::olderSchema(raw, 3);
            QVERIFY(!olderSchema.isEmpty());
            for (const QString &sql : olderSchema)
                QVERIFY2(q.exec(sql), qPrintable(sql));
            // Two members share a name and one name is unique, so a name alone ties a bill only to
            // the unique one.
            QVERIFY(q.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID) VALUES"
                           " ('0001', '王芳', '0001'), ('0002', '王芳', '0002'), ('0003', '李娜', '0003')"));
            QVERIFY(q.exec("INSERT INTO Consume (ConsumeID, ConsumeName, CardID, PayTypeName) VALUES"
                           " ('ZD00000001', '王芳', '0002', '卡付'), ('ZD00000002', '王芳', NULL, '现金'),"
                           " ('ZD00000003', '李娜', NULL, '银联'), ('ZD00000004', '散客', NULL, '现金')"));
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
        QVERIFY2(db::open(file, "upgraded", &error), qPrintable(error));
        {
            QSqlQuery q(QSqlDatabase::database("upgraded"));
            QVERIFY(q.exec("SELECT ConsumeID, MemberCardNo FROM Consume ORDER BY ConsumeID"));
            QStringList tied;
            while (q.next())
                tied << q.value(0).toString() + "=" + q.value(1).toString();
            // The first bill is tied through its card and the third through the unique name. The
            // second bill's name has two members and the fourth matches none, so both stay untied.
            QCOMPARE(tied, (QStringList{"ZD00000001=0002", "ZD00000002=", "ZD00000003=0003", "ZD00000004="}));
        }
        db::close("upgraded");
    }

    // The upgrade that brings the right "单据修改" gives it to every group holding 前台收银 and
    // writes the characters before it as they counted, on either engine.
    void upgradeGivesBillModificationToFrontDeskGroups_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("after");
        // The expected texts show the rule. Positions 1 and 2 keep a character they have, and
        // become 1 when missing. Positions 3 and 4 become 0 when missing. The new fifth character
        // repeats what position 2 allowed. For example, "0" becomes "0", "1", "0", "0", then "1":
        // "01001".
        QTest::newRow("cashier") << QVariant("110") << "11001";
        QTest::newRow("no front desk") << QVariant("101") << "10100";
        QTest::newRow("everything") << QVariant("1111") << "11111";
        QTest::newRow("front desk only") << QVariant("01") << "01001";
        QTest::newRow("one character") << QVariant("0") << "01001";
        QTest::newRow("empty") << QVariant("") << "11001";
        QTest::newRow("no text") << QVariant() << "11001";
        QTest::newRow("other characters") << QVariant("2x") << "2x001";
    }
    void upgradeGivesBillModificationToFrontDeskGroups()
    {
        QFETCH(QVariant, before);
        QFETCH(QString, after);
        TestEnvironment env;
        QSqlDatabase db = env.db();
        // The shop as it was before the step: its groups, its version.
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupCC) VALUES ('09', 'x', ?)",
                         {before.isNull() ? QVariant(QMetaType::fromType<QString>()) : before}));
        // The old rights are read from the same text the row holds, where NULL becomes an empty
        // text.
        const OperatorPermissions old = OperatorPermissions::fromTexts({{QString(), QString(), before.toString()}});
        constexpr int VersionBefore = 7;
        for (const QString &sql : test::laterStepsUndone(VersionBefore))
            QVERIFY2(env.exec(sql), qPrintable(sql));
        // SQLite keeps the version in user_version and the server in the kirn_schema row, so
        // ensure runs every step after 7.
        QVERIFY(env.exec(TestEnvironment::engine() == db::Engine::Sqlite
                             ? QStringLiteral("PRAGMA user_version = %1").arg(VersionBefore)
                             : QStringLiteral("UPDATE kirn_schema SET version = %1").arg(VersionBefore)));
        QString error;
        QVERIFY2(schema::ensure(db, &error), qPrintable(error));
        QCOMPARE(env.scalar("SELECT PowerGroupCC FROM PowerGroup WHERE PowerGroupID = '09'").toString(), after);
        // 会员管理 and 前台收银 count as they did, and 单据修改 goes with 前台收银.
        const OperatorPermissions now = OperatorPermissions::fromTexts({{QString(), QString(), after}});
        // Positions 1 and 2 allow what they allowed before the step.
        for (int position : {1, 2})
            QCOMPARE(now.allows(OperatorPermissions::Area::CC, position), old.allows(OperatorPermissions::Area::CC, position));
        // The new right is granted exactly where position 2 was allowed.
        QCOMPARE(now.allows(BillModificationRight), old.allows(OperatorPermissions::Area::CC, 2));
    }

    // Version 12 lets the commission rules name goods: every rule stays under its number, the
    // numbers go on after the highest ever given (commission rows may name a deleted rule), the
    // commission rows still find their rules, and the goods targets are taken.
    void upgradeToTwelveKeepsTheRulesAndTakesGoodsRules()
    {
        TestEnvironment env;
        OlderDatabase older(env, 11);
        QVERIFY2(older.built(), qPrintable(older.error()));
        QSqlDatabase &db = older.db();
        QSqlQuery q(db);
        // run binds its values in order through db::execBound on the one shared query, so
        // q.lastError() below tells why the last run failed.
        const auto run = [&](const QString &sql, const QVariantList &values = {}) { return db::execBound(q, sql, values); };
        QVERIFY(run("INSERT INTO CommissionRule (RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated, PayKind,"
                    " RuleMode, RuleValue) VALUES"
                    " ('all', NULL, '01', '主', NULL, NULL, 'percent', 10),"
                    " ('service', '0101', NULL, '主', 1, 'card', 'percent', 12.5),"
                    " ('type', '02', NULL, '助', 0, NULL, 'unit', 3),"
                    " ('topup', NULL, NULL, NULL, NULL, NULL, 'percent', 2)"));
        // The two commission rows name rules 3 and 4. Rule 4 is then deleted, so the second row
        // names a rule that no longer exists.
        QVERIFY(run("INSERT INTO LineCommission (ServerconsumeID, ConsumeID, EmployeeID, Role, Designated, PayKind,"
                    " Performance, Commission, CommissionDate, RuleID) VALUES"
                    " ('FW00000001', 'ZD00000001', 'A01', '助', 0, 'other', 60, 3, '2026-12-01', 3),"
                    " ('FW00000002', 'ZD00000002', 'A01', '主', 0, 'other', 50, 1, '2026-12-01', 4)"));
        QVERIFY(run("DELETE FROM CommissionRule WHERE RuleID = 4"));
        // The table of version 11 refuses a goods rule.
        QVERIFY(!run("INSERT INTO CommissionRule (RuleTarget, RuleMode, RuleValue) VALUES ('allgoods', 'percent', 5)"));
        const QString rules = QStringLiteral("SELECT RuleID, RuleTarget, TargetCode, EmployeeLevelID, RuleRole, Designated,"
                                             " PayKind, RuleMode, RuleValue FROM CommissionRule ORDER BY RuleID");
        const QStringList before = rowsOf(db, rules);
        // Three rules remain after the delete.
        QCOMPARE(before.size(), 3);

        QString error;
        QVERIFY2(schema::ensure(db, &error), qPrintable(error));
        QCOMPARE(schema::storedVersion(db), schema::currentVersion());
        // ensure leaves every remaining rule with the same number and values.
        QCOMPARE(rowsOf(db, rules), before);
        // Only the commission row on rule 3 still finds its rule.
        QCOMPARE(rowsOf(db, "SELECT k.ServerconsumeID, r.RuleTarget FROM LineCommission k"
                            " JOIN CommissionRule r ON r.RuleID = k.RuleID"),
                 QStringList{"FW00000001|type"});

        // The code of allgoods is bound as a typed NULL string.
        const std::pair<const char *, const char *> goodsRules[] = {{"goods", "G001"}, {"goodstype", "01"}, {"allgoods", nullptr}};
        for (const auto &[target, code] : goodsRules)
            QVERIFY2(run("INSERT INTO CommissionRule (RuleTarget, TargetCode, RuleMode, RuleValue) VALUES (?, ?, 'percent', 5)",
                         {QString::fromLatin1(target), code ? QVariant(QString::fromLatin1(code)) : QVariant(QMetaType::fromType<QString>())}),
                     qPrintable(q.lastError().text()));
        // Above 4, the deleted rule's number (the server's sequence may skip a number a refused
        // insert took).
        QCOMPARE(rowsOf(db, "SELECT RuleTarget FROM CommissionRule WHERE RuleID > 4 ORDER BY RuleID"),
                 (QStringList{"goods", "goodstype", "allgoods"}));
        // Only the goods targets listed above were added; another name is still refused.
        QVERIFY(!run("INSERT INTO CommissionRule (RuleTarget, RuleMode, RuleValue) VALUES ('goodsline', 'percent', 5)"));

        // The program reads the table as it now is.
        const std::optional<std::vector<staff::CommissionRule>> loaded = staff::CommissionRuleRepository::load(db, &error);
        QVERIFY2(loaded, qPrintable(error));
        // Of the six loaded rules, index 2 is rule 3 of target 'type', read as ServiceType;
        // indexes 3 to 5 are the three goods rules in insert order.
        QCOMPARE(loaded->size(), size_t(6));
        QCOMPARE(int((*loaded)[2].target), int(staff::RuleTarget::ServiceType));
        QCOMPARE((*loaded)[2].id, 3);
        QCOMPARE(int((*loaded)[3].target), int(staff::RuleTarget::Goods));
        QCOMPARE((*loaded)[3].code, QStringLiteral("G001"));
        QCOMPARE(int((*loaded)[4].target), int(staff::RuleTarget::GoodsType));
        QCOMPARE(int((*loaded)[5].target), int(staff::RuleTarget::EveryGoods));
    }

    // Version 6: every bill takes a shop number (older ones from their lines), the members sold a
    // card with a bonus get the bonus onto their balance of record (the sale's movement is now the
    // usable amount), and top-ups keep the debt they settled.
    void upgradeToSixFillsShopNumbersAndBonusBalances()
    {
        KIRN_SQLITE_ONLY();
        QTemporaryDir dir;
        const QString file = dir.filePath("kirnhair.db");
        QString error;
        QVERIFY(db::create(file, &error));
        {
            // The shape of version 5 as far as step 6 looks at it, with what a desk of version 5
            // left: a walk-in bill without a shop number, a card sold for 800 with 1000 usable
            // whose member got 800.
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            // Removing the later column and views, and dropping LoginFailure, brings the file back
            // to version 5 as far as step 6 looks.
            QVERIFY(q.exec("ALTER TABLE Card_AddReduce DROP COLUMN OweSettled"));
            QVERIFY(viewsAsInVersion(q, 5));
            QVERIFY(q.exec("DROP TABLE LoginFailure"));
            // Card 0001 sold for 800 with 1000 usable carries a 200 bonus; card 0002 has none.
            QVERIFY(q.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICcardPrice, ICcardSailPrice, ICUseMoney, ICAddstock)"
                           " VALUES ('0001', '01', 800, 800, 1000, 1), ('0002', '01', 300, 300, 300, 1)"));
            QVERIFY(q.exec("INSERT INTO CardSailer (SailCardID, CardID, Sailcarddate, paytype) VALUES"
                           " ('SK00000001', '0001', '2026-11-01', '现金'), ('SK00000002', '0002', '2026-11-01', '现金')"));
            // The 762.5 is 800 less the 37.5 bill. The upgrade adds the 200 bonus and gives 962.5,
            // while 0002 stays at 300.
            QVERIFY(q.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberRemainSuM) VALUES"
                           " ('0001', '王芳', '0001', 762.5), ('0002', '李娜', '0002', 300)"));
            // The first bill has its shop number. The second has NULL and a line with 03, and the
            // third has an empty text and no lines.
            QVERIFY(q.exec("INSERT INTO Consume (ConsumeID, CardID, MemberCardNo, ConsumeName, ConsumeDate, ConsumeMoney,"
                           " PayTypeName, ConsumePayBoolean, JMSID) VALUES"
                           " ('ZD00000001', '0001', '0001', '王芳', '2026-11-02', 37.5, '卡付', 1, '02'),"
                           " ('ZD00000002', NULL, NULL, '散客', '2026-11-02', 38, '现金', 1, NULL),"
                           " ('ZD00000003', NULL, NULL, '散客', '2026-11-02', 0, '现金', 0, '')"));
            QVERIFY(q.exec("INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, ServerconDATE, Servermoney, JMSID) VALUES"
                           " ('FW00000001', 'ZD00000001', '2026-11-02', 37.5, '02'),"
                           " ('FW00000002', 'ZD00000002', '2026-11-02', 38, '03')"));
            // A top-up of 0 gives the new OweSettled column a row to fill.
            QVERIFY(q.exec("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate, Card_AddReduceMoney)"
                           " VALUES ('CZ00000001', '0002', '2026-11-03', 0)"));
            QVERIFY(q.exec("UPDATE Member SET MemberRemainSuM = 300 WHERE MemberID = '0002'"));
            // The views and steps after 5 are undone and the version is set to 5, so the open runs
            // step 6 and the ones after it.
            QVERIFY(laterStepsUndone(q, 5));
            QVERIFY(q.exec("PRAGMA user_version = 5"));
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
        QVERIFY2(db::open(file, "upgraded", &error), qPrintable(error));
        {
            QSqlDatabase upgraded = QSqlDatabase::database("upgraded");
            QSqlQuery q(upgraded);
            QVERIFY(q.exec("SELECT group_concat(ConsumeID || '=' || IFNULL(JMSID, '-'), ',') FROM"
                           " (SELECT ConsumeID, JMSID FROM Consume ORDER BY ConsumeID)") && q.next());
            // A bill without lines has no shop number to take.
            QCOMPARE(q.value(0).toString(), QStringLiteral("ZD00000001=02,ZD00000002=03,ZD00000003="));
            QVERIFY(q.exec("SELECT group_concat(MemberID || '=' || MemberRemainSuM, ',') FROM"
                           " (SELECT MemberID, MemberRemainSuM FROM Member ORDER BY MemberID)") && q.next());
            // 300.0 is the stored real number as text.
            QCOMPARE(q.value(0).toString(), QStringLiteral("0001=962.5,0002=300.0"));
            QVERIFY(q.exec("SELECT OweSettled FROM Card_AddReduce") && q.next());
            KIRN_COMPARE_EXACT(q.value(0).toDouble(), 0.0);
            // Empty lists mean the invariant checks found no problem.
            QCOMPARE(test::invariants::balances(upgraded), QStringList());
            QCOMPARE(test::invariants::wholeCents(upgraded), QStringList());
            QString problem;
            QVERIFY2(schema::verify(upgraded, &problem), qPrintable(problem));
        }
        db::close("upgraded");
    }

    void newerDatabaseIsRefusedAndUpgradeIsIdempotent()
    {
        KIRN_SQLITE_ONLY();
        QTemporaryDir dir;
        const QString file = dir.filePath("kirnhair.db");
        QString error;
        QVERIFY(db::create(file, &error));
        // Opening a current database again changes nothing.
        QVERIFY(db::open(file, "again", &error));
        QCOMPARE(QSqlQuery("PRAGMA user_version", QSqlDatabase::database("again")).next(), true);
        db::close("again");
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
            raw.setDatabaseName(file);
            QVERIFY(raw.open());
            QVERIFY(QSqlQuery(raw).exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::currentVersion() + 1)));
            raw.close();
        }
        QSqlDatabase::removeDatabase("raw");
        QVERIFY(!db::open(file, "newer", &error));
        // The error's text contains the word "newer" as the test checks it.
        QVERIFY(error.contains("newer"));
    }

    void secondConnectionIsRefused()
    {
        KIRN_SQLITE_ONLY();
        TestEnvironment env;
        QString error;
        // The same file is refused while the TestEnvironment holds it.
        QVERIFY(!db::open(env.databaseFile(), "second", &error));
        QVERIFY(!error.isEmpty());
        // The first connection still works.
        QVERIFY(env.exec("INSERT INTO logrecord (logtype) VALUES ('x')"));
    }

    void keyViolationIsToldApart()
    {
        TestEnvironment env;
        QSqlQuery q(env.db());
        QVERIFY(q.exec("INSERT INTO PayType (PayTypeID, PayTypeName) VALUES ('09', 'a')"));
        QVERIFY(!q.exec("INSERT INTO PayType (PayTypeID, PayTypeName) VALUES ('09', 'b')"));
        // Only the duplicate primary key counts as a key violation. The unknown service type and
        // the missing table below do not.
        QVERIFY(db::isKeyViolation(q.lastError()));
        QVERIFY(!q.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID) VALUES ('1', 'x', 'nope')"));
        QVERIFY(!db::isKeyViolation(q.lastError()));
        QVERIFY(!q.exec("SELECT * FROM no_such_table"));
        QVERIFY(!db::isKeyViolation(q.lastError()));
    }

    void serviceTypeInUseCannotBeDeleted()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ServerClass VALUES ('01', '剪发')"));
        QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID) VALUES ('0101', '男剪', '01')"));
        // The delete is refused while a service still names the type; once the services are gone,
        // it goes through.
        QVERIFY(!env.exec("DELETE FROM ServerClass WHERE SerTypeID = '01'"));
        QVERIFY(env.exec("DELETE FROM Server"));
        QVERIFY(env.exec("DELETE FROM ServerClass WHERE SerTypeID = '01'"));
    }

    void quotesAndLongTextsAreStoredAsTyped()
    {
        TestEnvironment env;
        const QString name = QStringLiteral("O'Brien \"x\"; DROP TABLE Member; --") + QString(300, u'长');
        // Bound values keep the quotes, semicolons and the 300 further characters exactly as
        // given.
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName) VALUES (?, ?)", {"1", name}));
        QCOMPARE(env.scalar("SELECT MemberName FROM Member WHERE MemberID = ?", {"1"}).toString(), name);
    }

    // Where Qt takes raw SQL, a typed text is a literal: quotes stay inside it, and a NUL, which
    // would end the statement text inside the literal, makes a filter that matches nothing.
    void filterLiteralHoldsAnyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("matches");
        QTest::newRow("plain") << "100001" << 1;
        QTest::newRow("quotes") << "O'Brien\"; --" << 1;
        QTest::newRow("wildcards") << "%_%" << 1;
        // If the NUL ended the literal, the filter would read '10' and match member 2. The text
        // after the NUL would make the condition true for every row. The expected count is 0.
        QTest::newRow("NUL") << QString(QStringLiteral("10") + QChar(0) + QStringLiteral("' OR '1'='1")) << 0;
    }
    void filterLiteralHoldsAnyText()
    {
        QFETCH(QString, text);
        QFETCH(int, matches);
        TestEnvironment env;
        // With an expected count of 0, no member holds the text, and member 2's '10' is the only
        // candidate.
        if (matches)
            QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID) VALUES ('1', 'a', ?)", {text}));
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID) VALUES ('2', 'b', '10')"));
        QSqlQuery q(env.db());
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*) FROM Member WHERE MemberCardID = ") + db::filterLiteral(env.db(), text)),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), matches);
    }

    void booleanSpellings_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("true") << QVariant(true) << 1;
        QTest::newRow("'1'") << QVariant("1") << 1;
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("-1") << QVariant(-1) << 1;
        QTest::newRow("'true'") << QVariant("True") << 1;
        QTest::newRow("false") << QVariant(false) << 0;
        QTest::newRow("'0'") << QVariant("0") << 0;
        QTest::newRow("0") << QVariant(0) << 0;
        QTest::newRow("null") << QVariant() << 0;
    }
    void booleanSpellings()
    {
        QFETCH(QVariant, value);
        QFETCH(int, stored);
        // boolValue maps true, '1', 1, -1 and 'True' to 1, and false, '0', 0 and null to 0.
        QCOMPARE(db::boolValue(value), stored);
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberUseState) VALUES ('1', 'a', ?)",
                         {db::boolValue(value)}));
        // Every spelling of the comparison selects the same row.
        for (const char *where : {"MemberUseState = 1", "MemberUseState = '1'", "MemberUseState = ?"}) {
            const QString sql = QStringLiteral("SELECT count(*) FROM Member WHERE ") + QLatin1String(where);
            // The ? form binds true, which must select the same rows as the literal forms.
            const QVariantList args = QByteArray(where).contains('?') ? QVariantList{true} : QVariantList{};
            QCOMPARE(env.scalar(sql, args).toInt(), stored);
        }
    }

    void booleanOutsideZeroOneIsRefused()
    {
        TestEnvironment env;
        // Without boolValue, -1 and 'yes' are refused by the table itself.
        QVERIFY(!env.exec("INSERT INTO Consume (ConsumeID, ConsumePayBoolean) VALUES ('ZD1', -1)"));
        QVERIFY(!env.exec("INSERT INTO Consume (ConsumeID, ConsumePayBoolean) VALUES ('ZD1', 'yes')"));
    }

    void aggregatesOverNoRowsAreNull()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, PayTypeName, ConsumeCash, ConsumePayBoolean) VALUES ('ZD1', '卡付', 50, 1)"));
        // With a row present, the iif gives 0 for the card-paid bill and the sum is 0, not NULL.
        const QVariant cardOnly = env.scalar("SELECT sum(iif(PayTypeName = '现金', ConsumeCash, 0)) FROM Consume");
        KIRN_COMPARE_EXACT(cardOnly.toDouble(), 0.0);
        QVERIFY(!cardOnly.isNull());
        // Over no rows, sum gives NULL, so callers reading these sums see a null QVariant.
        QVERIFY(env.scalar("SELECT sum(iif(PayTypeName = '现金', ConsumeCash, 0)) FROM Consume WHERE 1 = 0").isNull());
        QVERIFY(env.scalar("SELECT sum(xfje) FROM vw_memberconall WHERE cardid = 'none'").isNull());
    }

    void birthdayMonthDayRange()
    {
        TestEnvironment env;
        const QStringList birthdays = {"1980-03-01", "1999-03-31", "2001-03-15", "1980-02-29", "1990-04-01", ""};
        for (int i = 0; i < birthdays.size(); ++i)
            QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberBrithday) VALUES (?, ?, ?)",
                             {QString::number(i), "m", birthdays[i]}));
        // substr from position 6 for 5 characters takes MM-DD from a YYYY-MM-DD date, so three of
        // the March dates fall in range. The February and April dates and the empty text do not.
        QCOMPARE(env.scalar("SELECT count(*) FROM Member WHERE substr(MemberBrithday, 6, 5) BETWEEN ? AND ?",
                            {"03-01", "03-31"}).toInt(), 3);
        // BETWEEN with its bounds reversed matches nothing and does not wrap around.
        QCOMPARE(env.scalar("SELECT count(*) FROM Member WHERE substr(MemberBrithday, 6, 5) BETWEEN ? AND ?",
                            {"03-31", "03-01"}).toInt(), 0);
    }

    // A shop's card accounts after a random run of sales, top-ups, card payments, reopened and
    // re-paid bills: for every card the movements of vw_memberconall add up to the balance the
    // business rules keep on the member row.
    void balanceInvariant()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Cent) VALUES ('01', '金卡', 80, 100)"));
        // A fixed seed repeats the same run every time.
        QRandomGenerator rng(20261212);
        QMap<QString, double> balance;
        QStringList paidBills, reopenedBills;
        int serial = 0;
        // One serial counts across all prefixes, padded to 8 digits, so the third id made,
        // whatever its prefix, ends in 00000003.
        auto id = [&](const char *prefix) { return QStringLiteral("%1%2").arg(prefix).arg(++serial, 8, 10, QChar('0')); };
        auto setBalance = [&](const QString &card) {
            QVERIFY(env.exec("UPDATE Member SET MemberRemainSuM = ? WHERE MemberCardID = ?", {balance[card], card}));
        };
        for (int step = 0; step < 400; ++step) {
            // With no cards yet, the first step is always a sale.
            const int action = balance.isEmpty() ? 0 : rng.bounded(5);
            const QStringList cards = balance.keys();
            const QString card = cards.isEmpty() ? QString() : cards[rng.bounded(cards.size())];
            // The day rises by one every 20 steps, giving days 1 to 20 over 400 steps.
            const QString date = QStringLiteral("2026-11-%1").arg(1 + step / 20, 2, 10, QChar('0'));
            if (action == 0) { // card sale with a bonus: the member's balance is the usable amount
                const QString c = QStringLiteral("C%1").arg(balance.size() + 1, 4, 10, QChar('0'));
                // Prices run from 100 to 1000, and each card's usable amount is 1.2 times its
                // price.
                const double price = 100 * (1 + rng.bounded(10));
                QVERIFY(env.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICcardPrice, ICcardSailPrice, ICUseMoney, ICAddstock, ISUSE) VALUES (?, '01', ?, ?, ?, 1, 1)",
                                 {c, price, price, price * 1.2}));
                QVERIFY(env.exec("INSERT INTO CardSailer (SailCardID, CardID, Sailcarddate, paytype) VALUES (?, ?, ?, '现金')",
                                 {id("SK"), c, date}));
                QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID) VALUES (?, ?, ?)", {c, c, c}));
                balance[c] = price * 1.2;
                setBalance(c);
            } else if (action == 1) { // top-up with reward
                // bounded(50, 500) excludes 500. The reward is 0, 10.5 or 21.
                const double money = rng.bounded(50, 500);
                const double reward = rng.bounded(0, 3) * 10.5;
                QVERIFY(env.exec("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Card_AddReduceDate, Card_AddReduceMoney, RewardMoney) VALUES (?, ?, ?, ?, ?)",
                                 {id("CZ"), card, date, money, reward}));
                balance[card] += money + reward;
                setBalance(card);
            } else if (action == 2) { // card payment
                const QString bill = id("ZD");
                // Adding 0.25 gives every payment a fraction.
                const double amount = rng.bounded(1, 200) + 0.25;
                QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, ConsumeDate, ConsumeMoney, PayTypeName, ConsumePayBoolean, CardID,"
                                 " MemberCardNo) VALUES (?, ?, ?, '卡付', 1, ?, ?)",
                                 {bill, date, amount, card, card}));
                QVERIFY(env.exec("INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, ServerName, Servermoney) VALUES (?, ?, '洗剪吹', ?)",
                                 {id("FW"), bill, amount}));
                balance[card] -= amount;
                setBalance(card);
                paidBills << bill;
            } else if (action == 3 && !paidBills.isEmpty()) { // reopen a card-paid bill
                const QString bill = paidBills.takeAt(rng.bounded(paidBills.size()));
                const QString c = env.scalar("SELECT CardID FROM Consume WHERE ConsumeID = ?", {bill}).toString();
                // The stored amount is refunded, so a bill re-paid with a changed amount still
                // balances.
                balance[c] += env.scalar("SELECT ConsumeMoney FROM Consume WHERE ConsumeID = ?", {bill}).toDouble();
                QVERIFY(env.exec("UPDATE Consume SET ConsumePayBoolean = 0 WHERE ConsumeID = ?", {bill}));
                setBalance(c);
                reopenedBills << bill;
            } else if (action == 4 && !reopenedBills.isEmpty()) { // pay a reopened bill again, maybe changed
                const QString bill = reopenedBills.takeAt(rng.bounded(reopenedBills.size()));
                const QString c = env.scalar("SELECT CardID FROM Consume WHERE ConsumeID = ?", {bill}).toString();
                const double amount = rng.bounded(1, 200);
                QVERIFY(env.exec("UPDATE Consume SET ConsumePayBoolean = 1, ConsumeMoney = ? WHERE ConsumeID = ?", {amount, bill}));
                balance[c] -= amount;
                setBalance(c);
                paidBills << bill;
            }
        }
        // The run must have made more than three cards for the check to cover several accounts.
        QVERIFY(balance.size() > 3);
        for (auto it = balance.cbegin(); it != balance.cend(); ++it) {
            const double viewSum = env.scalar("SELECT sum(xfje) FROM vw_memberconall WHERE cardid = ?", {it.key()}).toDouble();
            const double stored = env.scalar("SELECT MemberRemainSuM FROM Member WHERE MemberCardID = ?", {it.key()}).toDouble();
            // The sums are doubles, so a difference under 1e-6 counts as equal.
            QVERIFY2(qAbs(viewSum - stored) < 1e-6, qPrintable(it.key()));
        }
        // Consumption lines are those of the members' paid bills only.
        QCOMPARE(env.scalar("SELECT count(*) FROM vw_mb_con_brow").toInt(), int(paidBills.size()));
        QCOMPARE(env.scalar("SELECT count(*) FROM vw_yye_conall").toInt(), int(paidBills.size()));
    }

    void sameTableWhateverTheCase()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO member (memberid, membername) VALUES ('1', 'a')"));
        // Table and column names match in any case.
        QCOMPARE(env.scalar("SELECT count(*) FROM MEMBER").toInt(), 1);
        QCOMPARE(env.scalar("SELECT MEMBERNAME FROM Member").toString(), QStringLiteral("a"));
    }

    void permissionViewKeepsOperatorsWithoutGroup()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupAA) VALUES ('01', '收银', '0110')"));
        QVERIFY(env.exec("INSERT INTO Operator VALUES ('000001', 'anna', 'x', '01')"));
        QVERIFY(env.exec("INSERT INTO Operator VALUES ('000002', 'bert', 'x', '09')"));
        QCOMPARE(env.scalar("SELECT powergroupAA FROM VW_getpower WHERE OperatorLoginName = 'anna'").toString(), QStringLiteral("0110"));
        // The operator whose group 09 does not exist still has a row in the view, with a NULL
        // group.
        QVERIFY(env.scalar("SELECT PowerGroupID FROM VW_getpower WHERE OperatorLoginName = 'bert'").isNull());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
