#include "CardTestRig.h"

#include "cardlayer/CardDevice.h"
#include "cardlayer/KeyFile.h"

namespace kirn::test {

CardTestRig::CardTestRig(TestEnvironment &env)
    : m_env(env)
{
    ConfigurationSettings &config = env.context().configuration();
    config.cardType = QStringLiteral("IC");
    config.reader = QStringLiteral("SIM");
    config.cardComm = QStringLiteral("USB");
    QString error;
    if (!cards::keyfile::read(env.home()))
        cards::writeDefaultKeyFile(env.home(), &error);

    auto reader = std::make_unique<cards::SimulatedReader>(env.home());
    m_reader = reader.get();
    m_layer = std::make_unique<cards::CardLayer>(env.context(), std::move(reader), [this](int ms) {
        m_reader->calls() << QStringLiteral("pause %1").arg(ms);
    });
    m_layer->opencardport();
    m_layer->loadcardpwd();
    env.context().setCardLayer(m_layer.get());
}

bool CardTestRig::insertBlankCard(const QString &name, const QString &psc)
{
    const auto code = cards::psc::toBytes(psc);
    QString error;
    return code && store().create(name, cards::SimulatedCard::blank(*code), &error)
        && store().insert(name, &error);
}

bool CardTestRig::insertIssuedCard(const QString &name, const cards::CardIssue &issue)
{
    const bool issued = insertBlankCard(name, issue.blankPsc) && m_layer->checkcard()
        && m_layer->issuecard(issue) == cards::IssueOutcome::Written;
    m_env.prompter.clear();
    return issued;
}

std::optional<cards::SimulatedCard> CardTestRig::card(const QString &name) const
{
    return m_reader->store().load(name);
}

cards::layout::CardContents CardTestRig::contents(const QString &name) const
{
    const auto c = card(name);
    return c ? cards::layout::decode(c->memory()) : cards::layout::CardContents{};
}

} // namespace kirn::test
