/*
 * Stores a display option on a business window as a dynamic Qt property, where the main window can
 * read it back when it opens the window.
 */
#include "mainwindow/ChildWindowOptions.h"

#include <QVariant>
#include <QWidget>

namespace kirn {
namespace {

constexpr auto OpensMaximised = "kirnOpensMaximised";

} // namespace

void setOpensMaximised(QWidget *window)
{
    window->setProperty(OpensMaximised, true);
}

bool opensMaximised(const QWidget *window)
{
    // A null window, or one that never had the property set, reads as false.
    return window && window->property(OpensMaximised).toBool();
}

} // namespace kirn
