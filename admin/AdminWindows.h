#pragma once

namespace kirn {
class WindowRegistry;
}

namespace kirn::admin {

// Registers the administration windows: payment types, service types, services, operators and
// the system parameters.
void registerWindows(WindowRegistry &registry);

} // namespace kirn::admin
