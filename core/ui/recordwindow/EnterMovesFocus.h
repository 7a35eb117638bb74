#pragma once

#include <QObject>
#include <QList>

class QWidget;

namespace kirn {

// Enter (or the keypad's Enter) in one of the watched controls is consumed and moves the focus
// to the next control of the same window, as Tab would.
class EnterMovesFocus final : public QObject
{
    Q_OBJECT
public:
    // Watches `controls`; the focus never leaves `scope`. The filter lives as long as `scope`.
    static void install(QWidget *scope, const QList<QWidget *> &controls);
    static void install(QWidget *scope, QWidget *control) { install(scope, QList<QWidget *>{control}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterMovesFocus(QWidget *scope);
    static EnterMovesFocus *filterOf(QWidget *scope);
    QWidget *nextControl(QWidget *from) const;

    QWidget *m_scope;
};

} // namespace kirn
