/*
 * Turns a READER configuration value into the card device that serves it. pcscReaderName parses
 * the PCSC forms, and makeCardDevice tries the simulated reader first, then PC/SC, and otherwise
 * falls back to UnavailableReader. The caller therefore always gets a device, and a bad value only
 * shows when the port is opened.
 */
#include "cardlayer/ReaderFactory.h"

#include "cardlayer/PcscReader.h"
#include "cardlayer/SimulatedReader.h"

namespace kirn::cards {
namespace {

// A reader that is configured but not available: every operation fails as an unanswering
// reader does.
class UnavailableReader final : public CardDevice
{
public:
    // Same value as PcscReader's NotAnswering, so callers see the same result from both.
    static constexpr qint16 NotAnswering = -1;

    qint32 IC_InitComm(int) override { return NotAnswering; }
    qint16 IC_Status(qint32) override { return NotAnswering; }
    qint16 IC_InitType(qint32, int) override { return NotAnswering; }
    qint16 IC_CheckPass_4442hex(qint32, const QString &) override { return NotAnswering; }
    qint16 IC_ReadCount_4442(qint32) override { return NotAnswering; }
    qint16 IC_ChangePass_4442hex(qint32, const QString &) override { return NotAnswering; }
    qint16 IC_Read(qint32, int, int, QByteArray *) override { return NotAnswering; }
    qint16 IC_Write(qint32, int, const QByteArray &) override { return NotAnswering; }
    qint16 IC_Read_Float(qint32, int, float *) override { return NotAnswering; }
    qint16 IC_Write_Float(qint32, int, float) override { return NotAnswering; }
    // Unlike PcscReader, even closing fails here, since there is never an open port.
    qint16 IC_Down(qint32) override { return NotAnswering; }
};

} // namespace

std::optional<QString> pcscReaderName(const QString &reader)
{
    static const QLatin1String Pcsc("PCSC");
    const QString name = reader.trimmed();
    // Case-insensitive, so "pcsc" and " PCSC " both select the first reader.
    if (name.compare(Pcsc, Qt::CaseInsensitive) == 0)
        return QString();
    // The character right after the prefix must be a colon: "PCSC: ACS ACR39U" yields "ACS
    // ACR39U", while "PCSCX" yields nothing.
    if (name.startsWith(Pcsc, Qt::CaseInsensitive) && name.mid(Pcsc.size()).startsWith(QLatin1Char(':'))) {
        const QString named = name.mid(Pcsc.size() + 1).trimmed();
        // "PCSC:" without a name means the first reader as well.
        return named;
    }
    return std::nullopt;
}

std::unique_ptr<CardDevice> makeCardDevice(const QString &reader, const QString &homeFolder)
{
    const QString name = reader.trimmed();
    // Trimmed and case-insensitive: "", "  " and "sim" all give the simulated reader.
    if (name.isEmpty() || name.compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SimulatedReader>(homeFolder);
    if (const auto pcsc = pcscReaderName(name))
        return std::make_unique<PcscReader>(*pcsc);
    return std::make_unique<UnavailableReader>();
}

} // namespace kirn::cards
