/*
 * Keeps simulated cards as small JSON files in a cards folder under the home folder, one file per
 * valid name, plus one slot file that records which card the reader holds and how many insertions
 * there have been. Every read goes through readJson: a missing, oversized or non-object file reads
 * as no card or as an empty slot instead of an error. Every write goes through writeJson, which
 * replaces a file only when the save commits and opens it for its owner alone. Names are checked
 * against the name pattern before any path is built from them.
 */
#include "cardlayer/SimulatedCardStore.h"

#include "app/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <limits>

namespace kirn::cards {
namespace {

const QString CardSuffix = QStringLiteral(".card");
const QString SlotFileName = QStringLiteral("reader.json");

// A card or slot file is a few hundred bytes; anything else is not one of ours.
constexpr qint64 MaxFileSize = 64 * 1024;

// Returns nullopt for a missing path, a folder, a file over 64 KiB, or text that is not a JSON
// object. Reading at most MaxFileSize bytes also caps a file that grew after the size check.
std::optional<QJsonObject> readJson(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(MaxFileSize));
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
// leaves the previous card or slot as it was.
bool writeJson(const QString &path, const QJsonObject &json)
{
    // A card file holds the card's security code: its owner's alone.
    QSaveFile file(path);
    if (!files::openOwnerOnly(file))
        return false;
    file.write(QJsonDocument(json).toJson());
    return file.commit();
}

} // namespace

// For example, home "/h" gives the folder "/h/cards". The folder is created only by create and
// writeSlot, not here.
SimulatedCardStore::SimulatedCardStore(QString homeFolder)
    : m_folder(QDir(homeFolder).filePath(QStringLiteral("cards")))
{
}

bool SimulatedCardStore::isValidName(const QString &name)
{
    // The pattern is static so it is compiled once. It is anchored, so "", "a/b" or "../x" fail,
    // which keeps every card path inside the folder.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return pattern.match(name).hasMatch();
}

QString SimulatedCardStore::cardFile(const QString &name) const
{
    return QDir(m_folder).filePath(name + CardSuffix);
}

QString SimulatedCardStore::slotFile() const
{
    return QDir(m_folder).filePath(SlotFileName);
}

// Lists the "*.card" files sorted by name and strips the suffix, so "alice.card" becomes "alice".
// A folder that does not exist gives an empty list.
QStringList SimulatedCardStore::names() const
{
    QStringList out;
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*") + CardSuffix},
                                                       QDir::Files, QDir::Name);
    for (const QString &file : files)
        out << file.chopped(CardSuffix.size());
    return out;
}

bool SimulatedCardStore::exists(const QString &name) const
{
    return isValidName(name) && QFile::exists(cardFile(name));
}

// On any refusal, error is written through without a null check, so callers must pass a valid
// pointer.
bool SimulatedCardStore::create(const QString &name, const SimulatedCard &card, QString *error)
{
    if (!isValidName(name)) {
        *error = QStringLiteral("卡名只能由字母、数字、“-”和“_”组成，最多32个字符：%1").arg(name);
        return false;
    }
    if (exists(name)) {
        *error = QStringLiteral("卡 %1 已经存在").arg(name);
        return false;
    }
    // The folder is created owner-only before the first card file is written into it.
    if (!files::makeOwnerOnlyFolder(m_folder) || !save(name, card)) {
        *error = QStringLiteral("无法写入卡文件 %1").arg(cardFile(name));
        return false;
    }
    return true;
}

std::optional<SimulatedCard> SimulatedCardStore::load(const QString &name) const
{
    if (!isValidName(name))
        return std::nullopt;
    // An invalid name, an unreadable file, or JSON that fromJson rejects all give nullopt.
    const auto json = readJson(cardFile(name));
    if (!json)
        return std::nullopt;
    return SimulatedCard::fromJson(*json);
}

bool SimulatedCardStore::save(const QString &name, const SimulatedCard &card) const
{
    return isValidName(name) && writeJson(cardFile(name), card.toJson());
}

// A missing or unreadable slot file gives the default Slot: no card and insertion 0. Missing keys
// also fall back to "" and 0.
SimulatedCardStore::Slot SimulatedCardStore::slot() const
{
    Slot slot;
    const auto json = readJson(slotFile());
    if (!json)
        return slot;
    slot.card = json->value(QStringLiteral("card")).toString();
    slot.insertion = json->value(QStringLiteral("insertion")).toInt();
    return slot;
}

bool SimulatedCardStore::writeSlot(const Slot &slot) const
{
    return files::makeOwnerOnlyFolder(m_folder)
        && writeJson(slotFile(), QJsonObject{{QStringLiteral("card"), slot.card},
                                             {QStringLiteral("insertion"), slot.insertion}});
}

bool SimulatedCardStore::insert(const QString &name, QString *error)
{
    if (!exists(name)) {
        *error = QStringLiteral("没有名为 %1 的卡").arg(name);
        return false;
    }
    // Starts from the stored slot so that the insertion count continues from its last value.
    Slot current = slot();
    if (!current.card.isEmpty()) {
        *error = QStringLiteral("读卡器里已经有卡 %1，请先取出").arg(current.card);
        return false;
    }
    current.card = name;
    // Only a change of the number matters; a hand-edited slot file may hold any number.
    current.insertion = current.insertion == std::numeric_limits<int>::max() ? 0 : current.insertion + 1;
    if (!writeSlot(current)) {
        *error = QStringLiteral("无法写入读卡器状态文件 %1").arg(slotFile());
        return false;
    }
    return true;
}

// An empty slot returns true without writing. Otherwise the insertion count is kept, so the next
// insert still raises it.
bool SimulatedCardStore::remove()
{
    Slot current = slot();
    if (current.card.isEmpty())
        return true;
    current.card.clear();
    return writeSlot(current);
}

} // namespace kirn::cards
