#include "FrontdeskWindows.h"

#include "mainwindow/WindowRegistry.h"
#include "pos/PosWindow.h"

namespace kirn::frontdesk {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmpos_tem>(QStringLiteral("Tfmpos_tem"));
    // Reached only from the front desk, after an operator confirmed the change.
    registry.addWindow<Tfmpos_temedit>(QStringLiteral("Tfmpos_temedit"));
}

} // namespace kirn::frontdesk
