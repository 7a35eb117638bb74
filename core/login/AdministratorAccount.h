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

    // The administrator's password is four digits.
    static bool isValidPassword(const QString &password);
    // Four digits from the system's random source.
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
