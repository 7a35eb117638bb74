#pragma once

namespace kirn::bench {

// The program started as its own process on a copy of each shop, from the process start to its
// login window painted, beside a minimal Qt Widgets program showing one window; and the peak
// memory of both at that moment (and, once logged in, with a child window open).
void registerStartupBenchmarks();

} // namespace kirn::bench
