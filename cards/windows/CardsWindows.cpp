/*
 * Registers the six card windows with the window registry, each under a key equal to its class
 * name. The loss report and the unblock are registered as separate windows built on the same
 * CardUseStateWindow base.
 */
#include "windows/CardsWindows.h"

#include "mainwindow/WindowRegistry.h"
#include "windows/CardUseStateWindow.h"
#include "windows/Tfmadd_money1.h"
#include "windows/Tfmhuanka.h"
#include "windows/Tfmjc_cardtype.h"
#include "windows/Tfmsellcard.h"

namespace kirn::cards {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmjc_cardtype>(QStringLiteral("Tfmjc_cardtype"));
    registry.addWindow<Tfmsellcard>(QStringLiteral("Tfmsellcard"));
    registry.addWindow<Tfmadd_money1>(QStringLiteral("Tfmadd_money1"));
    registry.addWindow<Tfmdis_ic>(QStringLiteral("Tfmdis_ic"));
    registry.addWindow<Tfm_undisic>(QStringLiteral("Tfm_undisic"));
    registry.addWindow<Tfmhuanka>(QStringLiteral("Tfmhuanka"));
}

} // namespace kirn::cards
