/*
 * Converts a security code between its text and its bytes. toBytes accepts only text of exactly
 * six hexadecimal digits, in either case, and toText always gives upper-case text.
 */
#include "cardlayer/CardDevice.h"

namespace kirn::cards::psc {

std::optional<QByteArray> toBytes(const QString &text)
{
    if (text.size() != ByteCount * 2)
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

QString toText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace kirn::cards::psc
