#pragma once

#include <QToolBar>

class QAction;

namespace kirn {

// The bar of actions across the top of a base-data window. Each action carries its function
// key, which works wherever the focus is inside the window.
class FunctionKeyBar final : public QToolBar
{
    Q_OBJECT
public:
    // The bar belongs to `window`, which also receives the actions' keys.
    explicit FunctionKeyBar(QWidget *window);

    QAction *addFunction(const QString &objectName, const QString &caption, Qt::Key key);

private:
    QWidget *m_window;
};

} // namespace kirn
