#pragma once

namespace kirn {
class WindowRegistry;
}

namespace kirn::cards {

// Registers the card windows.
void registerWindows(WindowRegistry &registry);

} // namespace kirn::cards
