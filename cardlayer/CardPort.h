#pragma once

#include <QString>
#include <optional>

namespace kirn::cards {

// The reader port number of a SYSCARD/CARDCOMM text: "USB" gives 100; a four-character text
// such as "COM3" gives its fourth character less one ("1" to "4" give 0 to 3). Any other text
// names no port the reader library knows and gives nothing, so opening the port fails.
std::optional<int> cardportno(const QString &cardComm);

} // namespace kirn::cards
