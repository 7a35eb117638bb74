/*
 * Sets up a small shop through the program's own sale, top-up and checkout classes, then lists one
 * callable per money-moving operation to run against a copy of that shop. buildShop drives the
 * simulated card rig, inserting a member's card just before each step that writes a card and
 * removing it right after. Bills are found again by card number and paid flag rather than kept by
 * id. buildShopInto wraps buildShop in a fresh environment and copies the closed home folder out.
 * moneyPaths rebuilds its list on every call, and cardPaths and moneyPath filter that list.
 */
#include "MoneyPaths.h"

#include "CardTestRig.h"
#include "DataMaintenance.h"
#include "MemberPassword.h"
#include "PickedMember.h"
#include "TestEnvironment.h"
#include "app/AppContext.h"
#include "bill/Bill.h"
#include "checkout/Checkout.h"
#include "member/MemberRepository.h"
#include "modification/BillReopening.h"
#include "db/Database.h"
#include "windows/CardReplacement.h"
#include "windows/CardSale.h"
#include "windows/CardTopUp.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn::test::campaign {
namespace {

// Stores the reason only when the caller asked for one and always yields false, so a step can end
// with `ok || fail(error, ...)` and still return the operation's own result on success.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// List price, sale price and usable amount all get the same text. For example, "500" fills all
// three, and `owed` stays empty unless a debt is given.
cards::SaleForm saleOf(const QString &number, const QString &type, const QString &price, const QString &owed = {})
{
    cards::SaleForm form;
    form.cardNumber = number;
    form.typeName = type;
    form.listPrice = price;
    form.salePrice = price;
    form.usableAmount = price;
    form.owed = owed;
    form.payType = QStringLiteral("现金");
    return form;
}

// Finds the member through the same top-up class the window uses, so a card that is not usable
// fails here before any form is filled. The points are passed in as text.
bool topUp(AppContext &context, const QString &card, const QString &amount, const QString &reward,
           const QString &points, QString *error)
{
    cards::CardTopUp topUps(context);
    const std::optional<cards::TopUpMember> member = topUps.findMember(card);
    if (!member)
        return fail(error, QStringLiteral("no usable member with card %1").arg(card));
    cards::TopUpForm form;
    form.amount = amount;
    form.repeatedAmount = amount;
    form.reward = reward;
    form.points = points;
    form.memo = QStringLiteral("活动");
    form.payType = QStringLiteral("现金");
    // The top-up counts as done only when the operation returns a value. An empty result becomes a
    // refusal message.
    return topUps.topUp(*member, form).has_value() || fail(error, QStringLiteral("top-up of %1 refused").arg(card));
}

// Reads the picked member straight from the Member table. The values are taken by column position
// 0 to 5, so they must stay in the order of the SELECT. Yields nullopt when the query fails or the
// card has no row.
std::optional<members::PickedMember> pick(const QSqlDatabase &db, const QString &card)
{
    QSqlQuery q(db);
    if (!db::execBound(q,
                       QStringLiteral("SELECT MemberID, MemberCardID, MemberName, MemberRemainSuM, MemberCent,"
                                      " MemberConsumeAllMoney FROM Member WHERE MemberCardID = ?"),
                       {card})
        || !q.next())
        return std::nullopt;
    members::PickedMember picked;
    picked.memberId = q.value(0).toString();
    picked.cardNumber = q.value(1).toString();
    picked.name = q.value(2).toString();
    picked.balance = q.value(3).toDouble();
    picked.points = q.value(4).toInt();
    picked.totalConsumption = q.value(5).toDouble();
    return picked;
}

// Sells a card over a blank card of its own, taken out of the reader afterwards.
bool sellWithCard(TestEnvironment &env, CardTestRig &rig, const cards::SaleForm &form, QString *error)
{
    // Gives the blank card the member's simulated name, for example "card-100001", so later steps
    // can insert it again by number.
    const QString card = memberCardName(form.cardNumber);
    if (!rig.insertBlankCard(card))
        return fail(error, QStringLiteral("blank card %1 not made").arg(card));
    const bool sold = cards::CardSale(env.context()).sell(form).has_value();
    // Removes the card whether or not the sale went through, so the reader is empty for the next
    // step. On a refusal, the prompter's collected texts are joined with '|' into the error.
    rig.store().remove();
    return sold || fail(error, QStringLiteral("sale of %1 refused: %2").arg(form.cardNumber, env.prompter.texts().join('|')));
}

bool topUpWithCard(TestEnvironment &env, CardTestRig &rig, const QString &number, const QString &amount,
                   const QString &reward, QString *error)
{
    QString why;
    // The store's own reason is passed on as it is when the card cannot be inserted.
    if (!rig.store().insert(memberCardName(number), &why))
        return fail(error, why);
    // Every top-up made while building the shop adds 10 points.
    const bool done = topUp(env.context(), number, amount, reward, QStringLiteral("10"), error);
    // Takes the card out even after a failed top-up, keeping the rule that the reader is empty
    // between steps.
    rig.store().remove();
    return done;
}

// Converts the price in yuan to Money. For example, 168.5 becomes 168 yuan 50 fen.
frontdesk::PickedService service(const char *id, const char *name, double price)
{
    return frontdesk::PickedService{QString::fromLatin1(id), QString::fromUtf8(name), Money::fromYuan(price), QStringLiteral("01"), false};
}

// Opens a bill (for the member with the card, or a walk-in bill), adds two lines and stores it
// open, with the payment type given.
std::optional<QString> openBill(AppContext &context, const QString &card, const QString &payType, QString *error)
{
    std::optional<frontdesk::Bill> bill;
    if (card.isEmpty()) {
        bill = frontdesk::Bill::openWalkIn(context);
    } else {
        const auto member = frontdesk::MemberRepository(context.database())
                                .findByCard(card, frontdesk::MemberRepository::Usable::InUseOnly, error);
        if (!member)
            return std::nullopt;
        bill = frontdesk::Bill::openForMember(context, member->billMember());
        if (bill)
            bill->setMemberDiscounts(member->discounts);
    }
    // Both lines name their stylists, so that every payment and reopening fixes or takes
    // commission rows in its transaction.
    if (!bill || !bill->addLine(service("0101", "男士剪发", 38)) || !bill->addLine(service("0201", "烫发", 168.5))
        || !bill->setStaff(0, QStringLiteral("S01"), QStringLiteral("A01"), true)
        || !bill->setStaff(1, QStringLiteral("S02"), QString(), false))
        return fail(error, QStringLiteral("bill not opened")), std::nullopt;
    // The payment type is set before saveAll, so it is stored together with the lines.
    bill->setPayTypeName(payType);
    if (!bill->saveAll())
        return fail(error, QStringLiteral("bill not stored")), std::nullopt;
    // The checkout dialog has been opened once: the overall discount it writes into the header
    // is there before the payment that the paths run.
    frontdesk::Checkout(context, *bill).prepare();
    // The prepare call may rewrite the header, so the id is read afterwards. The id belongs to the
    // saved bill, so billOf can find it again.
    return bill->header().consumeId;
}

// The open (or paid) bill of the member with the card; a walk-in bill for no card.
std::optional<QString> billOf(const QSqlDatabase &db, const QString &card, bool paid)
{
    // IFNULL lets a walk-in bill with a NULL card number match the empty string. ORDER BY picks
    // the lowest id when several bills match. The silver member has a paid bill and an open one,
    // and the paid flag tells them apart.
    QSqlQuery q(db);
    if (!db::execBound(q,
                       QStringLiteral("SELECT ConsumeID FROM Consume WHERE IFNULL(MemberCardNo, '') = ?"
                                      " AND ConsumePayBoolean = ? ORDER BY ConsumeID"),
                       {card.isEmpty() ? QStringLiteral("") : card, paid ? 1 : 0})
        || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Pays the bill through the checkout as the cashier does: the member's password typed for a
// card payment, the amount the dialog proposes.
bool checkOut(AppContext &context, const QString &consumeId, QString *error)
{
    // The bill is loaded again from the database, so a payment always works on the stored state
    // and not on a copy kept from openBill.
    std::optional<frontdesk::Bill> bill = frontdesk::Bill::load(context, consumeId);
    if (!bill)
        return fail(error, QStringLiteral("bill %1 not loaded").arg(consumeId));
    frontdesk::Checkout checkout(context, *bill);
    checkout.prepare();
    frontdesk::PaymentRequest request;
    // Sends the stored initial password that members::password::initialStored() returns, so a card
    // payment passes the password check.
    request.password = members::password::initialStored();
    // Read after prepare, so the amount already includes the overall discount that the checkout
    // wrote into the header.
    request.amountAfterDiscount = bill->header().money;
    // A walk-in bill is paid with a coupon of 600 cents, 6 yuan, so the payment has more than one
    // part.
    if (checkout.kind() == frontdesk::payment::PaymentKind::WalkIn)
        request.coupon = Money::fromCents(600);
    return checkout.pay(request) || fail(error, QStringLiteral("checkout of %1 refused").arg(consumeId));
}

// Fails with a message naming the card when the card has no open bill, for example when the bill
// was already paid on this copy.
bool checkOutOpenBill(AppContext &context, const QString &card, QString *error)
{
    const std::optional<QString> id = billOf(context.database(), card, false);
    return id ? checkOut(context, *id, error) : fail(error, QStringLiteral("no open bill of %1").arg(card));
}

} // namespace

// For example, "100002" becomes "card-100002".
QString memberCardName(const QString &number)
{
    return QStringLiteral("card-") + number;
}

// The backup file lives inside the home folder, so copying the home folder also copies the restore
// source.
QString restoreSource(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("restore-source.bak"));
}

bool buildShop(TestEnvironment &env, CardTestRig &rig, QString *error)
{
    // Two card types and the shop's parameters are written directly by SQL, not through a window.
    if (!env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Goodsdis, Treatdis, Nursedis, Cent)"
                  " VALUES ('01', '银卡', 90, 95, 92, 85, 50), ('02', '金卡', 80, 90, 88, 75, 120)")
        || !env.exec("UPDATE MyParameter SET PointID = '07', SysShopName = '美发沙龙', SysShopTel = '0571-88886666',"
                     " SysShopAddress = '文一路1号', SysPrintFootTtile = '欢迎光临'"))
        return fail(error, QStringLiteral("base data not stored"));
    // Reloaded so that the context sees the parameters just updated and not the values it read at
    // start.
    env.context().reloadParameters();
    env.context().loggedInOperator().loginName = QStringLiteral("收银员");

    // The silver card is sold for 500. The gold card is sold for 300 with 100 owed.
    if (!sellWithCard(env, rig, saleOf(SilverMember, QStringLiteral("银卡"), QStringLiteral("500")), error)
        || !sellWithCard(env, rig, saleOf(GoldMember, QStringLiteral("金卡"), QStringLiteral("300"), QStringLiteral("100")),
                         error))
        return false;

    // The shop as the restore path takes it back: both sales, no top-up yet (a file of the
    // embedded database; a server's database is restored by its administrator).
    if (env.connectionSettings().engine == db::Engine::Sqlite) {
        QSqlQuery q(env.db());
        if (!db::execBound(q, QStringLiteral("VACUUM INTO ?"), {restoreSource(env.home())}))
            return fail(error, QStringLiteral("restore source not written: ") + q.lastError().text());
    }

    // The silver member tops up 200 with a reward of 20. The gold member tops up 50 with no
    // reward.
    if (!topUpWithCard(env, rig, SilverMember, QStringLiteral("200"), QStringLiteral("20"), error)
        || !topUpWithCard(env, rig, GoldMember, QStringLiteral("50"), QString(), error))
        return false;

    // The staff and their commission rules: the lines of the bills name them.
    if (!env.exec("INSERT INTO EmployeeLevel (EmployeeLevelID, EmployeeLevelName) VALUES ('01', '发型师'), ('02', '助理')")
        || !env.exec("INSERT INTO Employee (EmployeeID, EmployeeName, EmployeeLevelID) VALUES ('S01', '阿杰', '01'),"
                     " ('S02', '小林', '01'), ('A01', '小周', '02')")
        || !env.exec("INSERT INTO CommissionRule (RuleTarget, EmployeeLevelID, RuleRole, Designated, RuleMode, RuleValue)"
                     " VALUES ('all', '01', '主', NULL, 'percent', 10), ('all', '01', '主', 1, 'percent', 15),"
                     " ('all', '02', '助', NULL, 'unit', 4)"))
        return fail(error, QStringLiteral("staff not stored"));

    // The front desk: services, a card bill already paid (for reopening) and three open bills,
    // walk-in, member cash and member card.
    if (!env.exec("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES ('01', '美发')")
        || !env.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice, tejia)"
                     " VALUES ('0101', '男士剪发', '01', 38, 0), ('0201', '烫发', '01', 168.5, 0)"))
        return fail(error, QStringLiteral("services not stored"));
    // The first bill is paid at once with the silver card in the reader, so the reopening path has
    // a card-paid bill to reverse.
    const std::optional<QString> paid = openBill(env.context(), SilverMember, QStringLiteral("卡付"), error);
    if (!paid)
        return false;
    QString why;
    if (!rig.store().insert(memberCardName(SilverMember), &why))
        return fail(error, why);
    const bool paidByCard = checkOut(env.context(), *paid, error);
    rig.store().remove();
    // The three open bills are made in the order walk-in, gold cash, silver card, and each open
    // bill must exist for its checkout path to find it.
    if (!paidByCard || !openBill(env.context(), QString(), QStringLiteral("现金"), error)
        || !openBill(env.context(), GoldMember, QStringLiteral("现金"), error)
        || !openBill(env.context(), SilverMember, QStringLiteral("卡付"), error))
        return false;

    // Each blank card is created and then taken out, so both blank cards exist in the store and
    // the reader is empty at the end.
    if (!rig.insertBlankCard(BlankForSale) || !rig.store().remove() || !rig.insertBlankCard(BlankForReplacement)
        || !rig.store().remove())
        return fail(error, QStringLiteral("blank cards not made"));
    // Clears the texts the build produced, so a path's refusal message shows only what that path
    // prompted.
    env.prompter.clear();
    return true;
}

