#pragma once

// Money is held in yuan as a double and stored rounded to the cent: every amount written to the
// database goes through roundToCent, so a balance always equals the sum of its movements.
namespace kirn::money {

// The amount rounded to whole cents, halves away from zero, judged on the amount's shortest
// decimal form (0.285 gives 0.29 although its binary value lies just below). Infinities and NaN
// are returned as they are; callers refuse them before they get here.
double roundToCent(double yuan);

// Whether two amounts are the same number of cents.
bool sameCents(double a, double b);

} // namespace kirn::money
