/*
 * Builds the program's main window: an MDI client area, menus, toolbar, icon side bar and
 * five-panel status bar. Every menu entry is an action stored in m_entries by object name. The
 * toolbar, the side bar and the popup menus reach business windows only through trigger(), so
 * disabling an action in applyPermissions also switches off every other way of reaching it.
 * openChild creates a business window through the registry, or brings forward the one already
 * open. switchOperator and the two exit paths first close the child windows, which may refuse to
 * close. Both exit paths set m_exiting before closing, so closeEvent does not ask a second time.
 */
#include "mainwindow/TFmMain.h"

#include "app/AppContext.h"
#include "config/Configuration.h"
#include "login/Tfmlogin.h"
#include "mainwindow/AboutText.h"
#include "mainwindow/ChildWindowOptions.h"
#include "mainwindow/MachineAddress.h"
#include "mainwindow/Pictograms.h"
#include "mainwindow/Themes.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"
#include "services/SharedServices.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

namespace kirn {
namespace {

using pictograms::Pictogram;

// Fixed widths of the five status-bar panels, in order. Panel 1 shows status tips and panel 2
// shows the logged-in operator.
const int PanelWidths[] = {250, 200, 100, 250, 50};
constexpr int HintPanel = 1;
constexpr int OperatorPanel = 2;

// The tooltip of a side-bar item the operator's rights switch off.
const QString NoRightTip = QStringLiteral("没有此功能的权限");

// The first control of a window that takes the keyboard focus (in tab order), or nullptr.
QWidget *firstFocusableChild(QWidget *window)
{
    // The focus chain is circular, so the walk ends on coming back to the window. Widgets outside
    // the window that lie in the chain are skipped by the ancestor test.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(window)
            && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

} // namespace

// The default login runner shows the dialog modally. switchOperator calls the dialog only through
// this member.
TFmMain::TFmMain(AppContext &context, const WindowRegistry &registry, QWidget *parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_registry(registry)
    , m_loginRunner([](Tfmlogin &login) { return login.exec() == QDialog::Accepted; })
{
    setObjectName(QStringLiteral("TFmMain"));
    // The frame has no minimise or maximise buttons; closing it runs the guarded exit.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    // The MDI area is created first because the side bar, the theme and the picture code all reach
    // it through m_mdi.
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Each window keeps its own size when it comes forward: a maximised report does not blow
    // up the small base-data window opened after it.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_mdi);

    // Menus must come first: the toolbar and the side bar look up m_entries and the popup menus
    // that buildMenus creates.
    buildMenus();
    buildToolBar();
    buildSideBar();
    buildStatusBar();

    // The built-in picture is set first, so a missing or unreadable configured file still leaves a
    // background.
    setDesktopPicture(themes::defaultDesktopPicture());
    loadPictureFromConfiguration();
    // The card reader's port is opened only when the configuration turns it on and a card layer
    // exists.
    if (m_context.configuration().cardLayerOn() && m_context.cardLayer())
        m_context.cardLayer()->openPort();
    setWindowTitle(m_context.configuration().formcaption);
    // Theme 3 is the one behind the "XP界面" entry. Theming starts switched on.
    setTheme(3, true);
    m_sideBar->setCurrentIndex(0);
    // The window registers itself as the workspace only when no other window holds that place. The
    // destructor clears the place only if it still points here.
    if (!m_context.workspace())
        m_context.setWorkspace(this);
}

TFmMain::~TFmMain()
{
    if (m_context.workspace() == this)
        m_context.setWorkspace(nullptr);
}

// The entry's object name is its key in m_entries. Inserting a name twice replaces the earlier
// action, so later lookups and permission changes reach only the last one.
QAction *TFmMain::addEntry(QMenu *menu, const QString &name, const QString &caption, const QString &hint)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setStatusTip(hint);
    m_entries.insert(name, action);
    return action;
}

QAction *TFmMain::addOpenEntry(QMenu *menu, const QString &name, const QString &caption,
                               const QString &hint, const QString &className)
{
    QAction *action = addEntry(menu, name, caption, hint);
    connect(action, &QAction::triggered, this, [this, className] { openChild(className); });
    return action;
}

// A null parent makes a top-level menu-bar menu. The menu's own action is stored under the same
// name, so disabling C1 or G1 greys the whole submenu and the side-bar items that point at it.
QMenu *TFmMain::addSubmenu(QMenu *parentMenu, const QString &name, const QString &caption, const QString &hint)
{
    QMenu *menu = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setStatusTip(hint);
    m_entries.insert(name, menu->menuAction());
    return menu;
}

void TFmMain::buildMenus()
{
    // An empty hint, for entries with no status tip.
    const QString none;

    QMenu *aa = addSubmenu(nullptr, QStringLiteral("AA"), QStringLiteral("系统管理"), QStringLiteral("系统管理"));
    addOpenEntry(aa, QStringLiteral("A1"), QStringLiteral("参数设定"), QStringLiteral("参数设定"), QStringLiteral("Tfm_parameter"));
    addOpenEntry(aa, QStringLiteral("A2"), QStringLiteral("权限组设置"), QStringLiteral("权限组设置"), QStringLiteral("Tfm_powergroup"));
    addOpenEntry(aa, QStringLiteral("A3"), QStringLiteral("操作员设置"), QStringLiteral("操作员设置"), QStringLiteral("Tfmjc_operator"));
    addOpenEntry(aa, QStringLiteral("A4"), QStringLiteral("数据维护"), QStringLiteral("数据备份"), QStringLiteral("Tfmxt_data"));
    // The Ctrl+L shortcut works only while this main window is active.
    QAction *switchEntry = addEntry(aa, QStringLiteral("N16"), QStringLiteral("切换操作员"), QStringLiteral("切换操作员"));
    switchEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    switchEntry->setShortcutContext(Qt::WindowShortcut);
    connect(switchEntry, &QAction::triggered, this, [this] { switchOperator(); });
    aa->addSeparator();
    connect(addEntry(aa, QStringLiteral("N19"), QStringLiteral("计算器"), QStringLiteral("计算器")),
            &QAction::triggered, this, &TFmMain::startCalculator);
    connect(addEntry(aa, QStringLiteral("N20"), QStringLiteral("记事本"), QStringLiteral("记事本")),
            &QAction::triggered, this, &TFmMain::startTextEditor);

    QMenu *bb = addSubmenu(nullptr, QStringLiteral("BB"), QStringLiteral("基础档案"), QStringLiteral("基础档案"));
    addOpenEntry(bb, QStringLiteral("B20"), QStringLiteral("支付类型"), QStringLiteral("支付类型"), QStringLiteral("TFm_paytype"));
    addOpenEntry(bb, QStringLiteral("B4"), QStringLiteral("会员等级"), QStringLiteral("会员等级"), QStringLiteral("Tfmjc_garden"));
    QMenu *b6 = addSubmenu(bb, QStringLiteral("B6"), QStringLiteral("服务设置"), QStringLiteral("服务设置"));
    addOpenEntry(b6, QStringLiteral("B61"), QStringLiteral("服务类别"), none, QStringLiteral("Tfmsertype"));
    addOpenEntry(b6, QStringLiteral("B62"), QStringLiteral("服务定义"), none, QStringLiteral("Tfmjc_server"));
    addOpenEntry(bb, QStringLiteral("B1"), QStringLiteral("卡类型"), QStringLiteral("卡类型"), QStringLiteral("Tfmjc_cardtype"));
    addOpenEntry(bb, QStringLiteral("B7"), QStringLiteral("产品档案"), QStringLiteral("产品档案"), QStringLiteral("Tfmjc_goods"));
    addOpenEntry(bb, QStringLiteral("B8"), QStringLiteral("产品类别"), QStringLiteral("产品类别"), QStringLiteral("Tfmjc_goodstype"));
    bb->addSeparator();
    connect(addEntry(bb, QStringLiteral("B30"), QStringLiteral("初始单据编号"), none),
            &QAction::triggered, this, &TFmMain::resetDocumentCounters);

    QMenu *cc = addSubmenu(nullptr, QStringLiteral("CC"), QStringLiteral("业务处理"), QStringLiteral("业务处理"));
    QMenu *c1 = addSubmenu(cc, QStringLiteral("C1"), QStringLiteral("会员管理"), QStringLiteral("会员管理"));
    addOpenEntry(c1, QStringLiteral("C11"), QStringLiteral("会员资料修改"), QStringLiteral("会员申请"), QStringLiteral("Tfmjc_member"));
    addOpenEntry(c1, QStringLiteral("C12"), QStringLiteral("总消费查询"), QStringLiteral("总消费查询"), QStringLiteral("Tfmbr_mbcon"));
    addOpenEntry(c1, QStringLiteral("C13"), QStringLiteral("消费明细查询"), none, QStringLiteral("Tfm_mbconmx"));
    addOpenEntry(c1, QStringLiteral("C17"), QStringLiteral("会员生日查询"), none, QStringLiteral("Tfm_browbirthday"));
    addOpenEntry(c1, QStringLiteral("C18"), QStringLiteral("会员卡信息查询"), none, QStringLiteral("Tfm_mbyue"));
    addOpenEntry(c1, QStringLiteral("C19"), QStringLiteral("会员升级"), none, QStringLiteral("Tfm_updatembdis"));
    addOpenEntry(c1, QStringLiteral("C110"), QStringLiteral("新会员跟踪"), none, QStringLiteral("Tfm_mbgz"));
    addOpenEntry(cc, QStringLiteral("C2"), QStringLiteral("前台收银"), QStringLiteral("前台收银"), QStringLiteral("Tfmpos_tem"));
    // Expense entry: governed by the rights but never shown and without a function.
    addEntry(cc, QStringLiteral("C3"), QStringLiteral("费用支出"), none)->setVisible(false);

    QMenu *dd = addSubmenu(nullptr, QStringLiteral("DD"), QStringLiteral("  卡处理"), none);
    addOpenEntry(dd, QStringLiteral("D1"), QStringLiteral("售会员卡"), QStringLiteral("初始化卡"), QStringLiteral("Tfmsellcard"));
    addOpenEntry(dd, QStringLiteral("D2"), QStringLiteral("挂失处理"), QStringLiteral("挂失处理"), QStringLiteral("Tfmdis_ic"));
    addOpenEntry(dd, QStringLiteral("D4"), QStringLiteral("解挂处理"), QStringLiteral("解挂处理"), QStringLiteral("Tfm_undisic"));
    addOpenEntry(dd, QStringLiteral("D3"), QStringLiteral("充值处理"), QStringLiteral("冲值处理"), QStringLiteral("Tfmadd_money1"));
    addOpenEntry(dd, QStringLiteral("D5"), QStringLiteral("旧卡换新卡"), none, QStringLiteral("Tfmhuanka"));

    QMenu *ee = addSubmenu(nullptr, QStringLiteral("EE"), QStringLiteral("产品进销存"), QStringLiteral("产品进销存"));
    addOpenEntry(ee, QStringLiteral("E1"), QStringLiteral("产品进货"), QStringLiteral("产品进货"), QStringLiteral("Tfm_goodsin"));
    addOpenEntry(ee, QStringLiteral("E2"), QStringLiteral("产品领用"), QStringLiteral("产品领用"), QStringLiteral("Tfm_goodsuse"));
    addOpenEntry(ee, QStringLiteral("E3"), QStringLiteral("产品库存"), QStringLiteral("产品库存"), QStringLiteral("Tfm_goodsstock"));
    ee->addSeparator();
    addOpenEntry(ee, QStringLiteral("E4"), QStringLiteral("产品进货明细"), none, QStringLiteral("Tfm_goodsinbrow"));
    addOpenEntry(ee, QStringLiteral("E5"), QStringLiteral("产品领用明细"), none, QStringLiteral("Tfm_goodsusebrow"));
    addOpenEntry(ee, QStringLiteral("E6"), QStringLiteral("产品零售明细"), none, QStringLiteral("Tfm_goodssalebrow"));
    addOpenEntry(ee, QStringLiteral("E7"), QStringLiteral("产品进销存流"), none, QStringLiteral("Tfm_goodsflow"));

    QMenu *ff = addSubmenu(nullptr, QStringLiteral("FF"), QStringLiteral("员工管理"), QStringLiteral("员工管理"));
    addOpenEntry(ff, QStringLiteral("F1"), QStringLiteral("员工档案"), QStringLiteral("员工档案"), QStringLiteral("Tfmjc_employee"));
    addOpenEntry(ff, QStringLiteral("F2"), QStringLiteral("员工职级"), QStringLiteral("员工职级"), QStringLiteral("Tfmjc_employeelevel"));
    addOpenEntry(ff, QStringLiteral("F3"), QStringLiteral("提成方案"), QStringLiteral("提成方案"), QStringLiteral("Tfm_commission"));

    QMenu *gg = addSubmenu(nullptr, QStringLiteral("GG"), QStringLiteral("报表查询"), QStringLiteral("汇总分析"));
    QMenu *g1 = addSubmenu(gg, QStringLiteral("G1"), QStringLiteral("营业额表"), QStringLiteral("营业额汇总统计"));
    // Hidden but left enabled, so only the turnover popup reaches it, through trigger().
    addOpenEntry(g1, QStringLiteral("G10"), QStringLiteral("收支表"), none, QStringLiteral("Tfm_count"))->setVisible(false);
    addOpenEntry(g1, QStringLiteral("G11"), QStringLiteral("所有营业表"), none, QStringLiteral("Tfmsailbydate"));
    addOpenEntry(g1, QStringLiteral("G12"), QStringLiteral("实际营业额表"), none, QStringLiteral("Tfm_daysail"));
    QMenu *g2 = addSubmenu(gg, QStringLiteral("G2"), QStringLiteral("服务分析"), QStringLiteral("服务分析"));
    addOpenEntry(g2, QStringLiteral("G13"), QStringLiteral("服务收入统计"), QStringLiteral("服务收入统计"), QStringLiteral("Tfm_analyzeser"));
    addOpenEntry(g2, QStringLiteral("G14"), QStringLiteral("服务分类汇总分析"), QStringLiteral("服务汇总分析"), QStringLiteral("Tfmcount_ser"));
    addOpenEntry(gg, QStringLiteral("G4"), QStringLiteral("会员消费分析"), QStringLiteral("会员消费分析"), QStringLiteral("Tfmanalyze_member"));
    addOpenEntry(gg, QStringLiteral("G15"), QStringLiteral("卡销售查询"), none, QStringLiteral("Tfmbw_sailcard"));
    addOpenEntry(gg, QStringLiteral("G16"), QStringLiteral("日志查询"), none, QStringLiteral("Tfmbwlog"));
    addOpenEntry(gg, QStringLiteral("G17"), QStringLiteral("员工业绩提成"), QStringLiteral("员工业绩提成"), QStringLiteral("Tfm_empcommission"));

    QMenu *n4 = addSubmenu(nullptr, QStringLiteral("N4"), QStringLiteral("豪华界面定义"), QStringLiteral("豪华界面定义"));
    // The entries are ticked by applyTheme: "系统界面" while theming is off, the current theme
    // while it is on.
    QAction *systemLook = addEntry(n4, QStringLiteral("N24"), QStringLiteral("系统界面"), none);
    systemLook->setCheckable(true);
    // Clicking "系统界面" flips the switch and keeps the current theme: with theming on it turns
    // theming off, and with theming off it turns the current theme back on.
    connect(systemLook, &QAction::triggered, this, [this] { setTheme(m_theme, !m_themingOn); });
    m_themeEntries = new QActionGroup(this);
    // ExclusiveOptional lets no theme entry be checked at all, which is the state while theming is
    // off.
    m_themeEntries->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<const char *, const char *> themeEntries[] = {
        {"N22", "XP界面"}, {"N8", "立体界面"}, {"N3", "超想界面"}, {"N23", "梦幻界面"}, {"N5", "播放器界面"}};
    // The entries are listed in menu order. The theme each one sets comes from this parallel
    // array, so entry i applies themeNumbers[i].
    const int themeNumbers[] = {3, 1, 2, 4, 0};
    for (int i = 0; i < 5; ++i) {
        QAction *entry = addEntry(n4, QLatin1String(themeEntries[i].first), QString::fromUtf8(themeEntries[i].second), none);
        entry->setCheckable(true);
        entry->setData(themeNumbers[i]);
        m_themeEntries->addAction(entry);
        const int theme = themeNumbers[i];
        // "播放器界面" leaves the on/off switch as it is.
        connect(entry, &QAction::triggered, this, [this, theme] { setTheme(theme, theme == 0 ? m_themingOn : true); });
    }
    n4->addSeparator();
    connect(addEntry(n4, QStringLiteral("N210"), QStringLiteral("更换桌面图片"), none), &QAction::triggered,
            this, &TFmMain::changeDesktopPicture);

    QMenu *n13 = addSubmenu(nullptr, QStringLiteral("N13"), QStringLiteral("关于系统"), QStringLiteral("关于系统"));
    connect(addEntry(n13, QStringLiteral("N14"), QStringLiteral("系统帮助"), QStringLiteral("系统帮助")),
            &QAction::triggered, this, &TFmMain::openHelp);
    connect(addEntry(n13, QStringLiteral("IP1"), QStringLiteral("本机IP地址"), none), &QAction::triggered,
            this, &TFmMain::showMachineAddress);
    connect(addEntry(n13, QStringLiteral("About1"), QStringLiteral("关于本系统"), QStringLiteral("系统信息")),
            &QAction::triggered, this, &TFmMain::showAbout);
    n13->addSeparator();
    connect(addEntry(n13, QStringLiteral("N15"), QStringLiteral("退出系统"), QStringLiteral("退出系统")),
            &QAction::triggered, this, &TFmMain::plainExit);

    m_memberMenu = buildPopup(QStringLiteral("Popmenu"),
                              {{QStringLiteral("会员资料修改"), QStringLiteral("C11")},
                               {QStringLiteral("总消费查询"), QStringLiteral("C12")},
                               {QStringLiteral("消费明细查询"), QStringLiteral("C13")},
                               {QStringLiteral("会员生日查询"), QStringLiteral("C17")},
                               {QStringLiteral("会员卡信息查询"), QStringLiteral("C18")},
                               {QStringLiteral("会员升级"), QStringLiteral("C19")},
                               {QStringLiteral("新会员跟踪"), QStringLiteral("C110")}});
    m_turnoverMenu = buildPopup(QStringLiteral("POPSZ"),
                                {{QStringLiteral("收支总表"), QStringLiteral("G10")},
                                 {QStringLiteral("营业额会总表"), QStringLiteral("G11")},
                                 {QStringLiteral("营业额明细表"), QStringLiteral("G12")}});
    m_serviceMenu = buildPopup(QStringLiteral("popser"),
                               {{QStringLiteral("服务收入分析"), QStringLiteral("G13")},
                                {QStringLiteral("服务分类汇总分析"), QStringLiteral("G14")}});
}

// Each popup item fires its menu entry through trigger(), so it obeys that entry's enabled state.
// The item's object name is the popup's name plus the entry name, for example "POPSZ_G10".
QMenu *TFmMain::buildPopup(const QString &name, const QList<QPair<QString, QString>> &captionsAndEntries)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    for (const auto &[caption, entryName] : captionsAndEntries) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name + QLatin1Char('_') + entryName);
        connect(action, &QAction::triggered, this, [this, entryName] { trigger(entryName); });
    }
    return menu;
}

