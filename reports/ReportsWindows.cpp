/*
 * Registers the report windows with the window registry, each under a string key.
 */
#include "ReportsWindows.h"

#include "mainwindow/WindowRegistry.h"
#include "windows/GoodsReportWindows.h"
#include "windows/MemberConsumptionWindows.h"
#include "windows/SaleAndLogWindows.h"
#include "windows/ServiceAnalysisWindows.h"
#include "windows/Tfm_count.h"
#include "windows/Tfm_empcommission.h"
#include "windows/TurnoverWindows.h"

namespace kirn::reports {

// Each report window class is added under a key equal to its own class name; for example Tfm_count
// is registered as "Tfm_count".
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
    registry.addWindow<Tfm_goodsinbrow>(QStringLiteral("Tfm_goodsinbrow"));
    registry.addWindow<Tfm_goodsusebrow>(QStringLiteral("Tfm_goodsusebrow"));
    registry.addWindow<Tfm_goodssalebrow>(QStringLiteral("Tfm_goodssalebrow"));
    registry.addWindow<Tfm_goodsflow>(QStringLiteral("Tfm_goodsflow"));
}

} // namespace kirn::reports
