#pragma once

#include <QString>

// Messages the card windows share.
namespace kirn::cards::texts {

inline QString queryFailed() { return QStringLiteral("数据库查询出错！"); }
inline QString printQuestion() { return QStringLiteral("打印收款单据吗？"); }
inline QString cardLayerUnavailable() { return QStringLiteral("IC卡读写器没有初始化，不能读写IC卡"); }
inline QString wrongCard() { return QStringLiteral("IC卡上的卡号“%1”与会员卡号“%2”不符，没有写卡"); }

// A message with the database's reason on a second line.
inline QString withReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + QStringLiteral("\n") + reason;
}

} // namespace kirn::cards::texts
