#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kirn {

class AppContext;

// The modal login window. On OK the context holds the logged-in operator.
class Tfmlogin : public QDialog
{
    Q_OBJECT

public:
    explicit Tfmlogin(AppContext &context, QWidget *parent = nullptr);

    // Fills the name list and chooses the operator who logged in last at this desk; tells the
    // operator when the operator table is empty.
    void loadOperatorNames();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tryLogin();
    QString rememberedName() const;
    void rememberName(const QString &loginName) const;

    AppContext &m_context;
    QComboBox *m_name;
    QLineEdit *m_password;
    QPushButton *m_ok;
    // The name list is open: the name chosen from it moves the focus to the password.
    bool m_choosingFromList = false;
};

} // namespace kirn
