#include "ui/ApplicationSetup.h"

#include "mainwindow/Themes.h"
#include "ui/CjkFont.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kirn {

bool installQtChineseTranslations(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" gathers the catalogues of every Qt module installed; "qtbase" alone covers widgets,
    // dialogs and printing where the gathering file is missing.
    for (const char *catalogue : {"qt", "qtbase"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(chinese, QLatin1String(catalogue), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

bool setUpApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("kirn"));
    QApplication::setDesktopFileName(QStringLiteral("kirn"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kirn"), themes::badgeIcon(QStringLiteral("美"), 0)));
    installCjkSubstitutions();
    return installQtChineseTranslations(app);
}

} // namespace kirn
