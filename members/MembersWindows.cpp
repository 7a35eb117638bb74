#include "MembersWindows.h"

#include "Tfmjc_garden.h"
#include "Tfm_updatembdis.h"
#include "Tfmjc_member.h"
#include "mainwindow/WindowRegistry.h"

namespace kirn::members {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmjc_garden>(QStringLiteral("Tfmjc_garden"));
    registry.addWindow<Tfmjc_member>(QStringLiteral("Tfmjc_member"));
    registry.addWindow<Tfm_updatembdis>(QStringLiteral("Tfm_updatembdis"));
}

} // namespace kirn::members