bool buildShopInto(const QString &folder, QString *error)
{
    // The rig lives in an inner scope. The context's card layer is set to null before the rig is
    // destroyed, so the context holds no layer once the rig is gone.
    TestEnvironment env;
    {
        CardTestRig rig(env, CardTestRig::Reader::Simulated);
        const bool built = buildShop(env, rig, error);
        env.context().setCardLayer(nullptr);
        if (!built)
            return false;
    }
    // The connection is closed before the copy, so the database file is copied in a closed state.
    db::close(env.context().connectionName());
    if (!TestEnvironment::copyHome(env.home(), folder)) {
        *error = QStringLiteral("the shop could not be copied to ") + folder;
        return false;
    }
    return true;
}

// Builds new closures on every call. The order of the list is the order the paths are listed in.
QList<MoneyPath> moneyPaths()
{
    QList<MoneyPath> paths;
    // Sells a new gold card for 800 with 50 owed, on the blank card waiting in the reader.
    paths << MoneyPath{QStringLiteral("card sale"), BlankForSale, [](AppContext &context, QString *error) {
                           return cards::CardSale(context)
                                      .sell(saleOf(SoldNumber, QStringLiteral("金卡"), QStringLiteral("800"),
                                                   QStringLiteral("50")))
                                      .has_value()
                               || fail(error, QStringLiteral("sale refused"));
                       }};
    paths << MoneyPath{QStringLiteral("top-up"), memberCardName(SilverMember), [](AppContext &context, QString *error) {
                           return topUp(context, SilverMember, QStringLiteral("300"), QStringLiteral("30"),
                                        QStringLiteral("15"), error);
                       }};
    // The member's card is in the reader: it takes the deleted money off its balance.
    paths << MoneyPath{QStringLiteral("top-up deletion"), memberCardName(GoldMember), [](AppContext &context, QString *error) {
                           // Takes the lowest-ordered top-up row of the gold card, the one made
                           // while building the shop.
                           QSqlQuery q(context.database());
                           if (!db::execBound(q, QStringLiteral("SELECT Card_AddReduceID FROM Card_AddReduce WHERE ICID = ?"),
                                              {GoldMember})
                               || !q.next())
                               return fail(error, QStringLiteral("no top-up of %1").arg(GoldMember));
                           const QString id = q.value(0).toString();
                           // Finishes the lookup query before the deletion runs its own statements
                           // on the same connection.
                           q.finish();
                           return cards::CardTopUp(context).remove(id) || fail(error, QStringLiteral("deletion refused"));
                       }};
    paths << MoneyPath{QStringLiteral("card replacement"), BlankForReplacement, [](AppContext &context, QString *error) {
                           // Reads the silver member from the table, lets the replacement class
                           // read the old card, and moves the member to ReplacementNumber on the
                           // blank card in the reader.
                           const std::optional<members::PickedMember> picked = pick(context.database(), SilverMember);
                           if (!picked)
                               return fail(error, QStringLiteral("member %1 not found").arg(SilverMember));
                           cards::CardReplacement replacement(context);
                           const std::optional<cards::OldCard> old = replacement.takeOldCard(*picked);
                           return (old && replacement.replace(*old, ReplacementNumber, true)
                                              == cards::CardReplacement::Result::Replaced)
                               || fail(error, QStringLiteral("replacement refused"));
                       }};
    // Walk-in and gold cash checkouts put no card in the reader. Only the silver card payment
    // needs the member's card.
    paths << MoneyPath{QStringLiteral("checkout walk-in"), QString(), [](AppContext &context, QString *error) {
                           return checkOutOpenBill(context, QString(), error);
                       }};
    paths << MoneyPath{QStringLiteral("checkout member cash"), QString(), [](AppContext &context, QString *error) {
                           return checkOutOpenBill(context, GoldMember, error);
                       }};
    paths << MoneyPath{QStringLiteral("checkout member card"), memberCardName(SilverMember),
                       [](AppContext &context, QString *error) { return checkOutOpenBill(context, SilverMember, error); }};
    // The member's card is in the reader: it takes the refund of the card payment.
    paths << MoneyPath{QStringLiteral("reopening"), memberCardName(SilverMember), [](AppContext &context, QString *error) {
                           // Looks for a bill with the paid flag set, and it is then reopened
                           // under the name "店长".
                           const std::optional<QString> id = billOf(context.database(), SilverMember, true);
                           std::optional<frontdesk::Bill> bill = id ? frontdesk::Bill::load(context, *id) : std::nullopt;
                           if (!bill)
                               return fail(error, QStringLiteral("no paid bill of %1").arg(SilverMember));
                           return frontdesk::reopenPaidBill(context, *bill, QStringLiteral("店长"))
                               || fail(error, QStringLiteral("reopening refused"));
                       }};
    paths << MoneyPath{QStringLiteral("clearing"), QString(), [](AppContext &context, QString *error) {
                           return admin::DataMaintenance(context).clearBusinessData(error);
                       }};
    // Restores from the backup written while building the shop, then takes it into use. The safety
    // copy's path is not used afterwards.
    paths << MoneyPath{QStringLiteral("restore"), QString(), [](AppContext &context, QString *error) {
                           admin::DataMaintenance maintenance(context);
                           QString safetyCopy;
                           return maintenance.restore(restoreSource(context.homeFolder()), error)
                               && maintenance.takeRestoredIntoUse({}, &safetyCopy, error);
                       }};
    return paths;
}

// Keeps the paths that put a card in the reader: card sale, top-up, top-up deletion, card
// replacement, checkout member card and reopening.
QList<MoneyPath> cardPaths()
{
    QList<MoneyPath> paths;
    for (const MoneyPath &path : moneyPaths()) {
        if (!path.cardInReader.isEmpty())
            paths << path;
    }
    return paths;
}

// Returns a default MoneyPath when no name matches. Its run is empty, so callers must check it
// before calling.
MoneyPath moneyPath(const QString &name)
{
    for (const MoneyPath &path : moneyPaths()) {
        if (path.name == name)
            return path;
    }
    return {};
}

} // namespace kirn::test::campaign
