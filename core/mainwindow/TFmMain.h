#pragma once

#include "app/AppContext.h"
#include "mainwindow/Pictograms.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBox;
class QToolButton;

namespace kirn {

class OperatorPermissions;
class Tfmlogin;
class WindowRegistry;

// The program's frame: menus, toolbar, side bar and status bar around the area that holds every
// business window; it also decides how the program is left.
class TFmMain : public QMainWindow, public WorkspaceHooks
{
    Q_OBJECT

public:
    TFmMain(AppContext &context, const WindowRegistry &registry, QWidget *parent = nullptr);
    ~TFmMain() override;

    // Brings the open window of this class forward, or opens a new one when the class is
    // registered; unknown names do nothing. Returns the window, if any.
    QWidget *openChild(const QString &className);

    // Switches the governed menu entries and toolbar buttons by the operator's rights.
    void applyPermissions(const OperatorPermissions &permissions);

    // How the login window is run when the operator changes: true once an operator logged in.
    // The program shows it modally; tests fill it in.
    using LoginRunner = std::function<bool(Tfmlogin &)>;
    void setLoginRunner(LoginRunner runner) { m_loginRunner = std::move(runner); }
    // "切换操作员": closes every child window (each asks about its unsaved edits; one that stays
    // open stops the change), logs the operator out and shows the login window again; the new
    // operator's rights apply at once. Leaving the login window leaves the program as "退出"
    // does. False when the operator did not change.
    bool switchOperator();

    // Closes every child window but `keep`, each through its own closing, and frees them at
    // once so that none of them still holds the database; false when one refused to close.
    bool closeOtherWindows(QWidget *keep) override;
    // After the database was replaced: the system parameters are loaded from the new one.
    void databaseReplaced() override;

    // Leaves after checking for unpaid bills; false when the operator chose to stay.
    bool guardedExit();
    // Leaves after a plain confirmation, without the bill check and without a log entry.
    bool plainExit();

    QMdiArea *mdiArea() const { return m_mdi; }
    QAction *entry(const QString &name) const { return m_entries.value(name); }
    QString panelText(int panel) const;
    const QPixmap &desktopPicture() const { return m_picture; }
    int theme() const { return m_theme; }
    bool themingOn() const { return m_themingOn; }

signals:
    // The operator confirmed leaving the program.
    void exitConfirmed();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QAction *addEntry(QMenu *menu, const QString &name, const QString &caption, const QString &hint);
    QAction *addOpenEntry(QMenu *menu, const QString &name, const QString &caption,
                          const QString &hint, const QString &className);
    QMenu *addSubmenu(QMenu *parentMenu, const QString &name, const QString &caption, const QString &hint);
    void buildMenus();
    void buildToolBar();
    void buildSideBar();
    void buildStatusBar();
    QMenu *buildPopup(const QString &name, const QList<QPair<QString, QString>> &captionsAndEntries);
    // A side-bar item acts on its menu entry: it triggers it, or shows `popup` when it is set
    // and the entry is enabled.
    struct SideBarItem
    {
        QString text;
        pictograms::Pictogram picture;
        QString entry;
        QMenu *popup = nullptr;
    };
    void addSideBarPage(QToolBox *box, const QString &title, const QList<SideBarItem> &items);
    // Sizes a child window to show its contents, within the free part of the client area.
    void sizeToContents(QMdiSubWindow *sub, bool growOnly);
    // Gives the keyboard focus to a child window, so that its function keys work at once.
    void focusChild(QWidget *window);
    void trigger(const QString &entryName);
    void showPopupIfEnabled(const QString &entryName, QMenu *popup);

    void loadPictureFromConfiguration();
    void setDesktopPicture(const QPixmap &picture);
    void changeDesktopPicture();
    void setTheme(int theme, bool on);
    void applyTheme();
    void startCalculator();
    void startTextEditor();
    void openHelp();
    void showAbout();
    void showMachineAddress();
    void showOperator();
    void resetDocumentCounters();
    void onActivated();
    // False when a child window chose to stay open.
    bool closeAllChildren();

    AppContext &m_context;
    const WindowRegistry &m_registry;
    QMdiArea *m_mdi = nullptr;
    QHash<QString, QAction *> m_entries;
    QHash<QString, QToolButton *> m_toolButtons;
    QList<QLabel *> m_panels;
    QMenu *m_memberMenu = nullptr;
    QMenu *m_turnoverMenu = nullptr;
    QMenu *m_serviceMenu = nullptr;
    QToolBox *m_sideBar = nullptr;
    QActionGroup *m_themeEntries = nullptr;
    LoginRunner m_loginRunner;
    QPixmap m_picture;
    int m_theme = 3;
    bool m_themingOn = true;
    bool m_exiting = false;
    bool m_activating = false;
    bool m_shownOnce = false;
};

} // namespace kirn
