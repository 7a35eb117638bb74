/*
 * Adapts QSqlTableModel to the database in use: the table name passes through the dialect before
 * the base class sees it, and a boolean edit passes through boolValue before it is stored.
 */
#include "db/TableModel.h"

#include "db/Database.h"
#include "db/Dialect.h"

namespace kirn::db {

TableModel::TableModel(QObject *parent, const QSqlDatabase &db) : QSqlTableModel(parent, db) {}

void TableModel::setTable(const QString &tableName)
{
    QSqlTableModel::setTable(dialect::tableName(database(), tableName));
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::EditRole && value.typeId() == QMetaType::Bool)
        return QSqlTableModel::setData(index, boolValue(value), role);
    return QSqlTableModel::setData(index, value, role);
}

} // namespace kirn::db
