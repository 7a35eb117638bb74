#pragma once

#include <QString>

namespace kirn {
class ShiftedPasswordEdit;
}

// Member passwords, the same wherever one is typed (member window, top-up, checkout): every
// character typed other than "." is stored raised by 10 ("abc" is stored as "klm"), and the
// stored forms are compared.
namespace kirn::members::password {

// Characters a member password box takes at most.
inline constexpr int MaximumLength = 6;

// The stored form of a typed member password.
QString storedForm(const QString &typed);

// The password a member gets until he chooses his own (card sale, new member): as typed, and
// as stored.
QString initialTyped();
QString initialStored();
// The hint beside a password box that names it: "[初始密码：1]".
QString initialHint();

// Makes a password box a member password box: at most six characters, "." entered as typed.
void prepareEdit(ShiftedPasswordEdit &edit);

} // namespace kirn::members::password