void TFmMain::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    // Buttons are stored in m_toolButtons by name, so that applyPermissions can disable the
    // buttons listed in the governed elements.
    auto addButton = [&](const QString &name, const QString &caption, const QString &hint, Pictogram picture) {
        auto *button = new QToolButton(bar);
        button->setObjectName(name);
        button->setText(caption);
        button->setStatusTip(hint);
        button->setToolTip(hint);
        button->setIcon(pictograms::icon(picture));
        button->setIconSize(bar->iconSize());
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->addWidget(button);
        m_toolButtons.insert(name, button);
        return button;
    };
    connect(addButton(QStringLiteral("ToolButton3"), QStringLiteral("计算器"), QStringLiteral("计算器"), Pictogram::Calculator),
            &QToolButton::clicked, this, &TFmMain::startCalculator);
    connect(addButton(QStringLiteral("ToolButton5"), QStringLiteral("记事本"), QStringLiteral("记事本"), Pictogram::TextEditor),
            &QToolButton::clicked, this, &TFmMain::startTextEditor);
    connect(addButton(QStringLiteral("ToolButton4"), QStringLiteral("帮助"), QStringLiteral("系统帮助文件"), Pictogram::Help),
            &QToolButton::clicked, this, &TFmMain::openHelp);
    bar->addSeparator();
    QToolButton *members = addButton(QStringLiteral("tlb_C1"), QStringLiteral("会员管理"),
                                     QStringLiteral("会员管理"), Pictogram::Members);
    members->setMenu(m_memberMenu);
    // MenuButtonPopup splits the button: the main part emits clicked, and only the arrow opens
    // m_memberMenu.
    members->setPopupMode(QToolButton::MenuButtonPopup);
    // The button opens the member window; its arrow offers the other member windows.
    connect(members, &QToolButton::clicked, this, [this] { trigger(QStringLiteral("C11")); });
    connect(addButton(QStringLiteral("tlb_C2"), QStringLiteral("前台收银"), QStringLiteral("前台收银"), Pictogram::Cashier),
            &QToolButton::clicked, this, [this] { trigger(QStringLiteral("C2")); });
    bar->addSeparator();
    connect(addButton(QStringLiteral("ToolButton2"), QStringLiteral("退出"), QStringLiteral("退出系统"), Pictogram::Exit),
            &QToolButton::clicked, this, [this] { guardedExit(); });
}

