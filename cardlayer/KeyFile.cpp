/*
 * Reads and creates the SQLite key file that holds the installation's two card security codes in
 * table userpwd inside the home folder. Both paths go through KeyConnection, a scoped connection
 * under a fresh unique name, so repeated calls never share a Qt connection name. readKeys sorts
 * the file into missing, damaged or read, and read reduces that to an optional. write refuses an
 * existing file and invalid codes, creates the file before SQLite opens it, and writes the table
 * in one transaction. If writing fails, it deletes the file again.
 */
#include "cardlayer/KeyFile.h"

#include "app/PrivateFiles.h"
#include "cardlayer/CardDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace kirn::cards {

CardKeys CardKeys::defaults()
{
    return {QStringLiteral("2B2B2B"), QStringLiteral("7C5E19")};
}

namespace keyfile {
namespace {

// A short-lived connection to the key file, under a name no other connection uses; removed
// when it goes out of scope.
class KeyConnection
{
public:
    KeyConnection(const QString &file, bool readOnly)
        : m_name(QStringLiteral("kirn-icpwd-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        // Registers the SQLite connection under the unique name; database() later looks it up by
        // that same name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
        // Taken even when the open succeeded, so write can report it without reopening.
        m_error = db.lastError().text();
    }
    ~KeyConnection()
    {
        {
            // The local handle must be destroyed before removeDatabase; otherwise Qt reports the
            // connection as still in use.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would close and remove the same named connection a second time.
    KeyConnection(const KeyConnection &) = delete;
    KeyConnection &operator=(const KeyConnection &) = delete;

    bool isOpen() const { return m_open; }
    const QString &openError() const { return m_error; }
    // The false argument only looks up the connection and does not open it again.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

} // namespace

QString path(const QString &homeFolder)
{
    return QDir(homeFolder).filePath(QLatin1String(FileName));
}

ReadResult readKeys(const QString &homeFolder)
{
    const QString file = path(homeFolder);
    const QFileInfo info(file);
    if (!info.exists())
        return {State::Missing, {}};
    // Opening anything but a regular file could block (a FIFO) or read a device.
    if (!info.isFile())
        return {State::Damaged, {}};
    KeyConnection connection(file, true);
    if (!connection.isOpen())
        return {State::Damaged, {}};
    QSqlQuery q(connection.database());
    // Only the first row counts: a table with no row is Damaged, and further rows are ignored.
    if (!q.exec(QStringLiteral("select beforeformatpwd,afterformatpwd from userpwd")) || !q.next())
        return {State::Damaged, {}};
    // Surrounding whitespace in the stored text is dropped, so it cannot fail the six-digit check.
    CardKeys keys{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    if (!psc::isValid(keys.beforeformatpwd) || !psc::isValid(keys.afterformatpwd))
        return {State::Damaged, {}};
    return {State::Read, keys};
}

std::optional<CardKeys> read(const QString &homeFolder)
{
    const ReadResult result = readKeys(homeFolder);
    if (result.state != State::Read)
        return std::nullopt;
    return result.keys;
}

bool write(const QString &homeFolder, const CardKeys &keys, QString *error)
{
    // Lets every later step write *error without checking for null.
    QString ignored;
    if (!error)
        error = &ignored;
    const QString file = path(homeFolder);
    if (QFileInfo::exists(file)) {
        *error = QStringLiteral("%1 already exists").arg(file);
        return false;
    }
    if (!psc::isValid(keys.beforeformatpwd) || !psc::isValid(keys.afterformatpwd)) {
        *error = QStringLiteral("card security codes must be six hexadecimal digits");
        return false;
    }
    // The codes are the shop's secret: the file is its owner's alone before SQLite writes it.
    if (!files::createOwnerOnly(file, error))
        return false;
    bool written = false;
    {
        KeyConnection connection(file, false);
        if (!connection.isOpen()) {
            *error = connection.openError();
            return false;
        }
        QSqlDatabase db = connection.database();
        QSqlQuery q(db);
        // Each step runs only if the one before succeeded; the first failure leaves written false
        // and skips the insert.
        written = db.transaction()
            && q.exec(QStringLiteral("create table userpwd (beforeformatpwd varchar(6), afterformatpwd varchar(6))"))
            && q.prepare(QStringLiteral("insert into userpwd (beforeformatpwd, afterformatpwd) values (?, ?)"));
        if (written) {
            q.addBindValue(keys.beforeformatpwd);
            q.addBindValue(keys.afterformatpwd);
            written = q.exec() && db.commit();
        }
        if (!written) {
            *error = q.lastError().text();
            db.rollback();
        }
    }
    if (!written) {
        // Removes the partly written file; a file left behind would make every later write refuse
        // to run.
        QFile::remove(file);
        return false;
    }
    // If this check fails, the written file stays in place and false is returned.
    if (!files::isOwnerOnly(file)) {
        *error = QStringLiteral("cannot restrict the permissions of %1").arg(file);
        return false;
    }
    return true;
}

} // namespace keyfile

bool writeDefaultKeyFile(const QString &homeFolder, QString *error)
{
    return keyfile::write(homeFolder, CardKeys::defaults(), error);
}

} // namespace kirn::cards
