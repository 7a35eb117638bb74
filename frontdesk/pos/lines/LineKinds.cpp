#include "pos/lines/LineKinds.h"

#include "pos/lines/ServiceLines.h"

namespace kirn::frontdesk {

std::vector<std::unique_ptr<LineKind>> lineKinds(AppContext &context, PosMode mode)
{
    std::vector<std::unique_ptr<LineKind>> kinds;
    kinds.push_back(std::make_unique<ServiceLines>(context, mode));
    return kinds;
}

} // namespace kirn::frontdesk
