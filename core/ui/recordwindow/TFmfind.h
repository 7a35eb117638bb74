#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

namespace kirn {

// The code-search dialog: a prompt, one edit, OK and Cancel.
class TFmfind final : public QDialog
{
    Q_OBJECT
public:
    explicit TFmfind(QWidget *parent = nullptr);

    void setPrompt(const QString &prompt);
    QString text() const;

    // Shows the dialog modally with the prompt (the default "输入代码：" when empty); the typed
    // text on OK, nothing on Cancel.
    static std::optional<QString> ask(QWidget *parent, const QString &prompt);

private:
    QLabel *m_label;
    QLineEdit *m_edit;
};

} // namespace kirn
