#pragma once

namespace kirn {
class WindowRegistry;
}

namespace kirn::admin {

// Registers the administration windows: payment types, service types, services, operators, the
// system parameters and data maintenance.
void registerWindows(WindowRegistry &registry);

} // namespace kirn::admin
