#pragma once

#include <QString>
#include <optional>

namespace kirn::cards {

// The installation's two card security codes, as the key file holds them.
struct CardKeys
{
    QString beforeformatpwd;   // code of a blank card as delivered
    QString afterformatpwd;    // code of every card the system has issued

    // The codes the card layer falls back on when the key file cannot be read.
    static CardKeys defaults();
};

namespace keyfile {

inline constexpr auto FileName = "ICPWD.db";

QString path(const QString &homeFolder);

// Missing: there is no key file. Damaged: there is one, but it is not a regular file, cannot be
// opened as a key file, has no row, or a code is not six hexadecimal digits.
enum class State { Read, Missing, Damaged };
struct ReadResult
{
    State state = State::Missing;
    CardKeys keys;   // when read
};

// Reads the first row of table userpwd through a connection of its own, closed and removed
// again before returning; the file is opened read-only and never created.
ReadResult readKeys(const QString &homeFolder);
// The codes when the file could be read.
std::optional<CardKeys> read(const QString &homeFolder);

// Creates the key file with the given codes; refuses to overwrite an existing file. The
// reason of a failure goes to `error` when given.
bool write(const QString &homeFolder, const CardKeys &keys, QString *error);

} // namespace keyfile

// Writes a new key file holding the default codes (2B2B2B and 7C5E19); used by `kirn --init`.
bool writeDefaultKeyFile(const QString &homeFolder, QString *error);

} // namespace kirn::cards
