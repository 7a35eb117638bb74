#pragma once

#include "app/Startup.h"
#include "login/Tfmlogin.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace kirn::test {

// Logs in through the real login window's controls, as the operator types.
inline Startup::LoginRunner loginByTyping(const QString &name, const QString &password)
{
    return [name, password](Tfmlogin &login) {
        login.findChild<QComboBox *>("cmbname")->setEditText(name);
        login.findChild<QLineEdit *>("edtpwd")->setText(password);
        login.findChild<QPushButton *>("btok")->click();
        return login.result() == QDialog::Accepted;
    };
}

} // namespace kirn::test
