/*
 * Fills one window registry by handing it to each subsystem's registration in turn, starting with
 * the core windows; main calls it once, before Startup runs.
 */
#include "WindowCatalog.h"

#include "AdminWindows.h"
#include "FrontdeskWindows.h"
#include "GoodsWindows.h"
#include "MembersWindows.h"
#include "ReportsWindows.h"
#include "StaffWindows.h"
#include "mainwindow/WindowRegistry.h"
#include "permissions/CoreWindows.h"
#include "windows/CardsWindows.h"

namespace kirn {

void registerAllWindows(WindowRegistry &registry)
{
    registerCoreWindows(registry);
    admin::registerWindows(registry);
    members::registerWindows(registry);
    cards::registerWindows(registry);
    frontdesk::registerWindows(registry);
    reports::registerWindows(registry);
    staff::registerWindows(registry);
    goods::registerWindows(registry);
}

} // namespace kirn
