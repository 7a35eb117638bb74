#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QList>
#include <QTemporaryDir>

#include <memory>

namespace kirn::test {

// A private CUPS scheduler for printing tests: its own configuration, spool, state and log
// folders in a temporary folder, listening only on its own local socket. While it runs, this
// process and the programs it starts print through it (CUPS_SERVER), so the machine's own
// printers are never touched, and see none of the machine's printer settings: a program that
// uses this server runs with a HOME and CUPS_SERVERROOT of its own from its start (no lpoptions,
// no client.conf) and without PRINTER and LPDEST. The program under test keeps using whatever
// default the user has chosen; only the test's environment is its own. Queues are cups-pdf printers that write their PDFs into
// pdfFolder(). Stopped and cleaned up by the destructor.
//
// cups-pdf only runs as root and reads its settings from /etc/cups/cups-pdf-<name>.conf; the
// server writes one such file per queue and removes it again. Where cupsd, cups-pdf or root
// rights are missing the server does not start and skipReason() says what is missing.
class CupsTestServer
{
public:
    CupsTestServer();
    ~CupsTestServer();

    CupsTestServer(const CupsTestServer &) = delete;
    CupsTestServer &operator=(const CupsTestServer &) = delete;

    bool isRunning() const { return m_running; }
    const QString &skipReason() const { return m_skipReason; }
    QString socketPath() const;
    QString pdfFolder() const;

    // Adds a cups-pdf queue accepting jobs; false with the reason in lastError().
    bool addPdfQueue(const QString &queue);
    bool setDefaultQueue(const QString &queue);
    // The queue keeps existing but refuses every new job.
    bool rejectJobs(const QString &queue);
    bool deleteQueue(const QString &queue);

    // Waits until no job of the server is pending or processing and at least `count` PDFs are
    // in pdfFolder(); returns the PDFs, oldest first (fewer when it timed out).
    QStringList waitForPdfs(int count, int timeoutMs = 60000) const;
    // Removes the PDFs written so far.
    void clearPdfs() const;

    QString lastError() const { return m_lastError; }
    // The end of the scheduler's error log, for failure messages.
    QString logTail(int lines = 30) const;

private:
    bool start();
    void stop();
    bool writeConfiguration();
    bool waitUntilAccepting(int timeoutMs);
    bool runAdmin(const QString &program, const QStringList &arguments);
    QString instanceConfigFile(const QString &queue) const;
    QString path(const QString &name) const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_cupsd;
    QStringList m_queues;
    // The variables the server replaces while it runs, as they were before.
    struct SavedVariable
    {
        QByteArray name;
        bool wasSet = false;
        QByteArray value;
    };
    QList<SavedVariable> m_savedEnvironment;
    bool m_environmentChanged = false;
    bool m_running = false;
    QString m_skipReason;
    QString m_lastError;
};

} // namespace kirn::test
