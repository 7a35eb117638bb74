/*
 * Backs up the desk's PostgreSQL database with pg_dump, checks the archive with pg_restore --list,
 * and only then gives it the target name; restoring is refused with instructions. backup first
 * reads the schema's tables and their sizes (tablesOf), and writes a password file when a password
 * is set. It then creates a partial file beside the target and runs dump, which reads pg_dump's
 * verbose standard error to report progress in pages. listsEveryTable checks the partial file
 * before the rename. Both client programs run in the environment clientEnvironment builds. check
 * and replace always fail with restoreInstructions().
 */
#include "db/PostgresArchive.h"

#include "app/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kirn::db {
namespace {

// pg_dump of a large shop takes minutes; a dump that makes no headway for this long is stopped.
constexpr int QuietLimitMs = 10 * 60 * 1000;
// waitForFinished is polled in steps of PollMs; each step drains standard error and adds 100 ms of
// quiet time, so QuietLimitMs is reached after 6000 polls without a new line.
constexpr int PollMs = 100;

// The tables of the desk's schema and their size in the server's pages, as pg_dump names them
// ("schema.table").
struct Tables
{
    // Keyed "schema.table", the form pg_dump prints in its "dumping contents of table" lines, so a
    // matched name looks up its pages directly.
    QHash<QString, qint64> pages;
    // Sum of all tables' pages: the maximum passed to progress.
    qint64 total = 0;
};

// Lists only ordinary tables (relkind 'r') of the connection's current schema. greatest(1, ...)
// makes each table count at least one page: an empty table of size 0 still gives 1 and moves the
// progress. Returns nullopt with `error` set when the query fails or finds no table.
std::optional<Tables> tablesOf(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT n.nspname || '.' || c.relname,"
                               " greatest(1, pg_total_relation_size(c.oid) / current_setting('block_size')::bigint)"
                               " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                               " WHERE n.nspname = current_schema() AND c.relkind = 'r'"))) {
        *error = QStringLiteral("数据库中的表无法列出（%1）").arg(q.lastError().text());
        return std::nullopt;
    }
    Tables tables;
    while (q.next()) {
        const qint64 pages = q.value(1).toLongLong();
        tables.pages.insert(q.value(0).toString(), pages);
        tables.total += pages;
    }
    // No table at all would leave total at 0 and nothing for the archive check to demand.
    if (tables.pages.isEmpty()) {
        *error = QStringLiteral("数据库中没有表");
        return std::nullopt;
    }
    return tables;
}

// A value of a password file line: its colons and backslashes escaped.
QByteArray passFileValue(const QString &value)
{
    QString escaped = value;
    // Backslashes are escaped first, or the backslash added before each colon would be doubled
    // again: "a:b\" becomes "a:b\\" and then "a\:b\\".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(':'), QLatin1String("\\:"));
    return escaped.toUtf8();
}

// The client programs' environment: the desk's connection and nothing of the user's own PG*
// settings, messages in English so that pg_dump's progress can be read.
QProcessEnvironment clientEnvironment(const ConnectionSettings &settings, const QString &passFile)
{
    // Every PG* variable and LANGUAGE is removed, so none of the user's settings (database,
    // service, password and so on) reach the client programs. LC_ALL=C.UTF-8 keeps the messages in
    // the English that the progress and error parsing match.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList keys = env.keys();
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1String("PG")) || key == QLatin1String("LANGUAGE"))
            env.remove(key);
    }
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!settings.host.isEmpty())
        env.insert(QStringLiteral("PGHOST"), settings.host);
    if (settings.port > 0)
        env.insert(QStringLiteral("PGPORT"), QString::number(settings.port));
    if (!settings.user.isEmpty())
        env.insert(QStringLiteral("PGUSER"), settings.user);
    // An empty sslMode falls back to prefer.
    env.insert(QStringLiteral("PGSSLMODE"), settings.sslMode.isEmpty() ? QStringLiteral("prefer") : settings.sslMode);
    if (!settings.sslRootCert.isEmpty())
        env.insert(QStringLiteral("PGSSLROOTCERT"), settings.sslRootCert);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("kirn backup"));
    if (!passFile.isEmpty())
        env.insert(QStringLiteral("PGPASSFILE"), passFile);
    return env;
}

// The last lines a client program wrote to standard error, on one line.
QString lastWords(const QStringList &lines)
{
    QStringList words;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty() && !line.contains(QLatin1String(": dumping contents of table"))
            && !line.contains(QLatin1String(": reading ")) && !line.contains(QLatin1String(": saving ")))
            words << line.trimmed();
    }
    return words.mid(qMax(0, int(words.size()) - 3)).join(QLatin1Char(' '));
}

