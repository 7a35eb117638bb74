/*
 * Keeps the member password rules together: how typed text is stored, the initial password and its
 * hint, and how a password box is set up.
 */
#include "MemberPassword.h"

#include "text/Gbk.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"

namespace kirn::members::password {
namespace {

// Given both to the stored form and to the edit box, so the two agree on which characters stay as
// typed.
const QString Unshifted = QStringLiteral(".");

} // namespace

QString storedForm(const QString &typed)
{
    return gbk::storedPasswordForm(typed, Unshifted);
}

QString initialTyped()
{
    return QStringLiteral("1");
}

QString initialStored()
{
    return storedForm(initialTyped());
}

QString initialHint()
{
    return QStringLiteral("[初始密码：") + initialTyped() + QLatin1Char(']');
}

void prepareEdit(ShiftedPasswordEdit &edit)
{
    edit.setMaxLength(MaximumLength);
    edit.setUnshiftedCharacters(Unshifted);
}

} // namespace kirn::members::password
