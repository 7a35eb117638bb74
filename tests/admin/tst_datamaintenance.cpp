/*
 * Checks DataMaintenance's backup, restore and clearing against a TestEnvironment database. A
 * backup is a dated file that is checked after copying, and restore copies a backup only after
 * verifying it is this program's database. takeRestoredIntoUse then swaps the restored copy in and
 * keeps a safety copy of what it replaced. The helpers write bills the way the front desk does,
 * grow the file, read back files and check modes, while the static members make a backup or turn a
 * file back into schema version one. Many tests prove that a refusal leaves every file and the
 * live database as they were.
 */
#include "DatabaseFile.h"
#include "OlderViews.h"
#include "PlantedSchema.h"
#include "TestEnvironment.h"

#include "DataMaintenance.h"
#include "commission/CommissionBook.h"
#include "db/DemoData.h"
#include "db/Schema.h"
#include "db/SqliteArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>

using namespace kirn;
using kirn::admin::DataMaintenance;
using kirn::test::DatabaseFile;
using kirn::test::TestEnvironment;

namespace {

// Returns empty when the file cannot be opened, so a missing file and an empty one compare alike.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the open succeeds and every byte was written.
bool writeFile(const QString &file, const QByteArray &data)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Hidden files are listed too, so a leftover journal or dot file would show up; sorting by name
// keeps comparisons stable.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A paid bill with two service lines, written the way the front desk writes one: numbers drawn
// from the counters, header and lines in one transaction.
bool writeBill(TestEnvironment &env)
{
    QSqlDatabase db = env.db();
    // The bill number is drawn before the transaction opens, and each line number inside it.
    const QString bill = env.context().nextDocumentId(DocCounter::XFLSD);
    if (!db.transaction())
        return false;
    bool ok = env.exec("INSERT INTO Consume (ConsumeID, ConsumeName, ConsumeDate, ConsumeMoney, PayTypeName,"
                       " ConsumePayBoolean) VALUES (?, '散客', '2026-12-12', 80, '现金', 1)",
                       {bill});
    for (int i = 0; ok && i < 2; ++i)
        ok = env.exec("INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, ServerName, Servermoney)"
                      " VALUES (?, ?, '洗剪吹', 40)",
                      {env.context().nextDocumentId(DocCounter::FWXFD), bill});
    // The comma operator rolls back and still yields false, so a failed insert never leaves the
    // transaction open.
    return ok ? db.commit() : (db.rollback(), false);
}

// Log entries with long texts, so that the database spans many pages.
bool growLog(TestEnvironment &env, int entries, int length)
{
    // With the 40 entries of 600 characters used below, about 24 000 characters of memo spread the
    // database over many pages.
    const QString memo(length, QLatin1Char('x'));
    for (int i = 0; i < entries; ++i)
        if (!env.exec("INSERT INTO logrecord (logtype, logmemo) VALUES ('测试', ?)", {memo}))
            return false;
    return true;
}

int count(TestEnvironment &env, const char *table)
{
    return env.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
}

// Whether the file exists and only its owner may read and write it.
bool ownerOnly(const QString &file)
{
    struct stat info;
    // The 07777 mask keeps the setuid, setgid and sticky bits as well, so the mode must be exactly
    // 0600: owner read and write and nothing else.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 && (info.st_mode & 07777) == 0600;
}

// Sets the umask for the life of the object: files are owner-only whatever the umask.
class Umask
{
public:
    // umask returns the previous mask, which the destructor puts back so later tests run under the
    // usual one.
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

class TestDataMaintenance : public QObject
{
    Q_OBJECT

    // A backup of the test database as it is now, in its own folder.
    static QString backupNow(TestEnvironment &env, const QTemporaryDir &folder)
    {
        DataMaintenance maintenance(env.context());
        QString file, error;
        // On failure the warning carries the reason and the returned name is empty, which callers
        // check.
        if (!maintenance.backup(folder.path(), {}, &file, &error))
            qWarning("backup failed: %s", qPrintable(error));
        return file;
    }

