/*
 * Maps codes to names loaded from a two-column query, kept in a hash shared with every lookup
 * function handed out, so those functions see later loads.
 */
#include "ui/CodeNames.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kirn {
namespace {

QString nameIn(const QHash<QString, QString> &names, const QVariant &code)
{
    const QString key = code.toString().trimmed();
    const auto found = names.constFind(key);
    // Keys are trimmed, so " 3" finds the name of "3"; a missing or empty name gives back the
    // untrimmed code text.
    return found != names.constEnd() && !found->isEmpty() ? *found : code.toString();
}

} // namespace

bool CodeNames::load(const QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QHash<QString, QString> names;
    // A code seen twice keeps the later row's name.
    while (q.next())
        names.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    *m_names = names;
    return true;
}

QString CodeNames::nameOf(const QVariant &code) const
{
    return nameIn(*m_names, code);
}

std::function<QString(const QVariant &)> CodeNames::lookup() const
{
    return [names = m_names](const QVariant &code) { return nameIn(*names, code); };
}

} // namespace kirn
