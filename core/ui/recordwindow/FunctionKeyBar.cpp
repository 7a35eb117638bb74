/*
 * Builds a window's fixed, text-only toolbar. Each action is added to the window as well as to the
 * bar, so its WidgetWithChildrenShortcut key fires wherever the focus sits inside that window.
 */
#include "ui/recordwindow/FunctionKeyBar.h"

#include <QAction>

namespace kirn {

FunctionKeyBar::FunctionKeyBar(QWidget *window)
    : QToolBar(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMovable(false);
    setFloatable(false);
}

QAction *FunctionKeyBar::addFunction(const QString &objectName, const QString &caption, Qt::Key key)
{
    auto *action = new QAction(caption, m_window);
    action->setObjectName(objectName);
    action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_window->addAction(action);
    addAction(action);
    return action;
}

} // namespace kirn