// Runs pg_dump into `file`, reporting each table's pages as it is dumped.
bool dump(const QString &program, const ConnectionSettings &settings, const QString &passFile, const QString &file,
          const Tables &tables, const DatabaseArchive::Progress &progress, QString *error)
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment(settings, passFile));
    process.setProgram(program);
    // --no-password makes pg_dump fail instead of prompting, since standard input is the null
    // device; --verbose produces the per-table lines that drive the progress.
    process.setArguments({QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--verbose"),
                          QStringLiteral("--file=") + file, QStringLiteral("--dbname=") + settings.database});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        *error = QStringLiteral("pg_dump 无法启动（%1）").arg(process.errorString());
        return false;
    }
    static const QRegularExpression tableLine(QStringLiteral(": dumping contents of table \"([^\"]+)\""));
    QStringList lines;
    QByteArray pending;
    qint64 done = 0;
    int quietMs = 0;
    // Appends new standard error to `pending` and cuts out complete lines only, keeping a trailing
    // partial line for the next call. A table line adds that table's pages, or 0 for a name not in
    // `tables`. Any complete line resets quietMs, so the limit measures time without output, not
    // total run time.
    const auto readLines = [&] {
        pending += process.readAllStandardError();
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            lines << line;
            const QRegularExpressionMatch match = tableLine.match(line);
            if (match.hasMatch()) {
                done += tables.pages.value(match.captured(1), 0);
                if (progress)
                    progress(qMin(done, tables.total), tables.total);
            }
            quietMs = 0;
        }
    };
    // waitForFinished also returns false when the process is not running, so the state check is
    // needed to leave the loop.
    while (!process.waitForFinished(PollMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        readLines();
        quietMs += PollMs;
        if (quietMs >= QuietLimitMs) {
            // Killed, then waited for, so the process is ended before returning.
            process.kill();
            process.waitForFinished();
            *error = QStringLiteral("pg_dump 长时间没有进展，备份已停止");
            return false;
        }
    }
    // Drains what arrived after the last poll; text left without a closing newline still joins
    // `lines` for lastWords.
    readLines();
    if (!pending.isEmpty())
        lines << QString::fromUtf8(pending);
    // A crash reports an abnormal end; a non-zero exit code reports pg_dump's last meaningful
    // lines.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("pg_dump 没有完成备份（%1）")
                     .arg(process.exitStatus() == QProcess::NormalExit ? lastWords(lines)
                                                                       : QStringLiteral("程序异常结束"));
        return false;
    }
    return true;
}

// The file is a custom-format archive of the database holding every one of its tables with
// their data, as pg_restore reads its table of contents.
bool listsEveryTable(const QString &program, const ConnectionSettings &settings, const QString &file,
                     const Tables &tables, QString *error)
{
    // No password file is passed here: --list only reads the archive file.
    QProcess process;
    process.setProcessEnvironment(clientEnvironment(settings, QString()));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("--list"), file});
    // waitForFinished(-1) waits without a time limit.
    if (!process.waitForStarted() || !process.waitForFinished(-1)) {
        *error = QStringLiteral("pg_restore 无法运行（%1）").arg(process.errorString());
        return false;
    }
    const QString listing = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("pg_restore --list 读不了它（%1）")
                     .arg(lastWords(QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'))));
        return false;
    }
    // The listing's header lines start with ";". The format must be CUSTOM, and the dbname,
    // trimmed, must equal the desk's database name exactly.
    static const QRegularExpression format(QStringLiteral("^;\\s+Format: CUSTOM\\s*$"), QRegularExpression::MultilineOption);
    static const QRegularExpression database(QStringLiteral("^;\\s+dbname: (.*)$"), QRegularExpression::MultilineOption);
    if (!format.match(listing).hasMatch()) {
        *error = QStringLiteral("它不是 pg_dump 自定义格式的备份");
        return false;
    }
    const QRegularExpressionMatch name = database.match(listing);
    if (!name.hasMatch() || name.captured(1).trimmed() != settings.database) {
        *error = QStringLiteral("它不是数据库 %1 的备份").arg(settings.database);
        return false;
    }
    // "<id>; <oid> <oid> TABLE DATA <schema> <table> <owner>", and "... TABLE <schema> <table> <owner>"
    // (TABLE DATA tried first: TABLE alone would take "DATA" for the schema).
    static const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ (TABLE DATA|TABLE) (\\S+) (\\S+) "),
                                          QRegularExpression::MultilineOption);
    QSet<QString> defined, withData;
    // Each TOC entry goes into `defined` or `withData` as "schema.table", the same form as the
    // keys of tables.pages.
    for (QRegularExpressionMatchIterator it = entry.globalMatch(listing); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString table = match.captured(2) + QLatin1Char('.') + match.captured(3);
        (match.captured(1) == QLatin1String("TABLE") ? defined : withData).insert(table);
    }
    // Every table tablesOf found must have both entries; entries the archive holds beyond those
    // are not checked.
    for (auto it = tables.pages.cbegin(); it != tables.pages.cend(); ++it) {
        if (!defined.contains(it.key()) || !withData.contains(it.key())) {
            *error = QStringLiteral("其中没有表 %1 的定义或数据").arg(it.key());
            return false;
        }
    }
    return true;
}

} // namespace

