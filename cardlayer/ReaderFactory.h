#pragma once

#include "cardlayer/CardDevice.h"

#include <QString>
#include <memory>
#include <optional>

namespace kirn::cards {

// The card device a SYSCARD/READER value selects: "SIM" (or an empty value) for the simulated
// reader over the home folder's cards; "PCSC" for the first reader of the PC/SC service, or
// "PCSC:<reader name>" for a named one (see PcscReader). Any other value names a reader this
// installation does not have; its device answers nothing, so opening the port fails with the
// usual message.
std::unique_ptr<CardDevice> makeCardDevice(const QString &reader, const QString &homeFolder);

// The PC/SC reader name a READER value asks for: empty for "PCSC" (the first reader), the name
// after the colon for "PCSC:<reader name>"; nothing when the value does not choose PC/SC.
std::optional<QString> pcscReaderName(const QString &reader);

} // namespace kirn::cards
