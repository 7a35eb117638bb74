/*
 * Turns the reader library's calls into the shop's card operations: opening the port, loading
 * codes, issuing, rewriting, paying, topping up, refunding, settling and reading. Each operation
 * checks its inputs before it touches the card. It then opens an access with checkcard and reads
 * the account area. The card must be issued, carry the right number and be undamaged before any
 * code is presented. Fields are written with pauses between them and read back to check them, and
 * the access is ended with IC_Down on each exit. m_handle comes from opencardport and m_keys from
 * loadcardpwd; both are shared by every later call.
 */
#include "cardlayer/CardLayer.h"

#include "cardlayer/CardLayout.h"
#include "cardlayer/CardPort.h"
#include "cardlayer/ReaderFactory.h"
#include "text/Gbk.h"
#include "text/Money.h"

#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>

namespace kirn::cards {
namespace {

const QString PortFailed = QStringLiteral("初始化端口出错！");
const QString ReaderNotAnswering = QStringLiteral("IC卡读写器联接错误！");
const QString NoCard = QStringLiteral("没有检测到IC卡，请插卡卡！");
const QString WrongType = QStringLiteral("卡类型不对，请使用本系统默认的IC卡");
const QString PscRefused = QStringLiteral("检验用户密码出错！");
const QString KeyFileMissing = QStringLiteral("IC卡密钥文件没有发现");
const QString KeyFileDamaged = QStringLiteral("IC卡密钥文件已损坏");
const QString AlreadyIssued = QStringLiteral("卡已经初始化");
const QString PscChangeFailed = QStringLiteral("初始化IC卡出错");
const QString NumberWriteFailed = QStringLiteral("写卡号出错");
const QString BalanceWriteFailed = QStringLiteral("写金额出错");
const QString ReadFailed = QStringLiteral("读卡出错！请检查IC卡是否插好");
const QString WriteFailed = QStringLiteral("写卡出错！IC卡上的资料没有写完整，请检查IC卡是否插好");
// %1 is the balance the card still counts as holding; writeAccountChange puts this after
// WriteFailed.
const QString CardKeepsOldValues = QStringLiteral("本次没有写入IC卡，卡上仍是原来的余额 %1 元，请插好IC卡后重试");
const QString CardLocked = QStringLiteral("IC卡已锁死，不能再使用");
const QString LastTryCaption = QStringLiteral("系统提示");
const QString LastTryQuestion = QStringLiteral(
    "IC卡密码只剩最后一次校验机会，如果密码不对，此卡将被永久锁死，不能再使用。\r\n是否仍要校验IC卡密码？");
const QString SystemPscUnfit = QStringLiteral("配置文件中的IC卡密码 ICPWD=“%1”不是6位十六进制数字，不能发卡");
const QString CardNotIssued = QStringLiteral("这张IC卡还没有发卡，不能使用");
const QString CardDamaged = QStringLiteral(
    "IC卡已发卡，但卡上的余额等资料已损坏，不能使用。\r\n请按数据库中的会员资料重写此卡");
const QString WrongCard = QStringLiteral("读卡器中的卡不是该会员的卡\r\nIC卡上的卡号“%1”与会员卡号“%2”不符，没有写卡");
const QString AmountOutOfRange = QStringLiteral("金额 %1 超出IC卡允许的范围（-%2 至 %2 元），没有写卡");
const QString ShopNumberUnfit = QStringLiteral("店号“%1”不能写入IC卡，请先在系统参数中设置店号（字母、数字或汉字）");
const QString NumberEmpty = QStringLiteral("卡号不能为空");
const QString NumberTooLong = QStringLiteral("IC卡只能存放6位以内的卡号，卡号“%1”太长");
const QString NumberNotSingleByte = QStringLiteral("IC卡卡号只能由字母、数字或符号组成，卡号“%1”不能写入IC卡");

// The pause used between card writes when the constructor is given none.
void sleepPause(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// An amount as it is written to a card: whole cents, in single precision.
float cardAmount(Money amount)
{
    // Narrowing to float keeps only the nearest representable value. For example, 12.34 yuan is
    // stored as about 12.3400002.
    return static_cast<float>(amount.toYuan());
}

// What a float field of the card holds, to the cent.
Money fromCard(float value)
{
    return Money::fromYuan(double(value));
}

QString amountText(double yuan)
{
    // Finite amounts get two decimals, for example 1e9 prints as 1000000000.00. Other values are
    // printed as QString::number gives them.
    return std::isfinite(yuan) ? QString::number(yuan, 'f', 2) : QString::number(yuan);
}

} // namespace

CardLayer::CardLayer(AppContext &context, std::unique_ptr<CardDevice> device, Pause pause)
    : m_context(context)
    , m_device(std::move(device))
    , m_pause(pause ? std::move(pause) : Pause(sleepPause))
{
}

void CardLayer::tell(const QString &message)
{
    m_context.prompter().warn(message);
}

bool CardLayer::opencardport()
{
    // With card work off, the port counts as opened and callers go on.
    if (!enabled())
        return true;
    const auto port = cardportno(m_context.configuration().cardComm);
    // A setting that cardportno cannot map is treated like a failed IC_InitComm, by storing the
    // negative handle -1.
    m_handle = port ? m_device->IC_InitComm(*port) : -1;
    if (m_handle < 0) {
        tell(PortFailed);
        return false;
    }
    return true;
}

void CardLayer::loadcardpwd()
{
    const keyfile::ReadResult result = keyfile::readKeys(m_context.homeFolder());
    if (result.state == keyfile::State::Read) {
        m_keys = result.keys;
        m_keyFileMessageShown = false;
        return;
    }
    // The defaults keep m_keys filled. Any code that is not six hex digits is later skipped by
    // presentCodes, so it is never sent to the card.
    m_keys = CardKeys::defaults();
    // Closing the message re-activates the main window, which loads the codes again: say it
    // once until the file can be read.
    if (!m_keyFileMessageShown) {
        m_keyFileMessageShown = true;
        tell(result.state == keyfile::State::Missing ? KeyFileMissing : KeyFileDamaged);
    }
}

bool CardLayer::checkcard()
{
    if (!enabled())
        return false;
    // A negative status means no reader and 1 means no card. Otherwise the card must be of SLE4442
    // type. On success the access stays open, and the caller must end it.
    const qint16 status = track(m_device->IC_Status(m_handle));
    if (status < 0) {
        tell(ReaderNotAnswering);
        return false;
    }
    if (status == CardDevice::NoCardStatus) {
        tell(NoCard);
        return false;
    }
    if (track(m_device->IC_InitType(m_handle, CardDevice::Sle4442Type)) != 0) {
        tell(WrongType);
        return false;
    }
    return true;
}

bool CardLayer::presentPsc(const QString &psc)
{
    m_presentedPsc = psc;
    return track(m_device->IC_CheckPass_4442hex(m_handle, m_presentedPsc)) == 0;
}

bool CardLayer::presentCodes(const QStringList &codes, QString *accepted)
{
    // Codes are tried in order, and the counter is read again before each one. With the list
    // {blank, shop} and 3 tries left, a refused blank code leaves 2 tries for the shop code.
    for (const QString &code : codes) {
        // A code that is not six hex digits (keys not loaded, a mistyped setting) is never sent.
        if (!psc::isValid(code))
            continue;
        const qint16 tries = track(m_device->IC_ReadCount_4442(m_handle));
        if (tries < 0) {
            tell(ReadFailed);
            return false;
        }
        if (tries == 0) {
            tell(CardLocked);
            return false;
        }
        // The last try is never spent without the operator's word: a wrong code now would
        // lock the card for good.
        if (tries == 1 && !m_context.prompter().confirm(LastTryCaption, LastTryQuestion, PromptButtons::YesNo,
                                                        PromptKind::Warning))
            return false;
        if (presentPsc(code)) {
            if (accepted)
                *accepted = code;
            return true;
        }
    }
    // Reached when every valid code was refused, and also when the list held no valid code at all.
    tell(PscRefused);
    return false;
}

bool CardLayer::checkcardpwd()
{
    if (!enabled())
        return false;
    // Only the code set after formatting is tried for an issued card.
    return presentCodes({m_keys.afterformatpwd});
}

QString CardLayer::readcardno()
{
    if (!enabled())
        return QString();
    QByteArray field;
    // A short read is refused as well, so a partial field never reaches the decoder.
    if (track(m_device->IC_Read(m_handle, layout::CardNumber, layout::CardNumberLength, &field)) != 0
        || field.size() != layout::CardNumberLength)
        return QString();
    return layout::cardNumberFromField(field);
}

void CardLayer::endAccess()
{
    if (enabled())
        track(m_device->IC_Down(m_handle));
}

bool CardLayer::writeBytes(int address, const QByteArray &bytes)
{
    return track(m_device->IC_Write(m_handle, address, bytes)) == 0;
}

bool CardLayer::writeFloat(int address, double value)
{
    return track(m_device->IC_Write_Float(m_handle, address, static_cast<float>(value))) == 0;
}

std::optional<float> CardLayer::readFloat(int address)
{
    float value = 0;
    if (track(m_device->IC_Read_Float(m_handle, address, &value)) != 0)
        return std::nullopt;
    return value;
}

std::optional<layout::CardContents> CardLayer::readAccountArea(QByteArray *raw)
{
    QByteArray area;
    // One read covers the whole account area, so all decoded fields come from the same moment. raw
    // keeps the bytes so callers can check fields the decoder does not return, such as the shop
    // number.
    if (track(m_device->IC_Read(m_handle, layout::AccountArea, layout::AccountAreaLength, &area)) != 0
        || area.size() != layout::AccountAreaLength)
        return std::nullopt;
    if (raw)
        *raw = area;
    return layout::decodeAccountArea(area);
}

IssueOutcome CardLayer::stopIssue(const QString &message)
{
    stopAccess(message);
    return IssueOutcome::Failed;
}

bool CardLayer::stopAccess(const QString &message)
{
    // Always returns false, so callers can return its result directly.
    tell(message);
    // Whatever was verified in this access must not carry over to the next one.
    endAccess();
    return false;
}

QString CardLayer::cardNumberProblem(const QString &number)
{
    if (number.isEmpty())
        return NumberEmpty;
    // Only printable ASCII other than space passes. This runs before the length test, so a long
    // Chinese number gets the single-byte message, not the too-long one.
    for (const QChar c : number) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return NumberNotSingleByte.arg(number);
    }
    // After the character test, characters and bytes count the same, so this length is the field's
    // byte length.
    if (number.size() > layout::CardNumberLength)
        return NumberTooLong.arg(number);
    return QString();
}

QString CardLayer::amountProblem(double amount)
{
    if (layout::isSaneAmount(amount))
        return QString();
    // MaxAmount is printed with no decimals and fills both ends of the range in the message.
    return AmountOutOfRange.arg(amountText(amount), QString::number(layout::MaxAmount, 'f', 0));
}

QString CardLayer::fieldProblem(const QString &cardNumber, QByteArray *shopBytes) const
{
    if (const QString problem = cardNumberProblem(cardNumber); !problem.isEmpty())
        return problem;
    const QString shop = m_context.parameters().pointId;
    const auto bytes = gbk::encode(shop);
    // The shop number is written with its own length: an empty one, one without a GBK form or
    // one wider than its field would leave the field unwritten or cut.
    if (shop.isEmpty() || !bytes || bytes->size() > layout::ShopNumberMaxLength)
        return ShopNumberUnfit.arg(shop);
    *shopBytes = *bytes;
    return QString();
}

IssueOutcome CardLayer::issuecard(const CardIssue &issue)
{
    if (!enabled())
        return IssueOutcome::Skipped;
    QByteArray shop;
    QString problem = fieldProblem(issue.cardNumber, &shop);
    // Only the first problem is kept: each later amount is checked only while no problem has been
    // found.
    for (const double amount : {issue.balance.toYuan(), issue.usableAmount.toYuan(), issue.points}) {
        if (problem.isEmpty())
            problem = amountProblem(amount);
    }
    // The code the card will carry must be one: a mistyped setting would leave the card with a
    // code nobody knows.
    if (problem.isEmpty() && !psc::isValid(m_context.configuration().icpwd))
        problem = SystemPscUnfit.arg(m_context.configuration().icpwd);
    if (!problem.isEmpty()) {
        tell(problem);
        return IssueOutcome::Failed;
    }

    // An issued or damaged card is refused from this read, before any code is presented, so it
    // costs no try.
    const auto found = readAccountArea();
    if (!found)
        return stopIssue(ReadFailed);
    if (found->isDamaged()) {
        stopAccess(CardDamaged);
        return IssueOutcome::Damaged;
    }
    if (found->issued)
        return stopIssue(AlreadyIssued);

    endAccess();
    // checkcard has already told the operator why, so Skipped is returned rather than Failed.
    if (!checkcard())
        return IssueOutcome::Skipped;

    // A blank card carries the blank code; one pulled after its code was changed already
    // carries the shop's.
    const QString systemPsc = m_context.configuration().icpwd;
    QStringList codes{issue.blankPsc};
    // When the shop code equals the blank code in any case, it is sent only once, so a refused
    // code does not use up a second try.
    if (systemPsc.compare(issue.blankPsc, Qt::CaseInsensitive) != 0)
        codes << systemPsc;
    QString accepted;
    if (!presentCodes(codes, &accepted)) {
        endAccess();
        return IssueOutcome::Failed;
    }

    // The account first, the code change and the issued mark last: until the mark is on, the
    // card is blank and can be issued again.
    if (!writeBytes(layout::CardNumber, layout::cardNumberField(issue.cardNumber)))
        return stopIssue(NumberWriteFailed);
    if (!writeBytes(layout::ShopNumber, shop))
        return stopIssue(WriteFailed);
    pause();
    if (!writeFloat(layout::PaymentCount, 0))
        return stopIssue(WriteFailed);
    pause();
    // The floats actually written are kept so the read-back below compares exactly the same
    // values.
    const float balance = cardAmount(issue.balance);
    if (!writeFloat(layout::Balance, balance))
        return stopIssue(BalanceWriteFailed);
    const float usable = cardAmount(issue.usableAmount);
    const float points = static_cast<float>(issue.points);
    const std::array<std::pair<int, float>, 3> rest{{
        {layout::UsableAmount, usable},
        {layout::Spending, 0.0f},
        {layout::Points, points},
    }};
    for (const auto &[address, value] : rest) {
        pause();
        if (!writeFloat(address, value))
            return stopIssue(WriteFailed);
    }

    QByteArray raw;
    const auto written = readAccountArea(&raw);
    if (!written)
        return stopIssue(ReadFailed);
    // Payments and spending must read back as 0. The shop number is compared as raw bytes at its
    // offset inside the account area.
    const layout::AccountValues expected{0.0f, balance, 0.0f, points};
    if (written->number != issue.cardNumber || written->accountValues() != expected
        || written->usableAmount != usable
        || raw.mid(layout::ShopNumber - layout::AccountArea, shop.size()) != shop)
        return stopIssue(WriteFailed);

    // The code changes only when the blank code was the one accepted. A card that already took the
    // shop code keeps it.
    if (accepted != systemPsc && track(m_device->IC_ChangePass_4442hex(m_handle, systemPsc)) != 0)
        return stopIssue(PscChangeFailed);
    pause();
    // The issued mark goes last. Any failure before it leaves the card blank, so issuing can be
    // retried.
    if (!writeBytes(layout::IssuedFlag, QByteArray(1, layout::IssuedMark)))
        return stopIssue(WriteFailed);
    endAccess();
    return IssueOutcome::Written;
}

bool CardLayer::rewritecard(const CardAccount &account)
{
    // With card work off, the books go ahead as if the card had been rewritten.
    if (!enabled())
        return true;
    QByteArray shop;
    QString problem = fieldProblem(account.cardNumber, &shop);
    for (const double amount : {account.balance.toYuan(), account.usableAmount.toYuan(), account.payments,
                                account.spending.toYuan(), account.points}) {
        if (problem.isEmpty())
            problem = amountProblem(amount);
    }
    if (!problem.isEmpty()) {
        tell(problem);
        return false;
    }
    if (!checkcard())
        return false;
    const auto found = readAccountArea();
    if (!found)
        return stopAccess(ReadFailed);
    if (!found->issued)
        return stopAccess(CardNotIssued);
    // The wrong card is refused before the code check, so it costs no try.
    if (found->number != account.cardNumber)
        return stopAccess(wrongCardMessage(found->number, account.cardNumber));
    if (!checkcardpwd()) {
        endAccess();
        return false;
    }

    // A negative payment count is written as 0.
    const layout::AccountValues values{static_cast<float>(std::max(0.0, account.payments)), cardAmount(account.balance),
                                       cardAmount(account.spending), static_cast<float>(account.points)};
    const float usable = cardAmount(account.usableAmount);
    if (!writeBytes(layout::CardNumber, layout::cardNumberField(account.cardNumber))
        || !writeBytes(layout::ShopNumber, shop))
        return stopAccess(WriteFailed);
    pause();
    if (!writeFloat(layout::UsableAmount, usable))
        return stopAccess(WriteFailed);
    pause();
    if (!writeAccountValues(values))
        return stopAccess(WriteFailed);
    // Every value written is read back and compared, so a write that did not take is reported as
    // WriteFailed.
    const auto written = readAccountArea();
    if (!written || written->accountValues() != values || written->usableAmount != usable)
        return stopAccess(WriteFailed);
    // The account of record replaces whatever change was left unfinished.
    if (written->changePending && !writeBytes(layout::ChangeMark, QByteArray(1, layout::ChangeDone)))
        return stopAccess(WriteFailed);
    endAccess();
    return true;
}

QString CardLayer::wrongCardMessage(const QString &inReader, const QString &expected)
{
    return WrongCard.arg(inReader, expected);
}

std::optional<layout::CardContents> CardLayer::openAccount(const QString &cardNumber)
{
    if (!checkcard())
        return std::nullopt;
    // The access stays open for the caller only on success; each failing path ends it.
    auto found = readAccountArea();
    if (!found) {
        stopAccess(ReadFailed);
        return std::nullopt;
    }
    // Judged before any code is presented, so a blank or foreign card costs no try.
    if (!found->issued) {
        stopAccess(CardNotIssued);
        return std::nullopt;
    }
    // The card the write is meant for, read in this access: another member's card put in while
    // the operator answered a question gets nothing.
    if (found->number != cardNumber) {
        stopAccess(wrongCardMessage(found->number, cardNumber));
        return std::nullopt;
    }
    if (found->isDamaged()) {
        stopAccess(CardDamaged);
        return std::nullopt;
    }
    if (!checkcardpwd()) {
        endAccess();
        return std::nullopt;
    }
    return found;
}

bool CardLayer::writeAccountValues(const layout::AccountValues &values)
{
    if (!writeFloat(layout::Balance, values.balance))
        return false;
    pause();
    if (!writeFloat(layout::PaymentCount, values.payments))
        return false;
    pause();
    if (!writeFloat(layout::Spending, values.spending))
        return false;
    pause();
    return writeFloat(layout::Points, values.points);
}

bool CardLayer::writeAccountChange(const layout::CardContents &before, const layout::AccountValues &target)
{
    const layout::AccountValues old = before.settledValues();
    // The message tells the operator which balance the card keeps, taken from the values it
    // counted as holding before this change.
    const QString failed = WriteFailed + QStringLiteral("\r\n") + CardKeepsOldValues.arg(amountText(old.balance));
    // An unfinished change keeps its record: the card still counts as holding those values.
    if (!before.changePending) {
        // Order matters here. The old values and the pending mark are written first, then the new
        // values, then the done mark. A write cut off in between leaves the record of the old
        // values on the card.
        if (!writeBytes(layout::ChangeOldValues, layout::encodeAccountValues(old))
            || !writeBytes(layout::ChangeMark, QByteArray(1, layout::ChangePending)))
            return stopAccess(failed);
        pause();
    }
    if (!writeAccountValues(target))
        return stopAccess(failed);
    const auto written = readAccountArea();
    // The pending mark must still be set and the new values must read back exactly before the
    // change is marked done.
    if (!written || !written->changePending || written->accountValues() != target)
        return stopAccess(failed);
    pause();
    if (!writeBytes(layout::ChangeMark, QByteArray(1, layout::ChangeDone)))
        return stopAccess(failed);
    return true;
}

bool CardLayer::amountsFit(std::initializer_list<double> amounts)
{
    for (const double amount : amounts) {
        if (const QString problem = amountProblem(amount); !problem.isEmpty()) {
            tell(problem);
            return false;
        }
    }
    return true;
}

bool CardLayer::changeAccount(const QString &cardNumber, const AccountChange &change)
{
    const auto card = openAccount(cardNumber);
    if (!card)
        return false;
    QString problem;
    // The callback builds the target from the values the card counts as holding. When it returns
    // nothing, its problem text is shown and the access is ended.
    const std::optional<layout::AccountValues> target = change(card->settledValues(), &problem);
    if (!target)
        return stopAccess(problem);
    if (!writeAccountChange(*card, *target))
        return false;
    endAccess();
    return true;
}

bool CardLayer::paycard(const QString &cardNumber, Money newBalance, Money amountCharged, double points)
{
    if (!enabled())
        return true;
    if (!amountsFit({newBalance.toYuan(), amountCharged.toYuan(), points}))
        return false;
    return changeAccount(cardNumber, [&](const layout::AccountValues &old, QString *problem) -> std::optional<layout::AccountValues> {
        // Spending adds up on the card: old spending 100.00 plus a charge of 25.50 gives 125.50.
        // Payments go up by one. Balance and points take the given values instead of being
        // increased.
        const Money spending = fromCard(old.spending) + amountCharged;
        const layout::AccountValues target{old.payments + 1, cardAmount(newBalance), cardAmount(spending),
                                           static_cast<float>(points)};
        // The summed spending is checked on its own, since it can go out of range even when each
        // input was in range.
        if (!target.isSane() || !amountProblem(spending).isEmpty()) {
            *problem = amountProblem(spending);
            return std::nullopt;
        }
        return target;
    });
}

bool CardLayer::topupcard(const QString &cardNumber, Money addition, Money *newBalance)
{
    if (!enabled())
        return true;
    if (!amountsFit({addition.toYuan()}))
        return false;
    Money written;
    const bool changed = changeAccount(cardNumber, [&](const layout::AccountValues &old, QString *problem) -> std::optional<layout::AccountValues> {
        // The raise starts from the card's own balance, not the books: 50.00 on the card plus
        // 20.00 gives 70.00. That 70.00 is what newBalance reports after success.
        const Money raised = fromCard(old.balance) + addition;
        if (*problem = amountProblem(raised); !problem->isEmpty())
            return std::nullopt;
        layout::AccountValues target = old;
        target.balance = cardAmount(raised);
        written = raised;
        return target;
    });
    // newBalance is set only when the write succeeded.
    if (changed && newBalance)
        *newBalance = written;
    return changed;
}

bool CardLayer::refundcard(const QString &cardNumber, Money newBalance, Money amountRefunded, double points)
{
    if (!enabled())
        return true;
    if (!amountsFit({newBalance.toYuan(), amountRefunded.toYuan(), points}))
        return false;
    return changeAccount(cardNumber, [&](const layout::AccountValues &old, QString *) -> std::optional<layout::AccountValues> {
        // A bill paid from an earlier card of the member was never counted on this one: payments
        // and spending never go below 0.
        return layout::AccountValues{std::max(0.0f, old.payments - 1), cardAmount(newBalance),
                                     cardAmount(std::max(Money(), fromCard(old.spending) - amountRefunded)),
                                     static_cast<float>(points)};
    });
}

bool CardLayer::settlecard(const QString &cardNumber, Money balance, double points)
{
    if (!enabled())
        return true;
    if (!amountsFit({balance.toYuan(), points}))
        return false;
    return changeAccount(cardNumber, [&](const layout::AccountValues &old, QString *) -> std::optional<layout::AccountValues> {
        layout::AccountValues target = old;
        // Only balance and points are replaced; payments and spending keep what the card holds.
        target.balance = cardAmount(balance);
        target.points = static_cast<float>(points);
        return target;
    });
}

// Says nothing to the operator on any path. A missing reader or card returns before the access is
// ended.
std::optional<QString> CardLayer::cardInReader()
{
    if (!enabled())
        return std::nullopt;
    const qint16 status = track(m_device->IC_Status(m_handle));
    if (status < 0 || status == CardDevice::NoCardStatus)
        return std::nullopt;
    std::optional<QString> number;
    if (track(m_device->IC_InitType(m_handle, CardDevice::Sle4442Type)) == 0) {
        const QString read = readcardno();
        // The number counts only when the last recorded device result is 0, so a failed read gives
        // nothing rather than an empty number.
        if (m_lastResult == 0)
            number = read;
    }
    endAccess();
    return number;
}

std::optional<QString> CardLayer::readCardNumber()
{
    if (!checkcard())
        return std::nullopt;
    const QString number = readcardno();
    // Unlike cardInReader, a failed read is reported to the operator.
    const bool read = m_lastResult == 0;
    endAccess();
    if (!read) {
        tell(ReadFailed);
        return std::nullopt;
    }
    return number;
}

std::optional<CardReading> CardLayer::inspectcard()
{
    if (!checkcard())
        return std::nullopt;
    const auto found = readAccountArea();
    // The access is ended before the result is judged. The state checks damage first, then the
    // issued mark, and otherwise the card is blank.
    endAccess();
    if (!found) {
        tell(ReadFailed);
        return std::nullopt;
    }
    CardReading reading;
    reading.contents = *found;
    reading.state = found->isDamaged() ? CardState::Damaged
        : found->issued               ? CardState::Issued
                                      : CardState::Blank;
    return reading;
}

std::optional<float> CardLayer::readBalance()
{
    if (!enabled())
        return std::nullopt;
    // Neither checkcard nor endAccess is called here, so opening and ending the access is left to
    // the caller.
    const auto found = readAccountArea();
    if (!found || found->isDamaged() || !found->issued)
        return std::nullopt;
    return found->settledValues().balance;
}

std::unique_ptr<CardLayer> makeCardLayer(AppContext &context)
{
    // No Pause is passed, so the layer pauses between writes with sleepPause.
    return std::make_unique<CardLayer>(
        context, makeCardDevice(context.configuration().reader, context.homeFolder()));
}

} // namespace kirn::cards
