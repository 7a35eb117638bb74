/*
 * Builds the SQL statements that turn a database of the current schema back into the shape of an
 * older schema version. Views are rebuilt from a schema built at that version, on SQLite in two
 * private in-memory databases and on PostgreSQL in a throwaway schema inside a transaction that is
 * rolled back. laterStepsUndone drops the tables, indexes and columns of later steps cumulatively.
 * olderSchema puts the pieces in order and stamps the version last.
 */
#include "OlderViews.h"

#include "db/Dialect.h"
#include "db/Schema.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace kirn::test {

namespace {

// The column name is put into the query text. Ordering by rowid returns views in the order they
// were created, which keeps dependent views after the views they use.
QStringList viewsIn(QSqlDatabase &db, const QString &column)
{
    QStringList rows;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT %1 FROM sqlite_master WHERE type = 'view' ORDER BY rowid").arg(column)))
        while (q.next())
            rows << q.value(0).toString();
    return rows;
}

} // namespace

QStringList viewsOfVersion(int version)
{
    // A UUID in the connection name lets each call register its own pair of connections without
    // clashing with other open connections.
    const QString connection = QStringLiteral("older-views-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList statements;
    {
        // The handles are declared in an inner block and go out of scope before removeDatabase,
        // since Qt warns when a connection is removed while a handle to it still exists.
        QSqlDatabase current = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection + "-now");
        QSqlDatabase older = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection + "-then");
        current.setDatabaseName(QStringLiteral(":memory:"));
        older.setDatabaseName(QStringLiteral(":memory:"));
        QString error;
        if (current.open() && older.open() && schema::build(current, schema::currentVersion(), &error)
            && schema::build(older, version, &error)) {
            // Drops every view of the current schema first, then recreates the older views with
            // their stored SQL text.
            for (const QString &name : viewsIn(current, QStringLiteral("name")))
                statements << QStringLiteral("DROP VIEW %1").arg(name);
            statements << viewsIn(older, QStringLiteral("sql"));
        }
        current.close();
        older.close();
    }
    QSqlDatabase::removeDatabase(connection + "-now");
    QSqlDatabase::removeDatabase(connection + "-then");
    // A list of fewer than two statements is treated as the older schema not having been built,
    // and an empty list is returned.
    return statements.size() > 1 ? statements : QStringList();
}

QStringList laterStepsUndone(int version)
{
    QStringList statements;
    // The blocks add up. For example, version 5 gets all three blocks, starting with the newest
    // step.
    if (version < 11) {
        // The member lines lose their goods lines; a caller that put the views of a version before
        // 6 in place already has the member lines as they were.
        statements << QStringLiteral("DROP VIEW IF EXISTS vw_goodsstock");
        // For a version below 6, the member-lines view is left alone, because the caller has
        // already put that version's views in place.
        if (version >= 6)
            statements << QStringLiteral("DROP VIEW vw_mb_con_brow")
                       << QStringLiteral(
                              "CREATE VIEW vw_mb_con_brow AS"
                              " SELECT p.membercardno AS mbcardid, '服务消费' AS contype, l.ServerID AS XFID, l.ServerName AS XFNAME,"
                              "  l.ServerNumber AS XFSL, l.ServerSailPrcie AS XFDJ, l.Servermoney AS XFJE, p.consumedate AS XFRQ,"
                              "  p.consumeid AS consumeid"
                              " FROM ServerConsume l JOIN vw_paidbill p ON p.consumeid = l.ConsumeID"
                              " WHERE p.membercardno IS NOT NULL AND p.membercardno <> ''");
        statements << QStringLiteral("DROP TABLE GoodsConsume") << QStringLiteral("DROP TABLE GoodsMove")
                   << QStringLiteral("DROP TABLE Goods") << QStringLiteral("DROP TABLE GoodsType")
                   << QStringLiteral("ALTER TABLE DJBH DROP COLUMN BSDH") << QStringLiteral("ALTER TABLE DJBH DROP COLUMN PDDH");
    }
    if (version < 10)
        statements << QStringLiteral("DROP TABLE Shop") << QStringLiteral("DROP INDEX ix_consume_jmsid")
                   << QStringLiteral("DROP INDEX ix_iccard_jmsid") << QStringLiteral("DROP INDEX ix_addreduce_jmsid");
    if (version < 9)
        statements << QStringLiteral("DROP TABLE LineCommission") << QStringLiteral("DROP TABLE CommissionRule")
                   << QStringLiteral("DROP TABLE Employee") << QStringLiteral("DROP TABLE EmployeeLevel")
                   << QStringLiteral("DROP INDEX ix_serverconsume_employee")
                   << QStringLiteral("ALTER TABLE ServerConsume DROP COLUMN Designated")
                   << QStringLiteral("ALTER TABLE ServerConsume DROP COLUMN AssistantID")
                   << QStringLiteral("ALTER TABLE ServerConsume DROP COLUMN EmployeeID")
                   << QStringLiteral("ALTER TABLE MyParameter DROP COLUMN SysStaffRequired");
    return statements;
}

