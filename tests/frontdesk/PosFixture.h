#pragma once

// A small shop for the front-desk tests: one service type with four services, five members
// whose balances are the sums of their card movements, an operator who may change bills and a
// cashier who may not, and helpers to read the member figures back.

#include "MemberPassword.h"
#include "ShopInvariants.h"
#include "TestEnvironment.h"
#include "member/MemberRepository.h"
#include "text/Gbk.h"
#include "text/Money.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

namespace kirn::test::pos {

struct ShopMember
{
    const char *card;
    const char *name;
    double balance;
    const char *password;   // as typed
    double discount;        // MemberDiscount
    bool inUse = true;
    double owes = 0;
    const char *picture = "";
};

// Two members called 王芳 with different cards, passwords, discounts and balances; a lost card;
// a member with little money left who owes the shop; a well-off member.
inline const ShopMember WangFang1{"0001", "王芳", 30, "111", 100};
inline const ShopMember WangFang2{"0002", "王芳", 500, "222", 90};
inline const ShopMember LostCard{"0003", "李娜", 200, "333", 100, false};
inline const ShopMember LowBalance{"0004", "张伟", 5, "444", 100, true, 12.5};
inline const ShopMember WellOff{"0005", "赵敏", 1000, "555", 100};

inline const char *const ModifierName = "店长";
inline const char *const ModifierPassword = "1234";
inline const char *const CashierName = "小美";
inline const char *const CashierPassword = "1111";

// The card of each member was sold for 100 or its balance, whichever is more; a member with
// less than that has paid the rest from the card in an earlier bill (numbered ZD0000 + card),
// so that every balance is the sum of the card's movements.
inline void addMember(TestEnvironment &env, const ShopMember &m)
{
    const QString card = QString::fromLatin1(m.card);
    const double sold = qMax(100.0, m.balance);
    QVERIFY(env.exec("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICcardPrice, ICcardSailPrice, ICUseMoney,"
                     " ICAddstock, ISUSE) VALUES (?, '01', ?, ?, ?, 1, 1)",
                     {card, sold, sold, sold}));
    QVERIFY(env.exec("INSERT INTO CardSailer (SailCardID, CardID, MemberName, Sailcarddate, paytype)"
                     " VALUES (?, ?, ?, '2026-11-01', '现金')",
                     {QStringLiteral("SK") + card, card, QString::fromUtf8(m.name)}));
    if (sold > m.balance)
        QVERIFY(env.exec("INSERT INTO Consume (ConsumeID, CardID, MemberCardNo, ConsumeName, ConsumeDate,"
                         " ConsumeBeginTime, ConsumeMoney, ConsumeServerMoney, PayTypeName, ConsumePayBoolean,"
                         " Consumeflag) VALUES (?, ?, ?, ?, '2026-11-20', '10:00:00', ?, ?, '卡付', 1, '1')",
                         {QStringLiteral("ZD0000") + card, card, card, QString::fromUtf8(m.name), sold - m.balance,
                          sold - m.balance}));
    QVERIFY(env.exec("INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberCardType, MemberPassword,"
                     " MemberUseState, MemberRemainSuM, owemoney, MemberDiscount, MemberconGoodsdis,"
                     " MemberconTreatdis, MemberconNursedis, MemberConsumeAllMoney, MemberServerConsumeMoney,"
                     " MemberPicture, MemberCent, MemberConsumeCount)"
                     " VALUES (?, ?, ?, '金卡', ?, ?, ?, ?, ?, 95, 90, 90, ?, ?, ?, 3, 1)",
                     {card, QString::fromUtf8(m.name), card, members::password::storedForm(QString::fromLatin1(m.password)),
                      m.inUse ? 1 : 0, m.balance, m.owes, m.discount, sold - m.balance, sold - m.balance,
                      QString::fromUtf8(m.picture)}));
}

inline void addShop(TestEnvironment &env)
{
    QVERIFY(env.exec("UPDATE MyParameter SET PointID = '01', SysShopName = '丽人坊美发沙龙', SysShopTel = '0571-8888666',"
                     " SysShopAddress = '解放路88号', SysPrintFootTtile = '谢谢惠顾', SysCent = 10"));
    QVERIFY(env.exec("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES ('01', '剪发'), ('02', '护理')"));
    QVERIFY(env.exec("INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice, tejia) VALUES"
                     " ('0101', '洗剪吹', '01', 50, 0), ('0102', '烫发', '01', 80, 0),"
                     " ('0103', '刘海修剪', '01', 20, 1), ('0201', '深层护理', '02', 30, 0)"));
    QVERIFY(env.exec("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis) VALUES ('01', '金卡', 80)"));
    // 店长's group may confirm changes of paid bills ("单据修改"), the cashiers' may not.
    QVERIFY(env.exec("INSERT INTO PowerGroup (PowerGroupID, PowerGroupName, PowerGroupCC)"
                     " VALUES ('01', '店长', '11101'), ('02', '收银员', '11000')"));
    QVERIFY(env.exec("INSERT INTO Operator (OperatorID, OperatorLoginName, OperatorPassword, OperatorPowerGroupID)"
                     " VALUES ('000001', ?, ?, '01'), ('000002', '小美', ?, '02')",
                     {QString::fromUtf8(ModifierName), gbk::storedPasswordForm(QString::fromLatin1(ModifierPassword)),
                      gbk::storedPasswordForm(QString::fromLatin1(CashierPassword))}));
    for (const ShopMember &m : {WangFang1, WangFang2, LostCard, LowBalance, WellOff})
        addMember(env, m);
    // Older bills carry the numbers below ZD00000011.
    QVERIFY(env.exec("UPDATE DJBH SET XFLSD = 10"));
    env.context().reloadParameters();
    env.context().loggedInOperator().loginName = QStringLiteral("小美");
    env.context().loggedInOperator().powerGroupId = QStringLiteral("02");
}

inline frontdesk::MemberFigures figures(TestEnvironment &env, const char *card)
{
    QString error;
    const auto member = frontdesk::MemberRepository(env.db()).findByCard(QString::fromLatin1(card),
                                                                         frontdesk::MemberRepository::Usable::Any, &error);
    return member ? member->figures : frontdesk::MemberFigures{};
}

// The member of `card` exists, and every member's stored balance equals the sum of his card's
// movements, exactly to the cent (the shop's one balance invariant).
inline void verifyBalanceOfRecord(TestEnvironment &env, const char *card)
{
    QVERIFY2(env.scalar("SELECT count(*) FROM Member WHERE MemberCardID = ?", {QString::fromLatin1(card)}).toInt() == 1,
             card);
    const QStringList problems = invariants::balances(env.db());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Runs `action` on the modal dialog of type Dialog as soon as one is shown (within five seconds).
// A modal dialog of another type is closed, so that a test fails instead of hanging.
template <typename Dialog>
void onNextDialog(std::function<void(Dialog &)> action)
{
    auto *timer = new QTimer(qApp);
    auto *waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, action] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(modal);
        if (!dialog && modal) {
            qWarning("expected dialog %s, found %s", Dialog::staticMetaObject.className(),
                     modal->metaObject()->className());
            modal->close();
        }
        if (dialog || modal || ++*waited > 250) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            if (dialog) {
                // Keys typed go where the focus is, as for the cashier: the dialog must be active.
                QApplication::setActiveWindow(dialog);
                if (!QTest::qWaitForWindowActive(dialog, 2000))
                    qWarning("the dialog did not become the active window; keys may go elsewhere");
                action(*dialog);
            }
        }
    });
    timer->start(20);
}

} // namespace kirn::test::pos
