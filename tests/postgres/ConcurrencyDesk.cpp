// One front desk of the concurrency test: works on a shared server database through the
// program's own operation classes, a seeded mix of opening bills, adding lines, card payments
// and top-ups, as fast as it can. Several of these run at once against one database.
//
//   kirn_concurrency_desk <database> <pointId> <seed> <operations> <card>...
//
// The test server comes from KIRN_TEST_PG_STATE, as for the tests. Prints one line
// "done opened=… lines=… paid=… topups=…" and exits 0 when every operation went through; every
// message the program gave is printed, and any error or refused operation makes the exit code 1.

#include "RecordingDesktop.h"
#include "ScriptedPrompter.h"
#include "TestEnvironment.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "db/Database.h"
#include "member/MemberRepository.h"
#include "windows/CardTopUp.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <random>

using namespace kirn;

namespace {

struct Tally
{
    int opened = 0;
    int lines = 0;
    int paid = 0;
    int topUps = 0;
    QStringList failures;
};

const frontdesk::PickedService Services[] = {
    {QStringLiteral("0101"), QStringLiteral("男士剪发"), Money::fromCents(38'00), QStringLiteral("01"), false},
    {QStringLiteral("0201"), QStringLiteral("烫发"), Money::fromCents(168'50), QStringLiteral("01"), false},
    {QStringLiteral("0301"), QStringLiteral("护理"), Money::fromCents(12'35), QStringLiteral("01"), false},
};

class Desk
{
public:
    Desk(AppContext &context, test::ScriptedPrompter &prompter, QStringList cards, unsigned seed)
        : m_context(context)
        , m_prompter(prompter)
        , m_cards(std::move(cards))
        , m_random(seed)
    {
    }

    void runOnce()
    {
        const int pick = int(m_random() % 10);
        if (pick < 3 || m_openBills.isEmpty())
            openBill();
        else if (pick < 5)
            addLine();
        else if (pick < 8)
            pay();
        else
            topUp();
        for (const test::ScriptedPrompter::Message &m : std::as_const(m_prompter.messages)) {
            // The balance-short question is answered Yes by the prompter: a desk may overdraw.
            if (m.kind != PromptKind::Question)
                m_tally.failures << m.text;
        }
        m_prompter.clear();
    }

    const Tally &tally() const { return m_tally; }

private:
    QString anyCard() { return m_cards.at(int(m_random() % unsigned(m_cards.size()))); }
    const frontdesk::PickedService &anyService() { return Services[m_random() % std::size(Services)]; }

    void openBill()
    {
        QString error;
        const auto member = frontdesk::MemberRepository(m_context.database())
                                .findByCard(anyCard(), frontdesk::MemberRepository::Usable::InUseOnly, &error);
        if (!member)
            return fail(QStringLiteral("member not found: ") + error);
        std::optional<frontdesk::Bill> bill = frontdesk::Bill::openForMember(m_context, member->billMember());
        if (!bill)
            return fail(QStringLiteral("bill not opened"));
        bill->setMemberDiscounts(member->discounts);
        bill->setPayTypeName(QStringLiteral("卡付"));
        if (!bill->addLine(anyService()) || !bill->saveAll())
            return fail(QStringLiteral("bill not stored"));
        ++m_tally.opened;
        ++m_tally.lines;
        m_openBills << bill->header().consumeId;
    }

    void addLine()
    {
        const QString id = m_openBills.at(int(m_random() % unsigned(m_openBills.size())));
        std::optional<frontdesk::Bill> bill = frontdesk::Bill::load(m_context, id);
        if (!bill)
            return fail(QStringLiteral("bill %1 not loaded").arg(id));
        if (!bill->addLine(anyService()) || !bill->saveAll())
            return fail(QStringLiteral("line not added to %1").arg(id));
        ++m_tally.lines;
    }

    void pay()
    {
        const QString id = m_openBills.takeAt(int(m_random() % unsigned(m_openBills.size())));
        std::optional<frontdesk::Bill> bill = frontdesk::Bill::load(m_context, id);
        if (!bill)
            return fail(QStringLiteral("bill %1 not loaded").arg(id));
        frontdesk::Checkout checkout(m_context, *bill);
        checkout.prepare();
        frontdesk::PaymentRequest request;
        request.passwordChecked = true;
        request.amountAfterDiscount = bill->header().money;
        if (!checkout.pay(request))
            return fail(QStringLiteral("bill %1 not paid").arg(id));
        ++m_tally.paid;
    }

    void topUp()
    {
        cards::CardTopUp topUps(m_context);
        const std::optional<cards::TopUpMember> member = topUps.findMember(anyCard());
        if (!member)
            return fail(QStringLiteral("no member to top up"));
        cards::TopUpForm form;
        form.amount = QString::number(50 + m_random() % 200);
        form.repeatedAmount = form.amount;
        form.reward = QString::number(m_random() % 3 * 5);
        form.points = QStringLiteral("0");
        form.payType = QStringLiteral("现金");
        if (!topUps.topUp(*member, form))
            return fail(QStringLiteral("top-up refused"));
        ++m_tally.topUps;
    }

    void fail(const QString &what) { m_tally.failures << what; }

    AppContext &m_context;
    test::ScriptedPrompter &m_prompter;
    QStringList m_cards;
    std::mt19937 m_random;
    QStringList m_openBills;
    Tally m_tally;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        out << "usage: kirn_concurrency_desk <database> <pointId> <seed> <operations> <card>...\n";
        return 2;
    }
    QTemporaryDir home;
    test::ScriptedPrompter prompter;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    test::RecordingDesktop desktop;
    AppContext context(home.path(), prompter, clock, desktop, QStringLiteral("desk"));
    context.configuration().pointId = args.at(2);
    context.loggedInOperator().loginName = QStringLiteral("收银员") + args.at(2);
    QString error;
    if (!db::open(test::TestEnvironment::serverSettings(args.at(1)), context.connectionName(), &error)) {
        out << "not connected: " << error << "\n";
        return 1;
    }
    context.reloadParameters();
    // A lock held longer than this is a desk stuck behind another: the statement fails with the
    // server's reason instead of hanging the test.
    QSqlQuery(context.database()).exec(QStringLiteral("SET lock_timeout = '20s'"));

    Desk desk(context, prompter, args.mid(5), args.at(3).toUInt());
    const int operations = args.at(4).toInt();
    for (int i = 0; i < operations; ++i)
        desk.runOnce();
    const Tally &tally = desk.tally();
    for (const QString &failure : tally.failures)
        out << "failure: " << QString(failure).replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
    out << "done opened=" << tally.opened << " lines=" << tally.lines << " paid=" << tally.paid
        << " topups=" << tally.topUps << "\n";
    db::close(context.connectionName());
    return tally.failures.isEmpty() ? 0 : 1;
}
