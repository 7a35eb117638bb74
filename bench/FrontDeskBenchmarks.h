#pragma once

namespace kirn::bench {

// Registers the front desk's operations on the generated shop, each beside its floor:
// "BM_FrontDesk/<operation>" runs the operation as the cashier triggers it (windows, bill model,
// repositories, Qt SQL); "BM_FrontDeskFloor/<operation>" runs the statements that operation sent
// to the database, recorded from the connection, through the sqlite3 C API on the same
// connection. The ratio table of the report benchmarks prints them too.
void registerFrontDeskBenchmarks();
// Closes the windows the benchmarks kept open; before the application goes.
void releaseFrontDesk();

} // namespace kirn::bench
