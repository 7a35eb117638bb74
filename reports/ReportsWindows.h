#pragma once

namespace kirn {
class WindowRegistry;
}

namespace kirn::reports {

// Registers the report windows.
void registerWindows(WindowRegistry &registry);

} // namespace kirn::reports
