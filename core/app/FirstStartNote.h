#pragma once

#include <QString>
#include <optional>

namespace kirn {

// A message for the operator who starts the program on a new home folder for the first time
// (the demo shop says how its cards are used). Left in the home folder when the shop is made,
// shown once after the first login and removed then.
class FirstStartNote
{
public:
    static constexpr auto FileName = "firststart.txt";

    // Writes the note; false with the reason.
    static bool leave(const QString &homeFolder, const QString &text, QString *error);
    // The note, when one lies in the home folder.
    static std::optional<QString> find(const QString &homeFolder);
    // Removes it once it was shown.
    static void dismiss(const QString &homeFolder);
};

} // namespace kirn
