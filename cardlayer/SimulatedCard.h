#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace kirn::cards {

// One SLE4442-class memory card as the chip behaves: 256 bytes of main memory whose first 32
// bytes carry write-once protection bits, and a three-byte security code (PSC) guarded by a
// three-bit error counter. A wrong code clears one counter bit; a right one sets all three
// again; with no bit left the code can never be verified and the card stays read-only.
// Whether the code has been verified belongs to the access, so the reader keeps it.
class SimulatedCard
{
public:
    enum class Chip { Sle4442, Sle4428 };

    static constexpr int MemorySize = 256;
    static constexpr int ProtectedAreaSize = 32;
    static constexpr quint8 FullErrorCounter = 0x07;
    // Answer-to-reset of an SLE4442 card, factory-protected in bytes 0 to 3.
    static QByteArray answerToReset();

    // A card as delivered: ATR and manufacturer bytes, the rest 0xFF, counter at 7.
    static SimulatedCard blank(const QByteArray &pscBytes, Chip chip = Chip::Sle4442);

    Chip chip() const { return m_chip; }
    const QByteArray &memory() const { return m_memory; }
    QByteArray read(int address, int length) const { return m_memory.mid(address, length); }
    quint8 errorCounter() const { return m_errorCounter; }
    // The three code bytes, as the security memory shows them once the code is verified.
    const QByteArray &psc() const { return m_psc; }
    int triesLeft() const;
    bool locked() const { return m_errorCounter == 0; }
    bool isProtected(int address) const;

    // Compares a presented code: spends one try first, restores the counter when it matches.
    // Nothing is compared once the counter is 0.
    bool comparePsc(const QByteArray &pscBytes);
    // These need a verified code; the reader checks that before calling them.
    // Refused (false) when a byte in the range is protected or the range leaves the memory.
    bool update(int address, const QByteArray &bytes);
    void changePsc(const QByteArray &pscBytes) { m_psc = pscBytes; }
    // Sets the protection bit of each byte whose value equals the given data (write-once).
    bool protect(int address, const QByteArray &bytes);

    QJsonObject toJson() const;
    static std::optional<SimulatedCard> fromJson(const QJsonObject &json);

    // Whether the range lies inside the memory; never overflows, whatever the numbers.
    static bool inRange(int address, int length)
    {
        return address >= 0 && length >= 0 && address <= MemorySize && length <= MemorySize - address;
    }

private:
    SimulatedCard() = default;

    Chip m_chip = Chip::Sle4442;
    QByteArray m_memory;
    quint32 m_protection = 0;   // bit n set: byte n can no longer change
    QByteArray m_psc;
    quint8 m_errorCounter = FullErrorCounter;
};

} // namespace kirn::cards
