// The INI reader on any file: reading never fails on content, a value that is set is read back
// as set, a refused value changes nothing, and the text written reads back the same.

#include "FuzzTarget.h"

#include "config/IniFile.h"

#include <QStringList>

using namespace kirn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = IniFile::decodeBytes(bytes);
    IniFile ini = IniFile::fromText(text);
    for (const char *section : {"systitle", "SYSCARD", "DATABASE"})
        for (const char *key : {"CARDTYPE", "CARDCOMM", "ICPWD", "SRC", "TITLE", "READER"})
            ini.value(QLatin1String(section), QLatin1String(key));

    // The input also names a section, key and value to set: split at the first two '|'.
    const QStringList parts = QString::fromUtf8(bytes).split(QLatin1Char('|'));
    if (parts.size() >= 3) {
        const QString section = parts.at(0).left(40);
        const QString key = parts.at(1).left(40);
        const QString value = parts.at(2).left(200);
        const QString before = ini.text();
        if (ini.setValue(section, key, value)) {
            const std::optional<QString> read = ini.value(section, key);
            FUZZ_CHECK(read.has_value());
            FUZZ_CHECK(*read == value.trimmed());
            // The written text reads back with the same value.
            FUZZ_CHECK(IniFile::fromText(ini.text()).value(section, key) == read);
        } else {
            FUZZ_CHECK(ini.text() == before);
        }
    }
    // Reading the text back gives the same text.
    FUZZ_CHECK(IniFile::fromText(ini.text()).text() == ini.text());
    return 0;
}
