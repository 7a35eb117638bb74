#pragma once

#include "CapturingPageOutput.h"
#include "RecordingDesktop.h"
#include "ScriptedPrompter.h"
#include "app/AppContext.h"
#include "app/Clock.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

namespace kirn::test {

// A fresh home folder with kirn.ini and a new database, a fixed clock (2026-12-12 10:00:00),
// the scripted prompter, the recording desktop and the capturing page output, wired into an
// application context whose connection is open. Each instance uses its own connection name.
class TestEnvironment
{
public:
    explicit TestEnvironment(bool withDatabase = true);
    // A copy of the shop in `templateHome` (its database, kirn.ini, key file, cards and whatever
    // else lies there; journals left out), opened like a fresh one.
    explicit TestEnvironment(const QString &templateHome);
    // Copies the files of a home folder into another, journals left out; false when one fails.
    static bool copyHome(const QString &from, const QString &to);
    ~TestEnvironment();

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
    // Receipts go to the system's default printer instead of the capture (tests that print
    // through a CupsTestServer).
    void printToDefaultPrinter() { m_context->setPageOutput(nullptr); }

    ScriptedPrompter prompter;
    RecordingDesktop desktop;
    CapturingPageOutput pageOutput;
    FixedClock clock;

private:
    void openDatabase();

    QTemporaryDir m_home;
    std::unique_ptr<AppContext> m_context;
};

} // namespace kirn::test
