#include "MembersWindows.h"

#include "Tfmjc_garden.h"
#include "mainwindow/WindowRegistry.h"

namespace kirn::members {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmjc_garden>(QStringLiteral("Tfmjc_garden"));
}

} // namespace kirn::members