// One side-bar page: an icon list in which each item is tied to a menu entry by name, and
// optionally to a popup menu.
void TFmMain::addSideBarPage(QToolBox *box, const QString &title, const QList<SideBarItem> &items)
{
    auto *list = new QListWidget(box);
    list->setObjectName(QStringLiteral("Outbar1_") + title.trimmed());
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(48, 48));
    list->setGridSize(QSize(116, 84));
    list->setWordWrap(true);
    // A lookup from each list item to its entry. The click handler below holds its own copy of
    // this table.
    QHash<QListWidgetItem *, SideBarItem> actions;
    for (const SideBarItem &entry : items) {
        auto *item = new QListWidgetItem(pictograms::icon(entry.picture), entry.text, list);
        item->setTextAlignment(Qt::AlignHCenter);
        actions.insert(item, entry);
        // The item looks and acts like its menu entry: greyed and inert while the entry is off.
        if (QAction *action = m_entries.value(entry.entry)) {
            auto follow = [item, action] {
                const bool allowed = action->isEnabled();
                item->setFlags(allowed ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
                item->setToolTip(allowed ? QString() : NoRightTip);
            };
            follow();
            // The list is the connection's context, so the connection ends when the page's list is
            // destroyed. The action's changed signal also fires on setEnabled, which keeps the
            // item in step with permission changes.
            connect(action, &QAction::changed, list, follow);
        }
    }
    connect(list, &QListWidget::itemClicked, this, [this, actions](QListWidgetItem *item) {
        const auto found = actions.constFind(item);
        // Disabled items are ignored here as well, because itemClicked can still arrive for them.
        if (found == actions.constEnd() || !(item->flags() & Qt::ItemIsEnabled))
            return;
        if (found->popup)
            showPopupIfEnabled(found->entry, found->popup);
        else
            trigger(found->entry);
    });
    box->addItem(list, title);
}

