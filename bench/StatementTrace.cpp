/*
 * Captures every SQL statement a connection runs, with its bound values and how many rows it
 * stepped, and runs them again through bare C API calls. The trace callback records each started
 * statement, recovering the bound values by walking the prepared text and SQLite's expanded text
 * side by side; it counts rows and marks whether the statement reached its end. replay prepares
 * each recorded text anew, binds the recovered values and steps the same number of rows, reading
 * every column into a volatile sink.
 */
#include "StatementTrace.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace kirn::bench {
namespace {

// Where the values read are left, so that reading them is not optimised away.
volatile std::uintptr_t sink = 0;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes with the high bit set count as name characters, so UTF-8 letters in a parameter name are
// taken in.
bool isNameChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c & 0x80);
}

// Length of the parameter written at `at` ("?", "?12", ":name", "@name", "$name"), or 0.
qsizetype parameterLength(const QByteArray &sql, qsizetype at)
{
    const char c = sql[at];
    qsizetype end = at + 1;
    if (c == '?') {
        while (end < sql.size() && isDigit(sql[end]))
            ++end;
        return end - at;
    }
    if (c == ':' || c == '@' || c == '$') {
        while (end < sql.size() && isNameChar(sql[end]))
            ++end;
        // A prefix with no name after it is not a parameter: ':' gives 0 and ':id' gives 3, while
        // '?' alone gives 1 and '?12' gives 3.
        return end - at > 1 ? end - at : 0;
    }
    return 0;
}

// Reads the literal SQLite wrote for a parameter at `at`; moves `at` past it.
bool readLiteral(const QByteArray &text, qsizetype &at, BoundValue *value)
{
    // NULL is checked first, since the number scan below would reject it.
    if (text.mid(at, 4) == "NULL") {
        at += 4;
        *value = nullptr;
        return true;
    }
    // A quoted literal, where a doubled quote stands for one: 'it''s' yields it's. Reaching the
    // end of the text before the closing quote fails.
    if (at < text.size() && text[at] == '\'') {
        std::string s;
        ++at;
        while (at < text.size()) {
            if (text[at] == '\'') {
                if (at + 1 < text.size() && text[at + 1] == '\'') {
                    s += '\'';
                    at += 2;
                    continue;
                }
                ++at;
                *value = std::move(s);
                return true;
            }
            s += text[at++];
        }
        return false;
    }
    // Anything else must be a number: an optional sign, then digits, '.', exponent letters and an
    // exponent's sign. Any non-digit marks it real, so 42 binds as an integer and -1.5e+3 as a
    // double; a blob such as X'00' fails here.
    const qsizetype start = at;
    bool real = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    while (at < text.size() && (isDigit(text[at]) || text[at] == '.' || text[at] == 'e' || text[at] == 'E'
                                || ((text[at] == '-' || text[at] == '+') && (text[at - 1] == 'e' || text[at - 1] == 'E')))) {
        real = real || !isDigit(text[at]);
        ++at;
    }
    if (at == start)
        return false;
    const std::string number = text.mid(start, at - start).toStdString();
    if (real)
        *value = std::strtod(number.c_str(), nullptr);
    else
        *value = std::strtoll(number.c_str(), nullptr, 10);
    return true;
}

} // namespace

bool boundValues(const QByteArray &sql, const QByteArray &expanded, QList<BoundParameter> *values)
{
    // i walks the prepared text and j the expanded one; they advance together except where a
    // parameter becomes a literal of a different length.
    values->clear();
    qsizetype i = 0, j = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // Quoted pieces are matched whole so that a '?' or ':' inside a string is not taken for a
        // parameter; a doubled quote simply splits the piece in two, each matched in turn.
        if (c == '\'' || c == '"') {
            // A quoted piece of the text itself: the same in both.
            const qsizetype end = sql.indexOf(c, i + 1);
            if (end < 0)
                return false;
            const qsizetype length = end - i + 1;
            if (expanded.mid(j, length) != sql.mid(i, length))
                return false;
            i += length;
            j += length;
            continue;
        }
        // For sql "SELECT ?1, :n" and expanded "SELECT 5, 'a'" this yields (?1, 5) and then (:n,
        // a).
        if (const qsizetype length = parameterLength(sql, i)) {
            BoundParameter parameter{sql.mid(i, length), nullptr};
            i += length;
            if (!readLiteral(expanded, j, &parameter.value))
                return false;
            values->append(std::move(parameter));
            continue;
        }
        if (j >= expanded.size() || expanded[j] != c)
            return false;
        ++i;
        ++j;
    }
    // True only when both texts are used up together.
    return j == expanded.size();
}

StatementTrace::StatementTrace(sqlite3 *db) : m_db(db)
{
    // The mask asks for starts, rows and ends; the destructor clears the callback so it never runs
    // with a destroyed this.
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, &StatementTrace::event, this);
}

