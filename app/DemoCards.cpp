/*
 * Creates the simulated cards of a demo home folder. One readAccount opens a separate, named
 * connection from the home's database settings. The other readAccount reads the shop number, the
 * member's balance and points, the card's usable amount, and the count and sum of paid bills.
 * issuedCard writes those values into a blank card made with the key file's blank code, then
 * switches the card to the shop's code. createDemoCards creates only the cards that are missing
 * and inserts the member's card only into an empty reader. demoCardsNote builds the operator text.
 */
#include "DemoCards.h"

#include "cardlayer/CardDevice.h"
#include "cardlayer/CardLayout.h"
#include "cardlayer/KeyFile.h"
#include "cardlayer/SimulatedCard.h"
#include "cardlayer/SimulatedCardStore.h"
#include "config/Configuration.h"
#include "db/Database.h"
#include "text/Gbk.h"
#include "text/Money.h"

#include <QDir>
#include <QSqlQuery>

namespace kirn::demo {
namespace {

using namespace kirn::cards;

// The member's account as the database holds it.
struct Account
{
    QString shop;
    double balance = 0;
    double usable = 0;
    double payments = 0;
    double spending = 0;
    double points = 0;
};

// This fails both when the statement fails and when it returns no row. Either way the error text
// comes from the query's lastError.
bool firstRow(QSqlQuery &q, const QString &sql, const QVariantList &values, QString *error)
{
    if (!db::execBound(q, sql, values) || !q.next()) {
        *error = QStringLiteral("demo card account: %1").arg(q.lastError().text());
        return false;
    }
    return true;
}

bool readAccount(const QSqlDatabase &database, const QString &card, Account *account, QString *error)
{
    QSqlQuery q(database);
    // Only the first row of MyParameter is read, and its PointID becomes the shop number once
    // trimmed.
    if (!firstRow(q, QStringLiteral("SELECT PointID FROM MyParameter"), {}, error))
        return false;
    account->shop = q.value(0).toString().trimmed();
    if (!firstRow(q, QStringLiteral("SELECT MemberRemainSuM, MemberCent FROM Member WHERE MemberCardID = ?"), {card}, error))
        return false;
    account->balance = q.value(0).toDouble();
    account->points = q.value(1).toDouble();
    if (!firstRow(q, QStringLiteral("SELECT ICUseMoney FROM ICcard WHERE ICLicenseID = ?"), {card}, error))
        return false;
    account->usable = q.value(0).toDouble();
    // Card payments are the paid bills the card paid.
    if (!firstRow(q, QStringLiteral("SELECT count(*), sum(ConsumeMoney) FROM Consume WHERE CardID = ? AND ConsumePayBoolean = ?"),
                  {card, true}, error))
        return false;
    account->payments = q.value(0).toDouble();
    // The sum goes through Money and back to yuan, as the balance does when it is written to the
    // card.
    account->spending = Money::fromYuan(q.value(1).toDouble()).toYuan();
    return true;
}

bool readAccount(const QString &homeFolder, const QString &card, Account *account, QString *error)
{
    DatabaseSettings settings;
    db::ConnectionSettings connection;
    if (!config::readDatabaseSettings(homeFolder, &settings, error)
        || !db::connectionFor(homeFolder, settings, &connection, error))
        return false;
    // The fixed connection name keeps this connection apart from others. It is closed whether or
    // not the read succeeded.
    const QString name = QStringLiteral("kirn-demo-cards");
    bool ok = db::open(connection, name, error);
    if (ok)
        ok = readAccount(QSqlDatabase::database(name, false), card, account, error);
    db::close(name);
    return ok;
}

// A card as the program issues one: the account fields, the issued mark and the shop's code.
std::optional<SimulatedCard> issuedCard(const QString &number, const Account &account, const CardKeys &keys,
                                        QString *error)
{
    const auto blankCode = psc::toBytes(keys.beforeformatpwd);
    const auto shopCode = psc::toBytes(keys.afterformatpwd);
    const auto shop = gbk::encode(account.shop);
    // Both codes must convert to bytes. The shop number must encode to GBK, be non-empty, and fit
    // ShopNumberMaxLength.
    if (!blankCode || !shopCode || !shop || shop->isEmpty() || shop->size() > layout::ShopNumberMaxLength) {
        *error = QStringLiteral("demo card: unusable card codes or shop number");
        return std::nullopt;
    }
    // The card starts formatted with the blank code, so the writes below happen under that code.
    SimulatedCard card = SimulatedCard::blank(*blankCode);
    // The card holds floats, so the values are narrowed from double here.
    const layout::AccountValues values{float(account.payments), float(Money::fromYuan(account.balance).toYuan()),
                                       float(account.spending), float(account.points)};
    // The && chain stops at the first failed update, so a card that is only partly written is
    // never returned.
    const bool written = card.update(layout::CardNumber, layout::cardNumberField(number))
                         && card.update(layout::ShopNumber, *shop)
                         && card.update(layout::PaymentCount, layout::encodeFloat(values.payments))
                         && card.update(layout::Balance, layout::encodeFloat(values.balance))
                         && card.update(layout::UsableAmount, layout::encodeFloat(float(account.usable)))
                         && card.update(layout::Spending, layout::encodeFloat(values.spending))
                         && card.update(layout::Points, layout::encodeFloat(values.points))
                         && card.update(layout::IssuedFlag, QByteArray(1, layout::IssuedMark));
    if (!written) {
        *error = QStringLiteral("demo card: the account could not be written");
        return std::nullopt;
    }
    // The shop's code replaces the blank code only after every field is written.
    card.changePsc(*shopCode);
    return card;
}

} // namespace

bool createDemoCards(const QString &homeFolder, QString *error)
{
    // Without the key file neither card can be made, so this check comes first.
    const std::optional<CardKeys> keys = keyfile::read(homeFolder);
    if (!keys) {
        *error = QStringLiteral("demo cards: the card key file cannot be read");
        return false;
    }
    SimulatedCardStore store(homeFolder);
    const QString memberCard = QString::fromLatin1(MemberCardName);
    const QString blankCard = QString::fromLatin1(BlankCardName);
    // An existing member card is kept as it is and is not rewritten from the database.
    if (!store.exists(memberCard)) {
        Account account;
        if (!readAccount(homeFolder, QString::fromLatin1(MemberCardNumber), &account, error))
            return false;
        const std::optional<SimulatedCard> card =
            issuedCard(QString::fromLatin1(MemberCardNumber), account, *keys, error);
        if (!card || !store.create(memberCard, *card, error))
            return false;
    }
    if (!store.exists(blankCard)) {
        // The blank card is created separately, so one can be made even when the member card
        // already existed.
        const auto blankCode = psc::toBytes(keys->beforeformatpwd);
        if (!blankCode || !store.create(blankCard, SimulatedCard::blank(*blankCode), error))
            return false;
    }
    // The member's card is in the reader, so that a member bill can be opened at once.
    if (store.slot().card.isEmpty() && !store.insert(memberCard, error))
        return false;
    return true;
}

QString demoCardsNote(const QString &homeFolder)
{
    const QString home = QDir::toNativeSeparators(homeFolder);
    // %5 appears three times, and each time it is filled with the same native home path.
    QString note = QStringLiteral(
        "演示店铺备有模拟读卡器和两张演示卡：\n"
        "· %1：会员王丽的会员卡（卡号 %2，会员密码 %3），已插入读卡器，可直接“2会员开单”；\n"
        "· %4：空白卡，售会员卡时使用（库存卡号 2001 至 2005）。\n"
        "换卡时在终端中运行：\n"
        "    kirn-card --home %5 remove\n"
        "    kirn-card --home %5 insert %4\n"
        "kirn-card --home %5 list 列出所有卡，kirn-card --help 说明其他用法。")
                       .arg(QString::fromLatin1(MemberCardName), QString::fromLatin1(MemberCardNumber),
                            QString::fromLatin1(MemberPassword), QString::fromLatin1(BlankCardName), home);
    // The warning is added only when the home's configuration has the card layer switched off.
    if (!config::readConfiguration(homeFolder).cardLayerOn())
        note += QStringLiteral("\n读卡器现在没有打开：在 kirn.ini 的 [SYSCARD] 中写入 CARDTYPE=IC 和 READER=SIM，"
                               "再重新启动程序。");
    return note;
}

} // namespace kirn::demo