void TFmMain::buildSideBar()
{
    auto *dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("Outbar1Dock"));
    // With no dock features and an empty title widget, the side bar can be neither moved, floated
    // nor closed.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    m_sideBar = new QToolBox(dock);
    m_sideBar->setObjectName(QStringLiteral("Outbar1"));
    // A fixed width of 124 leaves room for the 116-wide icon grid.
    m_sideBar->setFixedWidth(124);
    addSideBarPage(m_sideBar, QStringLiteral("业务处理"),
                   {{QStringLiteral("前台收银"), Pictogram::Cashier, QStringLiteral("C2")},
                    {QStringLiteral("会员管理"), Pictogram::Members, QStringLiteral("C1"), m_memberMenu}});
    addSideBarPage(m_sideBar, QStringLiteral("会员卡处理"),
                   {{QStringLiteral("售会员卡"), Pictogram::SellCard, QStringLiteral("D1")},
                    {QStringLiteral("卡充值"), Pictogram::TopUp, QStringLiteral("D3")},
                    {QStringLiteral("卡挂失"), Pictogram::ReportLoss, QStringLiteral("D2")},
                    {QStringLiteral("卡解挂"), Pictogram::Unblock, QStringLiteral("D4")},
                    {QStringLiteral("旧卡换新卡"), Pictogram::ReplaceCard, QStringLiteral("D5")}});
    addSideBarPage(m_sideBar, QStringLiteral("报表查询"),
                   {{QStringLiteral("营业额表"), Pictogram::Turnover, QStringLiteral("G1"), m_turnoverMenu},
                    {QStringLiteral("服务分析表"), Pictogram::ServiceAnalysis, QStringLiteral("G2"), m_serviceMenu},
                    {QStringLiteral("会员消费分析表"), Pictogram::MemberAnalysis, QStringLiteral("G4")},
                    {QStringLiteral("会员卡销售表"), Pictogram::CardSales, QStringLiteral("G15")},
                    {QStringLiteral("日志表"), Pictogram::Log, QStringLiteral("G16")},
                    {QStringLiteral("员工业绩提成"), Pictogram::StaffPerformance, QStringLiteral("G17")}});
    addSideBarPage(m_sideBar, QStringLiteral("员工管理"),
                   {{QStringLiteral("员工档案"), Pictogram::Staff, QStringLiteral("F1")},
                    {QStringLiteral("员工职级"), Pictogram::StaffLevels, QStringLiteral("F2")},
                    {QStringLiteral("提成方案"), Pictogram::CommissionRules, QStringLiteral("F3")}});
    addSideBarPage(m_sideBar, QStringLiteral("基础档案"),
                   {{QStringLiteral("支付类型"), Pictogram::PaymentTypes, QStringLiteral("B20")},
                    {QStringLiteral("会员等级"), Pictogram::MemberLevels, QStringLiteral("B4")},
                    {QStringLiteral("服务大类"), Pictogram::ServiceTypes, QStringLiteral("B61")},
                    {QStringLiteral("服务设置"), Pictogram::Services, QStringLiteral("B62")},
                    {QStringLiteral("卡类型"), Pictogram::CardTypes, QStringLiteral("B1")},
                    {QStringLiteral("初始单据"), Pictogram::DocumentNumbers, QStringLiteral("B30")}});
    addSideBarPage(m_sideBar, QStringLiteral("系统管理"),
                   {{QStringLiteral("参数设定"), Pictogram::Parameters, QStringLiteral("A1")},
                    {QStringLiteral("数据维护"), Pictogram::DataMaintenance, QStringLiteral("A4")},
                    {QStringLiteral(" 权限组定义"), Pictogram::PermissionGroups, QStringLiteral("A2")},
                    {QStringLiteral("操作员定义"), Pictogram::Operators, QStringLiteral("A3")}});
    dock->setWidget(m_sideBar);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
}

void TFmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("Stbar"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("Stbar_panel%1").arg(i));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFixedWidth(PanelWidths[i]);
        bar->addWidget(panel);
        m_panels << panel;
    }
}

// An index outside the panels returns an empty string instead of failing.
QString TFmMain::panelText(int panel) const
{
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TFmMain::trigger(const QString &entryName)
{
    // A disabled entry does nothing, whichever way it is reached. Qt reports every hidden action
    // as disabled, but the hidden G10 is enabled and reached only this way: for hidden entries
    // trigger() decides, which refuses an action that was disabled explicitly.
    if (QAction *action = m_entries.value(entryName); action && (action->isEnabled() || !action->isVisible()))
        action->trigger();
}

// The popup appears at the mouse position, and only when its governing entry, such as C1 or G1, is
// enabled.
void TFmMain::showPopupIfEnabled(const QString &entryName, QMenu *popup)
{
    if (QAction *action = m_entries.value(entryName); action && action->isEnabled())
        popup->popup(QCursor::pos());
}

// Windows are matched by object name against className, so each class is open at most once. Asking
// again restores, shows and activates the existing window. Returns nullptr when the registry
// cannot create the class.
QWidget *TFmMain::openChild(const QString &className)
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == className) {
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
            m_mdi->setActiveSubWindow(sub);
            focusChild(sub->widget());
            return sub->widget();
        }
    }
    // The window is created without a parent. addSubWindow then wraps it in a subwindow inside the
    // MDI area.
    QWidget *window = m_registry.create(className, m_context, nullptr);
    if (!window)
        return nullptr;
    QMdiSubWindow *sub = m_mdi->addSubWindow(window);
    // Closing the subwindow deletes it together with the business window, so a later request
    // creates a fresh one.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    // The window is placed at the origin, so the room measured in sizeToContents starts at the
    // full client area.
    sub->move(0, 0);
    window->show();
    if (opensMaximised(window)) {
        // Reports take the whole client area, so their grids and charts have room.
        sub->showMaximized();
        m_mdi->setActiveSubWindow(sub);
        focusChild(window);
        return window;
    }
    sizeToContents(sub, false);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    focusChild(window);
    // Grids fit their columns to the rows they loaded once the event loop runs again; the
    // window then grows to show them.
    QTimer::singleShot(0, sub, [this, sub] {
        if (!sub->isMaximized())
            sizeToContents(sub, true);
    });
    return window;
}

