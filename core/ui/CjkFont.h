#pragma once

#include <QFont>
#include <QString>

namespace kirn {

// A font that can show Chinese text. The Windows families the shop's layouts name ("宋体",
// "黑体", "SimSun", "微软雅黑"...) and families that are not installed map to an installed CJK
// family (WenQuanYi Zen Hei first); without one, Chinese text would silently vanish from
// printouts. Installed families that are not Windows CJK names are kept.
QFont cjkFont(const QString &family, qreal pointSize, bool bold = false);

// The installed family used for Chinese text, or empty when none is installed.
QString installedCjkFamily();

// Makes every font that asks for a Windows CJK family by name ("宋体", "黑体"...) use the
// installed CJK family, for widgets and printouts that name their font directly.
void installCjkSubstitutions();

} // namespace kirn
