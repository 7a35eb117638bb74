#include "text/Gbk.h"

#include <cerrno>
#include <iconv.h>

namespace kirn::gbk {
namespace {

// One conversion through iconv; nothing on an invalid sequence unless `lossy`.
std::optional<QByteArray> convert(const char *to, const char *from, const QByteArray &in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return std::nullopt;
    out.resize(out.size() - int(dstLeft));
    return out;
}

// The euro sign is GBK's one single-byte character beyond ASCII (0x80).
constexpr char16_t Euro = 0x20AC;

// Bytes of one UTF-16 unit in GBK; a unit without a GBK form counts 2.
int unitWidth(QChar ch)
{
    return ch.unicode() < 0x80 || ch.unicode() == Euro ? 1 : 2;
}

} // namespace

std::optional<QByteArray> encode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    // A lone surrogate has no character at all; toUtf8 would quietly make it "?".
    if (!text.isValidUtf16())
        return std::nullopt;
    return convert("GBK", "UTF-8", text.toUtf8());
}

QString decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (auto utf8 = convert("UTF-8", "GBK", bytes))
        return QString::fromUtf8(*utf8);
    // Decode piece by piece so one bad byte does not lose the rest.
    QString result;
    int i = 0;
    while (i < bytes.size()) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x80) {
            result += QChar(c);
            ++i;
            continue;
        }
        if (i + 1 < bytes.size()) {
            if (auto two = convert("UTF-8", "GBK", bytes.mid(i, 2))) {
                result += QString::fromUtf8(*two);
                i += 2;
                continue;
            }
        }
        result += QChar(0xFFFD);
        ++i;
    }
    return result;
}

bool canEncode(const QString &text)
{
    return encode(text).has_value();
}

int byteLength(const QString &text)
{
    int length = 0;
    for (const QChar ch : text)
        length += unitWidth(ch);
    return length;
}

QString truncateToBytes(const QString &text, int maxBytes)
{
    int length = 0;
    int i = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const int width = unitWidth(ch);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (length + 4 > maxBytes)
                break;
            length += 4;
            ++i;
            continue;
        }
        if (length + width > maxBytes)
            break;
        length += width;
    }
    return text.left(i);
}

QString storedPasswordForm(const QString &typed, const QString &unshifted)
{
    QString stored;
    for (const QChar ch : typed) {
        if (unshifted.contains(ch)) {
            stored += ch;
            continue;
        }
        const auto one = encode(QString(ch));
        QByteArray bytes = one ? *one : QByteArray("?");
        for (char &b : bytes)
            b = char((uchar(b) + 10) % 256);
        stored += QString::fromLatin1(bytes);
    }
    return stored;
}

QString typedPasswordForm(const QString &stored)
{
    QByteArray bytes = stored.toLatin1();
    for (char &b : bytes)
        b = char((uchar(b) + 246) % 256);
    return decode(bytes);
}

} // namespace kirn::gbk
