#pragma once

#include "cardlayer/SimulatedCardStore.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kirn::cards::vicc {

// The card side of the vpcd virtual reader: answers vpcd's messages for one card of the
// simulated card store as an ACS reader (ACR38U/ACR39U) holding that SLE4442 card would.
//
// vpcd sends one-byte control messages (00 power off, 01 power on, 02 reset, 04 answer-to-
// reset) and command APDUs; power and reset get no answer, the ATR request gets the card's
// ATR as the reader reports it (3B 04 followed by the chip's four ATR bytes), every APDU one
// response. The memory-card commands (class FF) are:
//   FF A4 00 00 01 TT    select card type TT (06: SLE4432/4442/5542)
//   FF B0 00 AA LL       read main memory
//   FF B1 00 00 04       read the security memory (error counter, code once verified)
//   FF B2 00 00 04       read the protection memory (bit clear: byte write-protected)
//   FF D0 00 AA LL ..    update main memory
//   FF D1 00 AA LL ..    write protection memory (protects bytes that equal the data)
//   FF 20 00 00 03 ..    present the code: answers 90 EC, EC the error counter after it
//   FF D2 00 01 03 ..    change the code
// Like the chip, an update of a protected byte or without a verified code changes nothing
// and is not refused; the reader answers 90 00 all the same. A power-off, power-on or reset
// ends the verification. The card is read from the store for every command and stored again
// after every change, so its file always shows what the chip holds.
class Sle4442Responder
{
public:
    Sle4442Responder(SimulatedCardStore &store, QString cardName);

    const QString &cardName() const { return m_cardName; }
    // The answer to one vpcd message, nothing for messages that get none.
    std::optional<QByteArray> answer(const QByteArray &message);
    // The next command is not carried out but answered with this status word alone, as a
    // reader or card in trouble would.
    void answerNextWith(quint16 status) { m_injectedStatus = status; }

    // The ATR the reader reports for a card of the store; empty when there is no such card.
    QByteArray answerToReset() const;

private:
    QByteArray command(const QByteArray &apdu);
    QByteArray memoryCommand(SimulatedCard &card, const QByteArray &apdu, bool *changed);
    void endVerification() { m_verified = false; }

    SimulatedCardStore &m_store;
    QString m_cardName;
    bool m_verified = false;
    bool m_typeSelected = false;
    std::optional<quint16> m_injectedStatus;
};

} // namespace kirn::cards::vicc
