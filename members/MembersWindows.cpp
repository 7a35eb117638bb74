/*
 * Adds the six member windows to the window registry, each keyed by its own class name.
 */
#include "MembersWindows.h"

#include "Tfmjc_garden.h"
#include "Tfm_browbirthday.h"
#include "Tfm_mbgz.h"
#include "Tfm_mbyue.h"
#include "Tfm_updatembdis.h"
#include "Tfmjc_member.h"
#include "mainwindow/WindowRegistry.h"

namespace kirn::members {

// Each key string repeats its template argument exactly, so a name and its class always belong
// together.
void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmjc_garden>(QStringLiteral("Tfmjc_garden"));
    registry.addWindow<Tfmjc_member>(QStringLiteral("Tfmjc_member"));
    registry.addWindow<Tfm_updatembdis>(QStringLiteral("Tfm_updatembdis"));
    registry.addWindow<Tfm_mbyue>(QStringLiteral("Tfm_mbyue"));
    registry.addWindow<Tfm_browbirthday>(QStringLiteral("Tfm_browbirthday"));
    registry.addWindow<Tfm_mbgz>(QStringLiteral("Tfm_mbgz"));
}

} // namespace kirn::members
