/*
 * Keeps one factory per class name, a later add replacing the earlier one, and builds windows from
 * them by name.
 */
#include "mainwindow/WindowRegistry.h"

#include <QWidget>

namespace kirn {

void WindowRegistry::add(const QString &className, Factory factory)
{
    m_factories.insert(className, std::move(factory));
}

QWidget *WindowRegistry::create(const QString &className, AppContext &context, QWidget *parent) const
{
    const auto it = m_factories.constFind(className);
    if (it == m_factories.constEnd())
        return nullptr;
    QWidget *window = it.value()(context, parent);
    // The class name becomes the new widget's object name; a factory that returns nullptr has its
    // result passed back unnamed.
    if (window)
        window->setObjectName(className);
    return window;
}

} // namespace kirn
