#include "modification/BillReopening.h"

#include "app/AppContext.h"
#include "bill/Bill.h"
#include "checkout/PaymentRules.h"
#include "member/MemberRepository.h"
#include "services/SharedServices.h"

namespace kirn::frontdesk {
namespace {

const QString LogType = QStringLiteral("修改单据");
const QString QueryFailed = QStringLiteral("数据库查询出错！\n");

} // namespace

QString reopeningLogMemo(const QString &consumeId)
{
    return QStringLiteral("修改收银单据号：") + consumeId;
}

bool reopenPaidBill(AppContext &context, Bill &bill, const QString &modifyingOperator)
{
    if (!bill.isPaid())
        return false;
    const BillHeader &header = bill.header();
    // A bill paid from a card names the card that paid it; its member gets the payment back.
    QString memberId;
    if (!header.isWalkIn() && !header.cardId.isEmpty()) {
        QString error;
        const std::optional<MemberRecord> member = MemberRepository(context.database())
                                                       .findByCard(header.cardId, MemberRepository::Usable::Any, &error);
        if (!error.isEmpty()) {
            context.prompter().error(QueryFailed + error);
            return false;
        }
        if (member)
            memberId = member->memberId;
    }
    const QString consumeId = header.consumeId;
    const double money = header.money;
    const BillSums sums = bill.sums();
    const int perPoint = context.parameters().sysCent;
    const QString date = context.clock().todayText();
    const QString time = context.clock().timeText();
    return bill.reopen([&](QSqlDatabase &db, QString *why) {
        if (!services::writeLog(db, LogType, modifyingOperator, date, time, reopeningLogMemo(consumeId), why))
            return false;
        if (memberId.isEmpty())
            return true;
        const std::optional<MemberFigures> figures = MemberRepository::readFigures(db, memberId, why);
        return figures
            && MemberRepository::writeFigures(db, memberId, payment::afterCardReversal(*figures, sums, money, perPoint),
                                              why);
    });
}

} // namespace kirn::frontdesk
