#pragma once

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QTimer;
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

    // Whether the window makes the operator wait after failed logins (登录 disabled, the time
    // left shown in place of the hint).
    bool isWaiting() const;

public slots:
    // Updates the wait from the clock, once a second while it lasts; the window is usable again
    // once the clock has passed its end.
    void refreshWait();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tryLogin();
    void startWait(int seconds);
    QString rememberedName() const;
    void rememberName(const QString &loginName) const;

    AppContext &m_context;
    QComboBox *m_name;
    QLineEdit *m_password;
    QPushButton *m_ok;
    QLabel *m_hint;
    QString m_hintText;
    QTimer *m_waitTimer;
    QDateTime m_waitUntil;
    // The name list is open: the name chosen from it moves the focus to the password.
    bool m_choosingFromList = false;
};

} // namespace kirn