StatementTrace::~StatementTrace()
{
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int StatementTrace::event(unsigned type, void *context, void *statement, void *detail)
{
    auto *self = static_cast<StatementTrace *>(context);
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    switch (type) {
    case SQLITE_TRACE_STMT: {
        const char *text = static_cast<const char *>(detail);
        if (qstrncmp(text, "--", 2) == 0)
            break;  // a trigger's body, not a statement of the program
        TracedStatement traced;
        traced.sql = QByteArray(text);
        // The expanded text is allocated by SQLite and freed here; when it is missing or does not
        // line up, the statement is kept with no values, and replay then leaves its parameters
        // unbound, which SQLite treats as NULL.
        char *expanded = sqlite3_expanded_sql(stmt);
        if (!expanded || !boundValues(traced.sql, QByteArray(expanded), &traced.values))
            traced.values.clear();
        sqlite3_free(expanded);
        // Maps the running handle to its entry's index; a handle started again before it ended now
        // points to its newest entry.
        self->m_running.insert(stmt, self->m_statements.size());
        self->m_statements.append(std::move(traced));
        break;
    }
    case SQLITE_TRACE_ROW:
        // Rows are counted only for handles currently held in m_running.
        if (const auto it = self->m_running.constFind(stmt); it != self->m_running.constEnd())
            ++self->m_statements[*it].rows;
        break;
    case SQLITE_TRACE_PROFILE:
        // Reported when the statement is done or when it is reset before its end.
        if (const auto it = self->m_running.constFind(stmt); it != self->m_running.constEnd()) {
            // A handle still busy here was reset before its end, so replay will not step it to the
            // end.
            self->m_statements[*it].finished = !sqlite3_stmt_busy(stmt);
            self->m_running.erase(it);
        }
        break;
    default:
        break;
    }
    return 0;
}

long replay(sqlite3 *db, const QList<TracedStatement> &statements, std::string *error)
{
    long rows = 0;
    for (const TracedStatement &traced : statements) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, traced.sql.constData(), int(traced.sql.size()), &stmt, nullptr) != SQLITE_OK) {
            if (error)
                *error = sqlite3_errmsg(db);
            return -1;
        }
        // Parameters with a name ("?2", ":0") are found by it; the bare "?" ones have no name
        // and take their indexes in the order they appear.
        qsizetype bare = 0;
        // Named parameters are searched from the start; bare ones resume after the last match.
        // E.g. 'a=? AND b=?' recorded as (?,5),(?,7): index 1 takes 5 and sets bare to 1, index 2
        // starts there and takes 7.
        for (int index = 1; index <= sqlite3_bind_parameter_count(stmt); ++index) {
            const char *name = sqlite3_bind_parameter_name(stmt, index);
            const BoundValue *value = nullptr;
            for (qsizetype k = name ? 0 : bare; k < traced.values.size() && !value; ++k) {
                const BoundParameter &p = traced.values[k];
                if (name ? p.name == name : p.name == "?") {
                    value = &p.value;
                    if (!name)
                        bare = k + 1;
                }
            }
            // Values not found, and NULL values, stay unbound, which SQLite reads as NULL.
            if (!value)
                continue;
            // SQLITE_STATIC holds because the traced values outlive the statement, which is
            // finalized before the next one.
            if (const auto *i = std::get_if<long long>(value))
                sqlite3_bind_int64(stmt, index, *i);
            else if (const auto *d = std::get_if<double>(value))
                sqlite3_bind_double(stmt, index, *d);
            else if (const auto *s = std::get_if<std::string>(value))
                sqlite3_bind_text(stmt, index, s->data(), int(s->size()), SQLITE_STATIC);
        }
        const int columns = sqlite3_column_count(stmt);
        int rc = SQLITE_OK;
        // Steps at most as many rows as were recorded, stopping early if the data now gives fewer.
        for (int row = 0; row < traced.rows; ++row) {
            rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW)
                break;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                // Each column's value is folded into the volatile sink so that the read, and the
                // conversion behind it, is really done.
                case SQLITE_INTEGER: sink = sink + std::uintptr_t(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: sink = sink + std::uintptr_t(sqlite3_column_double(stmt, c)); break;
                case SQLITE_TEXT: sink = sink + reinterpret_cast<std::uintptr_t>(sqlite3_column_text(stmt, c)); break;
                default: break;
                }
            }
            ++rows;
        }
        // A statement that reached its end before is stepped once more to reach SQLITE_DONE; one
        // with no rows, such as an INSERT, runs by this step alone, while one reset early is left
        // where it stopped.
        if (traced.finished && rc != SQLITE_DONE)
            rc = sqlite3_step(stmt);
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
            if (error)
                *error = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            return -1;
        }
        sqlite3_finalize(stmt);
    }
    // Total rows read over all statements.
    return rows;
}

} // namespace kirn::bench
