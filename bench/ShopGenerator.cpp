#include "ShopGenerator.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <tuple>

namespace kirn::bench {
namespace {

QString date(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString number(const char *prefix, qint64 n)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n, 8, 10, QLatin1Char('0'));
}

} // namespace

bool generateShop(QSqlDatabase &db, const ShopSize &size, const QDate &lastDay, QString *error)
{
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QRandomGenerator rng(42);
    QSqlQuery q(db);
    auto fail = [&] {
        *error = q.lastError().text();
        db.rollback();
        return false;
    };

    if (!q.exec(QStringLiteral("INSERT INTO ServerClass VALUES ('01', '剪发'), ('02', '烫染'), ('03', '护理')"))
        || !q.exec(QStringLiteral("INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Cent)"
                                  " VALUES ('01', '金卡', 80, 100)")))
        return fail();
    if (!q.prepare(QStringLiteral("INSERT INTO Server (ServerID, ServerName, SerTypeID, ServerPrice, tejia) VALUES (?, ?, ?, ?, 0)")))
        return fail();
    for (int i = 0; i < 60; ++i) {
        q.addBindValue(QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("服务%1").arg(i + 1));
        q.addBindValue(QStringLiteral("0%1").arg(1 + i % 3));
        q.addBindValue(20.0 + i * 5);
        if (!q.exec())
            return fail();
    }

    const QDate firstDay = lastDay.addDays(-size.days + 1);
    qint64 zd = 0, sk = 0, cz = 0, fw = 0;
    QSqlQuery card(db), sale(db), member(db), topUp(db), bill(db), line(db), log(db);
    const bool peoplePrepared = card.prepare(QStringLiteral("INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice,"
                                " ICUseMoney, ICAddstock, ISUSE) VALUES (?, '01', ?, 1000, 1000, 1000, 1, 1)"))
        && sale.prepare(QStringLiteral("INSERT INTO CardSailer (SailCardID, ConsumeID, CardID, MemberName, Sailcarddate, paytype)"
                                " VALUES (?, ?, ?, ?, ?, '现金')"))
        && member.prepare(QStringLiteral("INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberCardType, MemberUseState,"
                                  " MemberBrithday, MemberFristTime, MemberRemainSuM, MemberDiscount)"
                                  " VALUES (?, ?, ?, '金卡', 1, ?, ?, 1000, 80)"));
    if (!peoplePrepared) {
        *error = card.lastError().text() + sale.lastError().text() + member.lastError().text();
        db.rollback();
        return false;
    }
    for (int m = 0; m < size.members; ++m) {
        const QString cardId = QStringLiteral("%1").arg(100000 + m);
        const QString joined = date(firstDay.addDays(m % size.days));
        card.addBindValue(cardId);
        card.addBindValue(joined);
        sale.addBindValue(number("SK", ++sk));
        sale.addBindValue(number("ZD", ++zd));
        sale.addBindValue(cardId);
        sale.addBindValue(QStringLiteral("会员%1").arg(m));
        sale.addBindValue(joined);
        member.addBindValue(cardId);
        member.addBindValue(QStringLiteral("会员%1").arg(m));
        member.addBindValue(cardId);
        member.addBindValue(date(QDate(1970 + m % 40, 1 + m % 12, 1 + m % 28)));
        member.addBindValue(joined);
        if (!card.exec() || !sale.exec() || !member.exec()) {
            *error = card.lastError().text() + sale.lastError().text() + member.lastError().text();
            db.rollback();
            return false;
        }
    }

    const bool businessPrepared = topUp.prepare(QStringLiteral("INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Consumeid, Card_AddReduceDate,"
                                 " Card_AddReduceMoney, RewardMoney, paytype) VALUES (?, ?, ?, ?, 500, 50, '现金')"))
        && bill.prepare(QStringLiteral("INSERT INTO Consume (ConsumeID, CardID, MemberCardNo, ConsumeName, ConsumeDate,"
                                " ConsumeBeginTime, ConsumeEndTime, ConsumeMoney, ConsumeServerMoney, PayTypeName,"
                                " ConsumePayBoolean, Consumeflag)"
                                " VALUES (?, ?, ?, ?, ?, '10:00:00', '10:40:00', ?, ?, ?, 1, ?)"))
        && line.prepare(QStringLiteral("INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, ServerID, SerTypeID, ServerName,"
                                " ServerconDATE, ServerPrice, ServerNumber, discount, ServerSailPrcie, Servermoney)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, 1, 100, ?, ?)"))
        && log.prepare(QStringLiteral("INSERT INTO logrecord (logtype, logoperator, logdate, logtime, logmemo) VALUES (?, '店长', ?, ?, ?)"));
    if (!businessPrepared) {
        *error = topUp.lastError().text() + bill.lastError().text() + line.lastError().text() + log.lastError().text();
        db.rollback();
        return false;
    }
    for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
        const QString today = date(day);
        // The day's login and exit in the operation log.
        for (const auto &[type, time, memo] : {std::tuple{"登录", "08:55:00", "登录系统"}, std::tuple{"退出", "21:05:00", "正常退出系统"}}) {
            log.addBindValue(QString::fromUtf8(type));
            log.addBindValue(today);
            log.addBindValue(QString::fromUtf8(time));
            log.addBindValue(QString::fromUtf8(memo));
            if (!log.exec()) {
                *error = log.lastError().text();
                db.rollback();
                return false;
            }
        }
        if (day.dayOfWeek() == Qt::Saturday) {
            for (int t = 0; t < size.members / 50; ++t) {
                topUp.addBindValue(number("CZ", ++cz));
                topUp.addBindValue(QStringLiteral("%1").arg(100000 + int(rng.bounded(size.members))));
                topUp.addBindValue(number("ZD", ++zd));
                topUp.addBindValue(today);
                if (!topUp.exec()) {
                    *error = topUp.lastError().text();
                    db.rollback();
                    return false;
                }
            }
        }
        for (int b = 0; b < size.billsPerDay; ++b) {
            const QString billId = number("ZD", ++zd);
            const bool byCard = rng.bounded(2) == 0;
            double total = 0;
            for (int l = 0; l < size.linesPerBill; ++l) {
                const int service = int(rng.bounded(60));
                const double price = 20.0 + service * 5;
                total += price;
                line.addBindValue(number("FW", ++fw));
                line.addBindValue(billId);
                line.addBindValue(QStringLiteral("%1").arg(service + 1, 4, 10, QLatin1Char('0')));
                line.addBindValue(QStringLiteral("0%1").arg(1 + service % 3));
                line.addBindValue(QStringLiteral("服务%1").arg(service + 1));
                line.addBindValue(today);
                line.addBindValue(price);
                line.addBindValue(price);
                line.addBindValue(price);
                if (!line.exec()) {
                    *error = line.lastError().text();
                    db.rollback();
                    return false;
                }
            }
            // A member bill is paid from the card of the member it was opened for.
            const QVariant card = byCard ? QVariant(QStringLiteral("%1").arg(100000 + int(rng.bounded(size.members))))
                                         : QVariant(QMetaType(QMetaType::QString));
            bill.addBindValue(billId);
            bill.addBindValue(card);
            bill.addBindValue(card);
            bill.addBindValue(byCard ? QStringLiteral("会员") : QStringLiteral("散客"));
            bill.addBindValue(today);
            bill.addBindValue(total);
            bill.addBindValue(total);
            bill.addBindValue(byCard ? QStringLiteral("卡付") : QStringLiteral("现金"));
            bill.addBindValue(byCard ? QStringLiteral("1") : QStringLiteral("0"));
            if (!bill.exec()) {
                *error = bill.lastError().text();
                db.rollback();
                return false;
            }
        }
    }
    // Each member's last visit, as checkout keeps it.
    if (!q.exec(QStringLiteral("UPDATE Member SET MemberLasterTime = (SELECT max(ConsumeDate) FROM Consume"
                               " WHERE Consume.CardID = Member.MemberCardID)")))
        return fail();
    if (!q.prepare(QStringLiteral("UPDATE DJBH SET XFLSD = ?, KXSDH = ?, CZDBH = ?, FWXFD = ?")))
        return fail();
    q.addBindValue(zd);
    q.addBindValue(sk);
    q.addBindValue(cz);
    q.addBindValue(fw);
    if (!q.exec())
        return fail();
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace kirn::bench