// Fits a subwindow to its size hint within the room left between its position and the viewport's
// bottom-right corner, but never below its minimum size hint. With growOnly it never shrinks. For
// example: viewport 1000×700 at position (0, 0), hint 1200×400, current size 800×300, minimum
// 300×200. The first pass gives 1000×400. A later growOnly pass with hint 900×500 expands to
// 1000×500, which still fits.
void TFmMain::sizeToContents(QMdiSubWindow *sub, bool growOnly)
{
    // A maximised window fills the area already; resizing it would leave it maximised in name
    // only, narrower than the area.
    if (sub->isMaximized())
        return;
    const QSize room = m_mdi->viewport()->size() - QSize(sub->x(), sub->y());
    QSize wanted = sub->sizeHint();
    if (growOnly)
        wanted = wanted.expandedTo(sub->size());
    wanted = wanted.boundedTo(room).expandedTo(sub->minimumSizeHint());
    if (wanted != sub->size())
        sub->resize(wanted);
}

// The widget that last had focus inside the window is preferred. Next comes the first
// tab-focusable control, and then the window itself.
void TFmMain::focusChild(QWidget *window)
{
    // F-keys of a child window work only while the focus is inside it.
    if (QWidget *focus = window->focusWidget(); focus && focus->isEnabled() && focus->isVisible()) {
        focus->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (QWidget *first = firstFocusableChild(window))
        first->setFocus(Qt::ActiveWindowFocusReason);
    else
        window->setFocus(Qt::ActiveWindowFocusReason);
}

// Each governed element is one right: it sets its menu action, and its toolbar button if it has
// one. A name with no registered action or button is skipped.
void TFmMain::applyPermissions(const OperatorPermissions &permissions)
{
    for (const GovernedElement &element : governedElements()) {
        const bool enabled = permissions.allows(element.area, element.position);
        if (QAction *action = m_entries.value(QLatin1String(element.objectName)))
            action->setEnabled(enabled);
        if (element.toolButton)
            if (QToolButton *button = m_toolButtons.value(QLatin1String(element.toolButton)))
                button->setEnabled(enabled);
    }
}

void TFmMain::loadPictureFromConfiguration()
{
    const QString path = m_context.configuration().pigfile;
    // An empty path, or one that is not a regular file, leaves the current picture. A file that
    // fails to load does the same.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QPixmap picture;
    if (picture.load(path))
        setDesktopPicture(picture);
}

void TFmMain::setDesktopPicture(const QPixmap &picture)
{
    m_picture = picture;
    // A texture brush tiles the picture unscaled from the area's top-left corner.
    m_mdi->setBackground(QBrush(m_picture));
}

void TFmMain::changeDesktopPicture()
{
    // The operator is warned about the required format before the file dialog opens. Cancelling
    // the dialog changes nothing.
    m_context.prompter().warn(QStringLiteral("你要更换的图片必须为【BMP格式图片】\r\n否则系统将不能正确显示"));
    const auto chosen = m_context.desktop().chooseOpenFile(this, QStringLiteral("更换桌面图片"),
                                                           QStringLiteral("Bitmaps (*.bmp)"));
    if (!chosen)
        return;
    QPixmap picture;
    if (!picture.load(*chosen)) {
        m_context.prompter().warn(QStringLiteral("图片文件无法打开，桌面图片没有更换"));
        return;
    }
    // The path is written to the ini file only when that file already exists. A failed write is
    // reported, but the in-memory configuration and the screen are updated anyway.
    if (QFileInfo::exists(config::iniPath(m_context.homeFolder()))
        && !config::writePictureFile(m_context.homeFolder(), *chosen)) {
        m_context.prompter().warn(QStringLiteral("桌面图片路径没有写入配置文件"));
    }
    m_context.configuration().pigfile = *chosen;
    setDesktopPicture(picture);
    m_mdi->viewport()->update();
}

void TFmMain::setTheme(int theme, bool on)
{
    // Out-of-range theme numbers are clamped to the first or last theme.
    m_theme = qBound(0, theme, themes::Count - 1);
    m_themingOn = on;
    applyTheme();
}

void TFmMain::applyTheme()
{
    // An empty style sheet returns to the platform's own look.
    setStyleSheet(m_themingOn ? themes::styleSheet(m_theme) : QString());
    // Ticks "系统界面" exactly when theming is off. A theme entry is ticked only when theming is on
    // and its stored number matches m_theme.
    m_entries.value(QStringLiteral("N24"))->setChecked(!m_themingOn);
    for (QAction *entry : m_themeEntries->actions())
        entry->setChecked(m_themingOn && entry->data().toInt() == m_theme);
}

void TFmMain::startCalculator()
{
    if (!m_context.desktop().startCalculator())
        m_context.prompter().warn(m_context.desktop().lastFailure());
}

void TFmMain::startTextEditor()
{
    if (!m_context.desktop().startTextEditor())
        m_context.prompter().warn(m_context.desktop().lastFailure());
}

void TFmMain::openHelp()
{
    // The help file is looked for in the program's home folder. Missing and unopenable files get
    // different warnings.
    const QString path = m_context.homeFile(QStringLiteral("help.htm"));
    if (!QFileInfo(path).isFile()) {
        m_context.prompter().warn(QStringLiteral("系统帮助文件没有找到"));
        return;
    }
    if (!m_context.desktop().openFile(path))
        m_context.prompter().warn(QStringLiteral("无法打开系统帮助文件。\n") + m_context.desktop().lastFailure());
}

void TFmMain::showAbout()
{
    m_context.prompter().ask(PromptKind::Information, QStringLiteral("关于本系统"), aboutText(m_context),
                             PromptButtons::Ok);
}

void TFmMain::showMachineAddress()
{
    // The address of the machine's own interfaces: the host-name lookup answers 127.0.1.1 on
    // most installations. A failure is reported and the program keeps running, so open bills
    // are not lost.
    const auto interfaces = systemInterfaces();
    if (!interfaces) {
        m_context.prompter().inform(QStringLiteral("没有成功返回IP地址"));
        return;
    }
    const QString address = chooseMachineAddress(*interfaces);
    if (address.isEmpty()) {
        m_context.prompter().inform(QStringLiteral("IP地址为空！"));
        return;
    }
    m_context.prompter().inform(QStringLiteral("IP地址为：") + address);
}

void TFmMain::resetDocumentCounters()
{
    // Covers all three outcomes: counters are refused once bills exist, the reset succeeds, or the
    // database operation fails.
    switch (services::resetDocCounters(m_context.database())) {
    case services::CounterReset::BillsExist:
        m_context.prompter().inform(QStringLiteral("已有交易记录，单据将不能被初始化"));
        break;
    case services::CounterReset::Done:
        m_context.prompter().inform(QStringLiteral("单据编号维护成功！"));
        break;
    case services::CounterReset::Failed:
        m_context.prompter().error(QStringLiteral("单据编号维护失败！"));
        break;
    }
}

// Reloads the card layer's keys and refreshes the operator panel each time the window becomes
// active.
void TFmMain::onActivated()
{
    // Guards against running again from inside itself, for example if loading keys changes which
    // window is active.
    if (m_activating)
        return;
    m_activating = true;
    if (m_context.cardLayer())
        m_context.cardLayer()->loadKeys();
    showOperator();
    m_activating = false;
}

void TFmMain::showOperator()
{
    m_panels[OperatorPanel]->setText(QStringLiteral("登录员:") + m_context.loggedInOperator().loginName);
}

bool TFmMain::switchOperator()
{
    // If any child window refuses to close, the operator is not switched and nothing is logged.
    if (!closeAllChildren())
        return false;
    QString error;
    // A failed log write is reported but does not stop the switch.
    if (!m_context.writeLog(QStringLiteral("退出"), QStringLiteral("切换操作员"), &error))
        m_context.prompter().error(error);
    // The loop ends either on a successful login or on a confirmed exit. When the operator
    // declines to exit, a new login dialog is built.
    for (;;) {
        Tfmlogin login(m_context, this);
        login.loadOperatorNames();
        if (m_loginRunner(login))
            break;
        // Nobody logged in: the program is left as through "退出", unless the operator stays
        // for unpaid bills; then the login window comes back.
        if (guardedExit())
            return false;
    }
    // The logged-in operator's rights are read fresh from the database after every switch.
    const auto permissions =
        OperatorPermissions::lookup(m_context.database(), m_context.loggedInOperator().loginName, &error);
    if (permissions) {
        applyPermissions(*permissions);
    } else {
        // Rights that cannot be read grant nothing; the operator can log in again.
        applyPermissions(OperatorPermissions::nothing());
        m_context.prompter().error(QStringLiteral("读取操作员权限出错\n") + error);
    }
    showOperator();
    return true;
}

// Closes every subwindow except the one holding `keep`, deleting each as soon as it agrees to
// close. At the first refusal it returns false, and the windows already closed stay closed.
bool TFmMain::closeOtherWindows(QWidget *keep)
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->widget() == keep)
            continue;
        if (!sub->close())
            return false;
        delete sub;
    }
    return true;
}

