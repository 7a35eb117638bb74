/*
 * Builds each test's world: a temporary home with kirn.ini, an application context on its own
 * connection name, and a database that is either a SQLite file in the home or a new database on a
 * PostgreSQL server. Server databases are created and dropped through the server's maintenance
 * database, and the destructor drops them again. Each constructor writes or copies the home, reads
 * its configuration, then creates and opens the database. openDatabase adds a group_concat
 * aggregate on the server and reloads the context's parameters. The remaining helpers run
 * statements and read values as engine-neutral text, and install triggers that refuse writes or
 * break commits to simulate failures; allowWrites removes the refusals.
 */
#include "TestEnvironment.h"

#include "config/Configuration.h"
#include "config/IniFile.h"
#include "db/Database.h"
#include "login/AdministratorAccount.h"
#include "text/Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtDebug>

namespace kirn::test {
namespace {
// Process-wide counters: the first makes every context's connection name unique, and the second,
// together with the process id, every server database name.
int g_connectionSerial = 0;
int g_databaseSerial = 0;

QString serverStateFile()
{
    return qEnvironmentVariable("KIRN_TEST_PG_STATE");
}

// Runs `sql` on the maintenance database of the server `server` names.
bool onServer(const db::ConnectionSettings &server, const QString &sql, QString *error)
{
    // The connection is added, used and removed within the call, so later calls can reuse the
    // name. The inner block ends the QSqlDatabase handle before removeDatabase, so the connection
    // is no longer in use when it is removed.
    const QString name = QStringLiteral("kirntest-admin");
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db::ConnectionSettings s = server;
        // The statements run from the maintenance database "postgres", because PostgreSQL cannot
        // drop the database a session is connected to.
        s.database = QStringLiteral("postgres");
        admin.setDatabaseName(s.database);
        admin.setHostName(s.host);
        admin.setPort(s.port);
        admin.setUserName(s.user);
        admin.setPassword(s.password);
        if (admin.open()) {
            QSqlQuery q(admin);
            ok = q.exec(sql);
            // The error is written only on failure, so callers must pass a valid pointer.
            if (!ok)
                *error = q.lastError().text();
        } else {
            *error = admin.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// kirn.ini of a home whose database is on the test server.
void pointIniAtServer(const QString &home, const db::ConnectionSettings &s)
{
    // Only the DATABASE section of the existing kirn.ini is rewritten; when the file cannot be
    // loaded it stays as it was, without any report.
    const QString path = config::iniPath(home);
    auto ini = IniFile::load(path);
    if (!ini)
        return;
    ini->setValue(QStringLiteral("DATABASE"), QStringLiteral("DRIVER"), QStringLiteral("PGSQL"));
    ini->setValue(QStringLiteral("DATABASE"), QStringLiteral("SRC"), s.database);
    ini->setValue(QStringLiteral("DATABASE"), QStringLiteral("HOST"), s.host);
    ini->setValue(QStringLiteral("DATABASE"), QStringLiteral("PORT"), QString::number(s.port));
    ini->setValue(QStringLiteral("DATABASE"), QStringLiteral("USER"), s.user);
    ini->setValue(QStringLiteral("DATABASE"), QStringLiteral("PASSWORD"), s.password);
    ini->save(path);
}

} // namespace

db::Engine TestEnvironment::engine()
{
    // The comparison ignores case, so "pgsql" also selects PostgreSQL; an unset or any other value
    // means SQLite.
    return qEnvironmentVariable("KIRN_TEST_ENGINE").compare(QLatin1String("PGSQL"), Qt::CaseInsensitive) == 0
        ? db::Engine::Postgres
        : db::Engine::Sqlite;
}

// The checks run in order: driver, state variable, state file. SQLite needs none of them.
QString TestEnvironment::unavailableReason()
{
    if (engine() == db::Engine::Sqlite)
        return QString();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's PostgreSQL driver is missing (Debian package libqt6sql6-psql)");
    const QString state = serverStateFile();
    if (state.isEmpty())
        return QStringLiteral("KIRN_TEST_PG_STATE does not name the test server's state file");
    // When the state file is absent, a missing.txt in the same folder may hold the reason, and its
    // trimmed text replaces the generic message.
    if (!QFile::exists(state)) {
        QFile missing(QFileInfo(state).dir().filePath(QStringLiteral("missing.txt")));
        if (missing.open(QIODevice::ReadOnly))
            return QString::fromUtf8(missing.readAll()).trimmed();
        return QStringLiteral("PostgreSQL test server not running (no %1; scripts/postgres-server.sh start)").arg(state);
    }
    return QString();
}

db::ConnectionSettings TestEnvironment::serverSettings(const QString &database)
{
    db::ConnectionSettings s;
    s.engine = db::Engine::Postgres;
    s.database = database;
    // Without a readable state file, host, user and password stay empty.
    if (const auto ini = IniFile::load(serverStateFile())) {
        s.host = ini->value(QStringLiteral("server"), QStringLiteral("host"), QString());
        // toInt gives 0 for an absent or non-numeric port.
        s.port = ini->value(QStringLiteral("server"), QStringLiteral("port"), QString()).toInt();
        s.user = ini->value(QStringLiteral("server"), QStringLiteral("user"), QString());
        s.password = ini->value(QStringLiteral("server"), QStringLiteral("password"), QString());
    }
    return s;
}

QString TestEnvironment::createServerDatabase()
{
    return createServerDatabase(serverSettings(QStringLiteral("postgres")));
}

QString TestEnvironment::createServerDatabase(const db::ConnectionSettings &server)
{
    // The name joins the process id and a serial, so the third database of process 4242 is
    // kirntest_4242_3, and neither parallel processes nor environments in one process collide. The
    // name goes into the SQL unquoted, so it must stay lowercase letters, digits and underscores.
    const QString name = QStringLiteral("kirntest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_databaseSerial);
    QString error;
    // Any leftover database of that name is dropped first, with FORCE ending its sessions, and
    // then the database is created from template0 in UTF8. Either failure aborts the whole test
    // process.
    if (!onServer(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), &error)
        || !onServer(server, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name), &error))
        qFatal("test database on the server: %s", qPrintable(error));
    return name;
}

void TestEnvironment::dropServerDatabase(const QString &database)
{
    dropServerDatabase(serverSettings(QStringLiteral("postgres")), database);
}

void TestEnvironment::dropServerDatabase(const db::ConnectionSettings &server, const QString &database)
{
    QString error;
    // A failed drop only warns, so teardown goes on.
    if (!onServer(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database), &error))
        qWarning("dropping test database %s: %s", qPrintable(database), qPrintable(error));
}

TestEnvironment::TestEnvironment(bool withDatabase)
    : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)))
{
    // Connection names run kirntest1, kirntest2 and so on, so several environments can be open at
    // once.
    const QString connection = QStringLiteral("kirntest%1").arg(++g_connectionSerial);
    m_context = std::make_unique<AppContext>(m_home.path(), prompter, clock, desktop, connection);
    m_context->setPageOutput(&pageOutput);
    // A default kirn.ini, GBK-encoded, is written before the configuration is read, so the context
    // reads those defaults.
    QFile ini(config::iniPath(m_home.path()));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(*gbk::encode(config::defaultIniText()));
    ini.close();
    m_context->configuration() = config::readConfiguration(m_home.path());
    // This SQLite path is set even without a database. On PostgreSQL, serverSettings replaces
    // m_connection as a whole, so the path does not carry over.
    m_connection.file = databaseFile();
    if (!withDatabase)
        return;
    // The order matters: availability is checked, the server database is created, kirn.ini is
    // pointed at it, and only then is the schema created and the connection opened.
    if (engine() == db::Engine::Postgres) {
        if (const QString why = unavailableReason(); !why.isEmpty())
            qFatal("test database: %s", qPrintable(why));
        m_connection = serverSettings(createServerDatabase());
        pointIniAtServer(m_home.path(), m_connection);
    }
    QString error;
    if (!db::create(m_connection, &error))
        qFatal("test database: %s", qPrintable(error));
    openDatabase();
}

