#pragma once

namespace kirn {
class WindowRegistry;
}

namespace kirn::frontdesk {

// Registers the front-desk windows: the POS window and the bill-modification window.
void registerWindows(WindowRegistry &registry);

} // namespace kirn::frontdesk
