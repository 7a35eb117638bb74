#pragma once

class QWidget;

namespace kirn {

// How a business window asks to be shown when the main window opens it.

// The window opens maximised inside the main window's client area (reports, whose grids and
// charts need the room).
void setOpensMaximised(QWidget *window);
bool opensMaximised(const QWidget *window);

} // namespace kirn
