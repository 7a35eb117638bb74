/*
 * Builds an operator's rights from the VW_getpower view and answers whether one position of a menu
 * area is allowed. lookup yields one of three kinds: everything when no row matches the login,
 * nothing when the row has a null group ID, or the seven texts of the group's columns. allows then
 * reads one character of the chosen area's text. governedElements maps main-window object names
 * and toolbar buttons to the area and position that govern them.
 */
#include "permissions/Permissions.h"

#include "db/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kirn {

OperatorPermissions OperatorPermissions::everything()
{
    // A default-constructed value is Kind::Everything with empty texts.
    return OperatorPermissions();
}

OperatorPermissions OperatorPermissions::nothing()
{
    OperatorPermissions p;
    p.m_kind = Kind::Nothing;
    return p;
}

OperatorPermissions OperatorPermissions::fromTexts(const std::array<QString, 7> &texts)
{
    OperatorPermissions p;
    p.m_kind = Kind::Texts;
    p.m_texts = texts;
    return p;
}

std::optional<OperatorPermissions> OperatorPermissions::lookup(const QSqlDatabase &db,
                                                               const QString &loginName, QString *error)
{
    QSqlQuery q(db);
    // Only the first matching row is read; columns 1 to 7 are the area texts in Area order, AA to
    // GG.
    if (!db::execBound(q, QStringLiteral("SELECT PowerGroupID, powergroupAA, powergroupBB, powergroupCC, powergroupDD,"
                                         " powergroupEE, powergroupFF, powergroupGG FROM VW_getpower"
                                         " WHERE OperatorLoginName = ?"),
                       {loginName})) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return everything();
    // The operator exists but the group is gone: grant nothing rather than everything.
    if (q.value(0).isNull())
        return nothing();
    std::array<QString, 7> texts;
    // A null text column becomes an empty string, which grants every position of that area.
    for (int i = 0; i < 7; ++i)
        texts[size_t(i)] = q.value(i + 1).toString();
    return fromTexts(texts);
}

bool OperatorPermissions::allows(Area area, int position) const
{
    switch (m_kind) {
    case Kind::Everything: return true;
    case Kind::Nothing: return false;
    case Kind::Texts: break;
    }
    // The Area enumerators index m_texts in declaration order, 0 for AA up to 6 for GG.
    const QString &text = m_texts[size_t(area)];
    // Out-of-range positions, including 0 and negatives, grant the right; with text "10", position
    // 2 is refused and position 3 allowed. Any character but '0' grants.
    if (position < 1 || position > text.size())
        return true;
    return text.at(position - 1) != u'0';
}

const std::array<GovernedElement, 27> &governedElements()
{
    using A = OperatorPermissions::Area;
    // Positions count within each area's text, not the number in the name: G4 is the third
    // character of GG and G15 the fourth. Only C1 and C2 carry toolbar buttons.
    static const std::array<GovernedElement, 27> elements = {{
        {"A1", A::AA, 1, nullptr},
        {"A2", A::AA, 2, nullptr},
        {"A3", A::AA, 3, nullptr},
        {"A4", A::AA, 4, nullptr},
        {"BB", A::BB, 1, nullptr},
        {"C1", A::CC, 1, "tlb_C1"},
        {"C2", A::CC, 2, "tlb_C2"},
        {"C3", A::CC, 3, nullptr},
        {"D1", A::DD, 1, nullptr},
        {"D2", A::DD, 2, nullptr},
        {"D3", A::DD, 3, nullptr},
        {"E1", A::EE, 1, nullptr},
        {"E2", A::EE, 2, nullptr},
        {"E3", A::EE, 3, nullptr},
        {"E4", A::EE, 4, nullptr},
        {"E5", A::EE, 5, nullptr},
        {"E6", A::EE, 6, nullptr},
        {"E7", A::EE, 7, nullptr},
        {"F1", A::FF, 1, nullptr},
        {"F2", A::FF, 2, nullptr},
        {"F3", A::FF, 3, nullptr},
        {"G1", A::GG, 1, nullptr},
        {"G2", A::GG, 2, nullptr},
        {"G4", A::GG, 3, nullptr},
        {"G15", A::GG, 4, nullptr},
        {"G16", A::GG, 5, nullptr},
        {"G17", A::GG, 6, nullptr},
    }};
    return elements;
}

} // namespace kirn