void TFmMain::databaseReplaced()
{
    m_context.reloadParameters();
}

bool TFmMain::closeAllChildren()
{
    // Each child window may keep itself open (unsaved edits the operator wants to keep).
    m_mdi->closeAllSubWindows();
    // A window still visible after closeAllSubWindows refused to close, so the caller must stop.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->isVisible())
            return false;
    return true;
}

// Asks for confirmation only when unpaid bills exist, and logs that case with a different memo.
// Returns false whenever the operator or a child window stops the exit.
bool TFmMain::guardedExit()
{
    QString memo = QStringLiteral("正常退出系统");
    if (services::hasUnpaidBills(m_context.database())) {
        if (!m_context.prompter().confirm(QStringLiteral("程序退出提示"),
                                          QStringLiteral("尚有未结业务，您一定要退出吗？")))
            return false;
        memo = QStringLiteral("非正常退出系统,关闭系统时有未结业务");
    }
    if (!closeAllChildren())
        return false;
    QString error;
    if (!m_context.writeLog(QStringLiteral("退出"), memo, &error))
        m_context.prompter().error(error);
    // Set before close(), so closeEvent accepts at once instead of running this guard again.
    m_exiting = true;
    close();
    // exitConfirmed is emitted only after the window has been asked to close.
    emit exitConfirmed();
    return true;
}

