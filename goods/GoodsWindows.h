#pragma once

namespace kirn {
class WindowRegistry;
}

namespace kirn::goods {

// Registers the goods windows under their class names.
void registerWindows(WindowRegistry &registry);

} // namespace kirn::goods
