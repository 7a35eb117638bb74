/*
 * Registers substitutes for the Chinese family names that windows and printouts ask for. The
 * substitutes are whichever families from a fixed CJK list are installed, kept in list order.
 */
#include "app/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace kirn::fonts {

void installChineseFontSubstitutions()
{
    static const QStringList candidates = {
        QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("AR PL UMing CN"), QStringLiteral("Droid Sans Fallback"),
    };
    const QStringList installed = QFontDatabase::families();
    QStringList available;
    for (const QString &family : candidates)
        if (installed.contains(family))
            available << family;
    // When none is installed, nothing is registered and Qt's own fallback applies.
    if (available.isEmpty())
        return;
    // Each requested name gets the same ordered list, so "SimHei" and "黑体" both try WenQuanYi Zen
    // Hei first when it is installed.
    for (const QString &requested : {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("SimSun"),
                                     QStringLiteral("SimHei"), QStringLiteral("新宋体")})
        QFont::insertSubstitutions(requested, available);
}

} // namespace kirn::fonts
