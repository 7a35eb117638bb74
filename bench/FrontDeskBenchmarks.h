#pragma once

namespace kirn::bench {

// Registers the front desk's operations on both generated shops, each beside its floor:
// "Ours/front desk/<operation>/<shop>" runs the operation as the cashier triggers it (windows,
// bill model, repositories, Qt SQL); "Floor/front desk/<operation>/<shop>" runs the statements
// that operation sent to the database, recorded from the connection, through the sqlite3 C API
// on the same connection. The ratio table prints them with the other actions.
void registerFrontDeskBenchmarks();
// Closes the windows the benchmarks kept open; before the application goes.
void releaseFrontDesk();

} // namespace kirn::bench
