#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace kirn {

// The names of the codes a column stores (a member level's name for its number), so that grids
// show names instead of codes. Loaded from a statement of two columns, code and name; a code
// without a name shows as it is.
class CodeNames
{
public:
    CodeNames() : m_names(std::make_shared<QHash<QString, QString>>()) {}

    // Replaces the names with those of the statement; false (names kept) with the driver's text.
    bool load(const QSqlDatabase &db, const QString &sql, QString *error = nullptr);
    QString nameOf(const QVariant &code) const;
    // For GridColumn::withLookup; follows later loads.
    std::function<QString(const QVariant &)> lookup() const;

private:
    std::shared_ptr<QHash<QString, QString>> m_names;
};

} // namespace kirn
