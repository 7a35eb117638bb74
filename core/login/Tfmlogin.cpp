/*
 * Builds the operator login dialog and drives OperatorLogin::attempt from it. The constructor lays
 * out the banner, the editable name box, the password field and the hint, and asks whether an
 * administrator password may be shown. loadOperatorNames fills the names and preselects the one
 * remembered for this desk. tryLogin gathers the desk's host name and address, runs the attempt
 * and answers each outcome. A wait starts a one-second timer that keeps OK disabled and counts
 * down in the hint until the wait ends.
 */
#include "login/Tfmlogin.h"

#include "app/AppContext.h"
#include "app/PrivateFiles.h"
#include "login/AdministratorAccount.h"
#include "login/OperatorLogin.h"
#include "mainwindow/MachineAddress.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>

namespace kirn {
namespace {

QPixmap bannerPicture(int width, int height)
{
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(0x8e, 0x24, 0x4d));
    g.setColorAt(1, QColor(0xd9, 0x8c, 0x6a));
    p.fillRect(pixmap.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("美发前台收银系统"));
    return pixmap;
}

// The last operator who logged in at this desk, kept in the home folder.
const QString LastLoginFile = QStringLiteral("lastlogin.txt");

} // namespace

Tfmlogin::Tfmlogin(AppContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("Tfmlogin"));
    setWindowTitle(QStringLiteral("操作员登录"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    // 242 by 48 spans the full width of the fixed 242-pixel dialog, whose layout has no side
    // margins.
    banner->setPixmap(bannerPicture(242, 48));

    auto *nameLabel = new QLabel(QStringLiteral("用户名："), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    auto *passwordLabel = new QLabel(QStringLiteral("密  码："), this);
    passwordLabel->setObjectName(QStringLiteral("Label3"));

    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("cmbname"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtpwd"));
    m_password->setEchoMode(QLineEdit::Password);

    m_ok = new QPushButton(QStringLiteral("登录"), this);
    m_ok->setObjectName(QStringLiteral("btok"));
    // Neither button is a default button; Return and Enter are handled in eventFilter instead.
    m_ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("退出"), this);
    cancel->setObjectName(QStringLiteral("btlose"));
    cancel->setAutoDefault(false);

    // Only a demo shop shows the administrator's password; an installed shop keeps it in its
    // installation record.
    const QString shown = AdministratorAccount(m_context.database()).shownPassword();
    // m_hintText is kept so that refreshWait can put it back when a countdown ends.
    m_hintText = shown.isEmpty() ? QStringLiteral("管理员密码见安装记录") : QStringLiteral("管理员初始密码：") + shown;
    auto *hint = new QLabel(m_hintText, this);
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setStyleSheet(QStringLiteral("color: maroon;"));
    m_hint = hint;
    m_waitTimer = new QTimer(this);
    // Ticks once a second; each tick recomputes the time left from the clock rather than counting
    // ticks.
    m_waitTimer->setInterval(1000);
    connect(m_waitTimer, &QTimer::timeout, this, &Tfmlogin::refreshWait);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 8);
    grid->addWidget(banner, 0, 0, 1, 4);
    grid->addWidget(nameLabel, 1, 1);
    grid->addWidget(m_name, 1, 2);
    grid->addWidget(passwordLabel, 2, 1);
    grid->addWidget(m_password, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 1, 1, 2);
    grid->addWidget(hint, 4, 1, 1, 2);
    grid->setColumnMinimumWidth(0, 12);
    grid->setColumnMinimumWidth(3, 12);

    // The name box, its line edit, its popup list and the password field all pass their events to
    // eventFilter.
    m_name->installEventFilter(this);
    m_name->lineEdit()->installEventFilter(this);
    m_name->view()->installEventFilter(this);
    m_password->installEventFilter(this);
    // A name picked from the list is the name: the password is typed next. Browsing the names
    // with the arrow keys in the closed box leaves the focus where it is.
    connect(m_name, &QComboBox::activated, this, [this] {
        // Only a pick made in the opened popup moves the focus on: m_choosingFromList is set when
        // the popup shows and cleared by a key press in the box.
        if (!m_choosingFromList)
            return;
        m_choosingFromList = false;
        m_password->setFocus(Qt::OtherFocusReason);
    });
    connect(m_ok, &QPushButton::clicked, this, &Tfmlogin::tryLogin);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(242, 185);
    // Centred on the primary screen's available area; with no screen the dialog is not moved.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tfmlogin::loadOperatorNames()
{
    const QStringList names = OperatorLogin(m_context.database()).operatorNames();
    m_name->clear();
    m_name->addItems(names);
    m_name->setCurrentIndex(-1);
    m_name->setEditText(QString());
    if (names.isEmpty()) {
        m_context.prompter().inform(QStringLiteral("操作员名单为空"));
        return;
    }
    // The last operator of this desk is chosen already; only the password is left to type.
    const int last = m_name->findText(rememberedName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (last >= 0) {
        m_name->setCurrentIndex(last);
        m_password->setFocus(Qt::OtherFocusReason);
    }
}

QString Tfmlogin::rememberedName() const
{
    QFile file(m_context.homeFile(LastLoginFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first line, at most 256 bytes, is read and trimmed; a file that cannot be opened
    // gives an empty name.
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

void Tfmlogin::rememberName(const QString &loginName) const
{
    // A desk that cannot write its home folder still logs in; it only forgets the name.
    files::writeOwnerOnly(m_context.homeFile(LastLoginFile), loginName.toUtf8() + '\n');
}

bool Tfmlogin::eventFilter(QObject *watched, QEvent *event)
{
    // The popup showing marks that the next activation comes from the list.
    if (watched == m_name->view() && event->type() == QEvent::Show)
        m_choosingFromList = true;
    if (event->type() == QEvent::KeyPress && (watched == m_name || watched == m_name->lineEdit()))
        m_choosingFromList = false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return or Enter beeps. In the password field it presses OK, anywhere else it moves to
        // the password field, and the key is consumed so the dialog does not handle it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QApplication::beep();
            if (watched == m_password) {
                m_ok->click();
            } else {
                m_password->setFocus();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool Tfmlogin::isWaiting() const
{
    // The timer runs exactly while a wait is in force: startWait starts it and refreshWait stops
    // it when the time is up.
    return m_waitTimer->isActive();
}

void Tfmlogin::startWait(int seconds)
{
    // The end of the wait is fixed once: 4 seconds from 10:00:00 ends at 10:00:04, whatever the
    // timer's own drift.
    m_waitUntil = m_context.clock().now().addSecs(seconds);
    m_ok->setEnabled(false);
    m_waitTimer->start();
    // Called at once, so the hint shows the seconds left before the first tick.
    refreshWait();
}

void Tfmlogin::refreshWait()
{
    if (!m_waitTimer->isActive())
        return;
    const qint64 left = m_context.clock().now().secsTo(m_waitUntil);
    // At the end, everything startWait changed is undone: the timer stops, OK is enabled and the
    // original hint returns.
    if (left <= 0) {
        m_waitTimer->stop();
        m_ok->setEnabled(true);
        m_hint->setText(m_hintText);
        return;
    }
    m_hint->setText(QStringLiteral("请等待%1秒后再登录").arg(left));
}

void Tfmlogin::tryLogin()
{
    // A press of OK or Enter during a wait does nothing, so no attempt reaches the database.
    if (isWaiting())
        return;
    // The desk is the host name plus the address chooseMachineAddress picks; when the interfaces
    // cannot be listed an empty list is passed, and trimming drops a trailing blank left by an
    // empty address.
    const QString desk = QSysInfo::machineHostName() + QLatin1Char(' ')
        + chooseMachineAddress(systemInterfaces().value_or(QList<InterfaceAddresses>{}));
    const OperatorLogin::Result result = OperatorLogin(m_context.database())
                                             .attempt(m_name->currentText(), m_password->text(), desk.trimmed(),
                                                      m_context.clock());
    const QString tooMany = QStringLiteral("登录失败次数过多，请%1分钟后再试").arg(LoginThrottle::LockMinutes);
    switch (result.outcome) {
    case OperatorLogin::Outcome::Accepted:
        m_context.loggedInOperator() = result.loggedIn;
        // The built-in administrator is neither remembered for the desk nor logged as a login; a
        // failed log write is shown but does not stop the login.
        if (!result.loggedIn.builtInAdministrator) {
            rememberName(result.loggedIn.loginName);
            QString error;
            if (!m_context.writeLog(QStringLiteral("登录"), QStringLiteral("系统启动"), &error))
                m_context.prompter().error(error);
        }
        accept();
        return;
    case OperatorLogin::Outcome::NameMissing:
        m_context.prompter().ask(PromptKind::Warning, QStringLiteral("程序提示"),
                                 QStringLiteral("请输入登录用户名"), PromptButtons::Ok);
        m_name->setFocus();
        return;
    case OperatorLogin::Outcome::Refused: {
        QString text = QStringLiteral("用户登录错误请重新登录！");
        // A refusal that reached the lock says only that logins stop for LockMinutes; a refusal in
        // the wait phase starts the countdown and adds the count and the seconds.
        if (result.standing.locked) {
            text = tooMany;
        } else if (result.standing.secondsToWait > 0) {
            // The wait runs from the failure, while the message is read.
            startWait(result.standing.secondsToWait);
            text += QStringLiteral("\n已连续失败%1次，请%2秒后再试")
                        .arg(result.standing.failures)
                        .arg(result.standing.secondsToWait);
        }
        m_context.prompter().ask(PromptKind::Warning, QStringLiteral("程序提示"), text, PromptButtons::Ok);
        m_password->clear();
        m_password->setFocus();
        return;
    }
    case OperatorLogin::Outcome::Waiting:
        // Restarts the countdown from the seconds the throttle says are left, so OK stays disabled
        // until then.
        startWait(result.standing.secondsToWait);
        m_context.prompter().ask(PromptKind::Warning, QStringLiteral("程序提示"),
                                 QStringLiteral("登录失败次数较多，请%1秒后再试").arg(result.standing.secondsToWait),
                                 PromptButtons::Ok);
        return;
    case OperatorLogin::Outcome::Locked:
        // No countdown starts for a lock: OK stays enabled, and each try is answered Locked again
        // until the lock has run out.
        m_context.prompter().ask(PromptKind::Warning, QStringLiteral("程序提示"), tooMany, PromptButtons::Ok);
        m_password->clear();
        m_password->setFocus();
        return;
    case OperatorLogin::Outcome::DatabaseError:
        m_context.prompter().error(result.error);
        return;
    }
}

} // namespace kirn
