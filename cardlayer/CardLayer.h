#pragma once

#include "app/AppContext.h"
#include "cardlayer/CardDevice.h"
#include "cardlayer/CardLayout.h"
#include "cardlayer/KeyFile.h"
#include "text/Money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kirn::cards {

// How an issue ended. Callers go on with their own work after `Written` and `Skipped` (the
// card was not there for the write; its message has been shown) and stop after `Failed` and
// `Damaged`. `Damaged`: the card carries the issued mark but its account cannot be trusted;
// nothing was written, and the card can be put right with `rewritecard` from the member's
// values of record.
enum class IssueOutcome { Written, Skipped, Failed, Damaged };

// What a new card receives when it is issued.
struct CardIssue
{
    QString cardNumber;    // at most six single-byte characters
    Money balance;         // money on the card
    Money usableAmount;    // written once: the usable amount of a sale, the member's total
                               // consumption at a replacement
    double points = 0;     // starting points
    QString blankPsc;      // the security code the blank card is expected to carry
};

// Every account field of an issued card, as the database holds it, for `rewritecard`.
struct CardAccount
{
    QString cardNumber;
    Money balance;
    Money usableAmount;
    double payments = 0;   // card payments made
    Money spending;        // money spent from the card
    double points = 0;
};

// What a card in the reader holds.
enum class CardState { Blank, Issued, Damaged };
struct CardReading
{
    CardState state = CardState::Blank;
    layout::CardContents contents;   // raw fields; see contents.settledValues() for the account
    // The account the card counts as holding (the values before an unfinished change).
    layout::AccountValues account() const { return contents.settledValues(); }
};

// The only place that talks to the card reader. Opens the reader once, keeps its handle,
// holds the installation's security codes and runs the card sequences of the card windows,
// front desk and checkout. Every failure is shown to the operator through the prompter; the
// callers only stop or go on. With the card layer switched off (SYSCARD/CARDTYPE not "IC")
// no reader or card is touched: the steps of a write report that the caller may go on, the
// checks and reads report that there is no card.
//
// A card pulled at any moment is never lost:
// - No security code is presented without first reading the card's error counter. A locked
//   card is reported as locked; with one try left the operator is asked before the code is
//   risked (the default answer keeps the card as it is).
// - Issuing writes the account first and the issued mark last, so a card is blank until it is
//   fully issued; a card pulled after its code was changed is finished with the shop's code.
// - Payments and top-ups record the old values on the card before they change it (see
//   layout::ChangeMark) and read the new ones back: they either end with the new values on
//   the card and return true, or return false with the card counting as holding the old
//   values. A retry after a failure therefore counts the payment exactly once.
// - No balance, spending or points figure that is not a number or lies beyond
//   layout::MaxAmount is ever written; a card holding one is reported as damaged.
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
    // Reads the key file's two codes, falling back on 2B2B2B / 7C5E19 with a message (missing
    // or damaged file).
    void loadcardpwd();
    // A card is present and is a 4442 memory card. Starts an access.
    bool checkcard();
    // Presents the issued-card code (afterformatpwd) within an access, guarded by the error
    // counter as described above.
    bool checkcardpwd();
    // The card number at address 32: the text up to the first zero byte; empty when unreadable.
    QString readcardno();
    // Ends the access to the card (IC_Down).
    void endAccess();

    // Writes a blank (or half-issued) card for a member; the caller has run checkcard.
    IssueOutcome issuecard(const CardIssue &issue);
    // Every write to an issued card names the card it is meant for and reads the card number
    // itself, in the same access and before any code is presented: a card swapped for another
    // member's while a question was open is refused ("读卡器中的卡不是该会员的卡") and nothing is
    // written to it, whatever the caller checked before.

    // Puts the account of record back onto an issued card of the same number (the way out for
    // a damaged card): checkcard, code, every field, read back, IC_Down. True when written.
    bool rewritecard(const CardAccount &account);
    // Rewrites the account fields at a card payment from the card `cardNumber`: the member's new
    // balance and points, one more payment and the amount charged added to the spending. Runs its
    // own access (checkcard to IC_Down). True: the card holds the new values. False: nothing
    // changed as far as the card counts (its message says what the card holds), and the caller
    // must not store the payment.
    bool paycard(const QString &cardNumber, Money newBalance, Money amountCharged, double points);
    // The top-up write to the card `cardNumber`: the balance on the card (read in the same access)
    // raised by `addition`. Runs its own access; true and false as with paycard. The new balance
    // goes to `newBalance`.
    bool topupcard(const QString &cardNumber, Money addition, Money *newBalance = nullptr);

    // What the card layer says when the card in the reader is not the one a write is meant for.
    static QString wrongCardMessage(const QString &inReader, const QString &expected);
    // The reverse of paycard when a bill paid from the card is reopened: the member's balance
    // and points of record after the refund, one payment fewer and the refunded amount off the
    // spending (neither below 0). Only onto the card numbered `cardNumber`: another card is
    // refused before any code is presented. True and false as with paycard.
    bool refundcard(const QString &cardNumber, Money newBalance, Money amountRefunded, double points);
    // Puts the member's balance and points of record onto his card (numbered `cardNumber`) after
    // his books changed without it, a top-up deleted or corrected; payments and spending stay.
    // True and false as with paycard.
    bool settlecard(const QString &cardNumber, Money balance, double points);

    // The number of the card in the reader, read without a word to the operator and without a
    // code: nothing when card work is off, the reader does not answer, no card or a card of
    // another kind is in it, or its number cannot be read.
    std::optional<QString> cardInReader();

    // What a "读卡" button does: checkcard, readcardno, IC_Down. Nothing when there is no card.
    std::optional<QString> readCardNumber();
    // What the card holds, read without presenting any code: checkcard, one read, IC_Down.
    // Nothing (with its message) when there is no card or it cannot be read.
    std::optional<CardReading> inspectcard();
    // The balance the card counts as holding, within a running access; nothing when it cannot
    // be read or is not a sane amount. Does not end the access.
    std::optional<float> readBalance();

    // Empty when the number fits a card, otherwise the message that refuses it.
    static QString cardNumberProblem(const QString &number);
    // Empty when the amount may be written to a card, otherwise the message that refuses it.
    // Points and counts are judged as the float field takes them.
    static QString amountProblem(double amount);
    static QString amountProblem(Money amount) { return amountProblem(amount.toYuan()); }

    const CardKeys &keys() const { return m_keys; }
    const QString &presentedPsc() const { return m_presentedPsc; }
    qint32 handle() const { return m_handle; }
    qint16 lastResult() const { return m_lastResult; }
    CardDevice &device() { return *m_device; }

