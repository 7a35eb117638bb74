#include "config/IniFile.h"

#include "app/PrivateFiles.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace kirn {
namespace {

bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool splitKeyLine(const QString &line, QString *key, QString *value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return false;
    const int eq = t.indexOf(u'=');
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    return true;
}

// A text that stays on its line: no line break or other control character (a tab aside),
// including the Unicode line and paragraph separators.
bool fitsOneLine(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

} // namespace

std::optional<IniFile> IniFile::load(const QString &path, QString *problem)
{
    QString ignored;
    if (!problem)
        problem = &ignored;
    problem->clear();
    const QFileInfo info(path);
    const QString name = QDir::toNativeSeparators(path);
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile()) {
        *problem = QStringLiteral("配置文件 %1 不是普通文件").arg(name);
        return std::nullopt;
    }
    if (info.size() > MaxSize) {
        *problem = QStringLiteral("配置文件 %1 太大（超过1MB）").arg(name);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("配置文件 %1 无法读取").arg(name);
        return std::nullopt;
    }
    // Read no more than the limit even when the file grows meanwhile.
    const QByteArray bytes = file.read(MaxSize + 1);
    if (bytes.size() > MaxSize) {
        *problem = QStringLiteral("配置文件 %1 太大（超过1MB）").arg(name);
        return std::nullopt;
    }
    return fromText(decodeBytes(bytes));
}

QString IniFile::decodeBytes(const QByteArray &bytes)
{
    // A byte-order mark, or bytes that form valid UTF-8, mean an editor saved the file as UTF-8
    // (plain ASCII reads the same either way); GBK text with Chinese characters is almost never
    // valid UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return gbk::decode(bytes);
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ini.m_lines = normalised.split(u'\n');
    if (!ini.m_lines.isEmpty() && ini.m_lines.last().isEmpty())
        ini.m_lines.removeLast();
    return ini;
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isSectionLine(m_lines[i], &name) && name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (isSectionLine(m_lines[i]))
            return -1;
        QString k, v;
        if (splitKeyLine(m_lines[i], &k, &v) && k.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    // Sections may repeat; the first occurrence of the key wins, as with the profile API.
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (!isSectionLine(m_lines[i], &name) || name.compare(section.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        const int line = findKey(i, key);
        if (line >= 0) {
            QString k, v;
            splitKeyLine(m_lines[line], &k, &v);
            return v;
        }
    }
    return std::nullopt;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // A key line read back as a comment or a section line would lose the value.
    const QString keyName = key.trimmed();
    if (!fitsOneLine(section) || !fitsOneLine(key) || !fitsOneLine(value) || key.contains(u'=')
        || keyName.isEmpty() || keyName.startsWith(u';') || keyName.startsWith(u'[') || section.contains(u']'))
        return false;
    int sectionLine = findSection(section);
    if (sectionLine < 0) {
        m_lines << QStringLiteral("[%1]").arg(section) << key + u'=' + value;
        return true;
    }
    const int line = findKey(sectionLine, key);
    if (line >= 0) {
        QString k, v;
        splitKeyLine(m_lines[line], &k, &v);
        m_lines[line] = k + u'=' + value;
        return true;
    }
    int insertAt = sectionLine + 1;
    while (insertAt < m_lines.size() && !isSectionLine(m_lines[insertAt]))
        ++insertAt;
    while (insertAt > sectionLine + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, key + u'=' + value);
    return true;
}

QString IniFile::text() const
{
    return m_lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

bool IniFile::save(const QString &path) const
{
    const auto bytes = gbk::encode(text());
    if (!bytes)
        return false;
    // kirn.ini holds the database password: its owner's alone.
    return files::writeOwnerOnly(path, *bytes);
}

} // namespace kirn
