#pragma once

#include "TestEnvironment.h"
#include "cardlayer/CardLayer.h"
#include "cardlayer/CardLayout.h"
#include "cardlayer/SimulatedReader.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kirn::test {

class PcscTestDaemon;
class VirtualCardProcess;
class VirtualReaderDevice;

// The card layer switched on over a card reader in a test home: CARDTYPE "IC", CARDCOMM "USB",
// the key file with the default codes, the port opened and the codes loaded, and the layer
// handed to the context. Pauses are not slept but noted in the call log as "pause 10", where
// they fall between the card calls.
//
// The reader is the simulated one (READER "SIM"), or, when the environment variable
// KIRN_TEST_READER is "PCSC", the real PC/SC stack (READER "PCSC"): a pcscd of the test's own
// with the vpcd virtual reader, and kirn-vicc presenting the store's cards on it. Either way
// cards are made, put in and taken out through the store, and the rest of the rig works alike.
class CardTestRig
{
public:
    enum class Reader { Simulated, Pcsc };

    // The reader KIRN_TEST_READER asks for (the simulated one unless it is "PCSC").
    static Reader readerUnderTest();
    // Empty when that reader can run here, otherwise what is missing (for QSKIP).
    static QString unavailableReason();

    explicit CardTestRig(TestEnvironment &env);
    CardTestRig(TestEnvironment &env, Reader reader);
    ~CardTestRig();

    Reader readerKind() const { return m_kind; }
    cards::CardLayer &layer() { return *m_layer; }
    // The device under the layer.
    cards::CardDevice &device() { return m_layer->device(); }
    // Every device call in order, e.g. "IC_Write 32 6" or "IC_Write_Float 48 100", with the
    // layer's pauses; tests may add their own entries to see where they fall.
    QStringList &calls();
    // The card leaves the reader after this many more card operations (0: before the next one).
    void pullCardOutAfter(int operations);
    // Withdraws a pull that has not happened yet.
    void cancelPullOut();
    // The reader stops answering: the simulated reader falls silent, pcscd stops.
    void silenceReader();
    // Runs `hook` after every call the card layer makes to the reader, with the call's name
    // ("IC_Status", "IC_Write", "IC_Down" ...); an empty hook ends it.
    void afterEachCardCall(std::function<void(const QString &call)> hook);
    // Another device on the same reader, its port not opened.
    std::unique_ptr<cards::CardDevice> makeUnopenedDevice() const;
    // Only over the simulated reader.
    cards::SimulatedReader &reader();
    cards::SimulatedCardStore &store();

    // A blank card as delivered (security code `psc`), put into the reader.
    bool insertBlankCard(const QString &name, const QString &psc = QStringLiteral("2B2B2B"));
    // A blank card issued through the card layer and left in the reader; the prompter's
    // record is cleared afterwards.
    bool insertIssuedCard(const QString &name, const cards::CardIssue &issue);

    std::optional<cards::SimulatedCard> card(const QString &name) const;
    cards::layout::CardContents contents(const QString &name) const;

private:
    std::unique_ptr<cards::CardDevice> makeDevice();

    TestEnvironment &m_env;
    Reader m_kind;
    // Over PC/SC: the daemon, the virtual card and the store it serves.
    std::unique_ptr<PcscTestDaemon> m_daemon;
    std::unique_ptr<VirtualCardProcess> m_virtualCard;
    std::unique_ptr<cards::SimulatedCardStore> m_store;
    cards::SimulatedReader *m_reader = nullptr;
    VirtualReaderDevice *m_virtualDevice = nullptr;
    std::unique_ptr<cards::CardLayer> m_layer;
    std::function<void(const QString &)> m_afterCall;
};

} // namespace kirn::test
