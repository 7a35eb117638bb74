#include "mainwindow/AboutText.h"

#include "app/AppContext.h"
#include "db/Dialect.h"

#include <QDir>
#include <QSqlQuery>

#ifndef KIRN_VERSION
#error "KIRN_VERSION is set by the build"
#endif

namespace kirn {
namespace {

// The engine's own version, or nothing when it cannot be asked.
QString engineVersion(const QSqlDatabase &db, db::Engine engine)
{
    // Any failure in exec or next yields an empty version, so the about box still shows the engine
    // name and location, just without a version number.
    QSqlQuery q(db);
    // Every engine other than SQLite is asked in PostgreSQL's form.
    const QString sql = engine == db::Engine::Sqlite ? QStringLiteral("SELECT sqlite_version()")
                                                     : QStringLiteral("SHOW server_version");
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0).toString();
}

QString databaseLines(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return QStringLiteral("数据库：未联接");
    // The engine decides which layout follows: a file path for SQLite, or a server address and
    // database name for everything else.
    const db::Engine engine = db::engineOf(db);
    const QString version = engineVersion(db, engine);
    if (engine == db::Engine::Sqlite)
        return QStringLiteral("数据库：SQLite %1\n数据库文件：%2").arg(version, QDir::toNativeSeparators(db.databaseName()));
    // An empty host name means a local connection, shown as "本机". A port above zero is appended,
    // so host "db" with port 5432 shows as "db:5432", and port 0 shows the bare host.
    const QString host = db.hostName().isEmpty() ? QStringLiteral("本机") : db.hostName();
    const QString server = db.port() > 0 ? QStringLiteral("%1:%2").arg(host).arg(db.port()) : host;
    return QStringLiteral("数据库：PostgreSQL %1\n数据库服务器：%2\n数据库名：%3").arg(version, server, db.databaseName());
}

} // namespace

QString aboutText(const AppContext &context)
{
    QStringList lines{
        QStringLiteral("美发前台收银系统 kirn"),
        QStringLiteral("版本：") + QStringLiteral(KIRN_VERSION),
        databaseLines(context.database()),
        QStringLiteral("许可：本软件版权所有，仅供安装本软件的店铺按供货协议使用；协议之外不授予其他许可。"),
    };
    if (!context.configuration().copyrigth.trimmed().isEmpty())
        lines << context.configuration().copyrigth.trimmed();
    return lines.join(QLatin1Char('\n'));
}

} // namespace kirn
