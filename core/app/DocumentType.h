#pragma once

#include <QString>

namespace kirn {

// Registers the program with the desktop as the handler of its document files: a shared MIME
// type for the extension and a desktop entry that opens such files with the program, both in the
// user's data folder. Returns false, changing nothing, when the type is already registered: by a
// copy of the program in another folder, or by the installed package in a system data folder.
bool registerDocumentType(const QString &typeName, const QString &extension, const QString &programPath);

} // namespace kirn
