#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kirn {

// The password of the built-in administrator "admin", kept in the database as a salted hash
// (PBKDF2 with SHA-256). Only a demo shop also keeps it in clear, for the login window's hint.
class AdministratorAccount
{
public:
    explicit AdministratorAccount(QSqlDatabase db) : m_db(std::move(db)) {}

    // The administrator's password is 4 to 16 characters: letters, digits or symbols (printable
    // ASCII, no blanks). Shops made before longer passwords keep their four digits.
    static constexpr int ShortestPassword = 4;
    static constexpr int LongestPassword = 16;
    static bool isValidPassword(const QString &password);
    // A password chosen now is at least this long: four digits are guessed in minutes.
    static constexpr int ShortestNewPassword = 6;
    // Empty when `password` may be chosen as a new administrator password, otherwise the reason.
    static QString newPasswordProblem(const QString &password);
    // Eight digits from the system's random source.
    static QString randomPassword();

    // Replaces the stored password. With `shownOnLogin` the login window shows it (demo shops).
    bool setPassword(const QString &password, bool shownOnLogin, QString *error);
    // Whether `typed`, exactly as typed, is the password. False when none is stored.
    bool verify(const QString &typed) const;
    bool isSet() const;
    // The password the login window may show; empty unless this is a demo shop.
    QString shownPassword() const;

private:
    QSqlDatabase m_db;
};

// Opens the database of a home folder, stores the administrator's password and closes it again.
// Fails (with the reason) when the home has no database or another running copy holds it.
bool storeAdministratorPassword(const QString &homeFolder, const QString &password, bool shownOnLogin,
                                QString *error);

} // namespace kirn
