#include "app/Desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kirn {
namespace {

bool startFirstAvailable(const QStringList &programs)
{
    for (const QString &program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return true;
    }
    return false;
}

} // namespace

bool SystemDesktop::startCalculator()
{
    return startFirstAvailable({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                QStringLiteral("galculator"), QStringLiteral("mate-calc"),
                                QStringLiteral("xcalc")});
}

bool SystemDesktop::startTextEditor()
{
    return startFirstAvailable({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),
                                QStringLiteral("mousepad"), QStringLiteral("pluma"),
                                QStringLiteral("kate"), QStringLiteral("xed"),
                                QStringLiteral("leafpad")});
}

bool SystemDesktop::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::optional<QString> SystemDesktop::chooseOpenFile(QWidget *parent, const QString &caption,
                                                     const QString &filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> SystemDesktop::chooseSaveFile(QWidget *parent, const QString &caption,
                                                     const QString &suggestedPath, const QString &filter)
{
    const QString path = QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> SystemDesktop::chooseFolder(QWidget *parent, const QString &caption)
{
    const QString path = QFileDialog::getExistingDirectory(parent, caption);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString SystemDesktop::documentsFolder() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

} // namespace kirn
