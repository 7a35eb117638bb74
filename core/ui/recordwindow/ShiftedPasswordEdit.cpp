/*
 * Keeps the password in its stored form from the first keystroke. Printable key presses, pastes
 * and input-method commits all go through typeText, which converts the text with
 * gbk::storedPasswordForm before inserting it. Keys with Ctrl, Alt or Meta, and keys without
 * printable text, go to QLineEdit unchanged, so editing keys and shortcuts still work.
 */
#include "ui/recordwindow/ShiftedPasswordEdit.h"

#include "text/Gbk.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace kirn {
namespace {

// Tells typed characters from other keys: Backspace, arrows and Enter carry no printable text.
// Empty text is not typed text.
bool isPrintable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const char32_t ch : text.toUcs4())
        if (!QChar::isPrint(ch))
            return false;
    return true;
}

} // namespace

ShiftedPasswordEdit::ShiftedPasswordEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
}

void ShiftedPasswordEdit::typeText(const QString &typed)
{
    // A read-only edit takes nothing, and an empty commit or clipboard inserts nothing.
    if (isReadOnly() || typed.isEmpty())
        return;
    if (!gbk::canEncode(typed)) {
        emit unencodable();
        return;
    }
    // QLineEdit::insert replaces any selection, so typing over a selected part replaces it with
    // the converted text.
    insert(gbk::storedPasswordForm(typed, m_unshifted));
}

void ShiftedPasswordEdit::keyPressEvent(QKeyEvent *event)
{
    // Paste is caught before QLineEdit handles it, so clipboard text is converted like typed text.
    if (event->matches(QKeySequence::Paste)) {
        typeText(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!(event->modifiers() & commandKeys) && isPrintable(event->text())) {
        typeText(event->text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ShiftedPasswordEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Only the committed string is converted; preedit text is not shown, and the event is accepted
    // either way.
    typeText(event->commitString());
    event->accept();
}

} // namespace kirn
