/*
 * Makes Enter in chosen controls move the focus to the next tab-focusable control inside one scope
 * widget. A single filter object, a direct child of the scope, serves every control installed
 * there. It consumes a plain Enter and walks the focus chain.
 */
#include "ui/recordwindow/EnterMovesFocus.h"

#include <QKeyEvent>
#include <QWidget>

namespace kirn {

EnterMovesFocus::EnterMovesFocus(QWidget *scope)
    : QObject(scope)
    , m_scope(scope)
{
}

EnterMovesFocus *EnterMovesFocus::filterOf(QWidget *scope)
{
    // Reusing the scope's existing filter keeps repeated installs from stacking filters.
    if (auto *existing = scope->findChild<EnterMovesFocus *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new EnterMovesFocus(scope);
}

void EnterMovesFocus::install(QWidget *scope, const QList<QWidget *> &controls)
{
    EnterMovesFocus *filter = filterOf(scope);
    for (QWidget *control : controls)
        control->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Any modifier other than the keypad flag (Shift+Enter, Ctrl+Enter) lets the key pass
    // untouched.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (QWidget *next = nextControl(static_cast<QWidget *>(watched)))
        next->setFocus(Qt::TabFocusReason);
    // The key is consumed even when no next control exists, so Enter never reaches the control
    // itself.
    return true;
}

QWidget *EnterMovesFocus::nextControl(QWidget *from) const
{
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (!m_scope->isAncestorOf(w) || w->focusProxy())
            continue;
        if (w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

} // namespace kirn
