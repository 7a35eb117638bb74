#pragma once

// Controls of a window found by their object names, as the widget tests drive them.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace kirn::test::widgets {

inline QLineEdit *box(QWidget &window, const char *name)
{
    return window.findChild<QLineEdit *>(QString::fromLatin1(name));
}

inline QComboBox *combo(QWidget &window, const char *name)
{
    return window.findChild<QComboBox *>(QString::fromLatin1(name));
}

inline QPushButton *button(QWidget &window, const char *name)
{
    return window.findChild<QPushButton *>(QString::fromLatin1(name));
}

// Clicks the named button with the mouse; fails the test when the window has no such button.
inline void click(QWidget &window, const char *name)
{
    QPushButton *pushButton = button(window, name);
    QVERIFY2(pushButton, name);
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

} // namespace kirn::test::widgets
