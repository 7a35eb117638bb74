#pragma once

namespace kirn::bench {

// Goods looked up by barcode on the 5,000 goods of the catalogue, on both generated shops, each
// beside the statements it sent run through the sqlite3 C API: "lookup by barcode in the
// catalogue" as a stock document takes a scanned barcode, and "picker: barcode scanned and
// Enter", the goods picker open on the catalogue taking the digits of a scanner and Enter.
void registerGoodsBenchmarks();

} // namespace kirn::bench
