/*
 * Runs the program's card sequences (issue, pay, top up, read number and balance) over a
 * CardDevice, and reports each failure to the user with a fixed message through the prompter. An
 * access starts with checkcard (status, then type) and, where writing is needed, checkcardpwd. It
 * ends with endAccess, whose IC_Down drops the verified code; stopAccess and stopIssue show a
 * message and then end the access. While the layer is disabled, the write sequences report success
 * or Skipped without touching the device. Pauses between writes come from an injectable Pause that
 * defaults to a thread sleep.
 */
#include "cardlayer/CardLayer.h"

#include "cardlayer/CardLayout.h"
#include "cardlayer/CardPort.h"
#include "cardlayer/ReaderFactory.h"
#include "text/Gbk.h"

#include <QThread>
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
const QString AlreadyIssued = QStringLiteral("卡已经初始化");
const QString PscChangeFailed = QStringLiteral("初始化IC卡出错");
const QString NumberWriteFailed = QStringLiteral("写卡号出错");
const QString BalanceWriteFailed = QStringLiteral("写金额出错");
const QString ReadFailed = QStringLiteral("读卡出错！请检查IC卡是否插好");
const QString WriteFailed = QStringLiteral("写卡出错！IC卡上的资料没有写完整，请检查IC卡是否插好");
const QString NumberEmpty = QStringLiteral("卡号不能为空");
const QString NumberTooLong = QStringLiteral("IC卡只能存放6位以内的卡号，卡号“%1”太长");
const QString NumberNotSingleByte = QStringLiteral("IC卡卡号只能由字母、数字或符号组成，卡号“%1”不能写入IC卡");

// Blocks the calling thread for the whole pause.
void sleepPause(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

} // namespace

// A null Pause is replaced by sleepPause, so a caller may pass an empty one to get real delays.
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
    if (!enabled())
        return true;
    const auto port = cardportno(m_context.configuration().cardComm);
    // A configured port that cardportno cannot map gives -1 without calling the device.
    m_handle = port ? m_device->IC_InitComm(*port) : -1;
    if (m_handle < 0) {
        tell(PortFailed);
        return false;
    }
    return true;
}

// Unreadable keys fall back to the defaults. A successful read clears the flag, so losing the file
// later is reported again.
void CardLayer::loadcardpwd()
{
    if (const auto keys = keyfile::read(m_context.homeFolder())) {
        m_keys = *keys;
        m_keyFileMessageShown = false;
        return;
    }
    m_keys = CardKeys::defaults();
    // Closing the message re-activates the main window, which loads the codes again: say it
    // once until the file can be read.
    if (!m_keyFileMessageShown) {
        m_keyFileMessageShown = true;
        tell(KeyFileMissing);
    }
}

bool CardLayer::checkcard()
{
    if (!enabled())
        return false;
    // Negative statuses are reader errors. NoCardStatus is a separate positive value, so the order
    // of these checks matters.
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
    // The code is kept in m_presentedPsc before it is sent.
    m_presentedPsc = psc;
    return track(m_device->IC_CheckPass_4442hex(m_handle, m_presentedPsc)) == 0;
}

bool CardLayer::checkcardpwd()
{
    if (!enabled())
        return false;
    // Any nonzero result, whether a wrong code, a locked card or a reader failure, produces the
    // same message.
    if (presentPsc(m_keys.afterformatpwd))
        return true;
    tell(PscRefused);
    return false;
}

QString CardLayer::readcardno()
{
    if (!enabled())
        return QString();
    QByteArray field;
    // Returns an empty string on failure. readCardNumber tells this apart from an empty number by
    // checking m_lastResult.
    if (track(m_device->IC_Read(m_handle, layout::CardNumber, layout::CardNumberLength, &field)) != 0)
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

IssueOutcome CardLayer::stopIssue(const QString &message)
{
    stopAccess(message);
    return IssueOutcome::Failed;
}

bool CardLayer::stopAccess(const QString &message)
{
    tell(message);
    // Whatever was verified in this access must not carry over to the next one.
    endAccess();
    return false;
}

// Checks run in order: empty, then characters, then length. For example, "AB 12" is refused for
// its space even if it is also too long. Only 0x21 to 0x7E pass, so each character becomes exactly
// one byte of the field.
QString CardLayer::cardNumberProblem(const QString &number)
{
    if (number.isEmpty())
        return NumberEmpty;
    for (const QChar c : number) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return NumberNotSingleByte.arg(number);
    }
    if (number.size() > layout::CardNumberLength)
        return NumberTooLong.arg(number);
    return QString();
}

