#pragma once

namespace kirn::frontdesk {

// The cashier's window serves two purposes: taking today's bills at the front desk
// (Tfmpos_tem) and correcting paid bills of any day (Tfmpos_temedit).
enum class PosMode { FrontDesk, Modification };

} // namespace kirn::frontdesk