// Unlike the first constructor this ignores engine(). The database named in `server` is replaced
// by a newly created one, and the destructor drops that one.
TestEnvironment::TestEnvironment(const db::ConnectionSettings &server)
    : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)))
{
    const QString connection = QStringLiteral("kirntest%1").arg(++g_connectionSerial);
    m_context = std::make_unique<AppContext>(m_home.path(), prompter, clock, desktop, connection);
    m_context->setPageOutput(&pageOutput);
    QFile ini(config::iniPath(m_home.path()));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(*gbk::encode(config::defaultIniText()));
    ini.close();
    m_context->configuration() = config::readConfiguration(m_home.path());
    m_connection = server;
    m_connection.database = createServerDatabase(server);
    pointIniAtServer(m_home.path(), m_connection);
    QString error;
    if (!db::create(m_connection, &error))
        qFatal("test database: %s", qPrintable(error));
    openDatabase();
}

// No database is created here; the copied home's database file is opened as it stands.
TestEnvironment::TestEnvironment(const QString &templateHome)
    : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)))
{
    const QString connection = QStringLiteral("kirntest%1").arg(++g_connectionSerial);
    m_context = std::make_unique<AppContext>(m_home.path(), prompter, clock, desktop, connection);
    m_context->setPageOutput(&pageOutput);
    if (!copyHome(templateHome, m_home.path()))
        qFatal("test home: %s not copied", qPrintable(templateHome));
    m_context->configuration() = config::readConfiguration(m_home.path());
    m_connection.file = databaseFile();
    openDatabase();
}

