#include "db/Database.h"

#include "app/PrivateFiles.h"
#include "config/Configuration.h"
#include "db/Schema.h"
#include "db/SchemaShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kirn::db {
namespace {

// SQLite's primary result codes, as the driver reports them (extended codes keep the primary
// one in their low byte).
constexpr int SqliteCorrupt = 11;
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteNotADatabase = 26;

OpenFailure failureOf(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    if (!ok)
        return OpenFailure::Other;
    switch (code) {
    case SqliteBusy:
    case SqliteLocked:
        return OpenFailure::InUse;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        return OpenFailure::Damaged;
    case SqliteReadOnly:
        return OpenFailure::FileNotWritable;
    default:
        return OpenFailure::Other;
    }
}

bool fail(OpenError *error, OpenFailure failure, const QString &detail)
{
    error->failure = failure;
    error->detail = detail;
    return false;
}

bool exec(QSqlDatabase &db, const QString &sql, OpenError *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    return fail(error, failureOf(q.lastError()), q.lastError().text());
}

// Takes the database for this connection alone: in exclusive locking mode the lock taken by
// the first write is kept until the connection closes, so another copy cannot read or write.
bool lockExclusively(QSqlDatabase &db, OpenError *error)
{
    return exec(db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"), error)
        && exec(db, QStringLiteral("BEGIN EXCLUSIVE"), error)
        && exec(db, QStringLiteral("PRAGMA user_version"), error)
        && exec(db, QStringLiteral("COMMIT"), error);
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Steps the statement to its first row; false with the cause when SQLite fails on the way.
bool readsFirstRow(QSqlDatabase &db, const QString &sql, OpenError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql) || (!q.next() && q.lastError().type() != QSqlError::NoError)) {
        return fail(error, failureOf(q.lastError()), q.lastError().text());
    }
    return true;
}

// A check whose cost does not grow with the file: the header and the schema are read, and every
// table and index is walked from its root down to its first and to its last entry, the pages
// the newest writes went to. A damaged page elsewhere is found by the full integrity check
// every backup runs, which reads the whole file.
bool passesStructureCheck(QSqlDatabase &db, OpenError *error)
{
    struct Tree
    {
        QString type, name, table;
    };
    QList<Tree> trees;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master"
                                   " WHERE type IN ('table', 'index') AND rootpage > 0")))
            return fail(error, failureOf(q.lastError()), q.lastError().text());
        while (q.next())
            trees.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        if (q.lastError().type() != QSqlError::NoError)
            return fail(error, OpenFailure::Damaged, q.lastError().text());
    }
    for (const Tree &tree : trees) {
        if (tree.type == QLatin1String("table")) {
            for (const char *order : {"", " DESC"}) {
                if (!readsFirstRow(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid%2 LIMIT 1")
                                           .arg(quotedName(tree.name), QLatin1String(order)), error))
                    return false;
            }
            continue;
        }
        // An index by its first column, walked alone. A partial index cannot be chosen by name
        // for an unrestricted query and is left to the full check.
        QSqlQuery info(db);
        if (!execBound(info, QStringLiteral("SELECT name FROM pragma_index_info(?)"), {tree.name}) || !info.next()
            || info.value(0).isNull())
            continue;
        const QString column = quotedName(info.value(0).toString());
        info.finish();
        for (const char *order : {"", " DESC"}) {
            const QString sql = QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3 ORDER BY %1%4 LIMIT 1")
                                    .arg(column, quotedName(tree.table), quotedName(tree.name), QLatin1String(order));
            QSqlQuery probe(db);
            if (!probe.prepare(sql))
                break;
            if (!probe.exec() || (!probe.next() && probe.lastError().type() != QSqlError::NoError))
                return fail(error, OpenFailure::Damaged, probe.lastError().text());
        }
    }
    return true;
}

