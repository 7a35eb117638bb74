#include "MembersWindows.h"

#include "Tfmjc_garden.h"
#include "Tfmjc_member.h"
#include "mainwindow/WindowRegistry.h"

namespace kirn::members {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmjc_garden>(QStringLiteral("Tfmjc_garden"));
    registry.addWindow<Tfmjc_member>(QStringLiteral("Tfmjc_member"));
}

} // namespace kirn::members
