#pragma once

#include "pos/PosMode.h"
#include "pos/lines/LineKind.h"

#include <memory>
#include <vector>

namespace kirn {
class AppContext;
}

namespace kirn::frontdesk {

// The kinds of line the cashier's window takes, one page each, in the order of their pages.
std::vector<std::unique_ptr<LineKind>> lineKinds(AppContext &context, PosMode mode);

} // namespace kirn::frontdesk
