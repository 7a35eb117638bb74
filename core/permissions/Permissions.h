#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kirn {

// The rights of the logged-in operator, one text of "1"/"0" characters per menu area.
class OperatorPermissions
{
public:
    enum class Area { AA, BB, CC, DD, EE, FF, GG };

    // Everything allowed: the built-in administrator (an operator without a row).
    static OperatorPermissions everything();
    // Nothing allowed: an operator whose permission group no longer exists.
    static OperatorPermissions nothing();
    static OperatorPermissions fromTexts(const std::array<QString, 7> &texts);

    // Looks the operator up; nothing on a database error (with its text in `error`).
    static std::optional<OperatorPermissions> lookup(const QSqlDatabase &db, const QString &loginName,
                                                     QString *error);

    // A right is granted unless its character (counted from 1) is "0"; a missing character
    // grants it.
    bool allows(Area area, int position) const;

    // A right that governs an operation rather than a menu element.
    struct Right
    {
        Area area;
        int position;
    };
    bool allows(Right right) const { return allows(right.area, right.position); }

private:
    enum class Kind { Everything, Nothing, Texts };
    Kind m_kind = Kind::Everything;
    std::array<QString, 7> m_texts;
};

// "单据修改" (box C5 on the page 业务处理): confirming a change of paid bills with one's password.
// Every group that had 前台收银 received it with the schema's version 8.
inline constexpr OperatorPermissions::Right BillModificationRight{OperatorPermissions::Area::CC, 5};

// The main-window elements the rights govern: a menu entry, submenu or top-level menu by object
// name, and the toolbar button that goes with it.
struct GovernedElement
{
    const char *objectName;
    OperatorPermissions::Area area;
    int position;
    const char *toolButton; // or nullptr
};

const std::array<GovernedElement, 27> &governedElements();

} // namespace kirn
