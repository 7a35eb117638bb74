#include "db/ServerConnection.h"

#include "db/Dialect.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <libpq-fe.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace kirn::db {
namespace {

// While an operation still runs on a broken connection, the reopening looks again this often.
constexpr int RetryWhileBusyMs = 200;
// An attempt that took this long waited for a host that did not answer ...
constexpr qint64 SlowAttemptMs = 1000;
// ... and the next one waits this long, so that the desk is not held up at every click.
constexpr qint64 PauseAfterSlowAttemptMs = 10000;

PGconn *handleOf(const QSqlDriver *driver)
{
    if (!driver || !driver->isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    // Qt's PostgreSQL driver names the type after libpq's struct.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// A text of the server or of libpq on one line, without the empty code Qt appends.
QString oneLine(const QString &text)
{
    QString line = text.simplified();
    if (line.endsWith(QLatin1String("()")))
        line.chop(2);
    return line.trimmed();
}

// SQLSTATE codes of a connection that ended: the connection exception class, and the server
// shutting down or not accepting connections yet.
bool isLossCode(const QString &state)
{
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03");
}

// The peer has closed its end: a read that would not block finds the end of the stream.
bool atEndOfStream(int socket)
{
    char byte = 0;
    const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

QString serverReason(const QSqlError &error)
{
    const QString text = oneLine(error.databaseText());
    return text.isEmpty() ? oneLine(error.text()) : text;
}

const QString ClosedByServer = QStringLiteral("数据库服务器关闭了这个连接（服务器重新启动，或者网络中断）");

// The keeper of one server connection: a child of the connection's driver, so that it lives
// exactly as long as the connection.
class ConnectionWatch final : public QObject
{
public:
    enum class State {
        Connected,
        Broken, // broke while an operation may still be running on it; closed, reopened after it
        Closed, // opening it again failed; the next piece of work tries again
    };

    ConnectionWatch(QSqlDriver *driver, QString connectionName, ConnectionSettings settings, int version)
        : QObject(driver)
        , m_connectionName(std::move(connectionName))
        , m_settings(std::move(settings))
        , m_version(version)
    {
        // Clicks and key presses start the operator's actions: a connection the server closed
        // meanwhile is opened again before the action runs.
        if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == thread())
            app->installEventFilter(this);
    }

    static ConnectionWatch *of(const QSqlDriver *driver)
    {
        if (!driver)
            return nullptr;
        for (QObject *child : driver->children()) {
            if (auto *watch = dynamic_cast<ConnectionWatch *>(child))
                return watch;
        }
        return nullptr;
    }

    State state() const { return m_state; }
    QString reason() const { return m_reason; }
    const ConnectionSettings &settings() const { return m_settings; }

    void prepareForWork()
    {
        switch (m_state) {
        case State::Connected:
            switch (health()) {
            case Health::Alive:
                return;
            case Health::ClosedWhileIdle:
                // Nothing was under way on it: whatever the desk did there is committed.
                if (m_transactions == 0) {
                    reopen();
                    return;
                }
                break;
            case Health::Broken:
                break;
            }
            broke(brokenReason(QString()));
            return;
        case State::Broken:
            scheduleReopen(0);
            return;
        case State::Closed:
            if (mayTryNow())
                reopen();
            return;
        }
    }

    // A statement, start or commit failed with `error`: a connection that broke closes. libpq
    // does not always mark a connection bad when a write met the server's closed end, so the
    // socket is looked at as well.
    void noteFailure(const QSqlError &error)
    {
        if (m_state != State::Connected)
            return;
        if (isLossCode(error.nativeErrorCode()) || health() != Health::Alive)
            broke(brokenReason(serverReason(error)));
    }

    // Whether the connection broke, as far as can be seen without a round trip.
    bool lost()
    {
        if (m_state == State::Connected) {
            PGconn *connection = handleOf(database().driver());
            if (!connection || PQstatus(connection) != CONNECTION_OK)
                broke(brokenReason(QString()));
        }
        return m_state != State::Connected;
    }

    void transactionOpened() { ++m_transactions; }
    void transactionClosed()
    {
        if (m_transactions > 0)
            --m_transactions;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (m_state == State::Connected && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress))
            prepareForWork();
        return QObject::eventFilter(watched, event);
    }

private:
    enum class Health { Alive, ClosedWhileIdle, Broken };

    QSqlDatabase database() const { return QSqlDatabase::database(m_connectionName, false); }

    // Looks at the connection without a round trip to the server.
    Health health() const
    {
        PGconn *connection = handleOf(database().driver());
        if (!connection || PQstatus(connection) != CONNECTION_OK)
            return Health::Broken;
        const int socket = PQsocket(connection);
        if (socket < 0)
            return Health::Broken;
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0)
            return Health::Alive;
        // libpq's last word on the transaction, from before anything that arrived now is read.
        const bool idle = PQtransactionStatus(connection) == PQTRANS_IDLE;
        // Something arrived while no statement runs: a notice, or the server's last words before
        // it closed its end.
        if (!(ready.revents & (POLLERR | POLLHUP | POLLNVAL)) && PQconsumeInput(connection) == 1
            && PQstatus(connection) == CONNECTION_OK && !atEndOfStream(socket))
            return Health::Alive;
        return idle ? Health::ClosedWhileIdle : Health::Broken;
    }

    QString brokenReason(const QString &given) const
    {
        if (!given.isEmpty())
            return given;
        if (PGconn *connection = handleOf(database().driver())) {
            const QString libpq = oneLine(QString::fromLocal8Bit(PQerrorMessage(connection)));
            if (!libpq.isEmpty())
                return libpq;
        }
        return ClosedByServer;
    }

    void broke(const QString &reason)
    {
        if (m_state != State::Connected)
            return;
        m_state = State::Broken;
        m_reason = reason;
        m_brokenAtLevel = QThread::currentThread()->loopLevel();
        // Every further statement of the operation under way fails instead of running alone.
        database().close();
        scheduleReopen(0);
    }

    void scheduleReopen(int delay)
    {
        if (m_reopenScheduled)
            return;
        m_reopenScheduled = true;
        QTimer::singleShot(delay, this, [this] {
            m_reopenScheduled = false;
            reopenWhenSafe();
        });
    }

    // Runs from the event loop: only once the operation that met the broken connection has
    // ended, which is when the loop that ran it (or one further out) dispatches again.
    void reopenWhenSafe()
    {
        if (m_state != State::Broken)
            return;
        if (m_transactions > 0 || QThread::currentThread()->loopLevel() > m_brokenAtLevel) {
            scheduleReopen(RetryWhileBusyMs);
            return;
        }
        reopen();
    }

    bool mayTryNow() const
    {
        if (m_triedThisTurn)
            return false;
        return !(m_lastAttemptSlow && m_sinceAttempt.isValid() && m_sinceAttempt.elapsed() < PauseAfterSlowAttemptMs);
    }

    bool reopen()
    {
        m_triedThisTurn = true;
        QTimer::singleShot(0, this, [this] { m_triedThisTurn = false; });
        m_sinceAttempt.start();
        QSqlDatabase db = database();
        db.close();
        QString failure;
        if (!db.open()) {
            failure = serverReason(db.lastError());
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SET client_min_messages TO WARNING"))) {
                failure = serverReason(q.lastError());
            } else {
                q.finish();
                const int version = schema::storedVersion(db);
                if (version != m_version)
                    failure = QStringLiteral("数据库 %1 的版本已经不是本程序打开时的版本（%2，打开时 %3），请重新启动程序")
                                  .arg(m_settings.database)
                                  .arg(version)
                                  .arg(m_version);
            }
        }
        m_lastAttemptSlow = m_sinceAttempt.elapsed() >= SlowAttemptMs;
        if (!failure.isEmpty()) {
            db.close();
            m_state = State::Closed;
            m_reason = failure;
            return false;
        }
        m_state = State::Connected;
        m_reason.clear();
        return true;
    }

