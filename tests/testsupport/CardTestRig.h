#pragma once

#include "TestEnvironment.h"
#include "cardlayer/CardLayer.h"
#include "cardlayer/CardLayout.h"
#include "cardlayer/SimulatedReader.h"

#include <memory>
#include <optional>

namespace kirn::test {

// The card layer switched on over the simulated reader in a test home: CARDTYPE "IC",
// READER "SIM", CARDCOMM "USB", the key file with the default codes, the port opened and the
// codes loaded, and the layer handed to the context. Pauses are not slept but noted in the
// reader's call log as "pause 10", where they fall between the card calls.
class CardTestRig
{
public:
    explicit CardTestRig(TestEnvironment &env);

    cards::CardLayer &layer() { return *m_layer; }
    cards::SimulatedReader &reader() { return *m_reader; }
    cards::SimulatedCardStore &store() { return m_reader->store(); }

    // A blank card as delivered (security code `psc`), put into the reader.
    bool insertBlankCard(const QString &name, const QString &psc = QStringLiteral("2B2B2B"));
    // A blank card issued through the card layer and left in the reader; the prompter's
    // record is cleared afterwards.
    bool insertIssuedCard(const QString &name, const cards::CardIssue &issue);

    std::optional<cards::SimulatedCard> card(const QString &name) const;
    cards::layout::CardContents contents(const QString &name) const;

private:
    TestEnvironment &m_env;
    cards::SimulatedReader *m_reader = nullptr;
    std::unique_ptr<cards::CardLayer> m_layer;
};

} // namespace kirn::test
