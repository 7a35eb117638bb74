#pragma once

#include <QString>

namespace kirn {

class AppContext;

// What "关于本系统" says: the program and its version, the database engine and where the
// database is (the file, or the server and database name), the licence and the copyright line
// of the configuration.
QString aboutText(const AppContext &context);

} // namespace kirn
