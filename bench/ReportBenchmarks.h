#pragma once

namespace kirn::bench {

// Every report window's query over the last year of each shop (and the card reports on a busy
// card), pressed in the real window as the operator does, beside the statements the window sent
// run through the sqlite3 C API. Also each report statement read to its last row through Qt
// SQL, as printing and export read it, beside the same read through the C API.
void registerReportBenchmarks();

} // namespace kirn::bench
