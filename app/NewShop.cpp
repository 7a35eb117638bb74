/*
 * Builds a new shop in a home folder and, on a first start, asks the operator whether to build
 * one. createShop checks a given administrator password before anything is written. It then
 * initialises the home, stores the chosen administrator password and writes the default key file
 * when there is none. For the demo it also adds the demo cards and leaves a first-start note.
 * NewShopOffer wraps this in prompts: a decline explains the command-line route, a failure names
 * the folder and the reason, and a success shows the password once.
 */
#include "NewShop.h"

#include "DemoCards.h"

#include "app/Clock.h"
#include "app/FirstStartNote.h"
#include "app/HomeFolder.h"
#include "app/Prompter.h"
#include "cardlayer/KeyFile.h"
#include "commission/CommissionBook.h"
#include "config/Configuration.h"
#include "db/DemoData.h"
#include "login/AdministratorAccount.h"

#include <QDir>
#include <QFile>

namespace kirn {

bool createShop(const QString &homeFolder, bool demo, const QDate &today, const QString &givenAdminPassword,
                QString *adminPassword, QString *error)
{
    // An empty given password means none was given, so only a given one is checked. Checking it
    // before home::initialise keeps a rejected password from leaving a half-made folder behind.
    if (!givenAdminPassword.isEmpty()) {
        if (const QString problem = AdministratorAccount::newPasswordProblem(givenAdminPassword); !problem.isEmpty()) {
            *error = problem;
            return false;
        }
    }
    if (!home::initialise(homeFolder, demo, today, error, &staff::CommissionBook::recordBill))
        return false;
    // Only the demo password chosen here is shown on the login window; a password that was given
    // stays unshown even in a demo shop.
    const bool shownOnLogin = demo && givenAdminPassword.isEmpty();
    *adminPassword = !givenAdminPassword.isEmpty() ? givenAdminPassword
                     : demo                        ? QString::fromLatin1(demo::AdministratorPassword)
                                                   : AdministratorAccount::randomPassword();
    if (!storeAdministratorPassword(homeFolder, *adminPassword, shownOnLogin, error))
        return false;
    // The default key file is written only when no ICPWD.db exists yet, so a folder that already
    // holds one keeps it.
    if (!QFile::exists(QDir(homeFolder).filePath(QStringLiteral("ICPWD.db")))
        && !cards::writeDefaultKeyFile(homeFolder, error))
        return false;
    if (!demo)
        return true;
    // The demo can be tried with cards at once: the simulated reader holds a member's card.
    return demo::createDemoCards(homeFolder, error)
           && FirstStartNote::leave(homeFolder, demo::demoCardsNote(homeFolder), error);
}

NewShopOffer::NewShopOffer(Prompter &prompter, const Clock &clock)
    : m_prompter(prompter)
    , m_clock(clock)
{
}

bool NewShopOffer::applies(const home::HomeLocation &home)
{
    return home.source == home::HomeSource::UserDataFolder && !QFile::exists(config::iniPath(home.folder));
}

NewShopOffer::Outcome NewShopOffer::run(const QString &homeFolder)
{
    const QString folder = QDir::toNativeSeparators(homeFolder);
    if (!m_prompter.confirm(QStringLiteral("系统提示"),
                            QStringLiteral("本机还没有店铺数据。\n是否现在建立店铺？数据将保存在：\n%1").arg(folder))) {
        m_prompter.inform(QStringLiteral("没有建立店铺，程序将退出。\n"
                                         "以后可以再次启动本程序，或在终端中运行以下命令建立店铺：\n"
                                         "kirn --init（空白店铺）\n"
                                         "kirn --init --demo（演示店铺）"));
        return Outcome::Declined;
    }
    // Answering No here does not cancel; it chooses the empty shop.
    const bool demo = m_prompter.confirm(
        QStringLiteral("系统提示"),
        QStringLiteral("是否建立演示店铺？\n"
                       "选择“是”建立带有示例会员、服务和单据的演示店铺，选择“否”建立空白店铺。"),
        PromptButtons::YesNo);

    QString error;
    QString adminPassword;
    // An empty given password lets createShop pick the demo password or a random one; the clock's
    // date is passed as the shop's today.
    if (!createShop(homeFolder, demo, m_clock.today(), QString(), &adminPassword, &error)) {
        m_prompter.error(QStringLiteral("店铺数据建立失败，请检查文件夹 %1 是否可以写入。\n（%2）").arg(folder, error));
        return Outcome::Failed;
    }
    // The demo message lists the demo operators' logins and passwords beside the administrator's;
    // the empty shop's message shows only the administrator password and asks that it be recorded.
    if (demo)
        m_prompter.inform(QStringLiteral("演示店铺已建立在：%1\n登录员：%2，密码 %3；%4，密码 %5；admin，密码 %6")
                              .arg(folder, QString::fromUtf8(demo::ManagerLogin), QString::fromUtf8(demo::ManagerPassword),
                                   QString::fromUtf8(demo::CashierLogin), QString::fromUtf8(demo::CashierPassword),
                                   adminPassword));
    else
        m_prompter.inform(QStringLiteral("空白店铺已建立在：%1\n"
                                         "请以 admin 登录，密码 %2（只显示这一次，请记入安装记录），"
                                         "再设置操作员和基础档案。")
                              .arg(folder, adminPassword));
    return Outcome::Created;
}

} // namespace kirn
