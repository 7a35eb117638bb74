/*
 * Builds the small widgets and layouts the card windows share. Each function creates its widgets
 * under the given parent, or hands them to a layout, and returns them unwired.
 */
#include "windows/CardWindowParts.h"

#include "ui/recordwindow/FieldEditors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace kirn::cards::parts {

void closeChildWindow(QWidget *window)
{
    // Inside an MDI area the QMdiSubWindow is closed, so its frame goes as well; otherwise the
    // widget closes itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

QLineEdit *textBox(const QString &objectName, int maxBytes, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    // The validator is parented to the box, so it lives exactly as long as the box.
    box->setValidator(new GbkWidthValidator(maxBytes, box));
    return box;
}

QLineEdit *shownBox(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    return box;
}

QPushButton *button(const QString &caption, const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    return b;
}

QLineEdit *moneyBox(const QString &objectName, const QString &initial, QWidget *parent)
{
    auto *box = new QLineEdit(initial, parent);
    box->setObjectName(objectName);
    box->setAlignment(Qt::AlignRight);
    // Limited to 16 characters with no validator, so the amount must be checked wherever it is
    // read.
    box->setMaxLength(16);
    return box;
}

QLabel *addRow(QGridLayout *grid, const QString &caption, QWidget *field)
{
    // Each earlier row holds two items, so count/2 is the next free row: after 3 rows count is 6
    // and the new row is 3. Any other item placed in the grid breaks this count.
    const int row = grid->count() / 2;
    auto *label = new QLabel(caption);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return label;
}

void layOutDialog(QWidget *dialog, QGridLayout *form, QPushButton *ok, QPushButton *cancel)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Creating the layout with the dialog as parent installs it; the stretch pushes OK and Cancel
    // to the right.
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

} // namespace kirn::cards::parts
