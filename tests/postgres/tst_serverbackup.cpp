// 数据维护 on a desk whose database is on a PostgreSQL server: the backup is pg_dump's custom
// format, checked with pg_restore --list, named and written as the file backup is (the dated
// name, never over an existing file, nothing left behind on failure), and it restores with
// pg_restore into a new database holding the shop as it was. Restoring stays with the server's
// administrator; the window says how.

#include "ShopInvariants.h"
#include "TestEnvironment.h"

#include "DataMaintenance.h"
#include "Tfmxt_data.h"
#include "db/Database.h"
#include "db/PostgresArchive.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

using namespace kirn;
using kirn::admin::DataMaintenance;
using kirn::admin::Tfmxt_data;
using kirn::test::TestEnvironment;

namespace {

bool ownerOnly(const QString &file)
{
    struct stat info;
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 && (info.st_mode & 07777) == 0600;
}

// Every file in the folder, hidden ones too.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A client program of PostgreSQL run against the test server.
QProcess *client(QObject *parent, const db::ConnectionSettings &s)
{
    auto *process = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGHOST", s.host);
    env.insert("PGPORT", QString::number(s.port));
    env.insert("PGUSER", s.user);
    env.insert("PGPASSWORD", s.password);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    return process;
}

QString run(QProcess *process, const QString &program, const QStringList &arguments, bool *ok)
{
    process->start(program, arguments);
    *ok = process->waitForFinished(120000) && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    return QString::fromUtf8(process->readAll());
}

// Writes an executable shell script.
bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + text) > 0
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A shop with a few records of every kind a backup must carry.
bool fillShop(TestEnvironment &env)
{
    return env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Cent) VALUES ('01', '银卡', 90, 50)")
        && env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberRemainSuM, MemberUseState)"
                    " VALUES ('100001', '王丽', '100001', 320.5, 1)")
        && env.exec("INSERT INTO Consume (ConsumeID, ConsumeName, ConsumeDate, ConsumeMoney, ConsumePayBoolean)"
                    " VALUES ('ZD00000001', '散客', '2026-12-12', 38, 1)")
        && env.exec("INSERT INTO logrecord (logtype, logmemo) VALUES ('测试', ?)", {QString(4000, QChar(0x4E2D))});
}

} // namespace

class TestServerBackup : public QObject
{
    Q_OBJECT

    QByteArray m_path;

private slots:
    void initTestCase()
    {
        if (TestEnvironment::engine() != db::Engine::Postgres)
            QSKIP("runs on the PostgreSQL test server only (ctest entry tst_serverbackup_pgsql)");
        KIRN_REQUIRE_ENGINE();
        if (QStandardPaths::findExecutable("pg_dump").isEmpty() || QStandardPaths::findExecutable("pg_restore").isEmpty())
            QSKIP("pg_dump and pg_restore not found (Debian package postgresql-client)");
        m_path = qgetenv("PATH");
    }

    void cleanup() { qputenv("PATH", m_path); }

    // The backup is a custom-format dump that pg_restore lists and restores into a new database
    // holding the shop record for record; the progress runs from nothing to the whole.
    void backupRestoresIntoANewDatabase()
    {
        TestEnvironment env;
        QVERIFY(fillShop(env));
        QTemporaryDir folder;
        QList<std::pair<qint64, qint64>> steps;
        QString file, error;
        QVERIFY2(DataMaintenance(env.context())
                     .backup(folder.path(), [&](qint64 done, qint64 total) { steps.append({done, total}); }, &file, &error),
                 qPrintable(error));
        QCOMPARE(file, folder.path() + "/2026-12-12.bak");
        QCOMPARE(filesIn(folder.path()), QStringList{"2026-12-12.bak"});
        QVERIFY(ownerOnly(file));

        QVERIFY(steps.size() >= 3);
        const qint64 total = steps.first().second;
        QCOMPARE(steps.first().first, qint64(0));
        QCOMPARE(steps.last(), std::make_pair(total, total));
        for (int i = 1; i < steps.size(); ++i) {
            QCOMPARE(steps[i].second, total);
            QVERIFY(steps[i].first >= steps[i - 1].first);
        }

        QProcess *list = client(this, env.connectionSettings());
        bool ok = false;
        const QString listing = run(list, QStandardPaths::findExecutable("pg_restore"), {"--list", file}, &ok);
        QVERIFY2(ok, qPrintable(listing));
        QVERIFY(listing.contains("Format: CUSTOM"));
        QVERIFY(listing.contains(" TABLE DATA public member "));

        const QString restored = TestEnvironment::createServerDatabase();
        QProcess *restore = client(this, env.connectionSettings());
        const QString output = run(restore, QStandardPaths::findExecutable("pg_restore"),
                                   {"--no-owner", "--exit-on-error", "--dbname=" + restored, file}, &ok);
        QVERIFY2(ok, qPrintable(output));
        QVERIFY2(db::open(TestEnvironment::serverSettings(restored), "restored", &error), qPrintable(error));
        {
            const QString shop = test::invariants::footprint(env.db());
            const QString copy = test::invariants::footprint(QSqlDatabase::database("restored"));
            QVERIFY2(copy == shop, qPrintable(test::invariants::footprintDifference(shop, copy)));
            QVERIFY(shop.contains("320.5"));
        }
        db::close("restored");
        TestEnvironment::dropServerDatabase(restored);
    }

