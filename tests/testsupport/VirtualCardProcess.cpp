/*
 * Starts kirn-vicc with the home folder and vpcd port, then drives it one exchange at a time: a
 * command line is written to its input and one answer line is awaited, with "ok" turned into an
 * empty text. A start failure is remembered and returned by every command instead. On destruction,
 * closing its input asks it to end, and it is killed after five seconds.
 */
#include "VirtualCardProcess.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kirn::test {
namespace {

// This limit applies to each wait for more output. command loops until a whole line has arrived,
// so its total wait can be longer.
constexpr int AnswerTimeoutMs = 15000;

} // namespace

VirtualCardProcess::VirtualCardProcess(const QString &homeFolder, quint16 vpcdPort)
{
    const QString path = program();
    if (path.isEmpty()) {
        m_startError = QStringLiteral("kirn-vicc is not built");
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(path, {QStringLiteral("--home"), homeFolder, QStringLiteral("--port"), QString::number(vpcdPort)});
    if (!m_process.waitForStarted())
        m_startError = QStringLiteral("kirn-vicc did not start: %1").arg(m_process.errorString());
}

VirtualCardProcess::~VirtualCardProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();   // the end of its input ends it
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString VirtualCardProcess::program()
{
    // KIRN_TEST_BINARY_DIR is searched first and the test executable's own folder second; an empty
    // folder is skipped.
    for (const QString &folder : {qEnvironmentVariable("KIRN_TEST_BINARY_DIR"), QCoreApplication::applicationDirPath()}) {
        const QString path = folder + QStringLiteral("/kirn-vicc");
        if (!folder.isEmpty() && QFileInfo(path).isExecutable())
            return path;
    }
    return QString();
}

QString VirtualCardProcess::insert(const QString &cardName)
{
    return command(QStringLiteral("insert ") + cardName);
}

QString VirtualCardProcess::remove()
{
    return command(QStringLiteral("remove"));
}

QString VirtualCardProcess::answerNextWith(quint16 status)
{
    // The status is sent as four lowercase hex digits, so 0x9000 becomes "answer 9000".
    return command(QStringLiteral("answer %1").arg(status, 4, 16, QLatin1Char('0')));
}

QString VirtualCardProcess::command(const QString &line)
{
    if (!m_startError.isEmpty())
        return m_startError;
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    // Output can arrive in pieces, so the loop waits until a full line is buffered.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(AnswerTimeoutMs))
            return QStringLiteral("kirn-vicc gave no answer to \"%1\"").arg(line);
    }
    const QString answer = QString::fromUtf8(m_process.readLine()).trimmed();
    return answer == QLatin1String("ok") ? QString() : answer;
}

} // namespace kirn::test
