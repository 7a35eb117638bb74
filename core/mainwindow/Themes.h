#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kirn::themes {

inline constexpr int Count = 5;

// Style sheet of a built-in theme: 0 player, 1 raised, 2 ocean, 3 XP, 4 dream.
QString styleSheet(int theme);

// A large side-bar icon: a coloured badge with the first character of the item's text.
QIcon badgeIcon(const QString &text, int colourIndex);

// The desktop picture the program shows when no picture file is set.
QPixmap defaultDesktopPicture();

} // namespace kirn::themes
