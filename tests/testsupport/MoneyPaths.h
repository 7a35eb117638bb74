#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace kirn {
class AppContext;
}

namespace kirn::test {

class CardTestRig;
class TestEnvironment;

// A small shop on which every operation that moves money can run once, and those operations,
// driven through the program's own operation classes. The campaigns run each path on a copy of
// the shop while something goes wrong (the process is killed, the card is pulled) and check
// what is left.
namespace campaign {

// The members of the shop: two sold cards with a top-up each. The silver member has a bill paid
// by card and an open card bill, the gold member (sold with a debt, which his top-up partly paid
// off) an open cash bill; a walk-in bill is open too. The paths that change a member's money
// run with his card in the reader.
inline const QString GoldMember = QStringLiteral("100002");
inline const QString SilverMember = QStringLiteral("100001");
// The numbers the paths give new cards.
inline const QString SoldNumber = QStringLiteral("100009");
inline const QString ReplacementNumber = QStringLiteral("100010");
// Simulated cards: the members' cards are named "card-<number>"; two blank cards wait.
inline const QString BlankForSale = QStringLiteral("blank-sale");
inline const QString BlankForReplacement = QStringLiteral("blank-new");
QString memberCardName(const QString &number);
// The backup the restore path takes back: the shop after its two sales, before any top-up.
QString restoreSource(const QString &home);

// Builds the shop in `env` through the real operations, with the rig's card layer switched on
// (cards issued, topped up). The reader is left empty. False with the reason on failure.
bool buildShop(TestEnvironment &env, CardTestRig &rig, QString *error);
// Builds the shop in a fresh environment over the simulated reader and leaves a closed copy of
// its home in `folder`, for the campaigns to copy again for every attempt.
bool buildShopInto(const QString &folder, QString *error);

// One operation that moves money, run on the shop.
struct MoneyPath
{
    QString name;
    // The simulated card the operator puts into the reader first; empty for none.
    QString cardInReader;
    // Runs the operation through the context (its prompter answers every question with the
    // affirmative button unless told otherwise); true when it reports success. The reason of a
    // failure goes to `error` where the operation gives one.
    std::function<bool(AppContext &context, QString *error)> run;
};

// Every money path of the shop, in a fixed order.
QList<MoneyPath> moneyPaths();
// The paths that write a card.
QList<MoneyPath> cardPaths();
// The path of that name; an empty path (no run) when there is none.
MoneyPath moneyPath(const QString &name);

} // namespace campaign
} // namespace kirn::test
