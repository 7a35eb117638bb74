/*
 * Asks for an operator name and password before a bill may be modified. authorise runs the dialog
 * and gives back the confirmed login name, or nothing when the dialog was cancelled or refused.
 * confirm accepts the built-in administrator through his separate account; any other operator
 * passes only when name and password match an Operator row and his permissions include the
 * modification right. A wrong password shows a warning and closes the dialog, while a database
 * error leaves it open.
 */
#include "modification/Tfmconedt.h"

#include "app/AppContext.h"
#include "db/Database.h"
#include "login/AdministratorAccount.h"
#include "login/OperatorLogin.h"
#include "permissions/Permissions.h"
#include "text/Gbk.h"
#include "ui/recordwindow/EnterMovesFocus.h"
#include "ui/recordwindow/ShiftedPasswordEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kirn::frontdesk {
namespace {

const QString Refused = QStringLiteral("密码有误，你无权修改单据");
const QString NoRight = QStringLiteral("该操作员没有“单据修改”权限，你无权修改单据");

} // namespace

Tfmconedt::Tfmconedt(AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_name(new QComboBox(this))
    , m_password(new ShiftedPasswordEdit(this))
    , m_confirm(new QPushButton(QStringLiteral("确定"), this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("Tfmconedt"));
    setWindowTitle(QStringLiteral("单据修改认证!"));
    m_name->setObjectName(QStringLiteral("cmbname"));
    // The built-in administrator is typed, as at the login: he is not in the operators' list.
    m_name->setEditable(true);
    // A typed name is not added to the list.
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_password->setObjectName(QStringLiteral("Edit2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm->setObjectName(QStringLiteral("BitBtn1"));
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_confirm->setDefault(true);
    m_cancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("操作员："), m_name);
    form->addRow(QStringLiteral("密  码："), m_password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    EnterMovesFocus::install(this, {m_name, m_password});
    connect(m_confirm, &QPushButton::clicked, this, &Tfmconedt::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Filled last, once the widgets are set up; on the empty box, adding items makes the first
    // operator's name the current text.
    fillNames();
}

std::optional<QString> Tfmconedt::authorise(AppContext &context, QWidget *parent)
{
    Tfmconedt dialog(context, parent);
    // Only an accepted dialog has a confirmed name.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.confirmedOperator();
}

void Tfmconedt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set after the base class's handling, so focus starts in the password box.
    m_password->setFocus();
}

void Tfmconedt::fillNames()
{
    m_name->clear();
    m_name->addItems(OperatorLogin(m_context.database()).operatorNames());
}

void Tfmconedt::confirm()
{
    const QString name = m_name->currentText();
    const QString password = m_password->text();
    // The built-in administrator authorises with his own password, kept apart from the
    // operators' (the box holds it in the stored form of operator passwords), as at the login.
    if (name == OperatorLogin::administratorName() && !password.isEmpty()
        && AdministratorAccount(m_context.database()).verify(gbk::typedPasswordForm(password))) {
        // For the administrator, the login name is returned rather than the name that was typed.
        m_confirmed = OperatorLogin::administratorLoginName();
        accept();
        return;
    }
    QSqlQuery q(m_context.database());
    // Name and password are both bound; the match is checked again below.
    if (!db::execBound(q, QStringLiteral("SELECT OperatorPassword FROM Operator"
                                         " WHERE OperatorLoginName = ? AND OperatorPassword = ?"),
                       {name, password})) {
        m_context.prompter().error(QStringLiteral("数据库查询出错！\n") + q.lastError().text());
        return;
    }
    // An empty password never passes, and the stored text must equal the typed one exactly.
    if (!password.isEmpty() && q.next() && q.value(0).toString() == password) {
        if (!holdsRight(name))
            return;
        m_confirmed = name;
        accept();
        return;
    }
    // One wrong try ends the dialog: reject makes authorise return nothing.
    m_context.prompter().warn(Refused);
    reject();
}

// Only an operator whose group holds "单据修改" confirms a change; the built-in administrator,
// who has no group, always may.
bool Tfmconedt::holdsRight(const QString &name)
{
    QString error;
    const std::optional<OperatorPermissions> rights = OperatorPermissions::lookup(m_context.database(), name, &error);
    // A failed lookup shows the error and leaves the dialog open for another try.
    if (!rights) {
        m_context.prompter().error(QStringLiteral("数据库查询出错！\n") + error);
        return false;
    }
    if (rights->allows(BillModificationRight))
        return true;
    m_context.prompter().warn(NoRight);
    // Lacking the right also closes the dialog as refused.
    reject();
    return false;
}

} // namespace kirn::frontdesk
