/*
 * Registers a document type with a freedesktop desktop by writing two files under the user's
 * generic data folder. One is a shared-mime-info package that maps the extension to a MIME type;
 * the other is a desktop entry that declares the program as the handler of that type. Both file
 * names and the MIME type derive from the extension. Once both are written, the update tools are
 * started detached and not waited for.
 */
#include "app/DocumentType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace kirn {
namespace {

// Strips every dot and lowercases, so ".KRN" gives "tavilo-krn". That name is used for the MIME
// type, the package file and the desktop entry.
QString typeFileName(const QString &extension)
{
    QString bare = extension;
    bare.remove(QLatin1Char('.'));
    return QStringLiteral("tavilo-") + bare.toLower();
}

bool writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half-written file at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

void refreshDesktopDatabases(const QString &dataFolder)
{
    // Each tool is run only when it is found on the PATH, and neither tool's outcome affects the
    // return value.
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mime.isEmpty())
        QProcess::startDetached(mime, {QDir(dataFolder).filePath(QStringLiteral("mime"))});
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktop.isEmpty())
        QProcess::startDetached(desktop, {QDir(dataFolder).filePath(QStringLiteral("applications"))});
}

} // namespace

bool registerDocumentType(const QString &typeName, const QString &extension, const QString &programPath)
{
    // Without a writable data folder there is nowhere to register, so nothing is written.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        return false;
    const QString name = typeFileName(extension);
    const QString mimeType = QStringLiteral("application/x-") + name;
    const QString packagePath = QStringLiteral("mime/packages/%1.xml").arg(name);
    const QString packageFile = QDir(dataFolder).filePath(packagePath);
    // The user's own registration or the installed package's (in a system data folder) both count.
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, packagePath).isEmpty())
        return false;

    // The glob needs the dot: "krn" becomes ".krn", giving the pattern "*.krn", while ".krn" stays
    // as it is.
    QString pattern = extension;
    if (!pattern.startsWith(QLatin1Char('.')))
        pattern.prepend(QLatin1Char('.'));
    const QString package =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*%3\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(mimeType, xmlEscaped(typeName), pattern);
    // The program path fills both Exec, where it is quoted so that spaces survive, and Icon. %f
    // hands the file the desktop opens to the program as a single argument.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=\"%2\" %f\n"
                                         "Icon=%3\n"
                                         "MimeType=%4;\n"
                                         "Terminal=false\n"
                                         "Categories=Office;Finance;\n")
                              .arg(typeName, programPath, programPath, mimeType);
    const QString entryFile = QDir(dataFolder).filePath(QStringLiteral("applications/%1.desktop").arg(name));
    if (!writeText(entryFile, entry) || !writeText(packageFile, package))
        return false;
    refreshDesktopDatabases(dataFolder);
    return true;
}

} // namespace kirn
