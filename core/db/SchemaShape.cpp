#include "db/SchemaShape.h"

#include "db/Dialect.h"
#include "db/Schema.h"
#include "db/ServerSchemaShape.h"
#include "db/SqliteHandle.h"

#include <QHash>
#include <QSqlError>
#include <QSet>
#include <QUuid>

#include <sqlite3.h>

namespace kirn::schema {
namespace {

// Runs a statement with text parameters and collects every row as texts; NULL becomes `null`.
bool queryRows(sqlite3 *handle, const char *sql, const QStringList &parameters, QList<QStringList> *rows,
               QString *error, const QString &null = QString())
{
    // statement stays null when preparing fails, and sqlite3_finalize on a null statement does
    // nothing, so the cleanup below holds on every path.
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
        return false;
    }
    // SQLITE_TRANSIENT makes SQLite copy each text while binding, so each UTF-8 buffer only has to
    // outlive its own bind call.
    QList<QByteArray> bound;
    for (int i = 0; i < parameters.size(); ++i) {
        bound << parameters[i].toUtf8();
        sqlite3_bind_text(statement, i + 1, bound.last().constData(), int(bound.last().size()), SQLITE_TRANSIENT);
    }
    int rc;
    // Steps until the result is not a row: SQLITE_DONE means every row was read, and any other
    // code is an error whose message goes to error. Rows read before the error stay appended.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            // sqlite3_column_text returns null for SQL NULL. With the default `null`, NULL and
            // empty text become indistinguishable, so callers that must tell them apart pass
            // "NULL".
            row << (text ? QString::fromUtf8(text) : null);
        }
        rows->append(row);
    }
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool isStatisticsTable(const QString &name)
{
    // The prefix is matched case-insensitively, so sqlite_stat1 and SQLITE_STAT4 alike are
    // skipped.
    return name.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive);
}

// The indexes SQLite makes for a table's primary key and unique constraints: they belong to the
// table and are compared with it, so that a key taken away is named as the table's.
bool isAutomaticIndex(const SchemaObject &object)
{
    return object.type == QLatin1String("index") && object.name.startsWith(QLatin1String("sqlite_autoindex_"));
}

QString key(const SchemaObject &object)
{
    // Example: an index named Idx_A gets the key "index:idx_a". A table and an index with the same
    // name keep separate keys.
    return object.type + QLatin1Char(':') + object.name.toLower();
}

// Unlisted types fall back to the generic word for an object.
QString typeWord(const QString &type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("表");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    if (type == QLatin1String("sequence"))
        return QStringLiteral("序列");
    if (type == QLatin1String("rule"))
        return QStringLiteral("规则");
    if (type == QLatin1String("function"))
        return QStringLiteral("函数");
    return QStringLiteral("对象");
}

QString quoted(const QString &name)
{
    return QStringLiteral("“%1”").arg(name);
}

QString shown(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("（无）") : value;
}

