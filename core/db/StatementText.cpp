/*
 * Text helpers for SQL statements: removing a trailing top-level ORDER BY while counting the
 * placeholders it held, and building a LIKE pattern that matches a literal substring.
 */
#include "db/StatementText.h"

namespace kirn::db {
namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether `word` stands at `at` as a word of its own, in any case.
bool wordAt(const QString &text, qsizetype at, QLatin1StringView word)
{
    // Both ends must be word boundaries. In "BORDER BY" no ORDER is found, since B precedes it; a
    // substring running past the end is shorter than the word and fails the compare.
    if (at > 0 && isWordCharacter(text.at(at - 1)))
        return false;
    const qsizetype end = at + word.size();
    return text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0
        && (end >= text.size() || !isWordCharacter(text.at(end)));
}

} // namespace

QString withoutClosingOrder(const QString &statement, int *placeholdersDropped)
{
    *placeholdersDropped = 0;
    qsizetype order = -1;
    bool limited = false;
    int depth = 0;
    QChar quote;
    // Quotes and parentheses are tracked so that an ORDER BY inside a literal or a subquery is
    // ignored. A later top-level ORDER BY supersedes an earlier one, and LIMIT or OFFSET after it
    // keeps the statement whole.
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && wordAt(statement, i, QLatin1StringView("ORDER"))) {
            qsizetype next = i + 5;
            while (next < statement.size() && statement.at(next).isSpace())
                ++next;
            if (wordAt(statement, next, QLatin1StringView("BY"))) {
                order = i;
                limited = false;
            }
        } else if (depth == 0 && order >= 0
                   && (wordAt(statement, i, QLatin1StringView("LIMIT")) || wordAt(statement, i, QLatin1StringView("OFFSET")))) {
            limited = true;
        }
    }
    // An unclosed quote or unbalanced parentheses also leave the statement unchanged, with no
    // placeholders dropped.
    if (order < 0 || limited || !quote.isNull() || depth != 0)
        return statement;
    quote = QChar();
    // Each ? after ORDER outside quotes is counted, so "WHERE a = ? ORDER BY f(?)" yields "WHERE a
    // = ?" with 1 dropped.
    for (qsizetype i = order; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            ++*placeholdersDropped;
        }
    }
    return statement.left(order).trimmed();
}

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar ch : text) {
        // Backslash, % and _ are escaped, so "50%" becomes "%50\%%". This holds where the LIKE
        // takes backslash as its escape character.
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += ch;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace kirn::db
