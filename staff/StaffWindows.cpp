/*
 * Registers the three staff windows with the window registry, each under a key equal to its class
 * name.
 */
#include "StaffWindows.h"

#include "mainwindow/WindowRegistry.h"
#include "windows/Tfmjc_employee.h"
#include "windows/Tfm_commission.h"
#include "windows/Tfmjc_employeelevel.h"

namespace kirn::staff {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmjc_employee>(QStringLiteral("Tfmjc_employee"));
    registry.addWindow<Tfmjc_employeelevel>(QStringLiteral("Tfmjc_employeelevel"));
    registry.addWindow<Tfm_commission>(QStringLiteral("Tfm_commission"));
}

} // namespace kirn::staff