    static bool makeVersionOne(const QString &file, bool withOldIndex)
    {
        DatabaseFile copy(file, false);
        QSqlDatabase db = copy.db();
        const QStringList statements =
            test::olderSchema(db, 1, withOldIndex ? test::OldPaidIndex::Made : test::OldPaidIndex::Left);
        // An empty statement list counts as failure, and the first failed statement stops the rest
        // through short-circuiting.
        bool ok = !statements.isEmpty();
        for (const QString &sql : statements)
            ok = ok && copy.exec(sql);
        return ok;
    }

private slots:
    void backupFileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder without separator") << "/srv/kirn" << "/srv/kirn/2026-12-12.bak";
        QTest::newRow("trailing slash names the same file") << "/srv/kirn/" << "/srv/kirn/2026-12-12.bak";
        // A backslash counts as a separator too, and the result always uses '/'.
        QTest::newRow("trailing backslash as in D:\\") << "/srv/kirn\\" << "/srv/kirn/2026-12-12.bak";
        QTest::newRow("drive text D:\\") << "D:\\" << "D:/2026-12-12.bak";
        QTest::newRow("doubled separators") << "/srv/kirn//" << "/srv/kirn/2026-12-12.bak";
        QTest::newRow("root folder") << "/" << "/2026-12-12.bak";
    }
    void backupFileName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // The expected name is the folder, then the date as yyyy-MM-dd with .bak, with trailing
        // separators reduced to one.
        QCOMPARE(DataMaintenance::backupFile(folder, QDate(2026, 12, 12)), expected);
    }

