#pragma once

namespace kirn {

class WindowRegistry;

// Registers the child windows of the core: the permission-group window.
void registerCoreWindows(WindowRegistry &registry);

} // namespace kirn
