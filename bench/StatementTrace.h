#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <string>
#include <variant>

struct sqlite3;

namespace kirn::bench {

// A value bound to a statement: NULL, an integer, a real or a text (UTF-8).
using BoundValue = std::variant<std::nullptr_t, long long, double, std::string>;

// A parameter of a statement as written in its text ("?", "?2", ":0", "@a", "$a") and the
// value bound to it.
struct BoundParameter
{
    QByteArray name;
    BoundValue value;
};

// One run of a statement as SQLite saw it: the text as prepared, the values bound to it and
// how far it was stepped.
struct TracedStatement
{
    QByteArray sql;
    QList<BoundParameter> values;  // in the order the parameters appear in the text
    int rows = 0;           // rows stepped through
    bool finished = false;  // stepped until SQLite said it was done
};

// Records every statement run on a connection while it lives: what an action of the program
// asked of SQLite, to be run again through the bare C API as the action's floor.
class StatementTrace
{
public:
    explicit StatementTrace(sqlite3 *db);
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    QList<TracedStatement> statements() const { return m_statements; }

private:
    static int event(unsigned type, void *self, void *statement, void *detail);

    sqlite3 *m_db;
    QList<TracedStatement> m_statements;
    QHash<void *, qsizetype> m_running;  // statement -> its entry
};

// The values bound into `sql`, read back from the text SQLite gives with every parameter
// replaced by its value. False when the two texts do not line up.
bool boundValues(const QByteArray &sql, const QByteArray &expanded, QList<BoundParameter> *values);

// Runs the statements again, in order, straight through the sqlite3 C API on the connection:
// prepare, bind the same values, step as far as before reading every column of every row,
// finalize. Returns the rows read; -1 (with SQLite's message in `error`) when a statement fails.
long replay(sqlite3 *db, const QList<TracedStatement> &statements, std::string *error = nullptr);

} // namespace kirn::bench
