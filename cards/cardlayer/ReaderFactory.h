#pragma once

#include "cardlayer/CardDevice.h"

#include <QString>
#include <memory>

namespace kirn::cards {

// The card device a SYSCARD/READER value selects: "SIM" (or an empty value) for the simulated
// reader over the home folder's cards. Any other value names a reader this installation does
// not have; its device answers nothing, so opening the port fails with the usual message.
std::unique_ptr<CardDevice> makeCardDevice(const QString &reader, const QString &homeFolder);

} // namespace kirn::cards
