#pragma once

// Shared pieces of the card window tests: a small shop, the balance invariant, and driving
// modal dialogs.

#include "ShopInvariants.h"
#include "TestEnvironment.h"

#include "text/Money.h"

#include <QApplication>
#include <QDialog>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <functional>

namespace kirn::test {

// Two card types (银卡 and 金卡) and the shop number "07".
inline bool addCardTypes(TestEnvironment &env)
{
    return env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Goodsdis, Treatdis, Nursedis, Cent)"
                    " VALUES ('01', '银卡', 90, 95, 92, 85, 50), ('02', '金卡', 80, 90, 88, 75, 120)")
        && env.exec("UPDATE MyParameter SET PointID = '07', SysShopName = '美发沙龙', SysShopTel = '0571-88886666',"
                    " SysShopAddress = '文一路1号', SysPrintFootTtile = '欢迎光临'")
        && (env.context().reloadParameters(), true);
}

// A member with a sold card: card row, sale row (selling price = balance) and member row.
inline bool addMemberWithCard(TestEnvironment &env, const QString &card, const QString &name, double balance,
                              double owed = 0, bool inUse = true)
{
    return env.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice, ICUseMoney,"
                    " icown, ICcent, ISUSE, JMSID) VALUES (?, '01', '2026-01-05', ?, ?, ?, ?, 50, 1, '07')",
                    {card, balance, balance, balance, owed})
        && env.exec("INSERT INTO CardSailer (SailCardID, ConsumeID, CardID, MemberName, Sailcarddate, paytype)"
                    " VALUES (?, ?, ?, ?, '2026-01-05', '现金')",
                    {QStringLiteral("SK9") + card, QStringLiteral("ZD9") + card, card, name})
        && env.exec("INSERT INTO Member (MemberID, MemberCardID, MemberName, MemberSex, MemberFristTime, MemberCardType,"
                    " MemberUseState, MemberRemainSuM, MemberCent, owemoney, MemberConsumeAllMoney)"
                    " VALUES (?, ?, ?, '女', '2026-01-05', '银卡', ?, ?, 50, ?, 0)",
                    {card, card, name, inUse ? 1 : 0, balance, owed});
}

// A paid bill of the card.
inline bool addCardBill(TestEnvironment &env, const QString &consumeId, const QString &card, double amount)
{
    return env.exec("INSERT INTO Consume (ConsumeID, CardID, MemberCardNo, ConsumeName, ConsumeDate, ConsumeMoney,"
                    " PayTypeName, ConsumePayBoolean) VALUES (?, ?, ?, '会员', '2026-02-01', ?, '卡付', 1)",
                    {consumeId, card, card, amount})
        && env.exec("UPDATE Member SET MemberRemainSuM = MemberRemainSuM - ? WHERE MemberCardID = ?", {amount, card});
}

// An open bill of the member with the given card: tied to him by MemberCardNo alone, since no
// card has paid it.
inline bool addOpenMemberBill(TestEnvironment &env, const QString &consumeId, const QString &card)
{
    return env.exec("INSERT INTO Consume (ConsumeID, MemberCardNo, ConsumeName, ConsumeDate, ConsumeMoney,"
                    " ConsumePayBoolean) VALUES (?, ?, '会员', '2026-02-01', 0, 0)",
                    {consumeId, card});
}

// The balance of record: every member's balance is the sum of his card's movements in
// vw_memberconall, to the cent, and no money moved on a card number that no member carries.
inline bool balancesAgreeWithMovements(TestEnvironment &env, QString *why)
{
    const QStringList problems = invariants::balances(env.db());
    *why = problems.join(QLatin1Char('\n'));
    return problems.isEmpty();
}

#define KIRN_VERIFY_BALANCES(env)                                                                                    \
    do {                                                                                                              \
        QString why_;                                                                                                 \
        QVERIFY2(kirn::test::balancesAgreeWithMovements(env, &why_), qPrintable(why_));                               \
    } while (false)

// Runs `drive` on the modal dialog of class Dialog once `open` shows it; the dialog is rejected
// afterwards if `drive` left it open. False when no such dialog was shown.
template <typename Dialog>
bool driveModal(const std::function<void()> &open, const std::function<void(Dialog &)> &drive)
{
    bool shown = false;
    // The timer dies with this object, so it never fires after the function returned.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        drive(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    open();
    return shown;
}

// Counts rows of a table.
inline int rowsOf(TestEnvironment &env, const QString &table)
{
    return env.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

} // namespace kirn::test