    QString m_connectionName;
    ConnectionSettings m_settings;
    int m_version = 0;
    State m_state = State::Connected;
    QString m_reason;
    int m_transactions = 0;
    int m_brokenAtLevel = 0;
    bool m_reopenScheduled = false;
    bool m_triedThisTurn = false;
    bool m_lastAttemptSlow = false;
    QElapsedTimer m_sinceAttempt;
};

ConnectionWatch *watchOf(const QSqlDatabase &db)
{
    if (engineOf(db) != Engine::Postgres)
        return nullptr;
    return ConnectionWatch::of(db.driver());
}

QString reasonOf(ConnectionWatch &watch, const QSqlError &error)
{
    watch.noteFailure(error);
    if (watch.state() == ConnectionWatch::State::Connected)
        return error.text();
    return connectionLostMessage() + QLatin1Char('\n') + watch.reason();
}

} // namespace

QString connectionLostMessage()
{
    return QStringLiteral("与数据库服务器的连接已断开，本次操作没有完成");
}

void keepConnected(const QString &connectionName, const ConnectionSettings &settings, int schemaVersion)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid() || engineOf(db) != Engine::Postgres)
        return;
    delete ConnectionWatch::of(db.driver());
    new ConnectionWatch(db.driver(), connectionName, settings, schemaVersion);
}

void prepareForWork(const QSqlDatabase &db)
{
    if (ConnectionWatch *watch = watchOf(db))
        watch->prepareForWork();
}

bool connectionLost(const QSqlDatabase &db)
{
    ConnectionWatch *watch = watchOf(db);
    return watch && watch->lost();
}

std::optional<ConnectionSettings> serverSettings(const QSqlDatabase &db)
{
    if (const ConnectionWatch *watch = watchOf(db))
        return watch->settings();
    return std::nullopt;
}

QString failureReason(const QSqlDatabase &db, const QSqlError &error)
{
    ConnectionWatch *watch = watchOf(db);
    return watch ? reasonOf(*watch, error) : error.text();
}

QString failureReason(const QSqlQuery &query)
{
    ConnectionWatch *watch = ConnectionWatch::of(query.driver());
    return watch ? reasonOf(*watch, query.lastError()) : query.lastError().text();
}

namespace detail {

QObject *transactionOpened(const QSqlDatabase &db)
{
    ConnectionWatch *watch = watchOf(db);
    if (watch)
        watch->transactionOpened();
    return watch;
}

void transactionClosed(QObject *keeper)
{
    if (auto *watch = dynamic_cast<ConnectionWatch *>(keeper))
        watch->transactionClosed();
}

} // namespace detail
} // namespace kirn::db
