/*
 * Stores and checks the built-in administrator's password in the AdminAccount table, whose single
 * row has AccountID 1. setPassword draws a fresh salt, derives a PBKDF2-SHA256 key and upserts
 * salt, key and iteration count as hex text. verify reads them back, derives the typed password
 * with the stored salt and count, and compares. storeAdministratorPassword opens a connection of
 * its own, so a password can be stored outside a running session.
 */
#include "login/AdministratorAccount.h"

#include "config/Configuration.h"
#include "db/Database.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace kirn {
namespace {

// Stored with each hash, so verify always uses the count that hash was made with; changing this
// affects only passwords set afterwards.
constexpr int Iterations = 10000;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              HashBytes);
}

// Compares in time independent of where the first difference lies.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Each byte's difference is ORed in with no early exit, so the loop runs a.size() times
    // whatever the contents.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

bool AdministratorAccount::isValidPassword(const QString &password)
{
    if (password.size() < ShortestPassword || password.size() > LongestPassword)
        return false;
    // Only printable ASCII from 0x21 to 0x7E passes: a blank (0x20), a control character or any
    // non-ASCII character fails, e.g. "ab cd".
    for (const QChar c : password)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

QString AdministratorAccount::newPasswordProblem(const QString &password)
{
    // The new-password floor of 6 is checked first, so "1234" passes isValidPassword but still
    // gets this message, which names 6 to 16.
    if (password.size() < ShortestNewPassword || !isValidPassword(password))
        return QStringLiteral("the administrator password must be %1 to %2 characters: letters, digits or symbols,"
                              " no blanks")
            .arg(ShortestNewPassword)
            .arg(LongestPassword);
    return QString();
}

QString AdministratorAccount::randomPassword()
{
    QString password;
    // Eight digits meet ShortestNewPassword and pass isValidPassword, since digits lie within 0x21
    // to 0x7E.
    for (int i = 0; i < 8; ++i)
        password += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return password;
}

bool AdministratorAccount::setPassword(const QString &password, bool shownOnLogin, QString *error)
{
    if (!isValidPassword(password)) {
        *error = QStringLiteral("the administrator password must be %1 to %2 characters: letters, digits or symbols")
                     .arg(ShortestPassword)
                     .arg(LongestPassword);
        return false;
    }
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // SaltBytes / 4 = 4 words of 32 bits fill exactly the 16 bytes of the salt.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    QSqlQuery q(m_db);
    // The upsert replaces row 1 when it exists, so setting a password twice leaves one row;
    // ShownPassword is bound as a null string unless shownOnLogin.
    if (!db::execBound(q,
                       QStringLiteral("INSERT INTO AdminAccount"
                                      " (AccountID, PasswordSalt, PasswordHash, Iterations, ShownPassword)"
                                      " VALUES (1, ?, ?, ?, ?) ON CONFLICT (AccountID) DO UPDATE SET"
                                      " PasswordSalt = excluded.PasswordSalt, PasswordHash = excluded.PasswordHash,"
                                      " Iterations = excluded.Iterations, ShownPassword = excluded.ShownPassword"),
                       {QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(password, salt, Iterations).toHex()),
                        Iterations, shownOnLogin ? QVariant(password) : QVariant(QMetaType::fromType<QString>())})) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

bool AdministratorAccount::verify(const QString &typed) const
{
    QSqlQuery q(m_db);
    if (!db::execBound(q, QStringLiteral("SELECT PasswordSalt, PasswordHash, Iterations FROM AdminAccount"
                                         " WHERE AccountID = 1"))
        || !q.next())
        return false;
    const QByteArray salt = QByteArray::fromHex(q.value(0).toString().toLatin1());
    const QByteArray stored = QByteArray::fromHex(q.value(1).toString().toLatin1());
    const int iterations = q.value(2).toInt();
    // An empty salt or key, or a count of zero or less, refuses the password rather than deriving
    // a key from it.
    if (salt.isEmpty() || stored.isEmpty() || iterations <= 0)
        return false;
    return sameBytes(derive(typed, salt, iterations), stored);
}

bool AdministratorAccount::isSet() const
{
    QSqlQuery q(m_db);
    // True only when row 1 exists; a failed query also reads as not set.
    return db::execBound(q, QStringLiteral("SELECT 1 FROM AdminAccount WHERE AccountID = 1")) && q.next();
}

QString AdministratorAccount::shownPassword() const
{
    QSqlQuery q(m_db);
    // Empty when no row exists, and also when ShownPassword is null, since toString gives an empty
    // string for a null value.
    if (!db::execBound(q, QStringLiteral("SELECT ShownPassword FROM AdminAccount WHERE AccountID = 1")) || !q.next())
        return {};
    return q.value(0).toString();
}

bool storeAdministratorPassword(const QString &homeFolder, const QString &password, bool shownOnLogin,
                                QString *error)
{
    DatabaseSettings settings;
    if (!config::readDatabaseSettings(homeFolder, &settings)) {
        *error = QStringLiteral("no kirn.ini in %1").arg(homeFolder);
        return false;
    }
    db::ConnectionSettings where;
    if (!db::connectionFor(homeFolder, settings, &where, error))
        return false;
    const QString connection = QStringLiteral("kirn-admin-password");
    bool ok = db::open(where, connection, error);
    if (ok)
        ok = AdministratorAccount(QSqlDatabase::database(connection, false)).setPassword(password, shownOnLogin, error);
    // The named connection is closed again whatever the outcome, a failed open included.
    db::close(connection);
    return ok;
}

} // namespace kirn
