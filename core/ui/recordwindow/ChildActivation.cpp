/*
 * Turns a child window's first show, and each later activation of its MDI sub-window, into one
 * activated signal. Each time, it also moves the sub-window to the corner. The Show event is the
 * point where the sub-window is looked up; from then on the MDI area's activation signal drives
 * the rest.
 */
#include "ui/recordwindow/ChildActivation.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace kirn {

ChildActivation::ChildActivation(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool ChildActivation::eventFilter(QObject *watched, QEvent *event)
{
    // Only the first Show counts, so hiding and showing the window again neither reconnects nor
    // signals twice.
    if (watched == m_window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        attachToSubWindow();
        moveToCorner();
        emit activated();
    }
    // Returning false lets the Show event reach the window as usual.
    return false;
}

void ChildActivation::attachToSubWindow()
{
    m_subWindow = qobject_cast<QMdiSubWindow *>(m_window->parentWidget());
    if (!m_subWindow || !m_subWindow->mdiArea())
        return;
    connect(m_subWindow->mdiArea(), &QMdiArea::subWindowActivated, this,
            &ChildActivation::onSubWindowActivated);
}

void ChildActivation::onSubWindowActivated(QMdiSubWindow *subWindow)
{
    if (!subWindow || subWindow != m_subWindow)
        return;
    moveToCorner();
    emit activated();
}

void ChildActivation::moveToCorner()
{
    if (m_subWindow && !m_subWindow->isMaximized())
        m_subWindow->move(0, 0);
}

} // namespace kirn
