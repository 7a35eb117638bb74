#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kirn {

// A Windows-profile style file (sections, key=value lines) stored in GBK. Section and key names
// match without regard to letter case; values are kept exactly as written (outer blanks trimmed).
class IniFile
{
public:
    // Reads the file; nothing when it does not exist or cannot be read.
    static std::optional<IniFile> load(const QString &path);
    static IniFile fromText(const QString &text);

    // The value of a present key (possibly empty), or nothing when the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;

    // Sets a key, adding the section or key when missing, keeping every other line as it was.
    void setValue(const QString &section, const QString &key, const QString &value);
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
