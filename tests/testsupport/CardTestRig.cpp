/*
 * Builds the card layer for tests over either a simulated reader or a real PC/SC stack, chosen by
 * KIRN_TEST_READER. The constructor sets the configuration, writes the default key file when none
 * is readable, and makes the device through makeDevice. It wraps that device in a WatchedDevice
 * that reports each call, then opens the port, loads the codes and hands the layer to the context.
 * makeDevice sets exactly one of m_reader (simulated) or m_virtualDevice (PC/SC), and the call
 * log, pull-out and silence methods dispatch on which one is set. unavailableReason checks, before
 * a rig is built, whether the PC/SC path can run here.
 */
#include "CardTestRig.h"

#include "PcscTestDaemon.h"
#include "VirtualCardProcess.h"
#include "VirtualReaderDevice.h"
#include "cardlayer/CardDevice.h"
#include "cardlayer/KeyFile.h"
#include "cardlayer/ReaderFactory.h"

#include <QtDebug>

namespace kirn::test {
namespace {

// Matched case-insensitively against KIRN_TEST_READER, and written as the reader setting when the
// rig runs over PC/SC.
const QString PcscReaderSetting = QStringLiteral("PCSC");

// The reader as the layer sees it, telling the rig after every call.
class WatchedDevice final : public cards::CardDevice
{
public:
    WatchedDevice(std::unique_ptr<cards::CardDevice> device, const std::function<void(const QString &)> &afterCall)
        : m_device(std::move(device))
        , m_afterCall(afterCall)
    {
    }

    qint32 IC_InitComm(int port) override { return told("IC_InitComm", m_device->IC_InitComm(port)); }
    qint16 IC_Status(qint32 handle) override { return told("IC_Status", m_device->IC_Status(handle)); }
    qint16 IC_InitType(qint32 handle, int cardType) override
    {
        return told("IC_InitType", m_device->IC_InitType(handle, cardType));
    }
    qint16 IC_CheckPass_4442hex(qint32 handle, const QString &psc) override
    {
        return told("IC_CheckPass_4442hex", m_device->IC_CheckPass_4442hex(handle, psc));
    }
    qint16 IC_ReadCount_4442(qint32 handle) override { return told("IC_ReadCount_4442", m_device->IC_ReadCount_4442(handle)); }
    qint16 IC_ChangePass_4442hex(qint32 handle, const QString &psc) override
    {
        return told("IC_ChangePass_4442hex", m_device->IC_ChangePass_4442hex(handle, psc));
    }
    qint16 IC_Read(qint32 handle, int address, int length, QByteArray *buffer) override
    {
        return told("IC_Read", m_device->IC_Read(handle, address, length, buffer));
    }
    qint16 IC_Write(qint32 handle, int address, const QByteArray &bytes) override
    {
        return told("IC_Write", m_device->IC_Write(handle, address, bytes));
    }
    qint16 IC_Read_Float(qint32 handle, int address, float *value) override
    {
        return told("IC_Read_Float", m_device->IC_Read_Float(handle, address, value));
    }
    qint16 IC_Write_Float(qint32 handle, int address, float value) override
    {
        return told("IC_Write_Float", m_device->IC_Write_Float(handle, address, value));
    }
    qint16 IC_Down(qint32 handle) override { return told("IC_Down", m_device->IC_Down(handle)); }

private:
    // The result is already computed when told runs, so the hook always sees the call finished. An
    // empty hook is skipped.
    template<typename Result>
    Result told(const char *call, Result result)
    {
        if (m_afterCall)
            m_afterCall(QString::fromLatin1(call));
        return result;
    }

