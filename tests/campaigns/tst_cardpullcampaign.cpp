// The card-removal campaign: every money path that writes a card runs on a copy of a small shop
// with the card pulled out of the simulated reader before its first card command, then before
// its second, and so on until the path runs through without the pull. After every pull the shop
// must be sound (the checks of ShopInvariants), the database either as before or as after the
// whole operation, the card holding either its old or its new account in full, and whenever the
// operation did not go through, or the card and the database disagree, the operator was told.

#include "CardTestRig.h"
#include "MoneyPaths.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"

#include "cardlayer/CardLayout.h"
#include "db/Database.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kirn;
using namespace kirn::test;

namespace {

// What a card counts as holding: blank until fully issued; an issued card's number and account
// as the card layer settles it (an unfinished change counts as not made).
QString cardState(CardTestRig &rig, const QString &name)
{
    const std::optional<cards::SimulatedCard> card = rig.card(name);
    if (!card)
        return QStringLiteral("missing");
    const cards::layout::CardContents contents = cards::layout::decode(card->memory());
    if (!contents.issued)
        return QStringLiteral("blank");
    const cards::layout::AccountValues account = contents.settledValues();
    return QStringLiteral("issued %1 shop %2 usable %3 payments %4 balance %5 spending %6 points %7 damaged %8")
        .arg(contents.number, contents.shop)
        .arg(contents.usableAmount)
        .arg(account.payments)
        .arg(account.balance)
        .arg(account.spending)
        .arg(account.points)
        .arg(contents.isDamaged());
}

struct Outcome
{
    bool done = false;
    bool pulled = false;
    QString footprint;
    QString card;
    QStringList problems;
    QStringList messages;
};

} // namespace

class TestCardPullCampaign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_template.isValid());
        QString error;
        QVERIFY2(campaign::buildShopInto(m_template.path(), &error), qPrintable(error));
    }

    void cardPulledBeforeEachCardCommand_data()
    {
        QTest::addColumn<QString>("path");
        for (const campaign::MoneyPath &path : campaign::cardPaths())
            QTest::newRow(qPrintable(path.name)) << path.name;
    }

    void cardPulledBeforeEachCardCommand()
    {
        QFETCH(QString, path);
        const campaign::MoneyPath moneyPath = campaign::moneyPath(path);
        QVERIFY(moneyPath.run);

        // The whole operation, without a pull.
        const Outcome whole = run(moneyPath, -1);
        QVERIFY2(whole.done && whole.problems.isEmpty(),
                 qPrintable(path + ": " + whole.messages.join('|') + " " + whole.problems.join('\n')));
        const Outcome untouched = run(moneyPath, -2);
        QVERIFY(whole.footprint != untouched.footprint);

        int pulls = 0;
        for (int n = 0;; ++n) {
            QVERIFY2(n < 200, "the path never ran through");
            const Outcome pulled = run(moneyPath, n);
            const QString where = QStringLiteral("%1, card pulled before card command %2: %3")
                                      .arg(path).arg(n + 1).arg(pulled.messages.join('|'));
            if (!pulled.pulled) {
                // The pull came after the last command: the operation went through whole.
                QVERIFY2(pulled.done && pulled.footprint == whole.footprint && pulled.card == whole.card,
                         qPrintable(where));
                break;
            }
            ++pulls;
            QVERIFY2(pulled.problems.isEmpty(), qPrintable(where + "\n" + pulled.problems.join('\n')));
            const bool asBefore = pulled.footprint == untouched.footprint;
            const bool asAfter = pulled.footprint == whole.footprint;
            QVERIFY2(asBefore || asAfter,
                     qPrintable(where + ": the shop is neither as before nor as after; against before:\n"
                                + invariants::footprintDifference(untouched.footprint, pulled.footprint)));
            QVERIFY2(pulled.card == untouched.card || pulled.card == whole.card,
                     qPrintable(where + ": the card holds " + pulled.card + ", neither " + untouched.card + " nor "
                                + whole.card));
            QVERIFY2(pulled.done == asAfter, qPrintable(where + ": the operation's answer does not match the shop"));
            const bool agree = asAfter ? pulled.card == whole.card : pulled.card == untouched.card;
            if (!pulled.done || !agree)
                QVERIFY2(!pulled.messages.isEmpty(), qPrintable(where + ": the operator was not told"));
        }
        qInfo().noquote() << QStringLiteral("card-removal campaign: %1: %2 card pulls, every one held").arg(path).arg(pulls);
    }

private:
    // Runs the path on a copy of the shop with the card pulled before card command n + 1 (n
    // commands go through); -1 runs it without a pull, -2 does not run it at all.
    Outcome run(const campaign::MoneyPath &path, int n)
    {
        Outcome outcome;
        TestEnvironment env(m_template.path());
        CardTestRig rig(env, CardTestRig::Reader::Simulated);
        env.context().loggedInOperator().loginName = QStringLiteral("收银员");
        QString error;
        if (!rig.store().insert(path.cardInReader, &error)) {
            outcome.problems << error;
            return outcome;
        }
        if (n != -2) {
            if (n >= 0)
                rig.pullCardOutAfter(n);
            outcome.done = path.run(env.context(), &error);
            outcome.pulled = n >= 0 && rig.store().slot().card.isEmpty();
            rig.cancelPullOut();
        }
        outcome.messages = env.prompter.texts();
        outcome.problems = invariants::all(env.db()) + invariants::memberVisits(env.db()) + invariants::memberTotals(env.db());
        // Run through whole, the card holds what the books say.
        if (n == -1)
            if (const std::optional<cards::SimulatedCard> card = rig.card(path.cardInReader))
                outcome.problems << invariants::cardBalance(env.db(), card->memory());
        outcome.footprint = invariants::footprint(env.db());
        outcome.card = cardState(rig, path.cardInReader);
        env.context().setCardLayer(nullptr);
        return outcome;
    }

    QTemporaryDir m_template;
};

QTEST_MAIN(TestCardPullCampaign)
#include "tst_cardpullcampaign.moc"
