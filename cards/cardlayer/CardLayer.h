#pragma once

#include "app/AppContext.h"
#include "cardlayer/CardDevice.h"
#include "cardlayer/KeyFile.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kirn::cards {

// How an issue ended. Callers go on with their own work after `Written` and `Skipped` (the
// card was not there for the write; its message has been shown) and stop after `Failed`.
enum class IssueOutcome { Written, Skipped, Failed };

// What a new card receives when it is issued.
struct CardIssue
{
    QString cardNumber;    // at most six single-byte characters
    double balance = 0;    // money on the card
    double usableAmount = 0;   // written once: the usable amount of a sale, the member's total
                               // consumption at a replacement
    double points = 0;     // starting points
    QString blankPsc;      // the security code the blank card is expected to carry
};

// The only place that talks to the card reader. Opens the reader once, keeps its handle,
// holds the installation's security codes and runs the card sequences of the card windows,
// front desk and checkout. Every failure is shown to the operator through the prompter; the
// callers only stop or go on. With the card layer switched off (SYSCARD/CARDTYPE not "IC")
// no reader or card is touched: the steps of a write report that the caller may go on, the
// checks and reads report that there is no card.
class CardLayer final : public CardLayerHooks
{
public:
    // Waits between successive card writes; injectable so that tests do not sleep.
    using Pause = std::function<void(int milliseconds)>;
    static constexpr int WritePause = 10;

    CardLayer(AppContext &context, std::unique_ptr<CardDevice> device, Pause pause = {});

    bool enabled() const { return m_context.configuration().cardLayerOn(); }

    // Main-window hooks: open the port at creation, reload the codes at every activation.
    bool openPort() override { return opencardport(); }
    void loadKeys() override { loadcardpwd(); }

    // Opens the reader on the configured port and keeps the handle.
    bool opencardport();
    // Reads the key file's two codes, falling back on 2B2B2B / 7C5E19 with a message.
    void loadcardpwd();
    // A card is present and is a 4442 memory card.
    bool checkcard();
    // Presents the issued-card code (afterformatpwd).
    bool checkcardpwd();
    // The card number at address 32: the text up to the first zero byte; empty when unreadable.
    QString readcardno();
    // Ends the access to the card (IC_Down).
    void endAccess();

    // Writes a blank card for a member; the caller has run checkcard.
    IssueOutcome issuecard(const CardIssue &issue);
    // Rewrites the account fields at a card payment: the member's new balance and points and
    // the amount charged. False when nothing or not everything could be written.
    bool paycard(double newBalance, double amountCharged, double points);

    // What a "读卡" button does: checkcard, readcardno, IC_Down. Nothing when there is no card.
    std::optional<QString> readCardNumber();
    // The balance at address 48 within a running access (after checkcardpwd); nothing when it
    // cannot be read. Does not end the access.
    std::optional<float> readBalance();
    // The top-up write: checkcard, checkcardpwd, then the balance on the card raised by
    // `addition` (read from the card in the same access, so it never rests on an older read),
    // IC_Down. The new balance goes to `newBalance`.
    bool topupcard(double addition, float *newBalance = nullptr);

    // Empty when the number fits a card, otherwise the message that refuses it.
    static QString cardNumberProblem(const QString &number);

    const CardKeys &keys() const { return m_keys; }
    const QString &presentedPsc() const { return m_presentedPsc; }
    qint32 handle() const { return m_handle; }
    qint16 lastResult() const { return m_lastResult; }
    CardDevice &device() { return *m_device; }

private:
    bool presentPsc(const QString &psc);
    bool writeBytes(int address, const QByteArray &bytes);
    bool writeFloat(int address, double value);
    std::optional<float> readFloat(int address);
    void pause() { m_pause(WritePause); }
    void tell(const QString &message);
    // Shows the message, ends the access and gives the outcome of a stopped sequence.
    IssueOutcome stopIssue(const QString &message);
    bool stopAccess(const QString &message);
    qint16 track(qint16 result) { m_lastResult = result; return result; }

    AppContext &m_context;
    std::unique_ptr<CardDevice> m_device;
    Pause m_pause;
    qint32 m_handle = -1;
    qint16 m_lastResult = 0;
    CardKeys m_keys;
    QString m_presentedPsc;
    bool m_keyFileMessageShown = false;
};

// The card layer over the reader the configuration selects (SYSCARD/READER).
std::unique_ptr<CardLayer> makeCardLayer(AppContext &context);

} // namespace kirn::cards
