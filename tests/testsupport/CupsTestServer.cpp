#include "CupsTestServer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cups/cups.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kirn::test {

namespace {

const QString CupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString CupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
// cups-pdf reads the settings of a queue with the device cups-pdf:/<name> from here only.
const QString CupsPdfConfigFolder = QStringLiteral("/etc/cups");

QString findProgram(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                                      QStringLiteral("/sbin")});
    return found;
}

bool writeFile(const QString &file, const QString &text)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.toUtf8()) >= 0 && f.flush();
}

bool validQueueName(const QString &queue)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    return allowed.match(queue).hasMatch();
}

// The printer settings of the machine and of its user (a default printer chosen with
// "lpoptions -d", PRINTER or LPDEST, the client.conf and lpoptions of the system) must never
// reach a test that prints through the private scheduler. libcups reads HOME and CUPS_SERVERROOT
// once per thread, the first time it runs, which may be long before a test starts the scheduler
// (Qt asks for the default printer whenever a QPrinter is made). So every program that uses the
// private scheduler gets a HOME and CUPS_SERVERROOT of its own, empty, before main, and PRINTER
// and LPDEST unset; the program under test keeps asking CUPS for the user's default as it does
// on a desk.
class MachinePrinterSettingsKeptOut
{
public:
    MachinePrinterSettingsKeptOut()
    {
        char pattern[] = "/tmp/kirn-cups-client-XXXXXX";
        if (const char *folder = ::mkdtemp(pattern)) {
            m_folder = folder;
            ::setenv("HOME", folder, 1);
            ::setenv("CUPS_SERVERROOT", folder, 1);
        }
        ::unsetenv("PRINTER");
        ::unsetenv("LPDEST");
    }
    ~MachinePrinterSettingsKeptOut()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::string m_folder;
};

const MachinePrinterSettingsKeptOut keptOut;

} // namespace

CupsTestServer::CupsTestServer() : m_dir(QStringLiteral("/tmp/kirn-cups-XXXXXX"))
{
    m_running = start();
    if (!m_running)
        stop();
}

CupsTestServer::~CupsTestServer()
{
    stop();
}

QString CupsTestServer::path(const QString &name) const
{
    return m_dir.filePath(name);
}

QString CupsTestServer::socketPath() const
{
    return path(QStringLiteral("cups.sock"));
}

QString CupsTestServer::pdfFolder() const
{
    return path(QStringLiteral("pdf"));
}

QString CupsTestServer::instanceConfigFile(const QString &queue) const
{
    return CupsPdfConfigFolder + QStringLiteral("/cups-pdf-%1.conf").arg(queue);
}

bool CupsTestServer::start()
{
    const QString cupsd = findProgram(QStringLiteral("cupsd"));
    if (cupsd.isEmpty()) {
        m_skipReason = QStringLiteral("cupsd is not installed (package cups-daemon)");
        return false;
    }
    for (const QString &tool : {QStringLiteral("lpadmin"), QStringLiteral("cupsreject")}) {
        if (findProgram(tool).isEmpty()) {
            m_skipReason = QStringLiteral("%1 is not installed (package cups-client)").arg(tool);
            return false;
        }
    }
    if (!QFileInfo::exists(CupsPdfBackend) || !QFileInfo::exists(CupsPdfPpd)) {
        m_skipReason = QStringLiteral("the cups-pdf backend is not installed (package printer-driver-cups-pdf)");
        return false;
    }
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("cups-pdf writes PDFs only under a cupsd running as root; this test runs as uid %1")
                           .arg(::geteuid());
        return false;
    }
    if (!QFileInfo(CupsPdfConfigFolder).isWritable()) {
        m_skipReason = QStringLiteral("%1 is not writable, so no cups-pdf queue can be set up").arg(CupsPdfConfigFolder);
        return false;
    }
    if (!m_dir.isValid()) {
        m_skipReason = QStringLiteral("no temporary folder for the scheduler: %1").arg(m_dir.errorString());
        return false;
    }
    if (!writeConfiguration()) {
        m_skipReason = QStringLiteral("cannot write the scheduler's configuration in %1").arg(m_dir.path());
        return false;
    }

    // From here on this process and the tools it starts talk to the private scheduler only, and
    // no printer named in PRINTER or LPDEST is asked for.
    for (const char *name : {"CUPS_SERVER", "LPDEST", "PRINTER"})
        m_savedEnvironment.append({QByteArray(name), qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv("CUPS_SERVER", QFile::encodeName(socketPath()));
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    m_environmentChanged = true;

    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd->setStandardOutputFile(path(QStringLiteral("logs/cupsd.out")));
    m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("conf/cupsd.conf")),
                           QStringLiteral("-s"), path(QStringLiteral("conf/cups-files.conf"))});
    if (!m_cupsd->waitForStarted(10000)) {
        m_skipReason = QStringLiteral("cupsd could not be started: %1").arg(m_cupsd->errorString());
        return false;
    }

    cupsSetServer(QFile::encodeName(socketPath()).constData());

    if (!waitUntilAccepting(20000)) {
        m_skipReason = QStringLiteral("cupsd did not come up on %1:\n%2").arg(socketPath(), logTail());
        return false;
    }
    return true;
}

