#pragma once

// A small shop with known business for the report tests, and readers for what the reports hand
// out: the print preview (printed to a PDF and read back with pdftotext) and exported workbooks
// (read back with unzip and an XML reader).

#include "PdfText.h"
#include "TestEnvironment.h"
#include "Workbook.h"
#include "bill/Bill.h"
#include "db/Database.h"
#include "queries/ReportQuery.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <cmath>

#include <functional>

namespace kirn::test {

// The fixture shop, 2026-12-01 to 2026-12-11 (one bill on 2026-11-30 lies before it):
//
// bill  date        customer  paid by  card  service lines            goods  coupon  cash
// ZD01  2026-12-01  散客      现金      -     男士精剪 38               0      0       38
// ZD02  2026-12-03  散客      银联      -     冷烫 168, 男士精剪 38     0      0       206
// ZD03  2026-12-03  王丽      卡付      C001  数码烫 88                 0      0       0
// ZD04  2026-12-05  散客      现金      -     女士精剪 58               12     20      50
// ZD05  2026-12-05  散客      (open)    -     男士精剪 38               0      0       0
// ZD06  2026-12-10  李娜      卡付      C002  女士精剪 46.4             0      0       0
// ZD07  2026-11-30  散客      现金      -     刘海修剪 100              0      0       100
// ZD08  2026-12-11  王丽      (reopened, open) C001  洗吹造型 30        0      0       0
//
// Card sales: C001 (金卡, list 600, sold 500) 2026-12-01 现金 to 王丽; C002 (银卡, list 300,
// sold 300) 2026-12-05 银联 to 李娜. Top-ups: C001 200 + reward 20 on 2026-12-03 现金;
// C002 100 on 2026-12-10 银联. Balances: C001 500 + 220 - 88 = 632; C002 300 + 100 - 46.4 = 353.6.
// Further members: 张伟 (no card business, never visited), 刘洋 (last visit 2026-11-20, balance 0).
// Log: one entry on 2026-12-01, two on 2026-12-05, one on 2026-12-12.
inline bool createFixtureShop(TestEnvironment &env)
{
    struct Statement
    {
        const char *sql;
        QVariantList values;
    };
    const QList<Statement> statements = {
        {"INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES ('01', '剪发'), ('02', '烫发'), ('05', '造型')", {}},
        {"INSERT INTO ICcardType (ICcardTypeID, ICcardTypeName, Normaldis, Cent) VALUES ('01', '金卡', 80, 100),"
         " ('02', '银卡', 90, 50)", {}},
        {"INSERT INTO ICcard (ICLicenseID, ICcardTypeID, ICOutDate, ICcardPrice, ICcardSailPrice, ICUseMoney,"
         " ICAddstock, ISUSE) VALUES ('C001', '01', '2026-12-01', 600, 500, 500, 1, 1),"
         " ('C002', '02', '2026-12-05', 300, 300, 300, 1, 1)", {}},
        {"INSERT INTO CardSailer (SailCardID, ConsumeID, CardID, MemberName, Sailcarddate, paytype) VALUES"
         " ('SK00000001', 'ZD00000901', 'C001', '王丽', '2026-12-01', '现金'),"
         " ('SK00000002', 'ZD00000902', 'C002', '李娜', '2026-12-05', '银联')", {}},
        {"INSERT INTO Card_AddReduce (Card_AddReduceID, ICID, Consumeid, Card_AddReduceDate, Card_AddReduceMoney,"
         " RewardMoney, paytype) VALUES ('CZ00000001', 'C001', 'ZD00000903', '2026-12-03', 200, 20, '现金'),"
         " ('CZ00000002', 'C002', 'ZD00000904', '2026-12-10', 100, 0, '银联')", {}},
        {"INSERT INTO Member (MemberID, MemberName, MemberCardID, MemberGardenID, MemberUseState, MemberRemainSuM,"
         " MemberLasterTime, MemberConsumeCount, MemberConsumeAllMoney, MemberServerConsumeMoney,"
         " MemberGoodsConsumeMoney) VALUES"
         " ('C001', '王丽', 'C001', '02', 1, 632, '2026-12-03', 1, 88, 88, 0),"
         " ('C002', '李娜', 'C002', '01', 1, 353.6, '2026-12-10', 1, 46.4, 46.4, 0),"
         " ('C003', '张伟', 'C003', '01', 1, 0, NULL, 0, 0, 0, 0),"
         " ('C004', '刘洋', 'C004', '01', 1, 0, '2026-11-20', 3, 150, 150, 0)", {}},
        {"INSERT INTO Consume (ConsumeID, CardID, MemberCardNo, ConsumeName, ConsumeDate, ConsumeBeginTime, ConsumeEndTime,"
         " ConsumeMoney, ConsumeGoodsMoney, ConsumeServerMoney, ConsumeTicket, ConsumeCash, PayTypeName,"
         " ConsumePayBoolean) VALUES"
         " ('ZD00000001', NULL, NULL, '散客', '2026-12-01', '09:10:00', '09:40:00', 38, 0, 38, 0, 38, '现金', 1),"
         " ('ZD00000002', NULL, NULL, '散客', '2026-12-03', '10:00:00', '11:30:00', 206, 0, 206, 0, 206, '银联', 1),"
         " ('ZD00000003', 'C001', 'C001', '王丽', '2026-12-03', '14:00:00', '15:00:00', 88, 0, 88, 0, 0, '卡付', 1),"
         " ('ZD00000004', NULL, NULL, '散客', '2026-12-05', '09:00:00', '09:45:00', 70, 12, 58, 20, 50, '现金', 1),"
         " ('ZD00000005', NULL, NULL, '散客', '2026-12-05', '16:00:00', NULL, 38, 0, 38, 0, 0, NULL, 0),"
         " ('ZD00000006', 'C002', 'C002', '李娜', '2026-12-10', '11:00:00', '11:40:00', 46.4, 0, 46.4, 0, 0, '卡付', 1),"
         " ('ZD00000007', NULL, NULL, '散客', '2026-11-30', '12:00:00', '12:20:00', 100, 0, 100, 0, 100, '现金', 1),"
         " ('ZD00000008', 'C001', 'C001', '王丽', '2026-12-11', '13:00:00', NULL, 30, 0, 30, 0, 0, '卡付', 0)", {}},
        {"INSERT INTO ServerConsume (ServerconsumeID, ConsumeID, ServerID, SerTypeID, ServerName, ServerconDATE,"
         " ServerPrice, ServerNumber, discount, ServerSailPrcie, Servermoney) VALUES"
         " ('FW00000001', 'ZD00000001', '0101', '01', '男士精剪', '2026-12-01', 38, 1, 100, 38, 38),"
         " ('FW00000002', 'ZD00000002', '0202', '02', '冷烫', '2026-12-03', 168, 1, 100, 168, 168),"
         " ('FW00000003', 'ZD00000002', '0101', '01', '男士精剪', '2026-12-03', 38, 1, 100, 38, 38),"
         " ('FW00000004', 'ZD00000003', '0201', '02', '数码烫', '2026-12-03', 110, 1, 80, 88, 88),"
         " ('FW00000005', 'ZD00000004', '0102', '01', '女士精剪', '2026-12-05', 58, 1, 100, 58, 58),"
         " ('FW00000006', 'ZD00000005', '0101', '01', '男士精剪', '2026-12-05', 38, 1, 100, 38, 38),"
         " ('FW00000007', 'ZD00000006', '0102', '01', '女士精剪', '2026-12-10', 58, 1, 80, 46.4, 46.4),"
         " ('FW00000008', 'ZD00000007', '0104', '01', '刘海修剪', '2026-11-30', 100, 1, 100, 100, 100),"
         " ('FW00000009', 'ZD00000008', '0501', '05', '洗吹造型', '2026-12-11', 30, 1, 100, 30, 30)", {}},
        {"INSERT INTO logrecord (logtype, logoperator, logdate, logtime, logmemo) VALUES"
         " ('登录', '店长', '2026-12-01', '08:59:00', '登录系统'),"
         " ('卡挂失', '店长', '2026-12-05', '10:00:00', '卡号C002挂失'),"
         " ('退出', '小美', '2026-12-05', '20:00:00', '正常退出系统'),"
         " ('登录', '小美', '2026-12-12', '09:00:00', '登录系统')", {}},
    };
    for (const Statement &s : statements)
        if (!env.exec(QString::fromUtf8(s.sql), s.values))
            return false;
    return true;
}

// Bills of two shops sharing one database, made through the front desk's own operations on
// 2026-12-12, each bill taking the shop number of the desk that opened it: the desk of shop 01
// takes a walk-in bill of 38 in cash and one of 20 by 微信; the desk of shop 02 a walk-in bill
// of 168 by bank card and a member bill of 46.4 from the card C002, and leaves a walk-in bill of
// 30 open.
inline bool createTwoShopDay(TestEnvironment &env)
{
    using frontdesk::Bill;
    using frontdesk::PickedService;
    const auto desk = [&](const char *shop) {
        const bool set = env.exec("UPDATE MyParameter SET PointID = ?", {QString::fromLatin1(shop)});
        env.context().reloadParameters();
        return set;
    };
    const auto line = [](const char *name, double price) {
        return PickedService{QStringLiteral("0101"), QString::fromUtf8(name), Money::fromYuan(price), QStringLiteral("01"), false};
    };
    const auto walkIn = [&](const char *name, double price, const char *payType, bool pay) {
        std::optional<Bill> bill = Bill::openWalkIn(env.context());
        if (!bill || !bill->addLine(line(name, price)))
            return false;
        bill->setPayTypeName(QString::fromUtf8(payType));
        return pay ? bill->payInCash(kirn::Money()) : bill->saveAll();
    };
    if (!env.exec("INSERT INTO ServerClass (SerTypeID, SerTypeName) VALUES ('01', '剪发')") || !desk("01")
        || !walkIn("男士精剪", 38, "现金", true) || !walkIn("刘海修剪", 20, "微信", true) || !desk("02")
        || !walkIn("冷烫", 168, "银联", true) || !walkIn("洗吹造型", 30, "现金", false))
        return false;
    frontdesk::BillMember member;
    member.name = QStringLiteral("李娜");
    member.cardId = QStringLiteral("C002");
    std::optional<Bill> bill = Bill::openForMember(env.context(), member);
    return bill && bill->addLine(line("女士精剪", 46.4)) && bill->payByCard(QStringLiteral("C002"), kirn::Money::fromYuan(46.4));
}

// Every row of a report statement as "value|value|..." of the named fields, in the order the
// statement gives them; amounts (the fields named in `money`) in cents. A failed statement gives
// the one row "<failed>" (and its reason as a warning).
inline QStringList statementRows(TestEnvironment &env, const reports::ReportQuery &statement,
                                 const QStringList &fields, const QStringList &money = {})
{
    QSqlQuery q(env.db());
    if (!db::execBound(q, statement.sql, statement.values)) {
        qWarning() << q.lastError().text() << statement.sql;
        return {QStringLiteral("<failed>")};
    }
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (const QString &f : fields)
            values << (money.contains(f) ? QString::number(std::llround(q.value(f).toDouble() * 100))
                                         : q.value(f).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Runs `open`, which is expected to show the print preview modally; prints the preview to
// `pdfFile` from inside the dialog and closes it. Returns the class of the modal window that
// appeared (empty when none did).
inline QString printPreviewToPdf(const std::function<void()> &open, const QString &pdfFile)
{
    QString shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll.stop();
        shown = QString::fromLatin1(modal->metaObject()->className());
        if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(modal)) {
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdfFile);
            if (auto *preview = dialog->findChild<QPrintPreviewWidget *>())
                preview->print();
        }
        modal->close();
    });
    poll.start();
    open();
    return shown;
}

} // namespace kirn::test
