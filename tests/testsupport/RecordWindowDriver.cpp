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
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, char(ch.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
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
    if (!e)
        qFatal("no edit %s", qPrintable(editName));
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
    for (int a = int(RecordWindow::Action::Save); a <= int(RecordWindow::Action::Close); ++a)
        out += m_window.action(RecordWindow::Action(a))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

QString RecordWindowDriver::find(const std::optional<QString> &typed)
{
    QString prompt;
    QTimer::singleShot(0, [&prompt, typed] {
        auto *dialog = qobject_cast<TFmfind *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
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
    return m_window.grid()->model() ? m_window.grid()->model()->rowCount() : 0;
}

} // namespace kirn::test
