#pragma once

#include <QLineEdit>

namespace kirn {

// Password box that holds the stored form from the first keystroke: every character typed (or
// pasted, or committed by an input method) enters as its GBK bytes raised by 10, so the clear
// password never sits in the edit. Enter and the editing keys work as usual. Text that has no
// GBK form is refused (unencodable is emitted and nothing is inserted).
class ShiftedPasswordEdit final : public QLineEdit
{
    Q_OBJECT
public:
    explicit ShiftedPasswordEdit(QWidget *parent = nullptr);

    // Inserts typed characters in their stored form at the cursor.
    void typeText(const QString &typed);
    // Characters that enter as they are typed, not raised (member passwords keep ".").
    void setUnshiftedCharacters(const QString &characters) { m_unshifted = characters; }

signals:
    void unencodable();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    QString m_unshifted;
};

} // namespace kirn
