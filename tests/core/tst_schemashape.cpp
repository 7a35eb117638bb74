/*
 * Tests the check that compares the schema inside a SQLite database file with the reference schema
 * the program builds for its current version. Most cases create a new shop database with
 * db::create, may alter it through a separate connection with raw SQL or a planted change, then
 * open it again and call schema::compareSqlite. Each expects Same or Different and the exact
 * first-difference text. Other cases test SQL text normalisation on its own, the upgrade from each
 * step version through schema::ensure, and the refusal of a version number that no build step
 * makes.
 */
#include "DatabaseFile.h"
#include "PlantedSchema.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/SchemaShape.h"
#include "db/SqliteHandle.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace kirn;
using kirn::test::DatabaseFile;

namespace {

// A new shop database in `dir`, then `statements` run on it through a connection of its own.
QString changedDatabase(const QTemporaryDir &dir, const QStringList &statements)
{
    const QString file = dir.filePath("kirnhair.db");
    QString error;
    // An empty return tells the caller that setup failed. Each test checks this with QVERIFY, so a
    // failed create or statement fails the test instead of comparing a half-made file.
    if (!db::create(file, &error))
        return QString();
    // This connection is local to the function, so it goes out of scope before compareFile opens
    // the file with a connection of its own.
    DatabaseFile copy(file, false);
    // The loop stops at the first statement that fails, so a bad statement in a test row shows up
    // as an empty file name rather than as a misleading comparison.
    for (const QString &sql : statements)
        if (!copy.exec(sql))
            return QString();
    return file;
}

schema::Comparison compareFile(const QString &file, QString *difference)
{
    DatabaseFile copy(file);
    // The comparison is always against the current version's reference. difference receives the
    // first mismatch and stays empty when the shapes agree, as newDatabaseIsTheSame checks.
    return schema::compareSqlite(db::sqliteHandle(copy.db()), schema::currentVersion(), difference);
}

} // namespace

