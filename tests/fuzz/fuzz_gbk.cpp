// The GBK helpers on any text: what encodes decodes back to itself, widths are counted in GBK
// bytes, a cut never splits a character and never exceeds its width.

#include "FuzzTarget.h"

#include "text/Gbk.h"

#include <QString>

using namespace kirn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Any bytes decode; text of valid GBK comes back as the same bytes.
    const QString decoded = gbk::decode(bytes);
    if (!decoded.contains(QChar::ReplacementCharacter)) {
        const std::optional<QByteArray> again = gbk::encode(decoded);
        FUZZ_CHECK(again.has_value());
    }
    // The same bytes taken as UTF-16 and as UTF-8 text (lone surrogates included).
    const QString texts[] = {
        QString::fromUtf8(bytes),
        QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2),
        decoded,
    };
    for (const QString &text : texts) {
        const std::optional<QByteArray> encoded = gbk::encode(text);
        FUZZ_CHECK(gbk::canEncode(text) == encoded.has_value());
        const int length = gbk::byteLength(text);
        FUZZ_CHECK(length >= 0);
        if (encoded) {
            FUZZ_CHECK(gbk::decode(*encoded) == text);
            FUZZ_CHECK(length == encoded->size());
        }
        for (int width : {0, 1, 2, 3, 10, 30, length - 1, length, length + 1}) {
            if (width < 0)
                continue;
            const QString cut = gbk::truncateToBytes(text, width);
            FUZZ_CHECK(text.startsWith(cut));
            FUZZ_CHECK(gbk::byteLength(cut) <= width);
            // A pair of surrogates is kept or cut whole.
            FUZZ_CHECK(cut.size() == text.size() || !text.at(cut.size()).isLowSurrogate()
                       || cut.isEmpty() || !cut.back().isHighSurrogate());
            if (width >= length)
                FUZZ_CHECK(cut == text);
        }
        const QString stored = gbk::storedPasswordForm(text);
        FUZZ_CHECK(stored.size() >= (encoded ? encoded->size() : 0));
        for (QChar c : stored)
            FUZZ_CHECK(c.unicode() <= 0xFF);
    }
    return 0;
}