bool TestEnvironment::copyHome(const QString &from, const QString &to)
{
    // Hidden files are included and subfolders are walked, so the whole home is copied.
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        // Files ending in "-journal" are skipped, so no journal of the template's database comes
        // with the copy.
        if (source.endsWith(QLatin1String("-journal")))
            continue;
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        // Stops at the first folder or file that fails and returns false, leaving a partial copy.
        // QFile::copy does not overwrite, so the target should be empty.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

void TestEnvironment::openDatabase()
{
    QString error;
    if (!db::open(m_connection, m_context->connectionName(), &error))
        qFatal("test database: %s", qPrintable(error));
    // group_concat is added only on the server, so the tests' SQLite-style statements also run
    // there.
    if (m_connection.engine == db::Engine::Postgres && !addGroupConcat())
        qFatal("test database: group_concat not created");
    m_context->reloadParameters();
}

// kirn_concat(state, value, separator) takes the value when the state is NULL, keeps the state
// when the value is NULL, and otherwise joins the two with the separator; the two-argument form
// uses ','. For example, 'a', NULL, 'b' gives 'a,b'. The three-argument function is created first
// because the two-argument one calls it.
bool TestEnvironment::addGroupConcat() const
{
    // The tests' own statements list rows with SQLite's group_concat(value[, separator]).
    return exec(QStringLiteral("CREATE OR REPLACE FUNCTION kirn_concat(text, text, text) RETURNS text LANGUAGE sql"
                               " IMMUTABLE AS 'SELECT CASE WHEN $2 IS NULL THEN $1 WHEN $1 IS NULL THEN $2"
                               " ELSE $1 || $3 || $2 END'"))
        && exec(QStringLiteral("CREATE OR REPLACE FUNCTION kirn_concat(text, text) RETURNS text LANGUAGE sql"
                               " IMMUTABLE AS 'SELECT kirn_concat($1, $2, '','')'"))
        && exec(QStringLiteral("CREATE OR REPLACE AGGREGATE group_concat(text) (SFUNC = kirn_concat, STYPE = text)"))
        && exec(QStringLiteral("CREATE OR REPLACE AGGREGATE group_concat(text, text) (SFUNC = kirn_concat, STYPE = text)"));
}

TestEnvironment::~TestEnvironment()
{
    // The connection is closed before the server database is dropped.
    db::close(m_context->connectionName());
    if (m_connection.engine == db::Engine::Postgres)
        dropServerDatabase(m_connection, m_connection.database);
}

QString TestEnvironment::databaseFile() const
{
    return db::fileForAlias(m_home.path(), QStringLiteral("KIRNhair"));
}

QString TestEnvironment::enableAdministrator()
{
    // A failure to store the password aborts the process.
    const QString password = administratorPassword();
    QString error;
    if (!AdministratorAccount(db()).setPassword(password, false, &error))
        qFatal("administrator password: %s", qPrintable(error));
    return password;
}

// On failure the error and the statement are logged as a warning, and false is returned.
bool TestEnvironment::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    // A statement without values runs as it stands: a server prepares no schema statements.
    const bool ok = values.isEmpty() ? q.exec(sql) : db::execBound(q, sql, values);
    if (!ok) {
        qWarning() << "exec failed:" << q.lastError().text() << sql;
        return false;
    }
    return true;
}