    void backupIsACheckedCopyOfTheOpenDatabase()
    {
        TestEnvironment env;
        QSqlDatabase db = env.db();
        QString error;
        QVERIFY(demo::insertDemoData(db, QDate(2026, 12, 12), &error));
        QTemporaryDir folder;
        DataMaintenance maintenance(env.context());
        QString file;
        // The folder as typed with a trailing separator gives the same dated file.
        QVERIFY2(maintenance.backup(folder.path() + "/", {}, &file, &error), qPrintable(error));
        QCOMPARE(file, folder.path() + "/2026-12-12.bak");
        QCOMPARE(entries(folder.path()), QStringList{"2026-12-12.bak"});

        DatabaseFile copy(file);
        QVERIFY(copy.isOpen());
        // The copy passes SQLite's integrity check, carries the current schema version in
        // user_version and holds the same rows as the live database.
        QCOMPARE(copy.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(copy.scalar("PRAGMA user_version").toInt(), schema::currentVersion());
        QCOMPARE(test::snapshot(copy.db()), test::snapshot(db));
        QVERIFY(count(env, "Consume") > 0);
        // The program still holds its database alone.
        DatabaseFile live(env.databaseFile());
        // A second connection to the live file cannot even count members, so the program's own
        // connection keeps the file to itself.
        QVERIFY(!live.scalar("SELECT count(*) FROM Member").isValid());
    }

    void backupWhileBillsAreWrittenIsConsistent()
    {
        TestEnvironment env;
        QVERIFY(growLog(env, 40, 600));
        QTemporaryDir folder;
        // A few pages per step, and a bill written between every two steps.
        DataMaintenance maintenance(env.context(), std::make_unique<db::SqliteArchive>(4));
        int steps = 0;
        bool written = true;
        // Called once per step; every call except the last, where done equals total, writes a
        // bill, so bills land while the copy is part way through.
        auto progress = [&](qint64 done, qint64 total) {
            ++steps;
            if (done < total)
                written = written && writeBill(env);
        };
        QString file, error;
        QVERIFY2(maintenance.backup(folder.path(), progress, &file, &error), qPrintable(error));
        QVERIFY(written);
        QVERIFY2(steps > 8, qPrintable(QString::number(steps)));
        // With steps calls and a bill on all but the last, the live database ends with steps − 1
        // bills; for example, 10 steps give 9.
        QCOMPARE(count(env, "Consume"), steps - 1);

        DatabaseFile copy(file);
        QCOMPARE(copy.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(test::snapshot(copy.db()), test::snapshot(env.db()));
        // No service line in the copy lacks its bill header.
        QCOMPARE(copy.scalar("SELECT count(*) FROM ServerConsume l WHERE NOT EXISTS"
                             " (SELECT 1 FROM Consume b WHERE b.ConsumeID = l.ConsumeID)").toInt(), 0);
        // The copied bill counter equals the number of bills, so the counter and the rows agree in
        // the copy.
        QCOMPARE(copy.scalar("SELECT XFLSD FROM DJBH").toInt(), count(env, "Consume"));
    }

    void secondBackupOfTheDayIsRefused()
    {
        TestEnvironment env;
        QVERIFY(writeBill(env));
        QTemporaryDir folder;
        const QString first = backupNow(env, folder);
        QVERIFY(!first.isEmpty());
        const QByteArray firstBytes = contents(first);
        QVERIFY(writeBill(env));

        DataMaintenance maintenance(env.context());
        QString file, error;
        // The same day and folder, typed with a backslash, names the same file. The call fails,
        // reports that file with an error, and leaves the first backup byte for byte.
        QVERIFY(!maintenance.backup(folder.path() + "\\", {}, &file, &error));
        QCOMPARE(file, first);
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(first), firstBytes);
        QCOMPARE(entries(folder.path()), QStringList{"2026-12-12.bak"});
    }

    void failedBackupLeavesNoFile_data()
    {
        QTest::addColumn<QString>("folderInTemp");
        QTest::addColumn<bool>("absolute");
        QTest::newRow("missing folder") << "missing/deeper" << false;
        QTest::newRow("folder is a file") << "plain.txt" << false;
        QTest::newRow("read-only file system") << "/proc" << true;
    }
    void failedBackupLeavesNoFile()
    {
        QFETCH(QString, folderInTemp);
        QFETCH(bool, absolute);
        TestEnvironment env;
        QTemporaryDir temp;
        QVERIFY(writeFile(temp.filePath("plain.txt"), "text"));
        const QString folder = absolute ? folderInTemp : temp.filePath(folderInTemp);
        DataMaintenance maintenance(env.context());
        QString file, error;
        QVERIFY(!maintenance.backup(folder, {}, &file, &error));
        QVERIFY(!error.isEmpty());
        // Whatever name was reported, no file exists under it, and the temporary folder holds only
        // plain.txt.
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(entries(temp.path()), QStringList{"plain.txt"});
    }

    void restoreRefusesWhatIsNotOurDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        // Seven kinds; for "missing file" nothing is written, so the candidate path does not
        // exist.
        for (const char *kind : {"text file", "empty file", "truncated backup", "foreign SQLite database",
                                 "foreign database with a version", "newer schema", "missing file"})
            QTest::newRow(kind) << kind;
    }
    void restoreRefusesWhatIsNotOurDatabase()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        QVERIFY(!backup.isEmpty());
        const QString candidate = folder.filePath("candidate.bak");
        if (kind == "text file") {
            QVERIFY(writeFile(candidate, QStringLiteral("会员资料\n张三,13800000000\n").toUtf8()));
        } else if (kind == "empty file") {
            QVERIFY(writeFile(candidate, {}));
        } else if (kind == "truncated backup") {
            const QByteArray whole = contents(backup);
            // Half of a real backup keeps its opening bytes but loses the rest of its pages.
            QVERIFY(writeFile(candidate, whole.left(whole.size() / 2)));
        } else if (kind == "foreign SQLite database") {
            DatabaseFile foreign(candidate, false);
            QVERIFY(foreign.exec("CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT)"));
        } else if (kind == "foreign database with a version") {
            DatabaseFile foreign(candidate, false);
            QVERIFY(foreign.exec("CREATE TABLE Member (MemberID TEXT)"));
            // A Member table and a version number alone do not make a file pass.
            QVERIFY(foreign.exec("PRAGMA user_version = 1"));
        } else if (kind == "newer schema") {
            QVERIFY(QFile::copy(backup, candidate));
            DatabaseFile newer(candidate, false);
            // A version one above what this program knows is refused too.
            QVERIFY(newer.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::currentVersion() + 1)));
        }
        // An earlier restored copy stays as it was.
        DataMaintenance maintenance(env.context());
        QVERIFY(writeFile(maintenance.restoreTarget(), "earlier"));
        QString error;
        // Each kind fails with an error text set.
        QVERIFY(!maintenance.restore(candidate, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(maintenance.restoreTarget()), QByteArray("earlier"));
    }

    void restoreCopiesTheBackupToTheHomeFolder()
    {
        TestEnvironment env;
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        DataMaintenance maintenance(env.context());
        // The restore target is mbkirn.krn in the home folder, whichever backup is restored.
        QCOMPARE(maintenance.restoreTarget(), QDir(env.home()).filePath("mbkirn.krn"));
        QVERIFY(writeFile(maintenance.restoreTarget(), "earlier"));
        QString error;
        QVERIFY2(maintenance.restore(backup, &error), qPrintable(error));
        // A successful restore writes the backup's bytes over the earlier copy.
        QCOMPARE(contents(maintenance.restoreTarget()), contents(backup));
        // Restoring does not touch the database in use.
        QCOMPARE(count(env, "DJBH"), 1);
    }

    void restoredBackupTakenIntoUse()
    {
        TestEnvironment env;
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID) VALUES ('0001', '张三', '0001')"));
        QVERIFY(env.exec("UPDATE MyParameter SET SysShopName = '旧店'"));
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        const QStringList backedUp = test::snapshot(env.db());

        // After the backup the live database gains a second member, a new shop name and a bill,
        // and this later state is what the safety copy must hold.
        QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID) VALUES ('0002', '李四', '0002')"));
        QVERIFY(env.exec("UPDATE MyParameter SET SysShopName = '新店'"));
        QVERIFY(writeBill(env));
        const QStringList replaced = test::snapshot(env.db());

        DataMaintenance maintenance(env.context());
        QString safetyCopy, error;
        QVERIFY2(maintenance.restore(backup, &error), qPrintable(error));
        // restore only puts the copy in place; takeRestoredIntoUse swaps it in for the live
        // database and reports the safety copy's path.
        QVERIFY2(maintenance.takeRestoredIntoUse({}, &safetyCopy, &error), qPrintable(error));

        QVERIFY(env.db().isOpen());
        QCOMPARE(test::snapshot(env.db()), backedUp);
        // The reopened connection has foreign keys switched on again.
        QCOMPARE(env.scalar("PRAGMA foreign_keys").toInt(), 1);
        // The safety copy holds what was replaced.
        QCOMPARE(safetyCopy, QDir(env.home()).filePath("before-restore-2026-12-12-100000.bak"));
        {
            DatabaseFile safety(safetyCopy);
            QCOMPARE(test::snapshot(safety.db()), replaced);
        }
        // The new file is held as exclusively as the old one was.
        {
            DatabaseFile live(env.databaseFile());
            QVERIFY(!live.scalar("SELECT count(*) FROM Member").isValid());
        }
        // Nothing is left beside the database but the restored copy and the safety copy.
        const QStringList left = entries(env.home()).filter(QRegularExpression("restoring|previous|journal"));
        QCOMPARE(left, QStringList());

        // A second restore within the same second keeps the first safety copy.
        QVERIFY2(maintenance.takeRestoredIntoUse({}, &safetyCopy, &error), qPrintable(error));
        // A name clash within the same second adds -2 instead of overwriting the first safety
        // copy.
        QCOMPARE(safetyCopy, QDir(env.home()).filePath("before-restore-2026-12-12-100000-2.bak"));
        DatabaseFile first(QDir(env.home()).filePath("before-restore-2026-12-12-100000.bak"));
        QCOMPARE(test::snapshot(first.db()), replaced);
    }

    void olderBackupIsUpgradedWhenTakenIntoUse()
    {
        TestEnvironment env;
        QVERIFY(writeBill(env));
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        // Turns the backup back into version one, with the old index still present.
        QVERIFY(makeVersionOne(backup, true));

        DataMaintenance maintenance(env.context());
        QString safetyCopy, error;
        QVERIFY2(maintenance.restore(backup, &error), qPrintable(error));
        QVERIFY2(maintenance.takeRestoredIntoUse({}, &safetyCopy, &error), qPrintable(error));
        // Taking it into use upgrades it to the current version, creates ix_consume_unpaid and
        // keeps the one bill.
        QCOMPARE(env.scalar("PRAGMA user_version").toInt(), schema::currentVersion());
        QCOMPARE(env.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'ix_consume_unpaid'").toInt(), 1);
        QCOMPARE(count(env, "Consume"), 1);
    }

    // A restored copy that does not pass when it is to be taken into use (changed after the restore
    // checked it): the database in use stays in use, unchanged and writable.
    void refusedRestoredCopyKeepsTheDatabaseInUse()
    {
        TestEnvironment env;
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        DataMaintenance maintenance(env.context());
        QString safetyCopy, error;
        QVERIFY2(maintenance.restore(backup, &error), qPrintable(error));
        // Version one without the index that the upgrade drops.
        QVERIFY(makeVersionOne(maintenance.restoreTarget(), false));
        QVERIFY(writeBill(env));
        const QStringList current = test::snapshot(env.db());

        // The check runs again at the swap, so the altered copy is refused with the name of the
        // index it lacks.
        QVERIFY(!maintenance.takeRestoredIntoUse({}, &safetyCopy, &error));
        QCOMPARE(error, QStringLiteral("数据库中缺少索引“ix_consume_paid”"));
        QVERIFY(env.db().isOpen());
        QCOMPARE(test::snapshot(env.db()), current);
        // The live connection still accepts writes after the refusal.
        QVERIFY(writeBill(env));
        QCOMPARE(entries(env.home()).filter(QRegularExpression("restoring|previous")), QStringList());
        // The safety copy is made and kept even though the swap was refused.
        QVERIFY(QFileInfo::exists(safetyCopy));
    }

    // A copy of the shop with something planted or changed in its schema is refused before it is
    // copied, with the first difference, and the shop stays as it was; taken into use by hand (the
    // file put in place of the restored copy) it is refused again.
    void restoreRefusesAPlantedDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("difference");
        // One row per change from plantedChanges, each with the first difference the check should
        // report.
        for (const test::PlantedChange &change : test::plantedChanges())
            QTest::newRow(change.name) << QString::fromUtf8(change.name) << QString::fromUtf8(change.difference);
    }
    void restoreRefusesAPlantedDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, difference);
        TestEnvironment env;
        QString error;
        {
            QSqlDatabase db = env.db();
            QVERIFY(demo::insertDemoData(db, QDate(2026, 12, 12), &error));
        }
        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        QVERIFY(!backup.isEmpty());
        QVERIFY(test::plantChange(backup, kind));
        {
            DatabaseFile planted(backup);
            // The planted file is still a sound SQLite file, so only the schema comparison can
            // catch it.
            QCOMPARE(planted.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        }
        const QStringList shop = test::snapshot(env.db());

        DataMaintenance maintenance(env.context());
        QVERIFY(writeFile(maintenance.restoreTarget(), "earlier"));
        db::Refusal refusal = db::Refusal::None;
        QVERIFY(!maintenance.restore(backup, &error, &refusal));
        // The refusal kind says the file is not this program's database, and the error is exactly
        // the expected difference.
        QCOMPARE(int(refusal), int(db::Refusal::NotOurs));
        QCOMPARE(error, difference);
        QCOMPARE(contents(maintenance.restoreTarget()), QByteArray("earlier"));
        QCOMPARE(test::snapshot(env.db()), shop);

        QVERIFY(QFile::remove(maintenance.restoreTarget()));
        // Putting the planted file in place by hand skips restore's check, so takeRestoredIntoUse
        // must catch it on its own.
        QVERIFY(QFile::copy(backup, maintenance.restoreTarget()));
        QString safetyCopy;
        QVERIFY(!maintenance.takeRestoredIntoUse({}, &safetyCopy, &error));
        QCOMPARE(error, difference);
        QVERIFY(env.db().isOpen());
        QCOMPARE(test::snapshot(env.db()), shop);
        QCOMPARE(entries(env.home()).filter(QRegularExpression("restoring|previous")), QStringList());
        // The shop opens as before at the next start.
        const QString live = env.databaseFile();
        // Closing and reopening the live file, as at a fresh start, gives the same data.
        db::close(env.context().connectionName());
        db::OpenError failure;
        QVERIFY(db::open(live, env.context().connectionName(), &failure));
        QCOMPARE(test::snapshot(env.db()), shop);
    }

    // Something planted in the database in use is found by the check every backup runs on its copy.
    void backupRefusesAPlantedDatabase()
    {
        TestEnvironment env;
        QVERIFY(writeBill(env));
        // The trigger adds 1000 to RewardMoney on every new Card_AddReduce row; it is not part of
        // this program's schema, so the check on the copy refuses it.
        QVERIFY(env.exec("CREATE TRIGGER reward AFTER INSERT ON Card_AddReduce BEGIN"
                         " UPDATE Card_AddReduce SET RewardMoney = RewardMoney + 1000"
                         " WHERE Card_AddReduceID = NEW.Card_AddReduceID; END"));
        QTemporaryDir folder;
        DataMaintenance maintenance(env.context());
        QString file, error;
        QVERIFY(!maintenance.backup(folder.path(), {}, &file, &error));
        QCOMPARE(error, QStringLiteral("备份的副本没有通过检查：数据库中有本系统没有的触发器“reward”（表“Card_AddReduce”）"));
        // The refused copy is not left in the folder.
        QCOMPARE(entries(folder.path()), QStringList());
    }

    // Whatever the umask, every file these operations write into the home folder (and the backup
    // they write elsewhere) is readable and writable by its owner alone: the database and its
    // journal, the restored copy, the safety copy and the backup; after clearing and after an older
    // database, readable by everyone, is upgraded on opening.
    void filesAreTheOwnersAlone()
    {
        KIRN_SQLITE_ONLY();
        // Under umask 0 new files could default to readable and writable by everyone, so
        // owner-only modes must come from the code under test.
        Umask anyMask(0);
        TestEnvironment env;
        QVERIFY(writeBill(env));
        const QString live = env.databaseFile();
        // SQLite's rollback journal sits beside the database with -journal appended, and it must
        // be owner-only too.
        const QString journal = live + "-journal";
        QVERIFY(ownerOnly(live));
        QVERIFY(ownerOnly(journal));

        QTemporaryDir folder;
        const QString backup = backupNow(env, folder);
        QVERIFY(ownerOnly(backup));

        DataMaintenance maintenance(env.context());
        QString safetyCopy, error;
        QVERIFY2(maintenance.restore(backup, &error), qPrintable(error));
        QVERIFY(ownerOnly(maintenance.restoreTarget()));
        QVERIFY2(maintenance.takeRestoredIntoUse({}, &safetyCopy, &error), qPrintable(error));
        QVERIFY(writeBill(env));
        for (const QString &file : {live, journal, maintenance.restoreTarget(), safetyCopy})
            QVERIFY2(ownerOnly(file), qPrintable(file));

        // Clearing rewrites the live database and must not loosen its mode.
        QVERIFY2(maintenance.clearBusinessData(&error), qPrintable(error));
        QVERIFY(ownerOnly(live));
        QVERIFY(ownerOnly(journal));

        // An older database from a copy made readable by everyone: opened, upgraded and private.
        QVERIFY(makeVersionOne(backup, true));
        db::close(env.context().connectionName());
        QVERIFY(QFile::remove(live));
        // The journal may not exist, so its removal is not checked.
        QFile::remove(journal);
        QVERIFY(QFile::copy(backup, live));
        // Qt flags 0x4000, 0x2000, 0x0400, 0x0200, 0x0040 and 0x0004: owner and user read and
        // write, plus group and others read, so the file starts out world-readable.
        QVERIFY(QFile::setPermissions(live, QFileDevice::Permissions(0x6644)));
        QVERIFY(!ownerOnly(live));
        db::OpenError failure;
        QVERIFY2(db::open(live, env.context().connectionName(), &failure), qPrintable(failure.reason()));
        QCOMPARE(env.scalar("PRAGMA user_version").toInt(), schema::currentVersion());
        QVERIFY(writeBill(env));
        // Opening and upgrading narrows both the database and its journal back to owner-only.
        QVERIFY(ownerOnly(live));
        QVERIFY(ownerOnly(journal));
    }

    void clearingKeepsTheBaseOfTheProgram()
    {
        TestEnvironment env;
        QSqlDatabase db = env.db();
        QString error;
        // With CommissionBook::recordBill passed in, the demo data fills every cleared table,
        // LineCommission included, as the loop below checks.
        QVERIFY(demo::insertDemoData(db, QDate(2026, 12, 12), &error, &staff::CommissionBook::recordBill));
        const char *const cleared[] = {"Consume", "ServerConsume", "ServerClass", "Server", "Card_AddReduce",
                                       "CardSailer", "ICcard", "ICcardType", "logrecord", "Member", "MemberGarden",
                                       "LineCommission", "Goods", "GoodsType", "GoodsMove"};
        for (const char *table : cleared)
            QVERIFY2(count(env, table) > 0, table);
        // Snapshot lines of the kept tables, each starting with a table name and a colon, must be
        // identical after clearing.
        const QStringList kept = test::snapshot(db).filter(
            QRegularExpression("^(Operator|PowerGroup|MyParameter|PayType|Employee|EmployeeLevel|CommissionRule): "));
        QVERIFY(!kept.isEmpty());
        const int fw = env.scalar("SELECT FWXFD FROM DJBH").toInt();
        const int sk = env.scalar("SELECT KXSDH FROM DJBH").toInt();
        const int cz = env.scalar("SELECT CZDBH FROM DJBH").toInt();
        // All three counters must have moved, so that carrying on from them can be told apart from
        // a restart.
        QVERIFY(fw > 0 && sk > 0 && cz > 0);

        DataMaintenance maintenance(env.context());
        QVERIFY2(maintenance.clearBusinessData(&error), qPrintable(error));
        for (const char *table : cleared)
            QVERIFY2(count(env, table) == 0, table);
        QCOMPARE(test::snapshot(db).filter(
                     QRegularExpression("^(Operator|PowerGroup|MyParameter|PayType|Employee|EmployeeLevel|CommissionRule): ")),
                 kept);
        QCOMPARE(count(env, "DJBH"), 1);
        // The bill counter restarts at ZD00000001 while the other three carry on; with fw at 12,
        // for example, the next service line is FW00000013.
        QCOMPARE(env.context().nextDocumentId(DocCounter::XFLSD), QStringLiteral("ZD00000001"));
        QCOMPARE(env.context().nextDocumentId(DocCounter::FWXFD), QStringLiteral("FW%1").arg(fw + 1, 8, 10, QLatin1Char('0')));
        QCOMPARE(env.context().nextDocumentId(DocCounter::KXSDH), QStringLiteral("SK%1").arg(sk + 1, 8, 10, QLatin1Char('0')));
        QCOMPARE(env.context().nextDocumentId(DocCounter::CZDBH), QStringLiteral("CZ%1").arg(cz + 1, 8, 10, QLatin1Char('0')));
    }

    void clearingThatFailsPartWayDeletesNothing_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("table");
        // A refused write late in the deletions, in the last table, or in the counter update after
        // every deletion shows that the clearing runs as one transaction.
        QTest::newRow("members, near the end")
            << "DELETE" << "Member";
        QTest::newRow("member levels, the last table")
            << "DELETE" << "MemberGarden";
        QTest::newRow("bill counter, after every deletion")
            << "UPDATE" << "DJBH";
    }
    void clearingThatFailsPartWayDeletesNothing()
    {
        QFETCH(QString, event);
        QFETCH(QString, table);
        TestEnvironment env;
        QSqlDatabase db = env.db();
        QString error;
        QVERIFY(demo::insertDemoData(db, QDate(2026, 12, 12), &error));
        // From here on, writes of that event on that table fail with an error mentioning
        // "refused".
        QVERIFY(env.refuseWrites(event, table));
        const QStringList before = test::snapshot(db);

        DataMaintenance maintenance(env.context());
        QVERIFY(!maintenance.clearBusinessData(&error));
        QVERIFY(error.contains("refused"));
        // Nothing changed, so every deletion made before the refusal was rolled back.
        QCOMPARE(test::snapshot(db), before);
        // The connection is usable afterwards: no transaction was left open.
        QVERIFY(env.allowWrites());
        QVERIFY(writeBill(env));
    }
};

QTEST_MAIN(TestDataMaintenance)
#include "tst_datamaintenance.moc"
