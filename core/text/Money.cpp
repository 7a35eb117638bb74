#include "text/Money.h"

#include <cmath>

namespace kirn::money {
namespace {

// Beyond this many yuan the amount times 10^8 no longer fits a double's 53-bit mantissa, and
// the binary error is far below a cent anyway.
constexpr double PreciseLimit = 9.0e7;

} // namespace

double roundToCent(double yuan)
{
    if (!std::isfinite(yuan))
        return yuan;
    if (std::fabs(yuan) >= PreciseLimit)
        return std::round(yuan * 100.0) / 100.0;
    // First settle the binary noise at the sixth decimal (0.285 * 100 is 28.499999999999996),
    // then round the cents half away from zero.
    const double micro = std::round(yuan * 1.0e8) / 1.0e6;
    return std::round(micro) / 100.0;
}

bool sameCents(double a, double b)
{
    return std::llround(roundToCent(a) * 100.0) == std::llround(roundToCent(b) * 100.0);
}

} // namespace kirn::money
