// Loaded into a Qt Widgets program with LD_PRELOAD, this probe notes when a window is first
// painted and how much memory the process has used by then, writes both to a file and ends the
// process at once. It can log in and open a child window on the way:
//
//   KIRN_PROBE_REPORT  file that receives "shown_ns=<monotonic ns> maxrss_kb=<peak resident KiB>"
//   KIRN_PROBE_WINDOW  class name (without namespace) or object name of the window to wait for
//   KIRN_PROBE_LOGIN   "name/password": typed into the login window when it shows, then 登录
//   KIRN_PROBE_OPEN    object name of a main-window action triggered once the main window shows

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool isWindowNamed(const QObject *object, const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    if (object->objectName().toUtf8() == name)
        return true;
    const QByteArray className(object->metaObject()->className());
    return className == name || className.endsWith("::" + name);
}

// The peak resident memory of this program image. (ru_maxrss would also count the process the
// program was started from, which the kernel carries across exec.)
long peakResidentKb()
{
    long kb = -1;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(status);
    }
    return kb;
}

void report()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const QByteArray file = qgetenv("KIRN_PROBE_REPORT");
    if (FILE *out = std::fopen(file.isEmpty() ? "/dev/stdout" : file.constData(), "w")) {
        std::fprintf(out, "shown_ns=%lld maxrss_kb=%ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     peakResidentKb());
        std::fclose(out);
    }
    std::_Exit(0);
}

void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

class Probe final : public QObject
{
public:
    Probe()
        : m_window(qgetenv("KIRN_PROBE_WINDOW"))
        , m_login(QString::fromUtf8(qgetenv("KIRN_PROBE_LOGIN")))
        , m_open(QString::fromUtf8(qgetenv("KIRN_PROBE_OPEN")))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        if (!m_reporting && isWindowNamed(watched, m_window)) {
            // Once the whole window has been painted and flushed.
            m_reporting = true;
            QMetaObject::invokeMethod(qApp, &report, Qt::QueuedConnection);
        } else if (!m_loggedIn && !m_login.isEmpty() && isWindowNamed(watched, "Tfmlogin")) {
            m_loggedIn = true;
            QPointer<QWidget> login = static_cast<QWidget *>(watched)->window();
            QMetaObject::invokeMethod(qApp, [this, login] { logIn(login); }, Qt::QueuedConnection);
        } else if (!m_opened && !m_open.isEmpty() && isWindowNamed(watched, "TFmMain")) {
            m_opened = true;
            QPointer<QWidget> main = static_cast<QWidget *>(watched)->window();
            QMetaObject::invokeMethod(qApp, [this, main] { openWindow(main); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void logIn(QWidget *login)
    {
        if (!login)
            return;
        const QString name = m_login.section(QLatin1Char('/'), 0, 0);
        const QString password = m_login.section(QLatin1Char('/'), 1);
        if (auto *names = login->findChild<QComboBox *>(QStringLiteral("cmbname")))
            names->setCurrentText(name);
        if (auto *edit = login->findChild<QLineEdit *>(QStringLiteral("edtpwd"))) {
            edit->setFocus();
            typeText(edit, password);
        }
        if (auto *ok = login->findChild<QAbstractButton *>(QStringLiteral("btok")))
            ok->click();
    }

    void openWindow(QWidget *main)
    {
        if (!main)
            return;
        if (auto *action = main->findChild<QAction *>(m_open))
            action->trigger();
    }

    QByteArray m_window;
    QString m_login;
    QString m_open;
    bool m_reporting = false;
    bool m_loggedIn = false;
    bool m_opened = false;
};

void installProbe()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;  // a command-line run without windows
    QCoreApplication::instance()->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