    // The window on a server desk: the dated name, a second backup of the day under the time,
    // and in place of the restore box the administrator's way to restore.
    void windowBacksUpAndSaysHowToRestore()
    {
        TestEnvironment env;
        Tfmxt_data window(env.context());
        QTemporaryDir folder;
        window.findChild<QLineEdit *>("backupdir")->setText(folder.path());
        QTest::mouseClick(window.findChild<QPushButton *>("SpeedButton1"), Qt::LeftButton);
        const QString file = folder.filePath("2026-12-12.bak");
        QCOMPARE(env.prompter.texts(), QStringList{"数据库备份成功\n备份文件：" + file});

        env.prompter.clear();
        QTest::mouseClick(window.findChild<QPushButton *>("SpeedButton1"), Qt::LeftButton);
        const QString timed = folder.filePath("2026-12-12-1000.bak");
        QCOMPARE(env.prompter.texts(), (QStringList{"今天的备份文件 " + file + " 已经存在。\n是否另存为 " + timed + "？",
                                                    "数据库备份成功\n备份文件：" + timed}));
        QCOMPARE(filesIn(folder.path()), (QStringList{"2026-12-12-1000.bak", "2026-12-12.bak"}));

        for (const char *control : {"storefilename", "storefilenamebrowse", "SpeedButton2"})
            QVERIFY2(!window.findChild<QWidget *>(control)->isEnabled(), control);
        const auto *howTo = window.findChild<QLabel *>("restorehowto");
        QVERIFY(howTo);
        const QString database = env.connectionSettings().database;
        QCOMPARE(howTo->text(),
                 QStringLiteral("服务器上的数据库由服务器的管理员恢复，收银机上不能恢复：\n"
                                "1. 在服务器上用 pg_restore 把备份文件恢复到一个新的数据库，例如：\n"
                                "   sudo -u postgres createdb -O %1 %2_restored\n"
                                "   sudo -u postgres pg_restore --no-owner --role=%1 -d %2_restored 备份文件.bak\n"
                                "2. 把每台收银机 kirn.ini 中 [DATABASE] 的 SRC 改为 %2_restored，再重新启动程序。")
                     .arg(env.connectionSettings().user, database));

        // Nothing restores on the desk, whichever way it is asked.
        DataMaintenance maintenance(env.context());
        QString error, safetyCopy;
        QVERIFY(!maintenance.restore(file, &error));
        QCOMPARE(error, howTo->text());
        QVERIFY(!maintenance.takeRestoredIntoUse({}, &safetyCopy, &error));
        QCOMPARE(error, howTo->text());
        QVERIFY(safetyCopy.isEmpty());
        QVERIFY(!QFile::exists(maintenance.restoreTarget()));
    }

    // A dump that fails, or that its check does not take, leaves nothing in the folder, and the
    // operator is given the cause.
    void failedBackupLeavesNothing_data()
    {
        QTest::addColumn<QByteArray>("pgDump"); // the script standing in for pg_dump; empty: none at all
        QTest::addColumn<QString>("cause");
        QTest::newRow("pg_dump fails half way")
            << QByteArray("for a; do case \"$a\" in --file=*) f=\"${a#--file=}\";; esac; done\n"
                          "printf 'PGDMP half' > \"$f\"\n"
                          "echo 'pg_dump: error: query failed: server closed the connection unexpectedly' >&2\nexit 1\n")
            << "pg_dump 没有完成备份（pg_dump: error: query failed: server closed the connection unexpectedly）";
        QTest::newRow("a dump that is no archive")
            << QByteArray("for a; do case \"$a\" in --file=*) f=\"${a#--file=}\";; esac; done\n"
                          "printf 'not a dump' > \"$f\"\nexit 0\n")
            << "备份的副本没有通过检查：pg_restore --list 读不了它";
        QTest::newRow("a dump of another database")
            << QByteArray("exec \"$REAL_PG_DUMP\" \"$@\" --dbname=postgres\n")
            << "备份的副本没有通过检查：它不是数据库 %1 的备份";
        QTest::newRow("client programs not installed") << QByteArray() << db::PostgresArchive::missingTools();
    }
    void failedBackupLeavesNothing()
    {
        QFETCH(QByteArray, pgDump);
        QFETCH(QString, cause);
        TestEnvironment env;
        QTemporaryDir programs;
        QTemporaryDir folder;
        qputenv("REAL_PG_DUMP", QStandardPaths::findExecutable("pg_dump").toUtf8());
        if (pgDump.isEmpty()) {
            qputenv("PATH", programs.path().toUtf8());
        } else {
            QVERIFY(writeScript(programs.filePath("pg_dump"), pgDump));
            qputenv("PATH", programs.path().toUtf8() + ':' + m_path);
        }
        QString file, error;
        QVERIFY(!DataMaintenance(env.context()).backup(folder.path(), {}, &file, &error));
        if (cause.contains("%1"))
            cause = cause.arg(env.connectionSettings().database);
        QVERIFY2(error.startsWith(cause), qPrintable(error));
        QCOMPARE(filesIn(folder.path()), QStringList());
    }
};

QTEST_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
