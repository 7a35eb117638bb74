#include "ReportsWindows.h"

#include "mainwindow/WindowRegistry.h"
#include "windows/MemberConsumptionWindows.h"
#include "windows/SaleAndLogWindows.h"
#include "windows/ServiceAnalysisWindows.h"
#include "windows/Tfm_count.h"
#include "windows/Tfm_empcommission.h"
#include "windows/TurnoverWindows.h"

namespace kirn::reports {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfm_daysail>(QStringLiteral("Tfm_daysail"));
    registry.addWindow<Tfmsailbydate>(QStringLiteral("Tfmsailbydate"));
    registry.addWindow<Tfm_count>(QStringLiteral("Tfm_count"));
    registry.addWindow<Tfmcount_ser>(QStringLiteral("Tfmcount_ser"));
    registry.addWindow<Tfm_analyzeser>(QStringLiteral("Tfm_analyzeser"));
    registry.addWindow<Tfmbr_mbcon>(QStringLiteral("Tfmbr_mbcon"));
    registry.addWindow<Tfm_mbconmx>(QStringLiteral("Tfm_mbconmx"));
    registry.addWindow<Tfmanalyze_member>(QStringLiteral("Tfmanalyze_member"));
    registry.addWindow<Tfmbw_sailcard>(QStringLiteral("Tfmbw_sailcard"));
    registry.addWindow<Tfmbwlog>(QStringLiteral("Tfmbwlog"));
    registry.addWindow<Tfm_empcommission>(QStringLiteral("Tfm_empcommission"));
}

} // namespace kirn::reports
