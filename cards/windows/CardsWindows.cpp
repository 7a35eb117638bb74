#include "windows/CardsWindows.h"

#include "mainwindow/WindowRegistry.h"
#include "windows/Tfmjc_cardtype.h"

namespace kirn::cards {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmjc_cardtype>(QStringLiteral("Tfmjc_cardtype"));
}

} // namespace kirn::cards
