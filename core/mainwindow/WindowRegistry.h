#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kirn {

class AppContext;

// Window class name -> how to build that child window. Each subsystem registers its windows;
// the main window opens them by name.
class WindowRegistry
{
public:
    using Factory = std::function<QWidget *(AppContext &context, QWidget *parent)>;

    // Registers (or replaces) a window class.
    void add(const QString &className, Factory factory);
    // Registers a window class built as `Window(AppContext &, QWidget *parent)`.
    template <typename Window>
    void addWindow(const QString &className)
    {
        add(className, [](AppContext &context, QWidget *parent) -> QWidget * { return new Window(context, parent); });
    }
    bool contains(const QString &className) const { return m_factories.contains(className); }
    // A new window of the class, or nullptr for a name never registered.
    QWidget *create(const QString &className, AppContext &context, QWidget *parent) const;
    QStringList classNames() const { return m_factories.keys(); }

private:
    QHash<QString, Factory> m_factories;
};

} // namespace kirn
