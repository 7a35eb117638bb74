/*
 * Finds an installed font family that can show Simplified Chinese and points Windows CJK family
 * names at it. installedCjkFamily tries a fixed list of Linux families first, then the first
 * installed family that declares Simplified Chinese. installCjkSubstitutions registers that family
 * as the substitute for each Windows name. cjkFont uses it in place of a Windows name, an empty
 * name or a family that is not installed. Each call asks the font database again; nothing is
 * cached.
 */
#include "ui/CjkFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace kirn {

namespace {

// Built once on first use; Chinese and Latin spellings of the same families are both listed, so a
// layout matches whichever spelling it uses.
const QStringList &windowsCjkFamilies()
{
    static const QStringList names{
        QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"),
        QStringLiteral("仿宋"), QStringLiteral("微软雅黑"), QStringLiteral("楷体_GB2312"),
        QStringLiteral("仿宋_GB2312"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
        QStringLiteral("SimHei"), QStringLiteral("KaiTi"), QStringLiteral("FangSong"),
        QStringLiteral("Microsoft YaHei"),
    };
    return names;
}

bool isWindowsCjkFamily(const QString &family)
{
    // Trimmed and case-insensitive, so " SimSun " and "simsun" both count as Windows names.
    return windowsCjkFamilies().contains(family.trimmed(), Qt::CaseInsensitive);
}

} // namespace

QString installedCjkFamily()
{
    static const QStringList preferred{
        QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Sans SC"),
        QStringLiteral("AR PL UMing CN"), QStringLiteral("Droid Sans Fallback"),
    };
    const QStringList installed = QFontDatabase::families();
    for (const QString &family : preferred)
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    // Fallback: the first family, in the font database's order, that lists Simplified Chinese
    // among its writing systems.
    for (const QString &family : installed)
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
            return family;
    return QString();
}

void installCjkSubstitutions()
{
    const QString cjk = installedCjkFamily();
    // With no CJK family installed, no substitution is registered at all.
    if (cjk.isEmpty())
        return;
    for (const QString &family : windowsCjkFamilies())
        QFont::insertSubstitution(family, cjk);
}

QFont cjkFont(const QString &family, qreal pointSize, bool bold)
{
    QString chosen = family.trimmed();
    // A Windows name is replaced even when it is installed; an installed family outside the list
    // is kept, trimmed. Without any CJK family the name stays as given.
    if (chosen.isEmpty() || isWindowsCjkFamily(chosen)
        || !QFontDatabase::families().contains(chosen, Qt::CaseInsensitive)) {
        const QString cjk = installedCjkFamily();
        if (!cjk.isEmpty())
            chosen = cjk;
    }
    QFont font(chosen);
    // A zero or negative size falls back to 10 points.
    font.setPointSizeF(pointSize > 0 ? pointSize : 10);
    font.setBold(bold);
    return font;
}

} // namespace kirn
