#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Conversion between Unicode text and the GBK code page that the shop's files, card memory
// and column widths are measured in.
namespace kirn::gbk {

// GBK bytes of the text, or nothing when a character has no GBK form.
std::optional<QByteArray> encode(const QString &text);
// Text of GBK bytes; undecodable bytes become U+FFFD.
QString decode(const QByteArray &bytes);
// Whether every character of the text has a GBK form.
bool canEncode(const QString &text);
// Length of the text in GBK bytes (a Chinese character counts 2). Characters without a GBK
// form count 2 as well, so limits stay conservative.
int byteLength(const QString &text);
// The longest prefix of the text whose GBK form fits in maxBytes (never splits a character).
QString truncateToBytes(const QString &text, int maxBytes);

// Stored form of a password: every GBK byte of the typed text raised by 10 (modulo 256), kept as
// the Latin-1 text of those bytes so it round-trips through the database unchanged. A character
// without a GBK form counts as "?". Characters listed in `unshifted` are kept as typed.
QString storedPasswordForm(const QString &typed, const QString &unshifted = {});
// The typed text of a stored form without unshifted characters: every byte lowered by 10 again.
QString typedPasswordForm(const QString &stored);

} // namespace kirn::gbk
