#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kirn {

// A Windows-profile style file (sections, key=value lines) stored in GBK. Section and key names
// match without regard to letter case; values are kept exactly as written (outer blanks trimmed).
// A file saved as UTF-8 by an editor (with or without a byte-order mark) is read as UTF-8.
class IniFile
{
public:
    // A settings file is a few hundred bytes; a larger one is refused rather than read.
    static constexpr qint64 MaxSize = 1024 * 1024;

    // Reads the file; nothing when it does not exist or cannot be read. Anything but a regular
    // file (a pipe would block the start) and a file over MaxSize are refused; the reason goes
    // to `problem` when given (empty for a missing file).
    static std::optional<IniFile> load(const QString &path, QString *problem = nullptr);
    static IniFile fromText(const QString &text);
    // Text of file bytes: UTF-8 after a byte-order mark or when the bytes are valid UTF-8,
    // GBK otherwise.
    static QString decodeBytes(const QByteArray &bytes);

    // The value of a present key (possibly empty), or nothing when the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;

    // Sets a key, adding the section or key when missing, keeping every other line as it was.
    // Refused (false, nothing changed) when the section, key or value holds a line break or
    // another control character, which would change the file's lines, or the key an '='.
    bool setValue(const QString &section, const QString &key, const QString &value);
    QString text() const;
    // Writes the file back in GBK; false when the file cannot be written or a character has no
    // GBK form.
    bool save(const QString &path) const;

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;

    QStringList m_lines;
};

} // namespace kirn
