/*
 * Builds tampered copies of a shop database for tests of the schema comparison. plantedChanges
 * pairs each change's name with the first difference the program is expected to report, and
 * plantChange applies the SQL for a name to a SQLite file. Changes to the bills table rebuild it
 * from its stored CREATE TABLE text with rows and indexes copied over; the default is changed by
 * editing sqlite_master directly.
 */
#include "PlantedSchema.h"

#include "DatabaseFile.h"

#include <QRegularExpression>
#include <functional>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace kirn::test {

const QList<PlantedChange> &plantedChanges()
{
    // Built once; each name must equal one of the names plantChange compares against, or planting
    // it returns false.
    static const QList<PlantedChange> changes{
        {"reward trigger", "数据库中有本系统没有的触发器“reward”（表“Card_AddReduce”）"},
        {"forged balance view", "视图“vw_memberconall”的定义与本系统不同"},
        {"renamed column", "表“Consume”缺少列“ConsumeMemo1”"},
        {"bills without key and checks", "表“Consume”的主键与本系统不同"},
        {"checks dropped, key kept", "表“Consume”的约束（主键、唯一、检查或外键）与本系统不同"},
        {"extra table", "数据库中有本系统没有的表“notes”"},
        {"dropped index", "数据库中缺少索引“ix_consume_date”"},
        {"changed default", "表“Consume”的列“ConsumeDiscount”的默认值是50，应为100"},
    };
    return changes;
}

namespace {

// Rebuilds Consume from its stored definition changed by `change`, with its rows and indexes.
bool rebuildBills(const DatabaseFile &copy, const std::function<void(QString &)> &change)
{
    // The stored CREATE TABLE text; empty when the table does not exist.
    QString table = copy.scalar("SELECT sql FROM sqlite_master WHERE name = 'Consume'").toString();
    if (table.isEmpty())
        return false;
    // A new name lets the edited table exist beside the old one while the rows are copied; it
    // takes the old name at the end.
    table.replace("CREATE TABLE Consume", "CREATE TABLE Consume2");
    change(table);
    QStringList indexes;
    {
        QSqlQuery q(copy.db());
        // Read before DROP TABLE, which drops the table's indexes with it; sql IS NOT NULL skips
        // indexes SQLite made on its own.
        q.exec("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Consume' AND sql IS NOT NULL");
        while (q.next())
            indexes << q.value(0).toString();
    }
    // The views name Consume while it is gone; the old way of renaming leaves them alone.
    bool ok = copy.exec("PRAGMA foreign_keys = OFF") && copy.exec("PRAGMA legacy_alter_table = ON") && copy.exec(table)
        && copy.exec("INSERT INTO Consume2 SELECT * FROM Consume") && copy.exec("DROP TABLE Consume")
        && copy.exec("ALTER TABLE Consume2 RENAME TO Consume");
    // Recreated after the rename so the index statements find the table under its old name; &&
    // stops at the first failure.
    for (const QString &index : std::as_const(indexes))
        ok = ok && copy.exec(index);
    return ok;
}

void dropChecks(QString &table)
{
    // Removes each check of the form " CHECK (name IN (0, 1))", with its leading blank.
    table.remove(QRegularExpression(" CHECK \\(\\w+ IN \\(0, 1\\)\\)"));
}

} // namespace

bool plantChange(const QString &file, const QString &name)
{
    DatabaseFile copy(file, false);
    if (!copy.isOpen())
        return false;
    if (name == "reward trigger")
        return copy.exec("CREATE TRIGGER reward AFTER INSERT ON Card_AddReduce BEGIN"
                         " UPDATE Card_AddReduce SET RewardMoney = RewardMoney + 1000"
                         " WHERE Card_AddReduceID = NEW.Card_AddReduceID; END");
    if (name == "forged balance view") {
        const QString view = copy.scalar("SELECT sql FROM sqlite_master WHERE name = 'vw_memberconall'").toString();
        // The stored view definition gets one more row appended through UNION ALL, and the view is
        // recreated from it.
        return !view.isEmpty() && copy.exec("DROP VIEW vw_memberconall")
            && copy.exec(view + " UNION ALL SELECT '0001', '2026-12-01', '卡充值', 'CZ99', '充值', 5000, 1, 5000");
    }
    if (name == "renamed column")
        return copy.exec("ALTER TABLE Consume RENAME COLUMN ConsumeMemo1 TO ConsumeNote");
    if (name == "bills without key and checks")
        return rebuildBills(copy, [](QString &table) {
            // Drops the named primary key clause, then the 0/1 checks.
            table.remove(" CONSTRAINT PrimaryKey PRIMARY KEY");
            dropChecks(table);
        });
    if (name == "checks dropped, key kept")
        return rebuildBills(copy, dropChecks);
    if (name == "extra table")
        return copy.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
    if (name == "dropped index")
        return copy.exec("DROP INDEX ix_consume_date");
    // writable_schema lets the stored CREATE TABLE text be edited in place, so only the recorded
    // default changes, without rebuilding the table.
    if (name == "changed default")
        return copy.exec("PRAGMA writable_schema = ON")
            && copy.exec("UPDATE sqlite_master SET sql = replace(sql, 'ConsumeDiscount REAL DEFAULT 100',"
                         " 'ConsumeDiscount REAL DEFAULT 50') WHERE name = 'Consume'")
            && copy.exec("PRAGMA writable_schema = OFF");
    // Unknown names plant nothing.
    return false;
}

} // namespace kirn::test
