#pragma once

#include <QObject>
#include <QPointer>

class QMdiSubWindow;
class QWidget;

namespace kirn {

// Tells a child window each time it becomes the active window: when it is first shown, and
// whenever its sub-window of the main window's MDI area is activated again. On each activation
// the sub-window moves to the top-left corner of the MDI area's client area.
class ChildActivation final : public QObject
{
    Q_OBJECT
public:
    explicit ChildActivation(QWidget *window);

signals:
    void activated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachToSubWindow();
    void onSubWindowActivated(QMdiSubWindow *subWindow);
    void moveToCorner();

    QWidget *m_window;
    QPointer<QMdiSubWindow> m_subWindow;
    bool m_shown = false;
};

} // namespace kirn