// A database of one of our versions holds the schema the program makes for that version and
// nothing else: no trigger, view or table planted beside it and none changed. Compared before the
// upgrade steps run, so that nothing planted runs with them. Newer databases and those without a
// version are left to the schema's own refusals.
bool matchesOwnSchema(QSqlDatabase &db, OpenError *error)
{
    const int version = schema::storedVersion(db);
    if (version < 1 || version > schema::currentVersion())
        return true;
    QString difference;
    switch (schema::compare(db, version, &difference)) {
    case schema::Comparison::Same:
        return true;
    case schema::Comparison::Different:
        return fail(error, OpenFailure::Altered, difference);
    case schema::Comparison::Unreadable:
        break;
    }
    return fail(error, OpenFailure::Damaged, difference);
}

bool openConnection(const QString &file, const QString &connectionName, OpenError *error)
{
    // A file copied in from elsewhere, or kept from an older version, becomes its owner's alone
    // like every file the program writes; SQLite gives its journal the database file's mode.
    for (const QString &path : {file, file + QStringLiteral("-journal")})
        if (!files::restrictToOwner(path))
            qWarning("cannot make %s readable by its owner alone", qPrintable(path));
    QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    // Fail at once when another copy holds the file instead of waiting for it.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open())
        return fail(error, failureOf(db.lastError()), db.lastError().text());
    bool ok = lockExclusively(db, error) && passesStructureCheck(db, error) && matchesOwnSchema(db, error)
        && exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), error);
    if (ok) {
        QString detail;
        schema::Problem problem = schema::Problem::None;
        if (!schema::ensure(db, &detail, &problem)) {
            const OpenFailure failure = problem == schema::Problem::Newer ? OpenFailure::Newer
                : problem == schema::Problem::Foreign                     ? OpenFailure::Foreign
                                                                          : failureOf(db.lastError());
            ok = fail(error, failure, detail);
        } else if (!schema::verify(db, &detail)) {
            ok = fail(error, OpenFailure::Incomplete, detail);
        }
    }
    if (!ok)
        db.close();
    return ok;
}

