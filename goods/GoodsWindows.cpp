/*
 * Registers each goods window type with the window registry under a string equal to its class
 * name, so the registry can create the window from that name.
 */
#include "GoodsWindows.h"

#include "mainwindow/WindowRegistry.h"
#include "windows/StockDocumentWindow.h"
#include "windows/Tfm_goodsstock.h"
#include "windows/Tfmjc_goods.h"
#include "windows/Tfmjc_goodstype.h"

namespace kirn::goods {

void registerWindows(WindowRegistry &registry)
{
    registry.addWindow<Tfmjc_goods>(QStringLiteral("Tfmjc_goods"));
    registry.addWindow<Tfmjc_goodstype>(QStringLiteral("Tfmjc_goodstype"));
    registry.addWindow<Tfm_goodsin>(QStringLiteral("Tfm_goodsin"));
    registry.addWindow<Tfm_goodsuse>(QStringLiteral("Tfm_goodsuse"));
    registry.addWindow<Tfm_goodsstock>(QStringLiteral("Tfm_goodsstock"));
}

} // namespace kirn::goods
