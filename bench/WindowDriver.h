#pragma once

#include "BenchShop.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace kirn::bench {

// A child window of the program built by class name from the window catalogue and shown
// (offscreen) the way the main window shows it, driven through its controls' object names.
class WindowDriver
{
public:
    WindowDriver(BenchShop &shop, const QString &className);
    ~WindowDriver();

    QWidget *window() const { return m_window; }

    void setDate(const char *objectName, const QDate &date) const;
    void setText(const char *objectName, const QString &text) const;
    void setChecked(const char *objectName, bool checked) const;
    void showPage(const char *tabWidget, int index) const;
    // Clicks the button and lets the window finish what the click queued (totals, painting).
    void click(const char *objectName) const;
    // Draws the whole window again, as it stands.
    void redraw() const;
    // Presses Enter in a control.
    void pressEnter(const char *objectName) const;

    template <typename T>
    T *find(const char *objectName) const
    {
        T *child = m_window->findChild<T *>(QString::fromLatin1(objectName));
        if (!child)
            missing(objectName);
        return child;
    }

private:
    [[noreturn]] void missing(const char *objectName) const;

    QPointer<QWidget> m_window;
    QString m_className;
};

// Lets the event loop run what is queued until nothing is left.
void settle();

} // namespace kirn::bench
