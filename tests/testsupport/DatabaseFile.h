#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kirn::test {

// A database file opened on a connection of its own, beside the program's connection: to look
// into backups and other copies. Closed and removed when it goes out of scope.
class DatabaseFile
{
public:
    explicit DatabaseFile(const QString &file, bool readOnly = true);
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile &) = delete;
    DatabaseFile &operator=(const DatabaseFile &) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase db() const { return m_db; }
    // First column of the first row, or an invalid value when the query fails or finds nothing.
    QVariant scalar(const QString &sql) const;
    bool exec(const QString &sql) const;

private:
    QString m_name;
    QSqlDatabase m_db;
};

// Every row of every table, one text per row ("table: value|value|..."), tables by name and rows
// in storage order: two databases with equal snapshots hold the same data.
QStringList snapshot(const QSqlDatabase &db);

} // namespace kirn::test