// Unlike guardedExit, this path does not check for unpaid bills and writes no log entry.
bool TFmMain::plainExit()
{
    if (!m_context.prompter().confirm(QStringLiteral("系统提示"), QStringLiteral("确定退出系统吗？")))
        return false;
    // Child windows still close properly so that nothing they hold is lost.
    if (!closeAllChildren())
        return false;
    m_exiting = true;
    close();
    emit exitConfirmed();
    return true;
}

bool TFmMain::event(QEvent *event)
{
    // Status tips go to the hint panel instead of the status bar's own message. Empty tips, which
    // Qt sends when the mouse leaves an entry, are swallowed, so the last hint stays visible.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        if (!tip.isEmpty())
            m_panels[HintPanel]->setText(tip);
        return true;
    }
    return QMainWindow::event(event);
}

void TFmMain::closeEvent(QCloseEvent *event)
{
    // The frame's close button takes the guarded path. Closes started by the exit methods pass
    // straight through because m_exiting is set.
    if (m_exiting || guardedExit()) {
        event->accept();
        return;
    }
    event->ignore();
}

void TFmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first showing counts as the first activation even where no window manager activates
    // the window.
    if (!m_shownOnce) {
        m_shownOnce = true;
        onActivated();
    }
}

void TFmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Each later activation reloads the keys and refreshes the operator panel, for example after
    // another application had the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        onActivated();
}

} // namespace kirn
