/*
 * Opens a SQLite file on a connection of its own name, so tests can query copies beside the
 * program's connection, and dumps any database as sorted text rows for comparison. The connection
 * is removed again when the object is destroyed.
 */
#include "DatabaseFile.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kirn::test {
namespace {
// Gives each object a distinct connection name, so several files can be open at once.
int g_serial = 0;
}

DatabaseFile::DatabaseFile(const QString &file, bool readOnly)
    : m_name(QStringLiteral("kirnfile%1").arg(++g_serial))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    // A timeout of 0 makes a locked file fail at once instead of waiting.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=0");
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options);
    m_db.open();
}

DatabaseFile::~DatabaseFile()
{
    m_db.close();
    // The handle is dropped before removeDatabase, which Qt expects once no copy is in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QVariant DatabaseFile::scalar(const QString &sql) const
{
    QSqlQuery q(m_db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

bool DatabaseFile::exec(const QString &sql) const
{
    QSqlQuery q(m_db);
    return q.exec(sql);
}

QStringList snapshot(const QSqlDatabase &db)
{
    QStringList tables;
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                              " AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (q.next())
            tables << q.value(0).toString();
    }
    QStringList rows;
    for (const QString &table : std::as_const(tables)) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << table + QStringLiteral(": ") + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

} // namespace kirn::test
