#pragma once

namespace kirn {

class WindowRegistry;

// Registers the windows of every subsystem with the main window's registry.
void registerAllWindows(WindowRegistry &registry);

} // namespace kirn
