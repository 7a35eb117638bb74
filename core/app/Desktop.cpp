/*
 * Gives the desktop layer its Linux behaviour. Helper programs are looked up on the PATH and
 * started detached, files are opened through QDesktopServices, and the choosers wrap Qt's file
 * dialogs. A failed start or opening stores a Chinese message in m_lastFailure, which
 * lastFailure() returns. A success leaves any earlier message in place. Each chooser turns a
 * cancelled dialog, which Qt reports as an empty path, into nullopt.
 */
#include "app/Desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kirn {

QStringList SystemDesktop::calculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QStringList SystemDesktop::textEditorPrograms()
{
    return {QStringLiteral("mousepad"), QStringLiteral("gedit"), QStringLiteral("gnome-text-editor"),
            QStringLiteral("pluma"), QStringLiteral("kate"), QStringLiteral("xed"), QStringLiteral("leafpad")};
}

bool SystemDesktop::startFirstAvailable(const QString &what, const QStringList &programs)
{
    // Holds the programs that were found but would not start; naming them gives a sharper message
    // than the full candidate list.
    QStringList failed;
    for (const QString &program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        // A program missing from the PATH is skipped without note, so the first installed one that
        // starts wins. With only kcalc and xcalc installed, kcalc is tried first.
        if (path.isEmpty())
            continue;
        if (QProcess::startDetached(path, {}))
            return true;
        failed << program;
    }
    // When any program was found but failed, only those are named. When none was found at all, the
    // message lists every candidate for the user to install.
    if (!failed.isEmpty())
        m_lastFailure = QStringLiteral("%1程序 %2 无法启动。").arg(what, failed.join(QStringLiteral("、")));
    else
        m_lastFailure = QStringLiteral("没有找到%1程序，请安装以下程序之一：%2")
                            .arg(what, programs.join(QStringLiteral("、")));
    return false;
}

bool SystemDesktop::startCalculator()
{
    return startFirstAvailable(QStringLiteral("计算器"), calculatorPrograms());
}

bool SystemDesktop::startTextEditor()
{
    return startFirstAvailable(QStringLiteral("记事本（文本编辑器）"), textEditorPrograms());
}

bool SystemDesktop::openFile(const QString &path)
{
    const QString name = QDir::toNativeSeparators(path);
    // Checked first so the message can tell a missing file apart from a missing program to open
    // it.
    if (!QFileInfo::exists(path)) {
        m_lastFailure = QStringLiteral("文件不存在：%1").arg(name);
        return false;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    // openUrl gives no reason for failing, so whether xdg-open is on the PATH decides which of the
    // two messages is stored.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        m_lastFailure = QStringLiteral("没有找到打开文件的程序 xdg-open（请安装 xdg-utils），无法打开：%1").arg(name);
    else
        m_lastFailure = QStringLiteral("没有可以打开此文件的程序（网页请安装浏览器，表格请安装 LibreOffice Calc）：%1").arg(name);
    return false;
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
    // An empty Documents location falls back to the home folder. mkpath creates the folder before
    // a caller writes into it, and its result is not checked.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

} // namespace kirn
