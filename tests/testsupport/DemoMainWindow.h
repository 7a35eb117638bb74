#pragma once

// The main window over the demo shop of 2026-12-12: every window registered, every right
// granted, shown; with simulated cards, the card layer is on over the rig's reader. What else a
// test needs before the window is built (a logged-in operator) it does in `prepare`, which runs
// on the filled environment.

#include "CardTestRig.h"
#include "TestEnvironment.h"
#include "WindowCatalog.h"
#include "commission/CommissionBook.h"
#include "db/DemoData.h"
#include "mainwindow/TFmMain.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/Permissions.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <memory>

namespace kirn::test {

class DemoMainWindow
{
public:
    enum class Cards { None, Simulated };

    explicit DemoMainWindow(Cards cards = Cards::None, const std::function<void(TestEnvironment &)> &prepare = {})
    {
        {
            QSqlDatabase db = env.db();
            ok = demo::insertDemoData(db, QDate(2026, 12, 12), &error, &staff::CommissionBook::recordBill);
        }
        env.context().reloadParameters();
        if (prepare)
            prepare(env);
        if (cards == Cards::Simulated)
            rig = std::make_unique<CardTestRig>(env);
        registerAllWindows(registry);
        main = std::make_unique<TFmMain>(env.context(), registry);
        main->applyPermissions(OperatorPermissions::everything());
        main->show();
    }

    // Gives the main window the size of a small screen and makes it the active window.
    void activateAt(int width, int height)
    {
        main->resize(width, height);
        QApplication::setActiveWindow(main.get());
    }

    QList<QMdiSubWindow *> subWindows() const { return main->mdiArea()->subWindowList(); }
    // The widget of the only child window; nullptr unless exactly one is open.
    QWidget *onlyWindow() const { return subWindows().size() == 1 ? subWindows().first()->widget() : nullptr; }
    void closeAll() { main->mdiArea()->closeAllSubWindows(); }

    TestEnvironment env;
    std::unique_ptr<CardTestRig> rig; // with simulated cards
    bool ok = false; // the demo data went in
    QString error;   // why not
    WindowRegistry registry;
    std::unique_ptr<TFmMain> main;
};

} // namespace kirn::test
