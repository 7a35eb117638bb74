#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small pieces the card windows are built from.
namespace kirn::cards::parts {

// Closes a child window: its sub-window of the main window's area, or the window itself.
void closeChildWindow(QWidget *window);

// A text box named `objectName` holding at most `maxBytes` GBK bytes.
QLineEdit *textBox(const QString &objectName, int maxBytes, QWidget *parent);

// A read-only box showing `text`.
QLineEdit *shownBox(const QString &objectName, const QString &text, QWidget *parent);

// A push button named `objectName`.
QPushButton *button(const QString &caption, const QString &objectName, QWidget *parent);

// A box for an amount of money, starting at `initial`.
QLineEdit *moneyBox(const QString &objectName, const QString &initial, QWidget *parent);

// A caption and a field on the next free row of a two-column form grid; the caption's label.
QLabel *addRow(QGridLayout *grid, const QString &caption, QWidget *field);

// Lays out a correction dialog: its form above, its OK and Cancel buttons at the right below.
void layOutDialog(QWidget *dialog, QGridLayout *form, QPushButton *ok, QPushButton *cancel);

} // namespace kirn::cards::parts
