/*
 * Builds the kinds of line in page order: services first, then goods, each carrying staff columns
 * after its own.
 */
#include "pos/lines/LineKinds.h"

#include "pos/lines/GoodsLines.h"
#include "pos/lines/ServiceLines.h"
#include "pos/lines/StaffColumns.h"

namespace kirn::frontdesk {

std::vector<std::unique_ptr<LineKind>> lineKinds(AppContext &context, PosMode mode)
{
    std::vector<std::unique_ptr<LineKind>> kinds;
    auto services = std::make_unique<ServiceLines>(context, mode);
    // The service page gets the default staff columns after its own.
    services->addColumns(std::make_unique<StaffColumns>(context));
    kinds.push_back(std::move(services));
    auto goods = std::make_unique<GoodsLines>(context, mode);
    // The goods page gets staff columns in their Goods variant.
    goods->addColumns(std::make_unique<StaffColumns>(context, StaffColumns::Lines::Goods));
    kinds.push_back(std::move(goods));
    return kinds;
}

} // namespace kirn::frontdesk
