#pragma once

#include "ui/recordwindow/RecordWindow.h"

#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace kirn::test {

// Types text key by key, Chinese characters included (QTest::keyClicks takes ASCII only).
void typeKeys(QWidget *widget, const QString &text);

// Drives a record window in widget tests: its actions, its edits by object name and the modal
// code-search dialog.
class RecordWindowDriver
{
public:
    explicit RecordWindowDriver(RecordWindow &window) : m_window(window) {}

    // Shows the window (which opens its table) and waits until it is exposed.
    bool open();
    void run(RecordWindow::Action action) { m_window.execute(action); }
    // Replaces the text of an edit as typed keys would.
    void type(const QString &editName, const QString &text);
    QString text(const QString &editName) const;
    QLineEdit *edit(const QString &editName) const;
    // Enabled state of the eight actions as "1"/"0", Save first.
    QString enabledActions() const;
    // Runs Find answering the code-search dialog with `typed` (nothing: Cancel). Returns the
    // prompt the dialog showed.
    QString find(const std::optional<QString> &typed);
    // Rows shown in the grid (a row being added is not shown until it is stored).
    int gridRows() const;

private:
    RecordWindow &m_window;
};

} // namespace kirn::test
