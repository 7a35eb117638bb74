#pragma once

#include "CapturingPageOutput.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompter.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "db/Database.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

namespace kirn::test {

// A fresh home folder with kirn.ini and a new database, a fixed clock (2026-12-12 10:00:00),
// the scripted prompter, the recording desktop and the capturing page output, wired into an
// application context whose connection is open. Each instance uses its own connection name.
//
// With KIRN_TEST_ENGINE=PGSQL the database is a new database on the PostgreSQL test server that
// KIRN_TEST_PG_STATE describes (scripts/postgres-server.sh writes that file), dropped again when
// the environment ends; kirn.ini then points at it. Otherwise it is a new SQLite file.
class TestEnvironment
{
public:
    explicit TestEnvironment(bool withDatabase = true);
    // The same with the database new on the PostgreSQL server `server` names (its database
    // aside), whatever engine the tests of the process run on.
    explicit TestEnvironment(const db::ConnectionSettings &server);
    // A copy of the shop in `templateHome` (its database, kirn.ini, key file, cards and whatever
    // else lies there; journals left out), opened like a fresh one. SQLite homes only.
    explicit TestEnvironment(const QString &templateHome);
    // Copies the files of a home folder into another, journals left out; false when one fails.
    static bool copyHome(const QString &from, const QString &to);
    ~TestEnvironment();

    // The engine the tests of this process run on.
    static db::Engine engine();
    // Why the configured engine cannot be used (the test server is not running, for instance);
    // empty when it can. Suites that run on the server skip with this text (KIRN_REQUIRE_ENGINE).
    static QString unavailableReason();
    // The server the tests use, with `database` as the database (PostgreSQL runs only).
    static db::ConnectionSettings serverSettings(const QString &database);
    // A new empty database on the test server (or the server `server` names), dropped by
    // dropServerDatabase.
    static QString createServerDatabase();
    static QString createServerDatabase(const db::ConnectionSettings &server);
    static void dropServerDatabase(const QString &database);
    static void dropServerDatabase(const db::ConnectionSettings &server, const QString &database);

    // The connection the environment's database was opened with.
    const db::ConnectionSettings &connectionSettings() const { return m_connection; }

    AppContext &context() { return *m_context; }
    QSqlDatabase db() const { return m_context->database(); }
    QString home() const { return m_home.path(); }
    QString databaseFile() const;

    // Gives the built-in administrator "admin" the password administratorPassword() (stored as
    // an installation would) and returns it. A fresh database has none, so "admin" cannot log in
    // before this.
    QString enableAdministrator();
    static QString administratorPassword() { return QStringLiteral("7531"); }

    // Runs one statement with bound values; fails the test's QVERIFY through the return value.
    bool exec(const QString &sql, const QVariantList &values = {}) const;
    // First column of the first row of a query, or an invalid value.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    // The first row of a query as one text, its columns joined by '|', written alike on either
    // engine: a floating-point value as SQLite writes it ("800.0", "900.5"), NULL as nothing.
    // Empty when the query fails or finds no row.
    QString rowText(const QString &sql, const QVariantList &values = {}) const;
    // Makes the database refuse `event` ("INSERT", "UPDATE", "DELETE") on `table`, on every row or
    // on the rows where `condition` (on NEW or OLD) holds, with the error "refused": a trigger on
    // either engine. allowWrites removes every such refusal again.
    bool refuseWrites(const QString &event, const QString &table, const QString &condition = QString());
    // Makes every transaction that inserts into `table` fail at its commit (a deferred foreign
    // key that an insert breaks), on either engine.
    bool refuseCommitAfterInsert(const QString &table) { return refuseCommitAfter(QStringLiteral("INSERT"), table); }
    // The same for any statement (`event`: INSERT, UPDATE or DELETE) on `table`.
    bool refuseCommitAfter(const QString &event, const QString &table);
    bool allowWrites();

    // Receipts go to the system's default printer instead of the capture (tests that print
    // through a CupsTestServer).
    void printToDefaultPrinter() { m_context->setPageOutput(nullptr); }

    ScriptedPrompter prompter;
    RecordingDesktop desktop;
    CapturingPageOutput pageOutput;
    FixedClock clock;

private:
    void openDatabase();
    bool addGroupConcat() const;

    QTemporaryDir m_home;
    std::unique_ptr<AppContext> m_context;
    db::ConnectionSettings m_connection;
    QList<std::pair<QString, QString>> m_refusals; // trigger name, table
};

// In initTestCase of a suite that also runs on the PostgreSQL server: skips the whole suite with
// the reason when the configured engine is not available.
#define KIRN_REQUIRE_ENGINE()                                                                      \
    do {                                                                                           \
        const QString kirnWhyNot = ::kirn::test::TestEnvironment::unavailableReason();             \
        if (!kirnWhyNot.isEmpty())                                                                 \
            QSKIP(qPrintable(kirnWhyNot));                                                         \
    } while (false)

// In a test that is about the SQLite file itself (locking, file copies, pragmas).
#define KIRN_SQLITE_ONLY()                                                                         \
    do {                                                                                           \
        if (::kirn::test::TestEnvironment::engine() != ::kirn::db::Engine::Sqlite)                 \
            QSKIP("about the embedded SQLite file; not a PostgreSQL matter");                      \
    } while (false)

} // namespace kirn::test
