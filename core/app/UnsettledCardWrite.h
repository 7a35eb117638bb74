#pragma once

#include <QString>
#include <optional>

namespace kirn {

// A member card written for an operation whose database work is not committed yet.
//
// The card is written inside the operation's transaction, just before the commit; a power cut or
// a killed program between the two leaves the card one operation ahead of the books. While an
// operation is in that window a note naming it lies in the home folder; the operation removes it
// when it ends either way (a failure there has been told to the operator). A note found at the
// next start is an operation that never ended: the operator is told which card to check.
class UnsettledCardWrite
{
public:
    // Writes the note (flushed to the disk) before the card is touched.
    UnsettledCardWrite(const QString &homeFolder, const QString &operation);
    ~UnsettledCardWrite();

    UnsettledCardWrite(const UnsettledCardWrite &) = delete;
    UnsettledCardWrite &operator=(const UnsettledCardWrite &) = delete;

    // The operation a note left behind names, when one lies in the home folder.
    static std::optional<QString> leftBehind(const QString &homeFolder);
    // Removes a note left behind, once the operator has been told.
    static void dismiss(const QString &homeFolder);
    // What the operator is told about a note left behind.
    static QString warning(const QString &operation);

private:
    QString m_file;
};

} // namespace kirn
