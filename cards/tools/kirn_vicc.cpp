// kirn-vicc: a virtual SLE4442 card for the vpcd virtual reader of pcsc-lite, so that the
// program's PC/SC reader can be tried and tested without a card reader. It presents cards of
// the simulated card store (made with kirn-card) and keeps their files up to date.

#include "VpcdLink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <unistd.h>

namespace {

using kirn::cards::SimulatedCardStore;
using kirn::cards::vicc::VpcdLink;

constexpr int ConnectTimeoutMs = 5000;
constexpr int FollowIntervalMs = 200;
// Time for vpcd (polled by pcscd about every 0.4 s) to see a card leave before the next one
// is inserted.
constexpr int SwapPauseMs = 1000;

// Reads commands from standard input, one a line, and answers each with "ok" or
// "error <reason>":
//   insert NAME    connect to vpcd with the card NAME of the store
//   remove         take the card out
//   answer SW      answer the next command with the status word SW (four hex digits)
//   quit           end
class CommandShell : public QObject
{
public:
    CommandShell(VpcdLink &link, bool quitAtEndOfInput)
        : m_link(link)
        , m_quitAtEnd(quitAtEndOfInput)
        , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
        , m_out(stdout)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &CommandShell::readInput);
    }

private:
    void readInput()
    {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            m_notifier.setEnabled(false);
            if (m_quitAtEnd)
                QCoreApplication::quit();
            return;
        }
        m_input.append(buffer, int(n));
        for (int end = m_input.indexOf('\n'); end >= 0; end = m_input.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_input.left(end)).trimmed();
            m_input.remove(0, end + 1);
            if (!line.isEmpty())
                run(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        }
    }

    void run(const QStringList &words)
    {
        const QString command = words.first();
        QString error;
        if (command == QLatin1String("insert") && words.size() == 2) {
            if (m_link.insert(words.at(1), ConnectTimeoutMs, &error))
                reply();
            else
                reply(error);
        } else if (command == QLatin1String("remove") && words.size() == 1) {
            m_link.remove();
            reply();
        } else if (command == QLatin1String("answer") && words.size() == 2) {
            bool ok = false;
            const uint status = words.at(1).toUInt(&ok, 16);
            if (!ok || words.at(1).size() != 4)
                reply(QStringLiteral("状态字必须是4位十六进制数字：%1").arg(words.at(1)));
            else if (!m_link.answerNextWith(quint16(status)))
                reply(QStringLiteral("读卡器中没有卡"));
            else
                reply();
        } else if (command == QLatin1String("quit") && words.size() == 1) {
            reply();
            QCoreApplication::quit();
        } else {
            reply(QStringLiteral("不认识的命令：%1").arg(words.join(QLatin1Char(' '))));
        }
    }

    void reply(const QString &error = QString())
    {
        if (error.isEmpty())
            m_out << "ok" << Qt::endl;
        else
            m_out << "error " << error << Qt::endl;
    }

    VpcdLink &m_link;
    bool m_quitAtEnd;
    QSocketNotifier m_notifier;
    QTextStream m_out;
    QByteArray m_input;
};

// Keeps vpcd's slot holding the card that the store's reader slot names, so that kirn-card
// insert and remove work on the virtual PC/SC reader as on the simulated one.
class SlotFollower : public QObject
{
public:
    SlotFollower(SimulatedCardStore &store, VpcdLink &link)
        : m_store(store)
        , m_link(link)
        , m_err(stderr)
    {
        connect(&m_timer, &QTimer::timeout, this, &SlotFollower::follow);
        connect(&m_link, &VpcdLink::droppedByReader, this, [this] { m_presented.reset(); });
        m_timer.start(FollowIntervalMs);
        follow();
    }

private:
    void follow()
    {
        const SimulatedCardStore::Slot slot = m_store.slot();
        const bool same = m_presented && m_presented->card == slot.card && m_presented->insertion == slot.insertion;
        if (same && (slot.card.isEmpty() || m_link.holdsCard()))
            return;
        if (m_link.holdsCard()) {
            m_link.remove();
            m_removedAt = QDateTime::currentMSecsSinceEpoch();
            m_err << QStringLiteral("卡已取出") << Qt::endl;
        }
        if (QDateTime::currentMSecsSinceEpoch() - m_removedAt < SwapPauseMs)
            return;
        if (!slot.card.isEmpty()) {
            QString error;
            if (!m_link.insert(slot.card, ConnectTimeoutMs, &error)) {
                if (error != m_lastError)
                    m_err << error << Qt::endl;
                m_lastError = error;
                return;
            }
            m_lastError.clear();
            m_err << QStringLiteral("卡 %1 已插入虚拟读卡器").arg(slot.card) << Qt::endl;
        }
        m_presented = slot;
    }

    SimulatedCardStore &m_store;
    VpcdLink &m_link;
    QTimer m_timer;
    QTextStream m_err;
    std::optional<SimulatedCardStore::Slot> m_presented;
    qint64 m_removedAt = 0;
    QString m_lastError;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kirn-vicc"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "虚拟SLE4442卡：把模拟读卡器的卡（kirn-card 建立）插入 pcsc-lite 的 vpcd 虚拟读卡器\n\n"
        "标准输入的命令（每行一条，回答 ok 或 error 原因）:\n"
        "  insert NAME    把卡插入虚拟读卡器\n"
        "  remove         把卡取出\n"
        "  answer SW      下一条命令只回答状态字 SW（4位十六进制）\n"
        "  quit           结束"));
    parser.addHelpOption();
    const QCommandLineOption homeOption(QStringLiteral("home"),
        QStringLiteral("程序的主目录（默认取环境变量 KIRN_HOME，再默认当前目录）"), QStringLiteral("DIR"));
    const QCommandLineOption hostOption(QStringLiteral("host"),
        QStringLiteral("vpcd 所在的主机（默认 127.0.0.1）"), QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("vpcd 读卡器槽的端口（默认 35963，即 /etc/reader.conf.d/vpcd 的第一个槽）"),
        QStringLiteral("PORT"), QStringLiteral("35963"));
    const QCommandLineOption followOption(QStringLiteral("follow"),
        QStringLiteral("跟随模拟读卡器：kirn-card insert/remove 插入或取出的卡同样插入或取出虚拟读卡器"));
    parser.addOptions({homeOption, hostOption, portOption, followOption});
    parser.process(app);

    QString home = parser.value(homeOption);
    if (home.isEmpty())
        home = qEnvironmentVariable("KIRN_HOME");
    if (home.isEmpty())
        home = QDir::currentPath();
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port == 0 || port > 0xFFFF) {
        QTextStream(stderr) << QStringLiteral("端口不对：%1").arg(parser.value(portOption)) << Qt::endl;
        return 2;
    }

    SimulatedCardStore store(home);
    VpcdLink link(store, parser.value(hostOption), quint16(port));
    const bool follow = parser.isSet(followOption);
    CommandShell shell(link, !follow);
    std::unique_ptr<SlotFollower> follower;
    if (follow)
        follower = std::make_unique<SlotFollower>(store, link);
    return app.exec();
}
