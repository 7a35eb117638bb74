/*
 * Reads the shape of a PostgreSQL schema from pg_catalog and compares the schema a connection
 * works in with the one the program builds for a version. readServerShape runs six catalog queries
 * in a fixed order on one forward-only query. Relations come first, because their positions in the
 * result let the column and constraint rows that follow find their table; index lists, triggers,
 * rules and the program's own functions follow. compareServer reads the live schema, builds the
 * reference into a scratch schema inside a transaction, reads that the same way, rolls back and
 * hands both shapes to firstDifference.
 */
#include "db/ServerSchemaShape.h"

#include "db/Database.h"
#include "db/Schema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <QtDebug>

#include <algorithm>

namespace kirn::schema {
namespace {

// The functions the program itself creates beside its tables on a server.
const char *const OwnFunctions[] = {"iif", "ifnull"};

// Maps a pg_class relkind letter to the type word used in the shape: "r" and "p" both read as
// "table", so a partitioned table and a plain one compare alike. Any other letter, say "x", comes
// back as "relation x" rather than being dropped.
QString typeOfKind(const QString &kind)
{
    if (kind == QLatin1String("r") || kind == QLatin1String("p"))
        return QStringLiteral("table");
    if (kind == QLatin1String("v"))
        return QStringLiteral("view");
    if (kind == QLatin1String("i") || kind == QLatin1String("I"))
        return QStringLiteral("index");
    if (kind == QLatin1String("S"))
        return QStringLiteral("sequence");
    if (kind == QLatin1String("m"))
        return QStringLiteral("materialized view");
    if (kind == QLatin1String("f"))
        return QStringLiteral("foreign table");
    return QStringLiteral("relation ") + kind;
}

// A definition without the schema's name in front of the names it qualifies, so that the same
// object in two schemas reads alike.
QString unqualified(QString definition, const QString &schemaName)
{
    // Both the quoted and the bare qualifier are removed wherever they occur in the text. For
    // schema s, `CREATE INDEX i ON s.t (a)` and `CREATE INDEX i ON "s".t (a)` both become `CREATE
    // INDEX i ON t (a)` before normalisedSql.
    definition.remove(QLatin1Char('"') + schemaName + QStringLiteral("\"."));
    definition.remove(schemaName + QLatin1Char('.'));
    return normalisedSql(definition);
}

// Each catalog query takes the schema name as its only bound value; on failure the driver's error
// text goes to `error` and the caller returns nullopt.
bool select(QSqlQuery &q, const QString &sql, const QString &schemaName, QString *error)
{
    q.setForwardOnly(true);
    if (db::execBound(q, sql, {schemaName}))
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

// Returns nullopt with `error` set as soon as any of the six queries fails, so a partly read shape
// is never returned.
std::optional<SchemaShape> readServerShape(QSqlDatabase &db, const QString &schemaName, QString *error)
{
    SchemaShape shape;
    QHash<QString, qsizetype> relations; // relation name -> position in shape
    QSqlQuery q(db);

    if (!select(q, QStringLiteral("SELECT c.relname, c.relkind, t.relname,"
                                  " CASE WHEN c.relkind IN ('i', 'I') THEN pg_get_indexdef(c.oid)"
                                  "  WHEN c.relkind IN ('v', 'm') THEN pg_get_viewdef(c.oid) END"
                                  " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                                  " LEFT JOIN pg_index x ON x.indexrelid = c.oid"
                                  " LEFT JOIN pg_class t ON t.oid = x.indrelid"
                                  " WHERE n.nspname = ? AND c.relkind NOT IN ('t', 'c')"
                                  " ORDER BY c.relname"),
                schemaName, error))
        return std::nullopt;
    while (q.next()) {
        SchemaObject object;
        object.name = q.value(0).toString();
        object.type = typeOfKind(q.value(1).toString());
        // For an index the pg_index join gives the owning table; other relations have no such row,
        // so they name themselves as their table.
        object.table = q.value(2).isNull() ? object.name : q.value(2).toString();
        object.sql = unqualified(q.value(3).toString(), schemaName);
        // The position is taken before the append, so it is the object's index in `shape`; later
        // queries only append after the relations, which keeps these positions valid.
        relations.insert(object.name, shape.size());
        shape.append(object);
    }

    if (!select(q, QStringLiteral("SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull,"
                                  " pg_get_expr(d.adbin, d.adrelid), a.attidentity, a.attgenerated"
                                  " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
                                  " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                  " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
                                  " WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'v', 'm', 'f')"
                                  " AND a.attnum > 0 AND NOT a.attisdropped"
                                  " ORDER BY c.relname, a.attnum"),
                schemaName, error))
        return std::nullopt;
    while (q.next()) {
        // Columns and constraints of relations not listed by the first query (TOAST tables and
        // composite types are excluded there) are skipped.
        const auto at = relations.find(q.value(0).toString());
        if (at == relations.end())
            continue;
        ColumnShape column;
        column.name = q.value(1).toString();
        column.type = q.value(2).toString();
        column.notNull = q.value(3).toBool();
        column.defaultValue = unqualified(q.value(4).toString(), schemaName);
        // Identity and generated columns differ from plain ones.
        column.hidden = (q.value(5).toString().isEmpty() ? 0 : 1) + (q.value(6).toString().isEmpty() ? 0 : 2);
        // hidden is 0 for a plain column, 1 for an identity column, 2 for a generated one and 3 if
        // both flags are set, summed on the line above.
        shape[*at].columns.append(column);
    }

    // Keys, checks and foreign keys, as the table's definition; its indexes by name.
    if (!select(q, QStringLiteral("SELECT c.relname, k.conname, pg_get_constraintdef(k.oid)"
                                  " FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid"
                                  " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                  " WHERE n.nspname = ? ORDER BY c.relname, k.conname"),
                schemaName, error))
        return std::nullopt;
    while (q.next()) {
        const auto at = relations.find(q.value(0).toString());
        if (at == relations.end())
            continue;
        SchemaObject &table = shape[*at];
        const QString line = q.value(1).toString() + QStringLiteral(": ")
            + unqualified(q.value(2).toString(), schemaName);
        // Constraints are joined in conname order into one line per table. For example, "pk:
        // PRIMARY KEY (id)" then "fk: FOREIGN KEY ..." yields "fk: FOREIGN KEY ...; pk: PRIMARY
        // KEY (id)".
        table.sql = table.sql.isEmpty() ? line : table.sql + QStringLiteral("; ") + line;
    }
    // Each index's name is added to its owning table's list; an index whose table is not in the
    // map adds nothing.
    for (const SchemaObject &object : std::as_const(shape)) {
        if (object.type == QLatin1String("index")) {
            const auto at = relations.find(object.table);
            if (at != relations.end())
                shape[*at].indexes << object.name;
        }
    }
    // Sorting with QString ordering makes the lists compare by one ordering, whatever collation
    // the server used for ORDER BY.
    for (SchemaObject &object : shape)
        std::sort(object.indexes.begin(), object.indexes.end());

    // Triggers and rewrite rules run code on every change; a view's own rule is part of the view.
    if (!select(q, QStringLiteral("SELECT t.tgname, c.relname, pg_get_triggerdef(t.oid)"
                                  " FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid"
                                  " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                  " WHERE n.nspname = ? AND NOT t.tgisinternal ORDER BY t.tgname"),
                schemaName, error))
        return std::nullopt;
    // Each trigger becomes its own object carrying its name, its table and its definition; the
    // remaining fields are left empty.
    while (q.next())
        shape.append({QStringLiteral("trigger"), q.value(0).toString(), q.value(1).toString(),
                      unqualified(q.value(2).toString(), schemaName), {}, {}, {}, {}});
    if (!select(q, QStringLiteral("SELECT r.rulename, c.relname, pg_get_ruledef(r.oid)"
                                  " FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class"
                                  " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                  " WHERE n.nspname = ? AND r.rulename <> '_RETURN' ORDER BY r.rulename"),
                schemaName, error))
        return std::nullopt;
    while (q.next())
        shape.append({QStringLiteral("rule"), q.value(0).toString(), q.value(1).toString(),
                      unqualified(q.value(2).toString(), schemaName), {}, {}, {}, {}});

    // The program's functions, every overload of their names: the reports call them.
    QStringList names;
    // The IN list is built from OwnFunctions, so each name appears as a quoted literal, giving
    // ('iif', 'ifnull').
    for (const char *name : OwnFunctions)
        names << QLatin1String(name);
    // The object name is the signature, such as ifnull( followed by its argument types and ), so
    // every overload is a separate object. Only plain functions ('f') are passed to
    // pg_get_functiondef; any other kind contributes just its kind letter.
    if (!select(q, QStringLiteral("SELECT p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')',"
                                  " CASE WHEN p.prokind = 'f' THEN pg_get_functiondef(p.oid) ELSE p.prokind::text END"
                                  " FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                                  " WHERE n.nspname = ? AND p.proname IN ('%1') ORDER BY 1")
                        .arg(names.join(QStringLiteral("', '"))),
                schemaName, error))
        return std::nullopt;
    while (q.next())
        shape.append({QStringLiteral("function"), q.value(0).toString(), q.value(0).toString(),
                      unqualified(q.value(1).toString(), schemaName), {}, {}, {}, {}});
    return shape;
}

// Different is returned before any query when the version is not one of the program's steps;
// Unreadable is returned when the current schema or its shape cannot be read.
Comparison compareServer(QSqlDatabase &db, int version, QString *difference)
{
    if (!isStepVersion(version)) {
        *difference = QStringLiteral("数据库的版本号 %1 不是本系统的版本号").arg(version);
        return Comparison::Different;
    }
    QSqlQuery q(db);
    // current_schema() is NULL when no schema on the search path exists, which is treated like a
    // failed read.
    if (!q.exec(QStringLiteral("SELECT current_schema()")) || !q.next() || q.value(0).isNull()) {
        *difference = q.lastError().text();
        return Comparison::Unreadable;
    }
    const QString schemaName = q.value(0).toString();
    // Releases the active result before readServerShape runs its own queries on the same
    // connection.
    q.finish();
    QString error;
    const std::optional<SchemaShape> found = readServerShape(db, schemaName, &error);
    if (!found) {
        *difference = error;
        return Comparison::Unreadable;
    }

    // The reference is built in a schema of its own that the rollback takes away again.
    const QString scratch = QStringLiteral("kirn_reference_") + QUuid::createUuid().toString(QUuid::Id128);
    std::optional<SchemaShape> expected;
    if (!db.transaction()) {
        *difference = db.lastError().text();
        return Comparison::Unreadable;
    }
    // The scratch name ends in the UUID's 32 lowercase hex digits with no braces or dashes, so it
    // stands unquoted as an identifier. SET LOCAL lasts only until the transaction ends, so build
    // creates its objects in the scratch schema. An error already written by build or
    // readServerShape is kept; only otherwise is the query's last error used.
    if (q.exec(QStringLiteral("CREATE SCHEMA %1").arg(scratch))
        && q.exec(QStringLiteral("SET LOCAL search_path TO %1").arg(scratch)) && build(db, version, &error))
        expected = readServerShape(db, scratch, &error);
    else if (error.isEmpty())
        error = q.lastError().text();
    // The query is finished before the rollback so no open result is left on the transaction being
    // ended.
    q.finish();
    // The rollback drops the scratch schema and everything built in it, and restores the search
    // path.
    db.rollback();

    if (!expected) {
        // Without a schema to build into, what runs code unasked is still refused.
        qWarning("schema of version %d not built for comparison: %s", version, qPrintable(error));
        // Any trigger or rule in the live schema is reported as if compared against an empty
        // expected shape; with none, the schema counts as the same.
        for (const SchemaObject &object : *found) {
            if (object.type == QLatin1String("trigger") || object.type == QLatin1String("rule")) {
                *difference = firstDifference({}, {object});
                return Comparison::Different;
            }
        }
        return Comparison::Same;
    }
    *difference = firstDifference(*expected, *found);
    // An empty difference text from firstDifference is what counts as Same.
    return difference->isEmpty() ? Comparison::Same : Comparison::Different;
}

} // namespace kirn::schema
