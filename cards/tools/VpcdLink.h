#pragma once

#include "Sle4442Responder.h"

#include <QObject>
#include <QTcpSocket>
#include <memory>

namespace kirn::cards::vicc {

// One card "inserted" into the vpcd virtual reader: a TCP connection to the port vpcd listens
// on for its slot, carrying vpcd's frames (a two-byte big-endian length, then the message)
// both ways. Closing the connection takes the card out of the reader.
class VpcdLink : public QObject
{
    Q_OBJECT

public:
    VpcdLink(SimulatedCardStore &store, QString host, quint16 port, QObject *parent = nullptr);
    ~VpcdLink() override;

    // Connects with the named card of the store; false (with the reason) when the card does not
    // exist or vpcd cannot be reached within `timeoutMs`.
    bool insert(const QString &cardName, int timeoutMs, QString *error);
    // Closes the connection: vpcd sees the card leave at its next poll.
    void remove();
    bool holdsCard() const { return m_responder && m_socket.state() == QAbstractSocket::ConnectedState; }
    QString cardName() const { return m_responder ? m_responder->cardName() : QString(); }
    // Answers the next command with this status word alone (see Sle4442Responder).
    bool answerNextWith(quint16 status);

signals:
    // vpcd closed the connection (pcscd stopped).
    void droppedByReader();

private:
    void readFrames();
    void acknowledgeAtOnce();

    SimulatedCardStore &m_store;
    QString m_host;
    quint16 m_port;
    QTcpSocket m_socket;
    QByteArray m_pending;
    std::unique_ptr<Sle4442Responder> m_responder;
};

} // namespace kirn::cards::vicc
