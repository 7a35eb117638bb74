/*
 * Turns a stored card use state into the name the member grids show; a null or blank value shows
 * nothing.
 */
#include "MemberLookups.h"

#include "db/Database.h"

namespace kirn::members {

QString cardStateName(const QVariant &useState)
{
    if (useState.isNull() || useState.toString().trimmed().isEmpty())
        return QString();
    return db::boolValue(useState) ? QStringLiteral("正常") : QStringLiteral("挂失");
}

} // namespace kirn::members
