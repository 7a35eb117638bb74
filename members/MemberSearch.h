#pragma once

#include "PickedMember.h"
#include "db/StatementText.h"

#include <QString>
#include <QVariantList>

namespace kirn {
class GridRow;
}

namespace kirn::members {

// The column the member picker's filter looks in.
enum class MemberSearchField { CardNumber, Name, Phone };

// A statement with its bound values, in the order of its placeholders.
struct BoundStatement
{
    QString sql;
    QVariantList values;
};

// The member picker's LIKE patterns (db/StatementText.h).
using db::containsPattern;

// Every member.
BoundStatement allMembers();
// The members whose card number or name contains `text`; by phone, those whose mobile number
// (MemberMemo1) or telephone (MemberPhono) contains it, blanks and hyphens typed or stored
// ignored.
BoundStatement membersContaining(MemberSearchField field, const QString &text);

// The picked member of a row of a member query (a query selecting every column of Member). An
// empty discount counts as full price.
PickedMember pickedMemberOf(const GridRow &row);

} // namespace kirn::members
