/*
 * Opens one window of the program by class name on a bench shop and drives its controls by object
 * name, as a user would. Actions that can post further work (showing a page, clicking, pressing
 * Enter, redrawing) end with settle, so the handling and the painting they set off are done before
 * the call returns.
 */
#include "WindowDriver.h"

#include "WindowCatalog.h"
#include "mainwindow/WindowRegistry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

namespace kirn::bench {
namespace {

const WindowRegistry &catalogue()
{
    // Built once on first use and shared by every driver.
    static const WindowRegistry registry = [] {
        WindowRegistry r;
        registerAllWindows(r);
        return r;
    }();
    return registry;
}

} // namespace

void settle()
{
    // Three passes, so events posted while earlier ones are handled get processed too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

WindowDriver::WindowDriver(BenchShop &shop, const QString &className) : m_className(className)
{
    m_window = catalogue().create(className, shop.context(), nullptr);
    // An unknown class ends the whole bench with exit code 1.
    if (!m_window) {
        std::fprintf(stderr, "bench: no window class %s\n", qPrintable(className));
        std::exit(1);
    }
    // Closing must not delete the window, since the destructor deletes it itself.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->resize(1000, 640);
    m_window->show();
    m_window->activateWindow();
    settle();
}

WindowDriver::~WindowDriver()
{
    delete m_window;
    settle();
}

void WindowDriver::missing(const char *objectName) const
{
    // Ends the bench process instead of returning.
    std::fprintf(stderr, "bench: %s has no control %s\n", qPrintable(m_className), objectName);
    std::exit(1);
}

void WindowDriver::setDate(const char *objectName, const QDate &date) const
{
    find<QDateEdit>(objectName)->setDate(date);
}

void WindowDriver::setText(const char *objectName, const QString &text) const
{
    find<QLineEdit>(objectName)->setText(text);
}

void WindowDriver::setChecked(const char *objectName, bool checked) const
{
    find<QAbstractButton>(objectName)->setChecked(checked);
}

void WindowDriver::showPage(const char *tabWidget, int index) const
{
    find<QTabWidget>(tabWidget)->setCurrentIndex(index);
    settle();
}

void WindowDriver::click(const char *objectName) const
{
    find<QAbstractButton>(objectName)->click();
    settle();
}

void WindowDriver::redraw() const
{
    // Every widget marked for drawing, then drawn the way the event loop draws after a click.
    const QList<QWidget *> children = m_window->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->update();
    m_window->update();
    settle();
}

void WindowDriver::pressEnter(const char *objectName) const
{
    QWidget *target = find<QWidget>(objectName);
    // Press and release go straight to the target, whether or not it has the focus.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(target, &release);
    settle();
}

} // namespace kirn::bench