bool CupsTestServer::writeConfiguration()
{
    const QDir root(m_dir.path());
    for (const QString &folder : {QStringLiteral("conf"), QStringLiteral("spool"), QStringLiteral("cache"),
                                  QStringLiteral("state"), QStringLiteral("tmp"), QStringLiteral("logs"),
                                  QStringLiteral("pdf")}) {
        if (!root.mkpath(folder))
            return false;
    }
    // cupsd runs its filters as the user lp: they must reach the folders.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(m_dir.path(), open);
    QFile::setPermissions(path(QStringLiteral("conf")), open);
    QFile::setPermissions(path(QStringLiteral("tmp")), open | QFile::WriteGroup | QFile::WriteOther);

    const QString cupsdConf = QStringLiteral(
        "Listen %1\n"
        "LogLevel info\n"
        "WebInterface No\n"
        "Browsing No\n"
        "BrowseLocalProtocols none\n"
        "DefaultShared No\n"
        "ErrorPolicy abort-job\n"
        "MaxJobs 0\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                  .arg(socketPath());
    const QString filesConf = QStringLiteral(
        "ServerRoot %1\n"
        "RequestRoot %2\n"
        "CacheDir %3\n"
        "StateDir %4\n"
        "TempDir %5\n"
        "AccessLog %6/access_log\n"
        "ErrorLog %6/error_log\n"
        "PageLog %6/page_log\n"
        "Printcap %1/printcap\n"
        "ServerKeychain %1/ssl\n"
        "FileDevice No\n"
        "User lp\n"
        "Group lp\n"
        "SystemGroup root\n")
                                  .arg(path(QStringLiteral("conf")), path(QStringLiteral("spool")),
                                       path(QStringLiteral("cache")), path(QStringLiteral("state")),
                                       path(QStringLiteral("tmp")), path(QStringLiteral("logs")));
    // The PDF reaches cups-pdf as PostScript from the Cairo renderer, which puts the Latin and
    // the Chinese glyphs of one font into two fonts of the same name; Ghostscript's pdfwrite
    // would take them for one and lose the text of the Latin glyphs. Each font is named after
    // its own key instead.
    const QString fontNames = QStringLiteral(
        "/definefont {\n"
        "  dup type /dicttype eq {\n"
        "    dup wcheck { dup /FontType known { dup /FontType get 42 eq { dup /FontName 3 index put } if } if } if\n"
        "  } if\n"
        "  systemdict /definefont get exec\n"
        "} bind def\n");
    return writeFile(path(QStringLiteral("conf/cupsd.conf")), cupsdConf)
        && writeFile(path(QStringLiteral("conf/cups-files.conf")), filesConf)
        && writeFile(path(QStringLiteral("conf/fontnames.ps")), fontNames);
}

bool CupsTestServer::waitUntilAccepting(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray socket = QFile::encodeName(socketPath());
    while (timer.elapsed() < timeoutMs) {
        if (m_cupsd->state() != QProcess::Running)
            return false;
        if (QFileInfo::exists(socketPath())) {
            if (http_t *http = httpConnect2(socket.constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                            1000, nullptr)) {
                httpClose(http);
                return true;
            }
        }
        QThread::msleep(50);
    }
    return false;
}

bool CupsTestServer::runAdmin(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(findProgram(program), arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        m_lastError = QStringLiteral("%1 %2 failed: %3").arg(program, arguments.join(QLatin1Char(' ')),
                                                            QString::fromLocal8Bit(tool.readAll()));
        return false;
    }
    return true;
}

bool CupsTestServer::addPdfQueue(const QString &queue)
{
    if (!m_running) {
        m_lastError = QStringLiteral("the scheduler is not running");
        return false;
    }
    if (!validQueueName(queue)) {
        m_lastError = QStringLiteral("bad queue name %1").arg(queue);
        return false;
    }
    // The name of the cups-pdf instance is unique on the machine, since its settings file lives
    // in the shared /etc/cups.
    const QString instance = QStringLiteral("kirntest%1%2").arg(::getpid()).arg(queue);
    // cups-pdf's own Ghostscript call, with the prologue that keeps the fonts apart.
    const QString ghostscript = QStringLiteral(
        "%s -q -dCompatibilityLevel=%s -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile=\"%s\" "
        "-dAutoRotatePages=/PageByPage -dAutoFilterColorImages=false -dColorImageFilter=/FlateEncode "
        "-dPDFSETTINGS=/prepress %1 -c -f %s").arg(path(QStringLiteral("conf/fontnames.ps")));
    const QString settings = QStringLiteral(
        "Out %1\n"
        "AnonDirName %1\n"
        "Spool %2/cups-pdf-spool\n"
        "Log %3\n"
        "LogType 3\n"
        "UserUMask 0022\n"
        "GSCall %4\n")
                                 .arg(pdfFolder(), m_dir.path(), path(QStringLiteral("logs")), ghostscript);
    if (!writeFile(instanceConfigFile(instance), settings)) {
        m_lastError = QStringLiteral("cannot write %1").arg(instanceConfigFile(instance));
        return false;
    }
    m_queues << instance;
    // The PDF reaches cups-pdf as PostScript; only the Cairo renderer keeps the text readable
    // (Ghostscript's and Poppler's lose the characters of the embedded CJK font).
    return runAdmin(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("cups-pdf:/") + instance, QStringLiteral("-P"), CupsPdfPpd, QStringLiteral("-o"),
                     QStringLiteral("pdftops-renderer-default=pdftocairo")});
}