PostgresArchive::PostgresArchive(ConnectionSettings settings)
    : m_settings(std::move(settings))
{
}

QString PostgresArchive::missingTools()
{
    return QStringLiteral("找不到 PostgreSQL 的备份程序 pg_dump 和 pg_restore，请安装 Debian 软件包 postgresql-client");
}

// Order matters: the target must be absent before any work, and the archive is named only after
// the check. `error` is cleared first, so it is empty on success.
bool PostgresArchive::backup(const QString &connectionName, const QString &target, const Progress &progress,
                             QString *error)
{
    error->clear();
    const QFileInfo targetInfo(target);
    // isSymLink also catches a dangling link, for which exists() is false.
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        *error = QStringLiteral("备份文件 %1 已经存在").arg(QDir::toNativeSeparators(target));
        return false;
    }
    // Both programs are looked up on PATH before any connection or file work.
    const QString dumpProgram = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    const QString restoreProgram = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (dumpProgram.isEmpty() || restoreProgram.isEmpty()) {
        *error = missingTools();
        return false;
    }
    // database(name, false) does not open the connection; it must already be open, or the query
    // fails and the backup stops.
    const std::optional<Tables> tables = tablesOf(QSqlDatabase::database(connectionName, false), error);
    if (!tables)
        return false;

    // pg_dump reads the password from a file of its own, never from its command line.
    QTemporaryDir passFolder;
    QString passFile;
    // Without a password no file is written and PGPASSFILE stays unset in the environment.
    if (!m_settings.password.isEmpty()) {
        if (!passFolder.isValid()) {
            *error = QStringLiteral("临时文件夹无法创建（%1）").arg(passFolder.errorString());
            return false;
        }
        passFile = passFolder.filePath(QStringLiteral("pgpass"));
        // "*:*:*:*:" matches any host, port, database and user, so the one line serves whatever
        // the environment connects to.
        if (!files::writeOwnerOnly(passFile, "*:*:*:*:" + passFileValue(m_settings.password) + '\n', error))
            return false;
    }

    // The dump is written under a temporary name and takes the target name only once checked.
    const std::optional<QString> created = files::createPartialIn(targetInfo.absolutePath(), error);
    if (!created)
        return false;
    const QString partial = *created;
    // keep() is called only after the rename, so each return before it leaves the partial file to
    // RemoveUnlessKept.
    files::RemoveUnlessKept removePartial(partial);
    // Sets the bar to 0 of total before pg_dump prints its first table line.
    if (progress)
        progress(0, tables->total);
    if (!dump(dumpProgram, m_settings, passFile, partial, *tables, progress, error))
        return false;
    if (!listsEveryTable(restoreProgram, m_settings, partial, *tables, error)) {
        *error = QStringLiteral("备份的副本没有通过检查：") + *error;
        return false;
    }
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("副本不能命名为 %1").arg(QDir::toNativeSeparators(target));
        return false;
    }
    removePartial.keep();
    // Reports completion even when the counted pages fell short of total.
    if (progress)
        progress(tables->total, tables->total);
    return true;
}

// Always refuses; `refusal` is set to None only when the caller passes one.
bool PostgresArchive::check(const QString &, QString *error, Refusal *refusal)
{
    *error = restoreInstructions();
    if (refusal)
        *refusal = Refusal::None;
    return false;
}

bool PostgresArchive::replace(const QString &, const QString &, QString *error)
{
    *error = restoreInstructions();
    return false;
}

QString PostgresArchive::restoreInstructions() const
{
    // For database "shop" with no user set, the text reads "createdb -O kirn shop_restored"; the
    // user name replaces kirn when set.
    const QString restored = m_settings.database + QStringLiteral("_restored");
    const QString owner = m_settings.user.isEmpty() ? QStringLiteral("kirn") : m_settings.user;
    return QStringLiteral("服务器上的数据库由服务器的管理员恢复，收银机上不能恢复：\n"
                          "1. 在服务器上用 pg_restore 把备份文件恢复到一个新的数据库，例如：\n"
                          "   sudo -u postgres createdb -O %1 %2\n"
                          "   sudo -u postgres pg_restore --no-owner --role=%1 -d %2 备份文件.bak\n"
                          "2. 把每台收银机 kirn.ini 中 [DATABASE] 的 SRC 改为 %2，再重新启动程序。")
        .arg(owner, restored);
}

} // namespace kirn::db