IssueOutcome CardLayer::issuecard(const CardIssue &issue)
{
    if (!enabled())
        return IssueOutcome::Skipped;
    if (const QString problem = cardNumberProblem(issue.cardNumber); !problem.isEmpty()) {
        tell(problem);
        return IssueOutcome::Failed;
    }
    QByteArray flag;
    // The size check also rejects a read that reports success but returns no byte.
    if (track(m_device->IC_Read(m_handle, layout::IssuedFlag, 1, &flag)) != 0 || flag.size() != 1)
        return stopIssue(ReadFailed);
    if (flag.at(0) == layout::IssuedMark)
        return stopIssue(AlreadyIssued);

    // Closes the access used for the flag read, then checks status and type again before
    // presenting a code.
    endAccess();
    if (!checkcard())
        return IssueOutcome::Skipped;

    if (!presentPsc(issue.blankPsc))
        return stopIssue(PscRefused);
    // The card's code is replaced by the configured icpwd. The device keeps the access verified,
    // so the field writes that follow are allowed.
    if (track(m_device->IC_ChangePass_4442hex(m_handle, m_context.configuration().icpwd)) != 0)
        return stopIssue(PscChangeFailed);
    if (!writeBytes(layout::CardNumber, layout::cardNumberField(issue.cardNumber)))
        return stopIssue(NumberWriteFailed);
    // The shop id is cut to ShopNumberMaxLength GBK bytes. If encoding fails, an empty array is
    // written.
    const QString shop = gbk::truncateToBytes(m_context.parameters().pointId, layout::ShopNumberMaxLength);
    if (!writeBytes(layout::ShopNumber, gbk::encode(shop).value_or(QByteArray())))
        return stopIssue(WriteFailed);
    pause();
    if (!writeFloat(layout::PaymentCount, 0))
        return stopIssue(WriteFailed);
    pause();
    if (!writeBytes(layout::IssuedFlag, QByteArray(1, layout::IssuedMark)))
        return stopIssue(WriteFailed);
    if (!writeFloat(layout::Balance, issue.balance))
        return stopIssue(BalanceWriteFailed);

    // The remaining fields are written in this order, each after a pause.
    const std::array<std::pair<int, double>, 3> rest{{
        {layout::UsableAmount, issue.usableAmount},
        {layout::Spending, 0},
        {layout::Points, issue.points},
    }};
    for (const auto &[address, value] : rest) {
        pause();
        if (!writeFloat(address, value))
            return stopIssue(WriteFailed);
    }
    endAccess();
    return IssueOutcome::Written;
}

// Writes the new balance first, then the payment count plus one (for example 4.0 becomes 5.0),
// then spending plus the charge (120.5 + 30 gives 150.5), then the points. A refused code ends the
// access without a second message, because checkcardpwd has already shown one.
bool CardLayer::paycard(double newBalance, double amountCharged, double points)
{
    if (!enabled())
        return true;
    if (!checkcard())
        return false;
    if (!checkcardpwd()) {
        endAccess();
        return false;
    }
    if (!writeFloat(layout::Balance, newBalance))
        return stopAccess(WriteFailed);
    pause();

    const auto payments = readFloat(layout::PaymentCount);
    if (!payments)
        return stopAccess(ReadFailed);
    if (!writeFloat(layout::PaymentCount, double(*payments) + 1))
        return stopAccess(WriteFailed);

    const auto spending = readFloat(layout::Spending);
    if (!spending)
        return stopAccess(ReadFailed);
    pause();
    if (!writeFloat(layout::Spending, double(*spending) + amountCharged))
        return stopAccess(WriteFailed);
    pause();

    // The points on the card are read as the sequence always has, then replaced by the
    // member's points of record.
    if (!readFloat(layout::Points))
        return stopAccess(ReadFailed);
    pause();
    if (!writeFloat(layout::Points, points))
        return stopAccess(WriteFailed);
    endAccess();
    return true;
}

std::optional<QString> CardLayer::readCardNumber()
{
    // checkcard returns false while disabled, so this also yields nullopt then.
    if (!checkcard())
        return std::nullopt;
    const QString number = readcardno();
    // readcardno can return an empty string on success too, so the device result decides whether
    // the read failed.
    const bool read = m_lastResult == 0;
    endAccess();
    if (!read) {
        tell(ReadFailed);
        return std::nullopt;
    }
    return number;
}

// Neither checks the card nor presents a code, and shows no message on failure. It uses whatever
// handle and access are current.
std::optional<float> CardLayer::readBalance()
{
    if (!enabled())
        return std::nullopt;
    return readFloat(layout::Balance);
}

bool CardLayer::topupcard(double addition, float *newBalance)
{
    if (!enabled())
        return true;
    if (!checkcard())
        return false;
    if (!checkcardpwd()) {
        endAccess();
        return false;
    }
    const auto balance = readFloat(layout::Balance);
    // Non-finite balances are refused, so the sum written back is always finite when addition is.
    if (!balance || !std::isfinite(*balance))
        return stopAccess(ReadFailed);
    // For example, 50 + 20 writes 70. The sum is formed in double and narrowed to float only when
    // written and reported.
    const double raised = double(*balance) + addition;
    if (!writeFloat(layout::Balance, raised))
        return stopAccess(WriteFailed);
    endAccess();
    if (newBalance)
        *newBalance = static_cast<float>(raised);
    return true;
}

// The device is picked by the configured reader setting. The default pause applies.
std::unique_ptr<CardLayer> makeCardLayer(AppContext &context)
{
    return std::make_unique<CardLayer>(
        context, makeCardDevice(context.configuration().reader, context.homeFolder()));
}

} // namespace kirn::cards
