#pragma once

namespace kirn {
class WindowRegistry;
}

namespace kirn::members {

// Registers the member windows.
void registerWindows(WindowRegistry &registry);

} // namespace kirn::members
