/*
 * Maps a SYSCARD/CARDCOMM text to a reader port: "USB", or any four-character text ending in 1 to
 * 4.
 */
#include "cardlayer/CardPort.h"

#include "cardlayer/CardDevice.h"

namespace kirn::cards {

std::optional<int> cardportno(const QString &cardComm)
{
    if (cardComm == QLatin1String("USB"))
        return CardDevice::UsbPort;
    if (cardComm.size() != 4)
        return std::nullopt;
    const char16_t digit = cardComm.at(3).unicode();
    if (digit < u'1' || digit > u'4')
        return std::nullopt;
    // "COM3" gives FirstSerialPort plus 2.
    return CardDevice::FirstSerialPort + int(digit - u'1');
}

} // namespace kirn::cards