// Returns the first case-insensitive match, as a pointer into `columns` that stays valid while
// that list is unchanged.
const ColumnShape *columnNamed(const QList<ColumnShape> &columns, const QString &name)
{
    for (const ColumnShape &column : columns)
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

// Checks run in a fixed order: a missing column, then an extra column, then column by column the
// position, type, NOT NULL, default, primary key and hidden flag. Only the first finding is
// returned.
QString columnsDifference(const SchemaObject &expected, const SchemaObject &found)
{
    const QString table = typeWord(expected.type) + quoted(expected.name);
    for (const ColumnShape &column : expected.columns)
        if (!columnNamed(found.columns, column.name))
            return QStringLiteral("%1缺少列%2").arg(table, quoted(column.name));
    for (const ColumnShape &column : found.columns)
        if (!columnNamed(expected.columns, column.name))
            return QStringLiteral("%1多出列%2").arg(table, quoted(column.name));
    // By this point both lists hold the same names. SQLite rejects duplicate column names in a
    // table, so the lists have the same size and found.columns[i] stays in range.
    for (qsizetype i = 0; i < expected.columns.size(); ++i) {
        const ColumnShape &want = expected.columns[i];
        const ColumnShape &have = found.columns[i];
        // Example: expected (id, name) against found (name, id) reports that column 1 is “name”
        // where it should be “id”.
        if (want.name.compare(have.name, Qt::CaseInsensitive) != 0)
            return QStringLiteral("%1的列顺序与本系统不同（第%2列是%3，应为%4）")
                .arg(table).arg(i + 1).arg(quoted(have.name), quoted(want.name));
        const QString column = QStringLiteral("%1的列%2").arg(table, quoted(want.name));
        if (want.type != have.type)
            return QStringLiteral("%1的类型是%2，应为%3").arg(column, quoted(have.type), quoted(want.type));
        if (want.notNull != have.notNull)
            return QStringLiteral("%1%2").arg(column, want.notNull ? QStringLiteral("缺少非空约束")
                                                                   : QStringLiteral("多出非空约束"));
        if (want.defaultValue != have.defaultValue)
            return QStringLiteral("%1的默认值是%2，应为%3").arg(column, shown(have.defaultValue), shown(want.defaultValue));
        // primaryKey holds the column's position in the key, so a reordered key is also reported,
        // and it is named against the whole table.
        if (want.primaryKey != have.primaryKey)
            return QStringLiteral("%1的主键与本系统不同").arg(table);
        if (want.hidden != have.hidden)
            return QStringLiteral("%1的定义与本系统不同").arg(column);
    }
    return QString();
}

QString objectDifference(const SchemaObject &expected, const SchemaObject &found)
{
    const QString object = typeWord(expected.type) + quoted(expected.name);
    // Column differences come first. Then come the foreign-key lines, the index list, the owning
    // table, and last the key columns or the normalised definition.
    if (QString columns = columnsDifference(expected, found); !columns.isEmpty())
        return columns;
    if (expected.foreignKeys != found.foreignKeys)
        return QStringLiteral("%1的外键与本系统不同").arg(object);
    if (expected.indexes != found.indexes)
        return QStringLiteral("%1的主键或唯一约束与本系统不同").arg(object);
    if (expected.table.compare(found.table, Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1属于%2，应属于%3").arg(object, quoted(found.table), quoted(expected.table));
    // Both sides were normalised when read, so only a real textual change to a definition ends up
    // here. For a table, matching columns leave its constraints as the likely cause.
    if (expected.keyColumns != found.keyColumns || expected.sql != found.sql) {
        if (expected.type == QLatin1String("table"))
            return QStringLiteral("%1的约束（主键、唯一、检查或外键）与本系统不同").arg(object);
        return QStringLiteral("%1的定义与本系统不同").arg(object);
    }
    return QString();
}

// Objects that run code when data changes come first, then what reads or holds data.
const char *const ExtraObjectOrder[] = {"trigger", "rule", "function", "view", "table", "sequence", "index"};
// Tables are checked first for changes, so a table's own difference is named before those of the
// views, indexes or triggers built on it.
const char *const ChangedObjectOrder[] = {"table", "view", "index", "sequence", "function", "trigger", "rule"};

// Both order arrays hold the same seven types; any other type is handled by the separate passes in
// firstDifference.
bool knownType(const QString &type)
{
    for (const char *t : ExtraObjectOrder)
        if (type == QLatin1String(t))
            return true;
    return false;
}

} // namespace

// Outside quotes, each run of white space becomes one space, which is dropped at the start and
// next to ( ) , or ;. Example: "CREATE TABLE t ( a INT , b );" becomes "CREATE TABLE t(a INT,b)".
QString normalisedSql(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;        // the closing quote character while inside a quoted text or name
    bool pendingSpace = false;
    auto tight = [](QChar c) {
        return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') || c == QLatin1Char(';');
    };
    for (const QChar c : sql) {
        // Inside a quote every character is copied as it is. A doubled quote closes the quote and
        // reopens it at once, so escaped quotes stay inside.
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c.isSpace()) {
            // Leading white space never produces a space because out is still empty.
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace && !tight(c) && !tight(out.back()))
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += c;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
    }
    // Trailing semicolons go; white space after them was already dropped, since a pending space is
    // only written before a later character.
    while (out.endsWith(QLatin1Char(';')))
        out.chop(1);
    return out;
}

std::optional<SchemaShape> readSqliteShape(sqlite3 *handle, QString *error)
{
    if (!handle) {
        *error = QStringLiteral("no SQLite connection");
        return std::nullopt;
    }
    QList<QStringList> objects;
    // rowid order keeps the catalogue's order. Any failing query fails the whole read, with error
    // set.
    if (!queryRows(handle, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid", {}, &objects, error))
        return std::nullopt;
    SchemaShape shape;
    for (const QStringList &row : std::as_const(objects)) {
        SchemaObject object;
        object.type = row[0];
        object.name = row[1];
        object.table = row[2];
        // Automatic indexes have NULL sql, which queryRows turns into empty text.
        object.sql = normalisedSql(row[3]);
        if (object.type == QLatin1String("table") && isStatisticsTable(object.name))
            continue;
        const QStringList name{object.name};
        if (object.type == QLatin1String("table")) {
            QList<QStringList> columns;
            // table_xinfo also lists hidden and generated columns, together with their hidden
            // flag; notnull is true for anything other than "0".
            if (!queryRows(handle, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?)"
                                   " ORDER BY cid",
                           name, &columns, error))
                return std::nullopt;
            for (const QStringList &c : std::as_const(columns))
                object.columns.append({c[0], c[1], c[2] != QLatin1String("0"), c[3], c[4].toInt(), c[5].toInt()});
            QList<QStringList> keys;
            // One '|'-joined line per referencing column (seq). NULLs read as "NULL" so that they
            // stay distinct from empty text.
            if (!queryRows(handle, "SELECT \"table\", \"from\", \"to\", on_update, on_delete, \"match\", seq"
                                   " FROM pragma_foreign_key_list(?) ORDER BY id, seq",
                           name, &keys, error, QStringLiteral("NULL")))
                return std::nullopt;
            for (const QStringList &k : std::as_const(keys))
                object.foreignKeys << k.join(QLatin1Char('|'));
            QList<QStringList> indexes;
            // Sorting by name makes the index list independent of the order in which the indexes
            // were created.
            if (!queryRows(handle, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?) ORDER BY name",
                           name, &indexes, error))
                return std::nullopt;
            for (const QStringList &i : std::as_const(indexes))
                object.indexes << i.join(QLatin1Char('|'));
        } else if (object.type == QLatin1String("index")) {
            QList<QStringList> columns;
            // index_xinfo includes the auxiliary columns (key = 0), and the rowid entry has a NULL
            // name, shown as "NULL".
            if (!queryRows(handle, "SELECT name, \"desc\", coll, key FROM pragma_index_xinfo(?) ORDER BY seqno", name,
                           &columns, error, QStringLiteral("NULL")))
                return std::nullopt;
            for (const QStringList &c : std::as_const(columns))
                object.keyColumns << c.join(QLatin1Char('|'));
        }
        shape.append(object);
    }
    return shape;
}

std::optional<SchemaShape> sqliteReferenceShape(int version, QString *error)
{
    // A fresh UUID per call keeps repeated or concurrent calls from colliding in Qt's registry of
    // connection names.
    const QString connection = QStringLiteral("kirn-reference-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<SchemaShape> shape;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(db::driverName(db::Engine::Sqlite), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            *error = db.lastError().text();
        else if (build(db, version, error))
            shape = readSqliteShape(db::sqliteHandle(db), error);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return shape;
}

QString firstDifference(const SchemaShape &expected, const SchemaShape &found)
{
    // The pointers point into the lists passed in, which stay unchanged during the call. With
    // duplicate keys, the later object wins.
    QHash<QString, const SchemaObject *> expectedByKey;
    for (const SchemaObject &object : expected)
        expectedByKey.insert(key(object), &object);
    QHash<QString, const SchemaObject *> foundByKey;
    for (const SchemaObject &object : found)
        foundByKey.insert(key(object), &object);

    // First pass: an object of a known type that is in the database but not expected, reported in
    // ExtraObjectOrder. Automatic indexes are skipped because they are compared through their
    // table's index list.
    for (const char *type : ExtraObjectOrder) {
        for (const SchemaObject &object : found) {
            if (object.type != QLatin1String(type) || expectedByKey.contains(key(object)) || isAutomaticIndex(object))
                continue;
            QString line = QStringLiteral("数据库中有本系统没有的%1%2").arg(typeWord(object.type), quoted(object.name));
            // Triggers, rules and indexes also name the table they belong to.
            if (object.type == QLatin1String("trigger") || object.type == QLatin1String("rule")
                || object.type == QLatin1String("index"))
                line += QStringLiteral("（表%1）").arg(quoted(object.table));
            return line;
        }
    }
    // Objects of types the program never makes are reported with their raw type word.
    for (const SchemaObject &object : found)
        if (!knownType(object.type) && !expectedByKey.contains(key(object)))
            return QStringLiteral("数据库中有本系统没有的对象%1（%2）").arg(quoted(object.name), object.type);
    // Then expected objects that are missing, again apart from automatic indexes.
    for (const SchemaObject &object : expected)
        if (!foundByKey.contains(key(object)) && !isAutomaticIndex(object))
            return QStringLiteral("数据库中缺少%1%2").arg(typeWord(object.type), quoted(object.name));
    // Objects present on both sides are compared, type by type in ChangedObjectOrder.
    for (const char *type : ChangedObjectOrder) {
        for (const SchemaObject &object : expected) {
            const SchemaObject *counterpart = foundByKey.value(key(object));
            if (object.type != QLatin1String(type) || !counterpart)
                continue;
            if (QString difference = objectDifference(object, *counterpart); !difference.isEmpty())
                return difference;
        }
    }
    // Then the matched objects of unknown types, in the order of expected.
    for (const SchemaObject &object : expected) {
        const SchemaObject *counterpart = foundByKey.value(key(object));
        if (knownType(object.type) || !counterpart)
            continue;
        if (QString difference = objectDifference(object, *counterpart); !difference.isEmpty())
            return difference;
    }
    // An automatic index the table's comparison did not account for.
    for (const SchemaObject &object : expected)
        if (!foundByKey.contains(key(object)))
            return QStringLiteral("数据库中缺少%1%2").arg(typeWord(object.type), quoted(object.name));
    // An extra automatic index that the first pass skipped lands here if nothing earlier reported
    // it.
    for (const SchemaObject &object : found)
        if (!expectedByKey.contains(key(object)))
            return QStringLiteral("数据库中有本系统没有的%1%2").arg(typeWord(object.type), quoted(object.name));
    // Empty text means that the two shapes agree.
    return QString();
}

Comparison compareSqlite(sqlite3 *handle, int version, QString *difference)
{
    // A version that is not a step version is reported as Different without reading anything.
    if (!isStepVersion(version)) {
        *difference = QStringLiteral("数据库的版本号 %1 不是本系统的版本号").arg(version);
        return Comparison::Different;
    }
    QString error;
    const std::optional<SchemaShape> expected = sqliteReferenceShape(version, &error);
    // Failing to build the reference counts as Unreadable, not Different, and the build error is
    // carried along.
    if (!expected) {
        *difference = QStringLiteral("cannot build the schema of version %1: %2").arg(version).arg(error);
        return Comparison::Unreadable;
    }
    const std::optional<SchemaShape> found = readSqliteShape(handle, &error);
    if (!found) {
        *difference = error;
        return Comparison::Unreadable;
    }
    *difference = firstDifference(*expected, *found);
    // difference is always written, and is empty for Same.
    return difference->isEmpty() ? Comparison::Same : Comparison::Different;
}

// Any engine other than PostgreSQL is treated as SQLite and gets its handle from the connection.
Comparison compare(QSqlDatabase &db, int version, QString *difference)
{
    if (db::engineOf(db) == db::Engine::Postgres)
        return compareServer(db, version, difference);
    return compareSqlite(db::sqliteHandle(db), version, difference);
}

} // namespace kirn::schema