    std::unique_ptr<cards::CardDevice> m_device;
    // A reference to the rig's m_afterCall, not a copy, so a hook set or cleared later through
    // afterEachCardCall applies to calls on a device built before it.
    const std::function<void(const QString &)> &m_afterCall;
};

} // namespace

CardTestRig::Reader CardTestRig::readerUnderTest()
{
    // Any other value, in any case and including an unset variable, selects the simulated reader.
    return qEnvironmentVariable("KIRN_TEST_READER").compare(PcscReaderSetting, Qt::CaseInsensitive) == 0
        ? Reader::Pcsc
        : Reader::Simulated;
}

QString CardTestRig::unavailableReason()
{
    if (readerUnderTest() == Reader::Simulated)
        return QString();
    // The checks run cheapest first. Only if the parts and kirn-vicc are present is a trial daemon
    // started; it is destroyed on return.
    if (const QString missing = PcscTestDaemon::missingParts(); !missing.isEmpty())
        return missing;
    if (VirtualCardProcess::program().isEmpty())
        return QStringLiteral("kirn-vicc is not built");
    PcscTestDaemon trial;
    if (const QString error = trial.start(); !error.isEmpty())
        return QStringLiteral("pcscd cannot run here: %1").arg(error);
    return QString();
}

CardTestRig::CardTestRig(TestEnvironment &env)
    : CardTestRig(env, readerUnderTest())
{
}

CardTestRig::CardTestRig(TestEnvironment &env, Reader reader)
    : m_env(env)
    , m_kind(reader)
{
    // The configuration is set before makeDevice runs, because makeCardDevice reads
    // configuration().reader to build the PC/SC device.
    ConfigurationSettings &config = env.context().configuration();
    config.cardType = QStringLiteral("IC");
    config.reader = m_kind == Reader::Pcsc ? PcscReaderSetting : QStringLiteral("SIM");
    config.cardComm = QStringLiteral("USB");
    QString error;
    // Only writes the default key file when none can be read; a failure to write it is not checked
    // here.
    if (!cards::keyfile::read(env.home()))
        cards::writeDefaultKeyFile(env.home(), &error);

    // The pause callback records "pause N" in the same call log as the device calls instead of
    // sleeping, so tests see where pauses fall between card calls.
    m_layer = std::make_unique<cards::CardLayer>(env.context(), std::make_unique<WatchedDevice>(makeDevice(), m_afterCall), [this](int ms) {
        calls() << QStringLiteral("pause %1").arg(ms);
    });
    // The port is opened and the codes loaded before the layer is handed to the context.
    m_layer->opencardport();
    m_layer->loadcardpwd();
    env.context().setCardLayer(m_layer.get());
}

CardTestRig::~CardTestRig()
{
    // The layer's reader goes before the card and the daemon it talks to.
    m_layer.reset();
}

std::unique_ptr<cards::CardDevice> CardTestRig::makeDevice()
{
    if (m_kind == Reader::Simulated) {
        auto reader = std::make_unique<cards::SimulatedReader>(m_env.home());
        m_reader = reader.get();
        return reader;
    }
    m_daemon = std::make_unique<PcscTestDaemon>();
    // A daemon or virtual card that fails to start only logs a warning. The rig is still built,
    // and the failure shows up through the device's own answers.
    if (const QString error = m_daemon->start(); !error.isEmpty())
        qWarning().noquote() << "PC/SC card reader:" << error;
    m_virtualCard = std::make_unique<VirtualCardProcess>(m_env.home(), m_daemon->slotPort(0));
    if (!m_virtualCard->startError().isEmpty())
        qWarning().noquote() << "virtual card:" << m_virtualCard->startError();
    m_store = std::make_unique<cards::SimulatedCardStore>(m_env.home());
    // VirtualReaderDevice wraps the real PC/SC device built from the configured reader, together
    // with the store, the virtual card and the daemon.
    auto device = std::make_unique<VirtualReaderDevice>(
        cards::makeCardDevice(m_env.context().configuration().reader, m_env.home()), *m_store, *m_virtualCard,
        *m_daemon);
    m_virtualDevice = device.get();
    return device;
}

QStringList &CardTestRig::calls()
{
    return m_reader ? m_reader->calls() : m_virtualDevice->calls();
}

void CardTestRig::pullCardOutAfter(int operations)
{
    if (m_reader)
        m_reader->pullCardOutAfter(operations);
    else
        m_virtualDevice->pullCardOutAfter(operations);
}

void CardTestRig::cancelPullOut()
{
    if (m_reader)
        m_reader->cancelPullOut();
    else
        m_virtualDevice->cancelPullOut();
}

void CardTestRig::afterEachCardCall(std::function<void(const QString &)> hook)
{
    m_afterCall = std::move(hook);
}

void CardTestRig::silenceReader()
{
    // Over PC/SC, silence is made by stopping the daemon itself.
    if (m_reader)
        m_reader->faults().readerSilent = true;
    else
        m_daemon->stop();
}

std::unique_ptr<cards::CardDevice> CardTestRig::makeUnopenedDevice() const
{
    // A fresh device from the configured reader. It is not wrapped, so its calls reach neither the
    // hook nor the call log.
    return cards::makeCardDevice(m_env.context().configuration().reader, m_env.home());
}

cards::SimulatedReader &CardTestRig::reader()
{
    // qFatal ends the test run at once when the rig runs over PC/SC.
    if (!m_reader)
        qFatal("CardTestRig::reader(): this test runs over the PC/SC reader, not the simulated one");
    return *m_reader;
}

cards::SimulatedCardStore &CardTestRig::store()
{
    return m_reader ? m_reader->store() : *m_store;
}

bool CardTestRig::insertBlankCard(const QString &name, const QString &psc)
{
    // An unparsable psc gives an empty optional, so no card is created and the result is false.
    const auto code = cards::psc::toBytes(psc);
    QString error;
    // The card is inserted only if it was created; either failing step gives false, with the error
    // left unread.
    return code && store().create(name, cards::SimulatedCard::blank(*code), &error)
        && store().insert(name, &error);
}

bool CardTestRig::insertIssuedCard(const QString &name, const cards::CardIssue &issue)
{
    // Each step runs only if the one before succeeded. The card counts as issued only when
    // issuecard reports Written. The prompter is cleared whether or not it worked.
    const bool issued = insertBlankCard(name, issue.blankPsc) && m_layer->checkcard()
        && m_layer->issuecard(issue) == cards::IssueOutcome::Written;
    m_env.prompter.clear();
    return issued;
}

std::optional<cards::SimulatedCard> CardTestRig::card(const QString &name) const
{
    // Opens a new store over the test home on each call, so the card is loaded the same way
    // whichever reader the rig runs over.
    return cards::SimulatedCardStore(m_env.home()).load(name);
}

cards::layout::CardContents CardTestRig::contents(const QString &name) const
{
    const auto c = card(name);
    // A card that cannot be loaded gives default-constructed CardContents.
    return c ? cards::layout::decode(c->memory()) : cards::layout::CardContents{};
}

} // namespace kirn::test