bool CupsTestServer::setDefaultQueue(const QString &queue)
{
    return runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
}

bool CupsTestServer::rejectJobs(const QString &queue)
{
    return runAdmin(QStringLiteral("cupsreject"), {queue});
}

bool CupsTestServer::deleteQueue(const QString &queue)
{
    return runAdmin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
}

QStringList CupsTestServer::waitForPdfs(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QStringList pdfs;
    while (true) {
        cups_job_t *jobs = nullptr;
        const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(std::max(active, 0), jobs);
        pdfs.clear();
        const QFileInfoList files = QDir(pdfFolder()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QFileInfo &file : files)
            pdfs << file.absoluteFilePath();
        if ((active == 0 && pdfs.size() >= count) || timer.elapsed() > timeoutMs)
            return pdfs;
        QThread::msleep(100);
    }
}

void CupsTestServer::clearPdfs() const
{
    QDir folder(pdfFolder());
    for (const QString &file : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        folder.remove(file);
}

QString CupsTestServer::logTail(int lines) const
{
    QFile log(path(QStringLiteral("logs/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    const QStringList all = QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'));
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}

void CupsTestServer::stop()
{
    for (const QString &instance : std::as_const(m_queues))
        QFile::remove(instanceConfigFile(instance));
    m_queues.clear();
    if (m_cupsd && m_cupsd->state() != QProcess::NotRunning) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(10000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }
    m_cupsd.reset();
    if (m_environmentChanged) {
        for (const SavedVariable &v : std::as_const(m_savedEnvironment)) {
            if (v.wasSet)
                qputenv(v.name.constData(), v.value);
            else
                qunsetenv(v.name.constData());
        }
        m_savedEnvironment.clear();
        cupsSetServer(nullptr);
        m_environmentChanged = false;
    }
    m_running = false;
}

} // namespace kirn::test