// The schema a database holds compared with the one the program makes for its version.
class TestSchemaShape : public QObject
{
    Q_OBJECT

private slots:
    void normalisedSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("normalised");
        // Runs of whitespace collapse to one blank, and blanks next to a bracket or comma vanish
        // entirely. For example, the tab after "TEXT," is dropped rather than turned into a blank.
        QTest::newRow("runs of blanks and line breaks")
            << "CREATE  TABLE\n  t (a TEXT,\tb INTEGER)" << "CREATE TABLE t(a TEXT,b INTEGER)";
        QTest::newRow("blanks around brackets and commas") << "CREATE INDEX i ON t ( a , b )" << "CREATE INDEX i ON t(a,b)";
        // Text inside single quotes, double quotes or brackets is copied unchanged, so the two
        // blanks survive there while those outside are reduced.
        QTest::newRow("quoted text kept as it is") << "SELECT 'a  b', \"x  y\" FROM t" << "SELECT 'a  b',\"x  y\" FROM t";
        // The doubled quote must not end the literal; otherwise the two blanks after it would be
        // squeezed to one.
        QTest::newRow("doubled quote inside text") << "SELECT 'it''s  so'  AS x" << "SELECT 'it''s  so' AS x";
        QTest::newRow("bracketed name") << "SELECT [a  b]  FROM t" << "SELECT [a  b] FROM t";
        // Leading and trailing blanks and a final semicolon are removed.
        QTest::newRow("trailing semicolon and blanks") << "  DROP VIEW v ;  " << "DROP VIEW v";
        // Whitespace between two words becomes one blank rather than nothing, so the words do not
        // merge.
        QTest::newRow("words stay apart") << "a\n\nb" << "a b";
    }
    void normalisedSql()
    {
        QFETCH(QString, sql);
        QFETCH(QString, normalised);
        QCOMPARE(schema::normalisedSql(sql), normalised);
    }

    // A database of any version brought up to date holds exactly the schema of a new one: the
    // comparison at the next start must not refuse a shop its own upgrade.
    void everyVersionUpgradesToTheNewSchema()
    {
        QString error;
        // This is the shape a new database at the current version has, and every upgraded database
        // must match it.
        const std::optional<schema::SchemaShape> current = schema::sqliteReferenceShape(schema::currentVersion(), &error);
        QVERIFY2(current, qPrintable(error));
        QVERIFY(!current->isEmpty());
        int versions = 0;
        for (int version = 1; version <= schema::currentVersion(); ++version) {
            // Only step versions can be built directly, so other versions are skipped, and
            // versions counts only the ones that were tested.
            if (!schema::isStepVersion(version))
                continue;
            ++versions;
            // A unique connection name keeps each in-memory database separate and lets
            // removeDatabase release exactly this one.
            const QString name = QUuid::createUuid().toString();
            {
                QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", name);
                old.setDatabaseName(":memory:");
                QVERIFY(old.open());
                // The database is first built as the old version, then ensure brings it up to the
                // current one.
                QVERIFY2(schema::build(old, version, &error), qPrintable(error));
                QVERIFY2(schema::ensure(old, &error), qPrintable(error));
                const std::optional<schema::SchemaShape> upgraded = schema::readSqliteShape(db::sqliteHandle(old), &error);
                QVERIFY2(upgraded, qPrintable(error));
                // An empty first difference means the upgraded shape equals the new one.
                QCOMPARE(schema::firstDifference(*current, *upgraded), QString());
                old.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        // This guards against the loop passing because almost no version counted as a step.
        QVERIFY(versions >= 6);
    }

    void newDatabaseIsTheSame()
    {
        QTemporaryDir dir;
        const QString file = changedDatabase(dir, {});
        QVERIFY(!file.isEmpty());
        QString difference;
        QCOMPARE(int(compareFile(file, &difference)), int(schema::Comparison::Same));
        QCOMPARE(difference, QString());
    }

    // The first difference names what was changed, for every kind of change.
    void differencesNamed_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("difference");
        QTest::newRow("extra view")
            << QStringList{"CREATE VIEW vw_extra AS SELECT 1"} << "数据库中有本系统没有的视图“vw_extra”";
        QTest::newRow("extra index")
            << QStringList{"CREATE INDEX ix_extra ON Member (MemberPhono)"}
            << "数据库中有本系统没有的索引“ix_extra”（表“Member”）";
        // Both the trigger and the dropped table differ from the reference, but the expected text
        // names only the trigger, so the extra trigger is reported first.
        QTest::newRow("a trigger is named before a missing table")
            << QStringList{"DROP TABLE MemberGarden", "CREATE TRIGGER t AFTER DELETE ON Member BEGIN SELECT 1; END"}
            << "数据库中有本系统没有的触发器“t”（表“Member”）";
        QTest::newRow("missing view") << QStringList{"DROP VIEW vw_cardtype"} << "数据库中缺少视图“vw_cardtype”";
        QTest::newRow("extra column")
            << QStringList{"ALTER TABLE Member ADD COLUMN Secret TEXT"} << "表“Member”多出列“Secret”";
        QTest::newRow("dropped column")
            << QStringList{"ALTER TABLE Member DROP COLUMN MBMEMO"} << "表“Member”缺少列“MBMEMO”";
        // writable_schema lets the stored CREATE text in sqlite_master be edited in place. The
        // replace swaps REAL for TEXT in the Consume table's definition only, without rebuilding
        // the table.
        QTest::newRow("changed type")
            << QStringList{"PRAGMA writable_schema = ON",
                           "UPDATE sqlite_master SET sql = replace(sql, 'ConsumeMoney REAL', 'ConsumeMoney TEXT')"
                           " WHERE name = 'Consume'"}
            << "表“Consume”的列“ConsumeMoney”的类型是“TEXT”，应为“REAL”";
        QTest::newRow("not null taken away")
            << QStringList{"PRAGMA writable_schema = ON",
                           "UPDATE sqlite_master SET sql = replace(sql, 'MemberName TEXT NOT NULL', 'MemberName TEXT')"
                           " WHERE name = 'Member'"}
            << "表“Member”的列“MemberName”缺少非空约束";
        // The replace deletes the whole REFERENCES clause from Server's stored definition, leaving
        // the column itself in place.
        QTest::newRow("foreign key taken away")
            << QStringList{"PRAGMA writable_schema = ON",
                           "UPDATE sqlite_master SET sql = replace(sql, ' REFERENCES ServerClass (SerTypeID)"
                           " ON UPDATE RESTRICT ON DELETE RESTRICT', '') WHERE name = 'Server'"}
            << "表“Server”的外键与本系统不同";
        QTest::newRow("index on another column")
            << QStringList{"DROP INDEX ix_member_name", "CREATE INDEX ix_member_name ON Member (MemberPhono)"}
            << "索引“ix_member_name”的定义与本系统不同";
        // The view is recreated with different spacing and a line break. After normalisation it
        // equals the reference, so the expected result is Same with no text.
        QTest::newRow("view recreated alike is the same")
            << QStringList{"DROP VIEW vw_cardtype",
                           "CREATE VIEW vw_cardtype AS SELECT ICcardTypeID, ICcardTypeName, Normaldis\n FROM ICcardType"}
            << "";
    }
    void differencesNamed()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, difference);
        QTemporaryDir dir;
        const QString file = changedDatabase(dir, statements);
        QVERIFY(!file.isEmpty());
        QString found;
        QCOMPARE(int(compareFile(file, &found)),
                 int(difference.isEmpty() ? schema::Comparison::Same : schema::Comparison::Different));
        QCOMPARE(found, difference);
    }

    // The changes planted into copies of a shop, each found in a copy of a new shop.
    void plantedChangesFound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("difference");
        // There is one row per planted change, and each row is named by the change, so plantChange
        // can find the change again from that name.
        for (const test::PlantedChange &change : test::plantedChanges())
            QTest::newRow(change.name) << QString::fromUtf8(change.name) << QString::fromUtf8(change.difference);
    }
    void plantedChangesFound()
    {
        QFETCH(QString, kind);
        QFETCH(QString, difference);
        QTemporaryDir dir;
        const QString file = changedDatabase(dir, {});
        // The planted change is applied to a new database, so the expected text comes only from
        // that change.
        QVERIFY(test::plantChange(file, kind));
        QString found;
        QCOMPARE(int(compareFile(file, &found)), int(schema::Comparison::Different));
        QCOMPARE(found, difference);
    }

    void versionNoStepMakesIsRefused()
    {
        QTemporaryDir dir;
        const QString file = changedDatabase(dir, {});
        DatabaseFile copy(file);
        QString difference;
        // One past the current version is a version that no build step makes, so the comparison is
        // refused with a version message instead of a shape difference.
        QCOMPARE(int(schema::compareSqlite(db::sqliteHandle(copy.db()), schema::currentVersion() + 1, &difference)),
                 int(schema::Comparison::Different));
        QCOMPARE(difference, QStringLiteral("数据库的版本号 %1 不是本系统的版本号").arg(schema::currentVersion() + 1));
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestSchemaShape)
#include "tst_schemashape.moc"
