#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace kirn::cards {

// The operations of the card reader library the card layer relies on, one method per library
// entry point and with the library's names. Results are 0 for success unless noted.
class CardDevice
{
public:
    // Port numbers IC_InitComm takes: 0 to 3 for COM1 to COM4, 100 for USB.
    static constexpr int UsbPort = 100;
    static constexpr int FirstSerialPort = 0;
    static constexpr int LastSerialPort = 3;
    // Card type of IC_InitType for the SLE4442 memory card (hexadecimal 10).
    static constexpr int Sle4442Type = 16;
    // IC_Status: the reader answers but holds no card.
    static constexpr qint16 NoCardStatus = 1;

    virtual ~CardDevice() = default;

    // Opens the reader on a port; a handle of 0 or more, negative on failure.
    virtual qint32 IC_InitComm(int port) = 0;
    // Negative: the reader does not answer; 1: no card; anything else: a card is present.
    virtual qint16 IC_Status(qint32 handle) = 0;
    // 0 when the card in the reader is of the given type.
    virtual qint16 IC_InitType(qint32 handle, int cardType) = 0;
    // Presents the programmable security code (six hexadecimal digits); 0 when accepted.
    virtual qint16 IC_CheckPass_4442hex(qint32 handle, const QString &psc) = 0;
    // Tries left on the security code's error counter (0 to 3; 0: the card is locked for good);
    // negative when the counter cannot be read. Reading it uses up no try.
    virtual qint16 IC_ReadCount_4442(qint32 handle) = 0;
    // Gives the card a new security code (six hexadecimal digits); 0 when changed.
    virtual qint16 IC_ChangePass_4442hex(qint32 handle, const QString &psc) = 0;
    // Reads `length` bytes of main memory from `address` into `buffer`.
    virtual qint16 IC_Read(qint32 handle, int address, int length, QByteArray *buffer) = 0;
    // Writes the bytes to main memory from `address`.
    virtual qint16 IC_Write(qint32 handle, int address, const QByteArray &bytes) = 0;
    // Reads a single-precision float stored in four bytes at `address`.
    virtual qint16 IC_Read_Float(qint32 handle, int address, float *value) = 0;
    // Writes a single-precision float in four bytes at `address`.
    virtual qint16 IC_Write_Float(qint32 handle, int address, float value) = 0;
    // Ends the access to the card.
    virtual qint16 IC_Down(qint32 handle) = 0;
};

// A security code as the library takes it: six hexadecimal digits for the three PSC bytes.
namespace psc {

inline constexpr int ByteCount = 3;

// The three code bytes of a six-hex-digit text, or nothing for any other text.
std::optional<QByteArray> toBytes(const QString &text);
inline bool isValid(const QString &text) { return toBytes(text).has_value(); }
// Upper-case six-digit text of three code bytes.
QString toText(const QByteArray &bytes);

} // namespace psc
} // namespace kirn::cards
