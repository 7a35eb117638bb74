#pragma once

#include <QDialog>
#include <optional>

class QComboBox;
class QPushButton;

namespace kirn {
class AppContext;
class ShiftedPasswordEdit;
}

namespace kirn::frontdesk {

// "单据修改认证!": an operator confirms with login name and password before paid bills may be
// changed. The password box holds the stored form of operator passwords from the first
// keystroke, as the operator window and the login do.
class Tfmconedt final : public QDialog
{
    Q_OBJECT

public:
    explicit Tfmconedt(AppContext &context, QWidget *parent = nullptr);

    // Shows the dialog modally; the login name of the operator who confirmed, or nothing.
    static std::optional<QString> authorise(AppContext &context, QWidget *parent = nullptr);

    const std::optional<QString> &confirmedOperator() const { return m_confirmed; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillNames();
    void confirm();
    bool holdsRight(const QString &name);

    AppContext &m_context;
    QComboBox *m_name;
    ShiftedPasswordEdit *m_password;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    std::optional<QString> m_confirmed;
};

} // namespace kirn::frontdesk