// What a file must be before the driver may touch it: the driver would create a missing file,
// build the schema into an empty one, and open an unwritable one read-only.
bool checkFile(const QString &file, OpenError *error)
{
    const QFileInfo info(file);
    if (!info.exists())
        return fail(error, OpenFailure::Missing, QString());
    if (!info.isFile())
        return fail(error, OpenFailure::NotAFile, QString());
    if (info.size() == 0)
        return fail(error, OpenFailure::Empty, QString());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return fail(error, OpenFailure::FolderNotWritable, QString::fromLocal8Bit(std::strerror(errno)));
    if (::access(QFile::encodeName(info.absoluteFilePath()).constData(), R_OK | W_OK) != 0)
        return fail(error, OpenFailure::FileNotWritable, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

// The server's own message is the useful part of a refusal (wrong password, unknown database, no
// server at that address).
QString serverReason(const QSqlError &e)
{
    const QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text() : text;
}

// Registers a server connection under `connectionName` and opens it.
bool connectToServer(const ConnectionSettings &settings, const QString &connectionName, QString *error)
{
    QSqlDatabase::removeDatabase(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(Engine::Postgres), connectionName);
    if (!db.isValid()) {
        *error = QStringLiteral("PostgreSQL driver (QPSQL) not available");
        return false;
    }
    db.setDatabaseName(settings.database);
    db.setHostName(settings.host);
    if (settings.port > 0)
        db.setPort(settings.port);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    // A host that does not answer must not hold the start-up for minutes.
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        *error = serverReason(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SET client_min_messages TO WARNING"))) {
        *error = serverReason(q.lastError());
        return false;
    }
    return true;
}

// The server's schema, compared as the file's is; see matchesOwnSchema.
bool matchesOwnServerSchema(QSqlDatabase &db, QString *error)
{
    const int version = schema::storedVersion(db);
    if (version < 1 || version > schema::currentVersion())
        return true;
    QString difference;
    switch (schema::compare(db, version, &difference)) {
    case schema::Comparison::Same:
        return true;
    case schema::Comparison::Different:
        *error = QStringLiteral("数据库 %1 不是本系统的数据库，或者已经被修改：%2").arg(db.databaseName(), difference);
        return false;
    case schema::Comparison::Unreadable:
        break;
    }
    *error = QStringLiteral("数据库 %1 的结构无法读取：%2").arg(db.databaseName(), difference);
    return false;
}

} // namespace

QString OpenError::reason() const
{
    const QString name = QDir::toNativeSeparators(file);
    switch (failure) {
    case OpenFailure::None: return QString();
    case OpenFailure::Missing: return QStringLiteral("数据库文件 %1 不存在").arg(name);
    case OpenFailure::Empty: return QStringLiteral("数据库文件 %1 是空文件（0字节）").arg(name);
    case OpenFailure::NotAFile: return QStringLiteral("%1 不是数据库文件").arg(name);
    case OpenFailure::FolderNotWritable:
        return QStringLiteral("数据库所在的文件夹 %1 不可写").arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    case OpenFailure::FileNotWritable: return QStringLiteral("数据库文件 %1 不可写").arg(name);
    case OpenFailure::InUse: return QStringLiteral("数据库 %1 正被另一个运行中的本程序使用").arg(name);
    case OpenFailure::Damaged: return QStringLiteral("数据库文件 %1 已损坏").arg(name);
    case OpenFailure::Newer: return QStringLiteral("数据库文件 %1 是新版程序的数据库，请使用新版程序").arg(name);
    case OpenFailure::Foreign: return QStringLiteral("%1 不是本程序的数据库").arg(name);
    case OpenFailure::Incomplete: return QStringLiteral("数据库文件 %1 的表或视图不完整").arg(name);
    case OpenFailure::Altered:
        return QStringLiteral("数据库文件 %1 不是本系统的数据库，或者已经被修改：%2").arg(name, detail);
    case OpenFailure::Other: break;
    }
    return QStringLiteral("数据库文件 %1 无法打开").arg(name);
}

bool connectionFor(const QString &homeFolder, const DatabaseSettings &settings, ConnectionSettings *connection,
                   QString *error)
{
    error->clear();
    *connection = ConnectionSettings();
    // The alias names a file in the home folder or a database on the server; a path would open
    // or create one elsewhere.
    if (const QString refused = aliasProblem(settings.alias); !refused.isEmpty()) {
        *error = refused;
        return false;
    }
    const QString driver = settings.driver.trimmed();
    if (driver.isEmpty() || driver.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0) {
        connection->engine = Engine::Sqlite;
        connection->file = fileForAlias(homeFolder, settings.alias);
        return true;
    }
    if (driver.compare(QLatin1String("PGSQL"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("配置文件中的数据库类型 DRIVER=“%1”不可用：只能是 SQLITE 或 PGSQL").arg(driver);
        return false;
    }
    connection->engine = Engine::Postgres;
    connection->database = settings.alias.trimmed().toLower();
    connection->host = settings.host.trimmed();
    connection->user = settings.user.trimmed();
    connection->password = settings.password;
    const QString port = settings.port.trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        connection->port = port.toInt(&ok);
        if (!ok || connection->port < 1 || connection->port > 65535) {
            *error = QStringLiteral("配置文件中的端口 PORT=“%1”不是端口号").arg(port);
            return false;
        }
    }
    return true;
}

bool open(const ConnectionSettings &settings, const QString &connectionName, QString *error)
{
    if (settings.engine == Engine::Sqlite)
        return open(settings.file, connectionName, error);
    error->clear();
    bool ok = connectToServer(settings, connectionName, error);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        ok = ok && matchesOwnServerSchema(db, error) && schema::ensure(db, error) && schema::verify(db, error);
        if (!ok && db.isValid())
            db.close();
    }
    if (!ok)
        QSqlDatabase::removeDatabase(connectionName);
    return ok;
}

bool create(const ConnectionSettings &settings, QString *error)
{
    if (settings.engine == Engine::Sqlite)
        return create(settings.file, error);
    error->clear();
    const QString name = QStringLiteral("kirn-create");
    bool ok = connectToServer(settings, name, error);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (ok && !schema::isEmpty(db, error)) {
            if (error->isEmpty())
                *error = QStringLiteral("database %1 already holds tables").arg(settings.database);
            ok = false;
        }
        ok = ok && schema::ensure(db, error) && schema::insertReferenceRows(db, error);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString fileForAlias(const QString &homeFolder, const QString &alias)
{
    return QDir(homeFolder).filePath(alias.trimmed().toLower() + QStringLiteral(".db"));
}

QString aliasProblem(const QString &alias)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (plainName.match(alias.trimmed()).hasMatch())
        return QString();
    return QStringLiteral("配置文件中的数据库别名 SRC=“%1”不可用：只能由字母、数字、“_”和“-”组成").arg(alias);
}

bool open(const QString &file, const QString &connectionName, OpenError *error)
{
    *error = OpenError{OpenFailure::None, file, QString()};
    if (!checkFile(file, error))
        return false;
    if (!openConnection(file, connectionName, error)) {
        QSqlDatabase::removeDatabase(connectionName);
        return false;
    }
    return true;
}

bool open(const QString &file, const QString &connectionName, QString *error)
{
    OpenError failure;
    const bool opened = open(file, connectionName, &failure);
    // An altered schema's reason names the difference already.
    *error = failure.detail.isEmpty() || failure.failure == OpenFailure::Altered
        ? failure.reason()
        : failure.reason() + QStringLiteral("（") + failure.detail + QStringLiteral("）");
    return opened;
}

bool create(const QString &file, QString *error)
{
    error->clear();
    if (QFileInfo::exists(file)) {
        *error = QStringLiteral("%1 already exists").arg(file);
        return false;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The shop's accounts: the file is its owner's alone before SQLite writes the first page.
    if (!files::createOwnerOnly(file, error))
        return false;
    const QString name = QStringLiteral("kirn-create");
    OpenError failure{OpenFailure::None, file, QString()};
    bool ok = openConnection(file, name, &failure);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        ok = schema::insertReferenceRows(db, error);
        db.close();
    } else {
        *error = failure.detail;
    }
    QSqlDatabase::removeDatabase(name);
    if (ok && !files::isOwnerOnly(file)) {
        *error = QStringLiteral("cannot restrict the permissions of %1").arg(file);
        ok = false;
    }
    if (!ok) {
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-journal"));
    }
    return ok;
}

void close(const QString &connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return false;
    // Yes/no columns hold 0 and 1 on either engine; a server refuses a boolean there.
    for (const QVariant &value : values)
        query.addBindValue(value.typeId() == QMetaType::Bool ? QVariant(boolValue(value)) : value);
    return query.exec();
}

QString filterLiteral(const QSqlDatabase &db, const QString &text)
{
    if (text.contains(QChar(0)))
        return QStringLiteral("NULL");
    QSqlField field(QStringLiteral("value"), QMetaType(QMetaType::QString));
    field.setValue(text);
    return db.driver()->formatValue(field);
}

bool isKeyViolation(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString code = error.nativeErrorCode();
    // SQLite: SQLITE_CONSTRAINT_PRIMARYKEY (1555), SQLITE_CONSTRAINT_UNIQUE (2067), or the bare
    // SQLITE_CONSTRAINT (19) with a unique/primary key message when extended codes are off.
    // PostgreSQL: unique_violation (23505).
    if (code == QLatin1String("1555") || code == QLatin1String("2067") || code == QLatin1String("23505"))
        return true;
    if (code == QLatin1String("19")) {
        const QString text = error.databaseText();
        return text.contains(QLatin1String("UNIQUE constraint failed"))
            || text.contains(QLatin1String("PRIMARY KEY"));
    }
    return false;
}

int boolValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0 ? 1 : 0;
    default: {
        const QString t = value.toString().trimmed().toLower();
        return (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true")) ? 1 : 0;
    }
    }
}

} // namespace kirn::db