bool TestEnvironment::refuseWrites(const QString &event, const QString &table, const QString &condition)
{
    // Triggers are numbered by the refusals recorded so far (kirn_refuse_1, kirn_refuse_2). After
    // allowWrites clears the list the numbering starts at 1 again, which is possible only because
    // those triggers were dropped.
    const QString name = QStringLiteral("kirn_refuse_%1").arg(m_refusals.size() + 1);
    QString sql;
    if (m_connection.engine == db::Engine::Sqlite) {
        // SQLite takes the condition after WHEN as it is, while PostgreSQL needs it in
        // parentheses. RAISE(ABORT) fails the statement with "refused".
        sql = QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                  .arg(name, event, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition);
    } else {
        // One shared trigger function, created or replaced on each call, serves every refusal
        // trigger on the server.
        if (!exec(QStringLiteral("CREATE OR REPLACE FUNCTION kirn_refuse() RETURNS trigger LANGUAGE plpgsql"
                                 " AS 'BEGIN RAISE EXCEPTION ''refused''; END'")))
            return false;
        sql = QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION kirn_refuse()")
                  .arg(name, event, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition));
    }
    if (!exec(sql))
        return false;
    // The table is kept beside the name because PostgreSQL's DROP TRIGGER needs ON table.
    m_refusals.append({name, table});
    return true;
}

bool TestEnvironment::refuseCommitAfter(const QString &event, const QString &table)
{
    // The deferred foreign key lets the trigger's 'none' row into guard_child without a matching
    // parent, and the check then fails at commit, so the whole transaction is refused. The tables
    // and the guard trigger are created without IF NOT EXISTS and allowWrites does not remove
    // them, so this works once per database.
    if (!exec(QStringLiteral("CREATE TABLE guard_parent (id TEXT PRIMARY KEY)"))
        || !exec(QStringLiteral("CREATE TABLE guard_child (pid TEXT REFERENCES guard_parent (id) DEFERRABLE INITIALLY DEFERRED)")))
        return false;
    // SQLite triggers fire for each row, so FOR EACH ROW appears only in the server form.
    if (m_connection.engine == db::Engine::Sqlite)
        return exec(QStringLiteral("CREATE TRIGGER guard AFTER %1 ON %2 BEGIN INSERT INTO guard_child VALUES ('none'); END")
                        .arg(event, table));
    // The AFTER trigger's return value is ignored, so RETURN NULL just ends it.
    return exec(QStringLiteral("CREATE FUNCTION kirn_guard() RETURNS trigger LANGUAGE plpgsql"
                               " AS 'BEGIN INSERT INTO guard_child VALUES (''none''); RETURN NULL; END'"))
        && exec(QStringLiteral("CREATE TRIGGER guard AFTER %1 ON %2 FOR EACH ROW EXECUTE FUNCTION kirn_guard()").arg(event, table));
}

bool TestEnvironment::allowWrites()
{
    bool ok = true;
    // Every drop is tried even after one fails, because exec comes before "&& ok"; one failure
    // still makes the result false.
    for (const auto &[name, table] : std::as_const(m_refusals))
        ok = exec(m_connection.engine == db::Engine::Sqlite ? QStringLiteral("DROP TRIGGER %1").arg(name)
                                                            : QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table))
            && ok;
    m_refusals.clear();
    return ok;
}

QString TestEnvironment::rowText(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    if (!db::execBound(q, sql, values) || !q.next())
        return QString();
    QStringList columns;
    for (int i = 0; i < q.record().count(); ++i) {
        const QVariant value = q.value(i);
        if (value.isNull()) {
            columns << QString();
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            // Doubles are written with 15 significant digits and given ".0" when they look whole,
            // so 800 becomes "800.0" and 900.5 stays "900.5". Exponent forms such as "1e+20" stay
            // unchanged.
            QString text = QString::number(value.toDouble(), 'g', 15);
            if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
                text += QLatin1String(".0");
            columns << text;
        } else {
            columns << value.toString();
        }
    }
    // A NULL column leaves an empty field, so a NULL between "a" and "b" gives "a||b".
    return columns.join(QLatin1Char('|'));
}

QVariant TestEnvironment::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    // A failed query and an empty result both give an invalid QVariant and cannot be told apart.
    if (!db::execBound(q, sql, values) || !q.next())
        return QVariant();
    return q.value(0);
}

} // namespace kirn::test
