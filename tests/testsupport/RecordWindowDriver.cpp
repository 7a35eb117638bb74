/*
 * Drives a RecordWindow in widget tests by object names and QTest key events. typeKeys sends one
 * key event per character; type clears an edit and types into it. find answers the modal
 * code-search dialog from a zero-delay timer that fires inside the dialog's event loop while
 * execute() blocks.
 */
#include "RecordWindowDriver.h"

#include "ui/recordwindow/TFmfind.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace kirn::test {

void typeKeys(QWidget *widget, const QString &text)
{
    // toUcs4 gives one value per character, so a character outside the BMP is not split into two
    // surrogates.
    for (const char32_t ch : text.toUcs4()) {
        if (ch < 0x80) {
            QTest::keyClick(widget, char(ch));
        } else {
            const QString one = QString::fromUcs4(&ch, 1);
            // Key_unknown with the character as event text makes the edit insert the text although
            // no key code matches it.
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, one, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, one, Qt::NoModifier);
        }
    }
}

bool RecordWindowDriver::open()
{
    m_window.show();
    return QTest::qWaitForWindowExposed(&m_window);
}

QLineEdit *RecordWindowDriver::edit(const QString &editName) const
{
    return m_window.findChild<QLineEdit *>(editName);
}

void RecordWindowDriver::type(const QString &editName, const QString &text)
{
    QLineEdit *e = edit(editName);
    // A missing edit aborts the whole test run with the name.
    if (!e)
        qFatal("no edit %s", qPrintable(editName));
    // Select all plus Delete clears the edit first, so the typed text replaces it.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeKeys(e, text);
}

QString RecordWindowDriver::text(const QString &editName) const
{
    QLineEdit *e = edit(editName);
    return e ? e->text() : QString();
}

QString RecordWindowDriver::enabledActions() const
{
    QString out;
    // One character per action from Save to Close in enum order, e.g. "10000001".
    for (int a = int(RecordWindow::Action::Save); a <= int(RecordWindow::Action::Close); ++a)
        out += m_window.action(RecordWindow::Action(a))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

QString RecordWindowDriver::find(const std::optional<QString> &typed)
{
    QString prompt;
    // Runs once the dialog's event loop spins inside execute(); prompt is captured by reference
    // and read after execute() returns.
    QTimer::singleShot(0, [&prompt, typed] {
        auto *dialog = qobject_cast<TFmfind *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The dialog's prompt label and input edit are found by their object names Label1 and
        // Edit1.
        prompt = dialog->findChild<QLabel *>(QStringLiteral("Label1"))->text();
        if (typed) {
            typeKeys(dialog->findChild<QLineEdit *>(QStringLiteral("Edit1")), *typed);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    m_window.execute(RecordWindow::Action::Find);
    return prompt;
}

int RecordWindowDriver::gridRows() const
{
    const QTableView *grid = m_window.grid();
    int shown = 0;
    // A grid without a model counts 0 rows; hidden rows are not counted.
    for (int row = 0; grid->model() && row < grid->model()->rowCount(); ++row)
        shown += grid->isRowHidden(row) ? 0 : 1;
    return shown;
}

} // namespace kirn::test
