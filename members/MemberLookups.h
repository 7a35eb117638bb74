#pragma once

#include <QString>
#include <QVariant>

// The names the member grids show for the member codes they store.
namespace kirn::members {

// MemberUseState as the operator reads it: "正常" for a card in use, "挂失" for one reported lost.
QString cardStateName(const QVariant &useState);

// The level names by level number (MemberGarden), for CodeNames.
inline QString levelNamesStatement()
{
    return QStringLiteral("SELECT MemberGardenID, MemberGardenName FROM MemberGarden");
}

} // namespace kirn::members
