#pragma once

#include <QSqlTableModel>

namespace kirn::db {

// The editable table model of every window that edits a table in place. It speaks to either
// engine alike: the table is named as the engine holds it (lower case on PostgreSQL), and a
// boolean from a check box is stored as the 0/1 our yes/no columns hold.
class TableModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit TableModel(QObject *parent = nullptr, const QSqlDatabase &db = QSqlDatabase());

    void setTable(const QString &tableName) override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};

} // namespace kirn::db