QStringList serverViewsOfVersion(QSqlDatabase &db, int version)
{
    QStringList drops;
    QStringList creates;
    QSqlQuery q(db);
    // Drop statements are collected from the live schema before the transaction. CASCADE also
    // removes views that depend on a dropped view.
    if (q.exec(QStringLiteral("SELECT viewname FROM pg_views WHERE schemaname = current_schema()")))
        while (q.next())
            drops << QStringLiteral("DROP VIEW IF EXISTS %1 CASCADE").arg(q.value(0).toString());
    // Id128 writes the UUID as plain hex digits, so the scratch schema name needs no quoting.
    const QString scratch = QStringLiteral("older_views_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!db.transaction())
        return {};
    QString error;
    // SET LOCAL limits the search path to this transaction. Building the schema there puts the
    // older tables and views in the scratch schema, and pg_get_viewdef returns their definitions.
    if (q.exec(QStringLiteral("CREATE SCHEMA %1").arg(scratch))
        && q.exec(QStringLiteral("SET LOCAL search_path TO %1").arg(scratch)) && schema::build(db, version, &error)
        && q.exec(QStringLiteral("SELECT c.relname, pg_get_viewdef(c.oid) FROM pg_class c"
                                 " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                 " WHERE n.nspname = '%1' AND c.relkind = 'v' ORDER BY c.oid").arg(scratch)))
        while (q.next())
            creates << QStringLiteral("CREATE VIEW %1 AS %2").arg(q.value(0).toString(), q.value(1).toString());
    q.finish();
    // The rollback removes the scratch schema and everything built in it.
    db.rollback();
    return creates.isEmpty() ? QStringList() : drops + creates;
}

QStringList olderSchema(QSqlDatabase &db, int version, OldPaidIndex paidIndex)
{
    // Returns an empty list for any version other than 1 or 3.
    if (version != 1 && version != 3)
        return {};
    const bool server = db::engineOf(db) == db::Engine::Postgres;
    const QStringList views = server ? serverViewsOfVersion(db, version) : viewsOfVersion(version);
    if (views.isEmpty())
        return {};
    // The column drop comes before the views, and the version stamp comes last.
    QStringList statements{QStringLiteral("ALTER TABLE Card_AddReduce DROP COLUMN OweSettled")};
    statements << views;
    statements << QStringLiteral("DROP INDEX ix_member_lastseen")
               << QStringLiteral("CREATE INDEX ix_member_lastertime ON Member (MemberLasterTime)")
               << QStringLiteral("DROP INDEX ix_consume_membercard")
               << QStringLiteral("ALTER TABLE Consume DROP COLUMN MemberCardNo");
    if (version == 1) {
        statements << QStringLiteral("DROP INDEX ix_consume_unpaid");
        // The old paid-bill index is recreated only when the caller asks for it, so tests can
        // cover an upgrade both with and without it.
        if (paidIndex == OldPaidIndex::Made)
            statements << QStringLiteral("CREATE INDEX ix_consume_paid ON Consume (ConsumePayBoolean)");
        statements << QStringLiteral("DROP TABLE AdminAccount") << QStringLiteral("ALTER TABLE MyParameter DROP COLUMN SysMemo1");
    }
    statements << QStringLiteral("DROP TABLE LoginFailure");
    statements << laterStepsUndone(version);
    // Stamps the version in the engine's own place: the kirn_schema table on PostgreSQL,
    // user_version on SQLite.
    statements << (server ? QStringLiteral("UPDATE kirn_schema SET version = %1").arg(version)
                          : QStringLiteral("PRAGMA user_version = %1").arg(version));
    return statements;
}

} // namespace kirn::test
