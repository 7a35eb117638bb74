#include "VpcdLink.h"

#include <QtEndian>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace kirn::cards::vicc {
namespace {

constexpr int LengthSize = 2;

} // namespace

void VpcdLink::acknowledgeAtOnce()
{
#ifdef TCP_QUICKACK
    // vpcd sends a frame's length and its message in two writes, and holds the second back
    // until the first is acknowledged: a delayed acknowledgement would cost 40 ms per message.
    // Linux drops out of quick-ack mode by itself, so this is renewed after every read.
    const int on = 1;
    ::setsockopt(int(m_socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

VpcdLink::VpcdLink(SimulatedCardStore &store, QString host, quint16 port, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_host(std::move(host))
    , m_port(port)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &VpcdLink::readFrames);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_responder) {
            m_responder.reset();
            emit droppedByReader();
        }
    });
}

VpcdLink::~VpcdLink()
{
    // The socket's last signals must not reach a half-destroyed link.
    m_socket.disconnect(this);
    remove();
}

bool VpcdLink::insert(const QString &cardName, int timeoutMs, QString *error)
{
    if (!m_store.exists(cardName)) {
        *error = QStringLiteral("没有卡 %1").arg(cardName);
        return false;
    }
    remove();
    m_socket.connectToHost(m_host, m_port);
    if (!m_socket.waitForConnected(timeoutMs)) {
        *error = QStringLiteral("无法连接虚拟读卡器 %1:%2：%3").arg(m_host).arg(m_port).arg(m_socket.errorString());
        m_socket.abort();
        return false;
    }
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_responder = std::make_unique<Sle4442Responder>(m_store, cardName);
    m_pending.clear();
    return true;
}

void VpcdLink::remove()
{
    m_responder.reset();
    m_socket.abort();
    m_pending.clear();
}

bool VpcdLink::answerNextWith(quint16 status)
{
    if (!m_responder)
        return false;
    m_responder->answerNextWith(status);
    return true;
}

void VpcdLink::readFrames()
{
    m_pending += m_socket.readAll();
    acknowledgeAtOnce();
    while (m_responder && m_pending.size() >= LengthSize) {
        const int length = qFromBigEndian<quint16>(m_pending.constData());
        if (m_pending.size() < LengthSize + length)
            return;
        const QByteArray message = m_pending.mid(LengthSize, length);
        m_pending.remove(0, LengthSize + length);
        const auto answer = m_responder->answer(message);
        if (!answer)
            continue;
        QByteArray frame(LengthSize, '\0');
        qToBigEndian(quint16(answer->size()), frame.data());
        m_socket.write(frame + *answer);
        m_socket.flush();
    }
}

} // namespace kirn::cards::vicc
