/*
 * Registers the permission-group window under its own class name, built through its (AppContext,
 * parent) constructor.
 */
#include "permissions/CoreWindows.h"

#include "mainwindow/WindowRegistry.h"
#include "permissions/Tfm_powergroup.h"

namespace kirn {

void registerCoreWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfm_powergroup>(QStringLiteral("Tfm_powergroup"));
}

} // namespace kirn