private:
    bool presentPsc(const QString &psc);
    // Presents the codes in turn until one is accepted, reading the error counter before each.
    // The accepted code goes to `accepted`. Shows the message of a refusal.
    bool presentCodes(const QStringList &codes, QString *accepted = nullptr);
    bool writeBytes(int address, const QByteArray &bytes);
    bool writeFloat(int address, double value);
    std::optional<float> readFloat(int address);
    // The account area in one read; its bytes go to `raw` when given.
    std::optional<layout::CardContents> readAccountArea(QByteArray *raw = nullptr);
    // The card number of an issue or rewrite and the shop number: the message that refuses
    // them, or empty. The shop number's bytes go to `shopBytes`.
    QString fieldProblem(const QString &cardNumber, QByteArray *shopBytes) const;
    // Reads the account area of an issued card for a payment or top-up, makes sure it is the card
    // `cardNumber` and presents the code. Ends the access and shows why when the card cannot be
    // used.
    std::optional<layout::CardContents> openAccount(const QString &cardNumber);
    // Writes new account values under the change record and reads them back.
    bool writeAccountChange(const layout::CardContents &before, const layout::AccountValues &target);
    // Tells the first of `amounts` a card cannot hold; false then.
    bool amountsFit(std::initializer_list<double> amounts);
    // What an operation makes of the card's settled values, or nothing with the problem that
    // refuses it.
    using AccountChange = std::function<std::optional<layout::AccountValues>(const layout::AccountValues &old, QString *problem)>;
    // The one frame of every account write: opens the account of `cardNumber` (refusing another
    // card), writes what `change` makes of it and ends the access.
    bool changeAccount(const QString &cardNumber, const AccountChange &change);
    bool writeAccountValues(const layout::AccountValues &values);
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
