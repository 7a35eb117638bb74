#pragma once

namespace kirn {
class WindowRegistry;
}

namespace kirn::staff {

// Registers the staff windows under their class names.
void registerWindows(WindowRegistry &registry);

} // namespace kirn::staff
